// Fast-link throughput through a pseudo-terminal against the simulator:
// records per second and CPU time per decoded frame, unthrottled and with
// the simulator held to the 230400-baud line rate (which must lose nothing).

#include "KOMNET_Deklarationen.h"
#include "LinkFormat.h"
#include "RahmenSuche.h"
#include "Simulator.h"
#include "TAVRO_Deklarationen.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <ctime>

using namespace ardanis;

namespace {

double cpuSekunden()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Starts a recording of `anzahl` records and receives it; returns the number
// of records that arrived. zyklusMs <= 4 is fast mode (6-byte frames).
long aufnahme(bool drosseln, int zyklusMs, long anzahl)
{
    sim::Simulator s;
    sim::Simulator::Optionen o;
    o.port = 4;
    o.zeitraffer = true;
    o.signal = ardanis::sim::Signal::Zaehler;
    o.drosseln = drosseln;
    if (!s.starten(o))
        std::abort();
    if (KNOpenCom(4, 4800, 8) != 0)
        std::abort();
    const std::pair<int16_t, int32_t> parameter[] = {
        {101, zyklusMs}, {102, 0}, {103, 1 << 4}, {108, int32_t(anzahl * zyklusMs / 1000)}, {100, 1}};
    for (auto [n, w] : parameter) {
        int32_t nr = w;
        ParameterSchreiben(1, n, nr);
    }
    KNCloseCom();
    if (TAVRO_OpenCom(4) <= 0)
        std::abort();
    double werte[5];
    int32_t dez = 0;
    const int16_t modus = zyklusMs <= 4 ? 1 : 2;
    // Waiting phase and start time.
    while (!(TAVRO_Transmit(modus, werte, dez) == link::ergebnis::Sonderwert && werte[0] == link::kMarkerStart)) {
    }
    while (TAVRO_Transmit(0, werte, dez) != 0) {
    }
    long datensaetze = 0;
    while (true) {
        const int16_t r = TAVRO_Transmit(modus, werte, dez);
        if (r == link::ergebnis::Sonderwert && werte[0] == link::kMarkerEnde)
            break;
        if (r == 0 || r == link::ergebnis::Sonderwert)
            ++datensaetze;
        else if (r == link::ergebnis::KeineDaten)
            break;
    }
    TAVRO_CloseCom();
    s.beenden();
    return datensaetze;
}

void BM_Empfang(benchmark::State& state)
{
    const bool drosseln = state.range(0) != 0;
    const int zyklus = int(state.range(1));
    const long anzahl = drosseln ? 20000 : 200000;
    long empfangen = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double c0 = cpuSekunden();
        empfangen = aufnahme(drosseln, zyklus, anzahl);
        cpu += cpuSekunden() - c0;
    }
    state.counters["records"] = double(empfangen);
    state.counters["lost"] = double(anzahl - empfangen);
    state.counters["records/s"] = benchmark::Counter(double(empfangen) * double(state.iterations()), benchmark::Counter::kIsRate);
    // CPU of the whole process (receiver and simulator thread) per record.
    state.counters["cpu_us/record"] = cpu / double(state.iterations()) / double(empfangen) * 1e6;
}
// The frame scanner alone, in memory: frames of counting values handed in
// reads of 4096 bytes and taken one by one (the check bytes and words of
// each frame and of the one after it examined), against the bare work of
// the old one-frame read: one check byte and the decoding per frame.
std::vector<std::uint8_t> musterStrom(bool erweitert, long anzahl)
{
    std::vector<std::uint8_t> v;
    for (long i = 0; i < anzahl; ++i) {
        std::uint32_t w[4];
        for (int c = 0; c < 4; ++c)
            link::wertKodieren(double(i * 4 + c) / 10.0, 1, &w[c]);
        if (erweitert) {
            const auto r = link::erweiterterRahmen({w[0], w[1], w[2], w[3]});
            v.insert(v.end(), r.begin(), r.end());
        } else {
            const auto r = link::rahmen(w[0]);
            v.insert(v.end(), r.begin(), r.end());
        }
    }
    return v;
}

// The first value word of a frame as it travelled.
void ersterWert(std::uint8_t* b)
{
    b[0] = std::uint8_t(~b[0]);
    b[3] = std::uint8_t(~b[3]);
    double w = 0;
    int32_t k = 0;
    link::wortDekodieren(link::wortAus(b, b + 3), &w, &k);
    benchmark::DoNotOptimize(w);
}

void BM_Rahmensuche(benchmark::State& state)
{
    const bool erweitert = state.range(0) != 0;
    const auto strom = musterStrom(erweitert, 100000);
    const int modus = erweitert ? 2 : 1;
    long rahmen = 0;
    for (auto _ : state) {
        link::RahmenSuche s;
        std::size_t pos = 0;
        std::uint8_t b[30];
        while (true) {
            const auto e = s.entscheiden(modus, pos >= strom.size());
            if (e.art == link::RahmenSuche::Art::Leer)
                break;
            if (e.art == link::RahmenSuche::Art::MehrBytes) {
                const std::size_t n = std::min<std::size_t>(4096, strom.size() - pos);
                s.hinzufuegen(strom.data() + pos, n, 0);
                pos += n;
                continue;
            }
            s.nehmen(e, modus, b);
            ersterWert(b);
            ++rahmen;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(rahmen), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Rahmensuche)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EinzelrahmenOhneSuche(benchmark::State& state)
{
    const bool erweitert = state.range(0) != 0;
    const auto strom = musterStrom(erweitert, 100000);
    const std::size_t laenge = erweitert ? 30 : 6;
    long rahmen = 0;
    for (auto _ : state) {
        for (std::size_t pos = 0; pos + laenge <= strom.size(); pos += laenge) {
            std::uint8_t b[30];
            std::memcpy(b, strom.data() + pos, laenge);
            benchmark::DoNotOptimize(link::crc(b[3], b[4]) == b[5]);
            ersterWert(b);
            ++rahmen;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(rahmen), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EinzelrahmenOhneSuche)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arguments: throttled (0/1), cycle time in ms (1: fast mode, 6-byte frames; 10: slow mode, 30-byte frames).
BENCHMARK(BM_Empfang)->Args({0, 1})->Args({0, 10})->Args({1, 1})->Args({1, 10})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir ordner;
    setenv("XDG_CONFIG_HOME", qPrintable(ordner.path()), 1);
    if (!busBibliothekLaden() || !linkBibliothekLaden())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
