/*
 * Runs the port setup as a user would meet it, with real dialogs answered by ScriptedPrompts.
 * Simulated adapters are registered on chosen COM numbers. MDI::starten or frm_ConfigCom::zeigen
 * drive the flow. The tests then read the saved ini keys, the ComPort and ErsterStart globals, the
 * status bar and the collected messages. SetUp empties the configuration and binds the bus afresh
 * for each test. TearDown closes the port so later tests find it free.
 */
#include "Anbindungen.h"
#include "BusTest.h"
#include "Einstellungen.h"
#include "Geraeteanbindung.h"
#include "IniStore.h"
#include "MDI.h"
#include "ScriptedPrompts.h"
#include "Sprache.h"
#include "frm_ConfigCom.h"
#include "frm_ConfigSprache.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace ardanis;
using namespace ardanis::test;

namespace {

// The simulator registered as COM2, as a new user would find it.
class SchnittstelleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        konfigurationLeeren();
        SprachOffset = 2000;
        BusSprachOffset = 4096;
        ComPort = 0;
        ErsterStart = FALSCH;
        FehlerPrefix.clear();
        anbindungen() = Anbindungen{};
        // The bindings are reset first, so each test binds to the library from the current path.
        busAnbinden();
    }
    void TearDown() override
    {
        KNCloseCom();
        anbindungen() = Anbindungen{};
    }
    void simulatorAuf(int port)
    {
        sim::Simulator::Optionen o;
        o.port = port;
        std::string fehler;
        ASSERT_TRUE(sim.starten(o, &fehler)) << fehler;
    }
    static QString gespeichert(const QString& s, const QString& k)
    {
        // The marker default tells a missing key apart from an empty value.
        return IniStore(kProduktname).read(s, k, QStringLiteral("<absent>"));
    }

    ScriptedPrompts prompts;
    sim::Simulator sim;
};

// Used as a scripted reply: it clicks OK and hands back the dialog's result, whatever OK decided.
int okDruecken(QDialog& d)
{
    static_cast<frm_ConfigCom&>(d).okKnopf()->click();
    return d.result();
}

} // namespace

TEST_F(SchnittstelleTest, FirstStartAsksLanguageThenInterfaceWithCom2Selected)
{
    simulatorAuf(2);
    QStringList eintraege;
    // Button 1 is the choice that must store "ENG" as the language.
    prompts.beiDialog("frm_ConfigSprache", [](QDialog& d) {
        static_cast<frm_ConfigSprache&>(d).knopf(1)->click();
        return d.result();
    });
    prompts.beiDialog("frm_ConfigCom", [&](QDialog& d) {
        auto& dlg = static_cast<frm_ConfigCom&>(d);
        for (int i = 0; i < dlg.liste()->count(); ++i)
            eintraege << dlg.liste()->itemText(i);
        // With the simulator alone on COM2, the list holds only that port and preselects it.
        EXPECT_EQ(dlg.liste()->currentText(), "COM2");
        EXPECT_EQ(dlg.windowTitle(), "Interface Configuration");
        return okDruecken(d);
    });
    MDI fenster;
    fenster.starten();
    EXPECT_EQ(eintraege, QStringList({"COM2"}));
    EXPECT_EQ(gespeichert("International", "Language"), "ENG");
    EXPECT_EQ(gespeichert("Interface", "Port"), "2");
    EXPECT_EQ(ComPort, 2);
    EXPECT_FALSE(ErsterStart);
    EXPECT_EQ(fenster.statusPanel(3)->text(), "COM2");
    // The test open was closed again: the port is free for the next user.
    EXPECT_EQ(KNOpenCom(2, 4800, 8), 0);
    // No message: the library is present and new enough.
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}

TEST_F(SchnittstelleTest, WithoutPortsTheDialogSaysSoAndWhereInsteadOfOfferingOk)
{
    // No simulator runs here, so the port search finds nothing.
    ErsterStart = WAHR;
    prompts.beiDialog("frm_ConfigCom", [&](QDialog& d) {
        auto& dlg = static_cast<frm_ConfigCom&>(d);
        EXPECT_EQ(dlg.liste()->count(), 0);
        EXPECT_TRUE(dlg.liste()->isHidden());
        EXPECT_FALSE(dlg.hinweis()->isHidden());
        EXPECT_TRUE(dlg.hinweis()->text().startsWith("No serial port was found."));
        // The hint names the ports folder so the user knows where to add an entry.
        EXPECT_TRUE(dlg.hinweis()->text().contains("/Ardanis 300/ports.")) << dlg.hinweis()->text().toStdString();
        EXPECT_FALSE(dlg.okKnopf()->isEnabled());
        dlg.abbrechenKnopf()->click();
        return d.result();
    });
    frm_ConfigCom::zeigen();
    EXPECT_TRUE(prompts.meldungen().isEmpty());
    EXPECT_EQ(gespeichert("Interface", "Port"), "<absent>");
    EXPECT_EQ(ComPort, 2); // the first-start default
}

TEST_F(SchnittstelleTest, StoredPortIsPreselectedAndAHeldPortIsNotClosedByTheTest)
{
    simulatorAuf(4);
    sim::Simulator zweiter;
    sim::Simulator::Optionen o;
    o.port = 9;
    // A second simulator on COM9 plays the adapters already in use.
    ASSERT_TRUE(zweiter.starten(o));
    ComPort = 9;
    // Adapters are connected on COM9: the bus port is open.
    ASSERT_EQ(SchnittstelleOeffnen(9), 0);
    prompts.beiDialog("frm_ConfigCom", [&](QDialog& d) {
        auto& dlg = static_cast<frm_ConfigCom&>(d);
        EXPECT_EQ(dlg.liste()->currentText(), "COM9");
        // OK on a port this program already holds gives a message and leaves the dialog open, so
        // it is then cancelled.
        okDruecken(d);
        dlg.abbrechenKnopf()->click();
        return d.result();
    });
    frm_ConfigCom::zeigen();
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_TRUE(prompts.meldungen()[0].text.endsWith("interface is already open"));
    // The adapters' line is still open and answers.
    double w = 0;
    int32_t n = 0;
    // Function 12 to address 1 still answers with 0, so the held line was left open.
    EXPECT_EQ(KNTransmit(1, 12, w, n), 0);
}

TEST_F(SchnittstelleTest, AdditionalDelayOfThePortIsSetBeforeOpening)
{
    simulatorAuf(3);
    // The simulator answers 450 ms late. The per-port key AdditionalDelay3 must be read before
    // opening, and ZusatzVerzoegerung then shows the 400 taken from it.
    sim.setVerzoegerung(std::chrono::milliseconds(450));
    einstellungen().write("Interface", "AdditionalDelay3", "400");
    ASSERT_EQ(SchnittstelleOeffnen(3), 0);
    double w = 0;
    int32_t n = 0;
    EXPECT_EQ(KNTransmit(1, 12, w, n), 0);
    EXPECT_EQ(ZusatzVerzoegerung, 400);
}

TEST_F(SchnittstelleTest, MissingLibraryGivesAClearErrorNotACrash)
{
    // An impossible path makes loading fail. Every entry point must then answer with
    // kBibliothekFehlt, an empty list or an empty text instead of calling into a missing library.
    busBibliothekPfadSetzen("/nonexistent/libKOMNET32E.so");
    EXPECT_FALSE(busBibliothekLaden());
    EXPECT_FALSE(busLadeFehler().isEmpty());
    EXPECT_EQ(SchnittstelleOeffnen(2), kBibliothekFehlt);
    double w = 0;
    int32_t n = 0;
    EXPECT_EQ(KNTransmit(1, 12, w, n), kBibliothekFehlt);
    EXPECT_TRUE(SearchForComPorts().isEmpty());
    EXPECT_EQ(FehlerText(kBibliothekFehlt), "Error -100: The instrument bus library could not be loaded");
    EXPECT_TRUE(WertText(100000013).isEmpty());

    // At start-up the user is told once; the program runs on.
    {
        // A stored language and port keep MDI::starten from asking, so the one message must be the
        // library error, with the window still shown.
        IniStore s(kProduktname);
        s.write("International", "Language", "ENG");
        s.write("Interface", "Port", "2");
        MDI fenster;
        fenster.starten();
        ASSERT_EQ(prompts.meldungen().size(), 1);
        EXPECT_TRUE(prompts.meldungen()[0].text.startsWith("The instrument bus library could not be loaded:\n"));
        EXPECT_TRUE(fenster.isVisible());
    }
    // An empty path restores the default, so later tests load the real library again.
    busBibliothekPfadSetzen(QString());
    EXPECT_TRUE(busBibliothekLaden());
}
