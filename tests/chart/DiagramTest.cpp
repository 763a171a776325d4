// The chart control: series on the two axes, zoom stack and mouse zoom,
// scroll bars, cursor read-out, layout, language and printing.

#include "ChartFixture.h"

#include <cstring>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>

using namespace tavrochart;
using namespace tavrochart::test;

namespace {
const Reihe kRampe(100, [](int i) { return double(i); });
}

TEST_F(ChartTest, UnitsChooseTheAxisAndAThirdUnitIsRefused)
{
    EXPECT_EQ(d->NumGroups(), 0);
    ASSERT_TRUE(add("A", "p", "bar", kRampe)); // empty chart: left, whatever the unit
    EXPECT_EQ(d->achsenEinheit(1), QStringLiteral("bar"));
    ASSERT_TRUE(add("A", "T", "°C", kRampe, 2));
    EXPECT_EQ(d->NumGroups(), 2);
    EXPECT_EQ(d->NumSeries(2).value(), 1);
    EXPECT_TRUE(d->plot().y2.sichtbar);
    EXPECT_FALSE(add("A", "h", "%", kRampe, 3));
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text,
              QStringLiteral("Only two differnet Y-Axes can be shown simultaneously! Curve could not be displayed: A h"));
    EXPECT_EQ(prompts.meldungen()[0].symbol, ardanis::Symbol::Warnung);
    EXPECT_EQ(d->NumSeries(1).value() + d->NumSeries(2).value(), 2);
    // Readers out of range answer empty or 0.
    EXPECT_FALSE(d->QuellModul(3, 1).has_value());
    EXPECT_FALSE(d->QuellModul(1, 16).has_value());
    EXPECT_EQ(d->NumSeries(0).value(), 0);
    EXPECT_FALSE(d->AnsichtYmin(0).has_value());
    EXPECT_TRUE(d->DatenYmin(0).has_value());
    EXPECT_EQ(d->CurrentZoomLevel(1), d->CurrentZoomLevel(2));
}

TEST_F(ChartTest, DuplicatesAndTheSixteenthCurveAreRefused)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    EXPECT_FALSE(add("A", "p", "bar", kRampe));
    EXPECT_EQ(prompts.meldungen().last().text, QStringLiteral("Curve is already displayed: A p"));
    EXPECT_EQ(prompts.meldungen().last().symbol, ardanis::Symbol::Information);
    // The same channel over another time range is a further curve.
    ASSERT_TRUE(add("A", "p", "bar", Reihe(50, [](int i) { return double(i); }, 40180.0)));
    for (int k = 3; k <= 15; ++k)
        ASSERT_TRUE(add(QStringLiteral("S%1").arg(k), "p", "bar", kRampe));
    EXPECT_FALSE(add("S16", "p", "bar", kRampe));
    EXPECT_TRUE(prompts.meldungen().last().text.startsWith(QStringLiteral("Maximum of allowed curves of the refering Y-Axis")));
    // The other unit still has room.
    EXPECT_TRUE(add("S16", "T", "°C", kRampe));
}

TEST_F(ChartTest, BadArraysGiveFalseAndNothingElse)
{
    const std::vector<double> x {1, 2, 3}, y {1, 2};
    EXPECT_FALSE(d->SeriesAdd("A", 0, 1, 1, 3, x, y, "bar", "p", false, 0, 0));
    EXPECT_FALSE(d->SeriesAdd("A", 0, 1, 1, -5, x, y, "bar", "p", false, 0, 0));
    EXPECT_FALSE(d->SeriesAdd("A", 0, 1, 1, 0, x, y, "bar", "p", false, 0, 0));
    EXPECT_EQ(d->NumGroups(), 0);
    EXPECT_TRUE(prompts.meldungen().isEmpty());
    // An empty chart zooms without harm.
    EXPECT_TRUE(d->ZoomAll());
    EXPECT_TRUE(d->ZoomZurueck());
    druecken(QPoint(300, 300));
    EXPECT_EQ(d->CurrentZoomLevel(), 0);
}

TEST_F(ChartTest, CurvesOfOneSourceShareTheirTimeStamps)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    ASSERT_TRUE(add("A", "q", "bar", Reihe(100, [](int i) { return -i; }), 2));
    EXPECT_EQ(d->plot().gruppe(1).kurven[0]->zeiten(), d->plot().gruppe(1).kurven[1]->zeiten());
}

TEST_F(ChartTest, ARunningSourceGrowsIntoTheChartOfItsWholeData)
{
    // Channel 3 shows an earlier recording of the source when this one
    // starts; channels 1 and 2 join after its first 10 records.
    const Reihe alt(50, [](int i) { return 900.0 + i; }, 40000.0);
    ASSERT_TRUE(d->SeriesAdd("A", 0, 1, 3, 50, alt.x, alt.y, "bar", "r", false, 0, 0));
    const int n = 30000;
    const Reihe alles(n, [](int i) { return i % 500 == 7 ? 100000013.0 : std::sin(i / 300.0) * 50; });
    std::vector<double> y2(alles.y.size()), y3(alles.y.size());
    for (int i = 0; i < n; ++i) {
        y2[std::size_t(i)] = -alles.y[std::size_t(i)];
        y3[std::size_t(i)] = 1000.0 + i % 17;
    }
    auto x = plot::ZeitReihe::wachsend();
    x->anhaengen(alles.x.data(), 10);
    ASSERT_TRUE(d->SeriesAdd("A", 0, 1, 1, 10, plot::Zeiten(x), std::span(alles.y).first(10), "bar", "p", false, 0, 0));
    ASSERT_TRUE(d->SeriesAdd("A", 0, 1, 2, 10, plot::Zeiten(x), std::span(y2).first(10), "bar", "q", false, 0, 0));
    const plot::Kurve* erste = d->plot().gruppe(1).kurven[1].get();
    for (std::size_t i = 10; i < std::size_t(n);) {
        const std::size_t m = std::min<std::size_t>(137 + i % 900, std::size_t(n) - i);
        x->anhaengen(alles.x.data() + i, m);
        i += m;
        const std::vector<std::span<const double>> tabelle {std::span(alles.y).first(i), std::span(y2).first(i),
                                                           std::span(y3).first(i)};
        for (int16_t k = 1; k <= 3; ++k)
            ASSERT_TRUE(d->SeriesAppend(0, 1, k, x, tabelle));
        // Following: the view ends at the newest record.
        ASSERT_DOUBLE_EQ(d->AnsichtTmax().value(), alles.x[i - 1]);
    }
    // Appended in place, not made anew.
    EXPECT_EQ(d->plot().gruppe(1).kurven[1].get(), erste);
    // Zoomed in, the view stays where the user put it; Zoom All follows again.
    {
        double t0 = alles.x[100], t1 = alles.x[2000];
        d->ZoomExplizit(0, t0, t1, -60, 60);
        ASSERT_GT(d->CurrentZoomLevel(), 0);
        const double ende = d->AnsichtTmax().value();
        const std::vector<std::span<const double>> gleich {alles.y, y2, y3};
        ASSERT_TRUE(d->SeriesAppend(0, 1, 1, x, gleich));
        EXPECT_EQ(d->AnsichtTmax().value(), ende);
        d->ZoomAll();
        ASSERT_TRUE(d->SeriesAppend(0, 1, 1, x, gleich));
        EXPECT_DOUBLE_EQ(d->AnsichtTmax().value(), alles.x.back());
    }
    // A channel this chart does not show, or a table too short, is nothing.
    const std::vector<std::span<const double>> kurz {std::span(alles.y).first(5)};
    EXPECT_FALSE(d->SeriesAppend(0, 1, 1, x, kurz));
    EXPECT_FALSE(d->SeriesAppend(0, 2, 1, x, std::vector<std::span<const double>> {alles.y}));

    // The same chart made of the whole data at once.
    Diagram ganz;
    ganz.SetLanguage(2000);
    ganz.resize(800, 600);
    ganz.show();
    const plot::Zeiten gx = plot::zeitenAus(alles.x);
    ASSERT_TRUE(ganz.SeriesAdd("A", 0, 1, 3, n, gx, y3, "bar", "r", false, 0, 0));
    ASSERT_TRUE(ganz.SeriesAdd("A", 0, 1, 1, n, gx, alles.y, "bar", "p", false, 0, 0));
    ASSERT_TRUE(ganz.SeriesAdd("A", 0, 1, 2, n, gx, y2, "bar", "q", false, 0, 0));
    ganz.ZoomAll();
    for (std::size_t s = 0; s < 3; ++s) {
        const plot::Kurve& a = *d->plot().gruppe(1).kurven[s];
        const plot::Kurve& b = *ganz.plot().gruppe(1).kurven[s];
        ASSERT_EQ(a.size(), b.size()) << s;
        EXPECT_EQ(a.zeiten(), x) << s;
        EXPECT_EQ(std::memcmp(a.y(), b.y(), b.size() * sizeof(double)), 0) << s;
        EXPECT_EQ(a.werte().min, b.werte().min) << s;
        EXPECT_EQ(a.werte().max, b.werte().max) << s;
    }
    EXPECT_EQ(d->DatenTmin(), ganz.DatenTmin());
    EXPECT_EQ(d->DatenTmax(), ganz.DatenTmax());
    EXPECT_EQ(d->AnsichtYmin(1), ganz.AnsichtYmin(1));
    EXPECT_EQ(d->AnsichtYmax(1), ganz.AnsichtYmax(1));
    // The surfaces match; the tool bars differ in the follow button alone.
    EXPECT_TRUE(d->flaeche()->grab().toImage() == ganz.flaeche()->grab().toImage());
}

TEST_F(ChartTest, AFollowingChartShowsTheChosenStretchAndStopsWhenTheUserMoves)
{
    // One record a second for 30 minutes, handed over in blocks.
    const int n = 1800;
    const Reihe r(n, [](int i) { return std::sin(i / 60.0) * 10; });
    const std::vector<std::span<const double>> y {r.y};
    auto x = plot::ZeitReihe::wachsend();
    QAction* folgen = d->knopf(QStringLiteral("Follow"));
    ASSERT_NE(folgen, nullptr);
    // Finished data gives nothing to follow.
    ASSERT_TRUE(add("fertig", "p", "bar", kRampe, 2));
    EXPECT_FALSE(folgen->isEnabled());
    x->anhaengen(r.x.data(), 60);
    ASSERT_TRUE(d->SeriesAdd("A", 0, 7, 1, 60, plot::Zeiten(x), std::span(r.y).first(60), "bar", "p", false, 0, 0));
    EXPECT_TRUE(folgen->isEnabled());
    EXPECT_TRUE(folgen->isChecked());
    // A label set on the running curve stays on its point.
    ASSERT_TRUE(d->LabelAdd(1, 2, 30, QStringLiteral("start")));
    std::size_t da = 60;
    const auto weiter = [&](std::size_t bis) {
        x->anhaengen(r.x.data() + da, bis - da);
        da = bis;
        return d->SeriesAppend(0, 7, 1, x, y);
    };

    // The menu's choice: the last 10 minutes, the whole source one level below.
    QAction* zehn = folgen->menu()->findChild<QAction*>(QStringLiteral("Follow10"));
    ASSERT_NE(zehn, nullptr);
    EXPECT_EQ(zehn->text(), QStringLiteral("last 10 min"));
    zehn->trigger();
    ASSERT_TRUE(weiter(1200));
    EXPECT_DOUBLE_EQ(d->AnsichtTmax().value(), r.x[1199]);
    EXPECT_NEAR(d->AnsichtTmin().value(), r.x[1199] - 10.0 / 1440, 1e-9);
    EXPECT_EQ(d->CurrentZoomLevel(), 1);
    EXPECT_DOUBLE_EQ(d->zoomStack().T[0][0], std::min(r.x[0], kRampe.x[0]));
    EXPECT_TRUE(d->leiste(0)->isVisible());
    // Scrolling back stops the following; the view stays while records come.
    d->leiste(0)->setValue(0);
    EXPECT_FALSE(d->folgt());
    EXPECT_FALSE(folgen->isChecked());
    const double tmax = d->AnsichtTmax().value();
    ASSERT_TRUE(weiter(1500));
    EXPECT_EQ(d->AnsichtTmax().value(), tmax);
    // The button follows again at once.
    folgen->trigger();
    EXPECT_TRUE(d->folgt());
    EXPECT_DOUBLE_EQ(d->AnsichtTmax().value(), r.x[1499]);
    // A zoom with the mouse stops it, Zoom All resumes it.
    ziehen(punkt(r.x[1000], 8), punkt(r.x[1200], -8));
    EXPECT_FALSE(d->folgt());
    ASSERT_TRUE(weiter(1600));
    EXPECT_LT(d->AnsichtTmax().value(), r.x[1300]);
    d->knopf(QStringLiteral("ZoomAll"))->trigger();
    ASSERT_TRUE(weiter(1700));
    EXPECT_DOUBLE_EQ(d->AnsichtTmax().value(), r.x[1699]);
    EXPECT_NEAR(d->AnsichtTmin().value(), r.x[1699] - 10.0 / 1440, 1e-9);
    EXPECT_EQ(d->LabelCount(), 1);
    EXPECT_EQ(d->LabelPoint(1), 30);
    EXPECT_EQ(d->LabelSeries(1), 2);
    // The cursor reads the grown curve.
    d->ToggleCursor();
    bewegen(punkt(r.x[1650], r.y[1650]));
    EXPECT_EQ(d->statusText(1), QStringLiteral("1651"));
    // The whole source.
    folgen->menu()->findChild<QAction*>(QStringLiteral("Follow0"))->trigger();
    ASSERT_TRUE(weiter(1800));
    EXPECT_EQ(d->CurrentZoomLevel(), 0);
    EXPECT_DOUBLE_EQ(d->AnsichtTmax().value(), r.x[1799]);

    // The choice is remembered by the next chart; a stretch longer than the
    // data shows all of it.
    folgen->menu()->findChild<QAction*>(QStringLiteral("Follow60"))->trigger();
    d.reset();
    Diagram neu;
    neu.SetLanguage(2000);
    neu.resize(800, 600);
    neu.show();
    EXPECT_EQ(neu.folgeMinuten(), 60);
    EXPECT_TRUE(neu.knopf(QStringLiteral("Follow"))->menu()->findChild<QAction*>(QStringLiteral("Follow60"))->isChecked());
    auto x2 = plot::ZeitReihe::wachsend();
    x2->anhaengen(r.x.data(), 600);
    ASSERT_TRUE(neu.SeriesAdd("A", 0, 1, 1, 600, plot::Zeiten(x2), std::span(r.y).first(600), "bar", "p", false, 0, 0));
    ASSERT_TRUE(neu.SeriesAppend(0, 1, 1, x2, y));
    EXPECT_EQ(neu.CurrentZoomLevel(), 0);
    EXPECT_DOUBLE_EQ(neu.AnsichtTmin().value(), r.x[0]);
}

TEST_F(ChartTest, RemovingTheLeftAxisMovesTheRightCurvesOver)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(add(QStringLiteral("B%1").arg(k), "T", "°C", Reihe(100, [k](int i) { return 10.0 * k + i; })));
    ASSERT_TRUE(d->ZoomAll());
    const double y2min = d->AnsichtYmin(2).value(), y2max = d->AnsichtYmax(2).value();
    EXPECT_TRUE(d->SeriesDelete(1, 1));
    EXPECT_EQ(d->NumGroups(), 1);
    EXPECT_EQ(d->NumSeries(1).value(), 3);
    EXPECT_EQ(d->achsenEinheit(1), QStringLiteral("°C"));
    EXPECT_EQ(d->plot().y.titel, QStringLiteral("°C"));
    EXPECT_FALSE(d->plot().y2.sichtbar);
    EXPECT_EQ(d->kurve(1, 2).QuellModulCaption, QStringLiteral("B2"));
    EXPECT_EQ(d->plot().gruppe(1).legende, QStringList({"B1: T [°C]", "B2: T [°C]", "B3: T [°C]"}));
    // Zoom level 0: the left window is the zoom-all window of the moved data.
    EXPECT_NEAR(d->AnsichtYmin(1).value(), y2min, 1e-6);
    EXPECT_NEAR(d->AnsichtYmax(1).value(), y2max, 1e-6);
    EXPECT_FALSE(d->knopf("ZoomY2")->isEnabled());
}

TEST_F(ChartTest, SeriesDeleteAsksWhenLabelsExist)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    ASSERT_TRUE(add("A", "q", "bar", kRampe, 2));
    ASSERT_TRUE(d->LabelAdd(1, 1, 5, "five"));
    prompts.antworte(ardanis::Antwort::Abbrechen);
    EXPECT_TRUE(d->SeriesDelete(1, 2));
    EXPECT_EQ(d->NumSeries(1).value(), 2);
    EXPECT_EQ(d->LabelCount(), 1);
    EXPECT_EQ(prompts.meldungen().last().text, QStringLiteral("Removing a curve will remove all data labels, too!"));
    prompts.antworte(ardanis::Antwort::Ok);
    EXPECT_TRUE(d->SeriesDelete(1, 1));
    EXPECT_EQ(d->NumSeries(1).value(), 1);
    EXPECT_EQ(d->kurve(1, 1).Messart, QStringLiteral("q"));
    EXPECT_EQ(d->LabelCount(), 0);
    EXPECT_FALSE(d->knopf("LabelRemove")->isEnabled());
    // Positions that do not exist change nothing.
    EXPECT_TRUE(d->SeriesDelete(0, 1));
    EXPECT_TRUE(d->SeriesDelete(1, 9));
    EXPECT_FALSE(d->SeriesDelete(1, 1));
}

TEST_F(ChartTest, SeriesUpdateHolesAboveThresholdAndFixedPeriod)
{
    ASSERT_TRUE(add("A", "p", "bar", Reihe(10, [](int) { return 1.0; }), 2));
    std::vector<double> x, k1(20, 0.0), k2(20, 5.0);
    for (int i = 0; i < 20; ++i)
        x.push_back(40179.5 + i / 86400.0);
    k2[3] = 100000000;
    k2[4] = 99999999;
    const std::vector<std::span<const double>> y {k1, k2};
    EXPECT_FALSE(d->SeriesUpdate(0, 1, 2, 20, x, y));
    const plot::Kurve& k = *d->plot().gruppe(1).kurven[0];
    ASSERT_EQ(k.size(), 20u);
    EXPECT_EQ(k.y()[3], 1e308);
    EXPECT_EQ(k.y()[4], 99999999);
    EXPECT_DOUBLE_EQ(d->AnsichtTmax().value(), x.back()); // zoom all at level 0

    // Fixed period: the last 1 minute up to the newest time, left window kept.
    std::vector<double> x2, w(200, 5.0);
    for (int i = 0; i < 200; ++i)
        x2.push_back(40179.5 + i / 86400.0);
    d->setFixedPeriod(true, 0, 1);
    const double ymin = d->AnsichtYmin(1).value(), ymax = d->AnsichtYmax(1).value();
    const std::vector<std::span<const double>> y2 {k1, w};
    d->SeriesUpdate(0, 1, 2, 200, x2, y2);
    EXPECT_NEAR(d->AnsichtTmax().value(), x2.back(), 1e-9);
    EXPECT_NEAR(d->AnsichtTmin().value(), x2.back() - 1.0 / 1440, 1e-9);
    EXPECT_NEAR(d->AnsichtYmin(1).value(), ymin, 1e-6);
    EXPECT_NEAR(d->AnsichtYmax(1).value(), ymax, 1e-6);
    // Updates beyond level 20 stay on level 20.
    for (int i = 0; i < 30; ++i)
        d->SeriesUpdate(0, 1, 2, 200, x2, y2);
    EXPECT_EQ(d->CurrentZoomLevel(), 20);
    // A value table too short for the count changes nothing.
    EXPECT_FALSE(d->SeriesUpdate(0, 1, 2, 500, x2, y2));
    EXPECT_EQ(d->plot().gruppe(1).kurven[0]->size(), 200u);
}

TEST_F(ChartTest, CurvesAreKnownBySourceAndChannel)
{
    // Two channels of one name and unit from one source are two curves.
    ASSERT_TRUE(d->SeriesAdd("f.umd", 0, 1, 1, 10, kRampe.x, kRampe.y, "hPa", "Pressure", false, 0, 0));
    ASSERT_TRUE(d->SeriesAdd("f.umd", 0, 1, 2, 10, kRampe.x, kRampe.y, "hPa", "Pressure", false, 0, 0));
    // Another source under the same caption is another curve as well.
    ASSERT_TRUE(d->SeriesAdd("f.umd", 0, 2, 1, 10, kRampe.x, kRampe.y, "hPa", "Pressure", false, 0, 0));
    EXPECT_TRUE(prompts.meldungen().isEmpty());
    // The same source and channel is refused whatever its caption says now.
    EXPECT_FALSE(d->SeriesAdd("renamed", 0, 1, 2, 10, kRampe.x, kRampe.y, "hPa", "other", false, 0, 0));
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, QStringLiteral("Curve is already displayed: renamed other"));
    EXPECT_EQ(d->NumSeries(1).value(), 3);

    // A source that went away leaves its curves alone: a later source under
    // the same module number neither updates them nor counts as them.
    d->QuelleLoesen(0, 1);
    EXPECT_EQ(d->QuellModul(1, 1).value(), 0);
    EXPECT_EQ(d->QuellModul(1, 3).value(), 2);
    std::vector<double> x(5), w(5, 777.0);
    for (int i = 0; i < 5; ++i)
        x[std::size_t(i)] = 40200.0 + i / 86400.0;
    const std::vector<std::span<const double>> y {w, w};
    d->SeriesUpdate(0, 1, 1, 5, x, y);
    d->SeriesUpdate(0, 1, 2, 5, x, y);
    for (int s = 0; s < 2; ++s) {
        const plot::Kurve& k = *d->plot().gruppe(1).kurven[std::size_t(s)];
        ASSERT_EQ(k.size(), 10u);
        EXPECT_EQ(k.y()[9], kRampe.y[9]);
        EXPECT_EQ(k.x()[0], kRampe.x[0]);
    }
    EXPECT_EQ(d->kurve(1, 1).LegendText, QStringLiteral("f.umd: Pressure [hPa]"));
    EXPECT_TRUE(d->SeriesAdd("g.umd", 0, 1, 1, 10, kRampe.x, kRampe.y, "hPa", "Pressure", false, 0, 0));
}

TEST_F(ChartTest, ZoomAllMarginsAndSingleTime)
{
    ASSERT_TRUE(add("A", "p", "bar", Reihe(10, [](int) { return 5.0; })));
    d->ZoomAll();
    EXPECT_DOUBLE_EQ(d->AnsichtYmin(1).value(), 4);
    EXPECT_DOUBLE_EQ(d->AnsichtYmax(1).value(), 6);
    EXPECT_DOUBLE_EQ(d->DatenYmin(1).value(), 4);
    d.reset();
    d = std::make_unique<Diagram>();
    d->resize(800, 600);
    ASSERT_TRUE(add("A", "p", "bar", Reihe(1, [](int) { return 2.0; })));
    d->ZoomAll();
    EXPECT_NEAR(d->AnsichtTmin().value(), 40179.5 - 2.0 / 86400, 1e-12);
    EXPECT_NEAR(d->AnsichtTmax().value(), 40179.5 + 2.0 / 86400, 1e-12);
}

TEST_F(ChartTest, ZoomExplizitClampsAndWritesBack)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    d->ZoomAll();
    double tmin = 40000, tmax = 40179.5 + 50 / 86400.0;
    EXPECT_TRUE(d->ZoomExplizit(1, tmin, tmax, 10, 20));
    EXPECT_DOUBLE_EQ(tmin, 40179.5);
    EXPECT_EQ(d->CurrentZoomLevel(), 1);
    EXPECT_TRUE(d->ZoomedX());
    EXPECT_DOUBLE_EQ(d->AnsichtYmin(1).value(), 10);
    // Erweitert: a window beyond the data widens the margins and is shown.
    tmin = 0;
    tmax = 1e6;
    d->ZoomExplizitErweitert(1, tmin, tmax, -50, 300);
    EXPECT_DOUBLE_EQ(d->AnsichtYmin(1).value(), -50);
    EXPECT_DOUBLE_EQ(d->AnsichtYmax(1).value(), 300);
    EXPECT_DOUBLE_EQ(d->DatenYmax(1).value(), 300);
    // Back twice: level 0 again, also when asked once more.
    d->ZoomZurueck();
    d->ZoomZurueck();
    d->ZoomZurueck();
    EXPECT_EQ(d->CurrentZoomLevel(), 0);
    EXPECT_FALSE(d->ZoomedX());
    // Pushes beyond 20 keep the stack inside its 21 levels.
    for (int i = 0; i < 25; ++i) {
        double a = 0, b = 1e6;
        d->ZoomExplizit(1, a, b, i, i + 10);
    }
    EXPECT_EQ(d->CurrentZoomLevel(), 20);
    EXPECT_DOUBLE_EQ(d->zoomStack().Y1[0][20], 24);
}

TEST_F(ChartTest, MouseZoom)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    d->ZoomAll();
    const QRectF r = d->PlotRect();
    // Outside the plot area and a click without moving: nothing pushed.
    druecken(QPoint(int(r.left()) - 5, int(r.center().y())));
    EXPECT_EQ(d->CurrentZoomLevel(), 0);
    QTest::mouseClick(d->flaeche(), Qt::LeftButton, {}, punkt(40179.5 + 20 / 86400.0, 50));
    EXPECT_EQ(d->CurrentZoomLevel(), 0);
    // A drag either way zooms into the same window.
    const QPoint a = punkt(40179.5 + 20 / 86400.0, 60), b = punkt(40179.5 + 40 / 86400.0, 30);
    ziehen(a, b);
    ASSERT_EQ(d->CurrentZoomLevel(), 1);
    const double t0 = d->AnsichtTmin().value(), t1 = d->AnsichtTmax().value();
    const double y0 = d->AnsichtYmin(1).value(), y1 = d->AnsichtYmax(1).value();
    EXPECT_NEAR(t0, 40179.5 + 20 / 86400.0, 0.5 / 86400);
    EXPECT_NEAR(y1, 60, 1);
    d->ZoomZurueck();
    ziehen(b, a);
    EXPECT_DOUBLE_EQ(d->AnsichtTmin().value(), t0);
    EXPECT_DOUBLE_EQ(d->AnsichtTmax().value(), t1);
    EXPECT_DOUBLE_EQ(d->AnsichtYmin(1).value(), y0);
    EXPECT_DOUBLE_EQ(d->AnsichtYmax(1).value(), y1);
}

TEST_F(ChartTest, TheTwentyFirstMouseZoomIsRefused)
{
    ASSERT_TRUE(add("A", "p", "bar", kRampe));
    d->ZoomAll();
    const QRectF r = d->PlotRect();
    for (int i = 0; i < 20; ++i)
        ziehen(r.topLeft().toPoint() + QPoint(10, 10), r.bottomRight().toPoint() - QPoint(10, 10));
    ASSERT_EQ(d->CurrentZoomLevel(), 20);
    EXPECT_TRUE(prompts.meldungen().isEmpty());
    druecken(r.center().toPoint());
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, QStringLiteral("Max 20 Zooms!"));
    EXPECT_EQ(d->CurrentZoomLevel(), 20);
}

TEST_F(ChartTest, ScrollingKeepsTheWindowWidth)
{
    ASSERT_TRUE(add("A", "p", "bar", Reihe(3000, [](int i) { return i % 100; })));
    d->ZoomAll();
    double tmin = 40179.5 + 100 / 86400.0, tmax = 40179.5 + 400 / 86400.0;
    d->ZoomExplizit(1, tmin, tmax, 0, 99);
    const double breite = d->AnsichtTmax().value() - d->AnsichtTmin().value();
    QScrollBar* t = d->leiste(0);
    ASSERT_TRUE(t->isVisible());
    t->setValue(t->value() + 5000);
    EXPECT_NEAR(d->AnsichtTmax().value() - d->AnsichtTmin().value(), breite, 1e-9);
    EXPECT_GT(d->AnsichtTmin().value(), tmin);
    EXPECT_EQ(d->CurrentZoomLevel(), 1); // scrolling pushes nothing
    d->ZoomZurueck();
    EXPECT_FALSE(d->ZoomedX());
}

TEST_F(ChartTest, CursorReadOutAndMarkers)
{
    // 12:00:00.250 on a point.
    Reihe r(3, [](int i) { return 1.5 + i; });
    r.x[1] = 40179.5 + 0.25 / 86400;
    ASSERT_TRUE(add("A", "p", "bar", r));
    d->ZoomAll();
    d->ToggleCursor();
    EXPECT_TRUE(d->IsShowingCursor());
    EXPECT_FALSE(d->plot().markeX.sichtbar); // none before the mouse moves
    bewegen(punkt(r.x[1], 2.5));
    EXPECT_TRUE(d->plot().markeX.sichtbar);
    EXPECT_EQ(d->statusText(1), QStringLiteral("2"));
    EXPECT_EQ(d->statusText(3), QStringLiteral("12:00:00"));
    EXPECT_EQ(d->statusText(4), QStringLiteral("2.5 bar"));
    EXPECT_EQ(d->statusText(5), QStringLiteral("A: p [bar]    "));
    // Pictures and paper leave the cross-hair out; the window keeps it.
    const QImage mitCursor = d->bild(QSize(400, 300));
    QImage papier(400, 300, QImage::Format_RGB32);
    papier.fill(Qt::white);
    {
        QPainter p(&papier);
        d->PrintToDestination(p, 0, 0, 100, 75);
    }
    EXPECT_TRUE(d->plot().markeX.sichtbar);
    EXPECT_TRUE(d->plot().markeY.sichtbar);
    d->resize(800, 600);
    d->ToggleCursor();
    EXPECT_EQ(mitCursor, d->bild(QSize(400, 300)));
    d->ToggleCursor();
    bewegen(punkt(r.x[1], 2.5));
    // A curve with its channel's decimals: a single-precision reading shows
    // as the table shows it.
    Reihe q(3, [](int i) { return double(float(1013.2 + i)); }, 40179.6);
    ASSERT_TRUE(d->SeriesAdd("B", 0, 9, 1, 3, q.x, q.y, "bar", "p", false, 0, 0, 1));
    d->ZoomAll();
    bewegen(punkt(q.x[1], q.y[1]));
    EXPECT_EQ(d->statusText(4), QStringLiteral("1014.2 bar"));
    d->ZoomAll();
    d->setTimebase(1);
    d->setTimebase(5); // ignored
    EXPECT_EQ(d->Timebase(), 1);
    bewegen(punkt(r.x[1], 2.5) + QPoint(1, 0));
    EXPECT_EQ(d->statusText(3), QStringLiteral("12:00:00.250"));
    d->ToggleCursor();
    EXPECT_FALSE(d->plot().markeX.sichtbar);
    EXPECT_FALSE(d->plot().markeY.sichtbar);
}

TEST_F(ChartTest, RightAxisPointMapsTheHorizontalMarkerOntoTheLeftAxis)
{
    ASSERT_TRUE(add("A", "p", "bar", Reihe(10, [](int i) { return i; })));
    ASSERT_TRUE(add("A", "T", "°C", Reihe(10, [](int i) { return i == 5 ? 100 : 50; }), 2));
    d->ZoomAll();
    d->ToggleCursor();
    bewegen(punkt(40179.5 + 5 / 86400.0, 100, 2));
    // The top of the right window is the top of the left one.
    ASSERT_TRUE(d->plot().markeY.sichtbar);
    const double oben = d->zoomStack().Y2[1][0];
    EXPECT_NEAR(100 + d->margin(2, true), oben, 1e-9);
    EXPECT_NEAR(d->plot().markeY.wert,
                (100 - d->AnsichtYmin(2).value()) * (d->AnsichtYmax(1).value() - d->AnsichtYmin(1).value())
                        / (d->AnsichtYmax(2).value() - d->AnsichtYmin(2).value())
                    + d->AnsichtYmin(1).value(),
                1e-9);
}

TEST_F(ChartTest, LayoutFollowsCursorToolbarAndSize)
{
    const int hoehe = d->flaeche()->height();
    d->ToggleCursor();
    EXPECT_EQ(d->flaeche()->height(), hoehe - 17);
    d->setShowToolbar(false);
    EXPECT_EQ(d->flaeche()->y(), 0);
    // Too small: the old arrangement stays.
    const QRect vorher = d->flaeche()->geometry();
    d->resize(200, 200);
    EXPECT_EQ(d->flaeche()->geometry(), vorher);
}

TEST_F(ChartTest, LanguageTitleTimebaseAndVersion)
{
    EXPECT_EQ(d->knopf("Cursor")->toolTip(), QStringLiteral("cursor on/off"));
    d->SetLanguage(1000);
    EXPECT_EQ(d->knopf("Cursor")->toolTip(), QStringLiteral("Cursor ein/aus"));
    d->SetLanguage(2000);
    d->setTitel("Kessel");
    prompts.antworteText(QString());
    d->Rename();
    EXPECT_EQ(d->Titel(), QStringLiteral("Kessel"));
    prompts.antworteText(QStringLiteral("Boiler"));
    d->Rename();
    EXPECT_EQ(d->Titel(), QStringLiteral("Boiler"));
    EXPECT_EQ(prompts.gezeigt().last().text, QStringLiteral("Enter New Name"));
    EXPECT_EQ(d->VersionString(), QStringLiteral("tavrochart.so V1.1.1"));
    d->ShowMinMax();
}

TEST_F(ChartTest, PrintToDestinationDrawsTheChartIntoTheRectangle)
{
    ASSERT_TRUE(add("A", "p", "bar", Reihe(1000, [](int i) { return std::sin(i / 50.0); })));
    d->ZoomAll();
    // 96 dots per inch: a 10 mm margin and a 180 x 100 mm chart.
    QImage seite(1000, 600, QImage::Format_RGB32);
    seite.setDotsPerMeterX(3780);
    seite.setDotsPerMeterY(3780);
    seite.fill(Qt::black);
    QPainter p(&seite);
    EXPECT_FALSE(d->PrintToDestination(p, 10, 10, 180, 100));
    p.end();
    EXPECT_EQ(d->size(), QSize(680, 374));
    const double mm = 3780 / 1000.0;
    // Inside the rectangle white paper, outside the black page.
    EXPECT_EQ(seite.pixel(int(12 * mm), int(13 * mm)), qRgb(255, 255, 255));
    EXPECT_EQ(seite.pixel(int(8 * mm), int(20 * mm)), qRgb(0, 0, 0));
    EXPECT_EQ(seite.pixel(int(195 * mm), int(115 * mm)), qRgb(0, 0, 0));
    EXPECT_FALSE(d->plot().markeX.sichtbar);
}
