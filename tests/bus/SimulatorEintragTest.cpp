#include "Ports.h"
#include "Simulator.h"
#include "TestUmgebung.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

using namespace ardanis;
namespace fs = std::filesystem;

namespace {

// ardanis-adaptersim on a port, running until it is killed.
void simulatorProzess(QProcess& p, int port)
{
    p.start(QCoreApplication::applicationDirPath() + "/ardanis-adaptersim", {"--port", QString::number(port)});
    ASSERT_TRUE(p.waitForReadyRead(10000)) << p.errorString().toStdString();
    ASSERT_TRUE(fs::is_symlink(seriell::portPfad(port)));
}

void hartBeenden(QProcess& p)
{
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();
}

sim::Simulator::Optionen aufPort(int port)
{
    sim::Simulator::Optionen o;
    o.port = port;
    return o;
}

} // namespace

TEST(SimulatorEintrag, ALivingSimulatorKeepsItsPortAndAKilledOnesEntryIsReplaced)
{
    test::konfigurationLeeren();
    const std::string com7 = seriell::portPfad(7);
    QProcess alt;
    simulatorProzess(alt, 7);
    std::string fehler;
    sim::Simulator zweiter;
    EXPECT_FALSE(zweiter.starten(aufPort(7), &fehler));
    EXPECT_NE(fehler.find("another simulator"), std::string::npos) << fehler;
    EXPECT_TRUE(fs::is_symlink(com7));

    // Killed: its entry stays behind and is taken over by the next one.
    hartBeenden(alt);
    ASSERT_TRUE(fs::is_symlink(com7));
    sim::Simulator neu;
    ASSERT_TRUE(neu.starten(aufPort(7), &fehler)) << fehler;
    EXPECT_EQ(fs::read_symlink(com7), fs::path(neu.geraetePfad()));
    neu.beenden();
    EXPECT_FALSE(fs::exists(fs::symlink_status(com7)));
}

TEST(SimulatorEintrag, EntriesOfKilledSimulatorsGoWhenAnotherStartsAndTheUsersStay)
{
    test::konfigurationLeeren();
    QProcess alt;
    simulatorProzess(alt, 7);
    hartBeenden(alt);
    // A user's own entry for a real device.
    const std::string com9 = seriell::portPfad(9);
    fs::create_symlink("/dev/null", com9);

    // A simulator on another port clears the stale one: a later simulator
    // that gets the same pseudo-terminal must not answer on COM7 as well.
    sim::Simulator anderer;
    std::string fehler;
    ASSERT_TRUE(anderer.starten(aufPort(8), &fehler)) << fehler;
    EXPECT_FALSE(fs::exists(fs::symlink_status(seriell::portPfad(7))));

    sim::Simulator aufNeun;
    EXPECT_FALSE(aufNeun.starten(aufPort(9), &fehler));
    EXPECT_NE(fehler.find("exists already"), std::string::npos) << fehler;
    EXPECT_EQ(fs::read_symlink(com9), fs::path("/dev/null"));
}
