#include "Anbindungen.h"
#include "Aufnahmedatei.h"
#include "Diagram.h"
#include "ProgrammUmgebung.h"
#include "Datum.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "ScriptedPrompts.h"
#include "Simulator.h"
#include "Lebhaft.h"
#include "Muster.h"
#include "Toeten.h"
#include "TestUmgebung.h"
#include "AufnahmeZustand.h"
#include "EinstellungsSeite.h"
#include "Sprache.h"
#include "DatenTabelle.h"
#include "frm_TAVRO.h"
#include "frm_TAVROOeffnen.h"
#include "frm_TAVROStarten.h"
#include "frm_TAVROStoppen.h"
#include "TabellenText.h"
#include "UmdDatei.h"
#include <QRegularExpression>
#include <QDialog>
#include <QPlainTextEdit>
#include <QFile>
#include "TAVRO_Deklarationen.h"
#include <QAction>

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLocale>
#include <QTimer>
#include <QProcess>
#include <QDir>
#include <QTest>
#include <QMenu>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <csignal>
#include <sys/resource.h>

using namespace ardanis;
using namespace ardanis::test;

namespace {

// A user with port COM2 set up, the simulated adapter on it, the program running.
class VerbindenTest : public ::testing::Test {
protected:
    void SetUp() override { mdi = programmStarten(); }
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
    // The adapter's clock is a day behind until the window sets it.
    sim.mitAdapter([](sim::Adapter& a) { a.beantworten({1, 234, 0, a.uhrDatum() - 1.0, 0}); });
    verbinden();
    ASSERT_EQ(mdi->mdiBereich()->subWindowList().size(), 1);
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mdi->tabellen().DatenFensterStatus[1].Basisadresse, 1);
    const double jetzt = datumAusDateTime(QDateTime::currentDateTime());
    EXPECT_NEAR(sim.mitAdapter([](sim::Adapter& a) { return a.uhrDatum(); }), jetzt, 5.0 / 86400);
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

TEST_F(VerbindenTest, AnAdapterLeftStreamingIsStoppedByTheSearchAndConnected)
{
    // A program switched the adapter to its fast output and died before it
    // stopped it: the adapter streams and answers nothing on the bus.
    simulatorStarten();
    ASSERT_GE(SchnittstelleOeffnen(2), 0);
    int32_t zyklus = 10, eins = 1;
    ASSERT_EQ(ParameterSchreiben(1, 101, zyklus), 0);
    ASSERT_EQ(ParameterSchreiben(1, 100, eins), 0);
    KNCloseCom();
    for (int i = 0; i < 100 && sim.gesendeteDatensaetze() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(sim.gesendeteDatensaetze(), 20);

    verbinden();
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, "A recording was still running on the adapter; it has been stopped.");
    EXPECT_EQ(sim.stoppBefehle(), 1);
    ASSERT_EQ(mdi->mdiBereich()->subWindowList().size(), 1);
    ASSERT_NE(fenster(1), nullptr);
    EXPECT_EQ(fenster(1)->unterfenster()->windowTitle(), "38001234 TAVRO-P USB pressure adapter");
}

TEST_F(VerbindenTest, AGoneAdapterIsNotListedFromAnEarlierSearchAndTheDialogKeepsItsSize)
{
    simulatorStarten();
    verbinden();
    ASSERT_EQ(mdi->mdiBereich()->subWindowList().size(), 1);
    dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[1])->verwerfen();
    QCoreApplication::processEvents();
    sim.beenden(); // the adapter and its port are gone
    prompts.leeren();
    int kaestchen = -1;
    bool okFrei = true;
    int breite = 0;
    prompts.beiDialog("frm_TAVROOeffnen", [&](QDialog& d) {
        QCoreApplication::processEvents();
        kaestchen = int(d.findChildren<QCheckBox*>().size());
        okFrei = static_cast<frm_TAVROOeffnen&>(d).okKnopf()->isEnabled();
        breite = d.width();
        return d.result();
    });
    mdi->verbinden();
    EXPECT_EQ(kaestchen, 0);
    EXPECT_FALSE(okFrei);
    EXPECT_GE(breite, 360);
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_TRUE(prompts.meldungen()[0].text.startsWith("Error occurred while opening interface")) << prompts.meldungen()[0].text.toStdString();
    EXPECT_TRUE(mdi->mdiBereich()->subWindowList().isEmpty());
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

TEST_F(VerbindenTest, ChannelSettingsGoToTheAdapterAndShowWhatItTook)
{
    simulatorStarten();
    verbinden();
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);
    EinstellungsSeite* s = f->einstellungen();
    EXPECT_EQ(s->einheit()->count(), 10);
    EXPECT_EQ(s->einheit()->currentText(), "hPa");
    EXPECT_EQ(s->tiefpass()->text(), "0.00");
    const auto eingeben = [](QLineEdit* e, const QString& text) {
        e->setText(text);
        emit e->editingFinished();
    };

    // Offset as the adapter took it (rounded to its decimals).
    eingeben(s->offset(), "1.23456");
    EXPECT_EQ(s->offset()->text(), "1.2");
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.offset(); }), 1.2);
    // Filter 2.5 goes out as 250 and reads 2.50.
    eingeben(s->tiefpass(), "2.5");
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.tiefpass100(); }), 250);
    EXPECT_EQ(s->tiefpass()->text(), "2.50");
    // Letters: 714 and the remembered value comes back.
    eingeben(s->tiefpass(), "abc");
    EXPECT_EQ(prompts.meldungen().back().text, "Invalid Number!");
    EXPECT_EQ(s->tiefpass()->text(), "2.50");
    // Scale beyond what the adapter takes: 704 and its value.
    eingeben(s->skalierung(), "5");
    EXPECT_EQ(prompts.meldungen().back().text, LadeText(704));
    EXPECT_EQ(s->skalierung()->text(), "2.000");

    // Altitude: the option switches the correction on and shows the field.
    s->option(1)->click();
    EXPECT_TRUE(sim.mitAdapter([](sim::Adapter& a) { return a.hoehenkorrektur(); }));
    EXPECT_FALSE(s->hoehe()->isHidden());
    eingeben(s->hoehe(), "40000");
    EXPECT_EQ(prompts.meldungen().back().text, "Invalid Number!");
    EXPECT_EQ(s->hoehe()->text(), "0");
    eingeben(s->hoehe(), "350");
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.hoehe(); }), 350);
    // An adapter that keeps its setting: the buttons show it, not the click.
    sim.mitAdapter([](sim::Adapter& a) { a.setKonfigGesperrt(true); });
    s->option(0)->click();
    EXPECT_EQ(prompts.meldungen().back().text, LadeText(704));
    EXPECT_TRUE(s->option(1)->isChecked());
    EXPECT_FALSE(s->hoehe()->isHidden());
    EXPECT_TRUE(sim.mitAdapter([](sim::Adapter& a) { return a.hoehenkorrektur(); }));
    sim.mitAdapter([](sim::Adapter& a) { a.setKonfigGesperrt(false); });

    // A new unit re-reads ranges and decimals.
    s->einheit()->setCurrentIndex(1); // bar
    emit s->einheit()->activated(1);
    EXPECT_EQ(f->geraet().AktuelleEinheit, 19);
    EXPECT_EQ(f->geraet().kanaele[0].Dezimalstellen, 4);
    EXPECT_EQ(f->geraet().Messbereich(1), "0.0000...2.0000 bar");
    EXPECT_EQ(s->offsetEinheit()->text(), "bar");
    // A unit the adapter refuses: 705 and the list shows the unit it kept.
    sim.mitAdapter([](sim::Adapter& a) { a.setEinheitGesperrt(true); });
    s->einheit()->setCurrentIndex(3);
    emit s->einheit()->activated(3);
    EXPECT_EQ(prompts.meldungen().back().text, "The entered value could not be changed");
    EXPECT_EQ(s->einheit()->currentText(), "bar");

    // A unit chosen with the keyboard applies when the list loses the focus.
    sim.mitAdapter([](sim::Adapter& a) { a.setEinheitGesperrt(false); });
    f->unterfenster()->activateWindow();
    s->einheit()->setFocus();
    QCoreApplication::processEvents();
    s->einheit()->setCurrentIndex(eintragFuerEinheit(21)); // hPa, no activation
    s->offset()->setFocus();
    QFocusEvent weg(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(s->einheit(), &weg);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->geraet().AktuelleEinheit, 21);
    EXPECT_EQ(s->einheit()->currentText(), "hPa");

    // While a recording runs nothing can be changed.
    f->setTAVRO_Recording(true);
    EXPECT_FALSE(s->offset()->isEnabled());
    f->setTAVRO_Recording(false);
    EXPECT_TRUE(s->offset()->isEnabled());
}

TEST_F(VerbindenTest, StopDialogClosesItselfWithoutARecordingAndStopsTheFirstOneThatRecords)
{
    simulatorStarten();
    verbinden();
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);

    // Nothing records: the dialog closes itself on activation.
    mdi->toolbarKnopf(8)->setEnabled(true);
    mdi->toolbarKnopf(8)->trigger();
    ASSERT_NE(frm_TAVROStoppen::offen(), nullptr);
    EXPECT_TRUE(StoppDialogGeladen);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frm_TAVROStoppen::offen(), nullptr);
    EXPECT_FALSE(StoppDialogGeladen);
    EXPECT_FALSE(StoppDialogAktiv);

    // A recording without an open fast link: the stop fails with -22 and
    // the window no longer counts as recording.
    f->setTAVRO_Recording(true);
    frm_TAVROStoppen::zeigen();
    QCoreApplication::processEvents();
    ASSERT_NE(frm_TAVROStoppen::offen(), nullptr);
    EXPECT_TRUE(StoppDialogAktiv);
    EXPECT_EQ(frm_TAVROStoppen::offen()->gewaehlterSlot(), 1);
    frm_TAVROStoppen::offen()->jaKnopf()->click();
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_TRUE(prompts.meldungen().back().titel.endsWith(" _manuell Stopp"));
    EXPECT_TRUE(prompts.meldungen().back().text.startsWith("Error -22: "));
    EXPECT_FALSE(f->TAVRO_Recording());

    // With the adapter streaming and the fast link open the command byte reaches it.
    int32_t eins = 1;
    ASSERT_EQ(ParameterSchreiben(1, 100, eins), 0);
    ASSERT_EQ(KNCloseCom(), 0);
    ASSERT_GT(TAVRO_OpenCom(2), 0);
    f->setTAVRO_Recording(true);
    frm_TAVROStoppen::zeigen();
    QCoreApplication::processEvents();
    frm_TAVROStoppen::offen()->jaKnopf()->click();
    for (int i = 0; i < 100 && sim.stoppBefehle() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sim.stoppBefehle(), 1);
    EXPECT_TRUE(f->StoppGesendet());
    EXPECT_EQ(TAVRO_CloseCom(), 0);
    f->setTAVRO_Recording(false);
}

TEST_F(VerbindenTest, StateLabelsOfAConnectedAdapter)
{
    simulatorStarten();
    verbinden();
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->zustandLabel(1)->text(), "not active");
    AufnahmeZustand& z = f->aufnahmeZustand();
    z.TAVRO_Start = 1;
    z.TAVRO_Schwelle[0] = 1015;
    f->setTAVRO_Recording(true);
    EXPECT_EQ(f->ZeigeTAVROZustand(), 0);
    EXPECT_EQ(f->zustandLabel(1)->text(), "waits for data");
    EXPECT_EQ(f->zustandLabel(2)->text(), "start if measured value >= 1015.0 hPa");
    EXPECT_EQ(f->LeseEchtzeit(), WAHR);
    EXPECT_EQ(f->aufnahmeLabel(1)->text(), "---");

    // Records arrive: the values of the last record, a missing one as "---".
    z.Info_Datensaetze = 5;
    z.pDaten_SZ_Startzeit = 46000.5;
    z.Echtzeitwerte[0] = 1013.2;
    z.Echtzeitwerte[1] = 100000013.0;
    z.Echtzeitwerte[2] = 100000000.0;
    const long anfragen = sim.anfragen();
    EXPECT_EQ(f->LeseEchtzeit(), WAHR);
    EXPECT_EQ(sim.anfragen(), anfragen); // no bus traffic while recording
    EXPECT_EQ(f->aufnahmeLabel(0)->text(), "5");
    EXPECT_EQ(f->kanalListe()->item(0, 2)->text(), "1013.2 hPa");
    EXPECT_EQ(f->kanalListe()->item(1, 2)->text(), "---");
    EXPECT_EQ(f->kanalListe()->item(2, 2)->text(), "over range");
    EXPECT_EQ(f->zustandLabel(1)->text(), "recording");
    EXPECT_TRUE(f->LoggerHasData());
    f->setTAVRO_Recording(false);
}

namespace {

// What the start dialog does for one adapter: parameters, temporary file,
// then the readout.
int16_t aufnahmeStarten(frm_TAVRO* f, int32_t zyklus, int16_t signal, int32_t stoppwort, int32_t stoppzeit)
{
    AufnahmeZustand& z = f->aufnahmeZustand();
    z.pDaten_Zykluszeit = zyklus;
    z.TAVRO_AusgabeSignal = signal;
    z.TAVRO_StoppBedingung = int16_t(stoppwort >> 4);
    f->datensatz().pDaten_Zykluszeit = zyklus;
    f->datensatz().Zyklisch = true;
    const std::pair<int16_t, int32_t> parameter[] = {{101, zyklus}, {102, signal}, {103, stoppwort}, {108, stoppzeit}};
    for (auto [n, w] : parameter) {
        int32_t nr = w;
        EXPECT_EQ(ParameterSchreiben(1, n, nr), 0) << n;
    }
    EXPECT_TRUE(f->DateiSpeichernTAVRO());
    return f->TAVRO_Datenlesen();
}

double muster(long i, int c)
{
    return double((i * 4 + c) % 10000000) / 10.0;
}

} // namespace

class AufnahmeTest : public VerbindenTest {
protected:
    void SetUp() override
    {
        VerbindenTest::SetUp();
        TempDateiPfad = QString::fromLocal8Bit(qgetenv("TMPDIR")) + "/aufnahme.tmp";
    }
    // Fast-forward, or real time (one record per cycle); throttled to the
    // line rate on request.
    void starten(bool zeitraffer = true, bool drosseln = false)
    {
        sim::Simulator::Optionen o;
        o.zeitraffer = zeitraffer;
        o.drosseln = drosseln;
        starten(o);
    }
    void starten(sim::Simulator::Optionen o)
    {
        o.port = 2;
        if (o.signal == sim::Signal::Druck)
            o.signal = ardanis::sim::Signal::Zaehler;
        ASSERT_TRUE(sim.starten(o));
        verbinden();
        f = fenster(1);
        ASSERT_NE(f, nullptr);
    }
    // The adapter plugged in again: a new simulator on the same port.
    void adapterZurueck()
    {
        sim.beenden();
        sim::Simulator::Optionen o;
        o.port = 2;
        o.signal = ardanis::sim::Signal::Zaehler;
        ASSERT_TRUE(sim.starten(o));
    }
    // Diagram 1 of every channel of the window, through the source dialog.
    tavrochart::Diagram* diagrammAllerKanaele()
    {
        prompts.beiDialog("frm_DiagrammOeffnen", [](QDialog& dlg) {
            dlg.findChild<QPushButton*>("btn_Ok")->click();
            return dlg.result();
        });
        f->aktion("mnu_DNeuesDiagramm")->trigger();
        auto& t = mdi->tabellen();
        return t.diagrammSlotBelegt(1) ? t.DiagrammFenster[1]->Diagram1() : nullptr;
    }
    frm_TAVRO* f = nullptr;
};

TEST_F(AufnahmeTest, TheTableAndADiagramGrowWhileARecordingRuns)
{
    starten(false);
    EXPECT_EQ(aufnahmeStarten(f, 10, 0, 1 << 4, 1), WAHR);
    ASSERT_GT(f->datensatz().Datensaetze, 0);
    tavrochart::Diagram* chart = diagrammAllerKanaele();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->NumSeries(1).value(), 4);

    // While the next recording runs: the data set, the table's range and
    // every curve hold the records so far, the curves grown in place.
    struct Blick {
        int32_t datensaetze = 0;
        std::size_t kurve = 0;
        const tavrochart::plot::Kurve* welche = nullptr;
        bool waechst = false;
        double ansichtEnde = 0, letzteZeit = 0;
    };
    Blick blicke[2];
    for (int i = 0; i < 2; ++i)
        QTimer::singleShot(1200 + 1000 * i, [&, i] {
            Blick& b = blicke[i];
            b.datensaetze = f->datensatz().Datensaetze;
            const auto& k = chart->plot().gruppe(1).kurven[0];
            b.kurve = k->size();
            b.welche = k.get();
            b.waechst = k->zeiten()->waechst();
            b.ansichtEnde = chart->AnsichtTmax().value_or(0);
            b.letzteZeit = b.datensaetze > 0 ? f->datensatz().Zeit[std::size_t(b.datensaetze - 1)] : 0;
        });
    EXPECT_EQ(aufnahmeStarten(f, 10, 0, 1 << 4, 3), WAHR);
    for (const Blick& b : blicke) {
        EXPECT_GT(b.datensaetze, 0);
        EXPECT_LT(b.datensaetze, 300);
        EXPECT_EQ(b.kurve, std::size_t(b.datensaetze));
        EXPECT_TRUE(b.waechst);
        EXPECT_DOUBLE_EQ(b.ansichtEnde, b.letzteZeit);
    }
    EXPECT_GT(blicke[1].datensaetze, blicke[0].datensaetze);
    EXPECT_EQ(blicke[1].welche, blicke[0].welche);

    // The end: the data set the file gives, and the curves hold it.
    const Datensatz& d = f->datensatz();
    ASSERT_EQ(d.Datensaetze, 300);
    Datensatz gelesen;
    ASSERT_EQ(umdLesen(f->TempPfad(), gelesen, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
    ASSERT_EQ(gelesen.Datensaetze, 300);
    EXPECT_EQ(std::memcmp(d.Zeit.data(), gelesen.Zeit.data(), 300 * sizeof(double)), 0);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(std::memcmp(d.Werte[k].data(), gelesen.Werte[k].data(), 300 * sizeof(double)), 0) << k;
        EXPECT_EQ(d.datenKanaele[k].Format, gelesen.datenKanaele[k].Format) << k;
        EXPECT_EQ(d.Werte[k][299], muster(299, int(k)));
    }
    EXPECT_EQ(d.Stoppzeit, gelesen.Stoppzeit);
    EXPECT_TRUE(f->ungespeichert());
    for (int s = 0; s < 4; ++s) {
        const auto& k = *chart->plot().gruppe(1).kurven[std::size_t(s)];
        ASSERT_EQ(k.size(), 300u);
        EXPECT_EQ(k.x()[299], d.Zeit[299]);
    }
}

TEST_F(AufnahmeTest, SlowRecordingEndsInTheTableRecordByRecord)
{
    starten();
    // Before a readout an adapter window has no comment to edit.
    EXPECT_TRUE(f->kommentarText()->isHidden());
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 5), WAHR);
    EXPECT_FALSE(f->kommentarText()->isHidden());
    // Both pages show the final count; the header still names the version.
    EXPECT_EQ(f->aufnahmeLabel(0)->text(), "50");
    EXPECT_TRUE(f->findChild<QLabel*>("lbl_LoggerTyp")->text().endsWith(" V2.3"));
    const Datensatz& d = f->datensatz();
    ASSERT_EQ(d.Datensaetze, 50);
    EXPECT_EQ(d.pDaten_Zykluszeit, 100);
    EXPECT_EQ(d.FileTimebase, 3);
    long falsch = 0;
    for (long i = 0; i < 50; ++i)
        for (int c = 0; c < 4; ++c)
            falsch += d.Werte[std::size_t(c)][std::size_t(i)] != muster(i, c);
    EXPECT_EQ(falsch, 0);
    EXPECT_NEAR(d.pDaten_SZ_Startzeit, datumAusDateTime(QDateTime::currentDateTime()), 10.0 / 86400);
    EXPECT_TRUE(f->ungespeichert());
    EXPECT_TRUE(f->Filename().isEmpty());
    EXPECT_FALSE(f->TAVRO_Recording());
    EXPECT_FALSE(AusleseLaeuft);
    EXPECT_EQ(f->tabelle()->tabelle()->columnCount(), 7);
    // The bus is open again and the adapter answers.
    double w = 0;
    int32_t n = 0;
    EXPECT_EQ(KNTransmit(1, 12, w, n), 0);
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}

TEST_F(AufnahmeTest, FastRecordingKeepsTheOutputSignalInItsChannel)
{
    starten();
    EXPECT_EQ(aufnahmeStarten(f, 1, 2, 1 << 4, 2), WAHR);
    const Datensatz& d = f->datensatz();
    ASSERT_EQ(d.Datensaetze, 2000);
    long falsch = 0;
    for (long i = 0; i < 2000; ++i) {
        falsch += d.Werte[0][std::size_t(i)] != kFehlwert || d.Werte[1][std::size_t(i)] != kFehlwert
                  || d.Werte[3][std::size_t(i)] != kFehlwert || d.Werte[2][std::size_t(i)] != muster(i, 2);
    }
    EXPECT_EQ(falsch, 0);
    EXPECT_EQ(d.TAVRO_ValidData, 2);
    EXPECT_EQ(f->tabelle()->tabelle()->columnCount(), 4); // one value column
}

// Signals that jump as measuring lines do, sent in real time as a real
// adapter sends them, reach the window whole: every record, each at its index.
class LebhaftTest : public AufnahmeTest {
protected:
    void empfangen(sim::Signal signal, int32_t zyklus, int32_t sekunden)
    {
        sim::Simulator::Optionen o;
        o.zeitraffer = false;
        o.signal = signal;
        o.saat = 11;
        starten(o);
        const long vorher = sim.gesendeteDatensaetze();
        EXPECT_EQ(aufnahmeStarten(f, zyklus, 0, 1 << 4, sekunden), WAHR);
        const long erwartet = sekunden * 1000 / zyklus;
        const SignalPruefung p = signalPruefen(f->datensatz(), signal, 11, zyklus <= 4);
        EXPECT_EQ(f->datensatz().Datensaetze, erwartet);
        EXPECT_EQ(p.richtig, erwartet);
        EXPECT_EQ(sim.gesendeteDatensaetze() - vorher, erwartet);
    }
};

TEST_F(LebhaftTest, WhiteNoiseAtOneMillisecondArrivesWholeThroughTheWindow)
{
    empfangen(sim::Signal::Rauschen, 1, 2);
}

TEST_F(LebhaftTest, RandomWordsInSlowModeArriveWholeThroughTheWindow)
{
    empfangen(sim::Signal::Zufall, 10, 3);
}

TEST_F(AufnahmeTest, AnAdapterFallingSilentMidStreamKeepsTheRecordsSoFar)
{
    starten(false); // real time: 10 records a second
    QTimer::singleShot(1500, [this] { sim.setStromStumm(true); });
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 0, 0), WAHR);
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_EQ(prompts.meldungen()[0].text, "Timed out waiting for data");
    const int32_t n = f->datensatz().Datensaetze;
    EXPECT_GT(n, 5);
    EXPECT_LT(n, 30);
    for (long i = 0; i < n; ++i)
        EXPECT_EQ(f->datensatz().Werte[0][std::size_t(i)], muster(i, 0));
}

TEST_F(AufnahmeTest, StartDialogSwitchesBetweenFastAndSlowMode)
{
    starten();
    prompts.beiDialog("frm_TAVROStarten", [](QDialog& d) {
        auto& s = static_cast<frm_TAVROStarten&>(d);
        EXPECT_EQ(s.zykluszeit()->text(), "1"); // remembered at start-up
        EXPECT_EQ(s.adapter().size(), 1);
        s.zykluszeit()->setText("4");
        s.startAktualisieren();
        EXPECT_FALSE(s.ausgabe(0)->isHidden());
        EXPECT_TRUE(s.signalAnzeige(0)->isHidden());
        s.startBedingung(1)->setChecked(true);
        s.startAktualisieren();
        EXPECT_TRUE(s.triggerStart()->isHidden());
        EXPECT_FALSE(s.schwelle(0)->isHidden());
        EXPECT_TRUE(s.schwelle(1)->isHidden());
        s.zykluszeit()->setText("5");
        s.startAktualisieren();
        EXPECT_TRUE(s.ausgabe(0)->isHidden());
        EXPECT_FALSE(s.signalAnzeige(0)->isHidden());
        EXPECT_FALSE(s.triggerStart()->isHidden());
        EXPECT_EQ(s.startBedingung(1)->text(), "start if measured value >= limit 1");
        s.startSignal(2)->setChecked(true);
        s.startAktualisieren();
        EXPECT_EQ(s.startBedingung(3)->text(), "start if max peak >= limit 1 or min peak <= limit 2");
        // Typing a stop time chooses "stop after".
        s.stoppZeit(0)->setText("9");
        emit s.stoppZeit(0)->textEdited("9");
        EXPECT_TRUE(s.stoppBedingung(1)->isChecked());
        // Hidden fields give their room back.
        s.stoppBedingung(5)->setChecked(true);
        s.stoppAktualisieren();
        const int hoch = d.height();
        s.startBedingung(0)->setChecked(true);
        s.stoppBedingung(0)->setChecked(true);
        s.zykluszeit()->setText("1");
        s.startAktualisieren();
        s.stoppAktualisieren();
        EXPECT_LT(d.height(), hoch);
        d.reject();
        return d.result();
    });
    mdi->toolbarKnopf(7)->setEnabled(true);
    mdi->toolbarKnopf(7)->trigger();
    EXPECT_FALSE(DialogOk);
}

TEST_F(AufnahmeTest, StartAfterTheAdapterWasLostSaysSoAndCloses)
{
    starten();
    prompts.beiDialog("frm_TAVROStarten", [this](QDialog& d) {
        auto& s = static_cast<frm_TAVROStarten&>(d);
        // The cable is pulled while the dialog is open: its window goes.
        sim.leitungSchliessen();
        mdi->TimerTick();
        QCoreApplication::processEvents();
        s.okKnopf()->click();
        return d.result();
    });
    mdi->toolbarKnopf(7)->setEnabled(true);
    mdi->toolbarKnopf(7)->trigger();
    // Said when the loss was noticed, and again by Start.
    int gesagt = 0;
    for (const auto& m : prompts.meldungen())
        gesagt += m.text == "The connection to the USB measuring adapter is lost!";
    EXPECT_EQ(gesagt, 2);
    EXPECT_FALSE(DialogOk);
}

TEST_F(AufnahmeTest, StartDialogSendsRoundedThresholdsAndStartsTheReadout)
{
    starten();
    prompts.beiDialog("frm_TAVROStarten", [](QDialog& d) {
        auto& s = static_cast<frm_TAVROStarten&>(d);
        s.zykluszeit()->setText("100");
        s.startBedingung(0)->setChecked(true);
        s.stoppBedingung(1)->setChecked(true);
        s.stoppZeit(0)->setText("5");
        s.schwelle(0)->setText("1.25");
        s.schwelle(1)->setText("-1.25");
        s.schwelle(2)->setText("7");
        s.schwelle(3)->setText("8");
        s.okKnopf()->click();
        return d.result();
    });
    frm_TAVROStarten::zeigen();
    EXPECT_TRUE(DialogOk);
    // Thresholds times 10^decimals + 0.49, halves to even; no threshold 3
    // for "stop after", threshold 4 all the same.
    sim.mitAdapter([](sim::Adapter& a) {
        EXPECT_EQ(a.parameter(101), 100);
        EXPECT_EQ(a.parameter(104), 13);
        EXPECT_EQ(a.parameter(105), -12);
        EXPECT_EQ(a.parameter(106), 0);
        EXPECT_EQ(a.parameter(107), 80);
        EXPECT_EQ(a.parameter(108), 5);
    });
    EXPECT_DOUBLE_EQ(LetzteSchwelle1, 1.3);
    EXPECT_DOUBLE_EQ(LetzteSchwelle2, -1.2);
    EXPECT_EQ(LetzteZykluszeit, 100);
    EXPECT_EQ(LetztesStoppwort, 16);
    // The recording ran: 5 s at 100 ms.
    EXPECT_EQ(f->datensatz().Datensaetze, 50);
    EXPECT_EQ(f->datensatz().Werte[3][49], muster(49, 3));
    EXPECT_TRUE(f->ungespeichert());
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}

namespace {
int16_t aufnahmeMitWorten(frm_TAVRO* f, int32_t zyklus, int32_t startwort, int32_t stoppwort, const int32_t schwellen[4], int32_t stoppzeit)
{
    AufnahmeZustand& z = f->aufnahmeZustand();
    z.pDaten_Zykluszeit = zyklus;
    z.TAVRO_Start = int16_t((startwort >> 4) & 15);
    z.TAVRO_StoppBedingung = int16_t(stoppwort >> 4);
    for (int i = 0; i < 4; ++i)
        z.TAVRO_Schwelle[i] = schwellen[i] / 10.0;
    if (z.TAVRO_StoppBedingung == 1)
        z.TAVRO_StoppZeit0 = stoppzeit;
    else
        z.TAVRO_StoppZeit1 = stoppzeit;
    f->datensatz().pDaten_Zykluszeit = zyklus;
    f->datensatz().Zyklisch = true;
    const std::pair<int16_t, int32_t> parameter[] = {{101, zyklus}, {102, startwort}, {103, stoppwort}, {104, schwellen[0]},
                                                     {105, schwellen[1]}, {106, schwellen[2]}, {107, schwellen[3]}, {108, stoppzeit}};
    for (auto [n, w] : parameter) {
        int32_t nr = w;
        EXPECT_EQ(ParameterSchreiben(1, n, nr), 0) << n;
    }
    EXPECT_TRUE(f->DateiSpeichernTAVRO());
    return f->TAVRO_Datenlesen();
}
} // namespace

TEST_F(AufnahmeTest, StartOnThresholdWithPreTrigger)
{
    starten();
    // Measured value of sample i is 4i/10: ">= 4.0" starts at sample 10;
    // pre-trigger brings the 10 samples before it along.
    const int32_t schwellen[4] = {40, 0, 0, 0};
    EXPECT_EQ(aufnahmeMitWorten(f, 100, 256 + (1 << 4), 1 << 4, schwellen, 3), WAHR);
    const Datensatz& d = f->datensatz();
    ASSERT_EQ(d.Datensaetze, 30);
    EXPECT_EQ(d.Werte[0][0], 0.0);
    EXPECT_EQ(d.Werte[0][10], 4.0);
    for (long i = 0; i < 30; ++i)
        EXPECT_EQ(d.Werte[0][std::size_t(i)], muster(i, 0)) << i;
}

TEST_F(AufnahmeTest, StopOnThresholdCountsTheDelayDownInTheStateText)
{
    starten(false); // real time, 10 records a second
    QString waehrend;
    QTimer::singleShot(1900, [&] {
        f->ZeigeTAVROZustand(); // as the next polling tick would
        waehrend = f->zustandLabel(2)->text();
    });
    // Stop once the measured value reaches 4.0 (sample 10, after 1 s), 1 s later.
    const int32_t schwellen[4] = {0, 0, 40, 0};
    EXPECT_EQ(aufnahmeMitWorten(f, 100, 0, 2 << 4, schwellen, 1), WAHR);
    EXPECT_TRUE(waehrend.startsWith("stop if measured value >= 4.0 hPa\nstop after 0.")) << waehrend.toStdString();
    EXPECT_EQ(f->datensatz().Datensaetze, 20);
}

TEST_F(AufnahmeTest, StopDialogMidRecordingAndEndMarkerWhileWaiting)
{
    starten(false);
    QTimer::singleShot(1000, [] {
        frm_TAVROStoppen::zeigen();
        QCoreApplication::processEvents();
        if (frm_TAVROStoppen* d = frm_TAVROStoppen::offen())
            d->jaKnopf()->click();
    });
    const int32_t keine[4] = {0, 0, 0, 0};
    EXPECT_EQ(aufnahmeMitWorten(f, 100, 0, 0, keine, 0), WAHR);
    EXPECT_EQ(sim.stoppBefehle(), 1);
    const int32_t n = f->datensatz().Datensaetze;
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 15);
    EXPECT_EQ(n, sim.gesendeteDatensaetze());

    // A start condition that never holds, then the stop: the end marker
    // comes while waiting; no records, nothing read.
    QTimer::singleShot(800, [] {
        frm_TAVROStoppen::zeigen();
        QCoreApplication::processEvents();
        if (frm_TAVROStoppen* d = frm_TAVROStoppen::offen())
            d->jaKnopf()->click();
    });
    const int32_t nie[4] = {0, -1000, 0, 0};
    f->datensatz().Kommentar.clear();
    EXPECT_EQ(aufnahmeMitWorten(f, 100, 2 << 4, 0, nie, 0), WAHR);
    EXPECT_EQ(f->datensatz().Datensaetze, n); // the earlier data set stays
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}

TEST_F(AufnahmeTest, AFullDiskKeepsTheRecordsWrittenSoFar)
{
    starten();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit alte {};
    getrlimit(RLIMIT_FSIZE, &alte);
    rlimit neu = alte;
    neu.rlim_cur = 4007 + 32 * 1000 + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &neu), 0);
    const int32_t keine[4] = {0, 0, 0, 0};
    aufnahmeMitWorten(f, 10, 0, 1 << 4, keine, 100); // 10000 records would not fit
    setrlimit(RLIMIT_FSIZE, &alte);
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_EQ(prompts.meldungen().back().text, "No more diskspace left! The recording was stopped automatically!");
    const Datensatz& d = f->datensatz();
    EXPECT_GT(d.Datensaetze, 0);
    EXPECT_LE(d.Datensaetze, 1000);
    for (long i = 0; i < d.Datensaetze; ++i)
        ASSERT_EQ(d.Werte[1][std::size_t(i)], muster(i, 1)) << i;
}

TEST_F(AufnahmeTest, TheToolbarsStopButtonWorksWhileTheStartDialogRunsTheReadout)
{
    starten(false);
    bool gesehen = false;
    QTimer::singleShot(700, [&] {
        // A real mouse click on the toolbar's stop button.
        QWidget* knopf = nullptr;
        for (QObject* o : mdi->toolbarKnopf(8)->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != mdi.get() && !qobject_cast<QMenu*>(w))
                knopf = w;
        EXPECT_NE(knopf, nullptr);
        if (knopf) {
            EXPECT_TRUE(knopf->isEnabled()); // enabled as soon as the recording starts
            QTest::mouseClick(knopf, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        gesehen = frm_TAVROStoppen::offen() != nullptr;
        if (!gesehen)
            frm_TAVROStoppen::zeigen(); // so that the test ends
        if (frm_TAVROStoppen* d = frm_TAVROStoppen::offen())
            d->jaKnopf()->click();
    });
    prompts.beiDialog("frm_TAVROStarten", [](QDialog& d) {
        auto& s = static_cast<frm_TAVROStarten&>(d);
        s.zykluszeit()->setText("50");
        s.stoppBedingung(0)->setChecked(true);
        s.okKnopf()->click();
        return d.result();
    });
    frm_TAVROStarten::zeigen();
    EXPECT_TRUE(gesehen);
    EXPECT_EQ(sim.stoppBefehle(), 1);
    EXPECT_GT(f->datensatz().Datensaetze, 0);
}

TEST_F(AufnahmeTest, AModalDialogAndAStalledWindowCostNoFrame)
{
    starten(false); // real time: one frame a millisecond, no pauses to hide in
    QStringList live;
    QTimer::singleShot(2500, [&] {
        // What the polling timer shows meanwhile: the recorded channel's last
        // value, the others without one.
        f->LeseEchtzeit();
        for (int i = 0; i < 2; ++i)
            live << f->kanalListe()->item(i, 2)->text();
    });
    QTimer::singleShot(1000, [] {
        // A modal box held open for five seconds, and inside it the window
        // thread stalls for 1.5 s (a slow repaint, a busy disk).
        QDialog d;
        QTimer::singleShot(2000, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });
        QTimer::singleShot(5000, &d, &QDialog::accept);
        d.exec();
    });
    EXPECT_EQ(aufnahmeStarten(f, 1, 0, 1 << 4, 8), WAHR);
    const Datensatz& d = f->datensatz();
    QString gesagt;
    for (const Gezeigt& g : prompts.meldungen())
        gesagt += g.text + u'\n';
    ASSERT_EQ(d.Datensaetze, 8000) << "sent " << sim.gesendeteDatensaetze() << ", said: " << gesagt.toStdString();
    EXPECT_EQ(sim.gesendeteDatensaetze(), 8000);
    EXPECT_EQ(sim.verworfeneBytes(), 0);
    long falsch = 0;
    for (long i = 0; i < 8000; ++i)
        falsch += d.Werte[0][std::size_t(i)] != muster(i, 0);
    EXPECT_EQ(falsch, 0);
    EXPECT_TRUE(prompts.meldungen().isEmpty()); // nothing lost, nothing to say
    ASSERT_EQ(live.size(), 2);
    EXPECT_TRUE(live[0].endsWith(" hPa")) << live[0].toStdString();
    EXPECT_EQ(live[1], "---");
}

TEST_F(AufnahmeTest, ADroppedByteInAStreamWithoutPausesCostsOneFrameAndTheRestArrives)
{
    starten(true, true); // at the line rate, frame after frame
    sim.stromByteAuslassenBei(1000);
    EXPECT_EQ(aufnahmeStarten(f, 1, 0, 1 << 4, 3), WAHR);
    const Datensatz& d = f->datensatz();
    // The link finds its step again at once: the damaged frame is lost,
    // every other frame arrives as it was sent, in order.
    ASSERT_GE(d.Datensaetze, 2998);
    long falsch = 0, ungeordnet = 0, werte = 0;
    long vorige = -1;
    for (long i = 0; i < d.Datensaetze; ++i) {
        const double v = d.Werte[0][std::size_t(i)];
        if (v == kFehlwert)
            continue;
        ++werte;
        const long probe = std::lround(v * 10 / 4);
        falsch += v != muster(probe, 0) || (i < 999 && probe != i);
        ungeordnet += probe <= vorige;
        vorige = probe;
    }
    // The frame that lost the byte is gone, and the one before it when the
    // bytes around the fault cannot prove it whole.
    EXPECT_GE(werte, 2998);
    EXPECT_LE(werte, 2999);
    EXPECT_EQ(falsch, 0);
    EXPECT_EQ(ungeordnet, 0);
    // The stream ran to its end marker: no time-out.
    for (const auto& m : prompts.meldungen())
        EXPECT_FALSE(m.text.contains("Timeout")) << m.text.toStdString();
    EXPECT_FALSE(f->TAVRO_Recording());
    EXPECT_FALSE(AusleseLaeuft);
    double w = 0;
    int32_t n = 0;
    EXPECT_EQ(KNTransmit(1, 12, w, n), 0);
}

// Twenty faults at random moments of a recording, one after the other:
// bytes lost (some a whole number of frames, which leaves no trace in the
// bytes), noise added, bits flipped, the host not reading for a while.
class StoerungsTest : public AufnahmeTest {
protected:
    void aufnehmen(int32_t zyklus, long stallVon, long stallBis)
    {
        std::mt19937 zufall(unsigned(zyklus) * 7919u);
        sim::Simulator::Optionen o;
        o.saat = unsigned(zyklus);
        double zeit = 1.0;
        for (int i = 0; i < 20; ++i) {
            using Art = sim::Simulator::Stoerung::Art;
            sim::Simulator::Stoerung st;
            zeit += std::uniform_real_distribution<double>(0.2, 0.5)(zufall);
            st.zeit = zeit;
            switch (i % 5) {
            case 0: st.art = Art::Auslassen; st.anzahl = 1 + long(zufall() % 40); break;
            case 1: st.art = Art::Einfuegen; st.anzahl = 1 + long(zufall() % 20); break;
            case 2: st.art = Art::Kippen; st.anzahl = 1 + long(zufall() % 3); break;
            case 3:
                // Shorter than the data time-out of 3 s.
                st.art = Art::Anhalten;
                st.anzahl = stallVon + long(zufall() % std::uint32_t(stallBis - stallVon));
                zeit += double(st.anzahl) / 1000;
                break;
            default: st.art = Art::Auslassen; st.anzahl = 6 * (1 + long(zufall() % 5)); break;
            }
            o.stoerungen.push_back(st);
        }
        starten(o);
        // While the end is reported the panel already shows every record.
        QString panel, zustand;
        prompts.beobachter = [&](const Gezeigt&) {
            panel = f->aufnahmeLabel(0)->text();
            zustand = f->zustandLabel(1)->text();
        };
        EXPECT_EQ(aufnahmeStarten(f, zyklus, 0, 1 << 4, int32_t(zeit) + 2), WAHR);
        prompts.beobachter = nullptr;
        EXPECT_EQ(sim.stoerungenAusgefuehrt(), 20);
        EXPECT_NEAR(panel.toDouble(), double(sim.gesendeteDatensaetze()), 2.0) << panel.toStdString();
        EXPECT_TRUE(zustand.endsWith(" cycles lost")) << zustand.toStdString();
        const Datensatz& d = f->datensatz();
        const Zeitpruefung p = zeitenPruefen(d, zyklus <= 4);
        // Records off their time only where the end message says they may be
        // (a fault while the reception was held up).
        long fraglich = 0;
        for (const auto& m : prompts.meldungen()) {
            const QRegularExpression zeile(QStringLiteral("(\\d+) records between .* may be off their time"));
            for (auto it = zeile.globalMatch(m.text); it.hasNext();)
                fraglich += it.next().captured(1).toLong();
        }
        EXPECT_LE(p.falscheZeit, fraglich);
        EXPECT_EQ(p.fremd, 0);
        // The stalls lost hundreds of frames each; the data set is as long
        // as the recording the adapter sent.
        EXPECT_GT(p.gefuellt, 0);
        EXPECT_NEAR(double(d.Datensaetze), double(sim.gesendeteDatensaetze()), 2.0);
        ASSERT_FALSE(prompts.meldungen().isEmpty());
        if (std::getenv("ARDANIS_TEST_DEBUG")) {
            for (const auto& m : prompts.meldungen())
                std::fprintf(stderr, "%s\n", qPrintable(m.text));
            std::fprintf(stderr, "sent %ld, records %d, with values %ld (truly missing %ld), filled %ld, bytes dropped %ld\n",
                         sim.gesendeteDatensaetze(), d.Datensaetze, p.werte, sim.gesendeteDatensaetze() - p.werte, p.gefuellt,
                         sim.verworfeneBytes());
        }
        const QString text = prompts.meldungen().back().text;
        EXPECT_TRUE(text.contains(" cycles lost between ")) << text.toStdString();
        EXPECT_TRUE(text.contains(", filled as gaps")) << text.toStdString();
        EXPECT_TRUE(text.contains("In all ")) << text.toStdString();
    }
};

TEST_F(StoerungsTest, FastRecordingOutlivesLostBytesAndStallsAndEveryRecordKeepsItsTime)
{
    aufnehmen(1, 700, 2500); // the host's buffer holds 0.67 s
}

TEST_F(StoerungsTest, SlowRecordingOutlivesLostBytesAndStallsAndEveryRecordKeepsItsTime)
{
    aufnehmen(10, 1400, 2600); // 1.33 s
}

TEST_F(AufnahmeTest, AnAdapterClockOffByHundredsOfPpmGetsNoFiller)
{
    sim::Simulator::Optionen o;
    o.uhrPpm = -500; // runs slow: the records come later and later
    starten(o);
    EXPECT_EQ(aufnahmeStarten(f, 1, 0, 1 << 4, 30), WAHR);
    const Zeitpruefung p = zeitenPruefen(f->datensatz(), true);
    EXPECT_EQ(p.gefuellt, 0);
    EXPECT_EQ(p.falscheZeit, 0);
    EXPECT_EQ(p.werte, 30000);
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}

TEST_F(AufnahmeTest, AUnitChangeReachesTheRecordingsHeaderTableAndFile)
{
    starten();
    EinstellungsSeite* s = f->einstellungen();
    s->einheit()->setCurrentIndex(eintragFuerEinheit(19)); // bar: four decimals
    s->Edit_Einheit();
    ASSERT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.einheitCode(); }), 19);
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 1), WAHR);
    const Datensatz& d = f->datensatz();
    ASSERT_EQ(d.Datensaetze, 10);
    EXPECT_EQ(d.datenKanaele[0].Einheit, "bar");
    EXPECT_EQ(d.geraeteKanaele[0].Dezimalstellen, 4);
    EXPECT_EQ(d.Werte[0][1], 0.0004); // the counting pattern in four decimals
    EXPECT_EQ(f->tabelle()->tabelle()->item(1, 3)->text(), "[bar]");
    EXPECT_EQ(f->tabelle()->tabelle()->item(3, 3)->text(), "0.0004");
    const QString pfad = QString::fromLocal8Bit(qgetenv("TMPDIR")) + "/bar.umd";
    ASSERT_EQ(f->DateiSpeichern(pfad), 0);
    Datensatz gelesen;
    ASSERT_EQ(umdLesen(pfad, gelesen, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(gelesen.geraeteKanaele[0].EinheitCode, 19);
    EXPECT_EQ(gelesen.geraeteKanaele[0].Dezimalstellen, 4);
}

TEST_F(AufnahmeTest, ClosingDuringASecondRecordingIsRefusedAndEveryRecordArrives)
{
    starten(false);
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 1), WAHR);
    ASSERT_TRUE(f->ungespeichert()); // the first readout is not saved
    const long erste = sim.gesendeteDatensaetze();
    bool offen = false;
    QTimer::singleShot(700, [&] {
        f->unterfenster()->close();
        mdi->close();
        offen = fenster(1) == f && QFile::exists(f->TempPfad());
    });
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 2), WAHR);
    EXPECT_TRUE(offen);
    // Refused without a save question (which would have removed the file).
    for (const Gezeigt& g : prompts.meldungen())
        EXPECT_EQ(g.text, "Stop the recording first!");
    EXPECT_GE(prompts.meldungen().size(), 1);
    EXPECT_EQ(f->datensatz().Datensaetze, 20);
    EXPECT_EQ(sim.gesendeteDatensaetze() - erste, 20);
}

TEST_F(AufnahmeTest, PullingTheCableMidRecordingIsOneMessageAndKeepsTheRecords)
{
    starten(false);
    QTimer::singleShot(1200, [this] { sim.leitungSchliessen(); });
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 0, 0), WAHR);
    ASSERT_EQ(prompts.meldungen().size(), 1);
    const QString text = prompts.meldungen()[0].text;
    EXPECT_TRUE(text.startsWith("Timed out waiting for data")) << text.toStdString();
    const int32_t n = f->datensatz().Datensaetze;
    EXPECT_GE(n, 8);
    EXPECT_TRUE(text.contains(QStringLiteral("the %1 records received are kept").arg(n))) << text.toStdString();
    // When: the adapter's time of the last record.
    const double letzte = f->datensatz().Zeit[std::size_t(n - 1)];
    EXPECT_TRUE(text.contains(QStringLiteral("(last record %1 %2)").arg(datumText(letzte, QLocale()), zeitText(letzte, QLocale()))))
        << text.toStdString();
    for (long i = 0; i < n; ++i)
        EXPECT_EQ(f->datensatz().Werte[0][std::size_t(i)], muster(i, 0));
    // The window stays with its data, unsaved, no longer an adapter's: the
    // main window's polling neither closes it nor says the loss again.
    EXPECT_EQ(f->Basisadresse(), 0);
    EXPECT_TRUE(f->ungespeichert());
    const double erste = f->datensatz().Zeit[0];
    EXPECT_TRUE(f->unterfenster()->windowTitle().endsWith(
        QStringLiteral(" \u2013 %1 %2").arg(datumText(erste, QLocale()), zeitText(erste, QLocale()))))
        << f->unterfenster()->windowTitle().toStdString();
    mdi->TimerTick();
    ASSERT_EQ(fenster(1), f);
    EXPECT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(AdapterVerbunden, FALSCH);

    // While the adapter is away nothing is offered; when the same adapter
    // is back, connecting again is offered once, and declined stays so.
    EXPECT_TRUE(f->wartetAufAdapter());
    sim.beenden();
    EXPECT_FALSE(f->wiederkehrPruefen());
    adapterZurueck();
    prompts.antworte(Antwort::Nein);
    EXPECT_TRUE(f->wiederkehrPruefen());
    ASSERT_EQ(prompts.meldungen().size(), 2);
    EXPECT_TRUE(prompts.meldungen()[1].text.contains(" is connected again. Connect to it again?")) << prompts.meldungen()[1].text.toStdString();
    EXPECT_FALSE(f->wartetAufAdapter());
    EXPECT_FALSE(f->wiederkehrPruefen());
    EXPECT_EQ(mdi->tabellen().letzterDatenSlot(), 1);
    EXPECT_EQ(AdapterVerbunden, FALSCH);
}

TEST_F(AufnahmeTest, WhenTheAdapterIsBackConnectingAgainOpensItsWindowBesideTheRecording)
{
    starten(false);
    QTimer::singleShot(800, [this] { sim.leitungSchliessen(); });
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 0, 0), WAHR);
    ASSERT_TRUE(f->wartetAufAdapter());
    const int32_t n = f->datensatz().Datensaetze;
    adapterZurueck();
    prompts.antworte(Antwort::Ja);
    EXPECT_TRUE(f->wiederkehrPruefen());
    frm_TAVRO* neu = fenster(2);
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->Basisadresse(), 1);
    EXPECT_EQ(AdapterVerbunden, WAHR);
    // The recording's window keeps its records and is not recording again.
    EXPECT_EQ(f->datensatz().Datensaetze, n);
    EXPECT_FALSE(f->TAVRO_Recording());
    EXPECT_FALSE(neu->TAVRO_Recording());
}

TEST_F(AufnahmeTest, SaveAfterASecondRecordingAsksForAFileInsteadOfOverwritingTheFirst)
{
    starten();
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 1), WAHR);
    const QString a = QString::fromLocal8Bit(qgetenv("TMPDIR")) + "/a.umd";
    prompts.antworteText(a);
    ASSERT_EQ(f->DateiSpeichernUnter(), 0);
    QFile erste(a);
    ASSERT_TRUE(erste.open(QIODevice::ReadOnly));
    const QByteArray vorher = erste.readAll();
    erste.close();

    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 2), WAHR);
    const QString b = QString::fromLocal8Bit(qgetenv("TMPDIR")) + "/b.umd";
    prompts.antworteText(b);
    f->aktion("mnu_DSpeichern")->trigger();
    ASSERT_FALSE(prompts.gezeigt().isEmpty());
    EXPECT_EQ(prompts.gezeigt().last().art, "speichern");
    ASSERT_TRUE(erste.open(QIODevice::ReadOnly));
    EXPECT_EQ(erste.readAll(), vorher);
    Datensatz d;
    ASSERT_EQ(umdLesen(b, d, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(d.Datensaetze, 20);
}

TEST_F(AufnahmeTest, AnAdapterLostWhileItsSaveQuestionIsOpenIsLeftOutWithoutACrash)
{
    starten();
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 1), WAHR);
    ASSERT_TRUE(f->ungespeichert());
    QPointer<frm_TAVRO> fenster = f;
    // While "save now?" is open the cable is pulled and the polling timer
    // runs: it reports the loss and closes the window with its own question.
    bool einmal = false;
    prompts.beobachter = [&](const Gezeigt& g) {
        if (einmal || g.text != "The loaded datas are not saved, do You want to save now?")
            return;
        einmal = true;
        sim.leitungSchliessen();
        mdi->TimerTick();
    };
    prompts.antworte(Antwort::Ok);   // "connection lost"
    prompts.antworte(Antwort::Nein); // the timer's question: the window goes
    prompts.antworte(Antwort::Ja);   // the start dialog's question, answered last
    prompts.beiDialog("frm_TAVROStarten", [](QDialog& d) {
        auto& s = static_cast<frm_TAVROStarten&>(d);
        s.zykluszeit()->setText("100");
        s.stoppBedingung(0)->setChecked(true);
        s.okKnopf()->click();
        return d.result();
    });
    frm_TAVROStarten::zeigen();
    EXPECT_TRUE(einmal);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fenster);
    EXPECT_TRUE(prompts.alleAntwortenVerbraucht());
    // Nothing was started, nothing else was said.
    for (const Gezeigt& g : prompts.meldungen())
        EXPECT_FALSE(g.text.startsWith("Fehler beim Starten")) << g.text.toStdString();
    EXPECT_FALSE(AusleseLaeuft);
}

TEST_F(AufnahmeTest, ADiagramOfARecordingIsRefreshedByTheNextReadout)
{
    starten();
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 1), WAHR);
    ASSERT_EQ(f->datensatz().Datensaetze, 10);
    tavrochart::Diagram* chart = diagrammAllerKanaele();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->NumSeries(1).value(), 4);
    EXPECT_EQ(chart->plot().gruppe(1).kurven[0]->size(), 10u);
    EXPECT_EQ(chart->plot().gruppe(1).kurven[2]->y()[5], muster(5, 2));

    // The second readout reaches the open diagram: every curve, new times.
    EXPECT_EQ(aufnahmeStarten(f, 100, 0, 1 << 4, 2), WAHR);
    ASSERT_EQ(f->datensatz().Datensaetze, 20);
    for (int s = 0; s < 4; ++s) {
        const auto& k = *chart->plot().gruppe(1).kurven[std::size_t(s)];
        ASSERT_EQ(k.size(), 20u);
        EXPECT_EQ(k.y()[19], muster(19, s));
        EXPECT_EQ(k.x()[19], f->datensatz().Zeit[19]);
    }
    EXPECT_DOUBLE_EQ(chart->AnsichtTmax().value(), f->datensatz().Zeit[19]);
}

// The program recording through its window in a process of its own, a modal
// box open on top, killed with SIGKILL at random moments: the recording it
// left is offered as left behind, reads, and holds the pattern's first
// records at their indices, at least every record sent a second before.
TEST(FensterGetoetet, ARecordingKilledWithAModalBoxOpenIsLeftBehindWhole)
{
    std::mt19937 zufall(1313);
    sim::Simulator sim;
    for (int k = 0; k < 3; ++k) {
        QDir(aufnahmeOrdner()).removeRecursively();
        sim.beenden();
        sim::Simulator::Optionen o;
        o.port = 2;
        o.signal = ardanis::sim::Signal::Zaehler;
        o.zeitraffer = false;
        ASSERT_TRUE(sim.starten(o));
        const long basis = sim.gesendeteDatensaetze();
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + "/fenster_prozess", {});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray aus;
        while (!aus.contains("modal") && p.waitForReadyRead(20000))
            aus += p.readAllStandardOutput();
        ASSERT_EQ(aus.simplified(), "recording modal") << p.readAllStandardError().toStdString();
        const auto warten = std::chrono::milliseconds(1200 + zufall() % 2500);
        bool beendet = false;
        const long vorher = sekundeVorherToeten(p, warten, [&] { return sim.gesendeteDatensaetze() - basis; }, beendet);
        ASSERT_TRUE(beendet);

        const QStringList verwaist = verwaisteAufnahmen({aufnahmeOrdner()});
        ASSERT_EQ(verwaist.size(), 1) << k;
        Datensatz d;
        ASSERT_EQ(umdLesen(verwaist[0], d, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen) << k;
        EXPECT_GE(d.Datensaetze, vorher) << k << " after " << warten.count() << " ms";
        EXPECT_GT(vorher, 0) << k;
        EXPECT_EQ(abweichungenVomMuster(d, 0), 0) << k;
        if (qEnvironmentVariableIsSet("ARDANIS_TEST_DEBUG"))
            std::fprintf(stderr, "kill %d after %lld ms: %d records, %ld sent a second before\n", k, (long long)warten.count(),
                         d.Datensaetze, vorher);
    }
    QDir(aufnahmeOrdner()).removeRecursively();
}
