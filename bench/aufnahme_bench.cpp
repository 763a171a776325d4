// A recording through the program's own readout against the simulator held
// to the real lines (230400 baud, one record per cycle): records lost, CPU
// time of the user-interface thread and the longest time its event loop was
// blocked. Usage: bench_aufnahme [seconds] (default 60), fast mode at 1 ms
// and slow mode at 5 ms.

#include "Anbindungen.h"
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
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

using namespace ardanis;

namespace {

double threadCpu()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void messen(MDI& mdi, int zyklus, int sekunden)
{
    sim::Simulator s;
    sim::Simulator::Optionen o;
    o.port = 2;
    o.drosseln = true;
    o.testmuster = true;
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

    // The event loop's longest gap, seen by a 5 ms timer.
    QElapsedTimer uhr;
    uhr.start();
    qint64 letzte = 0, laengste = 0;
    QTimer puls;
    puls.setInterval(5);
    QObject::connect(&puls, &QTimer::timeout, [&] {
        const qint64 t = uhr.elapsed();
        laengste = std::max(laengste, t - letzte);
        letzte = t;
    });
    puls.start();
    const double cpu0 = threadCpu();
    QElapsedTimer dauer;
    dauer.start();
    f->TAVRO_Datenlesen();
    const double cpu = threadCpu() - cpu0;
    const double wand = dauer.elapsed() / 1000.0;
    puls.stop();
    const long gesendet = s.gesendeteDatensaetze();
    const long empfangen = f->datensatz().Datensaetze;
    std::printf("cycle=%d ms  records sent=%ld received=%ld lost=%ld  wall=%.1f s  ui-thread cpu=%.2f s (%.1f%%)  "
                "longest event-loop block=%lld ms\n",
                zyklus, gesendet, empfangen, gesendet - empfangen, wand, cpu, 100.0 * cpu / wand, laengste);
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
    QApplication app(argc, argv);
    const int sekunden = argc > 1 ? std::atoi(argv[1]) : 60;
    IniStore(kProduktname).write("International", "Language", "ENG");
    IniStore(kProduktname).write("Interface", "Port", "2");
    busAnbinden();
    linkAnbinden();
    datenfensterAnbinden();
    TempDateiPfad = ordner.filePath("aufnahme.tmp");
    MDI mdi;
    mdi.starten();
    messen(mdi, 1, sekunden);
    messen(mdi, 5, sekunden);
    return 0;
}
