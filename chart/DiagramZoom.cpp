// Axes, zoom stack, scroll bars and the mouse zoom of the chart.

#include "ChartFlaeche.h"
#include "Diagram.h"
#include "Gemeinsam.h"
#include "Hilfen.h"
#include "Prompts.h"
#include "Zeitachse.h"
#include "Zeitzone.h"

#include <QAction>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <cmath>

namespace tavrochart {

namespace {
// Maps group 2 to index 1 and anything else to index 0 for the per-axis margin and unit arrays.
std::size_t gi(int g)
{
    return g == 2 ? 1 : 0;
}

// True only strictly between -kLoch and kLoch; callers treat an extent outside this open range as
// no data.
bool daten(double v)
{
    return v < kLoch && v > -kLoch;
}
} // namespace

// Rebuilds level 0 from the data: each group gets equal margins from zoomAllRand and bounds
// widened by them, and the time range becomes the data range. The view is reapplied only when the
// time extent is valid; layoutNeu runs either way.
bool Diagram::ZoomAll()
{
    folgenSetzen(true);
    for (int g = 1; g <= 2; ++g) {
        const auto [lo, hi] = plot_.datenY(g);
        auto& w = stack_.wert(g);
        if (daten(lo)) {
            randUnten_[gi(g)] = randOben_[gi(g)] = zoomAllRand(lo, hi);
            w[0][0] = lo - randUnten_[gi(g)];
            w[1][0] = hi + randOben_[gi(g)];
        } else {
            // A group without data gets margin 1 and both bounds set to kLoch.
            randUnten_[gi(g)] = randOben_[gi(g)] = 1;
            w[0][0] = w[1][0] = kLoch;
        }
    }
    const auto [t0, t1] = plot_.datenX();
    if (daten(t0) && daten(t1)) {
        stack_.T[0][0] = t0;
        stack_.T[1][0] = t1;
        // A single time point would give an empty window, so it is widened by 2.0/86400 on each
        // side.
        if (t0 == t1) {
            stack_.T[0][0] = t0 - 2.0 / 86400;
            stack_.T[1][0] = t1 + 2.0 / 86400;
        }
        pSetZoom(1, 0);
        pSetZoom(2, 0);
    }
    layoutNeu();
    return true;
}

// Resets the time range of level 0 and of the current level to the data range and reapplies both
// axes, keeping the current level's value bounds.
void Diagram::ZoomXall()
{
    const auto [t0, t1] = plot_.datenX();
    stack_.T[0][0] = stack_.T[0][std::size_t(level_)] = t0;
    stack_.T[1][0] = stack_.T[1][std::size_t(level_)] = t1;
    pSetZoom(2, level_);
    SetY2Grid();
    pSetZoom(1, level_);
    SetTimeLabels();
}

// Shows one stack level on one axis: grows that group's margins so the stored bounds stay
// reachable, sets the view window and redraws. An out-of-range level is ignored. scrollSuppress_
// stops the scroll-bar updates made by SetViewWindow from re-entering scrollT or scrollY.
bool Diagram::pSetZoom(int16_t axis, int32_t level)
{
    if (level < 0 || level > kMaxZoom)
        return true;
    const std::size_t l = std::size_t(level);
    scrollSuppress_ = true;
    const int g = axis == 2 ? 2 : 1;
    auto& w = stack_.wert(g);
    // Above level 0 a stored bound outside the data grows the margin to reach it: data low 5 and
    // stored low 3 give randUnten_ 2. Margins never shrink here.
    if (level > 0) {
        const auto [lo, hi] = plot_.datenY(g);
        if (daten(lo)) {
            if (lo - w[0][l] > 0)
                randUnten_[gi(g)] = lo - w[0][l];
            if (w[1][l] - hi > 0)
                randOben_[gi(g)] = w[1][l] - hi;
        }
    }
    SetViewWindow(int16_t(g), stack_.T[0][l], stack_.T[1][l], w[0][l], w[1][l]);
    plotRectNeu();
    neuZeichnen();
    // level_ is set after the redraw, so it follows the level shown last.
    level_ = int16_t(level);
    scrollSuppress_ = false;
    return true;
}

// Steps one level back, staying at 0, and reapplies both axes.
bool Diagram::ZoomZurueck()
{
    nutzerZoom();
    if (level_ > 0)
        --level_;
    pSetZoom(2, level_);
    pSetZoom(1, level_);
    return true;
}

// Pushes a level holding the given window for one group; tmin and tmax are clamped into the data
// and written back to the caller. The other group copies its bounds from the level below. With
// erweitert, a bound beyond data plus current margin sets that margin to reach it exactly.
bool Diagram::zoomExplizitIntern(int16_t axis, double& tmin, double& tmax, double ymin, double ymax, bool erweitert)
{
    const auto [t0, t1] = plot_.datenX();
    tmin = std::max(tmin, t0);
    tmax = std::min(tmax, t1);
    const int g = axis == 2 ? 2 : 1;
    if (erweitert) {
        const auto [lo, hi] = plot_.datenY(g);
        if (ymin < lo - randUnten_[gi(g)])
            randUnten_[gi(g)] = lo - ymin;
        if (ymax > hi + randOben_[gi(g)])
            randOben_[gi(g)] = ymax - hi;
    }
    // The stack has 21 levels: a push beyond the last one replaces it.
    if (level_ < kMaxZoom)
        ++level_;
    const std::size_t l = std::size_t(level_);
    stack_.T[0][l] = tmin;
    stack_.T[1][l] = tmax;
    auto& w = stack_.wert(g);
    auto& andere = stack_.wert(g == 2 ? 1 : 2);
    w[0][l] = ymin;
    w[1][l] = ymax;
    andere[0][l] = andere[0][l - 1];
    andere[1][l] = andere[1][l - 1];
    pSetZoom(int16_t(g), level_);
    if (g == 2)
        SetY2Grid();
    SetTimeLabels();
    return true;
}

bool Diagram::ZoomExplizit(int16_t axis, double& tmin, double& tmax, double ymin, double ymax)
{
    nutzerZoom();
    return zoomExplizitIntern(axis, tmin, tmax, ymin, ymax, false);
}

bool Diagram::ZoomExplizitErweitert(int16_t axis, double& tmin, double& tmax, double ymin, double ymax)
{
    nutzerZoom();
    return zoomExplizitIntern(axis, tmin, tmax, ymin, ymax, true);
}

// Sets the time window and one value axis window, then brings the scroll bars in line. The left
// axis is clamped into data plus margins whatever axis is given; the right axis only when axis is
// 2 and two groups exist.
bool Diagram::SetViewWindow(int16_t axis, double tmin, double tmax, double ymin, double ymax)
{
    ymin = runden8(ymin);
    ymax = runden8(ymax);
    // Equal bounds are split: 4 and 4 become 4 and 3.9999999, which the swap below reorders to
    // 3.9999999..4.
    if (ymin == ymax)
        ymax = ymax - 1e-7;
    Beschaeftigt busy;
    // The batch flag is saved here and restored at the end, since SetTimeLabels and SetY2Grid
    // change it.
    const bool batch = IsBatched();
    plot_.x.ansichtMin = tmin;
    plot_.x.ansichtMax = tmax;
    if (ymin > ymax)
        std::swap(ymin, ymax);
    plot::Achse& a = plot_.wertAchse(axis == 2 ? 2 : 1);
    a.ansichtMin = ymin;
    a.ansichtMax = ymax;

    // Time bar.
    const auto [u, v] = plot_.datenX();
    // The time bar is updated only with a valid time extent; scrollStep_[0] and
    // grosseAenderung_[0] keep the scale scrollT uses to turn a bar position back into times.
    if (daten(u) && daten(v)) {
        const ZeitLeiste z = zeitLeiste(tmin, tmax, u, v);
        scrollStep_[0] = z.schritt;
        grosseAenderung_[0] = z.gross;
        scrT_->setRange(0, z.max);
        scrT_->setValue(z.wert);
        scrT_->setPageStep(z.gross);
        scrT_->setSingleStep(z.klein);
    }
    SetTimeLabels();

    // Left axis: clamp into data and margins.
    const auto [f, g] = plot_.datenY(1);
    if (daten(f)) {
        double& d = plot_.y.ansichtMin;
        double& e = plot_.y.ansichtMax;
        if (d < f - randUnten_[0])
            d = f - randUnten_[0];
        // A maximum below the clamped minimum is reset to the data top plus margin.
        if (e < d)
            e = g + randOben_[0];
        else if (e > g + randOben_[0])
            e = g + randOben_[0];
    }
    const Gemeinsam& gm = Gemeinsam::instanz();
    plot_.y.automatisch = gm.Grid_Y1auto;
    if (!gm.Grid_Y1auto) {
        plot_.y.abstand = gm.Y1_Grid_Count;
        plot_.y.praezision = plot_.y.ansichtMax - plot_.y.ansichtMin > 0 ? praezisionFuer(gm.Y1_Grid_Count) : 0;
    }
    if (daten(f)) {
        const WertLeiste l = wertLeiste(plot_.y.ansichtMin, plot_.y.ansichtMax, f, g, randUnten_[0], randOben_[0]);
        scrollStep_[1] = l.schritt;
        // When wertLeiste reports no movable range, the view snaps to the whole data plus margins
        // and the bar is disabled.
        if (l.gesetzt) {
            if (!l.aktiv) {
                plot_.y.ansichtMin = f - randUnten_[0];
                plot_.y.ansichtMax = g + randOben_[0];
            }
            scrY1_->setRange(l.max, l.min);
            scrY1_->setValue(l.wert);
            scrY1_->setPageStep(l.gross);
            scrY1_->setSingleStep(l.klein);
            scrY1_->setEnabled(l.aktiv);
            grosseAenderung_[1] = l.gross;
        }
    }
    // Right axis.
    if (NumGroups() == 2 && axis == 2) {
        const auto [j, ll] = plot_.datenY(2);
        double& h = plot_.y2.ansichtMin;
        double& i = plot_.y2.ansichtMax;
        if (h < j - randUnten_[1])
            h = j - randUnten_[1];
        if (i > ll + randOben_[1])
            i = ll + randOben_[1];
        // The right bar spans data plus margins in kLeistenSchritte steps: with kLeistenSchritte
        // at 100, data 0..100, zero margins and view 20..50 give step 1, page 30, range 0..70 and
        // position 20.
        const double schritt = ((ll + randOben_[1]) - (j - randUnten_[1])) / kLeistenSchritte;
        scrollStep_[2] = schritt;
        // A zero or non-finite step leaves the bar as it was; the clamps keep the int casts in
        // range.
        if (schritt != 0 && std::isfinite(schritt)) {
            const int mn = int(std::clamp(std::nearbyint(kLeistenSchritte - (i - h) / schritt), -1e9, 1e9));
            const int gross = std::max(1, int(std::clamp(std::nearbyint((i - h) / schritt), -1e9, 1e9)));
            scrY2_->setRange(0, std::max(0, mn));
            scrY2_->setValue(int(std::clamp(std::nearbyint((h - j + randUnten_[1]) / schritt), -1e9, 1e9)));
            scrY2_->setPageStep(gross);
            scrY2_->setSingleStep(kleineAenderung(gross));
            grosseAenderung_[2] = gross;
        }
        SetY2Grid();
    }
    setIsBatched(batch);
    neuZeichnen();
    return true;
}

// Sets the right grid spacing and precision: automatic spacing comes from y2Abstand with the left
// span and left spacing in use, else the fixed count from the shared settings. A hidden axis or
// one without valid bounds gets 0 and 0. The right bar and the ZoomY2 action follow the axis
// visibility.
bool Diagram::SetY2Grid()
{
    const bool batch = IsBatched();
    setIsBatched(true);
    Beschaeftigt busy;
    double s = 0;
    int p = 0;
    const plot::Achse& r = plot_.y2;
    if (r.sichtbar && daten(r.ansichtMin) && daten(r.ansichtMax)) {
        const double span = r.ansichtMax - r.ansichtMin;
        const Gemeinsam& gm = Gemeinsam::instanz();
        if (gm.Grid_Y2auto) {
            const double linksAbstand = plot_.abstandInGebrauch(1, plotRect_).first;
            std::tie(s, p) = y2Abstand(plot_.y.ansichtMax - plot_.y.ansichtMin, linksAbstand, span);
        } else {
            s = gm.Y2_Grid_Count;
            if (span > 0)
                p = praezisionFuer(s);
        }
    }
    plot_.y2.automatisch = false;
    plot_.y2.abstand = s;
    plot_.y2.praezision = p;
    scrY2_->setVisible(plot_.y2.sichtbar);
    if (QAction* a = knopf(QStringLiteral("ZoomY2")))
        a->setEnabled(plot_.y2.sichtbar);
    setIsBatched(batch);
    return true;
}

void Diagram::setZeitzonenName(const QString& name)
{
    // Only a changed name causes a redraw.
    if (plot_.x.zusatz == name)
        return;
    plot_.x.zusatz = name;
    neuZeichnen();
}

// Builds time marks and title from the visible time range, plot width and measured text widths
// under the grid settings. They are replaced only when zeitBeschriftung returns marks or a title,
// so an empty result keeps the old labels.
bool Diagram::SetTimeLabels()
{
    const bool batch = IsBatched();
    setIsBatched(true);
    Beschaeftigt busy;
    const Gemeinsam& gm = Gemeinsam::instanz();
    const QFontMetricsF fm(plot_.schrift);
    const ZeitGitter gitter {gm.Grid_Tauto, gm.T_Grid_Unit, gm.T_Grid_Count};
    // Static, so the formats come from the locale of the first call only.
    static const ZeitFormate formate = ZeitFormate::aus(QLocale());
    const ZeitBeschriftung z = zeitBeschriftung(plot_.x.ansichtMin, plot_.x.ansichtMax, plotRect_.width(),
                                                [&](const QString& t) { return fm.horizontalAdvance(t); }, gitter, formate);
    if (z.gesetzt) {
        if (!z.marken.empty() || z.titel.size()) {
            plot_.x.beschriftungen = z.marken;
            plot_.x.titel = z.titel;
        }
        scrT_->show();
        scrY1_->show();
    }
    setIsBatched(batch);
    return true;
}

// Time-bar slot: position v maps back to a window grosseAenderung_[0] steps wide from the data
// start, e.g. step 0.5, page 10, start 100 and v 4 give 102..107, applied to both value axes with
// their current bounds.
void Diagram::scrollT(int v)
{
    // Ignored while bars are being set from code, so a programmatic setValue does not re-enter.
    if (scrollSuppress_)
        return;
    nutzerZoom();
    setIsBatched(true);
    const double u = plot_.datenX().first;
    const double tmin = v * scrollStep_[0] + u;
    const double tmax = (v + grosseAenderung_[0]) * scrollStep_[0] + u;
    scrollSuppress_ = true;
    SetViewWindow(1, tmin, tmax, plot_.y.ansichtMin, plot_.y.ansichtMax);
    SetViewWindow(2, tmin, tmax, plot_.y2.ansichtMin, plot_.y2.ansichtMax);
    scrollSuppress_ = false;
    setIsBatched(false);
}

// Value-bar slot: the base is the data bottom minus margin, so position 0 shows the lowest
// reachable window. k indexes scrollStep_ and grosseAenderung_ as 1 or 2, the slots SetViewWindow
// fills for each axis.
void Diagram::scrollY(int achse, int v)
{
    if (scrollSuppress_)
        return;
    nutzerZoom();
    const int g = achse == 2 ? 2 : 1;
    const double f = plot_.datenY(g).first;
    if (!daten(f))
        return;
    setIsBatched(true);
    const std::size_t k = std::size_t(g);
    const double basis = f - randUnten_[gi(g)];
    const double ymin = v * scrollStep_[k] + basis;
    const double ymax = (v + grosseAenderung_[k]) * scrollStep_[k] + basis;
    scrollSuppress_ = true;
    SetViewWindow(int16_t(g), plot_.x.ansichtMin, plot_.x.ansichtMax, ymin, ymax);
    scrollSuppress_ = false;
    setIsBatched(false);
}

// Beeps and reports that the zoom stack is full.
void Diagram::zoomGrenzeMelden()
{
    QApplication::beep();
    ardanis::Meldung m {QStringLiteral("Max ") + QString::number(kMaxZoom) + QStringLiteral(" Zooms!"), caption(),
                        ardanis::Symbol::Keins, ardanis::Knoepfe::Ok};
    dienst().meldung(m, this);
}

// ---------------------------------------------------------------- mouse

void Diagram::mausDruck(QMouseEvent* e)
{
    // Returns if the diagram no longer exists after its window is brought to front.
    QPointer<Diagram> selbst(this);
    if (host_)
        host_->hostToFront();
    else {
        window()->raise();
        window()->activateWindow();
    }
    if (!selbst)
        return;
    // Rounding to whole pixels lets mausLos detect a click by exact comparison with the press
    // point.
    const QPointF pos(std::round(e->position().x()), std::round(e->position().y()));
    if (e->button() == Qt::RightButton) {
        DialogSettings();
        return;
    }
    // In label mode any button other than the right one places a label.
    if (labelMode_) {
        labelPlatzieren(pos);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // At the last level a drag has no level to fill, so the limit message replaces it.
    if (level_ >= kMaxZoom) {
        zoomGrenzeMelden();
        return;
    }
    const QRectF& r = plotRect_;
    if (pos.x() < r.left() || pos.x() > r.right() || pos.y() < r.top() || pos.y() > r.bottom())
        return;
    if (NumGroups() == 0)
        return;
    // The press already pushes a level holding the start corner as low bounds; mausLos completes
    // or drops it. The other group copies its low bound from the level below.
    ++level_;
    const std::size_t l = std::size_t(level_);
    const int g = zoomOnY2_ ? 2 : 1;
    stack_.T[0][l] = plot_.xAusPixel(pos.x(), r);
    stack_.wert(g)[0][l] = plot_.yAusPixel(g, pos.y(), r);
    auto& andere = stack_.wert(g == 2 ? 1 : 2);
    andere[0][l] = andere[0][l - 1];
    // sx of -1 means no drag; mausBewegung and mausLos test it.
    rubberBand_ = {int(pos.x()), int(pos.y()), int(pos.x()), int(pos.y())};
    plot_.markeX.sichtbar = plot_.markeY.sichtbar = false;
    chart_->bandBeginn();
}

// While dragging, the band's end corner is clamped into the plot and the status panels show time
// and value under it; with no left button held, cursor or label mode tracks the pointer.
void Diagram::mausBewegung(QMouseEvent* e)
{
    const QPointF pos(std::round(e->position().x()), std::round(e->position().y()));
    if ((e->buttons() & Qt::LeftButton) && rubberBand_.sx != -1 && !labelMode_) {
        const QRectF& r = plotRect_;
        const double x = std::clamp(pos.x(), r.left(), r.right());
        const double y = std::clamp(pos.y(), r.top(), r.bottom());
        rubberBand_.ex = int(x);
        rubberBand_.ey = int(y);
        chart_->update();
        const int g = zoomOnY2_ ? 2 : 1;
        static const ZeitFormate formate = ZeitFormate::aus(QLocale());
        const double t = Zeitzone::ToLocalTime(plot_.xAusPixel(x, r));
        const double v = plot_.yAusPixel(g, y, r);
        QLocale loc = QLocale();
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        // The value is rounded to four decimals for display: 12.345678 shows as 12.3457.
        status_ = {Text(105), formate.text(t, formate.kurzDatum), formate.text(t, formate.langZeit),
                   loc.toString(std::nearbyint(v * 1e4) / 1e4, 'g', 15) + u' ' + axisUnit_[gi(g)], QStringLiteral("-")};
        for (std::size_t i = 0; i < panels_.size(); ++i)
            panels_[i]->setText(status_[i]);
    } else if (!(e->buttons() & Qt::LeftButton) && (cursorOn_ || labelMode_)) {
        cursorAnzeige(pos);
    }
    knopf(QStringLiteral("LabelRemove"))->setEnabled(HasLabels());
}

// Completes a drag: the end corner fills the high bounds, each pair is put in order and the new
// level is shown.
void Diagram::mausLos(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || rubberBand_.sx == -1 || labelMode_)
        return;
    const QPointF pos(std::round(e->position().x()), std::round(e->position().y()));
    const QRectF& r = plotRect_;
    const int sx = rubberBand_.sx, sy = rubberBand_.sy;
    rubberBand_ = {-1, -1, -1, -1};
    chart_->bandEnde();
    // A release on the start column or row is a click, so the level pushed by the press is
    // dropped.
    if (int(pos.x()) == sx || int(pos.y()) == sy) {
        --level_;
        return;
    }
    Beschaeftigt busy;
    const double x = std::clamp(pos.x(), r.left(), r.right());
    const double y = std::clamp(pos.y(), r.top(), r.bottom());
    const std::size_t l = std::size_t(level_);
    const int g = zoomOnY2_ ? 2 : 1;
    plot_.markeX.sichtbar = false;
    stack_.T[1][l] = plot_.xAusPixel(x, r);
    if (stack_.T[0][l] > stack_.T[1][l])
        std::swap(stack_.T[0][l], stack_.T[1][l]);
    auto& w = stack_.wert(g);
    w[1][l] = plot_.yAusPixel(g, y, r);
    if (w[0][l] > w[1][l])
        std::swap(w[0][l], w[1][l]);
    auto& andere = stack_.wert(g == 2 ? 1 : 2);
    // The other group's high bound comes from the level below, matching the low bound copied on
    // press.
    andere[1][l] = andere[1][l - 1];
    nutzerZoom();
    pSetZoom(int16_t(g), level_);
    plot_.markeX.sichtbar = cursorOn_;
}

} // namespace tavrochart
