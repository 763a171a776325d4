#include "Anbindungen.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "ScriptedPrompts.h"
#include "Simulator.h"
#include "TestUmgebung.h"
#include "frm_TAVRO.h"
#include "frm_TAVROOeffnen.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <thread>

using namespace ardanis;
using namespace ardanis::test;

namespace {

// A user with port COM2 set up, the simulated adapter on it, the program running.
class VerbindenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        konfigurationLeeren();
        SprachOffset = 2000;
        BusSprachOffset = 4096;
        ComPort = 2;
        AdapterAnzahl = 0;
        AdapterVerbunden = FALSCH;
        AusleseLaeuft = FALSCH;
        FehlerPrefix.clear();
        anbindungen() = Anbindungen{};
        busAnbinden();
        datenfensterAnbinden();
        IniStore s(kProduktname);
        s.write("International", "Language", "ENG");
        s.write("Interface", "Port", "2");
        s.write("MDI Settings", "State", "0");
        mdi = std::make_unique<MDI>();
        mdi->starten();
    }
    void TearDown() override
    {
        mdi.reset();
        KNCloseCom();
        sim.beenden();
        anbindungen() = Anbindungen{};
    }
    void simulatorStarten(int32_t id = 0x38001234)
    {
        sim::Simulator::Optionen o;
        o.port = 2;
        o.adapter.id = id;
        ASSERT_TRUE(sim.starten(o));
    }
    // The connect dialog, answered by pressing OK (when it stays open).
    void verbinden()
    {
        prompts.beiDialog("frm_TAVROOeffnen", [](QDialog& d) {
            QCoreApplication::processEvents();
            if (d.isVisible())
                static_cast<frm_TAVROOeffnen&>(d).okKnopf()->click();
            return d.result();
        });
        mdi->verbinden();
        QCoreApplication::processEvents();
    }
    frm_TAVRO* fenster(int slot)
    {
        return dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[std::size_t(slot)]);
    }
    bool portFrei()
    {
        const bool frei = KNOpenCom(2, 4800, 8) == 0;
        if (frei)
            KNCloseCom();
        return frei;
    }

    ScriptedPrompts prompts;
    sim::Simulator sim;
    std::unique_ptr<MDI> mdi;
};

} // namespace

TEST_F(VerbindenTest, ConnectingOpensOneWindowWithChannelsAndChangingLiveValues)
{
    simulatorStarten();
    verbinden();
    ASSERT_EQ(mdi->mdiBereich()->subWindowList().size(), 1);
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mdi->tabellen().DatenFensterStatus[1].Basisadresse, 1);
    EXPECT_EQ(f->unterfenster()->windowTitle(), "38001234 TAVRO-P USB pressure adapter");
    EXPECT_TRUE(AdapterVerbunden);
    EXPECT_EQ(mdi->KRV_Aktiv, 1);
    EXPECT_FALSE(mdi->toolbarKnopf(14)->isEnabled()); // the port is held for the adapter
    QTableWidget* liste = f->kanalListe();
    ASSERT_EQ(liste->rowCount(), 4);
    EXPECT_EQ(liste->item(1, 1)->text(), "Pressure average");
    EXPECT_TRUE(liste->item(0, 2)->text().endsWith(" hPa"));
    EXPECT_EQ(f->geraet().Messbereich(1), "0.0...2000.0 hPa");
    EXPECT_TRUE(prompts.meldungen().isEmpty());
    EXPECT_GE(sim.mitAdapter([](sim::Adapter& a) { return a.uhrDatum(); }), 46000.0); // the clock was set

    // The timer keeps the values current.
    const QString erster = liste->item(0, 2)->text();
    bool geaendert = false;
    for (int i = 0; i < 30 && !geaendert; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        mdi->TimerTick();
        geaendert = liste->item(0, 2)->text() != erster;
    }
    EXPECT_TRUE(geaendert);

    // A second connect shows the earlier result and focuses the same window.
    verbinden();
    EXPECT_EQ(mdi->mdiBereich()->subWindowList().size(), 1);
}

TEST_F(VerbindenTest, NoAdapterOrAForeignDeviceIsNotFoundAndThePortIsReleased)
{
    for (bool fremd : {false, true}) {
        simulatorStarten(fremd ? 0x39000001 : 0x38001234);
        if (!fremd)
            sim.setVerhalten(sim::Simulator::Verhalten::Stumm);
        prompts.leeren();
        AdapterAnzahl = 0;
        verbinden();
        ASSERT_EQ(prompts.meldungen().size(), 1) << fremd;
        EXPECT_EQ(prompts.meldungen()[0].text, "no USB measuring adapters found!");
        EXPECT_TRUE(mdi->mdiBereich()->subWindowList().isEmpty());
        EXPECT_TRUE(portFrei());
        sim.beenden();
    }
}

TEST_F(VerbindenTest, ASilentAdapterIsReportedOnceAndItsWindowCloses)
{
    simulatorStarten();
    verbinden();
    ASSERT_EQ(mdi->mdiBereich()->subWindowList().size(), 1);
    sim.setVerhalten(sim::Simulator::Verhalten::Stumm);
    mdi->TimerTick();
    QCoreApplication::processEvents();
    mdi->TimerTick();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, "The connection to the USB measuring adapter is lost!");
    EXPECT_TRUE(prompts.meldungen()[0].titel.endsWith(" ZM1 -23"));
    EXPECT_FALSE(mdi->FensterOffen());
    EXPECT_FALSE(AdapterVerbunden);
    EXPECT_TRUE(portFrei());
    EXPECT_EQ(mdi->KRV_Aktiv, 0);
}

TEST_F(VerbindenTest, ClockAndStoreReachTheAdapter)
{
    simulatorStarten();
    verbinden();
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);
    f->LoggerStore();
    f->LoggerStore();
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.speicherungen(); }), 2);
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}
