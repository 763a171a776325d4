#pragma once
// The main window: the multiple-document frame that starts the program in a
// fixed order, keeps the tables of child windows, polls connected adapters
// every 800 ms and shuts down in order.

#include "Einstellungen.h"
#include "FensterTabellen.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace ardanis {

class KindFenster;

// Places for `anzahl` minimised windows of size `symbol` in an area of size
// `bereich`: left to right along the bottom, further rows above.
QList<QPoint> symbolPositionen(int anzahl, QSize bereich, QSize symbol);
// Cascaded windows in a workspace: one size, a step apart, all inside.
QList<QRect> kaskade(int anzahl, QSize bereich, int schritt, QSize mindestens);
// A window moved (and if need be shrunk) fully into a workspace, at least
// `mindestens` where the workspace allows.
QRect imBereich(QRect fenster, QSize bereich, QSize mindestens);
inline constexpr QSize kMindestFenster {480, 320};

class MDI : public QMainWindow {
    Q_OBJECT
public:
    // argumente: the program's arguments without the program name.
    explicit MDI(QStringList argumente = {}, QWidget* eltern = nullptr);
    ~MDI() override;

    // The start-up sequence; shows the window.
    void starten();

    FensterTabellen& tabellen() { return tabellen_; }
    const FensterTabellen& tabellen() const { return tabellen_; }

    // Slot of the data window of a connected adapter that was active last.
    int16_t KRV_Aktiv = 0;

    int16_t FreiesDatenFenster() { return tabellen_.FreiesDatenFenster(); }
    int16_t FreiesDiagrammFenster() { return tabellen_.FreiesDiagrammFenster(); }
    bool FensterOffen() const { return tabellen_.FensterOffen(); }

    // Creates, shows and enters a child window; returns its slot (0 when this
    // build has no such windows).
    int16_t NeuesDatenFenster(const QString& datei, int16_t basisadresse);
    int16_t NeuesDiagrammFenster(const QString& titel);
    // Called by a child window once it has closed.
    void DatenFensterGeschlossen(int16_t slot);
    void DiagrammFensterGeschlossen(int16_t slot);

    void CheckMDIMenues();
    // KRV_Aktiv from the adapter windows; the device buttons off.
    void KRVButtonsAus();
    // Holds the bus port open exactly while adapter windows exist.
    void CheckSchnittstelle();
    void TimerTick();
    void LetzteDateienAnzeigen();
    void LetzteDateiMerken(const QString& pfad);
    // A recent-file item for a File menu (this window's or a child's):
    // hidden until it gets a path; a click opens the path.
    QAction* letzteDateiEintrag(QMenu* menu, int nr);
    // Shows a path in a recent-file item, or hides it (empty path).
    static void letzteDateiSetzen(QAction* eintrag, const QString& pfad);

    // Status-bar panel 3 text ("COM" + port).
    void schnittstelleAnzeigen();

    QMdiArea* mdiBereich() const { return mdi_; }
    QTimer* timer() const { return timer_; }
    // Toolbar button at position 1..16 (separators at 4, 11, 13, 15).
    QAction* toolbarKnopf(int pos) const;
    // Status-bar panel 1..3.
    QLabel* statusPanel(int nr) const;
    // Recent-file item 1..4 of the File menu.
    QAction* letzteDatei(int nr) const;
    // The child window shown in the active sub-window, if any.
    KindFenster* aktivesKind() const;
    QAction* aktion(const QString& name) const;

    // Brings the window to the front (another copy of the program was started).
    void nachVorne();

    // Twips per pixel of this window's screen.
    double twipsProPixel() const;

    // Interactive commands (menus and toolbar).
    void dateiOeffnenDialog();
    void archivOeffnen();
    void archivEinstellen();
    void ansichtEinstellen();
    // After the display zone changed: every window shows its times anew.
    void zeitzoneAnwenden();
    void verbinden();
    void schnittstelle();
    void tempDatei();
    void sprache();
    void info();
    // Window > Arrange Icons: the minimised child windows in rows along the
    // bottom of the MDI area.
    void symboleAnordnen();
    void kaskadieren();
    // Keeps a new child window inside the visible workspace.
    void imBereichPlatzieren(QMdiSubWindow* w);
    // Window > Tile vertical (side by side) or horizontal.
    void anordnen(bool nebeneinander);
    // A child's Window menu: keeps its first `feste` entries and lists the
    // open child windows after them.
    void fensterliste(QMenu* menu, int feste);
    void beenden();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Beschriftungen();
    void menuesAnlegen();
    void toolbarAnlegen();
    void statusleisteAnlegen();
    void uhrAktualisieren();
    void toolbarKlick(const QString& name);
    void kindAktiviert(QMdiSubWindow* w);
    void fensterZustandAnwenden(const FensterZustand& z);
    FensterZustand fensterZustand() const;
    void startFehler(int nummer);
    bool abfragenSchliessen();

    QStringList argumente_;
    FensterTabellen tabellen_;
    QMdiArea* mdi_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* uhr_ = nullptr;
    QLabel* panels_[3] = {};
    QList<QAction*> toolbarKnoepfe_; // index 0 = position 1
    QList<QMenu*> eigeneMenues_;
    QAction* letzteDateien_[4] = {};
    int16_t startZustand_ = 2;
    bool schliessenLaeuft_ = false;
};

// The main window of the running program (nullptr before it exists).
MDI* hauptfenster();

} // namespace ardanis
