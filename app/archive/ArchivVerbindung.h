#pragma once
// A connection to the shared archive (PostgreSQL through libpq) and the
// archive's schema. QtCore only, shared by the program and ardanis-umd.
//
// The connection text is whatever libpq takes: a URI
// ("postgresql://user@host/db?sslmode=require"), key=value pairs, or empty,
// when libpq's own environment (PGHOST, PGUSER, PGSERVICE, ...) decides.
// Passwords come from libpq's password file or the environment; nothing of
// ours stores one.

#include <QString>

#include <atomic>
#include <memory>

struct pg_conn;
struct pg_cancel;

namespace ardanis::archiv {

// The version of the schema this program writes and reads.
inline constexpr int kSchemaVersion = 1;

// The program's archive settings: the connection (libpq's text, never a
// password) and whether each recording goes there once it is saved. Read
// by the program and by ardanis-umd; safe from any thread.
struct ArchivOptionen {
    QString verbindung;
    bool automatisch = false;
};
ArchivOptionen ArchivOptionenLesen();
bool ArchivOptionenSpeichern(const ArchivOptionen& o);

// Which connection text counts: the command's option, else ARDANIS_DB, else
// the program's setting.
QString verbindungsText(const QString& option, const QString& einstellung);

// The connection text with any password in it replaced by "****", for
// messages and settings pages.
QString ohnePasswort(const QString& text);

class Verbindung {
public:
    ~Verbindung();
    Verbindung(const Verbindung&) = delete;
    Verbindung& operator=(const Verbindung&) = delete;

    // Connects; null with libpq's message in `fehler` when it could not.
    // Gives up after the text's connect_timeout (15 s without one), or as
    // soon as `abbruch` is set.
    static std::unique_ptr<Verbindung> oeffnen(const QString& text, QString& fehler,
                                               const std::atomic<bool>* abbruch = nullptr);

    // Asks the server to stop what this connection does now; for another
    // thread than the one that uses the connection.
    void abbrechen();

    // Runs one or more statements that return no rows; false with the
    // server's message.
    bool ausfuehren(const QString& sql, QString& fehler);
    // The first column of the first row of a query; empty when there is no
    // row or on an error (then `fehler` says why).
    QString wert(const QString& sql, QString& fehler);

    pg_conn* roh() const { return c_; }

private:
    explicit Verbindung(pg_conn* c);
    pg_conn* c_;
    pg_cancel* abbruch_;
};

// Creates the archive's tables when they are missing (safe when several
// programs do it at once) and returns the schema version found afterwards,
// or -1 with `fehler` set. A database of a newer version is left alone.
int schemaAnlegen(Verbindung& v, QString& fehler);

} // namespace ardanis::archiv
