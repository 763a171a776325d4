// The archive against a server of its own (a temporary cluster, as the
// tests start it):
//   1. binary COPY of 10,000,000 records x 4 channels (one recording, one
//      transaction) against psql's \copy of the same records as CSV into
//      the same table, in the same run;
//   2. reading that recording back;
//   3. a one-hour query over 100 recordings.
//
//   bench_archiv [N]     N records for 1 and 2 (default 10000000)

#include "ArchivHolen.h"
#include "ArchivSenden.h"
#include "ArchivVerbindung.h"
#include "Datensatz.h"
#include "Datum.h"
#include "PostgresServer.h"
#include "Sonderwert.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ardanis;

namespace {

// Builds a cyclic recording of n records on four pressure channels. Every 1000th record (i % 1000
// == 999) has kFehlwert on the fourth channel. All other values follow 1000 + (i % 5000) × 0.1 +
// k, so i = 12 on channel k = 2 gives 1003.2.
Datensatz aufnahme(int32_t n, const QDateTime& start, int32_t zyklusMs)
{
    Datensatz d;
    d.LoggerTypCode = 0x38001234;
    d.P_LoggerTyp = QStringLiteral("TAVRO-P");
    d.Zyklisch = true;
    d.FileTimebase = 3;
    d.pDaten_Zykluszeit = zyklusMs;
    d.pDaten_SZ_Startzeit = datumAusDateTime(start);
    for (int k = 0; k < 4; ++k)
        d.datenKanaele.push_back({21, QStringLiteral("hPa"), QStringLiteral("%1: Pressure").arg(k + 1), QStringLiteral("0.0")});
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(4, Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        d.Zeit[std::size_t(i)] = zyklischerZeitstempel(d.pDaten_SZ_Startzeit, zyklusMs, 3, i);
        for (int k = 0; k < 4; ++k)
            d.Werte[std::size_t(k)][std::size_t(i)] = i % 1000 == 999 && k == 3 ? kFehlwert : 1000.0 + (i % 5000) * 0.1 + k;
    }
    d.Datensaetze = n;
    // The stop time is the last record's time stamp, so n must be at least 1.
    d.Stoppzeit = d.Zeit[std::size_t(n - 1)];
    return d;
}

// Always returns false. main calls it through the comma operator, so that it prints the reason and
// still returns 1.
bool fehlschlag(const char* was, const QString& warum)
{
    std::fprintf(stderr, "bench_archiv: %s: %s\n", was, qPrintable(warum));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int32_t n = argc > 1 ? std::atoi(argv[1]) : 10000000;
    QString fehler;
    test::PostgresServer server;
    if (!server.starten(fehler))
        return fehlschlag("server", fehler), 1;
    auto v = archiv::Verbindung::oeffnen(server.verbindung(), fehler);
    if (!v || archiv::schemaAnlegen(*v, fehler) < 0)
        return fehlschlag("connect", fehler), 1;

    // 1. Binary COPY from the program's sender.
    const QDateTime start(QDate(2026, 3, 2), QTime(6, 0), QTimeZone::utc());
    // The start is handed over in local time. With a 1 ms cycle, n records span n milliseconds
    // from 06:00 UTC.
    const Datensatz d = aufnahme(n, start.toLocalTime(), 1);
    QElapsedTimer uhr;
    uhr.start();
    const archiv::Senden s = archiv::senden(*v, d, archiv::archivId("bench: binary"), QStringLiteral("bench.umd"));
    // The timing covers the whole senden call, including any work it does beyond the COPY.
    const double sekundenBinaer = uhr.nsecsElapsed() / 1e9;
    if (s.ergebnis != archiv::Senden::Ergebnis::Gesendet)
        return fehlschlag("push", s.fehler), 1;
    std::printf("push binary COPY: %d records x 4 in %.2f s = %.0f records/s\n", n, sekundenBinaer, n / sekundenBinaer);

    // The same records as CSV, sent by psql's \copy into the same table.
    QTemporaryDir ordner;
    const QString csv = ordner.filePath(QStringLiteral("records.csv"));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly))
            return fehlschlag("csv", csv), 1;
        const QByteArray id = archiv::archivId("bench: csv").toLatin1();
        // The CSV rows use the binary recording's start and a 1 ms step, so both loads carry the
        // same time stamps and values.
        const qint64 basisMs = start.toMSecsSinceEpoch();
        QByteArray zeile;
        QByteArray puffer;
        // Rows are collected in a 4 MiB buffer, which is written out once it passes 1 << 22 =
        // 4,194,304 bytes. The remainder is written after the loop.
        puffer.reserve(1 << 22);
        for (int32_t i = 0; i < n; ++i) {
            zeile = id + ',' + QByteArray::number(i) + ',';
            zeile += QDateTime::fromMSecsSinceEpoch(basisMs + i, QTimeZone::utc()).toString(Qt::ISODateWithMs).toLatin1();
            zeile += ",\"{";
            bool sonder = false;
            for (int k = 0; k < 4; ++k) {
                const double w = d.Werte[std::size_t(k)][std::size_t(i)];
                if (k)
                    zeile += ',';
                // Special values become NULL inside the array literal. Such a row also fills the
                // marker column below, while other rows leave that field empty.
                if (istSonderwert(w)) {
                    zeile += "NULL";
                    sonder = true;
                } else {
                    // 17 significant digits let every double be parsed back to exactly the same
                    // value.
                    zeile += QByteArray::number(w, 'g', 17);
                }
            }
            zeile += "}\",";
            if (sonder)
                zeile += "\"{NULL,NULL,NULL,100000013}\"";
            zeile += '\n';
            puffer += zeile;
            if (puffer.size() > (1 << 22)) {
                f.write(puffer);
                puffer.clear();
            }
        }
        f.write(puffer);
        if (!f.flush())
            return fehlschlag("csv", csv), 1;
    }
    QProcess psql;
    // psql's stderr goes straight to the bench's stderr, while stdout is kept for the failure
    // message or the COPY count line.
    psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    uhr.restart();
    // ON_ERROR_STOP=1 makes psql exit non-zero on an SQL error. \copy reads the file on the client
    // side and streams it to the server.
    psql.start(QStringLiteral("psql"), {server.verbindung(), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                                        QStringLiteral("\\copy ardanis_records (recording, idx, t, v, marker) from '%1' with (format csv)").arg(csv)});
    if (!psql.waitForFinished(-1) || psql.exitCode() != 0)
        return fehlschlag("psql", QString::fromUtf8(psql.readAllStandardOutput())), 1;
    const double sekundenCsv = uhr.nsecsElapsed() / 1e9;
    std::printf("psql \\copy CSV:   %d records x 4 in %.2f s = %.0f records/s (%s)\n", n, sekundenCsv, n / sekundenCsv,
                psql.readAllStandardOutput().trimmed().constData());
    // A ratio above 1 means the binary COPY was faster by that factor.
    std::printf("binary / csv: %.2f x\n", sekundenCsv / sekundenBinaer);

    // 2. Back from the archive.
    {
        Datensatz zurueck;
        uhr.restart();
        // Reads back by the same archivId text used for the binary push, so the id must depend
        // only on that text.
        const archiv::Holen h = archiv::holen(*v, archiv::archivId("bench: binary"), zurueck);
        const double sekunden = uhr.nsecsElapsed() / 1e9;
        if (h.ergebnis != archiv::Holen::Ergebnis::Geholt)
            return fehlschlag("pull", h.fehler), 1;
        std::printf("pull: %d records in %.2f s = %.0f records/s\n", zurueck.Datensaetze, sekunden, zurueck.Datensaetze / sekunden);
    }

    // 3. 100 recordings of 100000 records at 100 ms, one a day; a query of
    // the records of one hour, and the list of one adapter's recordings.
    for (int r = 0; r < 100; ++r) {
        // Each recording starts at 08:00 UTC on its own day and lasts 100000 × 100 ms = 10000 s,
        // about 2 h 47 min. A 09:00–10:00 window on one of those days therefore lies inside a
        // single recording, which would hold 3600 / 0.1 = 36000 records.
        const Datensatz e = aufnahme(100000, QDateTime(QDate(2026, 5, 1).addDays(r), QTime(8, 0), QTimeZone::utc()).toLocalTime(), 100);
        const archiv::Senden t = archiv::senden(*v, e, archiv::archivId("bench: day " + QByteArray::number(r)), QStringLiteral("day.umd"));
        if (t.ergebnis != archiv::Senden::Ergebnis::Gesendet)
            return fehlschlag("push", t.fehler), 1;
    }
    // Refreshes the planner's statistics after the bulk loads, so the timed queries are not
    // planned on stale figures.
    if (!v->ausfuehren(QStringLiteral("VACUUM ANALYZE ardanis_records"), fehler))
        return fehlschlag("vacuum", fehler), 1;
    std::vector<double> ms;
    QString zeilen;
    // Seven runs, sorted: ms[3] is the median and ms.front() the best. zeilen keeps the last run's
    // count and average for the printout.
    for (int i = 0; i < 7; ++i) {
        uhr.restart();
        zeilen = v->wert(QStringLiteral("SELECT count(*) || ' ' || round(avg(v[1])::numeric, 3) FROM ardanis_records "
                                        "WHERE t >= '2026-06-15 09:00:00+00' AND t < '2026-06-15 10:00:00+00'"),
                         fehler);
        ms.push_back(uhr.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("one-hour query over 100 recordings (%s): median %.1f ms, best %.1f ms (%d + %d records in the table)\n",
                qPrintable(zeilen), ms[ms.size() / 2], ms.front(), 2 * n, 100 * 100000);
    ms.clear();
    std::vector<archiv::Eintrag> treffer;
    for (int i = 0; i < 7; ++i) {
        archiv::Suche such;
        such.adapter = QStringLiteral("38001234");
        such.von = QDateTime(QDate(2026, 6, 1), QTime(0, 0), QTimeZone::utc());
        such.bis = QDateTime(QDate(2026, 7, 1), QTime(0, 0), QTimeZone::utc());
        uhr.restart();
        // Each run rebuilds the same one-month search for one adapter. Only the time is recorded,
        // and the returned list's size is printed once after the loop.
        archiv::suchen(*v, such, treffer, fehler);
        ms.push_back(uhr.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("list of one adapter's recordings of a month (%zu): median %.2f ms\n", treffer.size(), ms[ms.size() / 2]);
    return 0;
}
