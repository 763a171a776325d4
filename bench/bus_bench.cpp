// Bus timings against the simulated adapter on a pseudo-terminal, through the
// real bus library: one request/answer round trip unthrottled, and a whole
// identification of a four-channel adapter (the calls a connecting data
// window makes) with the simulator taking as long as the 4800-baud line.

#include "AdapterGeraet.h"
#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "Simulator.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace ardanis;

namespace {

struct Umgebung {
    QTemporaryDir ordner;
    Umgebung() { setenv("XDG_CONFIG_HOME", qPrintable(ordner.path()), 1); }
};

void starten(sim::Simulator& s, bool drosseln)
{
    sim::Simulator::Optionen o;
    o.port = 3;
    o.drosseln = drosseln;
    if (!s.starten(o))
        std::abort();
    if (KNOpenCom(3, 4800, 8) != 0)
        std::abort();
}

void BM_Rundreise(benchmark::State& state)
{
    sim::Simulator s;
    starten(s, false);
    double w = 0;
    int32_t n = 0;
    for (auto _ : state) {
        if (KNTransmit(1, 0, w, n) != 0)
            state.SkipWithError("bus call failed");
        benchmark::DoNotOptimize(w);
    }
    KNCloseCom();
}
BENCHMARK(BM_Rundreise)->Unit(benchmark::kMillisecond);

// The calls of connecting a four-channel adapter: clock, channel count,
// version, per channel decimals, minimum, maximum, unit, kind, then ID, unit,
// configuration flag, offset, scale, filter and one round of live values.
int identifizieren()
{
    double w = 0;
    int32_t n = 0;
    int aufrufe = 0;
    const auto rufe = [&](int16_t adr, int16_t fn, double wert = 0) {
        w = wert;
        ++aufrufe;
        return KNTransmit(adr, fn, w, n);
    };
    rufe(1, 234, 46000.5);
    rufe(1, 208);
    rufe(1, 254);
    for (int16_t a = 1; a <= 4; ++a)
        for (int16_t fn : {204, 200, 201, 202, 199})
            rufe(a, fn);
    rufe(1, 12);
    rufe(1, 202);
    rufe(1, 32, 32);
    rufe(1, 216);
    rufe(1, 214);
    rufe(1, 248, 90);
    for (int16_t a = 1; a <= 4; ++a)
        rufe(a, 0);
    return aufrufe;
}

void BM_IdentifikationGedrosselt(benchmark::State& state)
{
    sim::Simulator s;
    starten(s, true);
    int aufrufe = 0;
    for (auto _ : state)
        aufrufe = identifizieren();
    state.counters["calls"] = aufrufe;
    KNCloseCom();
}
BENCHMARK(BM_IdentifikationGedrosselt)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a data window does when it connects to a four-channel adapter, and
// the bus time of one polling tick (live values of four channels), both at
// 4800 baud.
void BM_VerbindenGedrosselt(benchmark::State& state)
{
    sim::Simulator s;
    starten(s, true);
    for (auto _ : state) {
        AdapterGeraet g;
        g.Basisadresse = 1;
        g.Clocksetzen();
        g.kanalzahlLesen();
        if (!g.Identifizieren().schritt.isEmpty())
            state.SkipWithError("identification failed");
        benchmark::DoNotOptimize(g.EchtzeitLesen(QString()));
    }
    KNCloseCom();
}
BENCHMARK(BM_VerbindenGedrosselt)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TimerTickGedrosselt(benchmark::State& state)
{
    sim::Simulator s;
    starten(s, true);
    AdapterGeraet g;
    g.Basisadresse = 1;
    g.kanalzahlLesen();
    g.Identifizieren();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.EchtzeitLesen(QString()));
    KNCloseCom();
}
BENCHMARK(BM_TimerTickGedrosselt)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Umgebung u;
    BusSprachOffset = 4096;
    if (!busBibliothekLaden())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
