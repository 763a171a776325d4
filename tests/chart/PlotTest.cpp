// The plotting layer: min/max summaries, the picture of dense curves, holes
// and the nearest point, each against a plain computation over all points.

#include "plot/Plot.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace tavrochart::plot;

TEST(Summary, RangesEqualAPlainPass)
{
    std::mt19937 zufall(7);
    std::normal_distribution<double> werte(0, 100);
    std::vector<double> y(100000);
    for (double& v : y)
        v = werte(zufall);
    for (std::size_t i = 500; i < 700; ++i)
        y[i] = kLoch; // a run of holes
    Summary s;
    std::vector<double> kopie(y.size());
    s.kopieren(y.data(), kopie.data(), y.size());
    EXPECT_EQ(kopie, y);
    std::uniform_int_distribution<std::size_t> index(0, y.size());
    for (int k = 0; k < 2000; ++k) {
        std::size_t a = index(zufall), b = index(zufall);
        if (a > b)
            std::swap(a, b);
        double mn = INFINITY, mx = -INFINITY;
        for (std::size_t i = a; i < b; ++i)
            if (!istLoch(y[i])) {
                mn = std::min(mn, y[i]);
                mx = std::max(mx, y[i]);
            }
        const MinMax m = s.bereich(kopie.data(), a, b);
        ASSERT_EQ(m.min, mn) << a << ".." << b;
        ASSERT_EQ(m.max, mx) << a << ".." << b;
    }
    EXPECT_TRUE(s.bereich(kopie.data(), 550, 650).leer());
    // The summary costs less than a tenth of the values.
    EXPECT_LT(s.bytes(), y.size() * sizeof(double) / 10);
}

TEST(Summary, AppendingInBlocksEqualsBuildingAtOnce)
{
    // Values with holes, NaN, a marker above the hole limit and runs of
    // holes across block borders, appended in blocks of 1 to 300 values
    // (sizes that end inside, at and across blocks and levels).
    std::mt19937 zufall(11);
    std::normal_distribution<double> werte(0, 100);
    std::vector<double> y(40000);
    for (double& v : y)
        v = werte(zufall);
    for (std::size_t i = 0; i < y.size(); i += 997)
        y[i] = NAN;
    for (std::size_t i = 130; i < 330; ++i)
        y[i] = kLoch;
    y[5000] = 100000013.0;
    const double lochAb = 100000000.0;
    Summary ganz;
    std::vector<double> ganzKopie(y.size());
    ganz.kopieren(y.data(), ganzKopie.data(), y.size(), lochAb);

    Summary s;
    std::vector<double> kopie(y.size());
    std::uniform_int_distribution<std::size_t> block(1, 300);
    for (std::size_t i = 0; i < y.size();) {
        const std::size_t n = std::min(block(zufall), y.size() - i);
        s.anhaengen(y.data() + i, kopie.data(), n, lochAb);
        i += n;
        ASSERT_EQ(s.anzahl(), i);
        // After every append the top is the whole so far.
        double mn = INFINITY, mx = -INFINITY;
        for (std::size_t j = 0; j < i; ++j)
            if (!istLoch(kopie[j])) {
                mn = std::min(mn, kopie[j]);
                mx = std::max(mx, kopie[j]);
            }
        ASSERT_EQ(s.gesamt().min, mn) << i;
        ASSERT_EQ(s.gesamt().max, mx) << i;
    }
    EXPECT_EQ(std::memcmp(kopie.data(), ganzKopie.data(), y.size() * sizeof(double)), 0);
    ASSERT_EQ(s.ebenen(), ganz.ebenen());
    for (std::size_t e = 0; e < s.ebenen(); ++e) {
        ASSERT_EQ(s.bloecke(e), ganz.bloecke(e)) << e;
        for (std::size_t k = 0; k < s.bloecke(e); ++k) {
            ASSERT_EQ(s.block(e, k).min, ganz.block(e, k).min) << e << "/" << k;
            ASSERT_EQ(s.block(e, k).max, ganz.block(e, k).max) << e << "/" << k;
        }
    }
}

TEST(Kurve, ACurveGrownInBlocksEqualsOneMadeAtOnce)
{
    // 1.5 M points: the values outgrow the small arrays and are remapped.
    // A stamp that is no number and one out of order come late, so order
    // and range must be joined with what was known before.
    const std::size_t n = 1500000;
    std::mt19937 zufall(5);
    std::normal_distribution<double> werte(1000, 10);
    std::vector<double> t(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = 46000.0 + double(i) / 86400000.0;
        y[i] = i % 777 == 0 ? NAN : werte(zufall);
    }
    t[1200000] = NAN;
    t[1300000] = 45000.0;
    const double lochAb = 100000000.0;

    auto zeiten = ZeitReihe::wachsend();
    Kurve k(zeiten, nullptr, 0, nullptr, lochAb);
    std::uniform_int_distribution<std::size_t> block(1, 5000);
    for (std::size_t i = 0; i < n;) {
        const std::size_t m = std::min(block(zufall), n - i);
        zeiten->anhaengen(t.data() + i, m);
        k.anhaengen(y.data() + i, m, lochAb);
        i += m;
        ASSERT_EQ(k.size(), i);
        if (i < 1200000) {
            ASSERT_TRUE(k.sortiert()) << i;
            ASSERT_EQ(k.zeitBereich().max, t[i - 1]);
        }
    }
    const Kurve ganz(zeitenAus(t), y.data(), n, nullptr, lochAb);
    EXPECT_EQ(std::memcmp(k.y(), ganz.y(), n * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(k.x(), ganz.x(), n * sizeof(double)), 0);
    EXPECT_FALSE(k.sortiert());
    EXPECT_EQ(k.sortiert(), ganz.sortiert());
    EXPECT_EQ(k.zeitBereich().min, ganz.zeitBereich().min);
    EXPECT_EQ(k.zeitBereich().max, ganz.zeitBereich().max);
    EXPECT_EQ(k.werte().min, ganz.werte().min);
    EXPECT_EQ(k.werte().max, ganz.werte().max);
    std::uniform_int_distribution<std::size_t> index(0, n);
    for (int j = 0; j < 200; ++j) {
        std::size_t a = index(zufall), b = index(zufall);
        if (a > b)
            std::swap(a, b);
        ASSERT_EQ(k.bereich(a, b).min, ganz.bereich(a, b).min) << a << ".." << b;
        ASSERT_EQ(k.bereich(a, b).max, ganz.bereich(a, b).max) << a << ".." << b;
    }
    // Values beyond the stamps are not taken.
    k.anhaengen(y.data(), 10, lochAb);
    EXPECT_EQ(k.size(), n);
}

TEST(Kurve, NaNAndInfinityBecomeHolesAndUnsortedTimeIsNoticed)
{
    auto x = zeitenAus(std::vector<double> {1, 2, 3, 2.5});
    const double y[] = {1, NAN, INFINITY, 4};
    const Kurve k(x, y, 4);
    EXPECT_EQ(k.y()[1], kLoch);
    EXPECT_EQ(k.y()[2], kLoch);
    EXPECT_EQ(k.werte().min, 1);
    EXPECT_EQ(k.werte().max, 4);
    EXPECT_FALSE(k.sortiert());
}

namespace {
constexpr QRgb kFarbe = 0xFF0072B2;

struct Bild {
    Plot plot;
    QRectF rect;
    QImage img;
};

// Draws one curve over the whole of its range.
Bild zeichnen(const std::vector<double>& t, const std::vector<double>& y, QSize groesse = {400, 300})
{
    Bild b;
    auto x = zeitenAus(t);
    b.plot.gruppe(1).kurven.push_back(std::make_shared<Kurve>(x, y.data(), y.size()));
    b.plot.gruppe(1).linien[0] = {2, QColor::fromRgb(kFarbe), 1};
    b.plot.x.ansichtMin = t.front();
    b.plot.x.ansichtMax = t.back();
    const MinMax w = b.plot.gruppe(1).kurven[0]->werte();
    b.plot.y.ansichtMin = w.min - 1;
    b.plot.y.ansichtMax = w.max + 1;
    b.plot.x.gitter.muster = b.plot.y.gitter.muster = 1;
    b.img = QImage(groesse, QImage::Format_RGB32);
    QPainter p(&b.img);
    b.rect = QRectF(QPointF(0, 0), QSizeF(groesse));
    b.plot.draw(&p, b.rect);
    return b;
}

// Rows of curve-coloured pixels in a column, or (-1, -1).
std::pair<int, int> spalte(const QImage& img, int x)
{
    int oben = -1, unten = -1;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) == kFarbe) {
            if (oben < 0)
                oben = y;
            unten = y;
        }
    return {oben, unten};
}
} // namespace

TEST(Zeichnen, DenseCurveShowsEveryColumnsMinimumAndMaximum)
{
    // A million points of noise with one spike: far more points than pixels.
    std::mt19937 zufall(3);
    std::uniform_real_distribution<double> rauschen(-1, 1);
    const std::size_t n = 1000000;
    std::vector<double> t(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = double(i);
        y[i] = rauschen(zufall) * (i % 50000 < 100 ? 1 : 0.2);
    }
    y[777777] = 20;
    const Bild b = zeichnen(t, y);
    const QRectF r = b.plot.plotRect(b.rect);
    for (int c = 1; c + 1 < int(r.width()); ++c) {
        // The points of this pixel column, by the same mapping the drawing uses.
        const double t0 = b.plot.xAusPixel(r.left() + c, r), t1 = b.plot.xAusPixel(r.left() + c + 1, r);
        double mn = INFINITY, mx = -INFINITY;
        for (std::size_t i = std::size_t(std::ceil(t0)); i < n && double(i) < t1; ++i) {
            mn = std::min(mn, y[i]);
            mx = std::max(mx, y[i]);
        }
        if (mn > mx)
            continue;
        const auto [oben, unten] = spalte(b.img, int(r.left()) + c);
        ASSERT_GE(oben, 0) << "column " << c;
        EXPECT_LE(oben, int(b.plot.pixelAusY(1, mx, r)) + 1) << "column " << c;
        EXPECT_GE(unten, int(b.plot.pixelAusY(1, mn, r)) - 1) << "column " << c;
    }
}

TEST(Zeichnen, HolesStayGaps)
{
    // 200 points, 40 of them holes in the middle: no curve pixel over the gap.
    std::vector<double> t(200), y(200);
    for (std::size_t i = 0; i < 200; ++i) {
        t[i] = double(i);
        y[i] = (i >= 80 && i < 120) ? kLoch : std::sin(i / 10.0);
    }
    const Bild b = zeichnen(t, y);
    const QRectF r = b.plot.plotRect(b.rect);
    const int von = int(std::ceil(b.plot.pixelAusX(80, r))) + 1, bis = int(b.plot.pixelAusX(119, r)) - 1;
    ASSERT_LT(von, bis);
    for (int x = von; x <= bis; ++x)
        EXPECT_EQ(spalte(b.img, x).first, -1) << x;
    EXPECT_GE(spalte(b.img, int(b.plot.pixelAusX(40, r))).first, 0);
}

TEST(Zeichnen, GridLinesAreWholeDevicePixelsAtFractionalScales)
{
    // At 125 % and 150 % every grid line is one device pixel wide, at 200 %
    // two: none falls on one pixel here and two there.
    for (const double dpr : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(dpr);
        Plot plot;
        std::vector<double> t {0, 100};
        std::vector<double> y {0, 100};
        plot.gruppe(1).kurven.push_back(std::make_shared<Kurve>(zeitenAus(t), y.data(), y.size()));
        plot.gruppe(1).linien[0] = {1, QColor::fromRgb(kFarbe), 1}; // no curve line
        plot.x.ansichtMin = plot.y.ansichtMin = 0;
        plot.x.ansichtMax = plot.y.ansichtMax = 100;
        plot.x.beschriftungen = {{10, "a"}, {23, "b"}, {37, "c"}, {51, "d"}, {64, "e"}, {78, "f"}, {91, "g"}};
        plot.x.gitter = {QColor(255, 0, 0), 2, 1};
        const QSizeF logisch(500, 300);
        QImage img((logisch * dpr).toSize(), QImage::Format_RGB32);
        img.setDevicePixelRatio(dpr);
        QPainter p(&img);
        plot.draw(&p, QRectF(QPointF(0, 0), logisch));
        p.end();
        // A row through the middle of the plot, in device pixels.
        const int zeile = img.height() / 2;
        std::vector<int> breiten;
        int lauf = 0;
        for (int x = 0; x < img.width(); ++x) {
            const bool rot = qRed(img.pixel(x, zeile)) > 200 && qGreen(img.pixel(x, zeile)) < 80;
            if (rot) {
                ++lauf;
            } else if (lauf) {
                breiten.push_back(lauf);
                lauf = 0;
            }
        }
        ASSERT_EQ(breiten.size(), 7u);
        for (int b : breiten)
            EXPECT_EQ(b, std::max(1, int(dpr))) << "a grid line " << b << " device pixels wide";
    }
}

TEST(NaechsterPunkt, EqualsTheNearestOfAllPoints)
{
    std::mt19937 zufall(11);
    std::uniform_real_distribution<double> w(0, 100);
    const std::size_t n = 200000;
    std::vector<double> t(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = double(i) / 1000;
        y[i] = w(zufall) * (i % 7000 < 3500 ? 1 : 0.1);
    }
    Plot plot;
    auto x = zeitenAus(t);
    plot.gruppe(1).kurven.push_back(std::make_shared<Kurve>(x, y.data(), n));
    plot.x.ansichtMin = 0;
    plot.x.ansichtMax = t.back();
    plot.y.ansichtMin = -5;
    plot.y.ansichtMax = 105;
    const QRectF r(50, 20, 800, 500);
    std::uniform_real_distribution<double> px(40, 860), py(10, 530);
    for (int k = 0; k < 100; ++k) {
        const QPointF m(px(zufall), py(zufall));
        double best = INFINITY;
        for (std::size_t i = 0; i < n; ++i)
            best = std::min(best, std::hypot(plot.pixelAusX(t[i], r) - m.x(), plot.pixelAusY(1, y[i], r) - m.y()));
        const Treffer tr = plot.naechsterPunkt(1, m, r);
        ASSERT_EQ(tr.kurve, 1);
        EXPECT_NEAR(tr.abstand, best, 1e-9) << m.x() << "," << m.y();
    }
    // An empty group gives nothing.
    EXPECT_EQ(plot.naechsterPunkt(2, QPointF(100, 100), r).kurve, 0);
}

TEST(Abstand, AutomaticOneTwoFive)
{
    EXPECT_EQ(automatischerAbstand(100, 5).first, 20);
    EXPECT_EQ(automatischerAbstand(7, 10).first, 1);
    const auto [a, p] = automatischerAbstand(0.35, 10);
    EXPECT_DOUBLE_EQ(a, 0.05);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(marken(0, 1, 0.25).size(), 5u);
    EXPECT_TRUE(marken(0, 1e9, 1e-9).empty()); // never millions of marks
    // Spans near the smallest doubles (found by fuzzing): no spacing, no overflow.
    EXPECT_EQ(automatischerAbstand(5e-324, 10), std::make_pair(1.0, 0));
}

TEST(Farben, OnADarkGroundDarkColoursAreMirroredAndBrightOnesStay)
{
    QPalette dunkel;
    dunkel.setColor(QPalette::Base, QColor(30, 30, 32));
    dunkel.setColor(QPalette::Text, QColor(230, 230, 230));
    const Farben f = Farben::ausPalette(dunkel);
    ASSERT_TRUE(f.dunkel);
    EXPECT_EQ(f.grund, QColor(30, 30, 32));
    const struct {
        QColor farbe;
        bool bleibt;
    } faelle[] = {
        {Qt::black, false},
        {QColor(0, 0, 128), false},      // navy
        {QColor(128, 0, 0), false},      // dark red
        {QColor(255, 200, 0), true},     // amber
        {QColor(0, 200, 255), true},     // light blue
        {QColor(230, 230, 230), true},
    };
    for (const auto& c : faelle) {
        const QColor k = f.kurve(c.farbe);
        EXPECT_GE(kontrast(k, f.grund), 3.0) << c.farbe.name().toStdString();
        EXPECT_EQ(k == c.farbe, c.bleibt) << c.farbe.name().toStdString() << " -> " << k.name().toStdString();
    }
    // A light grey grid stays faint: dark grey on the dark ground.
    EXPECT_LT(qGray(f.gitter(QColor(192, 192, 192)).rgb()), 80);

    // A light palette, and paper: every colour as chosen.
    QPalette hell;
    hell.setColor(QPalette::Base, Qt::white);
    hell.setColor(QPalette::Text, Qt::black);
    for (const Farben& h : {Farben::ausPalette(hell), Farben::hell()}) {
        EXPECT_FALSE(h.dunkel);
        EXPECT_EQ(h.grund, QColor(Qt::white));
        EXPECT_EQ(h.kurve(QColor(255, 255, 0)), QColor(255, 255, 0));
        EXPECT_EQ(h.gitter(QColor(192, 192, 192)), QColor(192, 192, 192));
    }
}
