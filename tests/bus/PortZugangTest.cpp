/*
 * Checks how a refused serial open is explained to the user. A root test builds a pseudo-terminal
 * owned by root and group dialout, then opens it as another user in a forked child. The child
 * opens the device through seriell::Leitung and runs zugangPruefen, then passes the results back
 * over a pipe. The parent rebuilds them as a Befund. ZugangsHinweis then turns a Zugang and an
 * error code into the advice text, which the tests match by phrase.
 */
#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "Leitung.h"
#include "Zugang.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ardanis;

namespace {

// Default values stand for "no result"; alsNobody returns them unchanged when the child's report
// is incomplete.
struct Befund {
    seriell::OeffnenFehler fehler = seriell::OeffnenFehler::Keiner;
    int systemfehler = 0;
    seriell::Zugang zugang;
};

// Opens the device as the user nobody with the given extra groups, in a
// child process, and reports what the line and the access check found.
Befund alsNobody(const std::string& geraet, std::vector<gid_t> gruppen)
{
    // The child writes and the parent reads; each side closes the end it does not use.
    int rohr[2];
    EXPECT_EQ(::pipe(rohr), 0);
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(rohr[0]);
        // Groups and gid are changed before the uid, because dropping the uid first would take
        // away the right to change them; exit code 3 makes the parent's status check fail.
        if (::setgroups(gruppen.size(), gruppen.data()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        seriell::Leitung l;
        const auto f = l.oeffnen(geraet, 4800);
        const int e = l.letzterSystemfehler();
        const seriell::Zugang z = seriell::zugangPruefen(geraet);
        // Eight fields, each ending in a newline, in the order the parent reads them back; the
        // booleans travel as 0 or 1.
        const std::string text = std::to_string(int(f)) + '\n' + std::to_string(e) + '\n' + z.geraet + '\n'
            + std::to_string(z.lesenSchreiben) + '\n' + z.gruppe + '\n' + z.benutzer + '\n'
            + std::to_string(z.inGruppe) + '\n' + std::to_string(z.inSitzung) + '\n';
        // _exit skips the destructors and exit handlers of the copied test process; a short write
        // gives exit code 4.
        const bool ok = ::write(rohr[1], text.data(), text.size()) == ssize_t(text.size());
        ::_exit(ok ? 0 : 4);
    }
    ::close(rohr[1]);
    std::string text;
    char puffer[512];
    // read only reaches end of file because the parent closed its own write end above and the
    // child's copy closes when it exits.
    for (ssize_t n; (n = ::read(rohr[0], puffer, sizeof puffer)) > 0;)
        text.append(puffer, std::size_t(n));
    ::close(rohr[0]);
    int status = 0;
    ::waitpid(kind, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> z;
    // Splits only on newlines, so a missing final newline drops that field and the count check
    // below fails.
    for (std::size_t a = 0, e; (e = text.find('\n', a)) != std::string::npos; a = e + 1)
        z.push_back(text.substr(a, e - a));
    Befund b;
    if (z.size() != 8)
        return b;
    b.fehler = seriell::OeffnenFehler(std::stoi(z[0]));
    b.systemfehler = std::stoi(z[1]);
    // The last field is not carried over the pipe and stays false.
    b.zugang = {z[2], z[3] == "1", z[4], z[5], z[6] == "1", z[7] == "1", false};
    return b;
}

// A terminal device owned by root and the group dialout, rw for both, as
// udev leaves a USB serial adapter on a stock system.
class PortZugang : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Changing a device's owner and switching users need root, so others skip the test.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to hand the device to another user";
        const group* g = ::getgrnam("dialout");
        if (!g)
            GTEST_SKIP() << "no group dialout";
        dialout = g->gr_gid;
        // A fresh pseudo-terminal per test; its slave path from ptsname becomes the device under
        // test.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        geraet = ::ptsname(master);
        ASSERT_EQ(::chown(geraet.c_str(), 0, dialout), 0);
        ASSERT_EQ(::chmod(geraet.c_str(), 0660), 0);
        // The hints below are matched against English phrases with SprachOffset at 2000.
        SprachOffset = 2000;
    }
    void TearDown() override
    {
        // A skipped SetUp leaves master at -1, so nothing is closed then.
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    gid_t dialout = 0;
    std::string geraet;
};

TEST_F(PortZugang, AUserOutsideTheDevicesGroupIsToldTheDeviceTheGroupAndTheCommand)
{
    // No extra groups: the open must fail with EACCES, and the hint must name the device, the
    // quoted group, the usermod command for this user and the need to log out.
    const Befund b = alsNobody(geraet, {});
    EXPECT_EQ(b.fehler, seriell::OeffnenFehler::Verweigert);
    EXPECT_EQ(b.systemfehler, EACCES);
    EXPECT_EQ(b.zugang.geraet, geraet);
    EXPECT_FALSE(b.zugang.lesenSchreiben);
    EXPECT_EQ(b.zugang.gruppe, "dialout");
    EXPECT_EQ(b.zugang.benutzer, "nobody");
    EXPECT_FALSE(b.zugang.inGruppe);
    EXPECT_FALSE(b.zugang.inSitzung);

    const QString hinweis = ZugangsHinweis(-7, b.zugang);
    EXPECT_TRUE(hinweis.contains(QString::fromStdString(geraet))) << hinweis.toStdString();
    EXPECT_TRUE(hinweis.contains(QStringLiteral("\"dialout\""))) << hinweis.toStdString();
    EXPECT_TRUE(hinweis.contains(QStringLiteral("sudo usermod -aG dialout nobody"))) << hinweis.toStdString();
    EXPECT_TRUE(hinweis.contains(QStringLiteral("log out"))) << hinweis.toStdString();
}

TEST_F(PortZugang, WithTheGroupInTheSessionTheDeviceOpensAndNothingIsAdvised)
{
    // With dialout as a supplementary group the same device opens, and the hint for code -7 is
    // empty.
    const Befund b = alsNobody(geraet, {dialout});
    EXPECT_EQ(b.fehler, seriell::OeffnenFehler::Keiner);
    EXPECT_TRUE(b.zugang.lesenSchreiben);
    EXPECT_TRUE(b.zugang.inSitzung);
    EXPECT_TRUE(ZugangsHinweis(-7, b.zugang).isEmpty());
}

// Built by hand, with no device access needed: a member of the group on record whose session lacks
// it is told only to log in again, with no usermod.
TEST_F(PortZugang, AMemberOnRecordWhoseSessionLacksTheGroupIsToldToLogInAgain)
{
    // As found for a user added with usermod who has not logged in since.
    seriell::Zugang z {geraet, false, "dialout", "anna", true, false, true};
    const QString hinweis = ZugangsHinweis(-7, z);
    EXPECT_TRUE(hinweis.contains(QStringLiteral("log out and log in again"))) << hinweis.toStdString();
    EXPECT_FALSE(hinweis.contains(QStringLiteral("usermod")));
    // A device without a usable group: only the administrator can help.
    z.gruppe.clear();
    // With the group cleared, the hint falls back to the administrator.
    EXPECT_TRUE(ZugangsHinweis(-7, z).contains(QStringLiteral("administrator")));
    // A USB adapter held by another program right after plugging in.
    z.lesenSchreiben = true;
    // Once access itself is granted, code -5 on a USB serial device points to a modem manager, and
    // without the USB flag there is no hint at all.
    EXPECT_TRUE(ZugangsHinweis(-5, z).contains(QStringLiteral("modem manager")));
    z.usbSeriell = false;
    EXPECT_TRUE(ZugangsHinweis(-5, z).isEmpty());
}

} // namespace
