/*
 * Google Test cases that drive the data windows (frm_TAVRO) inside a freshly started MDI main
 * window, covering file opening, error messages, closing with unsaved data, saving, the scrolled
 * record table, clipboard copy, recording files, export, comment templates, window layout and the
 * recovery of recordings left behind. Every test gets its own main window from SetUp, and TearDown
 * destroys it and resets the global bindings so no state carries over. ScriptedPrompts stands in
 * for every dialog and message box. Answers queued with antworte, antworteText or beiDialog are
 * consumed by the prompts shown afterwards, and every shown message and file dialog is recorded
 * for checking. Files are copied or written into a temporary folder that belongs to the fixture,
 * so nothing under the source tree is changed.
 */
#include "Aufnahmedatei.h"
#include "Akzente.h"
#include "Anbindungen.h"
#include "ProgrammUmgebung.h"
#include "DatenTabelle.h"
#include "Datensaetze.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "ScriptedPrompts.h"
#include "Sprache.h"
#include "TestUmgebung.h"
#include "UmdDatei.h"
#include "frm_ConfigExport.h"
#include "frm_TAVRO.h"
#include "frm_Wiederherstellen.h"

#include <QAction>
#include <QCheckBox>
#include <QProcess>
#include <QTimeZone>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QTest>
#include <QPointer>
#include <QLabel>
#include <gtest/gtest.h>

#include <limits>
#include <sys/wait.h>
#include <unistd.h>

using namespace ardanis;
using namespace ardanis::test;

namespace {

// Builds an absolute path into the fixture folder of the source tree. ARDANIS_SOURCE_DIR must
// expand to a string literal, because it is joined to the following literal at compile time.
QString fixture(const char* name)
{
    return QStringLiteral(ARDANIS_SOURCE_DIR "/tests/fixtures/umd/") + QString::fromLatin1(name);
}

// Fixture shared by every test below. The fenster slots are counted from 1, and the first window
// opened in a test lands in slot 1.
class DatenfensterTest : public ::testing::Test {
protected:
    // Each test starts from a main window created by programmStarten, so no windows or settings
    // carry over from an earlier test.
    void SetUp() override { mdi = programmStarten(); }
    // Runs before the members are destroyed. The main window therefore goes while the prompts and
    // the temporary folder still exist, and resetting anbindungen() clears global connection state
    // for the next test.
    void TearDown() override
    {
        mdi.reset();
        anbindungen() = Anbindungen{};
    }

    // Returns nullptr when the slot holds no frm_TAVRO, which is why the tests assert on it before
    // use. The tests index the slots from 1.
    frm_TAVRO* fenster(int slot)
    {
        return dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[std::size_t(slot)]);
    }
    // Counts the MDI sub-windows that still exist. After a close, the tests run pending events
    // before relying on this count.
    int offeneFenster() const { return int(mdi->mdiBereich()->subWindowList().size()); }

    // A copy of a fixture, or a written data set, in a folder of its own.
    QString kopie(const char* name)
    {
        // Inside the fixture's own temporary folder, so files written or overwritten by a test
        // never reach the source tree.
        const QString ziel = ordner.filePath(QString::fromLatin1(name));
        QFile::copy(fixture(name), ziel);
        return ziel;
    }
    QString schreiben(const char* name, const Datensatz& d)
    {
        const QString ziel = ordner.filePath(QString::fromLatin1(name));
        // Only expects success, so the test goes on and the path is returned even if writing
        // fails. umdSchreiben reports success as 0.
        EXPECT_EQ(umdSchreiben(ziel, d, QString(), UmdOptionen{}), 0);
        return ziel;
    }

    // Queued answers and recorded messages, read through meldungen() and gezeigt(). It is declared
    // first so it outlives the main window.
    ScriptedPrompts prompts;
    std::unique_ptr<MDI> mdi;
    QTemporaryDir ordner;
};

Datensatz viele(int32_t n, int32_t zyklus = 10, int kanaele = 4)
{
    Datensatz d;
    d.FileTimebase = 3;
    d.Zyklisch = true;
    d.pDaten_Zykluszeit = zyklus;
    // Time is counted in days, as the accessor test converts a time difference to seconds by
    // multiplying by 86400.
    d.pDaten_SZ_Startzeit = 46000.0;
    for (int c = 0; c < kanaele; ++c) {
        d.geraeteKanaele.push_back({21, 40 + c, 1, 0, 2000, {}, {}});
        d.datenKanaele.push_back({21, {}, QStringLiteral("K%1").arg(c + 1), {}});
    }
    d.Datensaetze = n;
    // Werte is channel-major: one Werteliste of n values per channel, indexed as
    // Werte[channel][record].
    d.Werte.assign(std::size_t(kanaele), Werteliste(std::size_t(n)));
    for (int c = 0; c < kanaele; ++c)
        for (int32_t i = 0; i < n; ++i)
            d.Werte[std::size_t(c)][std::size_t(i)] = i + c / 10.0;
    return d;
}

} // namespace

TEST_F(DatenfensterTest, OpeningAFileShowsItsDataAndEntersTheRecentList)
{
    const QString pfad = kopie("good_cyclic.umd");
    // DateiOeffnen returns 0 on success and creates one window.
    EXPECT_EQ(DateiOeffnen(pfad), 0);
    ASSERT_EQ(offeneFenster(), 1);
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Filename(), pfad);
    EXPECT_EQ(f->Datensaetze(), 3);
    EXPECT_EQ(f->unterfenster()->windowTitle(), pfad);
    EXPECT_FALSE(f->seiten()->isTabVisible(3)); // no adapter page in a file window
    QTableWidget* t = f->tabelle()->tabelle();
    // Rows 0 and 1 of the grid are the two header lines (names, then units in brackets), so the
    // first record is in row 2.
    EXPECT_EQ(t->item(2, 0)->text(), "1");
    EXPECT_EQ(t->item(2, 3)->text(), "1013.2");
    EXPECT_EQ(t->item(4, 3)->text(), "no value"); // 100000013: the bus library's text
    EXPECT_EQ(t->item(1, 3)->text(), "[hPa]");
    EXPECT_EQ(f->tabelle()->messartFeld(2)->text(), "2: Pressure");
    // The editor shows the comment with bare line feeds, while the data set keeps the CR LF line
    // ends read from the file.
    EXPECT_EQ(f->kommentarText()->toPlainText(), QString::fromUtf8("Messung Halle 3\nPrüfling 7"));
    EXPECT_EQ(f->datensatz().Kommentar, QString::fromUtf8("Messung Halle 3\r\nPrüfling 7"));
    // RecentFile1 holds the most recently opened path.
    EXPECT_EQ(IniStore(kProduktname).read("Recent Files", "RecentFile1"), pfad);
    EXPECT_TRUE(prompts.meldungen().isEmpty());

    // The same path again focuses that window; nothing is read.
    EXPECT_EQ(DateiOeffnen(pfad), 0);
    EXPECT_EQ(offeneFenster(), 1);
}

TEST_F(DatenfensterTest, OpenFromTheMenuTheCommandLineAndTheRecentList)
{
    const QString a = kopie("good_cyclic.umd");
    // Queued as the answer to the Open File dialog that the menu action shows.
    prompts.antworteText(a);
    mdi->aktion("mnu_DOeffnen")->trigger();
    ASSERT_EQ(offeneFenster(), 1);
    // gezeigt() records each file dialog with its title and filter, so the request itself can be
    // checked.
    EXPECT_EQ(prompts.gezeigt()[0].datei.titel, "Open File");
    EXPECT_EQ(prompts.gezeigt()[0].datei.filter, LadeText(403));

    // Cancelled: silent.
    prompts.antworteText(std::nullopt);
    mdi->aktion("mnu_DOeffnen")->trigger();
    EXPECT_TRUE(prompts.meldungen().isEmpty());

    // verwerfen discards the window without asking. Pending events must run before the window
    // count drops to 0.
    fenster(1)->verwerfen();
    QCoreApplication::processEvents();
    ASSERT_EQ(offeneFenster(), 0);
    // The first recent-list entry reopens the file that the menu opened above.
    mdi->letzteDatei(1)->trigger();
    EXPECT_EQ(offeneFenster(), 1);

    // The command line of a new start.
    mdi.reset();
    mdi = std::make_unique<MDI>(QStringList{a});
    mdi->starten();
    EXPECT_EQ(offeneFenster(), 1);
    EXPECT_EQ(fenster(1)->Datensaetze(), 3);
}

TEST_F(DatenfensterTest, MissingUnknownAndBrokenFilesAreReportedAndLeaveNoWindow)
{
    // A missing file returns -1, and the message has the lower-case title "open file".
    EXPECT_EQ(DateiOeffnen(ordner.filePath("fehlt.umd")), -1);
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, "File not found");
    EXPECT_EQ(prompts.meldungen()[0].titel, "open file");

    const QString unbekannt = kopie("format_length_34.umd");
    // An unknown format still returns 0, and only the message with the title "Open File" tells of
    // the failure.
    EXPECT_EQ(DateiOeffnen(unbekannt), 0);
    EXPECT_EQ(prompts.meldungen().back().text, "Could not read from file: Unknown data format!");
    EXPECT_EQ(prompts.meldungen().back().titel, "Open File");

    const QString kaputt = kopie("truncated_records.umd");
    // A read error is returned as its number, which also leads the message text.
    EXPECT_EQ(DateiOeffnen(kaputt), 62);
    EXPECT_EQ(prompts.meldungen().back().text, "Error 62: Input past end of file");
    EXPECT_EQ(prompts.meldungen().back().titel, "open file");
    // The broken file's window is removed only after pending events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(offeneFenster(), 0);
    EXPECT_FALSE(mdi->FensterOffen());
    // Both were entered in the recent list all the same.
    EXPECT_EQ(IniStore(kProduktname).read("Recent Files", "RecentFile1"), kaputt);
}

TEST_F(DatenfensterTest, ClosingAFileWindowWithAnEditedKindAsksAndSavesToItsFile)
{
    const QString pfad = kopie("good_cyclic.umd");
    DateiOeffnen(pfad);
    frm_TAVRO* f = fenster(1);
    // messartFeld is counted from 1. Field 1 is the first data channel, as the file read back
    // later shows in datenKanaele[0].
    QLineEdit* feld = f->tabelle()->messartFeld(1);
    feld->setFocus();
    feld->selectAll();
    feld->insert("Kammerdruck");
    // Emitted explicitly so that the window's handler for user edits runs and marks the data
    // unsaved.
    emit feld->textEdited(feld->text());
    EXPECT_TRUE(f->ungespeichert());
    EXPECT_TRUE(f->aktion("mnu_DSpeichern")->isEnabled());

    // Answers the save question that schliessen asks because the data are unsaved.
    prompts.antworte(Antwort::Ja);
    EXPECT_TRUE(f->schliessen());
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, "The loaded datas are not saved, do You want to save now?");
    EXPECT_EQ(prompts.meldungen()[0].symbol, Symbol::Frage);
    // Saved without a dialog to the file it came from.
    Datensatz r;
    // The file is read back directly to confirm that the changed kind reached the disk.
    ASSERT_EQ(umdLesen(pfad, r, UmdOptionen{}).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(r.datenKanaele[0].Messart, "Kammerdruck");
    // The comment is written back with the CR LF line ends it was read with.
    EXPECT_EQ(r.Kommentar, QString::fromUtf8("Messung Halle 3\r\nPrüfling 7"));
    EXPECT_FALSE(mdi->FensterOffen());
}

TEST_F(DatenfensterTest, AnsweringNoClosesWithoutSaving)
{
    const QString pfad = kopie("good_cyclic.umd");
    DateiOeffnen(pfad);
    frm_TAVRO* f = fenster(1);
    f->kommentarText()->setPlainText("geaendert");
    EXPECT_TRUE(f->ungespeichert());
    prompts.antworte(Antwort::Nein);
    // Through the frame's close button.
    EXPECT_TRUE(f->unterfenster()->close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(mdi->FensterOffen());
    Datensatz r;
    umdLesen(pfad, r, UmdOptionen{});
    EXPECT_NE(r.Kommentar, "geaendert");
}

TEST_F(DatenfensterTest, CancellingTheSaveDialogOfAnAdapterWindowKeepsItOpen)
{
    // An adapter window in slot 1. Unlike a file window, it shows the adapter page at tab 3.
    mdi->NeuesDatenFenster("Adapter", 1);
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->seiten()->isTabVisible(3));
    // The data are marked unsaved directly through the shared status table, so the close has to
    // ask.
    mdi->tabellen().DatenFensterStatus[1].Ungespeichert = WAHR;
    // Yes to "save now?", which leads to the Save As dialog, because an adapter window has no
    // file.
    prompts.antworte(Antwort::Ja);
    prompts.antworteText(std::nullopt); // the save dialog: cancelled
    EXPECT_FALSE(f->schliessen());
    EXPECT_TRUE(mdi->FensterOffen());
    // Without a file name, the save dialog is offered the pattern "*.umd".
    EXPECT_EQ(prompts.gezeigt().back().datei.dateiname, "*.umd");
    // The main window's close is refused as a whole.
    prompts.antworte(Antwort::Ja);
    prompts.antworteText(std::nullopt);
    // The main window's close runs the same question for the open window. A cancelled save dialog
    // refuses the whole close, so close returns false and the window stays visible.
    EXPECT_FALSE(mdi->close());
    EXPECT_TRUE(mdi->isVisible());
}

TEST_F(DatenfensterTest, SaveAsToAFileAnotherWindowShowsAsksAgainThenRenames)
{
    const QString a = kopie("good_cyclic.umd");
    const QString b = schreiben("b.umd", viele(10));
    DateiOeffnen(a);
    DateiOeffnen(b);
    frm_TAVRO* fb = fenster(2);
    const QString neu = ordner.filePath("neu.umd");
    prompts.antworteText(a);   // shown by window 1: refused
    prompts.antworteText(neu);
    // The second queued path is accepted. The call returns 0 after the one refusal message.
    EXPECT_EQ(fb->DateiSpeichernUnter(), 0);
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, "The chosen file is already present! File was not saved!");
    // On success the window takes the new name for its file, its title and the top of the recent
    // list.
    EXPECT_EQ(fb->Filename(), neu);
    EXPECT_EQ(fb->unterfenster()->windowTitle(), neu);
    EXPECT_TRUE(QFile::exists(neu));
    EXPECT_EQ(IniStore(kProduktname).read("Recent Files", "RecentFile1"), neu);
    // A full disk is named as such, and the window keeps its file.
    prompts.antworteText("/dev/full");
    fb->DateiSpeichernUnter();
    ASSERT_EQ(prompts.meldungen().size(), 2);
    EXPECT_TRUE(prompts.meldungen().last().text.contains("Disk full")) << prompts.meldungen().last().text.toStdString();
    EXPECT_EQ(fb->Filename(), neu);
}

TEST_F(DatenfensterTest, TableShowsOnlyTheVisibleRowsAndScrollsThroughAllRecords)
{
    DateiOeffnen(schreiben("gross.umd", viele(100000)));
    frm_TAVRO* f = fenster(1);
    DatenTabelle* t = f->tabelle();
    QTableWidget* grid = t->tabelle();
    // zeilen() is the grid's row count, including the two header rows, so R - 2 records are
    // visible at once.
    const int R = t->zeilen();
    EXPECT_EQ(grid->rowCount(), R);
    EXPECT_LT(R, 100);
    // The scroll bar runs from 0 to 32000 whatever the record count, and its value is scaled onto
    // the record offset, which runs up to LongMax. For example, with R = 30 there are 28 record
    // rows, so the top row shows at most record 99973, which is offset 99972 from record 1.
    EXPECT_EQ(t->bereich().balken().maximum, 32000);
    EXPECT_EQ(t->bereich().LongMax(), 100000 - R + 2);
    EXPECT_EQ(grid->item(2, 0)->text(), "1");

    // Thumb to the bottom: the last row shows record N.
    t->rollbalken()->setSliderDown(true);
    t->rollbalken()->setValue(32000);
    t->rollbalken()->setSliderDown(false);
    EXPECT_EQ(grid->item(R - 1, 0)->text(), "100000");
    // Channel K1 holds whole numbers, so the last record shows 99999 without decimals.
    EXPECT_EQ(grid->item(R - 1, 3)->text(), "99999"); // whole numbers: format "0"
    // An arrow click up moves exactly one record.
    t->rollbalken()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // An arrow step moves by one record even though the bar's range is scaled.
    EXPECT_EQ(grid->item(R - 1, 0)->text(), "99999");
    // The keys reach both ends of the scaled range too.
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->item(2, 0)->text(), "1");
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->item(R - 1, 0)->text(), "100000");
}

TEST_F(DatenfensterTest, AfterAResizeAPageClickMovesByTheRowsNowShown)
{
    DateiOeffnen(schreiben("zweihundert.umd", viele(200)));
    DatenTabelle* t = fenster(1)->tabelle();
    QTableWidget* grid = t->tabelle();
    // The row count follows the table's height. Pending events must run for the new row count to
    // take effect.
    t->resize(t->width(), 400);
    QCoreApplication::processEvents();
    // Records shown at the larger height, without the two header rows.
    const int gross = t->zeilen() - 2;
    t->rollbalken()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_GT(gross, 5);
    // Shrunk: a page click goes on right after the last record shown.
    t->resize(t->width(), 120);
    QCoreApplication::processEvents();
    const int klein = t->zeilen() - 2;
    ASSERT_LT(klein, gross);
    // The last record row is klein + 1, because records fill rows 2 to klein + 1.
    const int letzter = grid->item(klein + 1, 0)->text().toInt();
    t->rollbalken()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid->item(2, 0)->text().toInt(), letzter + 1);
    // The page step follows the number of record rows now shown.
    EXPECT_EQ(t->rollbalken()->pageStep(), klein);
}

TEST_F(DatenfensterTest, CtrlCCopiesTheSelectedRowsWithBothHeaderLines)
{
    DateiOeffnen(schreiben("c.umd", viele(2000)));
    DatenTabelle* t = fenster(1)->tabelle();
    QTableWidget* grid = t->tabelle();
    grid->setCurrentCell(2, 1);
    // Selects grid rows 2 to 4, which are records 1 to 3, across the first seven columns.
    grid->setRangeSelected(QTableWidgetSelectionRange(2, 0, 4, 6), true);
    QKeyEvent taste(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::sendEvent(grid, &taste);
    const QString text = QApplication::clipboard()->text();
    // Lines are separated by a bare carriage return, with none after the last. The two header
    // lines and three records therefore split into five pieces, and no line feed leads a piece.
    const QStringList zeilen = text.split(u'\r');
    ASSERT_EQ(zeilen.size(), 5);
    // The header line lists nr, Date, Time and the channel names, each followed by a tab.
    EXPECT_EQ(zeilen[0], "nr\tDate\tTime\tK1\tK2\tK3\tK4\t");
    EXPECT_EQ(zeilen[1], "\t\t\t[hPa]\t[hPa]\t[hPa]\t[hPa]\t");
    EXPECT_TRUE(zeilen[2].startsWith("1\t"));
    EXPECT_TRUE(zeilen[4].startsWith("3\t"));
    // Record 3 is index 2, so the four channels hold 2, 2.1, 2.2 and 2.3 by the formula in viele.
    EXPECT_TRUE(zeilen[4].endsWith("\t2\t2.1\t2.2\t2.3\t")) << zeilen[4].toStdString();
}

TEST_F(DatenfensterTest, AFastRecordingShowsOnlyTheRecordedChannel)
{
    // Cycle time 1. Three of the four channels are filled with kFehlwert below, so only the
    // channel at index 2 carries values.
    Datensatz d = viele(50, 1, 4);
    for (int i = 0; i < 50; ++i) {
        d.Werte[0][std::size_t(i)] = kFehlwert;
        d.Werte[1][std::size_t(i)] = kFehlwert;
        d.Werte[3][std::size_t(i)] = kFehlwert;
    }
    d.datenKanaele[2].Messart = "Min";
    DateiOeffnen(schreiben("schnell.umd", d));
    frm_TAVRO* f = fenster(1);
    QTableWidget* grid = f->tabelle()->tabelle();
    EXPECT_EQ(f->datensatz().TAVRO_ValidData, 2);
    // Three fixed columns (nr, Date, Time) plus the one channel that has data.
    EXPECT_EQ(grid->columnCount(), 4);
    // The only shown channel is K3, so its kind "Min" appears in the first kind field.
    EXPECT_EQ(f->tabelle()->messartFeld(1)->text(), "Min");
    // Row 3 is record index 1 and the channel is index 2, so the value is 1 + 2/10 = 1.2.
    EXPECT_EQ(grid->item(3, 3)->text(), "1.2");
}

TEST_F(DatenfensterTest, AccessorsForOtherWindows)
{
    DateiOeffnen(kopie("good_cyclic.umd"));
    frm_TAVRO* f = fenster(1);
    EXPECT_EQ(f->P_Daten_Datensaetze(), 3);
    EXPECT_EQ(f->DatenKanalzahl(), 2);
    EXPECT_EQ(f->Daten_Y(2, 3), 1013.5);
    // Records 1 and 3 are two cycles apart. With LoggerZykluszeit 500, that gap comes to one
    // second.
    EXPECT_NEAR((f->Daten_T(3) - f->Daten_T(1)) * 86400, 1.0, 1e-6);
    EXPECT_EQ(f->DatenEinheit(1), "hPa");
    EXPECT_EQ(f->DatenMessart(2), "2: Pressure");
    EXPECT_EQ(f->Dezimalpunkt(1), "1");
    EXPECT_EQ(f->DezimalFormat(1), "0.0");
    EXPECT_EQ(f->DatenAnzeigebereich(), "Display range: 0 ... 2000 hPa");
    EXPECT_TRUE(f->P_DatenDatei());
    EXPECT_EQ(f->LoggerdatenStart(), 40179.5);
    EXPECT_TRUE(f->TAVRO_ValidKanal(1));
    EXPECT_TRUE(f->LoggerZyklisch());
    EXPECT_EQ(f->LoggerZykluszeit(), 500);
    f->kommentarText()->setPlainText("Ende  \n  ");
    // Trailing blank lines are dropped and line feeds become CR LF. Spaces inside a kept line
    // stay: "Ende  \n  " becomes "Ende  \r\n".
    EXPECT_EQ(f->DatenKommentar(), "Ende  \r\n");
    EXPECT_EQ(f->MyName(), f->unterfenster()->windowTitle());

    // The Window menu lists the open windows.
    QMenu* fensterMenu = f->menues()[4];
    emit fensterMenu->aboutToShow();
    EXPECT_TRUE(fensterMenu->actions().last()->text().endsWith("good_cyclic.umd"));
}

TEST_F(DatenfensterTest, TemporaryRecordingFileGetsItsHeaderAndStaysOpen)
{
    // TempDateiPfad is the global path that is configured for recording files.
    TempDateiPfad = ordner.filePath("aufnahme.tmp");
    QFile alt(TempDateiPfad);
    // A file already at the configured path must survive the new recording untouched.
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("old readout");
    alt.close();
    mdi->NeuesDatenFenster("Adapter", 1);
    frm_TAVRO* f = fenster(1);
    // The header describes the adapter's channels as it has them now.
    f->datensatz().pDaten_Zykluszeit = 100;
    f->geraet().LoggerTypCode = 0x38001234;
    for (int i = 0; i < 4; ++i)
        f->geraet().kanaele.push_back({21, 40 + i, 1, 0, 2000, "hPa", i == 1 ? " " : "Pressure"});
    // Creates the recording file, writes its header and puts the window into recording state.
    ASSERT_TRUE(f->DateiSpeichernTAVRO());
    EXPECT_TRUE(f->TAVRO_Recording());
    // A file of its own beside the configured one, which stays as it was
    // (it may be what an earlier recording left), locked and owned.
    EXPECT_TRUE(f->TempPfad().startsWith(ordner.filePath("aufnahme-"))) << f->TempPfad().toStdString();
    EXPECT_TRUE(f->TempPfad().endsWith(".tmp"));
    ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
    EXPECT_EQ(alt.readAll(), "old readout");
    alt.close();
    // The new file is locked, its owner file names this process, and it is therefore not counted
    // as left behind.
    EXPECT_TRUE(aufnahmeGesperrt(f->TempPfad()));
    EXPECT_EQ(aufnahmeBesitzer(f->TempPfad()), QCoreApplication::applicationPid());
    EXPECT_FALSE(aufnahmeVerwaist(f->TempPfad()));
    EXPECT_TRUE(f->aufnahmedatei().ok());
    EXPECT_EQ(f->aufnahmedatei().pfad, f->TempPfad());
    QFile k(f->TempPfad());
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    const QByteArray b = k.readAll();
    EXPECT_EQ(b.size(), 4007);
    EXPECT_EQ(b.mid(2203, 40).trimmed(), "2");
    EXPECT_EQ(b.mid(2103, 40).trimmed(), "1: Pressure");
    // A recording window refuses to close.
    EXPECT_FALSE(f->schliessen());
    EXPECT_EQ(prompts.meldungen().back().text, "Stop the recording first!");
    // Recording ends here so that the window can close later in the test.
    f->setTAVRO_Recording(false);

    const QString erste = f->TempPfad();

    // A file that cannot be created leaves no recording state behind; the
    // message names the folder and the reason.
    TempDateiPfad = ordner.filePath("fehlt/aufnahme.tmp");
    EXPECT_FALSE(f->DateiSpeichernTAVRO());
    // The reason comes from qt_error_string(ENOENT), so the expected text matches the platform's
    // wording for a missing folder.
    EXPECT_EQ(prompts.meldungen().back().text, "Recordings cannot be kept in " + ordner.filePath("fehlt") + ": "
                                                   + qt_error_string(ENOENT)
                                                   + ". Nothing was recorded; free the folder or choose another temporary data file.");
    EXPECT_FALSE(f->TAVRO_Recording());
    // With no recording state left, the window can close again.
    EXPECT_TRUE(f->schliessen());
    // The first recording's file is not touched by the failed second one.
    EXPECT_TRUE(QFile::exists(erste));
}

TEST_F(DatenfensterTest, ARecordingsFileGoesOnlyWhenItsDataAreSavedOrGivenUp)
{
    TempDateiPfad = ordner.filePath("aufnahme.tmp");
    // Opens an adapter window in slot 1, starts and stops a recording, and marks the data unsaved
    // so that closing asks. The same slot is reused because each earlier window is closed first.
    const auto aufnahme = [&] {
        mdi->NeuesDatenFenster("Adapter", 1);
        frm_TAVRO* f = fenster(1);
        f->geraet().kanaele.push_back({21, 40, 1, 0, 2000, "hPa", "Pressure"});
        EXPECT_TRUE(f->DateiSpeichernTAVRO());
        f->setTAVRO_Recording(false);
        mdi->tabellen().DatenFensterStatus[1].Ungespeichert = WAHR;
        return f;
    };
    // Save As cancelled: the window stays and the file with it.
    frm_TAVRO* f = aufnahme();
    const QString pfad = f->TempPfad();
    // Yes to saving, then a cancelled Save As, so the close is refused.
    prompts.antworte(Antwort::Ja);
    prompts.antworteText(std::nullopt);
    EXPECT_FALSE(f->schliessen());
    EXPECT_TRUE(QFile::exists(pfad));
    // The owner file beside the recording, named with the suffix .owner, stays with it.
    EXPECT_TRUE(QFile::exists(pfad + ".owner"));
    // Given up: file and owner file go.
    prompts.antworte(Antwort::Nein);
    EXPECT_TRUE(f->schliessen());
    EXPECT_FALSE(QFile::exists(pfad));
    EXPECT_FALSE(QFile::exists(pfad + ".owner"));

    // Saved: they go at once, while the window stays open (a kill after
    // the save leaves nothing to offer as a recording that did not end).
    f = aufnahme();
    const QString zweite = f->TempPfad();
    ASSERT_TRUE(QFile::exists(zweite));
    // DateiSpeichern with an explicit path returns 0 and removes the recording at once. TempPfad
    // is then empty and nothing is left for verwaisteAufnahmen to find.
    ASSERT_EQ(f->DateiSpeichern(ordner.filePath("gesichert.umd")), 0);
    EXPECT_FALSE(QFile::exists(zweite));
    EXPECT_FALSE(QFile::exists(zweite + ".owner"));
    EXPECT_TRUE(f->TempPfad().isEmpty());
    EXPECT_TRUE(verwaisteAufnahmen({QFileInfo(zweite).path()}).isEmpty());
    EXPECT_TRUE(f->schliessen());
}

TEST_F(DatenfensterTest, ExportDialogDefaultsAndTheWindowsExportEqualsTheTools)
{
    const QString pfad = kopie("good_cyclic.umd");
    DateiOeffnen(pfad);
    frm_TAVRO* f = fenster(1);
    const QString ziel = ordner.filePath("fenster.prn");
    // beiDialog registers a handler that runs in place of the modal dialog with the given object
    // name. The value it returns becomes the dialog's result.
    prompts.beiDialog("frm_ConfigExport", [](QDialog& d) {
        auto& dlg = static_cast<frm_ConfigExport&>(d);
        // Nothing stored: TAB, comma, CR, dates as text.
        EXPECT_TRUE(dlg.tabulator()->isChecked());
        EXPECT_TRUE(dlg.komma()->isChecked());
        EXPECT_TRUE(dlg.cr()->isChecked());
        EXPECT_FALSE(dlg.lf()->isChecked());
        EXPECT_TRUE(dlg.text()->isChecked());
        // The same divider and line-end choice is given to the command-line tool below, so both
        // outputs must match byte for byte.
        dlg.semikolon()->setChecked(true);
        dlg.lf()->setChecked(true);
        dlg.accept();
        return d.result();
    });
    prompts.antworteText(ziel);
    f->aktion("mnu_DExport")->trigger();
    // The dialog's choices are stored under Exportsettings when it is accepted.
    EXPECT_EQ(IniStore(kProduktname).read("Exportsettings", "Column divider"), "2");
    EXPECT_EQ(IniStore(kProduktname).read("Exportsettings", "End of line"), "3");
    EXPECT_EQ(IniStore(kProduktname).read("Exportsettings", "Date format"), "-1");
    // Text or HDF5, by the name's ending.
    EXPECT_EQ(prompts.gezeigt().last().datei.filter, LadeText(407));

    const QString werkzeug = ordner.filePath("werkzeug.prn");
    QProcess p;
    // The tool is expected beside the test executable. The test waits up to 30 seconds for it.
    p.start(QCoreApplication::applicationDirPath() + "/ardanis-umd", {"export", "--divider", "semicolon", "--eol", "crlf", pfad, werkzeug});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    QFile a(ziel), b(werkzeug);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray inhalt = a.readAll();
    EXPECT_FALSE(inhalt.isEmpty());
    EXPECT_EQ(inhalt, b.readAll());
    EXPECT_TRUE(prompts.meldungen().isEmpty());

    // A name ending in .h5 gets the HDF5 export.
    prompts.beiDialog("frm_ConfigExport", [](QDialog& d) {
        d.accept();
        return d.result();
    });
    const QString hdf = ordner.filePath("fenster.h5");
    prompts.antworteText(hdf);
    f->aktion("mnu_DExport")->trigger();
    QFile h(hdf);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    // Only the file's leading bytes are checked, not its content.
    EXPECT_EQ(h.read(8), QByteArray("\x89HDF\r\n\x1a\n", 8));
    EXPECT_TRUE(prompts.meldungen().isEmpty());

    // Never onto the window's own data file.
    QFile daten(pfad);
    ASSERT_TRUE(daten.open(QIODevice::ReadOnly));
    const QByteArray vorher = daten.readAll();
    daten.close();
    prompts.beiDialog("frm_ConfigExport", [](QDialog& d) {
        d.accept();
        return d.result();
    });
    prompts.antworteText(pfad);
    f->aktion("mnu_DExport")->trigger();
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_TRUE(prompts.meldungen().last().text.startsWith("Output and input are the same file")) << prompts.meldungen().last().text.toStdString();
    ASSERT_TRUE(daten.open(QIODevice::ReadOnly));
    // The refused export left the data file's bytes unchanged.
    EXPECT_EQ(daten.readAll(), vorher);
}

TEST_F(DatenfensterTest, TheExportDialogsRangeAndChannelsGiveWhatTheToolGivesForTheSameChoice)
{
    const QString pfad = kopie("good_cyclic.umd");
    DateiOeffnen(pfad);
    frm_TAVRO* f = fenster(1);
    // Dates on 2010-01-01 in UTC, built in the same form that the dialog's time editors return.
    const auto feld = [](const QTime& t) { return QDateTime(QDate(2010, 1, 1), t, QTimeZone::utc()); };

    // Refused: no channel, and an end before the start; the dialog stays.
    prompts.beiDialog("frm_ConfigExport", [&](QDialog& d) -> int {
        auto& dlg = static_cast<frm_ConfigExport&>(d);
        EXPECT_TRUE(dlg.alleSaetze()->isChecked());
        EXPECT_EQ(dlg.von()->dateTime(), feld(QTime(12, 0)));
        EXPECT_EQ(dlg.kanalKaesten().size(), 2);
        for (QCheckBox* k : dlg.kanalKaesten())
            k->setChecked(false);
        prompts.antworte(Antwort::Ok);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        dlg.kanalKaesten()[1]->setChecked(true);
        // An end one second before the start is the second refusal, the message behind
        // LadeText(713).
        dlg.von()->setDateTime(feld(QTime(12, 0, 1)));
        dlg.bis()->setDateTime(feld(QTime(12, 0, 0)));
        EXPECT_TRUE(dlg.zeitraum()->isChecked()) << "editing a time chooses the range";
        prompts.antworte(Antwort::Ok);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // Start equal to end is accepted, giving the one-second range 12:00:00.
        dlg.von()->setDateTime(feld(QTime(12, 0, 0)));
        dlg.accept();
        return d.result();
    });
    const QString ziel = ordner.filePath("teil.prn");
    prompts.antworteText(ziel);
    f->aktion("mnu_DExport")->trigger();
    // Exactly the two refusals were shown, in order.
    const QList<Gezeigt> m = prompts.meldungen();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].text, "Please choose at least one channel.");
    EXPECT_EQ(m[1].text, LadeText(713));

    const QString werkzeug = ordner.filePath("werkzeug.prn");
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/ardanis-umd",
            {"export", "--from", "2010-01-01T12:00:00", "--to", "2010-01-01T12:00:00", "--channels", "2", pfad, werkzeug});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile a(ziel), b(werkzeug);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray inhalt = a.readAll();
    EXPECT_EQ(inhalt, b.readAll());
    // The records of the second 12:00:00 (two of three), the second
    // channel only.
    EXPECT_EQ(inhalt.count("\r 2 \t"), 1) << inhalt.toStdString();
    EXPECT_EQ(inhalt.count("\r 3 \t"), 0);
    EXPECT_EQ(inhalt.count("Value 2"), 0) << "one channel: one value column";
    // The window's data stay whole.
    EXPECT_EQ(f->Datensaetze(), 3);
}

TEST_F(DatenfensterTest, CommentTemplatesLoadOnRequestAndAfterAReadout)
{
    const QString vorlage = ordner.filePath("vorlage.txt");
    QFile v(vorlage);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    // The template is read as comma-separated fields, and each field becomes a comment line.
    // Quotes are removed, a quoted comma stays, and the space after a comma goes: "Test, room 3"
    // and "a","b,c" become "Test", "room 3", "a" and "b,c".
    v.write("Test, room 3\r\n\"a\",\"b,c\"\r\n");
    v.close();

    mdi->NeuesDatenFenster("Adapter", 1);
    frm_TAVRO* f = fenster(1);
    // No bus here: setting the clock and reading the channels report the
    // missing line; the page is there all the same.
    ASSERT_EQ(prompts.meldungen().size(), 2);
    // The two expected bus messages are cleared so that the checks below start from an empty list.
    prompts.leeren();
    // An adapter window offers the options, not yet the load button.
    EXPECT_FALSE(f->automatisch()->isHidden());
    EXPECT_TRUE(f->ueberschreiben()->isHidden());
    EXPECT_TRUE(f->vorlageLaden()->isHidden());

    // Typed but not committed: used by the load, not stored.
    f->vorlagePfad()->setText(vorlage);
    f->VorlageLaden();
    EXPECT_EQ(f->datensatz().Kommentar, "Test\r\nroom 3\r\na\r\nb,c\r\n");
    EXPECT_TRUE(f->ungespeichert());
    // The default "<absent>" shows that the key was never written.
    EXPECT_EQ(IniStore(kProduktname).read("Options", "KEY_StandardCommentFilename", "<absent>"), "<absent>");
    // Enter commits it.
    emit f->vorlagePfad()->returnPressed();
    EXPECT_EQ(IniStore(kProduktname).read("Options", "KEY_StandardCommentFilename"), vorlage);

    // Automatic load after a readout: only into an empty comment ...
    f->automatisch()->click();
    EXPECT_TRUE(KommentarAutomatisch);
    EXPECT_FALSE(f->ueberschreiben()->isHidden());
    f->kommentarText()->setPlainText("abc");
    // The comment is not empty and overwrite is off, so the template is not loaded.
    f->vorlageNachAuslesen();
    EXPECT_EQ(f->datensatz().Kommentar, "abc");
    f->kommentarText()->clear();
    f->vorlageNachAuslesen();
    EXPECT_TRUE(f->datensatz().Kommentar.startsWith("Test\r\n"));
    // ... or over any comment with "overwrite".
    f->ueberschreiben()->click();
    f->kommentarText()->setPlainText("abc");
    f->vorlageNachAuslesen();
    EXPECT_TRUE(f->datensatz().Kommentar.startsWith("Test\r\n"));
    // Switching the automatic load off hides "overwrite" but keeps its value.
    f->automatisch()->click();
    EXPECT_TRUE(f->ueberschreiben()->isHidden());
    // Options are stored as the strings "True" and "False".
    EXPECT_EQ(IniStore(kProduktname).read("Options", "KEY_StandardCommentOverwrite"), "True");
    EXPECT_EQ(IniStore(kProduktname).read("Options", "KEY_StandardCommentAutomatic"), "False");

    // A path that names no file changes nothing, silently.
    f->kommentarText()->setPlainText("bleibt");
    f->vorlagePfad()->setText(ordner.filePath("fehlt.txt"));
    f->VorlageLaden();
    EXPECT_EQ(f->datensatz().Kommentar, "bleibt");

    // "change": cancelled leaves all; a chosen file is stored.
    prompts.antworteText(std::nullopt);
    f->vorlageAendern()->click();
    // The cancelled dialog left the typed path as it was.
    EXPECT_EQ(f->vorlagePfad()->text(), ordner.filePath("fehlt.txt"));
    prompts.antworteText(vorlage);
    f->vorlageAendern()->click();
    EXPECT_EQ(f->vorlagePfad()->text(), vorlage);
    EXPECT_EQ(IniStore(kProduktname).read("Options", "KEY_StandardCommentFilename"), vorlage);
    EXPECT_EQ(prompts.gezeigt().last().datei.titel, "comment template");
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}

TEST_F(DatenfensterTest, JunkSettingsEndInTheErrorMessageAndTheProgramGoesOn)
{
    const QString pfad = kopie("good_cyclic.umd");
    IniStore ini(kProduktname);
    // A comment option that is no truth value: the window that could not
    // load goes again and the polling timer is not left off.
    ini.write("Options", "KEY_StandardCommentAutomatic", "vielleicht");
    // The bad value stops the opening with error 13. The message carries the same number.
    EXPECT_EQ(DateiOeffnen(pfad), 13);
    QCoreApplication::processEvents();
    EXPECT_EQ(offeneFenster(), 0);
    // The loading flag is cleared again even though the opening failed.
    EXPECT_FALSE(DatenFensterLaedt);
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_EQ(prompts.meldungen().last().text, "Error 13: Type mismatch");
    // A valid value is restored so that the file can open for the export step.
    ini.write("Options", "KEY_StandardCommentAutomatic", "False");
    ASSERT_EQ(DateiOeffnen(pfad), 0);

    // An export setting that is not a number: File > Export, dispatched as
    // a user's click is, ends in the message; the window stays.
    ini.write("Exportsettings", "Column divider", "abc");
    // Queued with a zero delay so that the action runs from the event loop, as a menu click would,
    // and not from this call stack.
    QTimer::singleShot(0, fenster(1)->aktion("mnu_DExport"), &QAction::trigger);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.meldungen().last().text, "Error 13: Type mismatch");
    EXPECT_EQ(offeneFenster(), 1);
}

TEST_F(DatenfensterTest, SwitchingWindowsRunsTheActivationStep)
{
    DateiOeffnen(kopie("good_cyclic.umd"));
    const QString b = schreiben("b.umd", viele(5));
    DateiOeffnen(b);
    frm_TAVRO* a = fenster(1);
    mdi->mdiBereich()->setActiveSubWindow(a->unterfenster());
    a->kommentarText()->setPlainText("edited");
    // Toolbar button 2 is Save. It follows the unsaved state of whichever window is active.
    EXPECT_TRUE(mdi->toolbarKnopf(2)->isEnabled());
    // The unedited window: Save follows it, and back.
    mdi->mdiBereich()->setActiveSubWindow(fenster(2)->unterfenster());
    EXPECT_FALSE(mdi->toolbarKnopf(2)->isEnabled());
    mdi->mdiBereich()->setActiveSubWindow(a->unterfenster());
    EXPECT_TRUE(mdi->toolbarKnopf(2)->isEnabled());
    // A file window's Instrument page shows its data set.
    EXPECT_EQ(a->aufnahmeLabel(0)->text(), "3");
    EXPECT_FALSE(a->aufnahmeLabel(1)->text().isEmpty());
}

TEST_F(DatenfensterTest, ShortcutsActOnTheActiveWindowOnly)
{
    DateiOeffnen(kopie("good_cyclic.umd"));
    DateiOeffnen(schreiben("b.umd", viele(5)));
    ASSERT_EQ(offeneFenster(), 2);
    // QPointer turns null if its window is deleted, which lets the test tell which window Ctrl+W
    // closed.
    QPointer<frm_TAVRO> a = fenster(1), b = fenster(2);
    mdi->mdiBereich()->setActiveSubWindow(b->unterfenster());
    // Window shortcuts fire only in the active top-level window.
    QApplication::setActiveWindow(mdi.get());
    // One action answers Ctrl+W in the active window: the data window's own
    // Close, not also the system menus of the sub-windows.
    int antworten = 0;
    // Two actions sharing Ctrl+W in the same window would make the shortcut ambiguous, and Qt
    // would trigger neither.
    for (QAction* x : mdi->findChildren<QAction*>())
        antworten += x->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)) && x->shortcutContext() == Qt::WindowShortcut;
    EXPECT_EQ(antworten, 1);
    QTest::keyClick(b, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(offeneFenster(), 1);
    // Only the active window B was closed. Window A still exists.
    EXPECT_TRUE(a);
}

TEST_F(DatenfensterTest, NoTwoItemsOfAMenuShareTheirAcceleratorInAnyLanguage)
{
    const QString pfad = kopie("good_cyclic.umd");
    for (int16_t basis : {1000, 2000, 3000, 4000}) {
        // SprachOffset selects the language of the texts. Each base is tried with a freshly opened
        // window.
        SprachOffset = basis;
        ASSERT_EQ(DateiOeffnen(pfad), 0);
        frm_TAVRO* f = fenster(1);
        QList<QMenu*> menues = f->menues();
        // The main window's own top-level menus are checked together with the data window's menus.
        menues << mdi->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
        const QStringList doppelt = doppelteAkzente(menues);
        EXPECT_TRUE(doppelt.isEmpty()) << basis << ": " << doppelt.join(", ").toStdString();
        // The window is discarded before the next language, so the next opening builds new menus
        // in slot 1.
        f->verwerfen();
        QCoreApplication::processEvents();
    }
    // Left at 2000 so that later tests do not run under the last language tried.
    SprachOffset = 2000;
}

TEST_F(DatenfensterTest, ArrangeIconsLinesUpTheMinimisedWindowsAlongTheBottom)
{
    // 5 symbols of 200 x 30 in 500 x 400: two a row.
    EXPECT_EQ(symbolPositionen(5, {500, 400}, {200, 30}),
              (QList<QPoint> {{0, 370}, {200, 370}, {0, 340}, {200, 340}, {0, 310}}));
    // Bottom rows fill first: y is 400 - 30 = 370, then 340 and 310, and two symbols of width 200
    // fit in 500, at x 0 and 200.
    DateiOeffnen(kopie("good_cyclic.umd"));
    DateiOeffnen(schreiben("b.umd", viele(5)));
    DateiOeffnen(schreiben("c.umd", viele(5)));
    fenster(1)->unterfenster()->showMinimized();
    fenster(3)->unterfenster()->showMinimized();
    const QRect offen = fenster(2)->unterfenster()->geometry();
    // Arrange Icons is triggered from window 2's menu, yet it places the minimised windows 1 and
    // 3.
    fenster(2)->aktion("mnu_AAnordnenI")->trigger();
    const int unten = mdi->mdiBereich()->viewport()->height();
    // Minimised windows sit with their lower edge on the viewport's bottom edge, in a row from x =
    // 0.
    EXPECT_EQ(fenster(1)->unterfenster()->geometry().bottom() + 1, unten);
    EXPECT_EQ(fenster(3)->unterfenster()->geometry().bottom() + 1, unten);
    EXPECT_EQ(fenster(1)->unterfenster()->x(), 0);
    EXPECT_EQ(fenster(3)->unterfenster()->x(), fenster(1)->unterfenster()->width());
    // The window that is not minimised stays where it was.
    EXPECT_EQ(fenster(2)->unterfenster()->geometry(), offen);
}

TEST_F(DatenfensterTest, NewAndCascadedWindowsStayInsideTheWorkspaceAtAUsableSize)
{
    // Three windows in 800 x 600, 30 apart: 740 x 540 each.
    EXPECT_EQ(kaskade(3, {800, 600}, 30, {480, 320}),
              (QList<QRect> {{0, 0, 740, 540}, {30, 30, 740, 540}, {60, 60, 740, 540}}));
    // Many windows keep the usable size and start over at the edge.
    const QList<QRect> zwoelf = kaskade(12, {600, 400}, 30, {480, 320});
    // Twelve offsets of 30 would leave a 600 × 400 area, so the positions start over at the edge
    // while the size stays at the 480 × 320 minimum.
    for (const QRect& r : zwoelf) {
        EXPECT_EQ(r.size(), QSize(480, 320));
        EXPECT_TRUE(QRect(0, 0, 600, 400).contains(r)) << r.x() << ',' << r.y();
    }
    // A small workspace: the window takes all of it.
    EXPECT_EQ(kaskade(2, {300, 200}, 30, {480, 320}), (QList<QRect> {{0, 0, 300, 200}, {0, 0, 300, 200}}));
    // A window that runs past the edge is moved back in at its size: 900 - 720 = 180 and 600 - 480
    // = 120. A window below the minimum keeps its position and grows to 480 × 320.
    EXPECT_EQ(imBereich({700, 500, 720, 480}, {900, 600}, {480, 320}), QRect(180, 120, 720, 480));
    EXPECT_EQ(imBereich({10, 10, 100, 70}, {900, 600}, {480, 320}), QRect(10, 10, 480, 320));

    // The main window is given a known size. Pending events must run before the viewport is
    // measured.
    mdi->resize(900, 650);
    QCoreApplication::processEvents();
    for (int i = 0; i < 6; ++i)
        DateiOeffnen(schreiben(QStringLiteral("f%1.umd").arg(i).toLatin1().constData(), viele(5)));
    const QRect bereich = mdi->mdiBereich()->viewport()->rect();
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(bereich.contains(fenster(i)->unterfenster()->geometry())) << i;
    // Cascading keeps every window inside the viewport and at least at the minimum size, or the
    // whole viewport when it is smaller.
    fenster(1)->aktion("mnu_AAnordnenC")->trigger();
    for (int i = 1; i <= 6; ++i) {
        const QRect g = fenster(i)->unterfenster()->geometry();
        EXPECT_TRUE(bereich.contains(g)) << i;
        EXPECT_GE(g.width(), std::min(480, bereich.width())) << i;
        EXPECT_GE(g.height(), std::min(320, bereich.height())) << i;
    }
}

TEST_F(DatenfensterTest, RecordsWithoutAValidTimeAreNamedWhenTheFileOpens)
{
    Datensatz d = viele(5);
    // An infinite start time leaves every record without a valid time. All 5 are counted in one
    // warning, and the window still opens.
    d.pDaten_SZ_Startzeit = std::numeric_limits<double>::infinity();
    DateiOeffnen(schreiben("unendlich.umd", d));
    ASSERT_NE(fenster(1), nullptr);
    ASSERT_FALSE(prompts.meldungen().isEmpty());
    EXPECT_EQ(prompts.meldungen().last().text, "5 records have no valid time (the file is damaged); they are shown without a time.");
    EXPECT_EQ(prompts.meldungen().last().symbol, Symbol::Warnung);
}

TEST_F(DatenfensterTest, TheTableAnswersKeysAndTheWheelAndASelectionStaysWithItsRecords)
{
    DateiOeffnen(schreiben("tausend.umd", viele(1000)));
    DatenTabelle* t = fenster(1)->tabelle();
    QTableWidget* grid = t->tabelle();
    // The number of record rows shown, without the two header rows.
    const int seite = t->zeilen() - 2;
    // Record number shown in the first record row.
    const auto erster = [&] { return grid->item(2, 0)->text().toInt(); };
    // Sends a wheel event of 120 angle units per notch. A negative count scrolls toward later
    // records.
    const auto rad = [&](int rasten) {
        QWheelEvent w(QPointF(10, 40), grid->viewport()->mapToGlobal(QPointF(10, 40)), QPoint(), QPoint(0, 120 * rasten),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &w);
    };
    QTest::keyClick(grid, Qt::Key_End);
    // End brings record 1000 into the last record row.
    EXPECT_EQ(grid->item(seite + 1, 0)->text(), "1000");
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(erster(), 1);
    // Page down: the cursor a page further, shown at the bottom.
    QTest::keyClick(grid, Qt::Key_PageDown);
    // auswahlBis is the record number of the selection's end, kept apart from the grid's own rows.
    EXPECT_EQ(t->auswahlBis(), 1 + seite);
    EXPECT_EQ(grid->item(seite + 1, 0)->text().toInt(), 1 + seite);
    // The wheel: three records a notch.
    const int vorher = erster();
    rad(-2);
    // Two notches down move six records, and one notch up takes three of them back.
    EXPECT_EQ(erster(), vorher + 6);
    rad(1);
    EXPECT_EQ(erster(), vorher + 3);

    // Records 1..3 selected with Shift; scrolled away and back they are
    // still the ones selected, and Ctrl+C copies them from anywhere.
    QTest::keyClick(grid, Qt::Key_Home);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    // The selection is kept as record numbers 1 to 3.
    EXPECT_EQ(t->auswahlVon(), 1);
    EXPECT_EQ(t->auswahlBis(), 3);
    // Fifteen records further on, the selected records are off screen, so the grid shows no
    // selection while the stored range remains.
    rad(-5);
    EXPECT_TRUE(grid->selectedRanges().isEmpty());
    // Copying uses the stored records, not the visible rows.
    QKeyEvent kopie(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::sendEvent(grid, &kopie);
    const QStringList zeilen = QApplication::clipboard()->text().split(u'\r');
    ASSERT_EQ(zeilen.size(), 5);
    EXPECT_TRUE(zeilen[2].startsWith("1\t"));
    EXPECT_TRUE(zeilen[4].startsWith("3\t"));
    rad(5);
    // Back at the top, the selection reappears on grid rows 2 to 4.
    ASSERT_EQ(grid->selectedRanges().size(), 1);
    EXPECT_EQ(grid->selectedRanges()[0].topRow(), 2);
    EXPECT_EQ(grid->selectedRanges()[0].bottomRow(), 4);
}

namespace {

// A recording left behind in the state folder: header, start time, `n`
// whole records of four channels and a cut one; the owner file names a
// process that has ended.
QString verwaisteAufnahme(const QString& name, int n)
{
    // The header describes four channels with a cycle time of 1000 and all values 0.
    const Datensatz kopf = zyklischeDaten({{}, {}, {}, {}}, 0, 1000, [](int, int32_t) { return 0.0; });
    QByteArray b = aufnahmeAnfang(kopf, 46000.5);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            b += rohBytes(1000.0 + i + c / 10.0);
    // Thirteen bytes that do not make up a whole record.
    b += QByteArray(13, '\x01');
    const QString pfad = aufnahmeOrdner() + u'/' + name;
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    // The child exits at once and is reaped with waitpid, so the PID in the owner file belongs to
    // no running or zombie process.
    const pid_t kind = ::fork();
    if (kind == 0)
        ::_exit(0);
    ::waitpid(kind, nullptr, 0);
    QFile besitzer(pfad + ".owner");
    EXPECT_TRUE(besitzer.open(QIODevice::WriteOnly));
    // The owner file holds the PID followed by a line feed.
    besitzer.write(QByteArray::number(kind) + "\n");
    return pfad;
}

} // namespace

TEST_F(DatenfensterTest, RecordingsLeftBehindAreOfferedOpenedUnsavedOrDeleted)
{
    const QString a = verwaisteAufnahme("tmpA-111111.tmp", 5);
    const QString b = verwaisteAufnahme("tmpB-222222.tmp", 3);
    // Later: both stay.
    QStringList zeilen;
    // Each row gives the record count in column 2, and the start and end in columns 1 and 4. An
    // empty start or end is tagged in the collected text.
    prompts.beiDialog("frm_Wiederherstellen", [&](QDialog& d) {
        auto& w = static_cast<frm_Wiederherstellen&>(d);
        for (int i = 0; i < w.liste()->rowCount(); ++i)
            zeilen << w.liste()->item(i, 2)->text() + (w.liste()->item(i, 1)->text().isEmpty() ? " no start" : "")
                          + (w.liste()->item(i, 4)->text().isEmpty() ? " no end" : "");
        // Later closes the dialog and leaves both files in place.
        w.spaeterKnopf()->click();
        return d.result();
    });
    frm_Wiederherstellen::anbieten();
    // Sorted, because the order of the rows is not fixed.
    zeilen.sort();
    EXPECT_EQ(zeilen, QStringList({"3", "5"}));
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b));
    EXPECT_EQ(offeneFenster(), 0);

    // Delete the first (asked first), open the second.
    prompts.beiDialog("frm_Wiederherstellen", [&](QDialog& d) {
        auto& w = static_cast<frm_Wiederherstellen&>(d);
        for (int i = 0; i < w.liste()->rowCount(); ++i)
            w.liste()->item(i, 0)->setCheckState(w.liste()->item(i, 0)->toolTip() == a ? Qt::Checked : Qt::Unchecked);
        w.loeschenKnopf()->click();
        // After the deletion only B's row is left.
        EXPECT_EQ(w.liste()->rowCount(), 1);
        w.liste()->item(0, 0)->setCheckState(Qt::Checked);
        w.oeffnenKnopf()->click();
        return d.result();
    });
    // Queued before anbieten because the handler runs inside it. It answers the delete
    // confirmation.
    prompts.antworte(Antwort::Ja);
    frm_Wiederherstellen::anbieten();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(a + ".owner"));
    ASSERT_EQ(offeneFenster(), 1);
    frm_TAVRO* f = fenster(1);
    ASSERT_NE(f, nullptr);
    // Only the three whole records of B are read, and the cut bytes at the end are dropped.
    EXPECT_EQ(f->datensatz().Datensaetze, 3);
    // Channel index 3 of record index 2: 1000 + 2 + 3/10 = 1002.3.
    EXPECT_EQ(f->datensatz().Werte[3][2], 1002.3);
    EXPECT_TRUE(f->ungespeichert());
    // A recovered recording has no file name and is unsaved. The window holds B as its recording
    // file.
    EXPECT_TRUE(f->Filename().isEmpty());
    EXPECT_EQ(f->TempPfad(), b);
    // Held by this process now: not offered again while the window is open.
    EXPECT_FALSE(aufnahmeVerwaist(b));
    EXPECT_TRUE(verwaisteAufnahmen({aufnahmeOrdner()}).isEmpty());

    // Saved: the file has served.
    const QString ziel = ordner.filePath("gerettet.umd");
    // Yes to saving, then the target for Save As. The saved data let both of B's files be removed.
    prompts.antworte(Antwort::Ja);
    prompts.antworteText(ziel);
    EXPECT_TRUE(f->schliessen());
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_FALSE(QFile::exists(b + ".owner"));
    Datensatz g;
    ASSERT_EQ(umdLesen(ziel, g, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(g.Datensaetze, 3);
}
