/*
 * Sets up and runs a throwaway PostgreSQL cluster. starten() picks the newest installed server
 * programs, makes a private folder under /tmp and writes a random password. When running as root
 * it hands the folder to the postgres user. It then runs initdb, swaps the password file for a
 * pgpass file and starts the server through serverStarten(). Every server command goes through
 * alsServer(). laeuft_ records whether the server runs, so anhalten() and fortsetzen() skip work
 * already done, and stoppen() finally deletes the folder.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ardanis::test {

namespace {

// The newest server programs the system holds.
QString serverProgramme()
{
    QDir d(QStringLiteral("/usr/lib/postgresql"));
    QStringList versionen = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts the folder names numerically, newest first: 9, 16, 15 becomes 16, 15, 9. A name that
    // is not a number counts as 0 and comes last.
    std::sort(versionen.begin(), versionen.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versionen) {
        const QString bin = d.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

bool alsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

bool PostgresServer::alsServer(const QStringList& befehl, QString& fehler) const
{
    QStringList argumente = befehl;
    // befehl must not be empty. Its first element is the program, the rest are its arguments.
    QString programm = argumente.takeFirst();
    if (alsRoot()) {
        // As root, {initdb, -D, x} becomes runuser -u postgres -- initdb -D x.
        argumente = QStringList {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), programm} + argumente;
        programm = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programm, argumente);
    // A timeout after 120 s, a crash or a nonzero exit code all count as failure. The message then
    // holds the command line, the merged output and QProcess's error text.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fehler = programm + u' ' + argumente.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed()
               + p.errorString();
        return false;
    }
    return true;
}

bool PostgresServer::starten(QString& fehler)
{
    bin_ = serverProgramme();
    if (bin_.isEmpty()) {
        fehler = QStringLiteral("no PostgreSQL server under /usr/lib/postgresql (scripts/install-deps installs it)");
        return false;
    }
    QByteArray vorlage("/tmp/ardanis-pg-XXXXXX");
    if (!::mkdtemp(vorlage.data())) {
        fehler = QStringLiteral("no folder under /tmp");
        return false;
    }
    ordner_ = QString::fromLocal8Bit(vorlage);
    passwort_ = QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString pw = ordner_ + QStringLiteral("/pw");
    {
        QFile f(pw);
        if (!f.open(QIODevice::WriteOnly) || f.write(passwort_.toUtf8() + '\n') <= 0) {
            fehler = QStringLiteral("cannot write ") + pw;
            return false;
        }
    }
    if (alsRoot()) {
        const passwd* p = ::getpwnam("postgres");
        if (!p) {
            fehler = QStringLiteral("no user \"postgres\" to run the server as");
            return false;
        }
        // initdb runs as the postgres user, so that user must own the folder to create the data
        // directory inside it and to read the password file.
        if (::chown(vorlage.constData(), p->pw_uid, p->pw_gid) != 0 || ::chown(QFile::encodeName(pw).constData(), p->pw_uid, p->pw_gid) != 0) {
            fehler = QStringLiteral("cannot hand ") + ordner_ + QStringLiteral(" to postgres");
            return false;
        }
    }
    if (!alsServer({bin_ + QStringLiteral("/initdb"), QStringLiteral("-D"), ordner_ + QStringLiteral("/data"), QStringLiteral("-U"),
                    QStringLiteral("ardanis"), QStringLiteral("--auth-local=scram-sha-256"), QStringLiteral("--auth-host=scram-sha-256"),
                    QStringLiteral("--pwfile=") + pw, QStringLiteral("--no-sync"), QStringLiteral("--no-locale"), QStringLiteral("-E"),
                    QStringLiteral("UTF8")},
                   fehler))
        return false;
    QFile::remove(pw);
    // The client finds the password where libpq looks for it.
    const QString pgpass = ordner_ + QStringLiteral("/pgpass");
    {
        QFile f(pgpass);
        // pgpass fields are host:port:database:user:password. The wildcards match any host, port
        // and database for user ardanis.
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray("*:*:*:ardanis:") + passwort_.toUtf8() + '\n') <= 0) {
            fehler = QStringLiteral("cannot write ") + pgpass;
            return false;
        }
        // libpq ignores a password file that group or others can read. The PGPASSFILE set next
        // overwrites any earlier value, and child processes started later with the system
        // environment, such as the archive fixture's tool, inherit it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ::setenv("PGPASSFILE", QFile::encodeName(pgpass).constData(), 1);
    return serverStarten(fehler);
}

bool PostgresServer::serverStarten(QString& fehler)
{
    // The socket lies in the folder itself (-k), and an empty listen_addresses turns TCP off.
    // fsync and full-page writes are off.
    const QString optionen = QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off -c full_page_writes=off").arg(ordner_).arg(kPort);
    // -w waits up to 60 s (-t 60) until the server accepts connections. The server log goes into
    // the folder.
    if (!alsServer({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), ordner_ + QStringLiteral("/data"), QStringLiteral("-l"),
                    ordner_ + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                    optionen, QStringLiteral("start")},
                   fehler))
        return false;
    laeuft_ = true;
    return true;
}

bool PostgresServer::anhalten(QString& fehler)
{
    if (!laeuft_)
        return true;
    // laeuft_ is cleared before the stop command, so even a failed stop leaves the server counted
    // as down, and fortsetzen() will try to start it.
    laeuft_ = false;
    return alsServer({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), ordner_ + QStringLiteral("/data"), QStringLiteral("-m"),
                      QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                     fehler);
}

bool PostgresServer::fortsetzen(QString& fehler)
{
    return laeuft_ || serverStarten(fehler);
}

void PostgresServer::stoppen()
{
    QString fehler;
    anhalten(fehler);
    // ordner_ is empty if starten() failed before mkdtemp or stoppen() already ran. So a second
    // stoppen(), as the destructor may make, removes nothing more.
    if (!ordner_.isEmpty())
        QDir(ordner_).removeRecursively();
    ordner_.clear();
}

QString PostgresServer::verbindung(const QString& datenbank) const
{
    return QStringLiteral("postgresql://ardanis@/%1?host=%2&port=%3").arg(datenbank, ordner_).arg(kPort);
}

} // namespace ardanis::test
