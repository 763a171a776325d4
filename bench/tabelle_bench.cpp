// Cost of showing a position of the data table: only the visible rows are
// written, so the time per scroll must not grow with the number of records.

#include "DatenTabelle.h"
#include "Datensatz.h"
#include "Global.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

using namespace ardanis;

namespace {

Datensatz daten(int32_t n)
{
    Datensatz d;
    d.FileTimebase = 3;
    d.Zyklisch = true;
    d.pDaten_Zykluszeit = 10;
    d.pDaten_SZ_Startzeit = 46000.0;
    for (int c = 0; c < 4; ++c)
        d.datenKanaele.push_back({21, QStringLiteral("hPa"), QStringLiteral("K%1").arg(c + 1), {}});
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(4, Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        d.Zeit[std::size_t(i)] = 46000.0 + i * 0.01 / 86400;
        for (int c = 0; c < 4; ++c)
            d.Werte[std::size_t(c)][std::size_t(i)] = 1013.2 + c;
    }
    return d;
}

void BM_Rollen(benchmark::State& state)
{
    Datensatz d = daten(int32_t(state.range(0)));
    DatenTabelle t;
    t.resize(900, 600);
    t.setDatensatz(&d);
    t.show();
    t.TabelleAufbauen();
    std::mt19937 zufall(1);
    for (auto _ : state) {
        t.rollbalken()->setSliderDown(true);
        t.rollbalken()->setValue(int(zufall() % 32001)); // fills the visible rows
        t.rollbalken()->setSliderDown(false);
    }
    state.counters["rows"] = t.zeilen();
}
BENCHMARK(BM_Rollen)->Arg(1000)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
