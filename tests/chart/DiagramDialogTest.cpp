// Dialogs of the chart answered through the prompt service: removing curves
// and labels, placing labels, the settings dialog and the settings store.

#include "ChartFixture.h"
#include "Einstellungen.h"
#include "IniStore.h"
#include "frm_DiagrammLoeschen.h"
#include "frm_DiagrammSettings.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>

using namespace tavrochart;
using namespace tavrochart::test;

namespace {
// 100 points one second apart with values 0 to 99.
const Reihe kRampe(100, [](int i) { return double(i); });

// Counts the chart's requests to bring its host to the front and to close it.
class Host : public DiagramHost {
public:
    QString hostCaption() const override { return QStringLiteral("Diagram 1"); }
    void hostToFront() override { ++vorne; }
    void hostClose() override { ++geschlossen; }
    int vorne = 0, geschlossen = 0;
};
} // namespace

TEST_F(ChartTest, DeleteDialogRemovesTheChosenCurvesAndClosesAnEmptyChart)
{
    Host host;
    d->setHost(&host);
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    ASSERT_TRUE(add("B", "p", "bar", kRampe));
    ASSERT_TRUE(add("C", "T", "°C", kRampe));
    ASSERT_TRUE(add("D", "T", "°C", kRampe));
    // Runs when Delete opens the dialog: A and B (bar) are in list 1 for the left axis, C and D
    // (°C) are in list 2 for the right axis.
    prompts.beiDialog("frm_DiagrammLoeschen", [](QDialog& dlg) {
        auto& f = static_cast<frm_DiagrammLoeschen&>(dlg);
        // OK stays disabled until some curve is selected.
        EXPECT_FALSE(f.ok()->isEnabled());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Remove Series From Diagram"));
        EXPECT_EQ(f.listWidget(2)->count(), 2);
        // Every left curve and one right curve.
        f.listWidget(1)->item(0)->setSelected(true);
        f.listWidget(1)->item(1)->setSelected(true);
        f.listWidget(2)->item(1)->setSelected(true);
        EXPECT_TRUE(f.ok()->isEnabled());
        f.ok()->click();
        // The returned result is the answer the chart receives from the dialog.
        return f.result();
    });
    d->Delete();
    // With both left curves gone, C, the unselected right curve, moves over as curve 1 of the only
    // group. The host is not closed while curves remain.
    EXPECT_EQ(d->NumGroups(), 1);
    ASSERT_EQ(d->NumSeries(1).value(), 1);
    EXPECT_EQ(d->kurve(1, 1).QuellModulCaption, QStringLiteral("C"));
    EXPECT_EQ(host.geschlossen, 0);
    prompts.beiDialog("frm_DiagrammLoeschen", [](QDialog& dlg) {
        auto& f = static_cast<frm_DiagrammLoeschen&>(dlg);
        f.listWidget(1)->item(0)->setSelected(true);
        f.ok()->click();
        return f.result();
    });
    d->Delete();
    EXPECT_EQ(d->NumGroups(), 0);
    // Removing the last curve leaves no group, and the chart asks its host to close exactly once.
    EXPECT_EQ(host.geschlossen, 1);
}

TEST_F(ChartTest, LabelsAddRemoveAndRenumber)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    QSignalSpy geaendert(d.get(), &Diagram::LabelsChanged);
    // Empty text returns true but adds no label.
    EXPECT_TRUE(d->LabelAdd(1, 1, 3, QString()));
    EXPECT_EQ(d->LabelCount(), 0);
    d->LabelRemove(); // nothing to remove: still the event
    EXPECT_EQ(geaendert.count(), 1);
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(d->LabelAdd(1, 1, i * 10, QStringLiteral("L%1").arg(i)));
    EXPECT_EQ(geaendert.count(), 1); // LabelAdd raises nothing
    // LabelPoint returns the point number given to LabelAdd: 2 * 10 = 20.
    EXPECT_EQ(d->LabelPoint(2), 20);
    // A label number that does not exist reads as an empty string.
    EXPECT_EQ(d->LabelText(9), QString());
    prompts.beiDialog("frm_LabelsLoeschen", [](QDialog& dlg) {
        auto& f = static_cast<frm_LabelsLoeschen&>(dlg);
        EXPECT_EQ(f.LabelCount, 5);
        f.liste()->item(1)->setSelected(true);
        f.liste()->item(3)->setSelected(true);
        f.ok()->click();
        return f.result();
    });
    // Rows 1 and 3 are L2 and L4. Removing them renumbers L1, L3 and L5 as 1 to 3 and raises
    // LabelsChanged a second time.
    d->LabelRemove();
    ASSERT_EQ(d->LabelCount(), 3);
    EXPECT_EQ(d->LabelText(1), QStringLiteral("L1"));
    EXPECT_EQ(d->LabelText(2), QStringLiteral("L3"));
    EXPECT_EQ(d->LabelText(3), QStringLiteral("L5"));
    EXPECT_EQ(geaendert.count(), 2);
    // A point that does not exist is reported.
    EXPECT_FALSE(d->LabelAdd(1, 1, 1000, QStringLiteral("x")));
    // The refusal shows a message through the prompts.
    EXPECT_FALSE(prompts.meldungen().isEmpty());
}

TEST_F(ChartTest, LabelModePlacesOneLabelAndOffersToEditAnExistingOne)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    d->ZoomAll();
    d->LabelAddManually();
    EXPECT_TRUE(d->labelModus());
    // Ten seconds after the start, at value 10: data index 10.
    const QPoint p = punkt(40179.5 + 10 / 86400.0, 10);
    prompts.antworteText(QStringLiteral("ten"));
    // The click uses the scripted text. Data index 10 becomes label point 11, the numbering that
    // LabelAdd and LabelPoint share.
    druecken(p);
    ASSERT_EQ(d->LabelCount(), 1);
    EXPECT_EQ(d->LabelPoint(1), 11);
    EXPECT_EQ(prompts.gezeigt().last().text, QStringLiteral("Enter label text:"));
    // The suggested text ends with the value and unit of the point.
    EXPECT_TRUE(prompts.gezeigt().last().vorgabe.endsWith(QStringLiteral(", 10bar")));
    // Label mode ends after one placement, and LabelRemove becomes enabled.
    EXPECT_FALSE(d->labelModus());
    EXPECT_TRUE(d->knopf("LabelRemove")->isEnabled());
    // Again on the same point: edit instead of a second label.
    d->LabelAddManually();
    // Yes answers the edit question, and the next text answer replaces the label text instead of
    // adding a second label.
    prompts.antworte(ardanis::Antwort::Ja);
    prompts.antworteText(QStringLiteral("TEN"));
    druecken(p);
    EXPECT_EQ(d->LabelCount(), 1);
    EXPECT_EQ(d->LabelText(1), QStringLiteral("TEN"));
    EXPECT_EQ(prompts.meldungen().last().text, QStringLiteral("Point is already labelled:\n'ten'\nEdit label?"));
}

TEST_F(ChartTest, SymbolsComeBackAsConfiguredNotAsShown)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    QSignalSpy symbole(d.get(), &Diagram::SymbolsChanged);
    // Turning symbols on gives curve 1 of group 1 the shape 2.
    d->SetSymbole(true);
    EXPECT_EQ(d->plot().gruppe(1).symbole[0].form, 2);
    // Changes the configured shape in the shared Gemeinsam instance. The next toggle shows shape
    // 1, and toggling back shows the configured 9, not the 2 shown before.
    Gemeinsam::instanz().stil(1, 1).symbolForm = 9;
    d->ToggleSymbole();
    EXPECT_EQ(d->plot().gruppe(1).symbole[0].form, 1);
    d->ToggleSymbole();
    EXPECT_EQ(d->plot().gruppe(1).symbole[0].form, 9);
    // SetSymbole and the two toggles each raise SymbolsChanged once.
    EXPECT_EQ(symbole.count(), 3);
    // Puts back shape 2, because Gemeinsam is shared beyond this test.
    Gemeinsam::instanz().stil(1, 1).symbolForm = 2;
}

TEST_F(ChartTest, SettingsStoreDefaultsKeysAndJunk)
{
    // Empty store: everything off, grey solid grid, shapes 2 and 13.
    EXPECT_FALSE(d->IsShowingCursor());
    EXPECT_FALSE(d->IsShowingLegend());
    EXPECT_EQ(Gemeinsam::instanz().gitterX.farbe, QColor(128, 128, 128));
    EXPECT_EQ(Gemeinsam::instanz().gitterY.muster, 2);
    EXPECT_EQ(Gemeinsam::instanz().stil(2, 7).symbolForm, 2);
    // Set before the save so the store can show it: Width207 must read 3.
    Gemeinsam::instanz().stil(2, 7).linienBreite = 3;
    d->knopf("Symbols")->trigger(); // saves
    ardanis::IniStore store(QStringLiteral("tavrochart"));
    EXPECT_EQ(store.read("Lines", "Width207"), QStringLiteral("3"));
    EXPECT_EQ(store.read("Symbols", "Shape101"), QStringLiteral("2"));
    EXPECT_EQ(store.read("Symbols", "Shape215"), QStringLiteral("13"));
    // Triggering Symbols stores -1 for that button. The next chart then starts with symbols shown.
    EXPECT_EQ(store.read("Buttons", "Symbols"), QStringLiteral("-1"));
    EXPECT_EQ(store.read("Grid", "Color_X"), QStringLiteral("8421504"));
    // Restores the shared width for later tests.
    Gemeinsam::instanz().stil(2, 7).linienBreite = 1;

    // A second chart resets the automatic grid of all charts.
    d->setGrid_Tauto(false);
    auto zweite = std::make_unique<Diagram>();
    EXPECT_TRUE(d->Grid_Tauto());
    EXPECT_TRUE(zweite->IsShowingSymbols());
    // The store written by the first chart loads without error.
    EXPECT_FALSE(zweite->Ladefehler().value());
    zweite.reset();

    // Junk where a number belongs: a start-up failure, reported, and usable.
    store.write("Grid", "T_Grid_Count", "viele");
    store.write("Buttons", "Cursor", "-1 yes");
    auto dritte = std::make_unique<Diagram>();
    // The text in T_Grid_Count makes the load report an error, and the message names the section
    // and key.
    EXPECT_TRUE(dritte->Ladefehler().value());
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_EQ(prompts.meldungen().last().titel, QStringLiteral("Diagram Initialize"));
    EXPECT_EQ(prompts.meldungen().last().text, QStringLiteral("Error 13: [Grid] T_Grid_Count"));
    EXPECT_TRUE(dritte->SeriesAdd("A", 0, 1, 1, 100, kRampe.x, kRampe.y, "bar", "p", false, 0, 0));
}

namespace {
// Runs the settings dialog: sets fields, presses OK, returns what was shown.
void einstellen(ardanis::test::ScriptedPrompts& prompts, std::function<void(frm_DiagrammSettings&)> f)
{
    // Only registers the handler. The dialog opens when the test later calls DialogSettings.
    prompts.beiDialog("frm_DiagrammSettings", [f](QDialog& dlg) {
        auto& s = static_cast<frm_DiagrammSettings&>(dlg);
        f(s);
        // f may have pressed OK already. OK is clicked only while the dialog is visible or has no
        // result, so a dialog already accepted is not pressed twice.
        if (s.isVisible() || s.result() == 0)
            s.findChild<QPushButton*>("btn_Ok")->click();
        return s.result();
    });
}
} // namespace

TEST_F(ChartTest, SettingsDialogManualZoom)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    d->ZoomAll();
    // 5 and 1: the window 1..5 as a new zoom level.
    einstellen(prompts, [](frm_DiagrammSettings& s) {
        s.findChild<QLineEdit*>("txb_Ymin1")->setText("5");
        s.findChild<QLineEdit*>("txb_Ymax1")->setText("1");
    });
    d->DialogSettings();
    // Min 5 and max 1 are taken in order as 1 to 5 and pushed as level 1.
    EXPECT_EQ(d->CurrentZoomLevel(), 1);
    EXPECT_DOUBLE_EQ(d->AnsichtYmin(1).value(), 1);
    EXPECT_DOUBLE_EQ(d->AnsichtYmax(1).value(), 5);
    // -10 .. 200 for data 0..99: margins 10 and 101, window shown as asked.
    einstellen(prompts, [](frm_DiagrammSettings& s) {
        s.findChild<QLineEdit*>("txb_Ymin1")->setText("-10");
        s.findChild<QLineEdit*>("txb_Ymax1")->setText("200");
    });
    d->DialogSettings();
    // Margins are measured from the data range 0..99: 0 - (-10) = 10 below and 200 - 99 = 101
    // above.
    EXPECT_DOUBLE_EQ(d->margin(1, false), 10);
    EXPECT_DOUBLE_EQ(d->margin(1, true), 101);
    EXPECT_DOUBLE_EQ(d->AnsichtYmin(1).value(), -10);
    EXPECT_DOUBLE_EQ(d->AnsichtYmax(1).value(), 200);
    // Equal ends: message 503 and the dialog again with 0 and 0, then Cancel.
    int laeufe = 0;
    // Counts runs. The first run enters equal ends and presses OK; the second sees the dialog
    // reopened with those values and cancels.
    prompts.beiDialog("frm_DiagrammSettings", [&laeufe](QDialog& dlg) {
        auto& s = static_cast<frm_DiagrammSettings&>(dlg);
        if (++laeufe == 2) {
            EXPECT_EQ(s.findChild<QLineEdit*>("txb_Ymin1")->text(), QStringLiteral("0"));
            EXPECT_EQ(s.findChild<QLineEdit*>("txb_Ymax1")->text(), QStringLiteral("0"));
            return int(QDialog::Rejected);
        }
        s.findChild<QLineEdit*>("txb_Ymin1")->setText("0");
        s.findChild<QLineEdit*>("txb_Ymax1")->setText("0");
        s.findChild<QPushButton*>("btn_Ok")->click();
        return s.result();
    });
    d->DialogSettings();
    EXPECT_EQ(laeufe, 2);
    EXPECT_EQ(prompts.meldungen().last().text, QStringLiteral("The entered Y-values must be different, please enter new values!"));
    // Only the two accepted entries pushed levels; the equal entry and the cancel pushed nothing.
    EXPECT_EQ(d->CurrentZoomLevel(), 2);
}

TEST_F(ChartTest, SettingsDialogFixedPeriodAndRefusals)
{
    // Points one minute apart from 6 January 2024.
    std::vector<double> x, y;
    for (int i = 0; i <= 6 * 1440; ++i) {
        x.push_back(45296.0 + i / 1440.0); // 5 to 11 January 2024
        y.push_back(i % 10);
    }
    // Added directly under module 1, without the fixture's caption numbering.
    ASSERT_TRUE(d->SeriesAdd("A", 0, 1, 1, int32_t(x.size()), x, y, "bar", "p", false, 0, 0));
    d->ZoomAll();
    // A first date before 1990 is refused on page 0 with message 506.
    prompts.beiDialog("frm_DiagrammSettings", [](QDialog& dlg) {
        auto& s = static_cast<frm_DiagrammSettings&>(dlg);
        // A refused entry shows a message and keeps the dialog open, so one handler run can try
        // several entries in turn.
        s.findChild<QRadioButton*>("opt_VonBis")->setChecked(true);
        // Slashes are refused as a date format, which is the first date message.
        s.findChild<QLineEdit*>("txb_DatumVon")->setText("31/12/1989");
        s.findChild<QPushButton*>("btn_Ok")->click();
        EXPECT_EQ(s.seiten()->currentIndex(), 0);
        // A valid format with a date before 1990 gives the second date message.
        s.findChild<QLineEdit*>("txb_DatumVon")->setText("31.12.1989");
        s.findChild<QPushButton*>("btn_Ok")->click();
        // Hour 25 gives the time message; the next OK then checks the fields set below.
        s.findChild<QLineEdit*>("txb_ZeitVon")->setText("01.01.2024 25:00");
        s.findChild<QLineEdit*>("txb_DatumVon")->setText("08.01.2024");
        s.findChild<QPushButton*>("btn_Ok")->click();
        // Fixed period: 2 days up to 10.01.2024 12:00:00.
        s.findChild<QLineEdit*>("txb_ZeitVon")->setText("12:00:00");
        s.findChild<QRadioButton*>("opt_Fest")->setChecked(true);
        s.findChild<QLineEdit*>("txb_Anzahl")->setText("2");
        // With count 2 and unit index 2, the checks below expect the view to start 2.0 days before
        // the end.
        s.findChild<QComboBox*>("cmb_Einheit")->setCurrentIndex(2);
        s.findChild<QLineEdit*>("txb_DatumBis")->setText("10.01.2024");
        s.findChild<QLineEdit*>("txb_ZeitBis")->setText("12:00:00");
        s.findChild<QPushButton*>("btn_Ok")->click();
        return s.result();
    });
    d->DialogSettings();
    const auto texte = prompts.meldungen();
    ASSERT_GE(texte.size(), 3);
    EXPECT_EQ(texte[0].text, QStringLiteral("Invalid input of date!"));
    EXPECT_EQ(texte[1].text, QStringLiteral("Invalid input of date!"));
    EXPECT_EQ(texte[2].text, QStringLiteral("Invalid input of time!"));
    EXPECT_TRUE(d->fixedPeriod());
    const double ende = 45301.5; // 10 January 2024 12:00
    EXPECT_NEAR(d->AnsichtTmax().value(), ende, 1e-9);
    // The start is the end minus the fixed period: 45301.5 - 2.
    EXPECT_NEAR(d->AnsichtTmin().value(), ende - 2, 1e-9);
}

TEST_F(ChartTest, SettingsDialogAtTwentyLevelsKeepsTheView)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    d->ZoomAll();
    for (int i = 0; i < 20; ++i) {
        double a = 0, b = 1e6;
        // Each call pushes one level, so the loop fills levels 1 to 20. The wide time window is
        // clamped to the data, and Y is 10 to 50.
        d->ZoomExplizit(1, a, b, 10, 50);
    }
    einstellen(prompts, [](frm_DiagrammSettings& s) { s.findChild<QLineEdit*>("txb_Ymin1")->setText("20"); });
    d->DialogSettings();
    EXPECT_EQ(prompts.meldungen().last().text, QStringLiteral("Max 20 Zooms!"));
    // At level 20 the dialog's entry cannot push another level, so the limit message appears and
    // Ymin stays 10.
    EXPECT_DOUBLE_EQ(d->AnsichtYmin(1).value(), 10);
}
