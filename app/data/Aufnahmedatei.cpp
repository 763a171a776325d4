#include "Aufnahmedatei.h"

#include "IniStore.h"
#include "Sprache.h"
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
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace ardanis {

namespace {

QString besitzerPfad(const QString& pfad)
{
    return pfad + QStringLiteral(".owner");
}

// The id of this boot of the system: a process id names the same process
// only within one boot.
QByteArray bootId()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? f.readLine(64).trimmed() : QByteArray();
}

// When the process started (clock ticks since the boot), empty when there
// is no such process: with the boot id it tells a process from a later one
// that got the same number.
QByteArray startzeit(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    // Field 22; the name in parentheses (field 2) may hold blanks.
    const qsizetype klammer = stat.lastIndexOf(')');
    if (klammer < 0)
        return {};
    const QList<QByteArray> felder = stat.mid(klammer + 2).split(' ');
    return felder.size() > 19 ? felder[19] : QByteArray();
}

struct Besitzer {
    qint64 pid = 0;
    QByteArray boot;  // empty in files of older versions
    QByteArray start;
};

Besitzer besitzerLesen(const QString& pfad)
{
    Besitzer b;
    QFile f(besitzerPfad(pfad));
    if (!f.open(QIODevice::ReadOnly))
        return b;
    bool ok = false;
    const qint64 pid = f.readLine(32).trimmed().toLongLong(&ok);
    b.pid = ok && pid > 0 ? pid : 0;
    b.boot = f.readLine(64).trimmed();
    b.start = f.readLine(32).trimmed();
    return b;
}

bool besitzerSchreiben(const QString& pfad)
{
    QSaveFile besitzer(besitzerPfad(pfad));
    if (!besitzer.open(QIODevice::WriteOnly))
        return false;
    const qint64 pid = ::getpid();
    besitzer.write(QByteArray::number(pid) + '\n' + bootId() + '\n' + startzeit(pid) + '\n');
    return besitzer.commit();
}

} // namespace

QString aufnahmeOrdnerPfad()
{
    QString basis = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is no base folder.
    if (basis.isEmpty() || !QDir::isAbsolutePath(basis))
        basis = QDir::homePath() + QStringLiteral("/.local/state");
    return basis + QStringLiteral("/ardanis-300/recordings");
}

namespace {

// Makes the folder and the folders above it (private to the user where it
// makes them); 0 or the system's error.
int ordnerAnlegen(const QString& ordner)
{
    const QByteArray pfad = QFile::encodeName(ordner);
    for (qsizetype i = 1; i <= pfad.size(); ++i) {
        if (i < pfad.size() && pfad[i] != '/')
            continue;
        const QByteArray teil = pfad.left(i);
        if (::mkdir(teil.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st {};
    if (::stat(pfad.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return 0;
}

// Makes `ordner` when it is the folder for recordings in progress, private to
// the user; a folder the user named is not made. 0 or the system's error.
int ordnerBereiten(const QString& ordner)
{
    if (ordner != aufnahmeOrdnerPfad())
        return 0;
    if (const int f = ordnerAnlegen(ordner); f != 0)
        return f;
    QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return 0;
}

} // namespace

QString aufnahmeOrdner()
{
    const QString ordner = aufnahmeOrdnerPfad();
    return ordnerBereiten(ordner) == 0 ? ordner : QString();
}

QString StandardTempPfad()
{
    // Recordings go to persistent storage: a temporary folder may be a RAM
    // disk, gone with a power cut, and the recovery looks for them here. No
    // other folder stands in for it: a recording that cannot be kept here is
    // refused with the folder and the reason.
    return aufnahmeOrdnerPfad() + QStringLiteral("/recording.tmp");
}

int aufnahmeOrtPruefen(const QString& vorlage)
{
    const QString ordner = QFileInfo(vorlage).absolutePath();
    if (const int f = ordnerBereiten(ordner); f != 0)
        return f;
    return ::access(QFile::encodeName(ordner).constData(), W_OK | X_OK) == 0 ? 0 : errno;
}

QString aufnahmeOrtFehlerText(const QString& ordner, int systemFehler)
{
    return LadeText(989).arg(QDir::toNativeSeparators(ordner), qt_error_string(systemFehler));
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

QString neueAufnahmedatei(const QString& vorlage, int* systemFehler)
{
    const QFileInfo info(vorlage);
    const QString endung = info.suffix().isEmpty() ? QStringLiteral("tmp") : info.suffix();
    const QString name = info.completeBaseName().isEmpty() ? QStringLiteral("recording") : info.completeBaseName();
    const QString ordner = info.absolutePath();
    int fehler = ordnerBereiten(ordner);
    if (fehler == 0) {
        QByteArray muster = QFile::encodeName(ordner + u'/' + name + QStringLiteral("-XXXXXX.") + endung);
        const int fd = ::mkostemps(muster.data(), int(QFile::encodeName(endung).size()) + 1, O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return QFile::decodeName(muster);
        }
        fehler = errno;
    }
    if (systemFehler)
        *systemFehler = fehler;
    return QString();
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
    return besitzerLesen(pfad).pid;
}

bool aufnahmeVerwaist(const QString& pfad)
{
    if (!QFile::exists(pfad) || aufnahmeGesperrt(pfad))
        return false;
    // Unlocked: the recording has ended. Its window may still hold the data
    // unsaved, as long as the process named beside it lives: the same number
    // in the same boot, started at the same moment (after a reboot, or in a
    // container, another process may carry the number now).
    const Besitzer b = besitzerLesen(pfad);
    if (b.pid == 0)
        return true;
    if (!b.boot.isEmpty() && b.boot != bootId())
        return true;
    if (!b.start.isEmpty() && b.start != startzeit(b.pid))
        return true;
    return ::kill(pid_t(b.pid), 0) != 0 && errno == ESRCH;
}

} // namespace ardanis
