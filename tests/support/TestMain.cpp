/*
 * Gives each test process its own temporary base folder with config, runtime, tmp and state
 * subfolders and points the XDG and TMPDIR variables at them. It then forces the offscreen
 * platform and a C locale and runs every test inside the application object. QTemporaryDir removes
 * the base folder when main returns.
 */
#include "Anwendung.h"
#include "TestUmgebung.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ardanis::test {

namespace {
QString g_ordner;
}

QString testOrdner()
{
    return g_ordner;
}

void konfigurationLeeren()
{
    // Removing and then recreating the folder leaves an empty config folder in place for later
    // writes.
    QDir(g_ordner + QStringLiteral("/config")).removeRecursively();
    QDir().mkpath(g_ordner + QStringLiteral("/config"));
}

} // namespace ardanis::test

int main(int argc, char** argv)
{
    QTemporaryDir basis(QDir::tempPath() + QStringLiteral("/ardanis-test-XXXXXX"));
    if (!basis.isValid())
        return 2;
    const QString b = basis.path();
    ardanis::test::g_ordner = b;
    for (const char* sub : {"config", "runtime", "tmp", "state"})
        QDir().mkpath(b + u'/' + QString::fromLatin1(sub));
    // Qt expects XDG_RUNTIME_DIR to be accessible by the owner only.
    QFile::setPermissions(b + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_CONFIG_HOME", qPrintable(b + QStringLiteral("/config")), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(b + QStringLiteral("/runtime")), 1);
    setenv("TMPDIR", qPrintable(b + QStringLiteral("/tmp")), 1);
    setenv("XDG_STATE_HOME", qPrintable(b + QStringLiteral("/state")), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Fixed regional settings, so that texts do not depend on the machine.
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);

    ::testing::InitGoogleTest(&argc, argv);
    // The environment is set before this object exists, so Qt picks up the platform and paths.
    ardanis::Anwendung app(argc, argv);
    return RUN_ALL_TESTS();
}
