/*
 * Implements the chart control's start-up, saved settings, simple property accessors, and the
 * adding, updating, appending and deleting of curves and data labels. Each curve lives twice in
 * step: its data in `plot_.gruppen` (one group per value axis) and its source record in the
 * `kurven_` slot at the same position, so every add and delete must change both alike. Time stamps
 * are `plot::Zeiten` handles that curves of one source share. Changes run with the plot batched so
 * the surface repaints once at the end. Some settings live on the object `Gemeinsam::instanz()`
 * returns rather than on the chart.
 */
#include "Diagram.h"

#include "ChartFlaeche.h"
#include "Gemeinsam.h"
#include "Hilfen.h"
#include "LaufzeitFehler.h"
#include "Prompts.h"
#include "Sonderwert.h"
#include "Zeitzone.h"
#include "frm_DiagrammLoeschen.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrochart {

namespace {
// From which value on a source's value is a gap: a data set's markers and
// error codes (the one rule for special values); other sources mark gaps
// with the hole value (anything above 1e307).
double lochAb(int16_t formart)
{
    // Format 0 uses the library's special-value threshold. Any other format uses the next double
    // above 1e307, so 1e307 itself is still a value and only larger numbers, such as the 1e308
    // "none" marker, count as gaps.
    return formart == 0 ? ardanis::kSonderwertAb : std::nextafter(1e307, HUGE_VAL);
}

// Read only by VersionString: with these numbers it returns "tavrochart.so V1.1.1".
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 1;

// Maps a group number to an array index: 2 gives 1, and every other value (1, 0 or an invalid
// number) gives 0, the left axis slot.
std::size_t gi(int g)
{
    return g == 2 ? 1 : 0;
}

// The date separator of the system's short date format, "." without one.
QString datumsTrenner()
{
    // Takes the first character that is neither a letter, a digit nor a quote. For example,
    // "dd.MM.yy" gives "." and "M/d/yy" gives "/". A format made only of letters falls through to
    // the "." default.
    const QString f = QLocale().dateFormat(QLocale::ShortFormat);
    for (const QChar c : f)
        if (!c.isLetterOrNumber() && c != u'\'')
            return QString(c).left(100);
    return QStringLiteral(".");
}
} // namespace

// All construction work is in startup, which builds the widgets before it reads any settings.
Diagram::Diagram(QWidget* parent) : QWidget(parent)
{
    startup();
}

// Saving is skipped when setEinstellungenSichern(false) was called, which leaves the settings
// store as it was.
Diagram::~Diagram()
{
    if (sichern_)
        einstellungenSpeichern();
}

// Builds the widgets first, outside the try block, so that zeigerAktualisieren and layoutNeu at
// the end always find them. Loading errors are reported and recorded in ladefehler_; they never
// abort construction.
void Diagram::startup()
{
    Beschaeftigt busy;
    Zeitzone::InitTimeZone();
    timebase_ = 0;
    tRangeCount_ = 1;
    tRangeUnit_ = 0;
    ladefehler_ = false;
    Gemeinsam& gm = Gemeinsam::instanz();
    // These grid and time settings are reset on the Gemeinsam instance, not on this chart.
    gm.Grid_Tauto = gm.Grid_Y1auto = gm.Grid_Y2auto = true;
    gm.T_Grid_Count = gm.Y1_Grid_Count = gm.Y2_Grid_Count = 1;
    gm.T_Grid_Unit = 0;

    // The frame: tool bar, surface, scroll bars, status bar.
    toolbar_ = new QToolBar(this);
    toolbar_->setIconSize(QSize(20, 20));
    // Must come before the settings block, which looks up and dereferences the tool bar actions by
    // key through knopf.
    toolbarBauen();
    chart_ = new ChartFlaeche(*this);
    scrT_ = new QScrollBar(Qt::Horizontal, this);
    scrY1_ = new QScrollBar(Qt::Vertical, this);
    scrY2_ = new QScrollBar(Qt::Vertical, this);
    // The value bars hold the bottom of the data at 0 and the top at their
    // largest value, so that the thumb sits where the window sits.
    scrY1_->setInvertedAppearance(true);
    scrY2_->setInvertedAppearance(true);
    scrY1_->setInvertedControls(false);
    scrY2_->setInvertedControls(false);
    connect(scrT_, &QScrollBar::valueChanged, this, [this](int v) { scrollT(v); });
    connect(scrY1_, &QScrollBar::valueChanged, this, [this](int v) { scrollY(1, v); });
    connect(scrY2_, &QScrollBar::valueChanged, this, [this](int v) { scrollY(2, v); });
    statusBar_ = new QWidget(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    // Five panels, named Panel1 to Panel5; SetLanguage gives them their tooltips.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(statusBar_);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
    }
    setMinimumSize(60, 60);
    resize(453, 341);

    // Filled by LoadChartSettings with the failing key, then shown in the LaufzeitFehler message.
    QString wo; // the key that failed
    try {
        // Nothing reacts to the mouse or keys on its own: the control handles
        // all input on the chart itself.
        gm.DateSeparator = datumsTrenner();
        ChartWerte w;
        LoadChartSettings(w, &wo);
        cursorOn_ = w.cursor;
        plot_.legendeSichtbar = w.legende;
        symbolsOn_ = w.symbole;
        gemerkt_ = w.gemerkt;
        tRangeUnit_ = int16_t(w.T_Range_Unit);
        // Clamped before narrowing, so a stored 40000 becomes 32767 instead of wrapping to a
        // negative count.
        tRangeCount_ = int16_t(std::clamp(w.T_Range_Count, -32768, 32767));
        // Clamps to 0..kFolgenHoechstens and checks the matching entry of the Follow menu.
        folgeMinutenSetzen(w.Follow_Minutes);
        knopf(QStringLiteral("Cursor"))->setChecked(cursorOn_);
        knopf(QStringLiteral("Legend"))->setChecked(plot_.legendeSichtbar);
        knopf(QStringLiteral("Symbols"))->setChecked(symbolsOn_);
        // Taken from the button's state, not from the settings store.
        zoomOnY2_ = knopf(QStringLiteral("ZoomY2"))->isChecked();
        // With symbols on, each curve gets its remembered form; for example, group 2, curve 3
        // reads gemerkt_[1][2]. With symbols off, every curve gets form 1.
        for (int g = 1; g <= 2; ++g)
            for (int s = 1; s <= plot::kKurvenProGruppe; ++s)
                plot_.gruppe(g).symbole[std::size_t(s - 1)].form = symbolsOn_ ? gemerkt_[gi(g)][std::size_t(s - 1)] : 1;
        // Runs after the forms are set, because stileAnwenden sets colours, sizes and lines but
        // leaves the symbol form alone.
        stileAnwenden();
        plot_.gruppen[0].kurven.clear();
        plot_.gruppen[1].kurven.clear();
        rubberBand_ = {-1, -1, -1, -1};
        level_ = 0;
        showToolbar_ = true;
        // No scroll bars show and Zoom Y2 stays disabled until data arrives; SeriesDelete disables
        // the button again once a single group is left.
        scrT_->hide();
        scrY1_->hide();
        scrY2_->hide();
        knopf(QStringLiteral("ZoomY2"))->setEnabled(false);
    } catch (const ardanis::LaufzeitFehler& f) {
        // The chart stays usable as far as it got.
        ladefehler_ = true;
        ardanis::Meldung m {QStringLiteral("Error ") + QString::number(f.nummer()) + QStringLiteral(": ") + wo,
                            QStringLiteral("Diagram Initialize"), ardanis::Symbol::Warnung, ardanis::Knoepfe::Ok};
        dienst().meldung(m, this);
    } catch (const std::exception&) {
        ladefehler_ = true;
        ardanis::Meldung m {QStringLiteral("Error ") + QString::number(ardanis::fehler::Anwendungsfehler),
                            QStringLiteral("Diagram Initialize"), ardanis::Symbol::Warnung, ardanis::Knoepfe::Ok};
        dienst().meldung(m, this);
    }
    zeigerAktualisieren();
    layoutNeu();
}

// Copies, for every group and curve slot, the line pattern, colour and width and the symbol colour
// and size from the shared style. Both value axes take the same gitterY setting. The const_cast is
// needed because stil is reached through a const reference.
void Diagram::stileAnwenden()
{
    const Gemeinsam& gm = Gemeinsam::instanz();
    for (int g = 1; g <= 2; ++g)
        for (int s = 1; s <= plot::kKurvenProGruppe; ++s) {
            const KurvenStil& k = const_cast<Gemeinsam&>(gm).stil(g, s);
            auto& l = plot_.gruppe(g).linien[std::size_t(s - 1)];
            l = {k.linienMuster, k.linienFarbe, k.linienBreite};
            auto& sy = plot_.gruppe(g).symbole[std::size_t(s - 1)];
            sy.farbe = k.symbolFarbe;
            sy.groesse = k.symbolGroesse;
        }
    plot_.x.gitter = gm.gitterX;
    plot_.y.gitter = gm.gitterY;
    plot_.y2.gitter = gm.gitterY;
}

// Writes back exactly the fields startup reads from ChartWerte, including any follow-minutes or
// fixed-period changes made since.
void Diagram::einstellungenSpeichern()
{
    ChartWerte w;
    w.cursor = cursorOn_;
    w.legende = plot_.legendeSichtbar;
    w.symbole = symbolsOn_;
    w.gemerkt = gemerkt_;
    w.T_Range_Unit = tRangeUnit_;
    w.T_Range_Count = tRangeCount_;
    w.Follow_Minutes = folgeMinuten_;
    SaveChartSettings(w);
}

// ---------------------------------------------------------------- simple members

QString Diagram::caption() const
{
    // With a host, its caption; otherwise the title of the chart's top-level window.
    if (host_)
        return host_->hostCaption();
    return window()->windowTitle();
}

// Leaving batched mode repaints once, which catches up on every neuZeichnen that was skipped
// meanwhile. The chart_ check covers calls made before the surface exists.
void Diagram::setIsBatched(bool v)
{
    plot_.gebuendelt = v;
    if (!v && chart_)
        chart_->update();
}

void Diagram::neuZeichnen()
{
    if (!plot_.gebuendelt)
        chart_->update();
}

int16_t Diagram::LabelCount() const
{
    // Capped at 32767 so the int16 result cannot wrap when there are many labels.
    return int16_t(std::min<std::size_t>(plot_.beschriftungen.size(), 32767));
}

QString Diagram::LabelText(int16_t i) const
{
    // Label indices are 1-based; an index out of range gives an empty text here and 0 in the
    // accessors below.
    return i >= 1 && i <= LabelCount() ? plot_.beschriftungen[std::size_t(i - 1)].text : QString();
}

int16_t Diagram::LabelGroup(int16_t i) const
{
    return i >= 1 && i <= LabelCount() ? int16_t(plot_.beschriftungen[std::size_t(i - 1)].gruppe) : 0;
}

int16_t Diagram::LabelSeries(int16_t i) const
{
    return i >= 1 && i <= LabelCount() ? int16_t(plot_.beschriftungen[std::size_t(i - 1)].kurve) : 0;
}

int32_t Diagram::LabelPoint(int16_t i) const
{
    return i >= 1 && i <= LabelCount() ? plot_.beschriftungen[std::size_t(i - 1)].punkt : 0;
}

bool Diagram::Grid_Tauto() const { return Gemeinsam::instanz().Grid_Tauto; }
void Diagram::setGrid_Tauto(bool v) { Gemeinsam::instanz().Grid_Tauto = v; }
bool Diagram::Grid_Y1auto() const { return Gemeinsam::instanz().Grid_Y1auto; }
void Diagram::setGrid_Y1auto(bool v) { Gemeinsam::instanz().Grid_Y1auto = v; }
bool Diagram::Grid_Y2auto() const { return Gemeinsam::instanz().Grid_Y2auto; }
void Diagram::setGrid_Y2auto(bool v) { Gemeinsam::instanz().Grid_Y2auto = v; }
bool Diagram::TimeZoneDeactivated() const { return Zeitzone::TimeZoneDeactivated; }
void Diagram::setTimeZoneDeactivated(bool v) { Zeitzone::TimeZoneDeactivated = v; }

// Values outside 0..3 are ignored and the old time base is kept.
void Diagram::setTimebase(int16_t v)
{
    if (v >= 0 && v <= 3)
        timebase_ = v;
}

// nullopt only for a bad group or index. A slot inside kKurvenProGruppe but past the last curve
// returns its default record, whose module is 0.
std::optional<int16_t> Diagram::QuellModul(int16_t g, int16_t k) const
{
    if ((g != 1 && g != 2) || k < 1 || k > plot::kKurvenProGruppe)
        return std::nullopt;
    return kurven_[gi(g)][std::size_t(k - 1)].QuellModul;
}

std::optional<int16_t> Diagram::QuellKanal(int16_t g, int16_t k) const
{
    if ((g != 1 && g != 2) || k < 1 || k > plot::kKurvenProGruppe)
        return std::nullopt;
    return kurven_[gi(g)][std::size_t(k - 1)].QuellKanal;
}

std::optional<int16_t> Diagram::QuellFormart(int16_t g, int16_t k) const
{
    if ((g != 1 && g != 2) || k < 1 || k > plot::kKurvenProGruppe)
        return std::nullopt;
    return kurven_[gi(g)][std::size_t(k - 1)].QuellFormart;
}

std::optional<double> Diagram::DatenTmax() const { return plot_.datenX().second; }
std::optional<double> Diagram::DatenTmin() const { return plot_.datenX().first; }
std::optional<double> Diagram::AnsichtTmin() const { return plot_.x.ansichtMin; }
std::optional<double> Diagram::AnsichtTmax() const { return plot_.x.ansichtMax; }

// Any axis number other than 2 means the left axis. The top margin is added: for example, data
// topping at 50 with margin 1 gives 51.
std::optional<double> Diagram::DatenYmax(int16_t a) const
{
    const int g = a == 2 ? 2 : 1;
    return plot_.datenY(g).second + randOben_[gi(g)];
}

std::optional<double> Diagram::DatenYmin(int16_t a) const
{
    const int g = a == 2 ? 2 : 1;
    return plot_.datenY(g).first - randUnten_[gi(g)];
}

std::optional<double> Diagram::AnsichtYmin(int16_t a) const
{
    if (a != 1 && a != 2)
        return std::nullopt;
    return plot_.wertAchse(a).ansichtMin;
}

std::optional<double> Diagram::AnsichtYmax(int16_t a) const
{
    if (a != 1 && a != 2)
        return std::nullopt;
    return plot_.wertAchse(a).ansichtMax;
}

// An exact double comparison; a view taken from datenX itself compares equal.
bool Diagram::ZoomedX() const
{
    const auto [lo, hi] = plot_.datenX();
    return plot_.x.ansichtMin != lo || plot_.x.ansichtMax != hi;
}

// Counts the groups that hold curves, from 0 to 2.
int16_t Diagram::NumGroups() const
{
    return int16_t((plot_.gruppen[0].kurven.empty() ? 0 : 1) + (plot_.gruppen[1].kurven.empty() ? 0 : 1));
}

// An invalid index gives 0 curves, not nullopt.
std::optional<int32_t> Diagram::NumSeries(int16_t i) const
{
    if (i != 1 && i != 2)
        return 0;
    return int32_t(plot_.gruppe(i).kurven.size());
}

// The argument is ignored: one zoom level covers all axes.
int16_t Diagram::CurrentZoomLevel(int16_t) const
{
    return level_;
}

QString Diagram::Titel() const
{
    return plot_.titel;
}

// The title takes room above the plot, so the plot rectangle is recomputed before the repaint.
void Diagram::setTitel(const QString& t)
{
    plot_.titel = t;
    plotRectNeu();
    neuZeichnen();
}

// The layout is redone only when the visibility really changes.
void Diagram::setShowToolbar(bool v)
{
    const bool alt = showToolbar_;
    showToolbar_ = v;
    if (alt != v)
        layoutNeu();
}

// A revision of 0 is left out, giving for example "V1.1".
QString Diagram::VersionString() const
{
    QString v = QStringLiteral("tavrochart.so V%1.%2").arg(kVersionMajor).arg(kVersionMinor);
    if (kVersionRevision != 0)
        v += u'.' + QString::number(kVersionRevision);
    return v;
}

// The unit codes are read by ansichtNachfuehren: 0 minutes, 1 hours, 2 days, any other value 30
// days.
void Diagram::setFixedPeriod(bool an, int unit, int count)
{
    fixedPeriod_ = an;
    tRangeUnit_ = int16_t(unit);
    tRangeCount_ = int16_t(count);
}

// selbst is checked after the prompt returns: if the chart was destroyed meanwhile, nothing
// touches it. A cancelled or empty answer keeps the old title.
void Diagram::Rename()
{
    QPointer<Diagram> selbst(this);
    const auto antwort = dienst().eingabe(Text(200), caption(), Titel(), this);
    if (!selbst)
        return;
    if (antwort && !antwort->isEmpty())
        setTitel(*antwort);
}

// Stores the language code, then re-reads every tooltip with Text(n); a key with no action is
// skipped. Follow-menu entries are renamed by their minute value, 0 taking the "all" text. The
// panels take texts 100, 102, 101, 103 and 104 in panel order.
void Diagram::SetLanguage(int16_t lan)
{
    Gemeinsam::instanz().LanCode = lan;
    const std::pair<const char*, int> tips[] = {{"Settings", 1}, {"ZoomAll", 2}, {"ZoomY1", 3}, {"ZoomY2", 4},
                                                {"ZoomBack", 5}, {"Name", 6}, {"Cursor", 7}, {"Legend", 8},
                                                {"Symbols", 9}, {"Add", 10}, {"Remove", 11}, {"LabelAdd", 15},
                                                {"LabelRemove", 16}, {"Follow", 17}};
    for (const auto& [key, n] : tips)
        if (QAction* a = knopf(QLatin1String(key)))
            a->setToolTip(Text(n));
    if (QAction* a = knopf(QStringLiteral("Follow")); a && a->menu())
        for (QAction* m : a->menu()->actions()) {
            const int minuten = m->data().toInt();
            m->setText(minuten == 0 ? Text(18) : Text(19).arg(minuten));
        }
    const int panelTexte[] = {100, 102, 101, 103, 104};
    for (std::size_t i = 0; i < panels_.size(); ++i)
        panels_[i]->setToolTip(Text(panelTexte[i]));
}

// ---------------------------------------------------------------- series

bool Diagram::SeriesAdd(const QString& caption, int16_t formart, int16_t index, int16_t kanal, int32_t n,
                        std::span<const double> X, std::span<const double> y, const QString& unit,
                        const QString& messart, bool alarm, double amin, double amax, int16_t nachkomma)
{
    // A count below 1, or spans shorter than n, is refused silently with false.
    if (n < 1 || X.size() < std::size_t(n) || y.size() < std::size_t(n))
        return false;
    // Curves of one source share one copy of its time stamps.
    plot::Zeiten zeiten;
    // Looks for an existing curve whose n stamps are byte-equal to X and reuses its shared series,
    // so that, for example, two channels of a source with the same 1000 stamps hold one copy. The
    // first match wins.
    for (const auto& gr : plot_.gruppen)
        for (const auto& k : gr.kurven)
            if (!zeiten && k->size() == std::size_t(n) && k->zeiten()->size() == std::size_t(n)
                && std::memcmp(k->x(), X.data(), std::size_t(n) * sizeof(double)) == 0)
                zeiten = k->zeiten();
    // When nothing matched, the first n stamps are copied into a new series.
    if (!zeiten)
        zeiten = plot::zeitenAus(std::vector<double>(X.begin(), X.begin() + n));
    return kurveHinzufuegen(caption, formart, index, kanal, n, std::move(zeiten), y, unit, messart, alarm, amin, amax, nachkomma);
}

bool Diagram::SeriesAdd(const QString& caption, int16_t formart, int16_t index, int16_t kanal, int32_t n,
                        const plot::Zeiten& X, std::span<const double> y, const QString& unit,
                        const QString& messart, bool alarm, double amin, double amax, int16_t nachkomma)
{
    // A null X is refused like short spans. When X has exactly n stamps, or grows, the handle
    // itself is used.
    if (n < 1 || !X || X->size() < std::size_t(n) || y.size() < std::size_t(n))
        return false;
    plot::Zeiten zeiten = X;
    // The first n, shared; a growing series may move its stamps, so its
    // curves hold it itself (each reads as many stamps as it has values).
    if (X->size() != std::size_t(n) && !X->waechst())
        zeiten = std::make_shared<const plot::ZeitReihe>(X->data(), std::size_t(n), X);
    return kurveHinzufuegen(caption, formart, index, kanal, n, std::move(zeiten), y, unit, messart, alarm, amin, amax, nachkomma);
}

// Works in a fixed order: pick the axis group, refuse duplicates, check capacity, build the curve,
// then fill the record and refresh axes, legend and buttons. The caller's batched state is
// restored on every exit.
bool Diagram::kurveHinzufuegen(const QString& caption, int16_t formart, int16_t index, int16_t kanal, int32_t n,
                               plot::Zeiten x, std::span<const double> y, const QString& unit,
                               const QString& messart, bool alarm, double amin, double amax, int16_t nachkomma)
{
    // The rejection message can outlive the chart, so the batched state is restored only if selbst
    // is still set.
    QPointer<Diagram> selbst(this);
    const bool batch = IsBatched();
    setIsBatched(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor, shows text `text` with the source caption and kind of measurement, and
    // returns false for the caller to pass on.
    const auto ablehnen = [&](int text, ardanis::Symbol symbol) {
        QApplication::restoreOverrideCursor();
        ardanis::Meldung m {Text(text) + caption + u' ' + messart, this->caption(), symbol, ardanis::Knoepfe::Ok};
        dienst().meldung(m, this);
        if (selbst)
            setIsBatched(batch);
        return false;
    };
    const int numGroups = NumGroups();
    const int g = zielGruppe(numGroups, unit, axisUnit_[0], axisUnit_[1]);
    // Group 0 from zielGruppe means the unit fits no axis, which is refused with text 500.
    if (g == 0)
        return ablehnen(500, ardanis::Symbol::Warnung);
    // While there are fewer than two groups, a curve for the left axis names it and hides the
    // right axis. The first curve of group 2 names the right axis and shows it.
    if (g == 1 && numGroups < 2) {
        plot_.y.titel = unit;
        plot_.y2.sichtbar = false;
    } else if (g == 2 && numGroups <= 1) {
        plot_.y2.titel = unit;
        plot_.y2.sichtbar = true;
    }
    // A record with module 0 was detached by QuelleLoesen and never counts as a duplicate. Only
    // the first and last stamps are compared, so the same channel over 08:00 to 09:00 is refused
    // again, while 08:00 to 10:00 is accepted.
    for (int gr = 1; gr <= numGroups; ++gr) {
        const auto& kurven = plot_.gruppe(gr).kurven;
        for (std::size_t s = 0; s < kurven.size(); ++s) {
            const CurveRecord& r = kurven_[gi(gr)][s];
            const plot::Kurve& k = *kurven[s];
            // The same channel of the same source over the same time range;
            // captions and names may repeat, a source that went away is none.
            if (r.QuellModul != 0 && r.QuellFormart == formart && r.QuellModul == index && r.QuellKanal == kanal
                && k.size() > 0 && k.x()[0] == (*x)[0] && k.x()[k.size() - 1] == (*x)[std::size_t(n - 1)])
                return ablehnen(501, ardanis::Symbol::Information);
        }
    }
    auto& gruppe = plot_.gruppe(g);
    // Each axis group holds at most kKurvenProGruppe curves; one more is refused with text 502.
    if (gruppe.kurven.size() >= std::size_t(plot::kKurvenProGruppe))
        return ablehnen(502, ardanis::Symbol::Warnung);
    std::shared_ptr<plot::Kurve> kurve;
    // Only bad_alloc is caught: the cursor and batched state are restored and false is returned
    // without a message.
    try {
        // Finds by pointer identity, not by content, the last curve already holding this very
        // stamp series.
        const plot::Kurve* gleich = nullptr;
        for (const auto& gr : plot_.gruppen)
            for (const auto& k : gr.kurven)
                if (k->zeiten() == x)
                    gleich = k.get();
        kurve = std::make_shared<plot::Kurve>(std::move(x), y.data(), std::size_t(n), gleich, lochAb(formart));
    } catch (const std::bad_alloc&) {
        QApplication::restoreOverrideCursor();
        setIsBatched(batch);
        return false;
    }
    // d is the new curve's 1-based position. For example, a group with 2 curves gives d = 3 and
    // record slot 2, which is reset first so nothing of an earlier curve survives.
    const int d = int(gruppe.kurven.size()) + 1;
    gruppe.kurven.push_back(std::move(kurve));
    CurveRecord& r = kurven_[gi(g)][std::size_t(d - 1)];
    r = CurveRecord {};
    // The legend reads "caption: messart [unit]".
    r.LegendText = caption + QStringLiteral(": ") + messart + QStringLiteral(" [") + unit + u']';
    gruppe.legende.append(r.LegendText);
    r.Messart = messart;
    r.QuellModulCaption = caption;
    r.QuellFormart = formart;
    r.QuellModul = index;
    r.QuellKanal = kanal;
    r.Alarm = alarm;
    r.AlarmMin = amin;
    r.AlarmMax = amax;
    r.Nachkommastellen = nachkomma;
    axisUnit_[gi(g)] = unit;
    // A new curve takes the style's symbol form, not gemerkt_ as at start-up; with symbols off it
    // gets form 1.
    gruppe.symbole[std::size_t(d - 1)].form = symbolsOn_ ? Gemeinsam::instanz().stil(g, d).symbolForm : 1;
    // The right axis grid is set only once both axes carry curves.
    if (NumGroups() == 2)
        SetY2Grid();
    SetTimeLabels();
    legendenTexte();
    plotRectNeu();
    folgenKnopfAktualisieren();
    QApplication::restoreOverrideCursor();
    setIsBatched(batch);
    return true;
}

// A module number of 0 takes these curves out of the duplicate check, and a later source with
// their old module number no longer matches them.
void Diagram::QuelleLoesen(int16_t formart, int16_t modul)
{
    for (auto& gruppe : kurven_)
        for (CurveRecord& r : gruppe)
            if (r.QuellFormart == formart && r.QuellModul == modul)
                r.QuellModul = 0;
}

bool Diagram::SeriesUpdate(int16_t formart, int16_t modul, int16_t index, int32_t n, std::span<const double> X,
                           std::span<const std::span<const double>> Y)
{
    // n may be 0; index is the 1-based channel into Y, and its column must hold at least n values.
    if (n < 0 || X.size() < std::size_t(n) || index < 1 || std::size_t(index) > Y.size()
        || Y[std::size_t(index - 1)].size() < std::size_t(n))
        return false;
    const auto werte = Y[std::size_t(index - 1)];
    plot::Zeiten zeiten;
    // Matching curves are replaced whole. The stamps are copied once, on the first match, and
    // shared by all replacements. Each replacement ends unbatched, which repaints whatever the
    // caller's batched state was.
    const bool getroffen = kurvenDerQuelle(formart, modul, index, [&](std::shared_ptr<plot::Kurve>& k) {
        if (!zeiten)
            zeiten = plot::zeitenAus(std::vector<double>(X.begin(), X.begin() + n));
        setIsBatched(true);
        k = std::make_shared<plot::Kurve>(zeiten, werte.data(), std::size_t(n), nullptr, lochAb(formart));
        setIsBatched(false);
    });
    // The view follows the new data only when some curve matched.
    if (getroffen) {
        folgenKnopfAktualisieren();
        ansichtNachfuehren();
    }
    return false;
}

bool Diagram::kurvenDerQuelle(int16_t formart, int16_t modul, int16_t kanal,
                              const std::function<void(std::shared_ptr<plot::Kurve>&)>& tun)
{
    // The shared_ptr slot is passed by reference so that `tun` can swap in a new curve in place.
    // Both groups are searched, so a channel shown on two axes is handled twice.
    bool getroffen = false;
    for (int g = 1; g <= 2; ++g) {
        auto& gruppe = plot_.gruppe(g);
        for (std::size_t s = 0; s < gruppe.kurven.size(); ++s) {
            const CurveRecord& r = kurven_[gi(g)][s];
            if (r.QuellModul != modul || r.QuellKanal != kanal || r.QuellFormart != formart)
                continue;
            getroffen = true;
            tun(gruppe.kurven[s]);
        }
    }
    return getroffen;
}

bool Diagram::SeriesAppend(int16_t formart, int16_t modul, int16_t index, const plot::Zeiten& X,
                           std::span<const std::span<const double>> Y)
{
    // A null X, a bad channel, or a column shorter than the stamps is refused.
    if (!X || index < 1 || std::size_t(index) > Y.size() || Y[std::size_t(index - 1)].size() < X->size())
        return false;
    const auto werte = Y[std::size_t(index - 1)];
    const std::size_t n = X->size();
    const bool getroffen = kurvenDerQuelle(formart, modul, index, [&](std::shared_ptr<plot::Kurve>& k) {
        // When a curve already follows X and is no longer than it, only the missing tail is
        // appended. For example, a curve of 120 values with X now at 150 stamps gets values 120 to
        // 149. Any other curve is rebuilt over all n.
        if (k->zeiten() == X && k->size() <= n) {
            k->anhaengen(werte.data() + k->size(), n - k->size(), lochAb(formart));
            return;
        }
        setIsBatched(true);
        k = std::make_shared<plot::Kurve>(X, werte.data(), n, nullptr, lochAb(formart));
        setIsBatched(false);
    });
    if (getroffen) {
        folgenKnopfAktualisieren();
        // A following chart moves its view. Otherwise it only repaints, keeping the user's zoom.
        if (folgt_)
            laufendNachfuehren();
        else
            update();
    }
    return getroffen;
}

void Diagram::laufendNachfuehren()
{
    // Level 0 holds all the data, so that the scroll bars and Zoom Back
    // reach back over the whole source; the last minutes are one level above.
    ZoomAll();
    // With 0 minutes, all the data stays in view at level 0.
    if (folgeMinuten_ <= 0)
        return;
    const auto [t0, t1] = plot_.datenX();
    // Time is counted in days, so minutes divide by 1440. For example, 10 minutes before t1 =
    // 45000.5 gives 45000.5 - 0.00694.
    const double von = t1 - folgeMinuten_ / 1440.0;
    // When the window would start at or before the first record, or is not a number, the view
    // keeps all the data.
    if (!(von > t0))
        return;
    // The first index is 0 for the minimum and 1 for the maximum, the second is the level. Level 1
    // gets the narrowed time range, while each value axis copies its level-0 range, so only time
    // is zoomed.
    stack_.T[0][1] = von;
    stack_.T[1][1] = t1;
    for (int g = 1; g <= 2; ++g) {
        auto& w = stack_.wert(g);
        w[0][1] = w[0][0];
        w[1][1] = w[1][0];
    }
    // The right axis is zoomed and its grid set before the left axis and time labels.
    pSetZoom(2, 1);
    SetY2Grid();
    pSetZoom(1, 1);
    SetTimeLabels();
}

const std::array<int, 6>& Diagram::folgeWahlen()
{
    // Static, so every chart offers the same choices.
    static const std::array<int, 6> wahlen {0, 1, 5, 10, 30, 60};
    return wahlen;
}

void Diagram::folgenSetzen(bool an)
{
    folgt_ = an;
    if (QAction* a = knopf(QStringLiteral("Follow")))
        a->setChecked(an);
}

void Diagram::folgeMinutenSetzen(int minuten)
{
    // Out-of-range minutes are clamped, and only the menu entry with the matching value stays
    // checked.
    folgeMinuten_ = std::clamp(minuten, 0, kFolgenHoechstens);
    if (QAction* a = knopf(QStringLiteral("Follow")); a && a->menu())
        for (QAction* m : a->menu()->actions())
            m->setChecked(m->data().toInt() == folgeMinuten_);
}

void Diagram::folgenKnopfAktualisieren()
{
    QAction* a = knopf(QStringLiteral("Follow"));
    if (!a)
        return;
    // The button is usable while any curve's stamps grow; otherwise it is disabled.
    bool waechst = false;
    for (const auto& gruppe : plot_.gruppen)
        for (const auto& k : gruppe.kurven)
            waechst = waechst || (k->zeiten() && k->zeiten()->waechst());
    a->setEnabled(waechst);
}

std::shared_ptr<plot::ZeitReihe> Diagram::wachsendeZeiten()
{
    return plot::ZeitReihe::wachsend();
}

void Diagram::zeitenAnhaengen(plot::ZeitReihe& zeiten, const double* t, std::size_t n)
{
    zeiten.anhaengen(t, n);
}

void Diagram::ansichtNachfuehren()
{
    // With a fixed period, the window ends at the last record and spans count times the unit, in
    // days. For example, unit 1 with count 6 gives 0.25 days. The value ranges stay as they are.
    if (fixedPeriod_) {
        double tmax = plot_.datenX().second;
        const double einheit = tRangeUnit_ == 0 ? 1.0 / 1440 : tRangeUnit_ == 1 ? 1.0 / 24 : tRangeUnit_ == 2 ? 1.0 : 30.0;
        double tmin = tmax - tRangeCount_ * einheit;
        zoomExplizitIntern(0, tmin, tmax, plot_.y.ansichtMin, plot_.y.ansichtMax, false);
    } else if (level_ > 0) {
        ZoomXall();
    } else {
        ZoomAll();
    }
}

// Moves only the record; the caller removes the plot curve itself.
void Diagram::kurveVerschieben(int g, int von, int nach)
{
    kurven_[gi(g)][std::size_t(nach - 1)] = kurven_[gi(g)][std::size_t(von - 1)];
}

bool Diagram::SeriesDelete(int16_t g, int16_t k)
{
    // Refreshes the label and follow buttons and reports whether any curve is left. It also serves
    // as the result for invalid arguments and a cancelled confirmation.
    const auto ende = [this]() {
        if (QAction* a = knopf(QStringLiteral("LabelRemove")))
            a->setEnabled(HasLabels());
        folgenKnopfAktualisieren();
        return !plot_.gruppen[0].kurven.empty() || !plot_.gruppen[1].kurven.empty();
    };
    if ((g != 1 && g != 2) || k < 1 || std::size_t(k) > plot_.gruppe(g).kurven.size())
        return ende();
    // Labels name their group and series by number, which a deletion shifts, so the user must
    // confirm; then every label is dropped.
    if (HasLabels()) {
        QPointer<Diagram> selbst(this);
        ardanis::Meldung m {Text(512), Text(201), ardanis::Symbol::Information, ardanis::Knoepfe::OkAbbrechen};
        const ardanis::Antwort a = dienst().meldung(m, this);
        if (!selbst)
            return false;
        if (a != ardanis::Antwort::Ok)
            return ende();
    }
    plot_.beschriftungen.clear();
    Beschaeftigt busy;
    setIsBatched(true);
    const int n = NumGroups();
    // Saved before the deletion so that, if the left axis empties, it can take over the right
    // axis's view.
    const double y2min = plot_.y2.ansichtMin, y2max = plot_.y2.ansichtMax;
    auto& gruppe = plot_.gruppe(g);
    const int anzahl = int(gruppe.kurven.size());
    // Records after k move down by one. For example, with 4 curves and k = 2: slot 2 takes 3, slot
    // 3 takes 4, and slot 4 is cleared.
    for (int i = k; i < anzahl; ++i)
        kurveVerschieben(g, i + 1, i);
    kurven_[gi(g)][std::size_t(anzahl - 1)] = CurveRecord {};
    gruppe.kurven.erase(gruppe.kurven.begin() + (k - 1));
    gruppe.legende.removeAt(k - 1);
    // Only an unzoomed view is reset to all the data; a zoomed view is kept.
    if (level_ == 0)
        ZoomAll();
    // Going from two groups to one: if the left axis emptied, the right group's curves, unit,
    // legend, records and view move to it. Either way the right axis, its scroll bar and Zoom Y2
    // go away.
    if (n == 2 && NumGroups() == 1) {
        if (plot_.gruppen[0].kurven.empty()) {
            axisUnit_[0] = axisUnit_[1];
            plot_.gruppen[0].kurven = std::move(plot_.gruppen[1].kurven);
            plot_.gruppen[1].kurven.clear();
            plot_.gruppen[0].legende = plot_.gruppen[1].legende;
            plot_.gruppen[1].legende.clear();
            for (std::size_t s = 0; s < kurven_[0].size(); ++s) {
                kurven_[0][s] = kurven_[1][s];
                kurven_[1][s] = CurveRecord {};
            }
            plot_.y.ansichtMin = y2min;
            plot_.y.ansichtMax = y2max;
            plot_.y.titel = axisUnit_[0];
        }
        plot_.y2.sichtbar = false;
        scrY2_->hide();
        knopf(QStringLiteral("ZoomY2"))->setEnabled(false);
    }
    // The legend's size changes with its entries, so the layout is redone while it is visible.
    if (plot_.legendeSichtbar)
        layoutNeu();
    legendenTexte();
    plotRectNeu();
    setIsBatched(false);
    return ende();
}

void Diagram::Delete()
{
    QPointer<Diagram> selbst(this);
    frm_DiagrammLoeschen dlg(this);
    // Entries read "caption messart", the same text matched below after the dialog.
    for (int g = 1; g <= 2; ++g) {
        QStringList eintraege;
        for (std::size_t s = 0; s < plot_.gruppe(g).kurven.size(); ++s)
            eintraege << kurven_[gi(g)][s].QuellModulCaption + u' ' + kurven_[gi(g)][s].Messart;
        dlg.liste(g, plot_.wertAchse(g).titel, eintraege);
    }
    dlg.anordnen();
    const int r = dienst().dialog(dlg);
    if (!selbst)
        return;
    if (r == QDialog::Accepted) {
        for (int liste = 1; liste <= 2; ++liste) {
            for (const QString& eintrag : dlg.gewaehlt(liste)) {
                // Right-axis curves are on the left axis once it was emptied.
                const int g = (liste == 2 && NumGroups() == 1) ? 1 : liste;
                const auto& kurven = plot_.gruppe(g).kurven;
                for (std::size_t s = 0; s < kurven.size(); ++s) {
                    // Only the first curve whose text matches is deleted for each chosen entry.
                    if (kurven_[gi(g)][s].QuellModulCaption + u' ' + kurven_[gi(g)][s].Messart == eintrag) {
                        SeriesDelete(int16_t(g), int16_t(s + 1));
                        if (!selbst)
                            return;
                        break;
                    }
                }
            }
        }
    }
    // The window closes once no curve is left, even when the dialog was cancelled.
    if (plot_.gruppen[0].kurven.empty() && plot_.gruppen[1].kurven.empty()) {
        if (host_)
            host_->hostClose();
        else
            window()->close();
    }
}

// ---------------------------------------------------------------- labels

bool Diagram::LabelAdd(int16_t group, int16_t series, int32_t point, const QString& text)
{
    // An empty text adds nothing and still reports success.
    if (text.isEmpty())
        return true;
    // Group, series and point are all 1-based and must point at an existing value of an existing
    // curve.
    const bool gueltig = (group == 1 || group == 2) && series >= 1 && std::size_t(series) <= plot_.gruppe(group).kurven.size()
                      && point >= 1 && std::size_t(point) <= plot_.gruppe(group).kurven[std::size_t(series - 1)]->size();
    if (!gueltig) {
        ardanis::Meldung m {QStringLiteral("Error ") + QString::number(ardanis::fehler::Anwendungsfehler) + u'\n'
                                + QStringLiteral("%1/%2/%3").arg(group).arg(series).arg(point),
                            caption(), ardanis::Symbol::Keins, ardanis::Knoepfe::Ok};
        dienst().meldung(m, this);
        return false;
    }
    plot_.beschriftungen.push_back({QStringLiteral("Dropped"), text, group, series, point});
    neuZeichnen();
    return true;
}

void Diagram::LabelAddManually()
{
    // Only switches the mode and the mouse pointer.
    labelMode_ = true;
    zeigerAktualisieren();
}

void Diagram::LabelRemove()
{
    if (HasLabels()) {
        QPointer<Diagram> selbst(this);
        frm_LabelsLoeschen dlg(this);
        QStringList texte;
        for (const auto& b : plot_.beschriftungen)
            texte << b.text;
        dlg.setLabels(texte);
        const int r = dienst().dialog(dlg);
        if (!selbst)
            return;
        if (r == QDialog::Accepted) {
            std::vector<int> nummern = dlg.gewaehlt();
            // Erased from the highest number down so each erase leaves the lower numbers valid.
            // For example, choosing 2 and 5 erases 5, then 2.
            std::sort(nummern.rbegin(), nummern.rend());
            for (int n : nummern)
                if (n >= 1 && std::size_t(n) <= plot_.beschriftungen.size())
                    plot_.beschriftungen.erase(plot_.beschriftungen.begin() + (n - 1));
        }
        knopf(QStringLiteral("LabelRemove"))->setEnabled(HasLabels());
        neuZeichnen();
    }
    // Emitted on every call, even when there were no labels to remove.
    emit LabelsChanged();
}

} // namespace tavrochart
