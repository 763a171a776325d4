#pragma once
// A PostgreSQL server of the test's own: a cluster in a fresh folder under
// /tmp, listening only on a socket in that folder, password login
// (scram-sha-256) with the password in a password file of the folder that
// PGPASSFILE names. Run as the unprivileged "postgres" user when the test
// runs as root (initdb refuses root). Stopped and removed at the end.

#include <QString>
#include <QStringList>

namespace ardanis::test {

class PostgresServer {
public:
    PostgresServer() = default;
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;
    ~PostgresServer() { stoppen(); }

    // Makes the cluster and starts the server; false with the reason.
    bool starten(QString& fehler);
    // Immediate shutdown, as a server that goes away; starten() again brings
    // it back on the same cluster.
    bool anhalten(QString& fehler);
    bool fortsetzen(QString& fehler);
    void stoppen();

    // A connection text (URI) for the cluster's superuser "ardanis".
    QString verbindung(const QString& datenbank = QStringLiteral("postgres")) const;
    QString passwort() const { return passwort_; }

private:
    bool alsServer(const QStringList& befehl, QString& fehler) const;
    bool serverStarten(QString& fehler);

    QString ordner_;
    QString bin_;
    QString passwort_;
    bool laeuft_ = false;
    static constexpr int kPort = 54329;
};

} // namespace ardanis::test
