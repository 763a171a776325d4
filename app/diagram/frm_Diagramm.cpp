/*
 * Hosts one chart in a child window of the main window and gives it its own menus, which repeat
 * the main window's file, device and window commands next to the diagram commands. The constructor
 * builds the chart, the menus and the child window, then connects chart signals to the check marks
 * of the menu entries. Commands reach the shell through mdi_ and the chart through chart_, and the
 * chart reaches back through the host methods. Closing runs through verwerfen or the child
 * window's close event, and geschlossen_ makes sure the shell is told only once.
 */
#include "frm_Diagramm.h"

#include "Anbindungen.h"
#include "Anzeigezone.h"
#include "Global.h"
#include "KindMenues.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"
#include "frm_DiagrammOeffnen.h"
#include "frm_Print.h"
#include "frm_TAVRO.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace ardanis {

frm_Diagramm::frm_Diagramm(MDI& mdi, int16_t slot) : mdi_(mdi), slot_(slot)
{
    setObjectName(QStringLiteral("frm_Diagramm"));
    // setHost lets the chart reach hostCaption, hostToFront and hostClose of this window.
    chart_ = new tavrochart::Diagram(this);
    chart_->setObjectName(QStringLiteral("Diagram1"));
    chart_->setHost(this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(chart_);
    // The menus must exist before Beschriftungen and the aktion lookups below, which find entries
    // by object name in menues_.
    menuesAnlegen();
    unterfenster_ = mdi.mdiBereich()->addSubWindow(this);
    // WA_DeleteOnClose deletes the child window, and this widget inside it, once it closes; the
    // event filter lets eventFilter see that close first.
    unterfenster_->setAttribute(Qt::WA_DeleteOnClose);
    unterfenster_->installEventFilter(this);
    unterfenster_->setWindowIcon(QApplication::windowIcon());
    unterfenster_->resize(720, 480);

    // These connections keep the checkable menu entries in step when cursor, symbols or legend
    // change inside the chart rather than through the menu.
    connect(chart_, &tavrochart::Diagram::AddSeriesButton, this, [this] { datenquellen(false); });
    connect(chart_, &tavrochart::Diagram::LabelsChanged, this, [this] { CheckMenues(); });
    connect(chart_, &tavrochart::Diagram::CursorChanged, this, [this] { aktion("mnu_DCursor")->setChecked(chart_->IsShowingCursor()); });
    connect(chart_, &tavrochart::Diagram::SymbolsChanged, this, [this] { aktion("mnu_DSymbole")->setChecked(chart_->IsShowingSymbols()); });
    connect(chart_, &tavrochart::Diagram::LegendChanged, this, [this] { aktion("mnu_DLegende")->setChecked(chart_->IsShowingLegend()); });

    // The load step: local time is the time the recordings carry, a new
    // diagram starts without measuring-point symbols.
    chart_->setTimeZoneDeactivated(true);
    zeitzoneGeaendert();
    Beschriftungen();
    chart_->SetLanguage(SprachOffset);
    aktion("mnu_DLegende")->setChecked(chart_->IsShowingLegend());
    // ToggleSymbole flips the state, so it runs only when symbols are on, which leaves a new
    // diagram with them off.
    if (chart_->IsShowingSymbols())
        chart_->ToggleSymbole();
    aktion("mnu_DSymbole")->setChecked(chart_->IsShowingSymbols());
    aktion("mnu_DCursor")->setChecked(chart_->IsShowingCursor());
}

frm_Diagramm::~frm_Diagramm() = default;

void frm_Diagramm::zeitzoneGeaendert()
{
    chart_->setZeitzonenName(anzeigezone().angabe());
}

QAction* frm_Diagramm::aktion(const QString& name) const
{
    return KindMenues::aktion(menues_, name);
}

void frm_Diagramm::menuesAnlegen()
{
    // Menus and entries are made through k with menues_ handed over, and aktion later looks them
    // up by the same names given here.
    KindMenues k(*this, menues_);
    const auto menu = [&k](const char* name) { return k.menu(name); };
    const auto eintrag = [&k](QMenu* m, const char* name, std::function<void()> aktion) { return k.eintrag(m, name, std::move(aktion)); };
    // Commands that would start device or file work wait for a readout.
    const auto frei = [] { return !AusleseLaeuft; };

    QMenu* datei = menu("mnu_Datei");
    eintrag(datei, "mnu_DOeffnen", [this, frei] {
        if (frei())
            mdi_.dateiOeffnenDialog();
    })->setShortcut(QKeySequence::Open);
    QAction* ausArchiv = eintrag(datei, "mnu_DArchiv", [this] { mdi_.archivOeffnen(); });
    ausArchiv->setText(LadeText(112));
    ausArchiv->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    eintrag(datei, "mnu_DSchliessen", [this, frei] {
        if (frei())
            schliessen();
    })->setShortcuts(QKeySequence::Close);
    datei->addSeparator();
    eintrag(datei, "mnu_DDrucken", [this] { mnu_DDrucken_Click(); })->setShortcut(QKeySequence::Print);
    eintrag(datei, "mnu_DBildSpeichern", [this] { bildSpeichern(); });
    // letzte_[0] is the separator above the recent-file entries and stays hidden until
    // letzteDateienZeigen gets at least one path; slots 1 to 4 hold the entries themselves.
    letzte_[0] = datei->addSeparator();
    letzte_[0]->setVisible(false);
    for (int i = 1; i <= 4; ++i)
        letzte_[std::size_t(i)] = mdi_.letzteDateiEintrag(datei, i);
    datei->addSeparator();
    eintrag(datei, "mnu_DEnde", [this, frei] {
        if (frei())
            mdi_.close();
    });

    QMenu* geraet = menu("mnu_Messgeraet");
    eintrag(geraet, "mnu_MOeffnen", [this] { mdi_.verbinden(); });
    geraet->addSeparator();
    // Start and stop go through hooks in anbindungen() that may be unset, and an empty hook is
    // skipped; start waits for a readout like the file commands, stop does not.
    eintrag(geraet, "mnu_MStart", [frei] {
        if (frei() && anbindungen().aufnahmeDialog)
            anbindungen().aufnahmeDialog();
    });
    eintrag(geraet, "mnu_MStop", [] {
        if (anbindungen().stoppDialog)
            anbindungen().stoppDialog();
    });

    QMenu* diagramm = menu("mnu_Diagramm");
    // Also while a recording runs: its records are shown as they come.
    eintrag(diagramm, "mnu_DNeuesDiagramm", [this] { datenquellen(true); });
    eintrag(diagramm, "mnu_DUmbenennen", [this] { chart_->Rename(); });
    diagramm->addSeparator();
    eintrag(diagramm, "mnu_DCursor", [this] { chart_->ToggleCursor(); })->setCheckable(true);
    eintrag(diagramm, "mnu_DLegende", [this] { chart_->ToggleLegende(); })->setCheckable(true);
    eintrag(diagramm, "mnu_DSymbole", [this] { chart_->ToggleSymbole(); })->setCheckable(true);
    // The entry hands its own check state to the chart, so the menu holds this setting; it starts
    // checked.
    QAction* leiste = eintrag(diagramm, "mnu_DToolbar", [this] {
        chart_->setShowToolbar(aktion("mnu_DToolbar")->isChecked());
    });
    leiste->setCheckable(true);
    leiste->setChecked(true);
    diagramm->addSeparator();
    eintrag(diagramm, "mnu_DZoomAll", [this] { chart_->ZoomAll(); });
    eintrag(diagramm, "mnu_DZoomZurueck", [this] { chart_->ZoomZurueck(); });
    diagramm->addSeparator();
    eintrag(diagramm, "mnu_DKurveHinzu", [this] { datenquellen(false); });
    eintrag(diagramm, "mnu_DKurveLoeschen", [this] {
        // The guard covers a Delete that closes or deletes this window: CheckMenues then does not
        // run.
        QPointer<frm_Diagramm> selbst(this);
        chart_->Delete();
        if (selbst && !geschlossen_)
            CheckMenues();
    });
    diagramm->addSeparator();
    eintrag(diagramm, "mnu_DLabelHinzu", [this] { chart_->LabelAddManually(); });
    eintrag(diagramm, "mnu_DLabelsLoeschen", [this] { chart_->LabelRemove(); });
    diagramm->addSeparator();
    eintrag(diagramm, "mnu_DEinstellungen", [this] { chart_->DialogSettings(); });

    k.gemeinsame(mdi_);
}

void frm_Diagramm::Beschriftungen()
{
    // Maps object names to text numbers. Names that no menu in menues_ holds are skipped by the
    // null check below.
    const struct {
        const char* name;
        int text;
    } texte[] = {
        {"mnu_DOeffnen", 102}, {"mnu_DSchliessen", 105}, {"mnu_DDrucken", 107}, {"mnu_DBildSpeichern", 894},
        {"mnu_DEnde", 106}, {"mnu_MOeffnen", 161}, {"mnu_MStart", 163}, {"mnu_MStop", 164},
        {"mnu_DNeuesDiagramm", 181}, {"mnu_DUmbenennen", 190}, {"mnu_DCursor", 189}, {"mnu_DLegende", 182},
        {"mnu_DSymbole", 183}, {"mnu_DToolbar", 193}, {"mnu_DZoomAll", 184}, {"mnu_DZoomZurueck", 185},
        {"mnu_DKurveHinzu", 187}, {"mnu_DKurveLoeschen", 188}, {"mnu_DLabelHinzu", 191}, {"mnu_DLabelsLoeschen", 192},
        {"mnu_DEinstellungen", 186}, {"mnu_KSchnittstelle", 151}, {"mnu_KTemp", 152}, {"mnu_KSprache", 153},
        {"mnu_AAnordnenV", 171}, {"mnu_AAnordnenH", 172}, {"mnu_AAnordnenC", 173}, {"mnu_AAnordnenI", 174},
        {"mnu_InfoAnzeigen", 199},
    };
    for (const auto& t : texte)
        if (QAction* a = aktion(QString::fromLatin1(t.name)))
            a->setText(LadeText(t.text));
    // Menu titles go by position, menues_[i] getting titel[i], so menues_ must keep its creation
    // order and hold no more than six menus.
    const int titel[] = {100, 160, 180, 150, 170, 199};
    for (int i = 0; i < menues_.size(); ++i)
        menues_[i]->setTitle(LadeText(titel[i]));
}

void frm_Diagramm::setDiagrammTitel(const QString& titel)
{
    chart_->setTitel(titel);
}

QString frm_Diagramm::hostCaption() const
{
    return unterfenster_->windowTitle();
}

void frm_Diagramm::hostToFront()
{
    mdi_.mdiBereich()->setActiveSubWindow(unterfenster_);
}

void frm_Diagramm::hostClose()
{
    schliessen();
}

void frm_Diagramm::mousePressEvent(QMouseEvent* e)
{
    hostToFront();
    QWidget::mousePressEvent(e);
}

void frm_Diagramm::letzteDateienZeigen(const QStringList& pfade)
{
    // The separator shows only with at least one path. value() yields an empty string past the
    // end, so with two paths entries 1 and 2 get them and entries 3 and 4 get empty strings.
    letzte_[0]->setVisible(!pfade.isEmpty());
    for (int k = 1; k <= 4; ++k)
        MDI::letzteDateiSetzen(letzte_[std::size_t(k)], pfade.value(k - 1));
}

void frm_Diagramm::setSchnittstellenMenue(bool aktiv)
{
    if (QAction* a = aktion(QStringLiteral("mnu_KSchnittstelle")))
        a->setEnabled(aktiv);
}

// The shell refreshes its own menus first; then three entries here copy the enabled state of the
// matching shell toolbar buttons, and the entry that removes labels is shown only while the chart
// has labels.
void frm_Diagramm::CheckMenues()
{
    mdi_.CheckMDIMenues();
    aktion("mnu_DNeuesDiagramm")->setEnabled(mdi_.toolbarKnopf(12)->isEnabled());
    aktion("mnu_MStart")->setEnabled(mdi_.toolbarKnopf(7)->isEnabled());
    aktion("mnu_MStop")->setEnabled(mdi_.toolbarKnopf(8)->isEnabled());
    aktion("mnu_DLabelsLoeschen")->setVisible(chart_->HasLabels());
}

void frm_Diagramm::aktivieren()
{
    // An unset Ladefehler counts as no error; a set true closes the window instead of activating
    // it.
    if (chart_->Ladefehler().value_or(false)) {
        schliessen();
        return;
    }
    mdi_.LetzteDateienAnzeigen();
    mdi_.KRVButtonsAus();
    mdi_.CheckSchnittstelle();
    // verwerfen and eventFilter turn this button off again when the window closes.
    mdi_.toolbarKnopf(3)->setEnabled(true);
    CheckMenues();
}

void frm_Diagramm::mnu_DDrucken_Click()
{
    // Nothing is printed while a readout runs.
    if (AusleseLaeuft)
        return;
    // The source windows in the order of their first curves.
    QList<DruckQuelle> quellen;
    QList<int16_t> gesehen;
    const auto& t = mdi_.tabellen();
    // Groups and series count from 1, and a group without a series count adds nothing. A series
    // without a source module gives 0. Each module is taken once, and only if its slot is taken
    // and holds a frm_TAVRO: series from modules 3, 3 and 5 yield the sources of 3 and 5 in that
    // order.
    for (int16_t g = 1; g <= chart_->NumGroups(); ++g)
        for (int16_t s = 1; s <= chart_->NumSeries(g).value_or(0); ++s) {
            const int16_t m = chart_->QuellModul(g, s).value_or(0);
            if (gesehen.contains(m) || !t.datenSlotBelegt(m))
                continue;
            gesehen << m;
            if (auto* f = dynamic_cast<frm_TAVRO*>(t.DatenFenster[std::size_t(m)]))
                quellen << f->druckQuelle();
        }
    // The dialog runs its own event loop, in which this window can be closed and deleted; selbst
    // tells whether it survived.
    QPointer<frm_Diagramm> selbst(this);
    frm_Print dlg(MyName(), quellen, chart_, unterfenster_->windowTitle() + QStringLiteral(": ") + LadeText(4), this);
    prompts().dialog(dlg);
    if (!selbst)
        return;
    // The chart was laid out for the page: back to the window's size.
    chart_->setGeometry(rect());
}

void frm_Diagramm::bildSpeichern()
{
    QPointer<frm_Diagramm> selbst(this);
    DateiDialog d;
    d.titel = LadeText(895);
    d.filter = LadeText(896);
    d.standardEndung = QStringLiteral("png");
    // The suggested name is the chart title, or the window title when the chart has none.
    d.dateiname = chart_->Titel().isEmpty() ? unterfenster_->windowTitle() : chart_->Titel();
    d.ueberschreibenFragen = true;
    const auto pfad = prompts().dateiSpeichern(d, this);
    if (!selbst || !pfad)
        return;
    QString ziel = *pfad;
    // Any suffix but png, svg or pdf gets .png added: plot.jpg becomes plot.jpg.png and Kurve
    // becomes Kurve.png.
    const QString endung = QFileInfo(ziel).suffix().toLower();
    if (endung != u"png" && endung != u"svg" && endung != u"pdf")
        ziel += QStringLiteral(".png");
    // Never onto an open data file.
    QStringList eingaben;
    const auto& t = mdi_.tabellen();
    // Only occupied data slots holding a frm_TAVRO with a file name add to the list.
    for (int s = 1; s <= t.letzterDatenSlot(); ++s)
        if (t.datenSlotBelegt(s))
            if (auto* f = dynamic_cast<frm_TAVRO*>(t.DatenFenster[std::size_t(s)]); f && !f->datensatz().Filename.isEmpty())
                eingaben << f->datensatz().Filename;
    AusgabeFehler grund = AusgabeFehler::Keiner;
    // Three failure reasons get their own text from ausgabeFehlerText; every other reason gets the
    // general message with the target path.
    if (!chart_->bildSchreiben(ziel, {}, eingaben, &grund))
        meldungZeigen(grund == AusgabeFehler::GleicheDatei || grund == AusgabeFehler::KeineDatei || grund == AusgabeFehler::Voll
                          ? ausgabeFehlerText(grund, ziel)
                          : LadeText(897).arg(ziel),
                      LadeText(895), Symbol::Fehler, this);
}

void frm_Diagramm::datenquellen(bool neu)
{
    // A new diagram asks for index 0, adding curves asks for this window's slot, and the dialog
    // opens modal here.
    frm_DiagrammOeffnen::zeigen(mdi_, neu, neu ? int16_t(0) : slot_, true);
}

bool frm_Diagramm::schliessen()
{
    // Returns true in every case, since verwerfen asks nothing.
    verwerfen();
    return true;
}

void frm_Diagramm::verwerfen()
{
    // Runs once: a second call, or the close event after the queued close, finds geschlossen_ set.
    if (geschlossen_)
        return;
    geschlossen_ = true;
    mdi_.toolbarKnopf(12)->setEnabled(false);
    mdi_.toolbarKnopf(3)->setEnabled(false);
    mdi_.DiagrammFensterGeschlossen(slot_);
    // Closed later: this may run inside one of the chart's own handlers.
    QMetaObject::invokeMethod(unterfenster_, &QMdiSubWindow::close, Qt::QueuedConnection);
    // Hidden at once so the window disappears before the queued close arrives.
    unterfenster_->hide();
}

bool frm_Diagramm::eventFilter(QObject* o, QEvent* e)
{
    // Handles a close that did not come through verwerfen with the same bookkeeping; after
    // verwerfen geschlossen_ is already set and this does nothing.
    if (o == unterfenster_ && e->type() == QEvent::Close && !geschlossen_) {
        geschlossen_ = true;
        mdi_.toolbarKnopf(12)->setEnabled(false);
        mdi_.toolbarKnopf(3)->setEnabled(false);
        mdi_.DiagrammFensterGeschlossen(slot_);
    }
    // The event is passed on, so the close itself still happens.
    return QWidget::eventFilter(o, e);
}

void diagrammAnbinden()
{
    // The chart's questions go through the program's prompt service.
    tavrochart::setPromptQuelle(&prompts);
    Anbindungen& a = anbindungen();
    // The shell makes diagram windows through this factory.
    a.diagrammFensterErzeugen = [](MDI& mdi, int16_t slot) -> DiagrammFensterIf* { return new frm_Diagramm(mdi, slot); };
    a.datenquellenDialog = [](bool modal) {
        // Without a main window the dialog hook does nothing; it always asks for a new diagram.
        if (MDI* mdi = hauptfenster())
            frm_DiagrammOeffnen::zeigen(*mdi, true, 0, modal);
    };
}

} // namespace ardanis
