// A recording through the program's own readout against the simulator held
// to the real lines (230400 baud, one record per cycle), with the window
// thread stalled for 1 s every 5 s: records and bytes lost, CPU time of the
// reception thread and of the window thread, and the longest time the
// window thread's event loop was blocked during the data phase apart from
// the stalls. Usage: bench_aufnahme [seconds] [ppm] (default 60 s), fast
// mode at 1 ms and slow mode at 5 ms; with ppm only fast mode, the adapter's
// clock that many ppm fast (negative: slow), and the cycles filled as gaps
// (none are missing, so none may be filled). BENCH_SYNC_MS sets how often
// the file is synced to the disk (0: only at the end; default 1000), and
// BENCH_DIR the folder of the recording's file (default: a temporary one).

#include "Anbindungen.h"
#include "Geraeteanbindung.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "Simulator.h"
#include "TAVRO_Deklarationen.h"
#include "frm_TAVRO.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <QEventLoop>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace ardanis;

namespace {

double threadCpu()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string verteilung(std::vector<qint64> v)
{
    if (v.empty())
        return "none";
    std::sort(v.begin(), v.end());
    const auto q = [&](double p) { return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))]; };
    char text[128];
    std::snprintf(text, sizeof text, "median %lld ms, 99%% %lld ms, 99.9%% %lld ms, longest %lld ms", q(0.5), q(0.99), q(0.999), v.back());
    return text;
}

// The same timer with nothing else running: what the machine's scheduling
// alone costs.
void grundlinie(int sekunden)
{
    QElapsedTimer uhr;
    uhr.start();
    qint64 letzte = 0;
    std::vector<qint64> luecken;
    QTimer puls;
    puls.setInterval(5);
    QObject::connect(&puls, &QTimer::timeout, [&] {
        const qint64 t = uhr.elapsed();
        luecken.push_back(t - letzte);
        letzte = t;
    });
    puls.start();
    QEventLoop schleife;
    QTimer::singleShot(sekunden * 1000, &schleife, &QEventLoop::quit);
    schleife.exec();
    std::printf("idle event loop, %d s: %s\n", sekunden, verteilung(luecken).c_str());
}

void messen(MDI& mdi, int zyklus, int sekunden, double ppm = 0)
{
    sim::Simulator s;
    sim::Simulator::Optionen o;
    o.port = 2;
    o.drosseln = true;
    o.signal = ardanis::sim::Signal::Zaehler;
    o.uhrPpm = ppm;
    if (!s.starten(o))
        std::abort();
    ComPort = 2;
    SchnittstelleOeffnen(2);
    AdapterVerbunden = WAHR;
    const int16_t slot = mdi.NeuesDatenFenster("bench", 1);
    auto* f = dynamic_cast<frm_TAVRO*>(mdi.tabellen().DatenFenster[std::size_t(slot)]);
    AufnahmeZustand& z = f->aufnahmeZustand();
    z.pDaten_Zykluszeit = zyklus;
    z.TAVRO_StoppBedingung = 1;
    z.TAVRO_AusgabeSignal = 0;
    f->datensatz().pDaten_Zykluszeit = zyklus;
    const std::pair<int16_t, int32_t> parameter[] = {{101, zyklus}, {102, 0}, {103, 1 << 4}, {108, sekunden}};
    for (auto [n, w] : parameter) {
        int32_t nr = w;
        ParameterSchreiben(1, n, nr);
    }
    f->DateiSpeichernTAVRO();

    // The event loop's gaps in the data phase, seen by a 5 ms timer; the
    // gaps of the injected stalls do not count.
    QElapsedTimer uhr;
    uhr.start();
    qint64 letzte = 0;
    std::vector<qint64> luecken;
    bool gestoert = false;
    QTimer puls;
    puls.setInterval(5);
    QObject::connect(&puls, &QTimer::timeout, [&] {
        const qint64 t = uhr.elapsed();
        if (AusleseLaeuft && f->aufnahmeZustand().Info_Datensaetze > 0 && !gestoert)
            luecken.push_back(t - letzte);
        gestoert = false;
        letzte = t;
    });
    QTimer stocken;
    stocken.setInterval(5000);
    QObject::connect(&stocken, &QTimer::timeout, [&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        gestoert = true;
    });
    puls.start();
    stocken.start();
    const double cpu0 = threadCpu();
    QElapsedTimer dauer;
    dauer.start();
    f->TAVRO_Datenlesen();
    const double cpu = threadCpu() - cpu0;
    const double wand = dauer.elapsed() / 1000.0;
    puls.stop();
    stocken.stop();
    const double empfaenger = std::chrono::duration<double>(f->empfangsRechenzeit()).count();
    const long gesendet = s.gesendeteDatensaetze();
    const long empfangen = f->datensatz().Datensaetze;
    long gefuellt = 0;
    for (long i = 0; i < empfangen; ++i)
        gefuellt += f->datensatz().Werte[0][std::size_t(i)] == kFehlwert;
    std::printf("sync every %d ms into %s\n", int(AufnahmeSichernMs), qPrintable(QFileInfo(TempDateiPfad).absolutePath()));
    std::printf("cycle=%d ms  clock %+.0f ppm  records sent=%ld received=%ld lost=%ld filled=%ld bytes dropped=%ld  wall=%.1f s\n"
                "  reception thread cpu=%.2f s (%.2f%% of one core)  window thread cpu=%.2f s (%.1f%%)\n"
                "  event-loop gaps in the data phase (stalls aside): %s\n",
                zyklus, ppm, gesendet, empfangen, gesendet - empfangen, gefuellt, s.verworfeneBytes(), wand, empfaenger,
                100.0 * empfaenger / wand, cpu, 100.0 * cpu / wand, verteilung(luecken).c_str());
    std::fflush(stdout);
    mdi.tabellen().DatenFensterStatus[std::size_t(slot)].Ungespeichert = FALSCH;
    f->verwerfen();
    KNCloseCom();
    s.beenden();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir ordner;
    qputenv("XDG_CONFIG_HOME", ordner.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", ordner.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int sekunden = argc > 1 ? std::atoi(argv[1]) : 60;
    IniStore(kProduktname).write("International", "Language", "ENG");
    IniStore(kProduktname).write("Interface", "Port", "2");
    busAnbinden();
    linkAnbinden();
    datenfensterAnbinden();
    MDI mdi;
    mdi.starten();
    // After the settings were read at start.
    TempDateiPfad = qEnvironmentVariableIsSet("BENCH_DIR") ? qEnvironmentVariable("BENCH_DIR") + QStringLiteral("/aufnahme.tmp")
                                                          : ordner.filePath("aufnahme.tmp");
    if (qEnvironmentVariableIsSet("BENCH_SYNC_MS"))
        AufnahmeSichernMs = qEnvironmentVariableIntValue("BENCH_SYNC_MS");
    if (argc > 2) {
        messen(mdi, 1, sekunden, std::atof(argv[2]));
        return 0;
    }
    grundlinie(std::min(sekunden, 20));
    messen(mdi, 1, sekunden);
    messen(mdi, 5, sekunden);
    return 0;
}
