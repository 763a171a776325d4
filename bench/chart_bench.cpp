// The chart with recordings of millions of points: taking a curve in, drawing
// the whole range and a zoomed part, and the cursor's nearest point. The cost
// of drawing must not grow with the number of points.

#include "Diagram.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <span>

using namespace tavrochart;

namespace {

// Time stamps are in days, so one millisecond is 0.001 / 86400 of a day.
constexpr double kStart = 46000.0;

// n time stamps 1 ms apart and a noisy wave per channel.
struct Daten {
    plot::Zeiten zeiten;
    std::vector<std::vector<double>> werte;
};

// Data sets are built once per n and shared by every benchmark. Map nodes stay put, so the
// returned references remain valid. The fixed seed gives the same noise on every run.
const Daten& daten(std::size_t n)
{
    static std::map<std::size_t, Daten> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    Daten d;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = kStart + double(i) * 0.001 / 86400;
    d.zeiten = plot::zeitenAus(std::move(x));
    std::mt19937 zufall(1);
    std::normal_distribution<double> rauschen(0, 0.3);
    for (int c = 0; c < 4; ++c) {
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i)
            y[i] = 1000 + 10 * c + 5 * std::sin(double(i) / 300000.0 + c) + rauschen(zufall);
        d.werte.push_back(std::move(y));
    }
    return cache.emplace(n, std::move(d)).first->second;
}

std::unique_ptr<Diagram> chart(std::size_t n, int kurven)
{
    auto d = std::make_unique<Diagram>();
    d->setEinstellungenSichern(false);
    d->resize(1600 + 17, 1000 + 32 + 17);
    const Daten& w = daten(n);
    // All curves are added between setIsBatched(true) and setIsBatched(false). ZoomAll then fits
    // the view to the whole data.
    d->setIsBatched(true);
    for (int c = 0; c < kurven; ++c)
        d->SeriesAdd(QStringLiteral("bench.umd"), 0, 1, int16_t(c + 1), int32_t(n), w.zeiten, w.werte[std::size_t(c)],
                     QStringLiteral("hPa"), QStringLiteral("p%1").arg(c + 1), false, 0, 0);
    d->setIsBatched(false);
    d->ZoomAll();
    return d;
}

void BM_SeriesAdd(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0));
    const Daten& w = daten(n);
    for (auto _ : state) {
        // Building the chart is paused out, so only SeriesAdd is timed.
        state.PauseTiming();
        auto d = std::make_unique<Diagram>();
        d->setEinstellungenSichern(false);
        state.ResumeTiming();
        d->SeriesAdd(QStringLiteral("bench.umd"), 0, 1, 1, int32_t(n), w.zeiten, w.werte[0], QStringLiteral("hPa"),
                     QStringLiteral("p"), false, 0, 0);
        state.PauseTiming();
        const auto& k = *d->plot().gruppe(1).kurven[0];
        state.counters["bytes_per_point"] = double(k.eigeneBytes()) / double(n);
        // Extra bytes beyond the raw doubles, as a share of the raw size. For n = 1,000,000
        // (8,000,000 raw bytes), 8,400,000 own bytes give 0.05.
        state.counters["summary_share"] = double(k.eigeneBytes() - n * sizeof(double)) / double(n * sizeof(double));
        d.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SeriesAdd)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A running recording's curve: 1000 records appended to a curve of n
// points that grows at its end (time stamps and values), as the chart takes
// each block. The time must not follow n.
void BM_Append1000(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0));
    // Sized for the 2000 fixed iterations of 1000 appends each. More iterations would read past
    // the end of the data.
    const Daten& w = daten(n + 2000 * 1000);
    auto x = plot::ZeitReihe::wachsend();
    x->anhaengen(w.zeiten->data(), n);
    // The curve's values refer to the growing time series x, so times are appended to x before the
    // values of the same records.
    plot::Kurve k(x, w.werte[0].data(), n);
    std::size_t da = n;
    for (auto _ : state) {
        x->anhaengen(w.zeiten->data() + da, 1000);
        k.anhaengen(w.werte[0].data() + da, 1000);
        da += 1000;
    }
    state.counters["points_at_end"] = double(k.size());
}
BENCHMARK(BM_Append1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_RedrawAll(benchmark::State& state)
{
    const auto d = chart(std::size_t(state.range(0)), 4);
    QImage img(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        d->bildZeichnen(p, QRectF(0, 0, 1600, 1000));
    }
}
BENCHMARK(BM_RedrawAll)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same drawing for a running recording: four curves grown to n points
// by appends of 50000 records, the view following. Must cost what the
// finished chart above costs.
void BM_RedrawGrown(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0));
    const Daten& w = daten(n);
    auto d = std::make_unique<Diagram>();
    d->setEinstellungenSichern(false);
    d->resize(1600 + 17, 1000 + 32 + 17);
    auto x = Diagram::wachsendeZeiten();
    // One growing time series is shared by all four curves. Its times are appended once per block,
    // and then each curve is extended.
    Diagram::zeitenAnhaengen(*x, w.zeiten->data(), 200);
    for (int c = 0; c < 4; ++c)
        d->SeriesAdd(QStringLiteral("bench.umd"), 0, 1, int16_t(c + 1), 200, plot::Zeiten(x),
                     std::span<const double>(w.werte[std::size_t(c)].data(), 200), QStringLiteral("hPa"),
                     QStringLiteral("p%1").arg(c + 1), false, 0, 0);
    for (std::size_t da = 200; da < n;) {
        // For n = 1,000,000, the first 200 points are followed by nineteen blocks of 50000,
        // reaching 950,200, and a last block of 49,800.
        const std::size_t m = std::min<std::size_t>(50000, n - da);
        Diagram::zeitenAnhaengen(*x, w.zeiten->data() + da, m);
        da += m;
        std::vector<std::span<const double>> tabelle;
        for (const auto& werte : w.werte)
            tabelle.emplace_back(werte.data(), da);
        for (int16_t c = 1; c <= 4; ++c)
            d->SeriesAppend(0, 1, c, x, tabelle);
    }
    QImage img(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        d->bildZeichnen(p, QRectF(0, 0, 1600, 1000));
    }
}
BENCHMARK(BM_RedrawGrown)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_RedrawZoomed1Percent(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0));
    const auto d = chart(n, 4);
    QImage img(1600, 1000, QImage::Format_RGB32);
    std::mt19937 zufall(5);
    // The range of the whole recording in days. Start positions up to 0.99 of it keep the 1%
    // window inside the data.
    const double spanne = double(n) * 0.001 / 86400;
    std::uniform_real_distribution<double> lage(0, 0.99);
    for (auto _ : state) {
        state.PauseTiming();
        double a = kStart + lage(zufall) * spanne, b = a + 0.01 * spanne;
        // The zoom changes are made outside the timing. The y range 990 to 1045 spans all four
        // channels, whose highest is 1030 + 5 plus noise.
        d->ZoomExplizit(1, a, b, 990, 1045);
        d->ZoomZurueck();
        d->ZoomExplizit(1, a, b, 990, 1045);
        state.ResumeTiming();
        QPainter p(&img);
        d->bildZeichnen(p, QRectF(0, 0, 1600, 1000));
    }
}
BENCHMARK(BM_RedrawZoomed1Percent)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_NearestPoint(benchmark::State& state)
{
    const auto d = chart(std::size_t(state.range(0)), 4);
    // Cursor positions are drawn uniformly inside the plot area of a 1600 × 1000 picture.
    const QRectF r = d->plot().plotRect(QRectF(0, 0, 1600, 1000));
    std::mt19937 zufall(9);
    std::uniform_real_distribution<double> px(r.left(), r.right()), py(r.top(), r.bottom());
    for (auto _ : state) {
        const QPointF m(px(zufall), py(zufall));
        benchmark::DoNotOptimize(d->plot().naechsterPunkt(1, m, r));
    }
}
BENCHMARK(BM_NearestPoint)->Arg(10000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a QT_QPA_PLATFORM value that is already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
