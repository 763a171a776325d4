#include "ArchivHolen.h"

#include "Datensatz.h"
#include "Datum.h"
#include "PqErgebnis.h"
#include "UmdDatei.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <bit>
#include <cmath>
#include <cstring>

namespace ardanis::archiv {

namespace {

// Reads the server's big-endian binary fields.
class Leser {
public:
    Leser(const char* p, int n) : p_(p), ende_(p + n) {}
    bool reicht(int64_t n) const { return n >= 0 && ende_ - p_ >= n; }
    int16_t i16()
    {
        uint16_t u = 0;
        for (int i = 0; i < 2; ++i)
            u = uint16_t(u << 8 | uint8_t(*p_++));
        return int16_t(u);
    }
    int32_t i32()
    {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u = u << 8 | uint8_t(*p_++);
        return int32_t(u);
    }
    int64_t i64()
    {
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u = u << 8 | uint8_t(*p_++);
        return int64_t(u);
    }
    void weiter(int64_t n) { p_ += n; }

private:
    const char* p_;
    const char* ende_;
};

// One-dimensional array of a binary row: its elements' offsets are read in
// order by `element(len)`; false when it is not such an array of `oid`.
template <typename F>
bool arrayLesen(Leser& l, int32_t laenge, int32_t oid, int32_t anzahl, F element)
{
    if (!l.reicht(laenge) || laenge < 12)
        return false;
    const int32_t dims = l.i32();
    l.i32(); // has nulls
    if (l.i32() != oid)
        return false;
    if (dims == 0)
        return anzahl == 0 && laenge == 12;
    if (dims != 1 || laenge < 20)
        return false;
    const int32_t n = l.i32();
    l.i32(); // lower bound
    if (n != anzahl)
        return false;
    int64_t rest = int64_t(laenge) - 20;
    for (int32_t k = 0; k < n; ++k) {
        if (rest < 4)
            return false;
        const int32_t el = l.i32();
        rest -= 4;
        if (el > rest)
            return false;
        if (!element(k, el))
            return false;
        if (el > 0)
            rest -= el;
    }
    return rest == 0;
}


} // namespace

bool idTextGueltig(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{4,64}$"));
    return hex.match(text).hasMatch();
}

bool suchen(Verbindung& v, const Suche& s, std::vector<Eintrag>& treffer, QString& fehler)
{
    treffer.clear();
    if (!s.id.isEmpty() && !idTextGueltig(s.id))
        return true;
    const QByteArray id = s.id.toLatin1() + '%';
    const QByteArray adapter = s.adapter.toUtf8();
    const QByteArray von = s.von.toUTC().toString(Qt::ISODateWithMs).toLatin1();
    const QByteArray bis = s.bis.toUTC().toString(Qt::ISODateWithMs).toLatin1();
    const QByteArray grenze = QByteArray::number(s.hoechstens);
    const char* p[5] = {s.id.isEmpty() ? nullptr : id.constData(), s.adapter.isEmpty() ? nullptr : adapter.constData(),
                        s.von.isValid() ? von.constData() : nullptr, s.bis.isValid() ? bis.constData() : nullptr,
                        grenze.constData()};
    PqErgebnis r {PQexecParams(
        v.roh(),
        "SELECT id, adapter_type, adapter_serial, "
        "(extract(epoch from started) * 1000)::bigint, records, cycle_ms, comment, source_file, archived_by, "
        "(extract(epoch from archived_at) * 1000)::bigint "
        "FROM ardanis_recordings WHERE ($1::text IS NULL OR id LIKE $1) "
        "AND ($2::text IS NULL OR adapter_serial = upper($2) OR adapter_type = $2) "
        "AND ($3::timestamptz IS NULL OR started >= $3) AND ($4::timestamptz IS NULL OR started < $4) "
        "ORDER BY started, id LIMIT $5::integer",
        5, nullptr, p, nullptr, nullptr, 0)};
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK) {
        fehler = pqMeldung(v.roh());
        return false;
    }
    const auto text = [&](int i, int j) { return QString::fromUtf8(PQgetvalue(r.r, i, j)); };
    for (int i = 0; i < PQntuples(r.r); ++i) {
        Eintrag e;
        e.id = text(i, 0);
        e.adapterTyp = text(i, 1);
        e.adapterSerie = text(i, 2);
        e.start = QDateTime::fromMSecsSinceEpoch(text(i, 3).toLongLong(), QTimeZone::utc());
        e.datensaetze = text(i, 4).toLongLong();
        e.zyklisch = !PQgetisnull(r.r, i, 5);
        e.zyklusMs = e.zyklisch ? text(i, 5).toDouble() : 0.0;
        e.kommentar = text(i, 6);
        e.quelle = text(i, 7);
        e.archiviertVon = text(i, 8);
        e.archiviertAm = QDateTime::fromMSecsSinceEpoch(text(i, 9).toLongLong(), QTimeZone::utc());
        treffer.push_back(std::move(e));
    }
    return true;
}

Holen holen(Verbindung& v, const QString& id, Datensatz& ziel, const std::function<void(int)>& fortschritt)
{
    Holen h;
    PGconn* c = v.roh();
    static const QRegularExpression ganzeId(QStringLiteral("^[0-9a-f]{64}$"));
    if (!ganzeId.match(id).hasMatch()) {
        h.ergebnis = Holen::Ergebnis::NichtGefunden;
        return h;
    }
    const auto fehlgeschlagen = [&](const QString& meldung) {
        h.ergebnis = Holen::Ergebnis::Fehler;
        h.fehler = meldung;
        return h;
    };
    // One snapshot for the row and its records.
    QString fehler;
    if (!v.ausfuehren(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), fehler))
        return fehlgeschlagen(fehler);
    struct Ende {
        PGconn* c;
        ~Ende() { PQclear(PQexec(c, "ROLLBACK")); }
    } ende {c};

    const QByteArray idBytes = id.toLatin1();
    const char* p[1] = {idBytes.constData()};
    PqErgebnis r {PQexecParams(c,
                               "SELECT adapter_type, records, header::text, comment, source_file, "
                               "(extract(epoch from started) * 1000000)::bigint FROM ardanis_recordings WHERE id = $1",
                               1, nullptr, p, nullptr, nullptr, 0)};
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
        return fehlgeschlagen(pqMeldung(c));
    if (PQntuples(r.r) != 1) {
        h.ergebnis = Holen::Ergebnis::NichtGefunden;
        return h;
    }
    const int64_t n = QByteArray(PQgetvalue(r.r, 0, 1)).toLongLong();
    const QJsonObject kopf = QJsonDocument::fromJson(QByteArray(PQgetvalue(r.r, 0, 2))).object();
    const auto beschaedigt = [&](int64_t da) {
        h.ergebnis = Holen::Ergebnis::Beschaedigt;
        h.datensaetze = da;
        h.erwartet = n;
        return h;
    };
    if (n < 0 || n > INT32_MAX || kopf.isEmpty())
        return beschaedigt(0);

    Datensatz d;
    d.P_LoggerTyp = QString::fromUtf8(PQgetvalue(r.r, 0, 0));
    d.Kommentar = QString::fromUtf8(PQgetvalue(r.r, 0, 3));
    d.Filename = QString::fromUtf8(PQgetvalue(r.r, 0, 4));
    const int64_t startUtcUs1970 = QByteArray(PQgetvalue(r.r, 0, 5)).toLongLong();
    d.FileTimebase = kopf.value(QStringLiteral("timebase")).toInt();
    d.Zyklisch = kopf.value(QStringLiteral("cyclic")).toBool();
    d.pDaten_Zykluszeit = kopf.value(QStringLiteral("cycle")).toInt();
    d.LoggerZyklisch = d.Zyklisch;
    d.LoggerZykluszeit = d.pDaten_Zykluszeit;
    d.LoggerTypCode = kopf.value(QStringLiteral("type_code")).toInt();
    d.pDaten_SZ_Startzeit = kopf.value(QStringLiteral("start_local")).toDouble();
    for (const QJsonValue& x : kopf.value(QStringLiteral("device_channels")).toArray()) {
        const QJsonObject o = x.toObject();
        GeraeteKanal g;
        g.EinheitCode = o.value(QStringLiteral("unit_code")).toInt();
        g.MessartCode = o.value(QStringLiteral("kind_code")).toInt();
        g.Dezimalstellen = o.value(QStringLiteral("decimals")).toInt();
        g.AnzeigeMin = o.value(QStringLiteral("display_min")).toDouble();
        g.AnzeigeMax = o.value(QStringLiteral("display_max")).toDouble();
        g.Einheit = o.value(QStringLiteral("unit")).toString();
        g.Messart = o.value(QStringLiteral("kind")).toString();
        d.geraeteKanaele.push_back(g);
    }
    for (const QJsonValue& x : kopf.value(QStringLiteral("data_channels")).toArray()) {
        const QJsonObject o = x.toObject();
        DatenKanal k;
        k.EinheitCode = o.value(QStringLiteral("unit_code")).toInt();
        k.Einheit = o.value(QStringLiteral("unit")).toString();
        k.Messart = o.value(QStringLiteral("kind")).toString();
        d.datenKanaele.push_back(k);
    }
    const std::size_t K = d.datenKanaele.size();
    if (int(K) > kMaxDatenKanaele || int(d.geraeteKanaele.size()) > kMaxGeraeteKanaele)
        return beschaedigt(0);

    // Timed records' times: the stored instant in the zone the recording
    // was made in; without a known zone, the offset its start had.
    const QTimeZone zone(kopf.value(QStringLiteral("time_zone")).toString().toUtf8());
    const int64_t startLokalUs = std::llround((d.pDaten_SZ_Startzeit - UtcUhr::kTag2000) * UtcUhr::kUsProTag);
    const int64_t festerVersatzUs = startLokalUs - (startUtcUs1970 - UtcUhr::kUs1970Bis2000);
    const auto lokalesDatum = [&](int64_t us2000) {
        int64_t versatz = festerVersatzUs;
        if (zone.isValid())
            versatz = int64_t(zone.offsetFromUtc(UtcUhr::alsUtc(us2000))) * 1000000;
        return double(us2000 + versatz) / UtcUhr::kUsProTag + UtcUhr::kTag2000;
    };

    d.Datensaetze = int32_t(n);
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(K, Werteliste(std::size_t(n), kFehlwert));
    std::vector<bool> gesehen(std::size_t(n), false);
    std::vector<bool> sonder(K, false); // a record's special values, by channel
    int64_t zeilen = 0;
    {
        const QString sql = QStringLiteral("COPY (SELECT idx, t, v, marker FROM ardanis_records WHERE recording = '%1') "
                                           "TO STDOUT (FORMAT binary)")
                                .arg(id);
        PqErgebnis rc {PQexec(c, sql.toLatin1().constData())};
        if (PQresultStatus(rc.r) != PGRES_COPY_OUT)
            return fehlgeschlagen(pqMeldung(c));
    }
    const double zeitTeiler = std::pow(10.0, d.FileTimebase);
    const double startSekunden = d.pDaten_SZ_Startzeit * 86400.0;
    bool kopfGelesen = false;
    bool kaputt = false;
    int letzterFortschritt = -1;
    for (;;) {
        char* puffer = nullptr;
        const int laenge = PQgetCopyData(c, &puffer, 0);
        if (laenge == -1)
            break;
        if (laenge < 0)
            return fehlgeschlagen(pqMeldung(c));
        struct Frei {
            char* p;
            ~Frei() { PQfreemem(p); }
        } frei {puffer};
        Leser l(puffer, laenge);
        if (!kopfGelesen) {
            if (!l.reicht(19) || std::memcmp(puffer, "PGCOPY\n\377\r\n\0", 11) != 0) {
                kaputt = true;
                continue;
            }
            l.weiter(15);
            const int32_t erweiterung = l.i32();
            if (!l.reicht(erweiterung)) {
                kaputt = true;
                continue;
            }
            l.weiter(erweiterung);
            kopfGelesen = true;
        }
        if (!l.reicht(2))
            continue;
        const int16_t felder = l.i16();
        if (felder == -1)
            continue;
        if (felder != 4 || kaputt) {
            kaputt = true;
            continue;
        }
        // idx and t
        if (!l.reicht(12) || l.i32() != 8) {
            kaputt = true;
            continue;
        }
        const int64_t i = l.i64();
        if (i < 0 || i >= n || gesehen[std::size_t(i)] || !l.reicht(12) || l.i32() != 8) {
            kaputt = true;
            continue;
        }
        gesehen[std::size_t(i)] = true;
        const int64_t t = l.i64();
        d.Zeit[std::size_t(i)] = d.Zyklisch ? zyklusZeit(startSekunden, i, d.pDaten_Zykluszeit, zeitTeiler) : lokalesDatum(t);
        // v: a float8 a channel, NULL for a special value.
        const int32_t vLaenge = l.i32();
        std::fill(sonder.begin(), sonder.end(), false);
        const bool vOk = arrayLesen(l, vLaenge, kOidFloat8, int32_t(K), [&](int32_t k, int32_t el) {
            if (el == -1) {
                sonder[std::size_t(k)] = true;
                return true;
            }
            if (el != 8)
                return false;
            d.Werte[std::size_t(k)][std::size_t(i)] = std::bit_cast<double>(l.i64());
            return true;
        });
        if (!vOk || !l.reicht(4)) {
            kaputt = true;
            continue;
        }
        // marker: the code of each special value, at its channel.
        const int32_t mLaenge = l.i32();
        if (mLaenge != -1
            && !arrayLesen(l, mLaenge, kOidInt4, int32_t(K), [&](int32_t k, int32_t el) {
                   if (el == -1)
                       return true;
                   if (el != 4)
                       return false;
                   const int32_t code = l.i32();
                   if (sonder[std::size_t(k)])
                       d.Werte[std::size_t(k)][std::size_t(i)] = double(code);
                   return true;
               })) {
            kaputt = true;
            continue;
        }
        ++zeilen;
        if (fortschritt && n > 0) {
            const int p = int(zeilen * 100 / n);
            if (p != letzterFortschritt)
                fortschritt(letzterFortschritt = p);
        }
    }
    {
        PqErgebnis rc {PQgetResult(c)};
        if (PQresultStatus(rc.r) != PGRES_COMMAND_OK)
            return fehlgeschlagen(pqMeldung(c));
    }
    while (PGresult* rest = PQgetResult(c))
        PQclear(rest);
    if (kaputt || zeilen != n)
        return beschaedigt(zeilen);
    aufnahmeAbschliessen(d);
    ziel = std::move(d);
    h.ergebnis = Holen::Ergebnis::Geholt;
    return h;
}

} // namespace ardanis::archiv
