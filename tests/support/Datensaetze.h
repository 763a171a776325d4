#pragma once
// Data sets for tests: cyclic records from a start time, channels of given
// unit codes and names, values from a function.

#include "Datensatz.h"
#include "Datum.h"
#include "UmdDatei.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <vector>

namespace ardanis::test {

struct TestKanal {
    int einheitCode = 21; // hPa
    QString messart;
};

// n records `zyklusMs` apart (time base milliseconds) from `start`;
// wert(channel, record), both 0-based.
inline Datensatz zyklischeDaten(const std::vector<TestKanal>& kanaele, int32_t n, int32_t zyklusMs,
                                const std::function<double(int, int32_t)>& wert,
                                const QDateTime& start = QDateTime(QDate(2026, 3, 1), QTime(8, 0)))
{
    Datensatz d;
    d.FileTimebase = 3;
    for (const TestKanal& k : kanaele) {
        d.geraeteKanaele.push_back({k.einheitCode, 40, 1, 0.0, 2000.0, {}, {}});
        d.datenKanaele.push_back({k.einheitCode, {}, k.messart, {}});
    }
    d.Zyklisch = true;
    d.pDaten_Zykluszeit = zyklusMs;
    d.pDaten_SZ_Startzeit = datumAusDateTime(start);
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(kanaele.size(), Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        d.Zeit[std::size_t(i)] = zyklischerZeitstempel(d.pDaten_SZ_Startzeit, zyklusMs, 3, i);
        for (std::size_t c = 0; c < kanaele.size(); ++c)
            d.Werte[c][std::size_t(i)] = wert(int(c), i);
    }
    if (n > 0)
        d.Stoppzeit = d.Zeit[std::size_t(n - 1)];
    return d;
}

// The bytes of a value as a data file holds them.
template <typename T>
QByteArray rohBytes(T v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// The beginning of a file as a running recording writes it: the header of
// `kopf`'s channels (no count, no comment) with `start` as its start time.
// Records follow as the values of each record in channel order.
inline QByteArray aufnahmeAnfang(const Datensatz& kopf, double start)
{
    QByteArray b = umdAufnahmeKopf(kopf, UmdOptionen {});
    b.replace(int(kOffsetStartzeit), 8, rohBytes(start));
    return b;
}

} // namespace ardanis::test
