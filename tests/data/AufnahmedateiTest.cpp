// Recordings in progress: the folder, the lock of the writing process and
// the owner file that keeps an ended but unsaved recording from being taken
// for an orphan.

#include "Aufnahmedatei.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ardanis;

namespace {

// A file at `pfad`, taken for this process as a recording writes it, and closed.
void belegtAnlegen(const QString& pfad)
{
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(aufnahmeBelegen(fd, pfad));
    ::close(fd);
}

} // namespace

TEST(Aufnahmedatei, TheFolderFollowsXdgStateHome)
{
    QTemporaryDir tmp;
    const QByteArray alt = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(tmp.path()));
    EXPECT_EQ(aufnahmeOrdner(), tmp.path() + "/ardanis-300/recordings");
    EXPECT_TRUE(QDir(tmp.path() + "/ardanis-300/recordings").exists());
    EXPECT_EQ(QFile::permissions(aufnahmeOrdner()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // A relative value is ignored: the home folder's default.
    const QByteArray altHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(tmp.path() + "/home"));
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(aufnahmeOrdner(), tmp.path() + "/home/.local/state/ardanis-300/recordings");
    qputenv("HOME", altHome);
    qputenv("XDG_STATE_HOME", alt);
}

TEST(Aufnahmedatei, LockedWhileWrittenOwnedWhileItsProcessLivesThenAnOrphan)
{
    QTemporaryDir tmp;
    const QString pfad = tmp.path() + "/aufnahme.tmp";
    int fd = ::open(QFile::encodeName(pfad).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(aufnahmeBelegen(fd, pfad));
    EXPECT_TRUE(aufnahmeGesperrt(pfad));
    EXPECT_FALSE(aufnahmeVerwaist(pfad));
    EXPECT_EQ(aufnahmeBesitzer(pfad), qint64(::getpid()));
    // A second writer cannot take it, not even in the same process.
    const int zweites = ::open(QFile::encodeName(pfad).constData(), O_RDWR);
    EXPECT_FALSE(aufnahmeBelegen(zweites, pfad));
    ::close(zweites);
    // Ended, its data held by a living process: no orphan.
    ::close(fd);
    EXPECT_FALSE(aufnahmeGesperrt(pfad));
    EXPECT_FALSE(aufnahmeVerwaist(pfad));

    // The owner named is gone (a child that has exited and been reaped).
    const pid_t kind = ::fork();
    if (kind == 0)
        ::_exit(0);
    ASSERT_GT(kind, 0);
    ::waitpid(kind, nullptr, 0);
    QFile besitzer(pfad + ".owner");
    ASSERT_TRUE(besitzer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    besitzer.write(QByteArray::number(kind) + "\n");
    besitzer.close();
    EXPECT_TRUE(aufnahmeVerwaist(pfad));
    // Without an owner file the lock alone decides.
    aufnahmeFreigeben(pfad);
    EXPECT_FALSE(QFile::exists(pfad + ".owner"));
    EXPECT_TRUE(aufnahmeVerwaist(pfad));
    EXPECT_FALSE(aufnahmeVerwaist(tmp.path() + "/missing.tmp"));
}

TEST(Aufnahmedatei, AnOwnerOfAnotherBootOrStartTimeIsGoneThoughItsNumberLives)
{
    // The owner file names this test's own process, which lives: what else
    // the file says decides whether that is still the writer.
    QTemporaryDir tmp;
    const QString pfad = tmp.path() + "/aufnahme.tmp";
    belegtAnlegen(pfad);
    QFile eigene(pfad + ".owner");
    ASSERT_TRUE(eigene.open(QIODevice::ReadOnly));
    const QList<QByteArray> zeilen = eigene.readAll().split('\n');
    eigene.close();
    ASSERT_GE(zeilen.size(), 3);
    const QByteArray pid = zeilen[0], boot = zeilen[1], start = zeilen[2];
    ASSERT_EQ(pid.toLongLong(), qint64(::getpid()));
    ASSERT_EQ(boot.size(), 36); // as the kernel writes it
    ASSERT_FALSE(start.isEmpty());

    const struct {
        const char* fall;
        QByteArray inhalt;
        bool verwaist;
    } faelle[] = {
        {"as written", pid + '\n' + boot + '\n' + start + '\n', false},
        {"another boot", pid + "\n00000000-1111-2222-3333-444444444444\n" + start + '\n', true},
        {"started at another time", pid + '\n' + boot + '\n' + QByteArray::number(start.toLongLong() + 1) + '\n', true},
        {"an older version's file: the number alone", pid + '\n', false},
    };
    for (const auto& f : faelle) {
        QFile besitzer(pfad + ".owner");
        ASSERT_TRUE(besitzer.open(QIODevice::WriteOnly | QIODevice::Truncate));
        besitzer.write(f.inhalt);
        besitzer.close();
        EXPECT_EQ(aufnahmeVerwaist(pfad), f.verwaist) << f.fall;
        EXPECT_EQ(verwaisteAufnahmen({tmp.path()}).size(), f.verwaist ? 1 : 0) << f.fall;
    }
}
