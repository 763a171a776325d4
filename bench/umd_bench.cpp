// Whole-process measurements of the .umd reader and writer on large files.
//
//   bench_umd erzeugen FILE [N] [K]   writes a cyclic file (default 10000000 x 4)
//   bench_umd lesen FILE              reads it; prints seconds and the arrays' size
//   bench_umd speichern FILE OUT      reads FILE, then times writing it to OUT
//
// scripts/bench runs these under /usr/bin/time -v and compares with cat.

#include "UmdDatei.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>

using namespace ardanis;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() < 2)
        return 2;
    UmdOptionen o;
    if (a[0] == QStringLiteral("erzeugen")) {
        const int32_t n = a.size() > 2 ? a[2].toInt() : 10000000;
        const int k = a.size() > 3 ? a[3].toInt() : 4;
        Datensatz d;
        d.FileTimebase = 3;
        d.Zyklisch = true;
        d.pDaten_Zykluszeit = 10;
        d.pDaten_SZ_Startzeit = 46000.0;
        for (int c = 0; c < k; ++c) {
            d.geraeteKanaele.push_back({21, 40 + c, 1, 0, 2000, {}, {}});
            d.datenKanaele.push_back({21, {}, QStringLiteral("%1: Pressure").arg(c + 1), {}});
        }
        d.Datensaetze = n;
        d.Werte.assign(std::size_t(k), Werteliste(std::size_t(n)));
        for (int c = 0; c < k; ++c)
            for (int32_t i = 0; i < n; ++i)
                d.Werte[std::size_t(c)][std::size_t(i)] = std::nearbyint((1013.25 + 2 * std::sin(i * 1e-4) + c) * 10) / 10;
        return umdSchreiben(a[1], d, QStringLiteral("bench"), o) == 0 ? 0 : 1;
    }
    Datensatz d;
    QElapsedTimer t;
    t.start();
    const UmdLesen e = umdLesen(a[1], d, o);
    const double lesen = t.nsecsElapsed() / 1e9;
    if (e.ergebnis != UmdLesen::Ergebnis::Gelesen)
        return 1;
    std::printf("read_s=%.3f records=%d array_MB=%.1f\n", lesen, d.Datensaetze, d.arrayBytes() / 1e6);
    if (a[0] == QStringLiteral("speichern") && a.size() > 2) {
        t.restart();
        if (umdSchreiben(a[2], d, d.Kommentar, o) != 0)
            return 1;
        std::printf("write_s=%.3f\n", t.nsecsElapsed() / 1e9);
    }
    return 0;
}
