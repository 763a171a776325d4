// The print dialog in the running program: its fields, its checks and both
// reports printed to a PDF file.

#include "Anbindungen.h"
#include "Datensaetze.h"
#include "Datum.h"
#include "Diagram.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "MDI.h"
#include "ProgrammUmgebung.h"
#include "ScriptedPrompts.h"
#include "UmdDatei.h"
#include "frm_Diagramm.h"
#include "frm_DiagrammOeffnen.h"
#include "frm_Print.h"
#include "frm_TAVRO.h"
#include "Kurven.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ardanis;
using namespace ardanis::test;

namespace {

// With -layout, pdftotext keeps each table row on one text line, and "-" sends the text to
// standard output; if the tool cannot run, the result is empty and the text checks fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test starts the program, writes a 20-record file with one channel and the comment "Halle
// 3", opens it, and keeps that file's data window.
class DruckDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdi = programmStarten();
        Datensatz d;
        d.FileTimebase = 3;
        d.geraeteKanaele.push_back({21, 40, 1, 0.0, 2000.0, {}, {}});
        d.datenKanaele.push_back({21, {}, QStringLiteral("1: p"), {}});
        d.Zyklisch = true;
        d.pDaten_Zykluszeit = 1000;
        d.pDaten_SZ_Startzeit = datumAusDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        // Times are counted in days, so 19/86400 is 19 seconds; the stop field therefore shows
        // 08:00:19.
        d.Stoppzeit = d.pDaten_SZ_Startzeit + 19 / 86400.0;
        d.Datensaetze = 20;
        d.Zeit.resize(20);
        d.Werte.assign(1, Werteliste(20));
        for (int i = 0; i < 20; ++i) {
            d.Zeit[std::size_t(i)] = d.pDaten_SZ_Startzeit + i / 86400.0;
            // The record at second i holds 1000 + i. For example, 08:00:05 is record 6 (counting
            // from 1) with the value 1005.
            d.Werte[0][std::size_t(i)] = 1000 + i;
        }
        pfad = ordner.filePath("daten.umd");
        ASSERT_EQ(umdSchreiben(pfad, d, QStringLiteral("Halle 3"), UmdOptionen {}), 0);
        ASSERT_EQ(DateiOeffnen(pfad), 0);
        // The first opened file's window is stored under key 1.
        fenster = dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[1]);
        ASSERT_NE(fenster, nullptr);
    }
    void TearDown() override
    {
        // The program is closed first, then the global Anbindungen are reset, so the next test
        // starts from fresh state.
        mdi.reset();
        anbindungen() = Anbindungen {};
    }
    // Runs the print dialog with `f` filling it, then OK.
    void drucken(std::function<void(frm_Print&)> f)
    {
        // OK is clicked only if the dialog is still shown or has no result yet. If f already
        // accepted the dialog, it is left as it is, and its result is returned to the scripted
        // prompt.
        prompts.beiDialog("frm_Print", [f](QDialog& dlg) {
            auto& p = static_cast<frm_Print&>(dlg);
            f(p);
            if (!p.isHidden() || p.result() == 0)
                p.findChild<QPushButton*>("btn_Ok")->click();
            return p.result();
        });
    }

    // Handles the dialogs and file prompts with the scripted answers and records every message
    // shown.
    ScriptedPrompts prompts;
    std::unique_ptr<MDI> mdi;
    QTemporaryDir ordner;
    QString pfad;
    frm_TAVRO* fenster = nullptr;
};

} // namespace

TEST_F(DruckDialogTest, FieldsChecksAndATableReportToPdf)
{
    const QString pdf = ordner.filePath("tabelle.pdf");
    QStringList gesehen;
    drucken([&](frm_Print& p) {
        EXPECT_TRUE(p.windowTitle().endsWith(": Print"));
        EXPECT_EQ(p.findChild<QComboBox*>("cmb_Drucker")->currentText(), frm_Print::pdfDrucker());
        EXPECT_EQ(p.feld("txb_RandLinks")->text(), "15");
        // Dates in the order and with the separator of the system's short date.
        const QString datum = p.feld("txb_StartDatum")->text();
        ASSERT_EQ(datum.size(), 10);
        const QChar t = datum[2];
        const auto tag = [t](const char* d, const char* m, const char* j) { return QString::fromLatin1(d) + t + m + t + j; };
        EXPECT_EQ(datum, tag("01", "03", "2026"));
        EXPECT_EQ(p.feld("txb_StartZeit")->text(), "08:00:00");
        EXPECT_EQ(p.feld("txb_StopZeit")->text(), "08:00:19");
        // Margins: -1, then too wide, then the standard ones.
        p.feld("txb_RandUnten")->setText("-1");
        EXPECT_FALSE(p.RaenderPruefen());
        p.feld("txb_RandUnten")->setText("5");
        p.feld("txb_RandLinks")->setText("150");
        p.feld("txb_RandRechts")->setText("60");
        EXPECT_FALSE(p.RaenderPruefen());
        // After the standard margins are restored, a top margin of 0 is still accepted.
        p.findChild<QPushButton*>("btn_Standard")->click();
        p.feld("txb_RandOben")->setText("0");
        EXPECT_TRUE(p.RaenderPruefen());
        // The range.
        p.feld("txb_StartZeit")->setText("25:00");
        EXPECT_FALSE(p.BereichPruefen());
        p.feld("txb_StartZeit")->setText("08:00:05");
        p.feld("txb_StartDatum")->setText(tag("31", "12", "1989"));
        EXPECT_FALSE(p.BereichPruefen());
        p.feld("txb_StartDatum")->setText(tag("02", "03", "2026"));
        // A start on 2 March lies after the stop at 08:00:19 on 1 March.
        EXPECT_FALSE(p.BereichPruefen());
        p.feld("txb_StartDatum")->setText(tag("01", "03", "2026"));
        // After the last record, then before the first: nothing to print.
        p.feld("txb_StartZeit")->setText("09:00:00");
        p.feld("txb_StopZeit")->setText("09:10:00");
        EXPECT_FALSE(p.BereichPruefen());
        p.feld("txb_StartZeit")->setText("07:00:00");
        p.feld("txb_StopZeit")->setText("07:59:59");
        EXPECT_FALSE(p.BereichPruefen());
        p.feld("txb_StartZeit")->setText("08:00:05");
        p.feld("txb_StopZeit")->setText("08:00:07");
        EXPECT_TRUE(p.BereichPruefen());
        // The start time 08:00:05 maps to record 6 and the stop time 08:00:07 to record 8, both
        // counted from 1 and inclusive.
        EXPECT_EQ(p.TabellenStartIndex, 6);
        EXPECT_EQ(p.TabellenStopIndex, 8);
    });
    // Supplies the output file name when the program asks for one.
    prompts.antworteText(pdf);
    fenster->aktion("mnu_DDrucken")->trigger();
    for (const auto& m : prompts.meldungen())
        gesehen << m.text;
    // The 1989 date in the expected text is rewritten in the system's short date format, because
    // the message shows it that way.
    EXPECT_EQ(gesehen, QStringList({"Invalid page margin: Invalid or negative Number",
                                    "Invalid page margins: Larger than printable range!", "Invalid Time!",
                                    "31/12/1989: Invalid Date! (Must be later than: Jan.,1st 1990)",
                                    "Start of table cannot be later than end of table!",
                                    "No record lies in the chosen time range.", "No record lies in the chosen time range."})
                           .replaceInStrings("31/12/1989", QLocale().toString(QDate(1989, 12, 31), QLocale::ShortFormat)));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("1005")) << text.toStdString();
    EXPECT_TRUE(text.contains("1007"));
    // Record 9 (value 1008) lies after the stop index of 8, so it is not printed.
    EXPECT_FALSE(text.contains("1008"));
    EXPECT_TRUE(text.contains("Halle 3"));
    // The entries are kept for the next time.
    EXPECT_EQ(IniStore(kProduktname).read("Print", "Space Top"), "0");

    // Printing to PDF never goes onto the data file it prints.
    QFile daten(pfad);
    ASSERT_TRUE(daten.open(QIODevice::ReadOnly));
    const QByteArray vorher = daten.readAll();
    daten.close();
    // OK is clicked with the entries kept from last time. The file name answer is the data file
    // itself, so the print is refused and the file's bytes must stay the same.
    drucken([](frm_Print&) {});
    prompts.antworteText(pfad);
    fenster->aktion("mnu_DDrucken")->trigger();
    EXPECT_TRUE(prompts.meldungen().last().text.startsWith("Output and input are the same file")) << prompts.meldungen().last().text.toStdString();
    ASSERT_TRUE(daten.open(QIODevice::ReadOnly));
    EXPECT_EQ(daten.readAll(), vorher);
}

TEST_F(DruckDialogTest, ADiagramReportHidesTheRangeAndDrawsTheChart)
{
    prompts.beiDialog("frm_DiagrammOeffnen", [](QDialog& dlg) {
        dlg.findChild<QPushButton*>("btn_Ok")->click();
        return dlg.result();
    });
    frm_DiagrammOeffnen::zeigen(*mdi, true, 0, true);
    auto* d = dynamic_cast<frm_Diagramm*>(mdi->tabellen().DiagrammFenster[1]);
    ASSERT_NE(d, nullptr);
    // The on-screen size is saved so the test can show that printing does not resize the diagram.
    const QSize vorher = d->Diagram1()->size();
    const QString pdf = ordner.filePath("diagramm.pdf");
    drucken([](frm_Print& p) {
        // isVisibleTo checks visibility inside the dialog, so the result holds even if the dialog
        // itself is not shown.
        EXPECT_FALSE(p.feld("txb_StartDatum")->isVisibleTo(&p));
        EXPECT_FALSE(p.findChild<QCheckBox*>("chk_Pfad")->isVisibleTo(&p));
    });
    prompts.antworteText(pdf);
    d->aktion("mnu_DDrucken")->trigger();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Diagram 1")) << text.toStdString();
    EXPECT_TRUE(text.contains("hPa"));
    EXPECT_TRUE(text.contains("Halle 3")); // the source's comment
    EXPECT_EQ(d->Diagram1()->Titel(), "Diagram 1");
    EXPECT_EQ(d->Diagram1()->size(), vorher);
}

TEST_F(DruckDialogTest, ADiagramOfTwoSourcesDescribesBothInTheOrderOfTheirCurves)
{
    // A second file with its own comment.
    Datensatz d;
    // Times are in days, so adding 1 places the second file one day after the first.
    ASSERT_EQ(umdLesen(pfad, d, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
    for (double& t : d.Zeit)
        t += 1;
    const QString zweite = ordner.filePath("zweite.umd");
    ASSERT_EQ(umdSchreiben(zweite, d, QStringLiteral("Keller 7"), UmdOptionen {}), 0);
    ASSERT_EQ(DateiOeffnen(zweite), 0);
    // The second file's curve first, then the first file's.
    prompts.beiDialog("frm_DiagrammOeffnen", [](QDialog& dlg) {
        auto& f = static_cast<frm_DiagrammOeffnen&>(dlg);
        // Unchecking source 1's curve leaves only the other file's curve for the new diagram.
        f.kurven()->setItem(1, 1, false);
        f.ok()->click();
        return f.result();
    });
    frm_DiagrammOeffnen::zeigen(*mdi, true, 0, true);
    auto* w = dynamic_cast<frm_Diagramm*>(mdi->tabellen().DiagrammFenster[1]);
    ASSERT_NE(w, nullptr);
    // Adding the first file's curve makes a second series; the next line checks that there are
    // two.
    fenster->ZeigeDiagramm(1, 1);
    ASSERT_EQ(w->NumSeries(1).value(), 2);
    const QString pdf = ordner.filePath("zwei.pdf");
    // The comment option is on so that both files' comments appear in the PDF, where their order
    // is then compared.
    drucken([](frm_Print& p) { p.findChild<QCheckBox*>("chk_Kommentar")->setChecked(true); });
    prompts.antworteText(pdf);
    w->aktion("mnu_DDrucken")->trigger();
    const QString text = pdfText(pdf);
    const qsizetype keller = text.indexOf("Keller 7"), halle = text.indexOf("Halle 3");
    ASSERT_GE(keller, 0) << text.toStdString();
    ASSERT_GE(halle, 0);
    EXPECT_LT(keller, halle);
}

TEST_F(DruckDialogTest, AllDataOfAMillisecondRecordingPrintsEveryRecordWithItsMilliseconds)
{
    // 2107 records 1 ms apart from 07:30:40.500: the range fields hold whole
    // seconds, the table must not lose the records after the last of them.
    const int n = 2107;
    // 2107 records, 1 ms apart from 40.500, end at 40.500 + 2.106 = 07:30:42.606.
    const Datensatz d = test::zyklischeDaten({{21, "1: p"}}, n, 1, [](int, int32_t i) { return 1000 + i % 7; },
                                             QDateTime(QDate(2026, 3, 1), QTime(7, 30, 40, 500)));
    const QString schnell = ordner.filePath("schnell.umd");
    ASSERT_EQ(umdSchreiben(schnell, d, QString(), UmdOptionen {}), 0);
    ASSERT_EQ(DateiOeffnen(schnell), 0);
    // The second opened file is stored under key 2.
    auto* f = dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[2]);
    ASSERT_NE(f, nullptr);
    const QString pdf = ordner.filePath("schnell.pdf");
    int32_t von = 0, bis = 0;
    drucken([&](frm_Print& p) {
        EXPECT_EQ(p.feld("txb_StartZeit")->text(), "07:30:40"); // cut, not 07:30:41
        EXPECT_TRUE(p.BereichPruefen());
        von = p.TabellenStartIndex;
        bis = p.TabellenStopIndex;
    });
    prompts.antworteText(pdf);
    f->aktion("mnu_DDrucken")->trigger();
    // The range covers the whole file, record 1 through record n, even though the fields hold
    // whole seconds only.
    EXPECT_EQ(von, 1);
    EXPECT_EQ(bis, n);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("07:30:40.500"));
    EXPECT_TRUE(text.contains("07:30:41.999"));
    EXPECT_TRUE(text.contains("07:30:42.606")); // the last record
    EXPECT_FALSE(text.contains("07:30:42.607"));
    // Every record's time begins with "07:30:4", so this count shows each record was printed
    // exactly once.
    EXPECT_EQ(text.count(QStringLiteral("07:30:4")), n);
}

TEST_F(DruckDialogTest, APictureThatCannotBeLoadedStopsThePrint)
{
    drucken([&](frm_Print& p) {
        // The header picture is turned on with a path that does not exist.
        p.findChild<QCheckBox*>("chk_Kopfbild")->setChecked(true);
        p.feld("txb_Kopfbild")->setText(ordner.filePath("fehlt.png"));
    });
    // No file name answer is queued, because the missing picture must stop the print before the
    // program asks for a file.
    fenster->aktion("mnu_DDrucken")->trigger();
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_EQ(prompts.meldungen().last().text, ordner.filePath("fehlt.png") + ": File not found");
    // No file was asked for: nothing was printed.
    EXPECT_TRUE(prompts.alleAntwortenVerbraucht());
    // The temporary folder holds no PDF at all.
    EXPECT_EQ(QDir(ordner.path()).entryList({"*.pdf"}, QDir::Files).size(), 0);
}
