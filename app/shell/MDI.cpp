/*
 * Runs the application's main window: it builds the menus, the toolbar and the status bar,
 * restores settings and window geometry on start, and keeps two slot tables of data windows and
 * diagram windows. Creating a window fills a slot, and the window reports back through
 * DatenFensterGeschlossen or DiagrammFensterGeschlossen so its slot becomes free again. Most
 * commands are forwarded to function hooks in anbindungen(), and each hook is checked for presence
 * before it is called. An 800 ms timer polls the live readings of device windows and refreshes the
 * active child's menus. A 1 s timer drives the clock panels. Closing asks every child to close and
 * only then saves the window state and releases the bus.
 */
#include "MDI.h"

#include "Anbindungen.h"
#include "Anzeigezone.h"
#include "Anwendung.h"
#include "Befehlszeile.h"
#include "Bilder.h"
#include "Fortschritt.h"
#include "Global.h"
#include "IniStore.h"
#include "Kindfenster.h"
#include "LaufzeitFehler.h"
#include "Pfade.h"
#include "Prompts.h"
#include "Sprache.h"
#include "frm_ConfigSprache.h"
#include "frm_ConfigAnsicht.h"
#include "frm_SoftInfo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>

namespace ardanis {

namespace {

// Set by the constructor and cleared by the destructor, so hauptfenster() returns null before the
// main window exists and after it is gone.
MDI* g_hauptfenster = nullptr;

// Settings section holding the keys RecentFile1 to RecentFile4, newest first.
const QString kLetzteDateien = QStringLiteral("Recent Files");

// One toolbar button: its 1-based position, its object name, the text number of its tooltip and a
// standard style icon.
struct ToolbarEintrag {
    int pos;
    const char* name;
    int tooltip; // 0: none
    QStyle::StandardPixmap bild;
};

// Positions 4, 11, 13 and 15 are separators.
const ToolbarEintrag kToolbar[] = {
    {1, "open", 310, QStyle::SP_DialogOpenButton},
    {2, "save", 311, QStyle::SP_DialogSaveButton},
    {3, "print", 316, QStyle::SP_FileDialogDetailedView},
    {5, "search", 312, QStyle::SP_BrowserReload},
    {6, "store", 320, QStyle::SP_DialogApplyButton},
    {7, "start", 319, QStyle::SP_MediaPlay},
    {8, "stop", 318, QStyle::SP_MediaStop},
    {9, "read", 0, QStyle::SP_ArrowDown},
    {10, "clear", 0, QStyle::SP_TrashIcon},
    {12, "diagram", 321, QStyle::SP_FileDialogInfoView},
    {14, "interface", 314, QStyle::SP_DriveNetIcon},
    {16, "info", 315, QStyle::SP_MessageBoxInformation},
};

} // namespace

// Global access to the single main window; callers must allow for null outside its lifetime.
MDI* hauptfenster()
{
    return g_hauptfenster;
}

MDI::MDI(QStringList argumente, QWidget* eltern)
    : QMainWindow(eltern), argumente_(std::move(argumente))
{
    // Registered first, so code reached from the rest of the constructor can already find the main
    // window.
    g_hauptfenster = this;
    setObjectName(QStringLiteral("MDI"));
    setWindowIcon(programmIcon());
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // Every change of active sub-window swaps the menu bar and the shortcut contexts in
    // kindAktiviert.
    connect(mdi_, &QMdiArea::subWindowActivated, this, &MDI::kindAktiviert);

    // Order matters: toolbarAnlegen fills toolbarKnoepfe_ by position, and Beschriftungen and
    // CheckMDIMenues later index into it.
    menuesAnlegen();
    toolbarAnlegen();
    statusleisteAnlegen();

    timer_ = new QTimer(this);
    // Only started at the end of starten, so no tick sees tables that are not yet created.
    timer_->setInterval(800);
    connect(timer_, &QTimer::timeout, this, &MDI::TimerTick);
}

MDI::~MDI()
{
    // Child windows are hidden while the frame goes; their activation
    // changes must not reach a half-destroyed main window.
    disconnect(mdi_, nullptr, this, nullptr);
    // Only clears the global when it still points here, so a newer main window keeps its
    // registration.
    if (g_hauptfenster == this)
        g_hauptfenster = nullptr;
}

void MDI::menuesAnlegen()
{
    // All entries start with empty text; Beschriftungen finds them later by object name and sets
    // the language texts, so these names must match the ones listed there.
    const auto aktionNeu = [this](QMenu* menu, const char* name, auto slot) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* datei = new QMenu(this);
    datei->setObjectName(QStringLiteral("mnu_Datei"));
    aktionNeu(datei, "mnu_DOeffnen", &MDI::dateiOeffnenDialog)->setShortcut(QKeySequence::Open);
    aktionNeu(datei, "mnu_DArchiv", &MDI::archivOeffnen)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    datei->addSeparator();
    // Four hidden recent-file entries sit between the two separators and are shown by
    // letzteDateiSetzen once they get a path.
    for (int i = 0; i < 4; ++i)
        letzteDateien_[i] = letzteDateiEintrag(datei, i + 1);
    datei->addSeparator();
    aktionNeu(datei, "mnu_DEnde", &MDI::beenden)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* geraet = new QMenu(this);
    geraet->setObjectName(QStringLiteral("mnu_Messgeraet"));
    aktionNeu(geraet, "mnu_MOeffnen", &MDI::verbinden);

    QMenu* konfig = new QMenu(this);
    konfig->setObjectName(QStringLiteral("mnu_Konfiguration"));
    aktionNeu(konfig, "mnu_KSchnittstelle", &MDI::schnittstelle);
    aktionNeu(konfig, "mnu_KTemp", &MDI::tempDatei);
    aktionNeu(konfig, "mnu_KSprache", &MDI::sprache);
    aktionNeu(konfig, "mnu_KArchiv", &MDI::archivEinstellen);
    aktionNeu(konfig, "mnu_KAnsicht", &MDI::ansichtEinstellen);

    QMenu* info = new QMenu(this);
    info->setObjectName(QStringLiteral("mnu_Info"));
    aktionNeu(info, "mnu_InfoAnzeigen", &MDI::info)->setShortcut(QKeySequence::HelpContents);

    // The order here (File, Device, Configuration, Info) is the order of the title numbers in
    // Beschriftungen, and this list is what the menu bar shows while no child is active.
    eigeneMenues_ = {datei, geraet, konfig, info};
    for (QMenu* m : eigeneMenues_)
        menuBar()->addMenu(m);
}

void MDI::toolbarAnlegen()
{
    toolbar_ = addToolBar(QString());
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(24, 24));
    // Builds all 16 slots in order, so toolbarKnoepfe_[pos - 1] is always the action at position
    // pos. A position missing from kToolbar becomes a separator, which still takes up an index.
    for (int pos = 1; pos <= 16; ++pos) {
        const ToolbarEintrag* e = nullptr;
        // Linear search over the table; if a position were listed twice, the later entry would
        // win.
        for (const auto& t : kToolbar)
            if (t.pos == pos)
                e = &t;
        if (!e) {
            toolbarKnoepfe_.append(toolbar_->addSeparator());
            continue;
        }
        QAction* a = toolbar_->addAction(style()->standardIcon(e->bild), QString());
        const QString name = QString::fromLatin1(e->name);
        a->setObjectName(name);
        // The name is captured by value, so every button reports its object name to toolbarKlick,
        // which decides the action.
        connect(a, &QAction::triggered, this, [this, name] { toolbarKlick(name); });
        toolbarKnoepfe_.append(a);
    }
    // "read" and "clear" have no function; they stay hidden.
    toolbarKnopf(9)->setVisible(false);
    toolbarKnopf(10)->setVisible(false);
}

void MDI::statusleisteAnlegen()
{
    // Panels 1 and 2 show the time and date; panel 3 shows the interface, set by
    // schnittstelleAnzeigen.
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panels_[i]->setMinimumWidth(90);
        panels_[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addPermanentWidget(panels_[i]);
    }
    uhr_ = new QTimer(this);
    uhr_->setInterval(1000);
    connect(uhr_, &QTimer::timeout, this, &MDI::uhrAktualisieren);
    // Filled once right away so the panels are not blank during the first second.
    uhrAktualisieren();
    uhr_->start();
}

void MDI::uhrAktualisieren()
{
    const QLocale l = QLocale::system();
    const QDateTime jetzt = QDateTime::currentDateTime();
    // Uses the system locale's short formats, so the look follows the user's regional settings and
    // not the program language.
    panels_[0]->setText(l.toString(jetzt.time(), QLocale::ShortFormat));
    panels_[1]->setText(l.toString(jetzt.date(), QLocale::ShortFormat));
}

QAction* MDI::toolbarKnopf(int pos) const
{
    // Positions are 1-based; 0 or anything past the last button gives nullptr, and callers here
    // use the result without a check.
    return (pos >= 1 && pos <= toolbarKnoepfe_.size()) ? toolbarKnoepfe_[pos - 1] : nullptr;
}

QLabel* MDI::statusPanel(int nr) const
{
    return (nr >= 1 && nr <= 3) ? panels_[nr - 1] : nullptr;
}

QAction* MDI::letzteDatei(int nr) const
{
    return (nr >= 1 && nr <= 4) ? letzteDateien_[nr - 1] : nullptr;
}

QAction* MDI::aktion(const QString& name) const
{
    // Searches the main window's whole child tree for the first QAction with that object name;
    // gives nullptr when none matches.
    return findChild<QAction*>(name);
}

double MDI::twipsProPixel() const
{
    // A twip is 1/1440 inch; at a logical 96 dpi this gives 1440 / 96 = 15 twips per pixel.
    return 1440.0 / logicalDpiX();
}

void MDI::startFehler(int nummer)
{
    // A cancelled step is not an error, so no message is shown.
    if (nummer == fehler::Abgebrochen)
        return;
    Meldung m;
    m.text = fehlerMeldung(nummer);
    m.titel = LadeText(310);
    m.symbol = Symbol::Warnung;
    prompts().meldung(m, this);
}

void MDI::starten()
{
    // 1.
    StoppDialogGeladen = FALSCH;
    // These flags make TimerTick return early, so they are cleared before the timer can ever run.
    VerbindenDialogOffen = FALSCH;
    DatenFensterLaedt = FALSCH;
    StoppDialogAktiv = FALSCH;

    // 2. Settings; may show the language and the interface dialog.
    StartDialoge dialoge;
    dialoge.sprache = [] {
        frm_ConfigSprache dlg;
        prompts().dialog(dlg);
    };
    dialoge.schnittstelle = [] {
        if (anbindungen().schnittstellenDialog)
            anbindungen().schnittstellenDialog();
    };
    dialoge.fehler = [this](int n) { startFehler(n); };
    // May throw nothing back here: errors are routed through dialoge.fehler to startFehler, and
    // the language and interface dialogs open only when the settings ask for them.
    EinstellungenLesen(dialoge);

    // 3. Window state, size and position.
    FensterZustand zustand;
    // A failed read is reported, and the defaults already in zustand are still applied, so the
    // window always gets a size.
    try {
        FensterLesen(zustand);
    } catch (const LaufzeitFehler& e) {
        startFehler(e.nummer());
    }
    fensterZustandAnwenden(zustand);

    // 4.
    BusSprachOffset = busSprachOffsetVon(SprachOffset);
    // Depends on SprachOffset, which EinstellungenLesen has just set.
    qtTexteLaden(SprachOffset);

    // 5. Remembered recording settings.
    LetzteZykluszeit = 1;
    LetztesStartwort = LetztesStoppwort = 0;
    LetzteSchwelle1 = LetzteSchwelle2 = LetzteSchwelle3 = LetzteSchwelle4 = 0;
    LetzteStoppzeit = LetzteStoppverzoegerung = 0;

    // 6. Version of the bus library.
    if (anbindungen().busVersion) {
        const std::optional<int16_t> v = anbindungen().busVersion();
        Meldung m;
        m.titel = kProduktname;
        m.symbol = Symbol::Information;
        // A library that reports a version below the fixed minimum gets a notice. When no version
        // can be read at all, the library is treated as missing and a warning follows.
        if (v && *v < 0x0162) {
            m.text = LadeText(701);
            prompts().meldung(m, this);
        } else if (!v) {
            // Without the library no adapter can be reached; say so once.
            m.text = LadeText(860);
            // Appends the load error text only when that hook exists.
            if (anbindungen().busLadeFehler)
                m.text += QStringLiteral(":\n") + anbindungen().busLadeFehler();
            m.symbol = Symbol::Warnung;
            prompts().meldung(m, this);
        }
    }

    // 7.
    ProgVersion = progVersionText();

    // 8.
    setWindowTitle(kProduktname);
    // Only this product name gets a different icon on the search button at position 5.
    if (kProduktname == QStringLiteral("KESTO"))
        toolbarKnopf(5)->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    // 9.
    AdapterVerbunden = FALSCH;

    // 10.
    FehlerPrefix = LadeText(702) + u' ';
    // Hands the error text function to the application object so that its messages use the same
    // texts.
    Anwendung::setFehlerText(fehlerMeldung);
    // Button captions for prompts, set after the language is known.
    qtPrompts().setKnopfTexte({LadeText(200), LadeText(201), LadeText(205), LadeText(206)});

    // 11.
    Beschriftungen();

    // 12. The working folder stays where the user started the program, so
    // that relative paths on the command line keep their meaning.
    if (startZustand_ == 2)
        showMaximized();
    else
        show();

    // 13.
    tabellen_.anlegen();
    // Tables are created after the window is shown and before any window can be opened from the
    // command line or the recovery dialog.
    AdapterAnzahl = 0;

    // 14.
    LetzteDateienAnzeigen();

    // 15. Command line: at most two arguments; those ending in ".umd" are opened.
    for (const QString& arg : BefehlsZeileAbrufen(argumente_, 2)) {
        if (!istUmdArgument(arg))
            continue;
        // Each argument is tried on its own; a failure is reported and the next argument is still
        // opened.
        try {
            // The absolute path is resolved against the working folder at start, which is why step
            // 12 keeps that folder.
            if (anbindungen().dateiOeffnen)
                anbindungen().dateiOeffnen(QFileInfo(arg).absoluteFilePath());
        } catch (const LaufzeitFehler& e) {
            startFehler(e.nummer());
        }
    }

    // 16. Recordings that a crash or a power cut left behind.
    if (anbindungen().wiederherstellenDialog)
        anbindungen().wiederherstellenDialog();

    // Menu and button states are set once windows from the command line or recovery exist, and
    // only then does polling begin.
    CheckMDIMenues();
    timer_->start();
}

void MDI::Beschriftungen()
{
    // Texts are reapplied here, so a language change only needs another call to Beschriftungen.
    panels_[0]->setToolTip(LadeText(300));
    panels_[1]->setToolTip(LadeText(301));
    panels_[2]->setToolTip(LadeText(302));
    schnittstelleAnzeigen();
    for (const auto& e : kToolbar)
        if (e.tooltip)
            toolbarKnopf(e.pos)->setToolTip(LadeText(e.tooltip));

    const struct {
        const char* name;
        int text;
    } menues[] = {
        {"mnu_DOeffnen", 102}, {"mnu_DEnde", 106}, {"mnu_MOeffnen", 161},
        {"mnu_KSchnittstelle", 151}, {"mnu_KTemp", 152}, {"mnu_KSprache", 153},
        {"mnu_InfoAnzeigen", 199}, {"mnu_DArchiv", 112}, {"mnu_KArchiv", 113}, {"mnu_KAnsicht", 114},
    };
    // Each name must match an object name created in menuesAnlegen; the result is used without a
    // null check.
    for (const auto& m : menues)
        aktion(QString::fromLatin1(m.name))->setText(LadeText(m.text));
    const int titel[] = {100, 160, 150, 199};
    for (int i = 0; i < 4; ++i)
        eigeneMenues_[i]->setTitle(LadeText(titel[i]));

    // Save, print, start and stop start disabled and the store button hidden; KRVButtonsAus
    // restores this same state.
    for (int pos : {2, 3, 7, 8})
        toolbarKnopf(pos)->setEnabled(false);
    toolbarKnopf(6)->setVisible(false);
}

void MDI::schnittstelleAnzeigen()
{
    panels_[2]->setText(LadeText(400) + QString::number(ComPort));
}

void MDI::fensterZustandAnwenden(const FensterZustand& z)
{
    // Converts the saved twips to pixels: at 96 dpi a stored width of 12000 twips gives 800 px.
    const double f = 1.0 / twipsProPixel();
    QRect g(qRound(z.links * f), qRound(z.oben * f), qRound(z.breite * f), qRound(z.hoehe * f));
    // A saved size that is too small is raised to at least 200×150 pixels.
    g.setWidth(qMax(g.width(), 200));
    g.setHeight(qMax(g.height(), 150));
    // A position that no screen shows any more (a monitor was removed) would
    // hide the window; it then moves onto the primary screen.
    bool sichtbar = false;
    // Only the top-left 50×50 corner must lie on some screen, so a window partly off a monitor
    // still counts as visible.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(QRect(g.topLeft(), QSize(50, 50))))
            sichtbar = true;
    if (!sichtbar)
        if (const QScreen* s = QGuiApplication::primaryScreen())
            g.moveTopLeft(s->availableGeometry().topLeft());
    resize(g.size());
    // Moving is skipped on platforms where fensterOrtSetzbar says a window position cannot be set;
    // the size is applied in any case.
    if (fensterOrtSetzbar(QGuiApplication::platformName()))
        move(g.topLeft());
    // Kept for starten, where 2 means the window starts maximized.
    startZustand_ = z.zustand;
}

FensterZustand MDI::fensterZustand() const
{
    FensterZustand z;
    const Qt::WindowStates s = windowState();
    // 1 is minimized, 2 maximized and 0 normal; a window that is both minimized and maximized is
    // stored as 1.
    z.zustand = (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0;
    const double f = twipsProPixel();
    z.breite = float(width() * f);
    z.hoehe = float(height() * f);
    z.oben = float(y() * f);
    z.links = float(x() * f);
    // Records whether the stored position is meaningful on this platform.
    z.ortBekannt = fensterOrtSetzbar(QGuiApplication::platformName());
    return z;
}

// ---- Child windows --------------------------------------------------------

namespace {

// The system menu of every sub-window answers Ctrl+W and Ctrl+F4 in the
// whole main window: with two children the keys are ambiguous and do
// nothing. The child's own Close (with its save question) takes them.
void systemmenueOhneKurzbefehle(QMdiSubWindow* w)
{
    // A sub-window without a system menu is left as it is.
    if (QMenu* m = w->systemMenu())
        for (QAction* a : m->actions())
            a->setShortcuts({});
}

} // namespace

int16_t MDI::NeuesDatenFenster(const QString& datei, int16_t basisadresse)
{
    // 0 means no window; slots start at 1.
    if (!anbindungen().datenFensterErzeugen)
        return 0;
    const QString titel = PfadKuerzen(datei, 100);
    // The slot is reserved in the status table before the factory runs, so the new window already
    // finds its base address there.
    const int16_t slot = FreiesDatenFenster();
    auto& status = tabellen_.DatenFensterStatus[slot];
    status.Basisadresse = basisadresse;
    status.Frei = FALSCH;
    // A device window (base address not 0) gets an empty file name; a file window gets its path.
    DatenFensterIf* f = anbindungen().datenFensterErzeugen(*this, slot, basisadresse != 0 ? QString() : datei, basisadresse);
    tabellen_.DatenFenster[slot] = f;
    if (QMdiSubWindow* w = f->unterfenster()) {
        systemmenueOhneKurzbefehle(w);
        // The slot number as text, stored on the sub-window.
        w->setProperty("tag", QString::number(slot));
        w->setWindowTitle(titel);
        w->show();
        // Keeps a new window that would stick out of the workspace fully inside it.
        imBereichPlatzieren(w);
    }
    // Loading comes last, after the table entry and the caption, as the interface requires.
    f->laden();
    return slot;
}

int16_t MDI::NeuesDiagrammFenster(const QString& titel)
{
    if (!anbindungen().diagrammFensterErzeugen)
        return 0;
    const int16_t slot = FreiesDiagrammFenster();
    DiagrammFensterIf* f = anbindungen().diagrammFensterErzeugen(*this, slot);
    tabellen_.DiagrammFenster[slot] = f;
    f->setDiagrammTitel(titel);
    if (QMdiSubWindow* w = f->unterfenster()) {
        systemmenueOhneKurzbefehle(w);
        // The caption is text 10 followed by the slot number, for example "<text> 3" for slot 3.
        w->setWindowTitle(LadeText(10) + u' ' + QString::number(slot));
        w->setProperty("tag", QString::number(slot));
        w->show();
        imBereichPlatzieren(w);
    }
    return slot;
}

void MDI::DatenFensterGeschlossen(int16_t slot)
{
    // Out-of-range slots, including 0, are ignored, so a window that never got a slot can report
    // harmlessly.
    if (slot < 1 || slot > tabellen_.letzterDatenSlot())
        return;
    tabellen_.DatenFensterStatus[slot].Frei = WAHR;
    tabellen_.DatenFenster[slot] = nullptr;
    // Polling of live readings stops until KRVButtonsAus picks a device window again.
    KRV_Aktiv = 0;
    // While closeEvent closes all windows, the menu check is skipped for each one; the main window
    // is closing anyway.
    if (!schliessenLaeuft_)
        CheckMDIMenues();
}

void MDI::DiagrammFensterGeschlossen(int16_t slot)
{
    if (slot < 1 || slot > tabellen_.letzterDiagrammSlot())
        return;
    // Unlike data windows, no menu or polling state changes here.
    tabellen_.DiagrammFensterFrei[slot] = WAHR;
    tabellen_.DiagrammFenster[slot] = nullptr;
}

KindFenster* MDI::aktivesKind() const
{
    // Maps the active sub-window back to its child by comparing each occupied slot's
    // unterfenster(); data windows are searched before diagram windows.
    QMdiSubWindow* w = mdi_->activeSubWindow();
    if (!w)
        return nullptr;
    for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i)
        if (tabellen_.datenSlotBelegt(i) && tabellen_.DatenFenster[i] && tabellen_.DatenFenster[i]->unterfenster() == w)
            return tabellen_.DatenFenster[i];
    for (int i = 1; i <= tabellen_.letzterDiagrammSlot(); ++i)
        if (tabellen_.diagrammSlotBelegt(i) && tabellen_.DiagrammFenster[i] && tabellen_.DiagrammFenster[i]->unterfenster() == w)
            return tabellen_.DiagrammFenster[i];
    return nullptr;
}

void MDI::kindAktiviert(QMdiSubWindow*)
{
    // The menu bar shows the active child's menus, or the main window's own
    // while no child is active.
    KindFenster* kind = aktivesKind();
    // The old menus are only removed from the bar, not deleted; they still belong to their
    // windows.
    const QList<QMenu*> menues = kind ? kind->menues() : eigeneMenues_;
    menuBar()->clear();
    for (QMenu* m : menues)
        menuBar()->addMenu(m);
    // Every child has the same shortcuts (Ctrl+S, Ctrl+W, ...): only the
    // active one's may answer, or a key would be ambiguous and do nothing.
    const auto kurzbefehle = [kind](KindFenster* k) {
        if (!k)
            return;
        for (QMenu* m : k->menues())
            for (QAction* a : m->actions())
                a->setShortcutContext(k == kind ? Qt::WindowShortcut : Qt::WidgetShortcut);
    };
    // Every occupied slot is visited, so the previously active child also loses its window-wide
    // shortcuts.
    for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i)
        if (tabellen_.datenSlotBelegt(i))
            kurzbefehle(tabellen_.DatenFenster[i]);
    for (int i = 1; i <= tabellen_.letzterDiagrammSlot(); ++i)
        if (tabellen_.diagrammSlotBelegt(i))
            kurzbefehle(tabellen_.DiagrammFenster[i]);
    // Toolbar, the active adapter and the Interface item follow the window
    // the user switched to.
    if (kind)
        kind->aktivieren();
}

// ---- Polling and menu state -----------------------------------------------

void MDI::TimerTick()
{
    try {
        // The stop dialog is served before the early returns, so it keeps updating while other
        // dialogs block polling.
        if (StoppDialogAktiv && anbindungen().stoppDialog)
            anbindungen().stoppDialog();
        if (StoppDialogGeladen || DatenFensterLaedt || VerbindenDialogOffen)
            return;
        // KRV_Aktiv 0 means no device window is chosen, so there is nothing to poll.
        if (KRV_Aktiv == 0)
            return;
        for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i) {
            const auto& s = tabellen_.DatenFensterStatus[i];
            DatenFensterIf* f = tabellen_.DatenFenster[i];
            // Only device windows (base address not 0) have live readings.
            if (s.Basisadresse == 0 || s.Frei || !f)
                continue;
            // A window whose adapter no longer answers closes itself, which frees its slot through
            // DatenFensterGeschlossen.
            if (f->LeseEchtzeit() != WAHR)
                f->schliessen();
        }
        // Refreshes only the active child's menus, so they follow recording state changes.
        if (FensterOffen())
            if (KindFenster* k = aktivesKind())
                k->CheckMenues();
    } catch (...) {
        // A failing tick ends silently; the next one tries again.
    }
}

void MDI::CheckSchnittstelle()
{
    // Connected means at least one occupied slot is a device window.
    bool verbunden = false;
    for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i)
        if (tabellen_.datenSlotBelegt(i) && tabellen_.DatenFensterStatus[i].Basisadresse != 0)
            verbunden = true;
    AdapterVerbunden = flag(verbunden);
    // With no device window left the bus is released.
    if (!verbunden && anbindungen().busSchliessen)
        anbindungen().busSchliessen();
    // The interface can only be changed while no adapter is in use.
    toolbarKnopf(14)->setEnabled(!verbunden);
    if (KindFenster* k = aktivesKind())
        k->setSchnittstellenMenue(!verbunden);
}

void MDI::KRVButtonsAus()
{
    KRV_Aktiv = 0;
    for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i)
        if (tabellen_.datenSlotBelegt(i) && tabellen_.DatenFensterStatus[std::size_t(i)].Basisadresse > 0)
            KRV_Aktiv = int16_t(i);
    for (int pos : {2, 3, 7, 8})
        toolbarKnopf(pos)->setEnabled(false);
    toolbarKnopf(6)->setVisible(false);
}

void MDI::CheckMDIMenues()
{
    toolbarKnopf(6)->setVisible(false);
    bool startMoeglich = false;
    bool stoppMoeglich = false;
    // Diagrams are possible from any open window with records, whether file or device.
    bool diagrammMoeglich = false;
    for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i) {
        const auto& s = tabellen_.DatenFensterStatus[i];
        DatenFensterIf* f = tabellen_.DatenFenster[i];
        if (s.Frei || !f)
            continue;
        if (f->Datensaetze() > 0)
            diagrammMoeglich = true;
        // File windows have no recording, so they do not affect start and stop.
        if (s.Basisadresse == 0)
            continue;
        const bool aufnahme = f->TAVRO_Recording();
        startMoeglich = !aufnahme;
        // Stop is enabled as soon as any device window is recording.
        if (aufnahme)
            stoppMoeglich = true;
    }
    toolbarKnopf(7)->setEnabled(startMoeglich);
    toolbarKnopf(8)->setEnabled(stoppMoeglich);
    toolbarKnopf(12)->setEnabled(diagrammMoeglich);
}

// ---- Recent files -----------------------------------------------------------

void MDI::LetzteDateienAnzeigen()
{
    IniStore& store = einstellungen();
    // With no first entry the list is taken as empty, and the menus and child windows keep
    // whatever they show.
    if (store.read(kLetzteDateien, QStringLiteral("RecentFile1")).isEmpty())
        return;
    QStringList pfade;
    // At most four entries are taken, in the order the store returns them.
    for (const auto& eintrag : store.list(kLetzteDateien)) {
        if (pfade.size() >= 4)
            break;
        pfade.append(eintrag.second);
    }
    // Only the first pfade.size() entries are updated; the others keep their old text and
    // visibility.
    for (int k = 0; k < pfade.size(); ++k)
        letzteDateiSetzen(letzteDateien_[k], pfade[k]);
    // Every open child gets the same list for its own File menu.
    for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i)
        if (tabellen_.datenSlotBelegt(i) && tabellen_.DatenFenster[i])
            tabellen_.DatenFenster[i]->letzteDateienZeigen(pfade);
    for (int i = 1; i <= tabellen_.letzterDiagrammSlot(); ++i)
        if (tabellen_.diagrammSlotBelegt(i) && tabellen_.DiagrammFenster[i])
            tabellen_.DiagrammFenster[i]->letzteDateienZeigen(pfade);
}

QAction* MDI::letzteDateiEintrag(QMenu* menu, int nr)
{
    QAction* a = menu->addAction(QString());
    a->setObjectName(QStringLiteral("mnu_DLetzteDatei%1").arg(nr));
    a->setVisible(false);
    // The action itself is captured, so each entry opens the path stored in its data, not its
    // display text.
    connect(a, &QAction::triggered, this, [this, a] {
        if (AusleseLaeuft)
            return;
        if (anbindungen().dateiOeffnen)
            anbindungen().dateiOeffnen(a->data().toString());
        // Refreshed afterwards because opening a file can change the list.
        LetzteDateienAnzeigen();
    });
    return a;
}

void MDI::letzteDateiSetzen(QAction* eintrag, const QString& pfad)
{
    // A '&' in a path is no mnemonic.
    eintrag->setText(QString(pfad).replace(u'&', QStringLiteral("&&")));
    eintrag->setData(pfad);
    // An empty path hides the entry.
    eintrag->setVisible(!pfad.isEmpty());
}

void MDI::LetzteDateiMerken(const QString& pfad)
{
    bool bekannt = false;
    // A path already shown in the menu is not moved to the top; only the display is refreshed.
    for (QAction* a : letzteDateien_)
        if (a->isVisible() && a->data().toString() == pfad)
            bekannt = true;
    if (!bekannt) {
        IniStore& store = einstellungen();
        // Shifts the entries down by one from the bottom up, so nothing is overwritten before it
        // is copied. For A, B, C, D and a new E the result is E, A, B, C, and D drops out.
        for (int i = 3; i >= 1; --i) {
            const QString v = store.read(kLetzteDateien, QStringLiteral("RecentFile%1").arg(i));
            if (!v.isEmpty())
                store.write(kLetzteDateien, QStringLiteral("RecentFile%1").arg(i + 1), v);
        }
        store.write(kLetzteDateien, QStringLiteral("RecentFile1"), pfad);
    }
    LetzteDateienAnzeigen();
}

// ---- Commands ---------------------------------------------------------------

void MDI::toolbarKlick(const QString& name)
{
    // Stop is checked before the readout guard, so a recording can still be stopped while a
    // readout runs.
    if (name == QStringLiteral("stop")) {
        if (anbindungen().stoppDialog)
            anbindungen().stoppDialog();
        return;
    }
    if (AusleseLaeuft)
        return;
    KindFenster* kind = aktivesKind();
    if (name == QStringLiteral("open")) {
        dateiOeffnenDialog();
    } else if (name == QStringLiteral("save")) {
        if (kind)
            kind->mnu_DSpeichern_Click();
    } else if (name == QStringLiteral("print")) {
        if (kind)
            kind->mnu_DDrucken_Click();
    } else if (name == QStringLiteral("search")) {
        verbinden();
    } else if (name == QStringLiteral("store")) {
        // Store only applies to data windows; for a diagram window or no child it does nothing.
        if (auto* daten = dynamic_cast<DatenFensterIf*>(kind))
            daten->LoggerStore();
    } else if (name == QStringLiteral("start")) {
        if (anbindungen().aufnahmeDialog)
            anbindungen().aufnahmeDialog();
    } else if (name == QStringLiteral("diagram")) {
        // From the toolbar without blocking the other windows; also while a
        // recording runs (its records are shown as they come).
        if (anbindungen().datenquellenDialog)
            anbindungen().datenquellenDialog(false);
    } else if (name == QStringLiteral("interface")) {
        schnittstelle();
    } else if (name == QStringLiteral("info")) {
        info();
    }
}

void MDI::dateiOeffnenDialog()
{
    if (AusleseLaeuft || !anbindungen().dateiOeffnenDialog)
        return;
    anbindungen().dateiOeffnenDialog();
}

void MDI::archivOeffnen()
{
    if (AusleseLaeuft || !anbindungen().archivOeffnenDialog)
        return;
    anbindungen().archivOeffnenDialog();
}

void MDI::archivEinstellen()
{
    if (AusleseLaeuft || !anbindungen().archivDialog)
        return;
    anbindungen().archivDialog();
}

void MDI::ansichtEinstellen()
{
    frm_ConfigAnsicht dlg(this);
    QPointer<MDI> selbst(this);
    const Anzeigezone vorher = anzeigezone();
    // The QPointer catches the main window being destroyed while the modal dialog ran; nothing is
    // touched after that.
    if (prompts().dialog(dlg) != QDialog::Accepted || !selbst)
        return;
    // Curves are handed anew only when their clock changed.
    if (!(anzeigezone() == vorher))
        zeitzoneAnwenden();
}

void MDI::zeitzoneAnwenden()
{
    // Data windows first: they hand their curves' times anew; then the
    // diagrams name the zone on their time axis.
    auto& t = tabellen();
    // Only occupied slots with a window get the call.
    for (int i = 1; i <= t.letzterDatenSlot(); ++i)
        if (t.datenSlotBelegt(i) && t.DatenFenster[std::size_t(i)])
            t.DatenFenster[std::size_t(i)]->zeitzoneGeaendert();
    for (int i = 1; i <= t.letzterDiagrammSlot(); ++i)
        if (t.diagrammSlotBelegt(i) && t.DiagrammFenster[std::size_t(i)])
            t.DiagrammFenster[std::size_t(i)]->zeitzoneGeaendert();
}

void MDI::verbinden()
{
    if (AusleseLaeuft || !anbindungen().verbindenDialog)
        return;
    anbindungen().verbindenDialog();
}

void MDI::schnittstelle()
{
    // The status panel is refreshed after the dialog because the interface may have changed.
    if (AusleseLaeuft || !anbindungen().schnittstellenDialog)
        return;
    anbindungen().schnittstellenDialog();
    schnittstelleAnzeigen();
}

void MDI::tempDatei()
{
    if (AusleseLaeuft)
        return;
    DateiDialog d;
    d.titel = LadeText(6);
    d.dateiname = TempDateiPfad;
    d.ordner = OrdnerVon(TempDateiPfad);
    d.filter = LadeText(405);
    d.standardEndung = QStringLiteral("tmp");
    d.ueberschreibenFragen = true;
    // No result means the user cancelled, and the old path stays.
    const std::optional<QString> pfad = prompts().dateiSpeichern(d, this);
    if (!pfad)
        return;
    TempDateiPfad = *pfad;
    // Stores the new path at once, so it survives a crash.
    TempPfadSpeichern();
}

void MDI::sprache()
{
    frm_ConfigSprache dlg(this);
    prompts().dialog(dlg);
}

QList<QPoint> symbolPositionen(int anzahl, QSize bereich, QSize symbol)
{
    QList<QPoint> p;
    // Columns per row are the area width divided by the icon width, at least 1. For an area of
    // 500×400 and icons of 160×30 there are 3 per row.
    const int proZeile = std::max(1, bereich.width() / std::max(1, symbol.width()));
    for (int i = 0; i < anzahl; ++i)
        p << QPoint((i % proZeile) * symbol.width(), bereich.height() - (i / proZeile + 1) * symbol.height());
    return p;
}

QList<QRect> kaskade(int anzahl, QSize bereich, int schritt, QSize mindestens)
{
    // One size for all: the workspace less a step per further window, but
    // never below a usable size (nor above the workspace).
    const int n = std::max(anzahl, 1);
    // For an area of 400×300, 5 windows, a step of 30 and a minimum of 300×200: w = max(400 − 120,
    // 300) = 300 and h = max(300 − 120, 200) = 200.
    const int w = std::max(bereich.width() - (n - 1) * schritt, std::min(mindestens.width(), bereich.width()));
    const int h = std::max(bereich.height() - (n - 1) * schritt, std::min(mindestens.height(), bereich.height()));
    // Where the steps would leave the workspace they start over at its edge.
    const int spielX = std::max(1, bereich.width() - w + 1), spielY = std::max(1, bereich.height() - h + 1);
    QList<QRect> r;
    for (int i = 0; i < anzahl; ++i)
        r << QRect(i * schritt % spielX, i * schritt % spielY, w, h);
    return r;
}

QRect imBereich(QRect fenster, QSize bereich, QSize mindestens)
{
    // A usable size that fits, then moved fully inside.
    fenster.setWidth(std::min(std::max(fenster.width(), std::min(mindestens.width(), bereich.width())), bereich.width()));
    fenster.setHeight(std::min(std::max(fenster.height(), std::min(mindestens.height(), bereich.height())), bereich.height()));
    fenster.moveLeft(std::clamp(fenster.left(), 0, std::max(0, bereich.width() - fenster.width())));
    fenster.moveTop(std::clamp(fenster.top(), 0, std::max(0, bereich.height() - fenster.height())));
    return fenster;
}

void MDI::imBereichPlatzieren(QMdiSubWindow* w)
{
    // Maximized and minimized windows are left alone; their geometry is managed by the MDI area.
    if (!w || w->isMaximized() || w->isMinimized())
        return;
    const QSize bereich = mdi_->viewport()->size();
    // Before the area has a size (for example, while hidden) nothing is moved.
    if (bereich.isEmpty())
        return;
    const QRect ziel = imBereich(w->geometry(), bereich, kMindestFenster);
    if (ziel != w->geometry())
        w->setGeometry(ziel);
}

void MDI::kaskadieren()
{
    QList<QMdiSubWindow*> fenster;
    // Uses stacking order, so the window that was on top ends last, at the largest offset, and
    // raise() keeps it on top.
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::StackingOrder))
        if (!w->isMinimized() && w->isVisible())
            fenster << w;
    if (fenster.isEmpty())
        return;
    // The step is the title bar height of the style, but at least 16 pixels.
    const int schritt = std::max(16, fenster.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, fenster.first()));
    const QList<QRect> r = kaskade(int(fenster.size()), mdi_->viewport()->size(), schritt, kMindestFenster);
    for (int i = 0; i < fenster.size(); ++i) {
        fenster[i]->showNormal();
        fenster[i]->setGeometry(r[i]);
        fenster[i]->raise();
    }
}

void MDI::anordnen(bool nebeneinander)
{
    QList<QMdiSubWindow*> fenster;
    // Only normal, visible windows are tiled; minimized ones stay as icons.
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            fenster << w;
    if (fenster.isEmpty())
        return;
    const QRect r = mdi_->viewport()->rect();
    const int n = int(fenster.size());
    for (int i = 0; i < n; ++i) {
        fenster[i]->showNormal();
        if (nebeneinander)
            fenster[i]->setGeometry(r.width() * i / n, 0, r.width() / n, r.height());
        else
            fenster[i]->setGeometry(0, r.height() * i / n, r.width(), r.height() / n);
    }
}

void MDI::fensterliste(QMenu* menu, int feste)
{
    // The first `feste` actions are the menu's fixed entries; everything after them is the
    // previous window list, which is removed and deleted before rebuilding.
    const QList<QAction*> alle = menu->actions();
    for (int i = feste; i < alle.size(); ++i) {
        menu->removeAction(alle[i]);
        delete alle[i];
    }
    const QList<QMdiSubWindow*> fenster = mdi_->subWindowList();
    if (fenster.isEmpty())
        return;
    menu->addSeparator();
    for (int i = 0; i < fenster.size(); ++i) {
        QMdiSubWindow* w = fenster[i];
        // Numbered from 1 with a mnemonic, and any '&' in a caption is doubled so it shows
        // literally.
        QAction* a = menu->addAction(QStringLiteral("&%1 ").arg(i + 1) + QString(w->windowTitle()).replace(u'&', QStringLiteral("&&")));
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        // Each entry activates its own sub-window; the list is rebuilt each time the menu is
        // filled again, so stale entries are replaced.
        connect(a, &QAction::triggered, this, [this, w] { mdi_->setActiveSubWindow(w); });
    }
}

void MDI::symboleAnordnen()
{
    QList<QMdiSubWindow*> minimiert;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->isMinimized())
            minimiert << w;
    if (minimiert.isEmpty())
        return;
    // All icons are laid out using the size of the first minimized window.
    const QList<QPoint> p = symbolPositionen(int(minimiert.size()), mdi_->viewport()->size(), minimiert.first()->size());
    for (int i = 0; i < minimiert.size(); ++i)
        minimiert[i]->move(p[i]);
}

void MDI::info()
{
    frm_SoftInfo dlg(this);
    prompts().dialog(dlg);
}

void MDI::beenden()
{
    // Ending is refused while a readout runs or while FensterOffen() reports true.
    if (AusleseLaeuft || FensterOffen())
        return;
    QCoreApplication::exit(0);
}

void MDI::nachVorne()
{
    // A minimized main window is restored before it is raised and activated.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// ---- Shutdown -----------------------------------------------------------------

bool MDI::abfragenSchliessen()
{
    // Diagram windows are closed and their slots freed unconditionally, even if a window's own
    // close had refused.
    for (int i = 1; i <= tabellen_.letzterDiagrammSlot(); ++i) {
        if (!tabellen_.diagrammSlotBelegt(i))
            continue;
        if (DiagrammFensterIf* f = tabellen_.DiagrammFenster[i])
            f->schliessen();
        DiagrammFensterGeschlossen(int16_t(i));
    }
    for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i)
        if (tabellen_.datenSlotBelegt(i) && tabellen_.DatenFenster[i])
            tabellen_.DatenFenster[i]->schliessen();
    // A data slot still occupied means that window refused to close, so the whole close is
    // refused.
    for (int i = 1; i <= tabellen_.letzterDatenSlot(); ++i)
        if (tabellen_.datenSlotBelegt(i))
            return false;
    // The bus is released only when every data window has closed.
    if (anbindungen().busSchliessen)
        anbindungen().busSchliessen();
    return true;
}

void MDI::closeEvent(QCloseEvent* e)
{
    // Stops DatenFensterGeschlossen from rechecking the menus for each window closed inside
    // abfragenSchliessen.
    schliessenLaeuft_ = true;
    const bool darf = abfragenSchliessen();
    schliessenLaeuft_ = false;
    if (!darf) {
        e->ignore();
        return;
    }
    // The geometry is saved before the dialogs are unloaded, while the window still has its final
    // state.
    FensterSpeichern(fensterZustand());
    if (anbindungen().busSchliessen)
        anbindungen().busSchliessen();
    fortschrittEntladen();
    if (anbindungen().dialogeEntladen)
        anbindungen().dialogeEntladen();
    // Checked after the dialogs are unloaded; windows still open then cancel the close.
    const bool abbrechen = FensterOffen();
    if (anbindungen().zusaetzlicheVerzoegerungSetzen)
        anbindungen().zusaetzlicheVerzoegerungSetzen(0);
    if (abbrechen) {
        e->ignore();
        return;
    }
    // Polling stops only once the close is certain, so a cancelled close keeps the timer running.
    timer_->stop();
    e->accept();
}

} // namespace ardanis
