// ardanis-adaptersim: a simulated adapter on a pseudo-terminal, registered
// as a serial port in the ports folder, serving until it is stopped.

#include "Ports.h"
#include "Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_ende = 0;

void beiSignal(int)
{
    g_ende = 1;
}

void hilfe(std::FILE* f)
{
    std::fprintf(f,
                 "usage: ardanis-adaptersim [--port N] [--address A] [--throttle] [--silent]\n"
                 "                          [--fast-forward] [--signal NAME] [faults]\n"
                 "  --port N        register the adapter as COM N (1..256, default 2)\n"
                 "  --address A     bus base address of the adapter (default 1)\n"
                 "  --throttle      as slow as the real lines (4800 baud bus, 230400 baud stream)\n"
                 "  --silent        answer nothing (a dead adapter)\n"
                 "  --fast-forward  stream recordings as fast as the line takes them,\n"
                 "                  not one record per cycle time\n"
                 "  --signal NAME   what the adapter records: pressure (default), pattern\n"
                 "                  (counting values), noise, steps, sine or random (every\n"
                 "                  word a measured value may be, random decimals)\n"
                 "  --test-pattern  the same as --signal pattern\n"
                 "Faults of the recording stream, T seconds after it began (repeatable):\n"
                 "  --drop N@T      lose N bytes       --insert N@T   add N random bytes\n"
                 "  --flip N@T      flip N bits        --stall MS@T   the host reads nothing for MS ms\n"
                 "  --clock-ppm P   the adapter's clock runs P ppm fast (negative: slow)\n"
                 "  --seed S        positions and bytes of the faults and the lively signals\n"
                 "                  (default 1)\n");
}

bool zahl(const char* text, long min, long max, long* wert)
{
    char* ende = nullptr;
    errno = 0;
    const long w = std::strtol(text, &ende, 10);
    if (errno != 0 || ende == text || *ende != '\0' || w < min || w > max)
        return false;
    *wert = w;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ardanis::sim::Simulator::Optionen o;
    bool stumm = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long w = 0;
        if ((a == "--port" || a == "--address") && i + 1 < argc) {
            const bool port = a == "--port";
            if (!zahl(argv[++i], 1, port ? ardanis::seriell::kMaxPort : 255, &w)) {
                std::fprintf(stderr, "ardanis-adaptersim: invalid value for %s: %s\n", a.c_str(), argv[i]);
                return 2;
            }
            if (port)
                o.port = int(w);
            else
                o.adapter.basisadresse = int16_t(w);
        } else if (a == "--throttle") {
            o.drosseln = true;
        } else if (a == "--fast-forward") {
            o.zeitraffer = true;
        } else if (a == "--test-pattern") {
            o.signal = ardanis::sim::Signal::Zaehler;
        } else if (a == "--signal" && i + 1 < argc) {
            if (!ardanis::sim::signalLesen(argv[++i], &o.signal)) {
                std::fprintf(stderr, "ardanis-adaptersim: unknown signal: %s (pressure, pattern, noise, steps, sine, random)\n", argv[i]);
                return 2;
            }
        } else if ((a == "--drop" || a == "--insert" || a == "--flip" || a == "--stall") && i + 1 < argc) {
            using Art = ardanis::sim::Simulator::Stoerung::Art;
            const Art art = a == "--drop" ? Art::Auslassen : a == "--insert" ? Art::Einfuegen : a == "--flip" ? Art::Kippen : Art::Anhalten;
            ardanis::sim::Simulator::Stoerung st;
            if (!ardanis::sim::Simulator::stoerungLesen(art, argv[++i], &st)) {
                std::fprintf(stderr, "ardanis-adaptersim: invalid value for %s: %s (expected N@SECONDS)\n", a.c_str(), argv[i]);
                return 2;
            }
            o.stoerungen.push_back(st);
        } else if ((a == "--clock-ppm" || a == "--seed") && i + 1 < argc) {
            const bool ppm = a == "--clock-ppm";
            if (!zahl(argv[++i], ppm ? -100000 : 0, ppm ? 100000 : 2147483647L, &w)) {
                std::fprintf(stderr, "ardanis-adaptersim: invalid value for %s: %s\n", a.c_str(), argv[i]);
                return 2;
            }
            if (ppm)
                o.uhrPpm = double(w);
            else
                o.saat = unsigned(w);
        } else if (a == "--silent") {
            stumm = true;
        } else if (a == "--help" || a == "-h") {
            hilfe(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "ardanis-adaptersim: unknown argument: %s\n", a.c_str());
            hilfe(stderr);
            return 2;
        }
    }

    std::signal(SIGINT, beiSignal);
    std::signal(SIGTERM, beiSignal);
    std::signal(SIGHUP, beiSignal);

    ardanis::sim::Simulator sim;
    std::string fehler;
    if (!sim.starten(o, &fehler)) {
        std::fprintf(stderr, "ardanis-adaptersim: %s\n", fehler.c_str());
        return 1;
    }
    if (stumm)
        sim.setVerhalten(ardanis::sim::Simulator::Verhalten::Stumm);
    std::printf("ardanis-adaptersim: COM%d -> %s (address %d%s)\n", o.port, sim.geraetePfad().c_str(),
                o.adapter.basisadresse, o.drosseln ? ", 4800 baud timing" : "");
    std::fflush(stdout);
    while (!g_ende)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.beenden();
    return 0;
}
