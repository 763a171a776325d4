// Diagram windows with the running program: the data-source dialog, curves
// from data windows, menus mirroring the chart, slots, closing.

#include "Akzente.h"
#include "Anbindungen.h"
#include "Diagram.h"
#include "Kurven.h"
#include "MDI.h"
#include "ProgrammUmgebung.h"
#include "ScriptedPrompts.h"
#include "UmdDatei.h"
#include "frm_Diagramm.h"
#include "frm_DiagrammOeffnen.h"
#include "frm_TAVRO.h"
#include "frm_ConfigAnsicht.h"
#include "Farbschema.h"
#include "Anzeigezone.h"
#include "DatenTabelle.h"
#include "IniStore.h"
#include "TabellenText.h"
#include "Global.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QImage>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QComboBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>

using namespace ardanis;
using namespace ardanis::test;

namespace {

// Builds a data set of n records over kanaele channels, named K1, K2 and so on. Time stamps are
// day fractions: zyklus is in milliseconds and is divided by 86400000, so with zyklus 10 record 3
// lies 30/86400000 day after start. Channel index c at record i holds 1000 + i + c, so channel K2
// at record 3 holds 1004.
Datensatz daten(int32_t n, int kanaele, int32_t zyklus = 10, double start = 46000.0)
{
    Datensatz d;
    d.FileTimebase = 3;
    d.Zyklisch = true;
    d.pDaten_Zykluszeit = zyklus;
    d.pDaten_SZ_Startzeit = start;
    // Each channel needs one entry in both geraeteKanaele and datenKanaele, and the two must be
    // pushed in the same order.
    for (int c = 0; c < kanaele; ++c) {
        d.geraeteKanaele.push_back({21, 40 + c, 1, 0, 2000, {}, {}});
        d.datenKanaele.push_back({21, {}, QStringLiteral("K%1").arg(c + 1), {}});
    }
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    // One value list per channel, each holding n entries, so values are indexed as
    // Werte[channel][record].
    d.Werte.assign(std::size_t(kanaele), Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        d.Zeit[std::size_t(i)] = start + i * zyklus / 86400000.0;
        for (int c = 0; c < kanaele; ++c)
            d.Werte[std::size_t(c)][std::size_t(i)] = 1000 + i + c;
    }
    return d;
}

class DiagrammTest : public ::testing::Test {
protected:
    // Each test starts the program anew, so windows, slots and dialogs never carry over from one
    // test to the next.
    void SetUp() override { mdi = programmStarten(); }
    void TearDown() override
    {
        // The program is released first. The bindings are then replaced with a default-constructed
        // set, so the next test begins with none of this test's callbacks.
        mdi.reset();
        anbindungen() = Anbindungen {};
    }

    // Writes the data set as a file in the temporary folder and opens it through the program's
    // file-open binding. It returns the data slot the program filled last, which is the window
    // just opened.
    int16_t oeffnen(const char* name, const Datensatz& d)
    {
        const QString pfad = ordner.filePath(QString::fromLatin1(name));
        EXPECT_EQ(umdSchreiben(pfad, d, QString(), UmdOptionen {}), 0);
        // The comma expression yields 0 after calling the binding and 1 when no binding is set, so
        // a missing binding shows up as a failed expectation instead of a call through an empty
        // function.
        EXPECT_EQ(anbindungen().dateiOeffnen ? (anbindungen().dateiOeffnen(pfad), 0) : 1, 0);
        return int16_t(mdi->tabellen().letzterDatenSlot());
    }
    // The cast gives nullptr when the slot does not hold a frm_TAVRO window.
    frm_TAVRO* datenfenster(int slot) { return dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[std::size_t(slot)]); }
    frm_Diagramm* diagramm(int slot)
    {
        const auto& t = mdi->tabellen();
        // An empty slot gives nullptr. Tests compare against nullptr to check that a diagram
        // window has closed.
        if (!t.diagrammSlotBelegt(slot))
            return nullptr;
        return dynamic_cast<frm_Diagramm*>(t.DiagrammFenster[std::size_t(slot)]);
    }
    // Runs the data-source dialog modally with `wahl` changing it before OK.
    void quellenDialog(std::function<void(frm_DiagrammOeffnen&)> wahl = {}, bool neu = true, int16_t index = 0)
    {
        // The handler runs when the dialog is shown. It applies wahl and then clicks OK, but only
        // while OK is enabled; otherwise it rejects. A dialog left with nothing to show therefore
        // ends without creating a diagram, and the dialog's result becomes the handler's return
        // value.
        prompts.beiDialog("frm_DiagrammOeffnen", [wahl](QDialog& dlg) {
            auto& f = static_cast<frm_DiagrammOeffnen&>(dlg);
            if (wahl)
                wahl(f);
            if (f.ok()->isEnabled())
                f.ok()->click();
            else
                f.reject();
            return f.result();
        });
        // neu and index pick between a new diagram and adding to diagram index.
        frm_DiagrammOeffnen::zeigen(*mdi, neu, index, true);
        // Lets queued events run, so windows created or closed by the dialog are in place before
        // the test looks at the slots.
        QCoreApplication::processEvents();
    }

    // Holds the dialog handlers and answers the tests queue. It also records every message and
    // dialog shown, for later checks.
    ScriptedPrompts prompts;
    std::unique_ptr<MDI> mdi;
    // Files written by oeffnen land here and are removed together with the folder.
    QTemporaryDir ordner;
};

} // namespace

// Each of the three files has two channels and starts one day after the previous one.
TEST_F(DiagrammTest, ThreeWindowsGiveOneDiagramOfSixCurves)
{
    oeffnen("a.umd", daten(100, 2));
    oeffnen("b.umd", daten(100, 2, 10, 46001.0));
    oeffnen("c.umd", daten(100, 2, 10, 46002.0));
    int quellen = 0, kaesten = 0;
    quellenDialog([&](frm_DiagrammOeffnen& f) {
        EXPECT_EQ(f.windowTitle(), "Create New Diagram");
        EXPECT_EQ(f.name()->text(), "Diagram 1");
        EXPECT_TRUE(f.name()->isEnabled());
        // Sources and curves are counted from 1. Item reads as a checked flag, so kaesten adds up
        // every box checked by default.
        quellen = f.kurven()->Loggercount();
        for (int16_t k = 1; k <= quellen; ++k)
            for (int16_t j = 1; j <= f.kurven()->Kurvencount(k); ++j)
                kaesten += f.kurven()->Item(k, j);
        // The unit shown in brackets comes from the channel definitions that daten fills in.
        EXPECT_EQ(f.kurven()->KurvenName(1, 2), "K2 [hPa]");
    });
    EXPECT_EQ(quellen, 3);
    EXPECT_EQ(kaesten, 6);
    frm_Diagramm* d = diagramm(1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->unterfenster()->windowTitle(), "Diagram 1");
    EXPECT_EQ(d->MyName(), "Diagram 1");
    EXPECT_EQ(d->NumSeries(1).value(), 6);
    // Curves 1 and 2 come from a.umd, so curve 3 is the first channel of the second window, and
    // curve 4 is that window's second channel.
    EXPECT_EQ(d->QuellModul(1, 3).value(), 2);
    EXPECT_EQ(d->QuellKanal(1, 4).value(), 2);
    EXPECT_EQ(d->P_Datensaetze(), 1);
    EXPECT_TRUE(d->DatenKommentar().isEmpty());
    // Zoom all: the whole time range of the three files.
    EXPECT_DOUBLE_EQ(d->Tmin().value(), 46000.0);
    EXPECT_FALSE(d->Zoomed(1));
    EXPECT_FALSE(d->Diagram1()->IsBatched());
}

TEST_F(DiagrammTest, NothingCheckedOrNoDataCreatesNoWindowAndAnEmptyNameGivesAnEmptyTitle)
{
    // With no data window open, OK stays disabled, so the helper rejects the dialog.
    quellenDialog([](frm_DiagrammOeffnen& f) { EXPECT_FALSE(f.ok()->isEnabled()); });
    EXPECT_EQ(mdi->mdiBereich()->subWindowList().size(), 0);
    oeffnen("a.umd", daten(10, 2));
    // keine unchecks every curve, which disables OK, so no diagram is made.
    quellenDialog([](frm_DiagrammOeffnen& f) { f.kurven()->keine()->click(); });
    EXPECT_EQ(diagramm(1), nullptr);
    // An empty name still leaves OK enabled.
    quellenDialog([](frm_DiagrammOeffnen& f) { f.name()->clear(); });
    ASSERT_NE(diagramm(1), nullptr);
    EXPECT_EQ(diagramm(1)->MyName(), "");
}

TEST_F(DiagrammTest, ValuesAboveTheLimitAreGapsAndSymbolsStartOff)
{
    // Saved settings with symbols on: a new diagram still starts without them.
    IniStore(QStringLiteral("tavrochart")).write("Buttons", "Symbols", "-1");
    Datensatz d = daten(10, 1);
    // This value lies above the limit and is expected to become the gap value 1e308 checked below.
    d.Werte[0][4] = 100000013;
    d.Werte[0][5] = 101325; // a pressure in Pa is a value, not a marker
    d.Werte[0][6] = 1013.25;
    oeffnen("a.umd", d);
    // With no wahl given, the dialog is confirmed with its defaults.
    quellenDialog();
    frm_Diagramm* w = diagramm(1);
    ASSERT_NE(w, nullptr);
    const auto& kurve = *w->Diagram1()->plot().gruppe(1).kurven[0];
    // The curve shares the data set's time stamps instead of copying them.
    EXPECT_EQ(kurve.x(), datenfenster(1)->datensatz().Zeit.data());
    // Record 4 is the one set above the limit.
    EXPECT_EQ(kurve.y()[4], 1e308);
    EXPECT_EQ(kurve.y()[5], 101325);
    // The cursor reads the values with the decimals the table shows.
    EXPECT_EQ(w->Diagram1()->kurve(1, 1).Nachkommastellen, 2);
    EXPECT_FALSE(w->Diagram1()->IsShowingSymbols());
    EXPECT_FALSE(w->aktion("mnu_DSymbole")->isChecked());
    // The file's time base: the cursor shows milliseconds.
    EXPECT_EQ(w->Diagram1()->Timebase(), 3);
}

TEST_F(DiagrammTest, AFastRecordingOffersItsRecordedChannelOnly)
{
    // A cycle of 1 ms and four channels. Channels K1, K2 and K4 are filled with kFehlwert below,
    // so only K3 carries data.
    Datensatz d = daten(50, 4, 1);
    for (int c : {0, 1, 3})
        for (int i = 0; i < 50; ++i)
            d.Werte[std::size_t(c)][std::size_t(i)] = kFehlwert;
    oeffnen("schnell.umd", d);
    QStringList namen;
    quellenDialog([&](frm_DiagrammOeffnen& f) { namen << f.kurven()->KurvenName(1, 1) << f.kurven()->KurvenName(1, 2); });
    // Only K3 is listed as curve 1, and curve 2 has no name.
    EXPECT_EQ(namen, QStringList({"K3 [hPa]", ""}));
    frm_Diagramm* w = diagramm(1);
    ASSERT_NE(w, nullptr);
    // The curve keeps its channel number 3, not its position in the list.
    EXPECT_EQ(w->QuellKanal(1, 1).value(), 3);
    // Curve number 2 of a fast recording adds nothing.
    datenfenster(1)->ZeigeDiagramm(1, 2);
    EXPECT_EQ(w->NumSeries(1).value(), 1);
}

TEST_F(DiagrammTest, ClosingADataWindowTakesItsCurvesAndAnEmptyDiagramCloses)
{
    oeffnen("a.umd", daten(10, 1));
    oeffnen("b.umd", daten(10, 1, 10, 46001.0));
    // Diagram 1 is made from the defaults and so takes one curve from each window.
    quellenDialog(); // diagram 1: both windows
    quellenDialog([](frm_DiagrammOeffnen& f) { f.kurven()->setItem(2, 1, false); }); // diagram 2: a.umd only
    ASSERT_NE(diagramm(1), nullptr);
    ASSERT_NE(diagramm(2), nullptr);
    EXPECT_EQ(diagramm(2)->unterfenster()->windowTitle(), "Diagram 2");
    // Closing a.umd empties diagram 2, which therefore closes. Diagram 1 keeps only b.umd's curve,
    // whose source module is 2.
    datenfenster(1)->schliessen();
    QCoreApplication::processEvents();
    EXPECT_EQ(diagramm(2), nullptr);
    ASSERT_NE(diagramm(1), nullptr);
    EXPECT_EQ(diagramm(1)->NumSeries(1).value(), 1);
    EXPECT_EQ(diagramm(1)->QuellModul(1, 1).value(), 2);
    // A new diagram takes the lowest free slot.
    quellenDialog();
    ASSERT_NE(diagramm(2), nullptr);
    EXPECT_EQ(diagramm(2)->unterfenster()->windowTitle(), "Diagram 2");
}

TEST_F(DiagrammTest, WindowsAndChannelsOfTheSameNameGiveTheirOwnCurves)
{
    // Two channels of one name and unit, as the adapters allow.
    Datensatz d = daten(10, 2);
    // Giving the second channel the first channel's Messart makes both channels look alike in name
    // and unit.
    d.datenKanaele[1].Messart = d.datenKanaele[0].Messart;
    const int16_t a = oeffnen("a.umd", d);
    const int16_t b = oeffnen("b.umd", daten(10, 1, 10, 46001.0));
    // Both windows carry the same caption (long paths cut in the middle do).
    datenfenster(b)->unterfenster()->setWindowTitle(datenfenster(a)->unterfenster()->windowTitle());
    quellenDialog();
    frm_Diagramm* w = diagramm(1);
    ASSERT_NE(w, nullptr);
    // No message may appear: look-alike curves from different windows or channels are all
    // accepted.
    EXPECT_TRUE(prompts.meldungen().isEmpty());
    ASSERT_EQ(w->NumSeries(1).value(), 3);
    EXPECT_EQ(w->QuellModul(1, 1).value(), a);
    EXPECT_EQ(w->QuellKanal(1, 2).value(), 2);
    EXPECT_EQ(w->QuellModul(1, 3).value(), b);
    // The third curve starts at 46001.0, which shows it takes b.umd's time stamps and not a.umd's.
    EXPECT_EQ(w->Diagram1()->plot().gruppe(1).kurven[2]->x()[0], 46001.0);
    // The same channel again is refused.
    datenfenster(a)->ZeigeDiagramm(1, 2);
    EXPECT_EQ(w->NumSeries(1).value(), 3);
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_TRUE(prompts.meldungen().last().text.startsWith("Curve is already displayed: "));
}

TEST_F(DiagrammTest, CurvesKeptAfterTheirWindowClosedAreNotFedByTheNextWindow)
{
    oeffnen("a.umd", daten(10, 1));
    quellenDialog();
    frm_Diagramm* w = diagramm(1);
    ASSERT_NE(w, nullptr);
    // The label on the curve makes closing its data window ask about the labels first.
    w->Diagram1()->LabelAdd(1, 1, 2, "x");
    // Cancel at the question about the data labels keeps the curve.
    prompts.antworte(Antwort::Abbrechen);
    datenfenster(1)->schliessen();
    QCoreApplication::processEvents();
    ASSERT_EQ(diagramm(1), w);
    ASSERT_EQ(w->NumSeries(1).value(), 1);
    // The next window takes the freed slot; its data must not reach the old curve.
    const int16_t b = oeffnen("b.umd", daten(20, 1, 10, 46002.0));
    // The slot freed by closing a.umd is reused, so b.umd also gets slot 1.
    EXPECT_EQ(b, 1);
    datenfenster(b)->DiagrammeAktualisieren();
    const auto& k = *w->Diagram1()->plot().gruppe(1).kurven[0];
    // Ten points with a start of 46000.0 are a.umd's data. b.umd has 20 points starting at
    // 46002.0.
    ASSERT_EQ(k.size(), 10u);
    EXPECT_EQ(k.x()[0], 46000.0);
    // The legend still names a.umd, the curve's original source.
    EXPECT_TRUE(w->Diagram1()->kurve(1, 1).LegendText.contains("a.umd"));
    // Its curve may be added beside the old one.
    datenfenster(b)->ZeigeDiagramm(1, 1);
    EXPECT_EQ(w->NumSeries(1).value(), 2);
    // Closing the new window takes its own curve only (OK drops the labels).
    prompts.antworte(Antwort::Ok);
    datenfenster(b)->schliessen();
    QCoreApplication::processEvents();
    ASSERT_EQ(diagramm(1), w);
    EXPECT_EQ(w->NumSeries(1).value(), 1);
    EXPECT_EQ(w->Diagram1()->plot().gruppe(1).kurven[0]->x()[0], 46000.0);
}

TEST_F(DiagrammTest, AddSeriesToAnExistingDiagramAndMenusFollowTheChart)
{
    oeffnen("a.umd", daten(10, 2));
    // The diagram starts with curve 1 of a.umd only.
    quellenDialog([](frm_DiagrammOeffnen& f) { f.kurven()->setItem(1, 2, false); });
    frm_Diagramm* w = diagramm(1);
    ASSERT_NE(w, nullptr);
    // The chart's add button opens the dialog for this window.
    prompts.beiDialog("frm_DiagrammOeffnen", [](QDialog& dlg) {
        auto& f = static_cast<frm_DiagrammOeffnen&>(dlg);
        // Opened from an existing diagram, the dialog keeps that diagram's name and locks the name
        // field.
        EXPECT_EQ(f.windowTitle(), "Add Series To Diagram");
        EXPECT_FALSE(f.name()->isEnabled());
        EXPECT_EQ(f.name()->text(), "Diagram 1");
        // Unchecking curve 1 and leaving curve 2 checked adds only the second channel, which gives
        // two series.
        f.kurven()->setItem(1, 1, false);
        f.ok()->click();
        return f.result();
    });
    // The add button adds to this window instead of opening diagram 2.
    w->Diagram1()->knopf("Add")->trigger();
    EXPECT_EQ(w->NumSeries(1).value(), 2);
    EXPECT_EQ(diagramm(2), nullptr);
    // Chart switches show in the menu.
    w->Diagram1()->ToggleCursor();
    EXPECT_TRUE(w->aktion("mnu_DCursor")->isChecked());
    w->aktion("mnu_DLegende")->trigger();
    EXPECT_TRUE(w->Diagram1()->IsShowingLegend());
    EXPECT_TRUE(w->aktion("mnu_DLegende")->isChecked());
    w->aktion("mnu_DToolbar")->trigger();
    EXPECT_FALSE(w->Diagram1()->ShowToolbar());
    // CheckMenues brings the menu items in line with the chart's state, here whether any labels
    // exist.
    w->CheckMenues();
    EXPECT_FALSE(w->aktion("mnu_DLabelsLoeschen")->isVisible());
    w->Diagram1()->LabelAdd(1, 1, 2, "x");
    w->CheckMenues();
    EXPECT_TRUE(w->aktion("mnu_DLabelsLoeschen")->isVisible());
    // Removing every curve through the menu closes the window.
    prompts.antworte(Antwort::Ok);
    prompts.beiDialog("frm_DiagrammLoeschen", [](QDialog& dlg) {
        // Every curve in every list is selected before OK.
        for (QListWidget* l : dlg.findChildren<QListWidget*>())
            for (int i = 0; i < l->count(); ++i)
                l->item(i)->setSelected(true);
        dlg.findChild<QPushButton*>("btn_Ok")->click();
        return dlg.result();
    });
    w->aktion("mnu_DKurveLoeschen")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(diagramm(1), nullptr);
}

TEST_F(DiagrammTest, SavePictureWritesTheChartByTheChosenType)
{
    oeffnen("a.umd", daten(100, 2));
    quellenDialog();
    frm_Diagramm* w = diagramm(1);
    ASSERT_NE(w, nullptr);
    const QString png = ordner.filePath("bild.png");
    // The queued text answers the file prompt with the picture path.
    prompts.antworteText(png);
    w->aktion("mnu_DBildSpeichern")->trigger();
    // The filter string pairs each label with its pattern, separated by vertical bars.
    EXPECT_EQ(prompts.gezeigt().last().datei.filter, "PNG picture|*.png|SVG drawing|*.svg|PDF document|*.pdf");
    EXPECT_FALSE(QImage(png).isNull());
    // A path without an extension is given. Afterwards bild.png is checked to exist.
    prompts.antworteText(ordner.filePath("bild"));
    w->aktion("mnu_DBildSpeichern")->trigger();
    EXPECT_TRUE(QFile::exists(ordner.filePath("bild.png")));
    // The folder does not exist, so writing fails and a message is expected.
    prompts.antworteText(ordner.filePath("kein/ordner/x.svg"));
    w->aktion("mnu_DBildSpeichern")->trigger();
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_TRUE(prompts.meldungen().last().text.startsWith("The picture could not be written: "));
    // Never onto an open data file, whatever its name says.
    oeffnen("messung.svg", daten(10, 1));
    QFile messung(ordner.filePath("messung.svg"));
    ASSERT_TRUE(messung.open(QIODevice::ReadOnly));
    const QByteArray vorher = messung.readAll();
    messung.close();
    prompts.antworteText(messung.fileName());
    w->aktion("mnu_DBildSpeichern")->trigger();
    // The refusal must leave the file's bytes exactly as they were read before the save.
    EXPECT_TRUE(prompts.meldungen().last().text.startsWith("Output and input are the same file"));
    ASSERT_TRUE(messung.open(QIODevice::ReadOnly));
    EXPECT_EQ(messung.readAll(), vorher);
}

TEST_F(DiagrammTest, NoTwoItemsOfADiagramMenuShareTheirAcceleratorInAnyLanguage)
{
    oeffnen("a.umd", daten(10, 1));
    // Each pass sets a language base, builds a diagram, checks its menus and closes it again, so
    // the next pass gets a fresh window.
    for (int16_t basis : {1000, 2000, 3000, 4000}) {
        SprachOffset = basis;
        quellenDialog();
        const int slot = mdi->tabellen().letzterDiagrammSlot();
        frm_Diagramm* w = diagramm(slot);
        ASSERT_NE(w, nullptr);
        // doppelteAkzente returns the menu entries that share an accelerator. They are printed
        // together with the base if any remain.
        const QStringList doppelt = doppelteAkzente(w->menues());
        EXPECT_TRUE(doppelt.isEmpty()) << basis << ": " << doppelt.join(", ").toStdString();
        w->schliessen();
        QCoreApplication::processEvents();
    }
    // SprachOffset is set back to 2000 once the loop is done.
    SprachOffset = 2000;
}

TEST_F(DiagrammTest, ChoosingUtcShowsTableAndCurvesOnTheUtcClockAndNamesIt)
{
    // Recorded in Berlin in winter (UTC+1); shown in UTC an hour earlier.
    const QByteArray altTz = qgetenv("TZ");
    // The zone is fixed before the file is opened, so the local times below are Berlin times. The
    // guard restores the display zone and the former TZ on every exit.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    const auto zurueck = qScopeGuard([&] {
        setAnzeigezone(Anzeigezone());
        qputenv("TZ", altTz);
        ::tzset();
    });
    // The date and time are turned into the day value that daten uses as its start.
    const double start = datumAusDatum(QDate(2026, 1, 15)) + zeitAusUhrzeit(QTime(10, 0));
    // A cycle of 1000 ms gives one record per second.
    const int16_t slot = oeffnen("a.umd", daten(100, 2, 1000, start));
    quellenDialog();
    frm_Diagramm* d = diagramm(1);
    ASSERT_NE(d, nullptr);
    QTableWidget* grid = datenfenster(slot)->tabelle()->tabelle();
    const QLocale l = QLocale::system();
    const QString zehn = l.toString(QTime(10, 0, 1), langeZeitFormat(l));
    // Row 3 of the table is expected to show 10:00:01, with the milliseconds added as .000.
    EXPECT_EQ(grid->item(3, 2)->text(), zehn + QStringLiteral(".000"));
    EXPECT_DOUBLE_EQ(d->Tmin().value(), start);
    EXPECT_TRUE(d->Diagram1()->ZeitzonenName().isEmpty());

    // Answers the view dialog with the radio button knopf and, if given, the zone name, then
    // accepts it.
    const auto waehlen = [&](const char* knopf, const QString& zone) {
        prompts.beiDialog("frm_ConfigAnsicht", [knopf, zone](QDialog& dlg) {
            auto& f = static_cast<frm_ConfigAnsicht&>(dlg);
            if (!zone.isEmpty())
                f.zonen()->setCurrentText(zone);
            dlg.findChild<QRadioButton*>(QString::fromLatin1(knopf))->setChecked(true);
            dlg.accept();
            return dlg.result();
        });
        mdi->ansichtEinstellen();
        QCoreApplication::processEvents();
    };
    waehlen("opt_Utc", {});
    // Berlin in winter is one hour ahead of UTC, so 10:00:01 local becomes 09:00:01. Row 1 then
    // names the zone.
    EXPECT_EQ(grid->item(3, 2)->text(), l.toString(QTime(9, 0, 1), langeZeitFormat(l)) + QStringLiteral(".000"));
    EXPECT_EQ(grid->item(1, 2)->text(), "UTC");
    EXPECT_EQ(d->Diagram1()->ZeitzonenName(), "UTC");
    d->Diagram1()->ZoomAll();
    // One hour is 1/24 day, so after ZoomAll the start moves back by that much.
    EXPECT_NEAR(d->Tmin().value(), start - 1.0 / 24, 1e-9);
    // The choice is saved in the settings under View/Time zone.
    EXPECT_EQ(IniStore(kProduktname).read(QStringLiteral("View"), QStringLiteral("Time zone"), {}), "UTC");

    // A named zone, then back to the recording's own clock.
    waehlen("opt_Benannt", QStringLiteral("Asia/Tokyo"));
    // Tokyo is nine hours ahead of UTC, so 09:00:01 UTC shows as 18:00:01.
    EXPECT_EQ(grid->item(3, 2)->text(), l.toString(QTime(18, 0, 1), langeZeitFormat(l)) + QStringLiteral(".000"));
    EXPECT_EQ(d->Diagram1()->ZeitzonenName(), "Asia/Tokyo");
    waehlen("opt_Lokal", {});
    EXPECT_EQ(grid->item(3, 2)->text(), zehn + QStringLiteral(".000"));
    EXPECT_TRUE(grid->item(1, 2)->text().isEmpty());
    d->Diagram1()->ZoomAll();
    EXPECT_DOUBLE_EQ(d->Tmin().value(), start);

    // An unknown name is refused with a message and changes nothing.
    prompts.beiDialog("frm_ConfigAnsicht", [&](QDialog& dlg) -> int {
        auto& f = static_cast<frm_ConfigAnsicht&>(dlg);
        f.benannt()->setChecked(true);
        f.zonen()->setCurrentText(QStringLiteral("Mars/Olympus"));
        // Accepting with an unknown zone leaves the dialog's result at Rejected and shows the
        // message checked below.
        f.accept();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        const QList<Gezeigt> m = prompts.meldungen();
        EXPECT_EQ(m.isEmpty() ? QString() : m.last().text, "Unknown time zone: Mars/Olympus");
        dlg.reject();
        return dlg.result();
    });
    // This answer is for the message about the unknown zone. alleAntwortenVerbraucht then checks
    // that the message was really shown.
    prompts.antworte(Antwort::Ok);
    mdi->ansichtEinstellen();
    EXPECT_TRUE(anzeigezone().lokal());
    EXPECT_TRUE(prompts.alleAntwortenVerbraucht());
}

TEST_F(DiagrammTest, ADarkSchemeDarkensWindowsAndTheChartOnScreenButNotOnPaper)
{
    const int16_t slot = oeffnen("a.umd", daten(100, 2));
    (void)slot;
    quellenDialog();
    frm_Diagramm* d = diagramm(1);
    ASSERT_NE(d, nullptr);
    tavrochart::Diagram* chart = d->Diagram1();
    // A curve drawn in black, as a user may have chosen it.
    chart->resize(600, 400);
    // A pixel counts as light when its grey value is above half the range.
    const auto hellerAlsHalb = [](QRgb c) { return qGray(c) > 128; };
    // The light scheme is restored on every exit, even when an assertion stops the test early.
    const auto zurueck = qScopeGuard([] { farbschemaAnwenden(Farbschema::Hell); });

    farbschemaAnwenden(Farbschema::Dunkel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dunkelAktiv());
    QWidget* flaeche = chart->findChild<QWidget*>(QStringLiteral("Chart"));
    ASSERT_NE(flaeche, nullptr);
    // grab renders the chart as it appears on screen in the dark scheme. Pixel (3,3) lies on the
    // chart's ground.
    const QImage schirm = flaeche->grab().toImage();
    EXPECT_FALSE(hellerAlsHalb(schirm.pixel(3, 3))) << "the chart's ground on screen";
    // Texts and axes are drawn light: some light pixels on the dark ground.
    int hell = 0;
    // Only every second pixel in each direction is sampled, and more than 50 of them must be
    // light.
    for (int y = 0; y < schirm.height(); y += 2)
        for (int x = 0; x < schirm.width(); x += 2)
            hell += hellerAlsHalb(schirm.pixel(x, y));
    EXPECT_GT(hell, 50);
    // A picture for a file or report stays light.
    const QImage bild = chart->bild(QSize(600, 400));
    EXPECT_TRUE(hellerAlsHalb(bild.pixel(3, 3)));
    // Tool-bar pictures follow the palette and the pixel ratio.
    const QAction* einstellungen = chart->findChild<QAction*>(QStringLiteral("Settings"));
    ASSERT_NE(einstellungen, nullptr);
    const QIcon icon = einstellungen->icon();
    // At a pixel ratio of 2, a 20 by 20 icon comes out as 40 by 40 pixels.
    const QPixmap doppelt = icon.pixmap(QSize(20, 20), 2.0);
    EXPECT_EQ(doppelt.size(), QSize(40, 40));
    const QImage ib = doppelt.toImage();
    int hellePunkte = 0;
    for (int y = 0; y < ib.height(); ++y)
        for (int x = 0; x < ib.width(); ++x)
            hellePunkte += qAlpha(ib.pixel(x, y)) > 128 && qGray(ib.pixel(x, y)) > 160;
    EXPECT_GT(hellePunkte, 10) << "line art in the dark scheme's light text colour";

    farbschemaAnwenden(Farbschema::Hell);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dunkelAktiv());
    // Back in the light scheme, the screen ground is light again.
    EXPECT_TRUE(hellerAlsHalb(flaeche->grab().toImage().pixel(3, 3)));
}
