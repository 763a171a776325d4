#include "ArchivSenden.h"

#include "Datensatz.h"
#include "Datum.h"
#include "PqErgebnis.h"
#include "Sonderwert.h"
#include "UmdDatei.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <libpq-fe.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace ardanis::archiv {

namespace {

// Bytes handed to the server at a time.
constexpr qsizetype kBlock = 1 << 20;

void be16(QByteArray& b, int16_t v)
{
    const uint16_t u = uint16_t(v);
    const char s[2] = {char(u >> 8), char(u)};
    b.append(s, 2);
}

void be32(QByteArray& b, int32_t v)
{
    const uint32_t u = uint32_t(v);
    const char s[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    b.append(s, 4);
}

void be64(QByteArray& b, int64_t v)
{
    const uint64_t u = uint64_t(v);
    char s[8];
    for (int i = 0; i < 8; ++i)
        s[i] = char(u >> (56 - 8 * i));
    b.append(s, 8);
}

// Writes the length of the field that starts after the 4 bytes at `bei`,
// now that its content is in `b`.
void laengeEintragen(QByteArray& b, qsizetype bei)
{
    const uint32_t laenge = uint32_t(b.size() - bei - 4);
    for (int j = 0; j < 4; ++j)
        b[bei + j] = char(laenge >> (24 - 8 * j));
}

QJsonObject kopfAls(const Datensatz& d)
{
    QJsonArray geraet, daten;
    for (const GeraeteKanal& k : d.geraeteKanaele)
        geraet.append(QJsonObject {{QStringLiteral("unit_code"), k.EinheitCode},
                                   {QStringLiteral("kind_code"), k.MessartCode},
                                   {QStringLiteral("decimals"), k.Dezimalstellen},
                                   {QStringLiteral("display_min"), k.AnzeigeMin},
                                   {QStringLiteral("display_max"), k.AnzeigeMax},
                                   {QStringLiteral("unit"), k.Einheit},
                                   {QStringLiteral("kind"), k.Messart}});
    for (const DatenKanal& k : d.datenKanaele)
        daten.append(QJsonObject {{QStringLiteral("unit_code"), k.EinheitCode},
                                  {QStringLiteral("unit"), k.Einheit},
                                  {QStringLiteral("kind"), k.Messart},
                                  {QStringLiteral("format"), k.Format}});
    return QJsonObject {{QStringLiteral("timebase"), d.FileTimebase},
                        {QStringLiteral("cyclic"), d.Zyklisch},
                        {QStringLiteral("cycle"), d.pDaten_Zykluszeit},
                        {QStringLiteral("type_code"), d.LoggerTypCode},
                        {QStringLiteral("start_local"), d.pDaten_SZ_Startzeit},
                        {QStringLiteral("stop_local"), d.Stoppzeit},
                        {QStringLiteral("time_zone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())},
                        {QStringLiteral("device_channels"), geraet},
                        {QStringLiteral("data_channels"), daten}};
}

// The partitions of the months from `von` to `bis` (µs since 2000 UTC),
// made in a transaction of their own: a month's partition is harmless when
// the recording that asked for it fails later. A records table that a site
// made into something else than a partitioned table is left to itself.
bool monateAnlegen(Verbindung& v, int64_t von, int64_t bis, QString& fehler)
{
    const QString partitioniert = v.wert(
        QStringLiteral("SELECT count(*) FROM pg_partitioned_table WHERE partrelid = 'ardanis_records'::regclass"), fehler);
    if (partitioniert.isEmpty())
        return false;
    if (partitioniert == u'0')
        return true;
    const QDate erster = UtcUhr::alsUtc(von).date();
    const QDate letzter = UtcUhr::alsUtc(bis).date();
    QString sql = QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(734200118);");
    for (QDate m(erster.year(), erster.month(), 1); m <= letzter; m = m.addMonths(1)) {
        const QDate n = m.addMonths(1);
        sql += QStringLiteral("CREATE TABLE IF NOT EXISTS ardanis_records_y%1m%2 PARTITION OF ardanis_records "
                              "FOR VALUES FROM ('%3 00:00:00+00') TO ('%4 00:00:00+00');")
                   .arg(m.year(), 4, 10, QChar(u'0'))
                   .arg(m.month(), 2, 10, QChar(u'0'))
                   .arg(m.toString(Qt::ISODate), n.toString(Qt::ISODate));
    }
    sql += QStringLiteral("COMMIT;");
    return v.ausfuehren(sql, fehler);
}

} // namespace

QString archivId(const QByteArray& inhalt)
{
    return QString::fromLatin1(QCryptographicHash::hash(inhalt, QCryptographicHash::Sha256).toHex());
}

QString archivIdDerDatei(const QString& pfad)
{
    QFile f(pfad);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        return {};
    return QString::fromLatin1(h.result().toHex());
}

Senden senden(Verbindung& v, const Datensatz& d, const QString& id, const QString& quelle)
{
    Senden s;
    PGconn* c = v.roh();
    const int64_t n = std::max<int64_t>(0, d.Datensaetze);
    const std::size_t K = d.Werte.size();
    if (d.Zeit.size() < std::size_t(n) || ungueltigeZeitenZaehlen(d) > 0 || !gueltigesDatum(d.pDaten_SZ_Startzeit)) {
        s.ergebnis = Senden::Ergebnis::UngueltigeZeit;
        return s;
    }
    const UtcUhr zr = utcUhr(d);
    const int64_t startUs = zr.us2000(d.pDaten_SZ_Startzeit);
    int64_t vonUs = startUs, bisUs = startUs;
    // Cyclic records run in order: their first and last bound them; timed
    // records need not.
    const int64_t schritt = d.Zyklisch ? std::max<int64_t>(1, n - 1) : 1;
    for (int64_t i = 0; i < n; i += schritt) {
        const int64_t t = zr.us2000(d.Zeit[std::size_t(i)]);
        vonUs = std::min(vonUs, t);
        bisUs = std::max(bisUs, t);
    }
    if (!monateAnlegen(v, vonUs, bisUs, s.fehler))
        return s;

    const auto abbrechen = [&]() {
        s.ergebnis = Senden::Ergebnis::Fehler;
        s.fehler = pqMeldung(c);
        if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) != PQTRANS_IDLE)
            PQclear(PQexec(c, "ROLLBACK"));
        return s;
    };
    {
        PqErgebnis r {PQexec(c, "BEGIN")};
        if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
            return abbrechen();
    }
    // The recording's row; a recording the archive holds already ends here.
    {
        QJsonArray kanaele;
        for (const DatenKanal& k : d.datenKanaele)
            kanaele.append(QJsonObject {{QStringLiteral("kind"), k.Messart}, {QStringLiteral("unit"), k.Einheit}});
        const QByteArray werte[] = {
            id.toUtf8(),
            d.P_LoggerTyp.toUtf8(),
            seriennummerText(d.LoggerTypCode).toUtf8(),
            QByteArray::number(double(startUs + UtcUhr::kUs1970Bis2000) / 1e6, 'f', 6),
            QByteArray::number(zyklusMillisekunden(d), 'g', 17),
            QByteArray::number(qlonglong(n)),
            QJsonDocument(kanaele).toJson(QJsonDocument::Compact),
            QJsonDocument(kopfAls(d)).toJson(QJsonDocument::Compact),
            d.Kommentar.toUtf8(),
            quelle.toUtf8(),
        };
        const char* p[10];
        for (int i = 0; i < 10; ++i)
            p[i] = werte[i].constData();
        if (!d.Zyklisch)
            p[4] = nullptr;
        PqErgebnis r {PQexecParams(c,
                                 "INSERT INTO ardanis_recordings (id, adapter_type, adapter_serial, started, cycle_ms, records, "
                                 "channels, header, comment, source_file) VALUES ($1, $2, $3, to_timestamp($4::float8), $5, $6, "
                                 "$7::jsonb, $8::jsonb, $9, $10) ON CONFLICT (id) DO NOTHING RETURNING id",
                                 10, nullptr, p, nullptr, nullptr, 0)};
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
            return abbrechen();
        if (PQntuples(r.r) == 0) {
            PQclear(PQexec(c, "ROLLBACK"));
            s.ergebnis = Senden::Ergebnis::Vorhanden;
            return s;
        }
    }
    // The records, in the server's binary copy format.
    {
        PqErgebnis r {PQexec(c, "COPY ardanis_records (recording, idx, t, v, marker) FROM STDIN (FORMAT binary)")};
        if (PQresultStatus(r.r) != PGRES_COPY_IN)
            return abbrechen();
    }
    const QByteArray idBytes = id.toUtf8();
    QByteArray b;
    b.reserve(kBlock + 4096);
    b.append("PGCOPY\n\377\r\n\0", 11);
    be32(b, 0);
    be32(b, 0);
    for (int64_t i = 0; i < n; ++i) {
        bool sonder = false;
        for (std::size_t k = 0; k < K; ++k)
            sonder = sonder || istSonderwert(d.Werte[k][std::size_t(i)]);
        be16(b, 5);
        be32(b, int32_t(idBytes.size()));
        b.append(idBytes);
        be32(b, 8);
        be64(b, i);
        be32(b, 8);
        be64(b, zr.us2000(d.Zeit[std::size_t(i)]));
        // v: one float8 a channel, NULL for a special value.
        const qsizetype laengeBei = b.size();
        be32(b, 0);
        be32(b, 1);
        be32(b, sonder ? 1 : 0);
        be32(b, kOidFloat8);
        be32(b, int32_t(K));
        be32(b, 1);
        for (std::size_t k = 0; k < K; ++k) {
            const double w = d.Werte[k][std::size_t(i)];
            if (istSonderwert(w)) {
                be32(b, -1);
            } else {
                be32(b, 8);
                be64(b, std::bit_cast<int64_t>(w));
            }
        }
        laengeEintragen(b, laengeBei);
        // marker: NULL, or the special value's code at its channel.
        if (!sonder) {
            be32(b, -1);
        } else {
            const qsizetype bei = b.size();
            be32(b, 0);
            be32(b, 1);
            be32(b, 1);
            be32(b, kOidInt4);
            be32(b, int32_t(K));
            be32(b, 1);
            for (std::size_t k = 0; k < K; ++k) {
                const double w = d.Werte[k][std::size_t(i)];
                if (istSonderwert(w) && w < 2147483647.0) {
                    be32(b, 4);
                    be32(b, int32_t(w));
                } else {
                    be32(b, -1);
                }
            }
            laengeEintragen(b, bei);
        }
        if (b.size() >= kBlock) {
            if (PQputCopyData(c, b.constData(), int(b.size())) != 1)
                return abbrechen();
            b.clear();
        }
    }
    be16(b, -1);
    if (PQputCopyData(c, b.constData(), int(b.size())) != 1 || PQputCopyEnd(c, nullptr) != 1)
        return abbrechen();
    {
        PqErgebnis r {PQgetResult(c)};
        if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
            return abbrechen();
    }
    while (PGresult* rest = PQgetResult(c))
        PQclear(rest);
    {
        PqErgebnis r {PQexec(c, "COMMIT")};
        if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
            return abbrechen();
    }
    s.ergebnis = Senden::Ergebnis::Gesendet;
    s.datensaetze = n;
    return s;
}

} // namespace ardanis::archiv
