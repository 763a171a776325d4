// The receiver's process frozen with SIGSTOP for seconds in the middle of a
// recording, as a machine that stalls does it: the adapter goes on sending,
// the line's buffer overflows and bytes are lost mid-frame. The recording
// goes on after each stall, and every record keeps its time.

#include "LinkTest.h"
#include "Muster.h"
#include "Toeten.h"
#include "UmdDatei.h"

#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <random>
#include <thread>

using namespace ardanis;
using namespace ardanis::test;

namespace {

struct Anhalten {
    double ab;    // s after the reception began
    double dauer; // s
};

} // namespace

class AngehaltenTest : public LinkTest {
protected:
    void aufnehmen(int32_t zyklus, int32_t sekunden, const std::vector<Anhalten>& stalls)
    {
        sim::Simulator::Optionen o;
        o.signal = ardanis::sim::Signal::Zaehler;
        simulatorStarten(o);
        const QString pfad = QString::fromLocal8Bit(qgetenv("TMPDIR")) + "/angehalten.tmp";
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + "/empfangs_prozess",
                {QString::number(kPort), QString::number(zyklus), QString::number(sekunden), pfad});
        ASSERT_TRUE(p.waitForStarted());
        const auto beginn = std::chrono::steady_clock::now();
        for (const Anhalten& a : stalls) {
            std::this_thread::sleep_until(beginn + std::chrono::milliseconds(long(a.ab * 1000)));
            ::kill(pid_t(p.processId()), SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(long(a.dauer * 1000)));
            ::kill(pid_t(p.processId()), SIGCONT);
        }
        ASSERT_TRUE(p.waitForFinished(int(sekunden + 30) * 1000));
        const QString ausgabe = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        EXPECT_EQ(p.exitCode(), 0) << ausgabe.toStdString() << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
        // The line lost bytes while nobody read them.
        EXPECT_GT(sim.verworfeneBytes(), 0);

        Datensatz d;
        ASSERT_EQ(umdLesen(pfad, d, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen) << ausgabe.toStdString();
        const Zeitpruefung z = zeitenPruefen(d, zyklus <= 4);
        EXPECT_EQ(z.falscheZeit, 0) << ausgabe.toStdString();
        EXPECT_EQ(z.fremd, 0);
        EXPECT_GT(z.gefuellt, 0);
        // As many records as the adapter sent, the lost ones filled.
        EXPECT_NEAR(double(d.Datensaetze), double(sim.gesendeteDatensaetze()), 2.0) << ausgabe.toStdString();
        EXPECT_TRUE(ausgabe.startsWith(QStringLiteral("ende "))) << ausgabe.toStdString();
        if (qEnvironmentVariableIsSet("ARDANIS_TEST_DEBUG"))
            std::fprintf(stderr, "%s, sent %ld, dropped bytes %ld, filled %ld\n", qPrintable(ausgabe), sim.gesendeteDatensaetze(), sim.verworfeneBytes(), z.gefuellt);
    }
};

TEST_F(AngehaltenTest, AFastRecordingGoesOnAfterTheReceiverWasFrozen)
{
    aufnehmen(1, 12, {{2.0, 2.0}, {6.0, 1.5}, {9.5, 0.8}});
}

TEST_F(AngehaltenTest, ASlowRecordingGoesOnAfterTheReceiverWasFrozen)
{
    aufnehmen(10, 15, {{2.0, 3.0}, {8.5, 2.0}});
}

// The receiver's process killed (SIGKILL) at random moments of a 1 ms
// recording: its file reads back as a data set holding the
// pattern's first records, each at its index, at least every record sent up
// to a second before the kill. ARDANIS_KILLS sets how many kills (5).
TEST_F(AngehaltenTest, AKilledReceiverLeavesAReadableFileWithAllButTheLastSecond)
{
    const int kills = qEnvironmentVariableIntValue("ARDANIS_KILLS") > 0 ? qEnvironmentVariableIntValue("ARDANIS_KILLS") : 5;
    std::mt19937 zufall(2026);
    const QString pfad = QString::fromLocal8Bit(qgetenv("TMPDIR")) + "/getoetet.tmp";
    for (int k = 0; k < kills; ++k) {
        sim.beenden();
        sim::Simulator::Optionen o;
        o.signal = ardanis::sim::Signal::Zaehler;
        simulatorStarten(o);
        const long basis = sim.gesendeteDatensaetze(); // the simulator counts on over restarts
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + "/empfangs_prozess",
                {QString::number(kPort), QStringLiteral("1"), QStringLiteral("60"), pfad});
        ASSERT_TRUE(p.waitForStarted());
        // Until the first records are in the file.
        const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (QFileInfo(pfad).size() < kOffsetDaten + 32 * 10 && std::chrono::steady_clock::now() < bis)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto warten = std::chrono::milliseconds(1000 + zufall() % 3000);
        bool beendet = false;
        const long vorher = sekundeVorherToeten(p, warten, [&] { return sim.gesendeteDatensaetze() - basis; }, beendet);
        ASSERT_TRUE(beendet);
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);

        Datensatz d;
        const UmdLesen l = umdLesen(pfad, d, UmdOptionen {});
        ASSERT_EQ(l.ergebnis, UmdLesen::Ergebnis::Gelesen) << k;
        EXPECT_GE(d.Datensaetze, vorher) << k << " after " << warten.count() << " ms";
        EXPECT_EQ(abweichungenVomMuster(d, 0), 0) << k;
        if (qEnvironmentVariableIsSet("ARDANIS_TEST_DEBUG"))
            std::fprintf(stderr, "kill %d after %lld ms: %d records, %ld sent a second before\n", k, (long long)warten.count(),
                         d.Datensaetze, vorher);
    }
}
