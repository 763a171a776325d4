/*
 * Holds curve data and draws a time chart with a left and a right value axis. Value arrays below 8
 * MiB live on the heap and larger ones in anonymous mappings; the deleter's recorded byte count
 * chooses how they are freed, so allocation and growth must go through werteHolen and
 * werteVergroessern. Each Kurve keeps a summary of its values plus whether its times are sorted
 * and their range. Sorted curves let drawing reduce dense data to one stroke per pixel column and
 * let the nearest-point search prune whole blocks. Plot::draw paints background, title, axes,
 * clipped curves, markers, labels and legend in that order.
 */
#include "Plot.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace tavrochart::plot {

namespace {
// Margin in pixels around plot area, title and legend.
constexpr double kRand = 6;
constexpr double kInf = std::numeric_limits<double>::infinity();

// True for every value istLoch does not flag.
bool gueltig(double v)
{
    return !istLoch(v);
}
} // namespace

// ---------------------------------------------------------------- curves

namespace {
// Mappings are sized in 2 MiB steps and used from 8 MiB on; below that plain operator new[] is
// used.
constexpr std::size_t kGrosseSeite = std::size_t(2) << 20;
constexpr std::size_t kGrossAb = std::size_t(8) << 20;

// Rounds up to whole 2 MiB steps, e.g. 9 MiB gives 10 MiB.
std::size_t aufSeiten(std::size_t bytes)
{
    return (bytes + kGrosseSeite - 1) / kGrosseSeite * kGrosseSeite;
}
} // namespace

// The stored byte count decides how the block is freed, so it must be the count the block was
// obtained with: from 8 MiB the rounded mapping is unmapped, otherwise operator delete[] is used.
void WerteFreigabe::operator()(double* p) const
{
    if (bytes >= kGrossAb)
        ::munmap(p, aufSeiten(bytes));
    else
        ::operator delete[](p);
}

WerteSpeicher werteHolen(std::size_t n)
{
    // At least one double, so n = 0 still yields a non-null block.
    const std::size_t bytes = std::max<std::size_t>(n, 1) * sizeof(double);
    if (bytes < kGrossAb)
        return WerteSpeicher(static_cast<double*>(::operator new[](bytes)), WerteFreigabe {bytes});
    // The pages are mapped in one go instead of one fault each while filled.
    void* p = ::mmap(nullptr, aufSeiten(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return WerteSpeicher(static_cast<double*>(p), WerteFreigabe {bytes});
}

// Ensures room for n values, keeping the first kapazitaet ones. Capacity at least doubles and
// starts at 4096 values, e.g. capacity 4096 and n = 5000 give 8192; with room and storage present
// it returns at once.
void werteVergroessern(WerteSpeicher& s, std::size_t& kapazitaet, std::size_t n)
{
    if (n <= kapazitaet && s)
        return;
    const std::size_t neu = std::max({n, kapazitaet * 2, std::size_t(4096)});
    const std::size_t altBytes = s ? s.get_deleter().bytes : 0;
    const std::size_t bytes = neu * sizeof(double);
    if (altBytes >= kGrossAb) {
        // The pages move to the new place; nothing is copied.
        void* p = ::mremap(s.get(), aufSeiten(altBytes), aufSeiten(bytes), MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        (void)s.release();
        s = WerteSpeicher(static_cast<double*>(p), WerteFreigabe {bytes});
    } else {
        // A small array is copied once (at most kGrossAb bytes); a large new
        // one is mapped without touching its pages.
        WerteSpeicher n2;
        if (bytes >= kGrossAb) {
            void* p = ::mmap(nullptr, aufSeiten(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            n2 = WerteSpeicher(static_cast<double*>(p), WerteFreigabe {bytes});
        } else {
            n2 = WerteSpeicher(static_cast<double*>(::operator new[](bytes)), WerteFreigabe {bytes});
        }
        // Copies the whole old capacity, unused slots included.
        if (s)
            std::copy_n(s.get(), kapazitaet, n2.get());
        s = std::move(n2);
    }
    // Updated last, so a thrown bad_alloc leaves storage and capacity as they were.
    kapazitaet = neu;
}

struct ZeitReihe::Wachstum {
    WerteSpeicher speicher;
    std::size_t kapazitaet = 0;
};

// Only series created here have growth state; anhaengen on any other series does nothing.
std::shared_ptr<ZeitReihe> ZeitReihe::wachsend()
{
    auto z = std::make_shared<ZeitReihe>();
    z->wachstum_ = std::make_shared<Wachstum>();
    return z;
}

void ZeitReihe::anhaengen(const double* t, std::size_t n)
{
    if (!wachstum_ || n == 0)
        return;
    Wachstum& w = *wachstum_;
    // Storage may move while growing, so the data pointer is refreshed after the copy and the
    // length raised last.
    werteVergroessern(w.speicher, w.kapazitaet, n_ + n);
    std::copy_n(t, n, w.speicher.get() + n_);
    daten_ = w.speicher.get();
    n_ += n;
}

Kurve::Kurve(Zeiten x, const double* y, std::size_t n, const Kurve* gleich, double lochAb)
    : x_(std::move(x)), y_(werteHolen(n)), n_(n), kapazitaet_(std::max<std::size_t>(n, 1))
{
    summary_.kopieren(y, y_.get(), n, lochAb);
    // A curve with the same time series and length reuses its sortedness and time range instead of
    // scanning the times again.
    if (gleich && gleich->x_ == x_ && gleich->n_ == n) {
        sortiert_ = gleich->sortiert_;
        zeit_ = gleich->zeit_;
        return;
    }
    zeitenPruefen(0);
}

void Kurve::anhaengen(const double* y, std::size_t n, double lochAb)
{
    // Only values whose time stamps are there.
    n = std::min(n, x_->size() > n_ ? x_->size() - n_ : 0);
    if (n == 0)
        return;
    werteVergroessern(y_, kapazitaet_, n_ + n);
    summary_.anhaengen(y, y_.get(), n, lochAb);
    const std::size_t von = n_;
    n_ += n;
    // Only the new stamps are scanned; comparing the first new one with the last old one keeps
    // sortedness correct across the join.
    zeitenPruefen(von);
}

void Kurve::zeitenPruefen(std::size_t von)
{
    // Order and range of the time stamps [von, n_) in one pass without
    // branches, then joined with what was known of those before.
    const double* t = x_->data();
    bool geordnet = true, endlich = true;
    double lo = kInf, hi = -kInf;
    for (std::size_t i = von; i < n_; ++i) {
        const double v = t[i];
        // NaN fails this test too, so it also clears endlich.
        endlich &= std::fabs(v) < 1e300;
        if (i > 0)
            geordnet &= v >= t[i - 1];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The branch-free range may include infinite stamps, so it is redone over the stamps below
    // 1e300 only.
    if (!endlich) {
        lo = kInf;
        hi = -kInf;
        for (std::size_t i = von; i < n_; ++i)
            if (std::fabs(t[i]) < 1e300) {
                lo = std::min(lo, t[i]);
                hi = std::max(hi, t[i]);
            }
    }
    // Any non-finite stamp marks the curve unsorted, which sends drawing and nearest-point search
    // to their linear paths.
    if (von == 0) {
        sortiert_ = geordnet && endlich;
        zeit_ = {lo, hi};
    } else {
        sortiert_ = sortiert_ && geordnet && endlich;
        zeit_ = {std::min(zeit_.min, lo), std::max(zeit_.max, hi)};
    }
}

// ---------------------------------------------------------------- spacing

std::pair<double, int> automatischerAbstand(double spanne, double marken)
{
    // Picks 1, 2, 5 or 10 times a power of ten near span/marks, plus the decimals to show it. E.g.
    // span 0.37 with 5 marks: raw 0.074, base 0.01, factor 7.4 rounds up to 10, spacing 0.1 with 1
    // decimal. A non-positive or non-finite span gives spacing 1 and no decimals.
    if (!(spanne > 0) || !std::isfinite(spanne))
        return {1, 0};
    marken = std::max(marken, 1.0);
    const double roh = spanne / marken;
    const double e = std::floor(std::log10(roh));
    const double basis = std::pow(10.0, e);
    const double g = roh / basis;
    const double f = g <= 1 ? 1 : g <= 2 ? 2 : g <= 5 ? 5 : 10;
    const double abstand = f * basis;
    // Spans near the smallest doubles have no spacing that can be written.
    if (!(abstand > 0) || !std::isfinite(abstand))
        return {1, 0};
    // The 1e-9 keeps an exact power such as 0.1 from gaining a decimal when log10 comes out a hair
    // low; decimals are capped at 15.
    const int stellen = int(std::clamp(-std::floor(std::log10(abstand) + 1e-9), 0.0, 15.0));
    return {abstand, stellen};
}

std::vector<double> marken(double min, double max, double abstand)
{
    std::vector<double> m;
    // Returns the multiples of abstand within [min, max], e.g. 10 and 20 for 3 to 27 with spacing
    // 10; nothing when the input is unusable or would give more than 1000 marks.
    if (!(abstand > 0) || !std::isfinite(min) || !std::isfinite(max) || max < min)
        return m;
    if ((max - min) / abstand > 1000)
        return m;
    // The small tolerances keep a bound that is a multiple up to rounding, such as min 0.3 with
    // spacing 0.1, inside the range.
    const double start = std::ceil(min / abstand - 1e-9);
    for (double k = start;; ++k) {
        const double v = k * abstand;
        if (v > max + abstand * 1e-9)
            break;
        // ceil of a small negative is −0, so values within a tiny distance of zero, −0 included,
        // are stored as plain 0 for labelling.
        m.push_back(std::abs(v) < abstand * 1e-9 ? 0.0 : v);
    }
    return m;
}

// ---------------------------------------------------------------- model

Plot::Plot()
{
    // Every curve slot of both groups gets default line and symbol styles from standardMuster and
    // standardFarbe; the right axis starts hidden.
    schrift.setFamily(QStringLiteral("DejaVu Sans"));
    schrift.setPixelSize(12);
    for (int g = 1; g <= 2; ++g)
        for (int s = 1; s <= kKurvenProGruppe; ++s) {
            gruppe(g).linien[std::size_t(s - 1)] = {standardMuster(g), standardFarbe(g, s), 1};
            gruppe(g).symbole[std::size_t(s - 1)] = {1, standardFarbe(g, s), 5};
        }
    y2.sichtbar = false;
}

std::pair<double, double> Plot::datenX() const
{
    double lo = kInf, hi = -kInf;
    for (const auto& gr : gruppen)
        for (const auto& k : gr.kurven) {
            if (k->zeitBereich().leer())
                continue;
            lo = std::min(lo, k->zeitBereich().min);
            hi = std::max(hi, k->zeitBereich().max);
        }
    // lo > hi means no curve had a time range; the pair of kLoch values reports that to the
    // caller.
    if (lo > hi)
        return {kLoch, kLoch};
    return {lo, hi};
}

std::pair<double, double> Plot::datenY(int g) const
{
    double lo = kInf, hi = -kInf;
    for (const auto& k : gruppe(g).kurven) {
        if (k->werte().leer())
            continue;
        lo = std::min(lo, k->werte().min);
        hi = std::max(hi, k->werte().max);
    }
    // Same empty result as datenX when the group holds no values.
    if (lo > hi)
        return {kLoch, kLoch};
    return {lo, hi};
}

double Plot::legendenHoehe(double breite) const
{
    if (!legendeSichtbar)
        return 0;
    const QFontMetricsF fm(schrift);
    // Starting x at breite forces a new row for the first entry, so zeilen counts every row; each
    // entry takes 40 pixels before its text and 16 after. No entries give height 0.
    double zeilen = 0, x = breite;
    for (const auto& gr : gruppen)
        for (const QString& t : gr.legende) {
            const double w = 40 + fm.horizontalAdvance(t) + 16;
            if (x + w > breite - 2 * kRand && x > 0) {
                ++zeilen;
                x = 0;
            }
            x += w;
        }
    return zeilen * fm.height() + (zeilen > 0 ? kRand : 0);
}

QRectF Plot::plotRect(const QRectF& f) const
{
    const QFontMetricsF fm(schrift);
    const double beschriftung = fm.horizontalAdvance(QStringLiteral("-00000.000"));
    // The left margin holds the rotated axis title and labels as wide as "-00000.000", with
    // 4-pixel gaps; the right one mirrors it when the right axis is shown, otherwise leaves half a
    // time label for the last mark.
    const double links = kRand + fm.height() + 4 + beschriftung + 4;
    const double rechts = y2.sichtbar ? links : kRand + fm.horizontalAdvance(QStringLiteral("00:00:00")) / 2;
    const double oben = kRand + (titel.isEmpty() ? fm.height() / 2 : fm.height() * 1.6);
    // Below the plot: the tick-label row, the axis-title row, gaps, then the legend.
    const double unten = kRand + 2 * fm.height() + 8 + legendenHoehe(f.width());
    // Whole pixels, so that a pixel column of the plot is a column of the device.
    QRectF r(std::round(f.left() + links), std::round(f.top() + oben), std::round(f.width() - links - rechts),
             std::round(f.height() - oben - unten));
    // Never smaller than 1×1, so xAusPixel and yAusPixel never divide by zero on this rectangle.
    if (r.width() < 1)
        r.setWidth(1);
    if (r.height() < 1)
        r.setHeight(1);
    return r;
}

std::pair<double, int> Plot::abstandInGebrauch(int g, const QRectF& plot) const
{
    const Achse& a = wertAchse(g);
    if (!a.automatisch)
        return {a.abstand, a.praezision};
    const QFontMetricsF fm(schrift);
    // Automatic spacing aims at one mark per three text heights, e.g. a target of 10 marks for a
    // 450-pixel plot with 15-pixel text.
    return automatischerAbstand(a.ansichtMax - a.ansichtMin, plot.height() / (fm.height() * 3));
}

double Plot::pixelAusX(double t, const QRectF& r) const
{
    const double s = x.ansichtMax - x.ansichtMin;
    // A zero-width view puts every time on the left edge instead of dividing by zero; pixelAusY
    // uses the bottom edge the same way.
    return r.left() + (s != 0 ? (t - x.ansichtMin) / s * r.width() : 0);
}

double Plot::pixelAusY(int g, double v, const QRectF& r) const
{
    const Achse& a = wertAchse(g);
    const double s = a.ansichtMax - a.ansichtMin;
    return r.bottom() - (s != 0 ? (v - a.ansichtMin) / s * r.height() : 0);
}

double Plot::xAusPixel(double px, const QRectF& r) const
{
    return x.ansichtMin + (px - r.left()) / r.width() * (x.ansichtMax - x.ansichtMin);
}

double Plot::yAusPixel(int g, double py, const QRectF& r) const
{
    const Achse& a = wertAchse(g);
    return a.ansichtMin + (r.bottom() - py) / r.height() * (a.ansichtMax - a.ansichtMin);
}

// ---------------------------------------------------------------- nearest point

Treffer Plot::naechsterPunkt(int g, QPointF m, const QRectF& r) const
{
    // Finds the point of group g nearest to m in pixels; curve and point are numbered from 1, and
    // an invalid view or no hit returns an empty Treffer.
    Treffer best;
    best.abstand = kInf;
    const auto& kurven = gruppe(g).kurven;
    if (!gueltig(x.ansichtMin) || !gueltig(x.ansichtMax) || x.ansichtMax <= x.ansichtMin)
        return {};
    for (std::size_t s = 0; s < kurven.size(); ++s) {
        const Kurve& k = *kurven[s];
        const double* t = k.x();
        const double* v = k.y();
        const std::size_t n = k.size();
        const auto pruefe = [&](std::size_t i) {
            if (istLoch(v[i]) || !std::isfinite(t[i]))
                return;
            const double d = std::hypot(pixelAusX(t[i], r) - m.x(), pixelAusY(g, v[i], r) - m.y());
            if (d < best.abstand) {
                best.abstand = d;
                best.kurve = int(s) + 1;
                best.punkt = int32_t(i + 1);
            }
        };
        // Unsorted curves are scanned point by point, including points outside the visible time
        // range.
        if (!k.sortiert()) {
            for (std::size_t i = 0; i < n; ++i)
                pruefe(i);
            continue;
        }
        // Branch and bound over the summary's blocks: a block is opened only
        // when the box of its times and values could hold a nearer point.
        const Summary& sum = k.summary();
        if (sum.ebenen() == 0)
            continue;
        struct Knoten {
            double schranke;
            std::size_t ebene, block;
            bool operator>(const Knoten& o) const { return schranke > o.schranke; }
        };
        const auto schranke = [&](std::size_t e, std::size_t b) {
            // Block b on level e covers points from b·kBlock·2^e up to (b+1)·kBlock·2^e, cut at n.
            const std::size_t a = (b * Summary::kBlock) << e;
            if (a >= n)
                return kInf;
            const std::size_t z = std::min(n, ((b + 1) * Summary::kBlock) << e) - 1;
            // Sorted times make t[a] and t[z] the block's time bounds; a block wholly outside the
            // view cannot hold a visible point.
            if (t[z] < x.ansichtMin || t[a] > x.ansichtMax)
                return kInf;
            const MinMax mm = sum.block(e, b);
            if (mm.leer())
                return kInf;
            const double x0 = pixelAusX(t[a], r), x1 = pixelAusX(t[z], r);
            const double y0 = pixelAusY(g, mm.max, r), y1 = pixelAusY(g, mm.min, r);
            // Distance from m to the block's pixel box, zero inside it; no point in the block can
            // be nearer, so it is a lower bound.
            const double dx = m.x() < x0 ? x0 - m.x() : m.x() > x1 ? m.x() - x1 : 0;
            const double dy = m.y() < y0 ? y0 - m.y() : m.y() > y1 ? m.y() - y1 : 0;
            return std::hypot(dx, dy);
        };
        std::vector<Knoten> offen;
        const std::size_t oben = sum.ebenen() - 1;
        for (std::size_t b = 0; b < sum.bloecke(oben); ++b)
            offen.push_back({schranke(oben, b), oben, b});
        // A min-heap on the bound, so the most promising block is opened first.
        std::make_heap(offen.begin(), offen.end(), std::greater<>());
        while (!offen.empty()) {
            std::pop_heap(offen.begin(), offen.end(), std::greater<>());
            const Knoten kn = offen.back();
            offen.pop_back();
            // Every remaining block is at least this far away, so the search for this curve ends.
            if (kn.schranke >= best.abstand)
                break;
            if (kn.ebene == 0) {
                const std::size_t a = kn.block * Summary::kBlock, z = std::min(n, a + Summary::kBlock);
                for (std::size_t i = a; i < z; ++i)
                    if (t[i] >= x.ansichtMin && t[i] <= x.ansichtMax)
                        pruefe(i);
                continue;
            }
            // Each block has two children on the level below; the second is missing at the end of
            // a level.
            for (std::size_t b = 2 * kn.block; b <= 2 * kn.block + 1 && b < sum.bloecke(kn.ebene - 1); ++b) {
                const double sch = schranke(kn.ebene - 1, b);
                if (sch < best.abstand) {
                    offen.push_back({sch, kn.ebene - 1, b});
                    std::push_heap(offen.begin(), offen.end(), std::greater<>());
                }
            }
        }
    }
    if (best.kurve == 0)
        return {};
    return best;
}

// ---------------------------------------------------------------- drawing

void Plot::zeichneKurve(QPainter& p, const Kurve& k, int g, int s, const QRectF& r) const
{
    const std::size_t n = k.size();
    if (n == 0)
        return;
    const Achse& a = wertAchse(g);
    // Nothing is drawn unless both axes have valid view limits.
    if (!gueltig(a.ansichtMin) || !gueltig(a.ansichtMax) || !gueltig(x.ansichtMin) || !gueltig(x.ansichtMax))
        return;
    const LinienStil& ls = gruppe(g).linien[std::size_t(s - 1)];
    const SymbolStil& ss = gruppe(g).symbole[std::size_t(s - 1)];
    const double* t = k.x();
    const double* v = k.y();
    std::size_t i0 = 0, i1 = n;
    if (k.sortiert()) {
        // Binary search narrows sorted data to the visible points.
        i0 = std::size_t(std::lower_bound(t, t + n, x.ansichtMin) - t);
        i1 = std::size_t(std::upper_bound(t, t + n, x.ansichtMax) - t);
        // One point beyond each edge, so that lines run out of the plot.
        i0 = i0 > 0 ? i0 - 1 : 0;
        i1 = std::min(n, i1 + 1);
    }
    const double spalten = std::max(1.0, std::ceil(r.width()));
    // Times are clamped too, to a million pixels beyond the plot edges.
    const auto px = [&](double tt) { return std::clamp(pixelAusX(tt, r), r.left() - 1e6, r.right() + 1e6); };
    const auto py = [&](double vv) {
        // Far outside values are kept finite for the rasteriser.
        return std::clamp(pixelAusY(g, vv, r), r.top() - 1e6, r.bottom() + 1e6);
    };
    p.setPen(stiftFuer(ls.muster, farben.kurve(ls.farbe), ls.breite));
    QPolygonF linie;
    // Flushes the current run: a polyline, or a lone point when only one value lies between
    // flagged ones.
    const auto ausgeben = [&]() {
        if (linie.size() > 1)
            p.drawPolyline(linie);
        else if (linie.size() == 1)
            p.drawPoint(linie[0]);
        linie.clear();
    };
    // E.g. on an 800-column plot 5000 visible points are drawn dense, 1500 are not.
    const bool dicht = k.sortiert() && double(i1 - i0) > 2 * spalten;
    if (!dicht) {
        for (std::size_t i = i0; i < i1; ++i) {
            if (istLoch(v[i]) || !std::isfinite(t[i])) {
                ausgeben();
                continue;
            }
            linie.append(QPointF(px(t[i]), py(v[i])));
        }
        ausgeben();
        // Shape 1 draws no symbols.
        if (ss.form > 1) {
            for (std::size_t i = i0; i < i1; ++i)
                if (!istLoch(v[i]) && std::isfinite(t[i]))
                    symbolZeichnen(p, ss.form, QPointF(px(t[i]), py(v[i])), ss.groesse, farben.kurve(ss.farbe));
        }
        return;
    }
    // Dense: per pixel column its first value, its minimum and maximum and its
    // last value; lines between columns join last and first.
    std::size_t i = i0;
    // The extra point left of the view is joined directly, so the line runs in from the edge.
    if (t[i] < x.ansichtMin) {
        if (!istLoch(v[i]))
            linie.append(QPointF(px(t[i]), py(v[i])));
        ++i;
    }
    const double dt = (x.ansichtMax - x.ansichtMin) / spalten;
    // Points up to and including ansichtMax go into columns; the one after the view is handled
    // after the loop.
    const std::size_t innenEnde = std::size_t(std::upper_bound(t + i, t + i1, x.ansichtMax) - t);
    for (int c = 0; c < int(spalten) && i < innenEnde; ++c) {
        // Columns are half open: a point on a boundary belongs to the pixel it starts.
        const bool letzte = c + 1 == int(spalten);
        const double grenze = letzte ? x.ansichtMax : x.ansichtMin + (c + 1) * dt;
        std::size_t j = std::size_t((letzte ? std::upper_bound(t + i, t + innenEnde, grenze)
                                            : std::lower_bound(t + i, t + innenEnde, grenze)) - t);
        // Empty columns are skipped without breaking the line, so it spans them.
        if (j == i)
            continue;
        const double cx = r.left() + c + 0.5;
        // A flagged first value breaks the line before the column, a flagged last value after it;
        // flagged values inside a column do not break it.
        if (istLoch(v[i]))
            ausgeben();
        // Each column becomes a vertical stroke first → min → max → last, showing its full range
        // with at most four points.
        const MinMax mm = k.bereich(i, j);
        if (!mm.leer()) {
            if (!istLoch(v[i]))
                linie.append(QPointF(cx, py(v[i])));
            linie.append(QPointF(cx, py(mm.min)));
            linie.append(QPointF(cx, py(mm.max)));
            if (!istLoch(v[j - 1]))
                linie.append(QPointF(cx, py(v[j - 1])));
        }
        if (istLoch(v[j - 1]))
            ausgeben();
        i = j;
    }
    // The point after the view, if any, is joined as a plain point.
    for (; i < i1; ++i) {
        if (istLoch(v[i])) {
            ausgeben();
            continue;
        }
        linie.append(QPointF(px(t[i]), py(v[i])));
    }
    ausgeben();
}

namespace {
// Thin lines on whole device pixels. At 125 % or 150 % a line one logical
// pixel wide would cover one device pixel here and two there; it is drawn
// as wide as the whole pixels the scale allows, on their centres.
struct Raster {
    // Device pixels per logical pixel of the painter's device.
    double dpr = 1;
    // Whole device pixels per line, at least 1: 1 at 125 % and 150 %, 2 at 200 %.
    int punkte() const { return std::max(1, int(std::floor(dpr + 1e-9))); }
    // That many device pixels in logical units, e.g. 0.8 at 125 %.
    double breite() const { return punkte() / dpr; }
    double linie(double v) const
    {
        // An odd count is centred on a device pixel, an even count on a pixel boundary, so the
        // line covers whole pixels; e.g. at 125 % the value 10 gives (round(12.5) + 0.5) / 1.25 =
        // 10.8.
        return punkte() % 2 ? (std::round(v * dpr) + 0.5) / dpr : std::round(v * dpr) / dpr;
    }
    QPen duenn(QPen stift, double breite) const
    {
        // Only pens of logical width 1 or less are narrowed; wider pens keep their width.
        if (breite <= 1)
            stift.setWidthF(this->breite());
        return stift;
    }
};
Raster rasterVon(const QPainter& p)
{
    // Without a device the ratio is taken as 1.
    return {p.device() ? p.device()->devicePixelRatioF() : 1.0};
}
} // namespace

void Plot::zeichneAchsen(QPainter& p, const QRectF& r) const
{
    const Raster raster = rasterVon(p);
    const QFontMetricsF fm(schrift);
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    p.setFont(schrift);
    // Grid and labels of the time axis.
    const auto zeitMarken = [&]() {
        std::vector<std::pair<double, QString>> m;
        if (!gueltig(x.ansichtMin) || !gueltig(x.ansichtMax) || x.ansichtMax <= x.ansichtMin)
            return m;
        // Explicit labels in the visible range replace the computed marks.
        if (!x.beschriftungen.empty()) {
            for (const auto& b : x.beschriftungen)
                if (b.first >= x.ansichtMin && b.first <= x.ansichtMax)
                    m.push_back(b);
            return m;
        }
        // Automatic time marks aim at one per 100 pixels of width.
        const auto [abst, prec] = x.automatisch ? automatischerAbstand(x.ansichtMax - x.ansichtMin, r.width() / 100)
                                                : std::pair<double, int>(x.abstand, x.praezision);
        for (double v : marken(x.ansichtMin, x.ansichtMax, abst))
            m.emplace_back(v, loc.toString(v, 'f', prec));
        return m;
    }();
    p.setPen(raster.duenn(stiftFuer(x.gitter.muster, farben.gitter(x.gitter.farbe), x.gitter.breite), x.gitter.breite));
    // Grid lines are drawn for every mark, labels only where they fit.
    for (const auto& [t, text] : zeitMarken) {
        const double xp = raster.linie(pixelAusX(t, r));
        p.drawLine(QPointF(xp, r.top()), QPointF(xp, r.bottom()));
    }
    p.setPen(farben.text);
    // A label less than 4 pixels clear of the last drawn one is skipped together with its tick.
    double letzteRechts = -kInf;
    for (const auto& [t, text] : zeitMarken) {
        const double xp = pixelAusX(t, r);
        const double w = fm.horizontalAdvance(text);
        if (xp - w / 2 < letzteRechts + 4)
            continue; // never draw labels over each other
        p.drawLine(QPointF(xp, r.bottom()), QPointF(xp, r.bottom() + 4));
        p.drawText(QRectF(xp - w / 2 - 2, r.bottom() + 4, w + 4, fm.height()), Qt::AlignCenter, text);
        letzteRechts = xp + w / 2;
    }
    if (!x.titel.isEmpty())
        p.drawText(QRectF(r.left(), r.bottom() + 4 + fm.height(), r.width(), fm.height() + 4), Qt::AlignHCenter | Qt::AlignTop, x.titel);
    // The extra text shares the title's row, right-aligned.
    if (!x.zusatz.isEmpty())
        p.drawText(QRectF(r.left(), r.bottom() + 4 + fm.height(), r.width(), fm.height() + 4), Qt::AlignRight | Qt::AlignTop, x.zusatz);

    // Value axes: grid for the left one, labels for both.
    for (int g = 1; g <= 2; ++g) {
        const Achse& a = wertAchse(g);
        if (!a.sichtbar || !gueltig(a.ansichtMin) || !gueltig(a.ansichtMax) || a.ansichtMax <= a.ansichtMin)
            continue;
        std::vector<std::pair<double, QString>> m;
        if (!a.beschriftungen.empty()) {
            for (const auto& b : a.beschriftungen)
                if (b.first >= a.ansichtMin && b.first <= a.ansichtMax)
                    m.push_back(b);
        } else {
            const auto [abst, prec] = abstandInGebrauch(g, r);
            for (double v : marken(a.ansichtMin, a.ansichtMax, abst))
                m.emplace_back(v, loc.toString(v, 'f', prec));
        }
        if (g == 1) {
            p.setPen(raster.duenn(stiftFuer(a.gitter.muster, farben.gitter(a.gitter.farbe), a.gitter.breite), a.gitter.breite));
            for (const auto& [v, text] : m) {
                const double yp = raster.linie(pixelAusY(g, v, r));
                p.drawLine(QPointF(r.left(), yp), QPointF(r.right(), yp));
            }
        }
        p.setPen(farben.text);
        for (const auto& [v, text] : m) {
            const double yp = pixelAusY(g, v, r);
            if (g == 1) {
                p.drawLine(QPointF(r.left() - 4, yp), QPointF(r.left(), yp));
                // A 1000-pixel box right-aligned 6 pixels left of the plot makes labels of any
                // usual width end at the same place.
                p.drawText(QRectF(r.left() - 1000 - 6, yp - fm.height() / 2, 1000, fm.height()), Qt::AlignRight | Qt::AlignVCenter, text);
            } else {
                p.drawLine(QPointF(r.right(), yp), QPointF(r.right() + 4, yp));
                p.drawText(QRectF(r.right() + 6, yp - fm.height() / 2, 1000, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }
        if (!a.titel.isEmpty()) {
            p.save();
            const double beschr = fm.horizontalAdvance(QStringLiteral("-00000.000"));
            // The title sits beyond a label column as wide as "-00000.000", matching the margin
            // plotRect reserves.
            const double cx = g == 1 ? r.left() - 8 - beschr - fm.height() / 2 : r.right() + 8 + beschr + fm.height() / 2;
            p.translate(cx, r.center().y());
            p.rotate(-90);
            p.drawText(QRectF(-r.height() / 2, -fm.height() / 2, r.height(), fm.height()), Qt::AlignCenter, a.titel);
            p.restore();
        }
    }
    p.setPen(QPen(farben.text, raster.breite()));
    p.setBrush(Qt::NoBrush);
    // At ratio 1 the frame is drawn as given, since plotRect already rounds it to whole pixels;
    // otherwise each edge is snapped like the grid lines.
    if (raster.dpr == 1.0) {
        p.drawRect(r);
    } else {
        const double l = raster.linie(r.left()), o = raster.linie(r.top());
        p.drawRect(QRectF(l, o, raster.linie(r.right()) - l, raster.linie(r.bottom()) - o));
    }
}

void Plot::zeichneLegende(QPainter& p, const QRectF& b) const
{
    const QFontMetricsF fm(schrift);
    double xp = b.left() + kRand, yp = b.top();
    bool erste = true;
    for (int g = 1; g <= 2; ++g) {
        const Gruppe& gr = gruppe(g);
        for (int s = 1; s <= int(gr.legende.size()); ++s) {
            const QString& t = gr.legende[s - 1];
            const double w = 40 + fm.horizontalAdvance(t) + 16;
            // Wraps when an entry would pass the right margin, but never before the first entry.
            if (!erste && xp + w > b.right() - kRand) {
                xp = b.left() + kRand;
                yp += fm.height();
            }
            erste = false;
            const LinienStil& ls = gr.linien[std::size_t(s - 1)];
            const SymbolStil& ss = gr.symbole[std::size_t(s - 1)];
            const double my = yp + fm.height() / 2;
            // The sample line uses pattern 2 where the curve has pattern 1 and is at least 2
            // pixels wide; the symbol sits in its middle.
            p.setPen(stiftFuer(ls.muster == 1 ? 2 : ls.muster, farben.kurve(ls.farbe), std::max(ls.breite, 2)));
            p.drawLine(QPointF(xp, my), QPointF(xp + 32, my));
            symbolZeichnen(p, ss.form, QPointF(xp + 16, my), ss.groesse, farben.kurve(ss.farbe));
            p.setPen(farben.text);
            p.drawText(QRectF(xp + 38, yp, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, t);
            xp += w;
        }
    }
}

void Plot::zeichneBeschriftungen(QPainter& p, const QRectF& r) const
{
    const QFontMetricsF fm(schrift);
    for (const Beschriftung& b : beschriftungen) {
        const Gruppe& gr = gruppe(b.gruppe);
        // Labels name group, curve and point from 1; a missing curve or point, a flagged value or
        // a point outside the plot (half a pixel of slack) skips the label.
        if (b.kurve < 1 || b.kurve > int(gr.kurven.size()))
            continue;
        const Kurve& k = *gr.kurven[std::size_t(b.kurve - 1)];
        if (b.punkt < 1 || std::size_t(b.punkt) > k.size())
            continue;
        const double t = k.x()[b.punkt - 1], v = k.y()[b.punkt - 1];
        if (istLoch(v))
            continue;
        const QPointF punkt(pixelAusX(t, r), pixelAusY(b.gruppe, v, r));
        if (!r.adjusted(-0.5, -0.5, 0.5, 0.5).contains(punkt))
            continue;
        // The box sits 20 pixels right of and above the point, grows upward by one text height per
        // line and is joined to the point by a line.
        const QPointF anker = punkt + QPointF(20, -20);
        const QStringList zeilen = b.text.split(u'\n');
        double w = 0;
        for (const QString& z : zeilen)
            w = std::max(w, fm.horizontalAdvance(z));
        const QRectF box(anker.x(), anker.y() - fm.height() * zeilen.size(), w + 4, fm.height() * zeilen.size());
        p.setPen(QPen(farben.text, 1));
        p.drawLine(punkt, anker);
        p.fillRect(box, farben.notiz);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, b.text);
    }
}

namespace {
double leuchtdichte(const QColor& c)
{
    // Relative luminance from 0 (black) to 1 (white): each sRGB channel is linearised, then
    // weighted with green counting most.
    const auto kanal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * kanal(c.redF()) + 0.7152 * kanal(c.greenF()) + 0.0722 * kanal(c.blueF());
}

QColor gespiegelt(const QColor& c)
{
    const QColor h = c.toHsl();
    // Inverts lightness and keeps hue, saturation and alpha, e.g. lightness 0.2 becomes 0.8.
    return QColor::fromHslF(h.hslHueF(), h.hslSaturationF(), 1.0 - h.lightnessF(), h.alphaF()).toRgb();
}
} // namespace

double kontrast(const QColor& a, const QColor& b)
{
    const double la = leuchtdichte(a), lb = leuchtdichte(b);
    // Ratio from 1 (equal luminance) to 21 (black on white: 1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Farben Farben::ausPalette(const QPalette& p)
{
    Farben f;
    const QColor grund = p.color(QPalette::Base), text = p.color(QPalette::Text);
    // A base at least as light as the text keeps the default colours; only a darker base switches
    // to dark mode with palette colours.
    if (leuchtdichte(grund) >= leuchtdichte(text))
        return f;
    f.dunkel = true;
    f.grund = grund;
    f.text = text;
    f.notiz = grund;
    // Label boxes use the base colour, slightly see-through.
    f.notiz.setAlpha(200);
    f.marke = text.darker(120);
    return f;
}

QColor Farben::kurve(const QColor& c) const
{
    // In dark mode only colours with contrast below 3 against the base change, and only to the
    // mirrored colour if that contrasts better.
    if (!dunkel || kontrast(c, grund) >= 3.0)
        return c;
    const QColor g = gespiegelt(c);
    return kontrast(g, grund) > kontrast(c, grund) ? g : c;
}

QColor Farben::gitter(const QColor& c) const
{
    // In dark mode grid colours are always mirrored, whatever their contrast.
    return dunkel ? gespiegelt(c) : c;
}

void Plot::draw(QPainter* p, const QRectF& f) const
{
    // Save and restore around everything keep clip, font, pens and render hints from reaching the
    // caller's painter.
    p->save();
    p->setClipRect(f);
    p->fillRect(f, farben.grund);
    p->setFont(schrift);
    const QFontMetricsF fm(schrift);
    const QRectF r = plotRect(f);
    if (!titel.isEmpty()) {
        QFont fett = schrift;
        fett.setBold(true);
        p->setFont(fett);
        p->setPen(farben.text);
        p->drawText(QRectF(f.left(), f.top() + kRand, f.width(), fm.height() * 1.4), Qt::AlignCenter, titel);
        p->setFont(schrift);
    }
    // Axes, curves and markers are drawn without antialiasing so pixel-snapped lines stay sharp;
    // labels and legend are drawn with it.
    p->setRenderHint(QPainter::Antialiasing, false);
    zeichneAchsen(*p, r);
    p->save();
    // Curves are clipped half a pixel inside the frame so they do not paint over it.
    p->setClipRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    for (int g = 1; g <= 2; ++g) {
        const Gruppe& gr = gruppe(g);
        for (std::size_t s = 0; s < gr.kurven.size(); ++s)
            zeichneKurve(*p, *gr.kurven[s], g, int(s) + 1, r);
    }
    const Raster raster = rasterVon(*p);
    p->setPen(QPen(farben.marke, raster.breite()));
    if (markeX.sichtbar && gueltig(x.ansichtMin)) {
        const double xp = raster.linie(pixelAusX(markeX.wert, r));
        p->drawLine(QPointF(xp, r.top()), QPointF(xp, r.bottom()));
    }
    // The value marker is placed on the left axis.
    if (markeY.sichtbar && gueltig(y.ansichtMin)) {
        const double yp = raster.linie(pixelAusY(1, markeY.wert, r));
        p->drawLine(QPointF(r.left(), yp), QPointF(r.right(), yp));
    }
    p->restore();
    p->setRenderHint(QPainter::Antialiasing, true);
    zeichneBeschriftungen(*p, r);
    if (legendeSichtbar) {
        const double h = legendenHoehe(f.width());
        // The legend box ends half a margin above the bottom edge.
        zeichneLegende(*p, QRectF(f.left(), f.bottom() - kRand - h + kRand / 2, f.width(), h));
    }
    p->restore();
}

} // namespace tavrochart::plot
