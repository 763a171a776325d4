// A recording watched while it runs: the simulator held to the real lines
// (230400 baud, one record per cycle) at 1 ms, received by the program's own
// readout into a data window whose table follows the newest records, with a
// diagram of all its channels open and following (offscreen). Reports the
// records lost, the longest time the window thread's event loop was blocked
// during the data phase against the same loop idle, the CPU of the window
// thread and of the reception thread, the memory at the end, and the time
// the chart takes to append 1000 records to curves of 1 M and 10 M points.
// The memory is set against the same program that opens the recording's
// file when it is finished, with the same windows (a second process).
//
// Usage: bench_live [--minutes M] (default 10). The last line of the output
// holds the figures for comparing runs:
//   lost <frames> longest_gap_ms <ms> idle_longest_gap_ms <ms> gui_cpu_pct <p>
//   receiver_cpu_pct <p> append_us_1M <us> append_us_10M <us>

#include "Anbindungen.h"
#include "Diagram.h"
#include "Geraeteanbindung.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "Simulator.h"
#include "frm_Diagramm.h"
#include "frm_TAVRO.h"

#include <QApplication>
#include <QProcess>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

using namespace ardanis;

namespace {

double threadCpu()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long rssKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char zeile[256];
    long kb = 0;
    while (std::fgets(zeile, sizeof zeile, f))
        if (std::strncmp(zeile, "VmRSS:", 6) == 0)
            kb = std::atol(zeile + 6);
    std::fclose(f);
    return kb;
}

// The longest gap between the ticks of a 5 ms timer over `sekunden`, with
// nothing else running.
qint64 leerlauf(int sekunden)
{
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
    QEventLoop schleife;
    QTimer::singleShot(sekunden * 1000, &schleife, &QEventLoop::quit);
    schleife.exec();
    return laengste;
}

// Microseconds the chart takes to append 1000 records to a curve of n
// points that grows (time stamps and values), view following; the mean of
// 200 appends.
double anhaengenUs(std::size_t n)
{
    tavrochart::Diagram d;
    d.setEinstellungenSichern(false);
    d.resize(1600, 1000);
    const std::size_t bloecke = 200;
    std::vector<double> x(n + bloecke * 1000), y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = 46000.0 + double(i) * 0.001 / 86400;
        y[i] = 1000 + 5 * std::sin(double(i) / 300000.0);
    }
    auto zeiten = tavrochart::Diagram::wachsendeZeiten();
    tavrochart::Diagram::zeitenAnhaengen(*zeiten, x.data(), n);
    d.SeriesAdd("bench", 0, 1, 1, int32_t(n), tavrochart::plot::Zeiten(zeiten), std::span<const double>(y.data(), n), "hPa", "p",
                false, 0, 0);
    QElapsedTimer uhr;
    uhr.start();
    for (std::size_t b = 0; b < bloecke; ++b) {
        const std::size_t da = n + b * 1000;
        tavrochart::Diagram::zeitenAnhaengen(*zeiten, x.data() + da, 1000);
        const std::vector<std::span<const double>> tabelle {std::span<const double>(y.data(), da + 1000)};
        d.SeriesAppend(0, 1, 1, zeiten, tabelle);
    }
    return double(uhr.nsecsElapsed()) / 1000.0 / double(bloecke);
}

// Resident memory after the event loop ran for a while (paints, timers).
long rssNachRuhe()
{
    QEventLoop schleife;
    QTimer::singleShot(2000, &schleife, &QEventLoop::quit);
    schleife.exec();
    return rssKb();
}

// A diagram window of all four channels of data window `f`, as big as the
// one watched during the recording.
void diagrammOeffnen(MDI& mdi, frm_TAVRO& f)
{
    const int16_t d = mdi.NeuesDiagrammFenster(QStringLiteral("live"));
    for (int16_t k = 1; k <= 4; ++k)
        f.ZeigeDiagramm(d, k);
    if (QMdiSubWindow* w = mdi.tabellen().DiagrammFenster[std::size_t(d)]->unterfenster())
        w->resize(1200, 700);
}

// The second process: opens a finished file the user's way, with its table
// and a diagram of all channels, and prints its resident memory.
int fertigMessen(MDI& mdi, const QString& pfad)
{
    mdi.starten();
    anbindungen().dateiOeffnen(pfad);
    frm_TAVRO* f = nullptr;
    for (auto* fenster : mdi.tabellen().DatenFenster)
        if (auto* t = dynamic_cast<frm_TAVRO*>(fenster))
            f = t;
    if (!f || f->datensatz().Datensaetze <= 0)
        return 1;
    f->unterfenster()->showMaximized();
    f->seiten()->setCurrentIndex(1);
    diagrammOeffnen(mdi, *f);
    std::printf("rss_kb %ld\n", rssNachRuhe());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir ordner;
    qputenv("XDG_CONFIG_HOME", ordner.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", ordner.path().toLocal8Bit());
    QApplication app(argc, argv);
    int minuten = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0)
            minuten = std::max(1, std::atoi(argv[i + 1]));
    const int sekunden = minuten * 60;
    IniStore(kProduktname).write("International", "Language", "ENG");
    IniStore(kProduktname).write("Interface", "Port", "2");
    busAnbinden();
    linkAnbinden();
    datenfensterAnbinden();
    diagrammAnbinden();
    MDI mdi;
    mdi.resize(1600, 1000);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--finished") == 0)
            return fertigMessen(mdi, QString::fromLocal8Bit(argv[i + 1]));
    mdi.starten();
    TempDateiPfad = ordner.filePath("aufnahme.tmp");

    const qint64 leer = leerlauf(20);

    sim::Simulator s;
    sim::Simulator::Optionen o;
    o.port = 2;
    o.drosseln = true;
    o.signal = ardanis::sim::Signal::Zaehler;
    if (!s.starten(o))
        return 1;
    ComPort = 2;
    SchnittstelleOeffnen(2);
    AdapterVerbunden = WAHR;
    const int16_t slot = mdi.NeuesDatenFenster("bench", 1);
    auto* f = dynamic_cast<frm_TAVRO*>(mdi.tabellen().DatenFenster[std::size_t(slot)]);
    const int zyklus = 1;
    AufnahmeZustand& z = f->aufnahmeZustand();
    z.pDaten_Zykluszeit = zyklus;
    z.TAVRO_StoppBedingung = 1;
    z.TAVRO_AusgabeSignal = 0;
    f->datensatz().pDaten_Zykluszeit = zyklus;
    f->datensatz().Zyklisch = true;
    const std::pair<int16_t, int32_t> parameter[] = {{101, zyklus}, {102, 0}, {103, 1 << 4}, {108, sekunden}};
    for (auto [n, w] : parameter) {
        int32_t nr = w;
        ParameterSchreiben(1, n, nr);
    }
    f->DateiSpeichernTAVRO();
    f->unterfenster()->showMaximized();
    f->seiten()->setCurrentIndex(1);

    // Once records came: a diagram of every channel, following.
    bool diagramm = false;
    QTimer oeffnen;
    oeffnen.setInterval(100);
    // Opening it is the user's one-time step, not watching: the gap it
    // makes is not counted.
    QElapsedTimer uhr;
    uhr.start();
    qint64 letzte = 0, laengste = 0;
    QObject::connect(&oeffnen, &QTimer::timeout, [&] {
        if (diagramm || f->datensatz().Datensaetze <= 0)
            return;
        diagrammOeffnen(mdi, *f);
        diagramm = true;
        letzte = uhr.elapsed();
    });
    oeffnen.start();

    QTimer puls;
    puls.setInterval(5);
    QObject::connect(&puls, &QTimer::timeout, [&] {
        const qint64 t = uhr.elapsed();
        if (AusleseLaeuft && f->datensatz().Datensaetze > 0 && diagramm)
            laengste = std::max(laengste, t - letzte);
        letzte = t;
    });
    puls.start();
    const double cpu0 = threadCpu();
    QElapsedTimer dauer;
    dauer.start();
    f->TAVRO_Datenlesen();
    const double cpu = threadCpu() - cpu0;
    const double wand = double(dauer.elapsed()) / 1000.0;
    puls.stop();
    const double empfaenger = std::chrono::duration<double>(f->empfangsRechenzeit()).count();
    const long gesendet = s.gesendeteDatensaetze();
    const long empfangen = f->datensatz().Datensaetze;
    const double datenMb = double(f->datensatz().arrayBytes()) / 1048576.0;
    std::printf("cycle=%d ms  %d min  records sent=%ld received=%ld  wall=%.1f s\n", zyklus, minuten, gesendet, empfangen, wand);
    std::fflush(stdout);
    // Measured with the adapter still there: without it the window's live
    // read-out would stop on a message box.
    const double rssMb = double(rssNachRuhe()) / 1024.0;
    KNCloseCom();
    s.beenden();
    // The same data finished: saved, then opened by a fresh process.
    const QString fertig = ordner.filePath(QStringLiteral("fertig.umd"));
    double fertigMb = 0;
    if (f->DateiSpeichern(fertig) == 0) {
        QProcess p;
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--finished"), fertig});
        p.waitForFinished(-1);
        const QByteArray aus = p.readAllStandardOutput();
        if (const qsizetype i = aus.indexOf("rss_kb "); i >= 0)
            fertigMb = aus.mid(i + 7).trimmed().toDouble() / 1024.0;
    }
    std::printf("memory at the end: rss %.1f MB (data set %.1f MB); the same file opened finished: rss %.1f MB; ratio %.2f\n",
                rssMb, datenMb, fertigMb, fertigMb > 0 ? rssMb / fertigMb : 0.0);
    std::fflush(stdout);
    mdi.tabellen().DatenFensterStatus[std::size_t(slot)].Ungespeichert = FALSCH;

    const double us1 = anhaengenUs(1000000);
    const double us10 = anhaengenUs(10000000);
    std::printf("lost %ld longest_gap_ms %lld idle_longest_gap_ms %lld gui_cpu_pct %.2f receiver_cpu_pct %.2f append_us_1M %.1f "
                "append_us_10M %.1f\n",
                gesendet - empfangen, (long long)laengste, (long long)leer, 100.0 * cpu / wand, 100.0 * empfaenger / wand, us1, us10);
    return 0;
}
