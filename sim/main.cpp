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
                 "                          [--fast-forward] [--test-pattern]\n"
                 "  --port N        register the adapter as COM N (1..256, default 2)\n"
                 "  --address A     bus base address of the adapter (default 1)\n"
                 "  --throttle      as slow as the real lines (4800 baud bus, 230400 baud stream)\n"
                 "  --silent        answer nothing (a dead adapter)\n"
                 "  --fast-forward  stream recordings as fast as the line takes them,\n"
                 "                  not one record per cycle time\n"
                 "  --test-pattern  record counting values instead of pressure\n");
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
            o.testmuster = true;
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
