/*
 * Tests drive the main window through its start sequence, toolbar and menus, child-window slots,
 * timer polling, shutdown and recent-file list. Each test writes configuration through the
 * ShellTest fixture and replaces hooks in anbindungen() with lambdas that record or script events.
 * It then calls starten() on a fresh MDI and inspects globals, stored settings and widgets. Child
 * windows come from Fensterfabrik, whose doubles count every call the main window makes on them.
 * Hooks capture test locals by reference, so the fixture's TearDown empties them before those
 * locals end.
 */
#include "Fortschritt.h"
#include "LaufzeitFehler.h"
#include "MDI.h"
#include "ShellTest.h"
#include "Sprache.h"
#include "StringTabelle.h"
#include "frm_ConfigSprache.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

using namespace ardanis;
using namespace ardanis::test;

using MdiTest = ShellTest;

TEST_F(MdiTest, StartUpRunsInItsOrder)
{
    // Empty configuration: language dialog, then interface dialog, then the
    // version check in the chosen language while the window is still hidden,
    // then the window, the recent files and the command line.
    einstellungen().write("Recent Files", "RecentFile1", "/daten/alt.umd");
    // Each hook below appends one entry, so the single comparison at the end checks both that
    // every step ran and the order they ran in.
    QStringList ablauf;
    MDI* fenster = nullptr;
    prompts.beiDialog("frm_ConfigSprache", [&](QDialog& d) {
        ablauf << "sprache";
        // Button 2 selects the language with base 3000; the interface hook already sees that base,
        // and it is stored as CZH.
        static_cast<frm_ConfigSprache&>(d).knopf(2)->click();
        return d.result();
    });
    anbindungen().schnittstellenDialog = [&] {
        ablauf << QString("schnittstelle %1").arg(SprachOffset);
        ComPort = 2;
        // The hook chooses port 2 and saves it, so status panel 3 later shows COM2; clearing
        // ErsterStart ends the first-start path.
        PortSpeichern();
        ErsterStart = FALSCH;
    };
    anbindungen().busVersion = [&] {
        ablauf << "version";
        // 353 is 0x0161, one below the 0x0162 version that start-up accepts without a message, so
        // the warning with text 3701 is expected.
        return std::optional<int16_t>(353);
    };
    prompts.beobachter = [&](const Gezeigt& g) {
        // Records whether the shown message is text 3701 and whether the main window was visible
        // then; 1 and 0 mean the check runs before the window appears.
        ablauf << QString("meldung %1 sichtbar=%2").arg(g.text == hauptTabelle().text(3701)).arg(fenster->isVisible());
    };
    anbindungen().dateiOeffnen = [&](const QString& pfad) {
        // Shows that command-line files are opened only after the window is visible and the stored
        // recent file has filled entry 1.
        ablauf << "oeffnen " + pfad + QString(" sichtbar=%1 letzte=%2").arg(fenster->isVisible()).arg(fenster->letzteDatei(1)->isVisible());
    };
    // Created on the heap so fenster can be declared before the hooks that read it; it is deleted
    // at the end of the test.
    fenster = new MDI({"/m/a b.umd", "/m/c.UMD", "/m/d.umd"});
    fenster->starten();
    EXPECT_EQ(ablauf, QStringList({
                          "sprache",
                          "schnittstelle 3000",
                          "version",
                          "meldung 1 sichtbar=0",
                          "oeffnen /m/a b.umd sichtbar=1 letzte=1",
                      }));
    // Czech shares the bus text offset 4096 with English.
    EXPECT_EQ(BusSprachOffset, 4096);
    EXPECT_EQ(fenster->windowTitle(), kProduktname);
    // The error prefix comes out in the chosen language, with a trailing blank.
    EXPECT_EQ(FehlerPrefix, QString::fromUtf8("Chyba "));
    EXPECT_EQ(fenster->statusPanel(3)->text(), "COM2");
    EXPECT_TRUE(fenster->timer()->isActive());
    // The poll timer is already running after start, with an 800 ms period.
    EXPECT_EQ(fenster->timer()->interval(), 800);
    EXPECT_EQ(gespeichert("International", "Language"), "CZH");
    delete fenster;
}

TEST_F(MdiTest, VersionCheckBoundaryAndRecordingDefaults)
{
    // 0x0161 lies just below the boundary, 0x0162 on it and 0x0200 above; only the first yields
    // the version message.
    for (int16_t version : {int16_t(0x0161), int16_t(0x0162), int16_t(0x0200)}) {
        // Each pass begins with fresh configuration and an empty message record, because each pass
        // starts a new MDI.
        eingerichtet();
        prompts.leeren();
        // Non-default values show that every start resets cycle time to 1 and threshold to 0.
        LetzteZykluszeit = 50;
        LetzteSchwelle3 = 2.5;
        anbindungen().busVersion = [version] { return std::optional<int16_t>(version); };
        MDI fenster;
        fenster.starten();
        EXPECT_EQ(prompts.meldungen().size(), version < 0x0162 ? 1 : 0) << version;
        EXPECT_EQ(LetzteZykluszeit, 1);
        EXPECT_EQ(LetzteSchwelle3, 0);
    }
    // ProgVersion joins minor and revision without a dot, so version 1.4.2 reads V1.42.
    EXPECT_EQ(ProgVersion, QStringLiteral("V%1.%2%3").arg(programmVersion().major).arg(programmVersion().minor).arg(programmVersion().revision));
}

TEST_F(MdiTest, CommandLineFailureIsReportedUnlessCancelled)
{
    eingerichtet();
    int aufrufe = 0;
    // The first open reports a cancel and the second a missing file; both paths are still tried,
    // so a cancel does not stop the remaining command-line files.
    anbindungen().dateiOeffnen = [&](const QString&) {
        if (++aufrufe == 1)
            throw LaufzeitFehler(fehler::Abgebrochen);
        throw LaufzeitFehler(fehler::DateiNichtGefunden);
    };
    MDI fenster({"/x/a.umd", "/x/b.umd"});
    fenster.starten();
    EXPECT_EQ(aufrufe, 2);
    ASSERT_EQ(prompts.meldungen().size(), 1);
    // Only the missing file produces a warning; the cancel is silent. The title is the same text
    // as the open button's tooltip.
    EXPECT_EQ(prompts.meldungen()[0].text, "Error 53: File not found");
    EXPECT_EQ(prompts.meldungen()[0].titel, "open file");
    EXPECT_EQ(prompts.meldungen()[0].symbol, Symbol::Warnung);
}

TEST_F(MdiTest, CaptionsExistInEveryLanguage)
{
    for (const char* code : {"DEU", "ENG", "CZH", "SPA"}) {
        // Configuration is cleared on each pass so the previous pass's language and port cannot
        // leak in.
        konfigurationLeeren();
        eingerichtet(code, 7);
        MDI fenster;
        fenster.starten();
        for (QAction* a : fenster.findChildren<QAction*>()) {
            // Separators, unnamed actions and the recent-file entries, which stay empty until a
            // file is remembered, are skipped.
            if (a->isSeparator() || a->objectName().startsWith("mnu_DLetzteDatei") || a->objectName().isEmpty())
                continue;
            if (a->objectName().startsWith("mnu_")) {
                EXPECT_FALSE(a->text().isEmpty()) << code << " " << a->objectName().toStdString();
            }
        }
        // The positions leave out the separators 4, 11, 13 and 15 and buttons 9 and 10; button 9
        // is expected to have no tooltip.
        for (int pos : {1, 2, 3, 5, 6, 7, 8, 12, 14, 16})
            EXPECT_FALSE(fenster.toolbarKnopf(pos)->toolTip().isEmpty()) << code << " " << pos;
        for (QAction* m : fenster.menuBar()->actions())
            EXPECT_FALSE(m->text().isEmpty()) << code;
        for (int p = 1; p <= 3; ++p)
            EXPECT_FALSE(fenster.statusPanel(p)->toolTip().isEmpty()) << code;
        // Panel 3 reads COM7 in every language because the configured port is 7.
        EXPECT_EQ(fenster.statusPanel(3)->text(), "COM7");
    }
    // The last pass configures SPA, so the language base left behind is 4000.
    EXPECT_EQ(SprachOffset, 4000);
}

TEST_F(MdiTest, ToolbarLayoutAndInitialEnabling)
{
    eingerichtet();
    MDI fenster;
    fenster.starten();
    // Toolbar positions count from 1; 4, 11, 13 and 15 are separators between the button groups.
    for (int pos : {4, 11, 13, 15})
        EXPECT_TRUE(fenster.toolbarKnopf(pos)->isSeparator()) << pos;
    // Indexed by position minus 1; nullptr marks separator positions, whose names are not checked.
    const char* namen[] = {"open", "save", "print", nullptr, "search", "store", "start", "stop",
                           "read", "clear", nullptr, "diagram", nullptr, "interface", nullptr, "info"};
    for (int pos = 1; pos <= 16; ++pos)
        if (namen[pos - 1]) {
            EXPECT_EQ(fenster.toolbarKnopf(pos)->objectName(), namen[pos - 1]);
        }
    EXPECT_EQ(fenster.toolbarKnopf(1)->toolTip(), "open file");
    EXPECT_EQ(fenster.toolbarKnopf(5)->toolTip(), "connect USB measuring adapter");
    // Button 9, read, has no tooltip.
    EXPECT_FALSE(fenster.toolbarKnopf(9)->toolTip().size());
    // With no child window, save, print, start and stop are disabled and store (6) is hidden,
    // while open is usable.
    for (int pos : {2, 3, 7, 8})
        EXPECT_FALSE(fenster.toolbarKnopf(pos)->isEnabled()) << pos;
    EXPECT_FALSE(fenster.toolbarKnopf(6)->isVisible());
    EXPECT_TRUE(fenster.toolbarKnopf(1)->isEnabled());
}

TEST_F(MdiTest, WindowStateSurvivesRestartAndMaximisedCloseKeepsNormalSize)
{
    eingerichtet();
    {
        MDI fenster;
        fenster.starten();
        // With no stored state the window starts maximised, which is stored as state 2 below.
        EXPECT_TRUE(fenster.isMaximized()); // default state 2
        fenster.showNormal();
        fenster.resize(700, 500);
        fenster.move(40, 60);
        // close() returns true when the shutdown goes through, and that shutdown writes the MDI
        // Settings.
        ASSERT_TRUE(fenster.close());
    }
    EXPECT_EQ(gespeichert("MDI Settings", "State"), "0");
    const QString breite = gespeichert("MDI Settings", "SizeX");
    // Sizes are stored in units of 1/1440 inch; at 96 dpi one pixel is 15 units, so width 700 is
    // stored as 10500.
    const double tpp = 1440.0 / QWidget().logicalDpiX();
    EXPECT_EQ(breite.toDouble(), 700 * tpp);
    {
        MDI fenster;
        fenster.starten();
        EXPECT_FALSE(fenster.isMaximized());
        EXPECT_EQ(fenster.size(), QSize(700, 500));
        EXPECT_EQ(fenster.pos(), QPoint(40, 60));
        fenster.showMaximized();
        ASSERT_TRUE(fenster.close());
    }
    // Closing maximised stores state 2 but keeps the normal width from the previous run, not the
    // maximised size.
    EXPECT_EQ(gespeichert("MDI Settings", "State"), "2");
    EXPECT_EQ(gespeichert("MDI Settings", "SizeX"), breite);
    {
        MDI fenster;
        fenster.starten();
        EXPECT_TRUE(fenster.isMaximized());
        // Leaving maximised restores the normal geometry read from the settings, 700 by 500.
        fenster.showNormal();
        EXPECT_EQ(fenster.size(), QSize(700, 500));
    }
}

TEST_F(MdiTest, BrokenWindowSizeIsReportedAndDefaultsApply)
{
    eingerichtet();
    einstellungen().write("MDI Settings", "State", "0");
    // A non-numeric width makes reading the settings fail with error 13, which is reported once;
    // start carries on and shows the window.
    einstellungen().write("MDI Settings", "SizeX", "wide");
    MDI fenster;
    fenster.starten();
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, "Error 13: Type mismatch");
    EXPECT_TRUE(fenster.isVisible());
}

TEST_F(MdiTest, NewWindowsTakeSlotsCaptionsAndTags)
{
    eingerichtet();
    Fensterfabrik fabrik;
    // anmelden must run before the MDI creates windows, so the factory hooks return the counting
    // doubles.
    fabrik.anmelden();
    MDI fenster;
    fenster.starten();
    // Longer than 100 characters, so the caption must be shortened.
    const QString lang = "/home/user/messungen/2026/dezember/eine/sehr/lange/ordnerkette/mit/vielen/ebenen/und/noch/mehr/ebenen/messung.umd";
    ASSERT_GT(lang.size(), 100);
    // The second argument is the adapter base address, with 0 for a file window; slots are
    // numbered from 1 in order of creation.
    EXPECT_EQ(fenster.NeuesDatenFenster(lang, 0), 1);
    EXPECT_EQ(fenster.NeuesDatenFenster("COM adapter", 1), 2);
    EXPECT_EQ(fenster.tabellen().DatenFensterStatus[2].Basisadresse, 1);
    const QString titel = fabrik.daten[0]->unterfenster()->windowTitle();
    EXPECT_LE(titel.size(), 100);
    // The caption keeps the file name and replaces middle folders with /.../ to stay within 100
    // characters.
    EXPECT_TRUE(titel.endsWith("/.../messung.umd")) << titel.toStdString();
    // The subwindow's tag property carries the slot number as text.
    EXPECT_EQ(fabrik.daten[1]->unterfenster()->property("tag").toString(), "2");

    // Diagram slots are counted apart from data slots, so the first diagram also gets slot 1; the
    // caption is numbered and the given title goes to setDiagrammTitel.
    EXPECT_EQ(fenster.NeuesDiagrammFenster("Druck"), 1);
    EXPECT_EQ(fabrik.diagramme[0]->titel, "Druck");
    EXPECT_EQ(fabrik.diagramme[0]->unterfenster()->windowTitle(), "Diagram 1");

    // Closing the first data window frees slot 1 for the next one.
    fabrik.daten[0]->schliessen();
    // DatenFensterGeschlossen freed slot 1, which is reused first; letzterDatenSlot stays 2 for
    // the open adapter window.
    EXPECT_EQ(fenster.NeuesDatenFenster("/x.umd", 0), 1);
    EXPECT_EQ(fenster.tabellen().letzterDatenSlot(), 2);
}

TEST_F(MdiTest, MenuBarShowsTheActiveChildsMenus)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    MDI fenster;
    fenster.starten();
    // Without an active child the main window shows its own four menus.
    EXPECT_EQ(fenster.menuBar()->actions().size(), 4);
    fenster.NeuesDatenFenster("/x.umd", 0);
    fenster.mdiBereich()->setActiveSubWindow(fabrik.daten[0]->unterfenster());
    // An active data window replaces them with the menus from its menues(), here the single child
    // menu.
    ASSERT_EQ(fenster.menuBar()->actions().size(), 1);
    EXPECT_EQ(fenster.menuBar()->actions()[0]->text(), "child");
    fabrik.daten[0]->schliessen();
    // Pending events run first, so the main window has seen the closed subwindow before the menus
    // are counted again.
    QCoreApplication::processEvents();
    EXPECT_EQ(fenster.menuBar()->actions().size(), 4);
}

TEST_F(MdiTest, TimerPollsAdaptersAndClosesTheOneThatStopsAnswering)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    MDI fenster;
    fenster.starten();
    // Base address 0 makes a file window; A and B get base addresses 1 and 2 and are the adapter
    // windows that get polled.
    fenster.NeuesDatenFenster("/datei.umd", 0);
    fenster.NeuesDatenFenster("A", 1);
    fenster.NeuesDatenFenster("B", 2);
    auto* datei = fabrik.daten[0];
    auto* a = fabrik.daten[1];
    auto* b = fabrik.daten[2];

    // No adapter window was active yet: nothing is polled.
    fenster.TimerTick();
    EXPECT_EQ(a->abfragen, 0);

    // KRV_Aktiv is set to 2, the slot of A; it drops back to 0 once that window is closed below.
    fenster.KRV_Aktiv = 2;
    fenster.mdiBereich()->setActiveSubWindow(b->unterfenster());
    fenster.TimerTick();
    // Each tick asks every adapter window once through LeseEchtzeit, skips the file window and
    // runs CheckMenues on the active window.
    EXPECT_EQ(datei->abfragen, 0);
    EXPECT_EQ(a->abfragen, 1);
    EXPECT_EQ(b->abfragen, 1);
    EXPECT_EQ(b->checkMenues, 1);

    // A FALSCH answer from LeseEchtzeit makes the tick call schliessen on that window, which frees
    // slot 2.
    a->antwortet = false;
    fenster.TimerTick();
    EXPECT_EQ(a->schliessenVersuche, 1);
    EXPECT_TRUE(fenster.tabellen().DatenFensterStatus[2].Frei);
    EXPECT_EQ(fenster.KRV_Aktiv, 0);

    // Dialogs that use the bus stop the polling.
    fenster.KRV_Aktiv = 3;
    // Each of these flags alone blocks polling, so B is not asked during these three ticks.
    for (int16_t* f : {&StoppDialogGeladen, &DatenFensterLaedt, &VerbindenDialogOffen}) {
        *f = WAHR;
        fenster.TimerTick();
        *f = FALSCH;
    }
    EXPECT_EQ(b->abfragen, 2);
}

TEST_F(MdiTest, ActiveStopDialogComesToTheFrontOnEveryTickWithoutPolling)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    int stoppDialog = 0;
    anbindungen().stoppDialog = [&] { ++stoppDialog; };
    MDI fenster;
    fenster.starten();
    fenster.NeuesDatenFenster("A", 1);
    fenster.KRV_Aktiv = 1;
    StoppDialogAktiv = WAHR;
    StoppDialogGeladen = WAHR;
    // Two ticks give two calls: while StoppDialogAktiv and StoppDialogGeladen are set, each tick
    // brings the stop dialog forward and polls nothing, even with KRV_Aktiv set.
    fenster.TimerTick();
    fenster.TimerTick();
    EXPECT_EQ(stoppDialog, 2);
    EXPECT_EQ(fabrik.daten[0]->abfragen, 0);
}

TEST_F(MdiTest, TimerTickSurvivesAFailingWindow)
{
    eingerichtet();
    MDI fenster;
    fenster.starten();
    // The exception from the stop-dialog hook must not leave TimerTick.
    anbindungen().stoppDialog = [] { throw std::runtime_error("broken"); };
    StoppDialogAktiv = WAHR;
    EXPECT_NO_THROW(fenster.TimerTick());
}

TEST_F(MdiTest, DeviceButtonsFollowTheAdapterWindows)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    MDI fenster;
    fenster.starten();
    // Button 12 is diagram; it stays disabled while no file window holds records.
    EXPECT_FALSE(fenster.toolbarKnopf(12)->isEnabled()); // no data yet
    fenster.NeuesDatenFenster("/datei.umd", 0);
    fenster.NeuesDatenFenster("A", 1);
    fenster.NeuesDatenFenster("B", 2);
    auto* datei = fabrik.daten[0];
    auto* a = fabrik.daten[1];
    auto* b = fabrik.daten[2];

    // Re-runs CheckMDIMenues and reads start (7), stop (8) and diagram (12) after each change to
    // the doubles.
    const auto knoepfe = [&] {
        fenster.CheckMDIMenues();
        return std::tuple(fenster.toolbarKnopf(7)->isEnabled(), fenster.toolbarKnopf(8)->isEnabled(),
                          fenster.toolbarKnopf(12)->isEnabled());
    };
    // Neither adapter records, so start is on and stop is off.
    EXPECT_EQ(knoepfe(), std::tuple(true, false, false));
    a->aufnahme = true; // start follows the last adapter window walked (B, idle)
    EXPECT_EQ(knoepfe(), std::tuple(true, true, false));
    b->aufnahme = true;
    // Stop is on while any adapter window records; start depends only on B, the last adapter
    // window walked.
    EXPECT_EQ(knoepfe(), std::tuple(false, true, false));
    a->aufnahme = false; // last walked is B, recording
    EXPECT_EQ(knoepfe(), std::tuple(false, true, false));
    // Ten records in the file window enable diagram.
    datei->datensaetze = 10;
    EXPECT_EQ(knoepfe(), std::tuple(false, true, true));
    // Store stays hidden whatever the windows report.
    EXPECT_FALSE(fenster.toolbarKnopf(6)->isVisible());
}

TEST_F(MdiTest, ToolbarCommandsReachTheActiveChildAndWaitWhileReading)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    int stopp = 0, start = 0;
    anbindungen().stoppDialog = [&] { ++stopp; };
    anbindungen().aufnahmeDialog = [&] { ++start; };
    MDI fenster;
    fenster.starten();
    fenster.NeuesDatenFenster("A", 1);
    auto* a = fabrik.daten[0];
    fenster.mdiBereich()->setActiveSubWindow(a->unterfenster());
    // The buttons are forced on so the command handlers are reached regardless of CheckMDIMenues.
    for (int pos : {2, 3, 6, 7, 8})
        fenster.toolbarKnopf(pos)->setEnabled(true);
    fenster.toolbarKnopf(2)->trigger();
    fenster.toolbarKnopf(3)->trigger();
    fenster.toolbarKnopf(6)->trigger();
    fenster.toolbarKnopf(7)->trigger();
    // Save and print reach the active child's click handlers, store reaches LoggerStore and start
    // reaches the recording dialog hook.
    EXPECT_EQ(std::tuple(a->speichern, a->drucken, a->store, start), std::tuple(1, 1, 1, 1));

    // While a readout runs, these commands do nothing and the counts stay at 1.
    AusleseLaeuft = WAHR;
    for (int pos : {2, 3, 6, 7})
        fenster.toolbarKnopf(pos)->trigger();
    fenster.toolbarKnopf(8)->trigger(); // stop works while a readout runs
    EXPECT_EQ(std::tuple(a->speichern, a->drucken, a->store, start, stopp), std::tuple(1, 1, 1, 1, 1));
    AusleseLaeuft = FALSCH;
}

TEST_F(MdiTest, ClosingAsksDataWindowsAndARefusalCancelsTheShutdown)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    int busZu = 0;
    std::vector<int16_t> verzoegerung;
    anbindungen().busSchliessen = [&] { ++busZu; };
    // Records every additional delay the shutdown sets, showing that it is set only once the
    // shutdown completes.
    anbindungen().zusaetzlicheVerzoegerungSetzen = [&](int16_t ms) { verzoegerung.push_back(ms); };
    MDI fenster;
    fenster.starten();
    fenster.NeuesDiagrammFenster("D");
    fenster.NeuesDatenFenster("/a.umd", 0);
    fenster.NeuesDatenFenster("/b.umd", 0);
    fabrik.daten[1]->weigern = true; // e.g. Cancel in its save question

    // The second data window refuses, so close() returns false and the window stays shown.
    EXPECT_FALSE(fenster.close());
    EXPECT_TRUE(fenster.isVisible());
    // Diagram windows are closed first, and stay closed.
    EXPECT_EQ(fabrik.diagramme[0]->schliessenVersuche, 1);
    // The diagram slot and the first data window's slot 1 are already free; slot 2 stays taken by
    // the refusing window.
    EXPECT_TRUE(fenster.tabellen().DiagrammFensterFrei[1]);
    EXPECT_TRUE(fenster.tabellen().DatenFensterStatus[1].Frei);
    EXPECT_FALSE(fenster.tabellen().DatenFensterStatus[2].Frei);
    // None of the final steps ran: the bus was not closed, the window state was not stored and no
    // delay was set.
    EXPECT_EQ(busZu, 0);
    EXPECT_EQ(gespeichert("MDI Settings", "State"), "<absent>");
    EXPECT_TRUE(verzoegerung.empty());

    fabrik.daten[1]->weigern = false;
    // The second attempt asks no diagram window again, closes the bus twice, stores state 2 for
    // the maximised window and sets the additional delay to 0.
    EXPECT_TRUE(fenster.close());
    EXPECT_EQ(fabrik.diagramme[0]->schliessenVersuche, 1);
    EXPECT_EQ(busZu, 2);
    EXPECT_EQ(gespeichert("MDI Settings", "State"), "2");
    EXPECT_EQ(verzoegerung, std::vector<int16_t>({0}));
}

TEST_F(MdiTest, ExitEndsOnlyWithoutWindowsAndWithoutReadout)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    MDI fenster;
    fenster.starten();
    fenster.NeuesDatenFenster("/a.umd", 0);
    int ende = -1;
    // Exit code 99 after three seconds marks a failure in which mnu_DEnde never ended the loop.
    QTimer notbremse; // ends the loop should Exit not end it
    notbremse.setSingleShot(true);
    QObject::connect(&notbremse, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    notbremse.start(3000);
    // Each step is queued as a zero-delay timer, so the steps run one after another inside the
    // event loop that exec() starts.
    QTimer::singleShot(0, [&] {
        fenster.aktion("mnu_DEnde")->trigger(); // a window is open: nothing
        QTimer::singleShot(0, [&] {
            fabrik.daten[0]->schliessen();
            AusleseLaeuft = WAHR;
            fenster.aktion("mnu_DEnde")->trigger(); // readout: nothing
            AusleseLaeuft = FALSCH;
            // With no window and no readout, Exit ends the loop with code 0.
            QTimer::singleShot(0, [&] { fenster.aktion("mnu_DEnde")->trigger(); });
        });
    });
    ende = QCoreApplication::exec();
    EXPECT_EQ(ende, 0);
    // Exit skips the closing steps: nothing was stored.
    EXPECT_EQ(gespeichert("MDI Settings", "State"), "<absent>");
}

TEST_F(MdiTest, RecentFilesKeepFourNewestFirstAndAKnownFileKeepsItsPlace)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    MDI fenster;
    fenster.starten();
    // All four recent-file entries start hidden with empty storage.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(fenster.letzteDatei(i)->isVisible());
    fenster.LetzteDateiMerken("/m/A.umd");
    EXPECT_TRUE(fenster.letzteDatei(1)->isVisible());
    EXPECT_FALSE(fenster.letzteDatei(2)->isVisible());
    for (const char* p : {"/m/B.umd", "/m/C.umd", "/m/D&E.umd", "/m/E.umd"})
        fenster.LetzteDateiMerken(p);
    const auto liste = [&] {
        QStringList l;
        for (int i = 1; i <= 4; ++i)
            l << gespeichert("Recent Files", QString("RecentFile%1").arg(i));
        return l;
    };
    // Newest first, and the oldest of the five, /m/A.umd, is dropped to keep four.
    EXPECT_EQ(liste(), QStringList({"/m/E.umd", "/m/D&E.umd", "/m/C.umd", "/m/B.umd"}));
    // A file already in the list keeps its place and does not move to the top.
    fenster.LetzteDateiMerken("/m/C.umd");
    EXPECT_EQ(liste(), QStringList({"/m/E.umd", "/m/D&E.umd", "/m/C.umd", "/m/B.umd"}));
    EXPECT_EQ(einstellungen().list("Recent Files").size(), 4);
    // An & in a path is doubled in the menu text, so Qt shows it literally rather than as a
    // shortcut marker.
    EXPECT_EQ(fenster.letzteDatei(2)->text(), "/m/D&&E.umd");

    // Open windows get the list too, and a click opens the file by its path.
    QStringList geoeffnet;
    anbindungen().dateiOeffnen = [&](const QString& p) { geoeffnet << p; };
    fenster.NeuesDatenFenster("/m/x.umd", 0);
    // LetzteDateienAnzeigen passes the list to each open child through letzteDateienZeigen.
    fenster.LetzteDateienAnzeigen();
    EXPECT_EQ(fabrik.daten[0]->letzteDateien.size(), 4);
    fenster.letzteDatei(2)->trigger();
    // A click opens the stored path, with the & single again.
    EXPECT_EQ(geoeffnet, QStringList({"/m/D&E.umd"}));
}

TEST_F(MdiTest, TemporaryFileCommandStartsInItsFolderAndStoresTheChoice)
{
    eingerichtet();
    MDI fenster;
    fenster.starten();
    TempDateiPfad = "/var/tmp/aufnahme.tmp";
    // A cancelled file dialog returns no text; the path stays and no message appears.
    prompts.antworteText(std::nullopt); // cancelled: silent, nothing changes
    fenster.aktion("mnu_KTemp")->trigger();
    EXPECT_EQ(TempDateiPfad, "/var/tmp/aufnahme.tmp");
    prompts.antworteText(QString("/daten/neu.tmp"));
    fenster.aktion("mnu_KTemp")->trigger();
    // Both dialogs are recorded; the first shows how the dialog is prepared from the current path.
    ASSERT_EQ(prompts.gezeigt().size(), 2);
    const DateiDialog& d = prompts.gezeigt()[0].datei;
    // The dialog opens in the folder of the current temporary file, with that file preselected.
    EXPECT_EQ(d.ordner, "/var/tmp");
    EXPECT_EQ(d.dateiname, "/var/tmp/aufnahme.tmp");
    EXPECT_EQ(d.titel, "Save as");
    EXPECT_EQ(d.standardEndung, "tmp");
    EXPECT_TRUE(d.ueberschreibenFragen);
    EXPECT_EQ(TempDateiPfad, "/daten/neu.tmp");
    // The chosen path updates both TempDateiPfad and the TempPath setting.
    EXPECT_EQ(gespeichert("TempPath Settings", "TempPath"), "/daten/neu.tmp");
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}

TEST(Fortschritt, CancelIsAFlagAndHiddenUnlessAsked)
{
    Fortschritt& f = fortschritt();
    f.starten("loading data");
    EXPECT_EQ(f.windowTitle(), "loading data");
    EXPECT_FALSE(f.abbrechenSichtbar());
    // Values above 100 are clamped to 100.
    f.setWert(150);
    EXPECT_EQ(f.wert(), 100);
    // starten resets the value to 0; the second argument shows the cancel button.
    f.starten("exporting data", true);
    EXPECT_EQ(f.wert(), 0);
    EXPECT_TRUE(f.abbrechenSichtbar());
    EXPECT_FALSE(f.abgebrochen());
    // Cancel only sets a flag for the caller to poll; the window stays open.
    f.abbrechenKnopf()->click();
    EXPECT_TRUE(f.abgebrochen());
    EXPECT_TRUE(f.isVisible()); // the caller ends the work and the window
    f.beenden();
    // A new start clears the cancel flag.
    f.starten("again");
    EXPECT_FALSE(f.abgebrochen());
    fortschrittEntladen();
}

TEST_F(MdiTest, BusPortStaysOpenExactlyWhileAdapterWindowsExist)
{
    eingerichtet();
    Fensterfabrik fabrik;
    fabrik.anmelden();
    int busZu = 0;
    anbindungen().busSchliessen = [&] { ++busZu; };
    MDI fenster;
    fenster.starten();
    fenster.NeuesDatenFenster("/datei.umd", 0);
    // Only a file window exists, so CheckSchnittstelle closes the bus, clears AdapterVerbunden and
    // enables interface (14).
    fenster.CheckSchnittstelle();
    EXPECT_FALSE(AdapterVerbunden);
    EXPECT_EQ(busZu, 1);
    EXPECT_TRUE(fenster.toolbarKnopf(14)->isEnabled());

    fenster.NeuesDatenFenster("A", 1);
    fenster.mdiBereich()->setActiveSubWindow(fabrik.daten[1]->unterfenster());
    // An active adapter window keeps the bus open: no further close, and interface is disabled on
    // the toolbar and in that window's menu.
    fenster.CheckSchnittstelle();
    EXPECT_TRUE(AdapterVerbunden);
    EXPECT_EQ(busZu, 1);
    EXPECT_FALSE(fenster.toolbarKnopf(14)->isEnabled());
    EXPECT_FALSE(fabrik.daten[1]->schnittstellenMenue);

    fabrik.daten[1]->schliessen();
    fenster.mdiBereich()->setActiveSubWindow(fabrik.daten[0]->unterfenster());
    // Once the adapter window is gone, the bus is closed a second time and the file window's
    // interface menu is enabled again.
    fenster.CheckSchnittstelle();
    EXPECT_FALSE(AdapterVerbunden);
    EXPECT_EQ(busZu, 2);
    EXPECT_TRUE(fenster.toolbarKnopf(14)->isEnabled());
    EXPECT_TRUE(fabrik.daten[0]->schnittstellenMenue);
}
