// Text export of 1 000 000 records x 4 channels (dates as text with
// milliseconds, TAB, comma, CR LF): time of writing the file. Compared in
// scripts/bench with pandas DataFrame.to_csv on the same values
// (bench/pandas_export.py), and with the HDF5 export of the same data set
// (a target ending in .h5). MB/s counts the data set's times and values
// (8 bytes each), the same for both formats.

#include "Global.h"
#include "HdfExport.h"
#include "TextExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <cstdio>

using namespace ardanis;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString ziel = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/export_bench.prn");
    const int32_t n = argc > 2 ? std::atoi(argv[2]) : 1000000;
    Datensatz d;
    d.FileTimebase = 3;
    d.Zyklisch = true;
    d.pDaten_Zykluszeit = 10;
    d.pDaten_SZ_Startzeit = 46000.25;
    for (int c = 0; c < 4; ++c) {
        d.geraeteKanaele.push_back({21, 40 + c, 1, 0, 2000, QStringLiteral("hPa"), QStringLiteral("Pressure")});
        d.datenKanaele.push_back({21, QStringLiteral("hPa"), QStringLiteral("%1: Pressure").arg(c + 1), QStringLiteral("0.0")});
    }
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(4, Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        d.Zeit[std::size_t(i)] = zyklischerZeitstempel(d.pDaten_SZ_Startzeit, 10, 3, i);
        for (int c = 0; c < 4; ++c)
            d.Werte[std::size_t(c)][std::size_t(i)] = std::nearbyint((1013.25 + std::sin(i * 1e-3) + c) * 10) / 10;
    }
    ExportOptionen o {1, 1, 3, -1};
    ExportKontext k;
    k.produkt = kProduktname;
    k.progVersion = progVersionText();
    k.fensterTitel = QStringLiteral("bench");
    QFile f(ziel);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QElapsedTimer t;
    t.start();
    const bool hdf = istHdfEndung(ziel);
    HdfKontext h {k.produkt, k.fensterTitel};
    const int r = hdf ? hdfExportieren(d, h, f) : textExportieren(d, o, k, f);
    f.close();
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("%s export_s=%.3f records=%d bytes=%lld data_mb_per_s=%.1f\n", hdf ? "hdf5" : "text", s, n, QFile(ziel).size(),
                double(n) * 5 * 8 / 1e6 / s);
    return r;
}
