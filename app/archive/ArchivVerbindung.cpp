#include "ArchivVerbindung.h"

#include <QRegularExpression>

#include "Global.h"
#include "IniStore.h"
#include "PqErgebnis.h"
#include "Sprache.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace ardanis::archiv {

namespace {

// Any one program may create the schema at a time (an advisory lock of the
// transaction, released at its end).
constexpr const char* kSchema = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(734200117);
CREATE TABLE IF NOT EXISTS ardanis_schema (
    version integer NOT NULL,
    created timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS ardanis_recordings (
    id text PRIMARY KEY,
    adapter_type text NOT NULL,
    adapter_serial text NOT NULL,
    started timestamptz NOT NULL,
    cycle_ms double precision,
    records bigint NOT NULL,
    channels jsonb NOT NULL,
    header jsonb NOT NULL,
    comment text NOT NULL DEFAULT '',
    source_file text NOT NULL,
    archived_by text NOT NULL DEFAULT current_user,
    archived_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS ardanis_recordings_adapter_started
    ON ardanis_recordings (adapter_serial, started);
CREATE TABLE IF NOT EXISTS ardanis_records (
    recording text NOT NULL,
    idx bigint NOT NULL,
    t timestamptz NOT NULL,
    v float8[] NOT NULL,
    marker integer[]
) PARTITION BY RANGE (t);
CREATE INDEX IF NOT EXISTS ardanis_records_t ON ardanis_records USING brin (t);
CREATE INDEX IF NOT EXISTS ardanis_records_recording ON ardanis_records (recording, idx);
INSERT INTO ardanis_schema (version) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM ardanis_schema);
COMMIT;
)sql";

const QString kAbschnitt = QStringLiteral("Archive");
const QString kVerbindung = QStringLiteral("Connection");
const QString kAutomatisch = QStringLiteral("Archive_After_Save");

} // namespace

ArchivOptionen ArchivOptionenLesen()
{
    // A store of its own: the archive's thread reads it too.
    const IniStore store(kProduktname);
    ArchivOptionen o;
    o.verbindung = store.read(kAbschnitt, kVerbindung);
    o.automatisch = store.read(kAbschnitt, kAutomatisch, QStringLiteral("0")) == QStringLiteral("1");
    return o;
}

bool ArchivOptionenSpeichern(const ArchivOptionen& o)
{
    IniStore store(kProduktname);
    return store.write(kAbschnitt, kVerbindung, o.verbindung)
           && store.write(kAbschnitt, kAutomatisch, o.automatisch ? QStringLiteral("1") : QStringLiteral("0"));
}

QString verbindungsText(const QString& option, const QString& einstellung)
{
    if (!option.isEmpty())
        return option;
    const QString umgebung = qEnvironmentVariable("ARDANIS_DB");
    if (!umgebung.isEmpty())
        return umgebung;
    return einstellung;
}

QString ohnePasswort(const QString& text)
{
    QString t = text;
    // URI: scheme://user:password@host
    static const QRegularExpression uri(QStringLiteral("^(postgres(?:ql)?://[^:/@?]*):[^@/?]*@"));
    t.replace(uri, QStringLiteral("\\1:****@"));
    // URI parameter and key=value pair.
    static const QRegularExpression param(QStringLiteral("([?&]password=)[^&]*"));
    t.replace(param, QStringLiteral("\\1****"));
    static const QRegularExpression paar(QStringLiteral("(^|\\s)(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'|\\S*)"));
    t.replace(paar, QStringLiteral("\\1\\2****"));
    return t;
}

Verbindung::Verbindung(pg_conn* c) : c_(c), abbruch_(PQgetCancel(c)) {}

Verbindung::~Verbindung()
{
    PQfreeCancel(abbruch_);
    PQfinish(c_);
}

void Verbindung::abbrechen()
{
    char puffer[256];
    if (abbruch_)
        PQcancel(abbruch_, puffer, int(sizeof puffer));
}

std::unique_ptr<Verbindung> Verbindung::oeffnen(const QString& text, QString& fehler, const std::atomic<bool>* abbruch)
{
    // A server that does not answer is given up after a while, unless the
    // connection text sets a time of its own (the text's values come after
    // ours and win).
    const QByteArray t = text.toUtf8();
    const char* namen[] = {"connect_timeout", "dbname", nullptr};
    const char* werte[] = {"15", t.constData(), nullptr};
    PGconn* c = PQconnectStartParams(namen, werte, 1);
    if (!c) {
        fehler = QString::fromLocal8Bit(std::strerror(ENOMEM));
        return nullptr;
    }
    const auto aufgeben = [&](const QString& warum) {
        fehler = warum;
        PQfinish(c);
        return nullptr;
    };
    if (PQstatus(c) == CONNECTION_BAD)
        return aufgeben(pqMeldung(c));
    // The connection is made step by step, so that a wait can end early;
    // libpq leaves the time limit to whoever polls.
    int sekunden = 15;
    if (PQconninfoOption* o = PQconninfo(c)) {
        for (PQconninfoOption* i = o; i->keyword; ++i)
            if (std::strcmp(i->keyword, "connect_timeout") == 0 && i->val)
                sekunden = std::atoi(i->val);
        PQconninfoFree(o);
    }
    if (sekunden <= 0)
        sekunden = 24 * 3600; // libpq's "wait for ever"
    else
        sekunden = std::max(sekunden, 2);
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(sekunden);
    PostgresPollingStatusType schritt = PGRES_POLLING_WRITING;
    while (schritt != PGRES_POLLING_OK) {
        if (schritt == PGRES_POLLING_FAILED)
            return aufgeben(pqMeldung(c));
        pollfd p {PQsocket(c), short(schritt == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int bereit = p.fd < 0 ? 1 : ::poll(&p, 1, 100);
        if (bereit < 0 && errno != EINTR)
            return aufgeben(QString::fromLocal8Bit(std::strerror(errno)));
        if (abbruch && abbruch->load())
            return aufgeben(QString());
        if (std::chrono::steady_clock::now() > ende)
            return aufgeben(LadeText(748).arg(sekunden));
        if (bereit > 0)
            schritt = PQconnectPoll(c);
    }
    // Times travel as UTC, whatever the server's or the user's zone; the
    // server's notices ("already exists, skipping") are not for the user.
    PqErgebnis r {PQexec(c, "SET TIME ZONE 'UTC'; SET client_min_messages TO warning")};
    if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
        return aufgeben(pqMeldung(c));
    return std::unique_ptr<Verbindung>(new Verbindung(c));
}

bool Verbindung::ausfuehren(const QString& sql, QString& fehler)
{
    PqErgebnis r {PQexec(c_, sql.toUtf8().constData())};
    const ExecStatusType s = PQresultStatus(r.r);
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK)
        return true;
    fehler = pqMeldung(c_);
    // A failed statement inside a transaction leaves it aborted: end it.
    if (PQtransactionStatus(c_) == PQTRANS_INERROR)
        PQclear(PQexec(c_, "ROLLBACK"));
    return false;
}

QString Verbindung::wert(const QString& sql, QString& fehler)
{
    PqErgebnis r {PQexec(c_, sql.toUtf8().constData())};
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK) {
        fehler = pqMeldung(c_);
        return {};
    }
    if (PQntuples(r.r) < 1 || PQgetisnull(r.r, 0, 0))
        return {};
    return QString::fromUtf8(PQgetvalue(r.r, 0, 0));
}

int schemaAnlegen(Verbindung& v, QString& fehler)
{
    // A newer program may have moved the schema on: then nothing is touched.
    const QString vorhanden = v.wert(QStringLiteral("SELECT max(version) FROM ardanis_schema"), fehler);
    if (!vorhanden.isEmpty() && vorhanden.toInt() > kSchemaVersion)
        return vorhanden.toInt();
    fehler.clear();
    if (!v.ausfuehren(QString::fromUtf8(kSchema), fehler))
        return -1;
    const QString version = v.wert(QStringLiteral("SELECT max(version) FROM ardanis_schema"), fehler);
    return version.isEmpty() ? -1 : version.toInt();
}

} // namespace ardanis::archiv
