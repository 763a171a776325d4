#include "Aufnahmedatei.h"

#include "IniStore.h"
#include "Zahlen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ardanis {

namespace {

QString besitzerPfad(const QString& pfad)
{
    return pfad + QStringLiteral(".owner");
}

bool besitzerSchreiben(const QString& pfad)
{
    QSaveFile besitzer(besitzerPfad(pfad));
    if (!besitzer.open(QIODevice::WriteOnly))
        return false;
    besitzer.write(QByteArray::number(qint64(::getpid())) + '\n');
    return besitzer.commit();
}

} // namespace

QString aufnahmeOrdner()
{
    QString basis = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is no base folder.
    if (basis.isEmpty() || !QDir::isAbsolutePath(basis))
        basis = QDir::homePath() + QStringLiteral("/.local/state");
    const QString ordner = basis + QStringLiteral("/ardanis-300/recordings");
    if (!QDir().mkpath(ordner))
        return QString();
    QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return ordner;
}

QString StandardTempPfad()
{
    // Recordings go to persistent storage: a temporary folder may be a RAM
    // disk, gone with a power cut.
    QString ordner = aufnahmeOrdner();
    if (ordner.isEmpty())
        ordner = QDir::tempPath();
    if (ordner.isEmpty() || !QDir(ordner).exists())
        ordner = QDir::currentPath();
    return QDir(ordner).filePath(QStringLiteral("recording.tmp"));
}

AufnahmeOrt aufnahmeOrtLesen(const IniStore& einstellungen)
{
    const QString sektion = QStringLiteral("TempPath Settings");
    AufnahmeOrt o;
    o.vorlage = einstellungen.read(sektion, QStringLiteral("TempPath"), StandardTempPfad());
    const double sichern = zahlSingle(einstellungen.read(sektion, QStringLiteral("Sync Interval"), QStringLiteral("1")));
    o.sichernMs = std::isfinite(sichern) && sichern > 0 ? int32_t(std::lround(std::clamp(sichern, 0.1, 60.0) * 1000)) : 1000;
    return o;
}

QString neueAufnahmedatei(const QString& vorlage)
{
    const QFileInfo info(vorlage);
    const QString endung = info.suffix().isEmpty() ? QStringLiteral("tmp") : info.suffix();
    const QString name = info.completeBaseName().isEmpty() ? QStringLiteral("recording") : info.completeBaseName();
    QTemporaryFile datei(info.absolutePath() + u'/' + name + QStringLiteral("-XXXXXX.") + endung);
    datei.setAutoRemove(false);
    if (!datei.open())
        return QString();
    return datei.fileName();
}

QStringList verwaisteAufnahmen(const QStringList& ordner)
{
    QFileInfoList gefunden;
    for (const QString& o : ordner) {
        if (o.isEmpty())
            continue;
        for (const QFileInfo& b : QDir(o).entryInfoList({QStringLiteral("*.owner")}, QDir::Files | QDir::Hidden)) {
            const QFileInfo daten(b.absolutePath() + u'/' + b.completeBaseName());
            // The two folders may be one.
            if (!gefunden.contains(daten) && daten.isFile() && !daten.isSymLink() && aufnahmeVerwaist(daten.filePath()))
                gefunden << daten;
        }
    }
    std::sort(gefunden.begin(), gefunden.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    QStringList ergebnis;
    for (const QFileInfo& f : gefunden)
        ergebnis << f.absoluteFilePath();
    return ergebnis;
}

bool aufnahmeBelegen(int fd, const QString& pfad)
{
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    // While the lock is held it decides; the owner file names the process
    // for the time after, when the data may still be unsaved.
    return besitzerSchreiben(pfad);
}

bool aufnahmeUebernehmen(const QString& pfad)
{
    return aufnahmeVerwaist(pfad) && besitzerSchreiben(pfad);
}

void aufnahmeFreigeben(const QString& pfad)
{
    QFile::remove(besitzerPfad(pfad));
}

bool aufnahmeGesperrt(const QString& pfad)
{
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A lock of this process through another descriptor counts too.
    const bool frei = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !frei;
}

qint64 aufnahmeBesitzer(const QString& pfad)
{
    QFile besitzer(besitzerPfad(pfad));
    if (!besitzer.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = besitzer.readLine(32).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool aufnahmeVerwaist(const QString& pfad)
{
    if (!QFile::exists(pfad) || aufnahmeGesperrt(pfad))
        return false;
    // Unlocked: the recording has ended. Its window may still hold the data
    // unsaved, as long as the process named beside it lives.
    const qint64 pid = aufnahmeBesitzer(pfad);
    return pid == 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

} // namespace ardanis
