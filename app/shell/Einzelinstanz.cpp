/*
 * Keeps one copy of the program per user and configuration folder, using a lock file and a local
 * socket whose names both come from serverName(). erste() tries the lock first. A copy that cannot
 * get it connects to the socket, sends a "front" line and one "open" line per file, and reports
 * false. The copy that gets the lock holds it in sperre_ for its lifetime, listens on the socket,
 * and turns each complete line it receives into a signal.
 */
#include "Einzelinstanz.h"

#include "IniStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace ardanis {

namespace {

// Uses the platform's runtime folder, or the temporary folder when the platform names none.
QString laufzeitOrdner()
{
    QString ordner = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (ordner.isEmpty())
        ordner = QDir::tempPath();
    return ordner;
}

// One line a request: "front", then "open <path>" for each file.
bool anfragen(const QStringList& dateien)
{
    QLocalSocket s;
    // Waits at most one second for the first copy; false lets the caller try again.
    s.connectToServer(Einzelinstanz::serverName());
    if (!s.waitForConnected(1000))
        return false;
    QByteArray text = "front\n";
    for (const QString& d : dateien)
        text += "open " + d.toUtf8() + '\n';
    s.write(text);
    s.waitForBytesWritten(1000);
    s.disconnectFromServer();
    return true;
}

} // namespace

Einzelinstanz::Einzelinstanz(QObject* eltern) : QObject(eltern) {}

Einzelinstanz::~Einzelinstanz() = default;

QString Einzelinstanz::serverName()
{
    // The user id and the settings root together form the key, so another user or another
    // configuration folder gets its own name. Sixteen hex digits of the SHA-256 give a
    // fixed-length name of "ardanis300-" plus 16 characters.
    const QByteArray schluessel = (QString::number(getuid()) + u'|' + IniStore::configRoot()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(schluessel, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("ardanis300-") + QString::fromLatin1(hash);
}

bool Einzelinstanz::erste(const QStringList& dateien)
{
    sperre_ = std::make_unique<QLockFile>(laufzeitOrdner() + u'/' + serverName() + QStringLiteral(".lock"));
    // With a stale time of 0 the lock never counts as stale by age, so a first copy that runs for
    // days keeps it.
    sperre_->setStaleLockTime(0);
    if (!sperre_->tryLock(0)) {
        // Another copy holds the lock: ask it to come to the front. If it
        // does not answer in time it is still starting; this copy ends anyway.
        for (int versuch = 0; versuch < 5 && !anfragen(dateien); ++versuch)
            QThread::msleep(100);
        return false;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is held here, so no live copy owns this name; removing it clears a socket left by a
    // copy that ended without closing it.
    QLocalServer::removeServer(serverName());
    server_->listen(serverName());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // Takes every pending connection, and each socket deletes itself once its peer
        // disconnects.
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                while (s->canReadLine()) {
                    // canReadLine guarantees a complete line, so chopped(1) only drops its '\n'.
                    // Lines other than "front" and "open <path>" are ignored, and mid(5) strips
                    // "open ".
                    const QByteArray zeile = s->readLine().chopped(1);
                    if (zeile == "front")
                        emit nachVorneGewuenscht();
                    else if (zeile.startsWith("open "))
                        emit dateiGewuenscht(QString::fromUtf8(zeile.mid(5)));
                }
            });
        }
    });
    return true;
}

} // namespace ardanis
