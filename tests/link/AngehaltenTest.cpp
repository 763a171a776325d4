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
    // What the receiving process said, and the file it wrote.
    QString ausgabe;
    QString pfad;

    void aufnehmen(int32_t zyklus, int32_t sekunden, const std::vector<Anhalten>& stalls,
                   const std::vector<sim::Simulator::Stoerung>& stoerungen = {}, unsigned saat = 1, bool pruefen = true)
    {
        sim::Simulator::Optionen o;
        o.signal = ardanis::sim::Signal::Zaehler;
        o.stoerungen = stoerungen;
        o.saat = saat;
        simulatorStarten(o);
        pfad = QString::fromLocal8Bit(qgetenv("TMPDIR")) + "/angehalten.tmp";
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
        ausgabe = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        EXPECT_EQ(p.exitCode(), 0) << ausgabe.toStdString() << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
        if (!pruefen)
            return;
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

// A line fault (bytes lost mid-frame, noise, flipped bits) shortly before
// or while the receiving process is frozen, at 1 ms and 10 ms: every record
// keeps its exact index, but for records the receiver itself reports as
// uncertain. ARDANIS_FREEZE_RUNS=50 for a longer search.
TEST_F(AngehaltenTest, ALineFaultCloseToAFreezeStaysWhereItHappened)
{
    const int laeufe = qEnvironmentVariableIsSet("ARDANIS_FREEZE_RUNS") ? qEnvironmentVariableIntValue("ARDANIS_FREEZE_RUNS") : 4;
    std::mt19937 zufall(4711);
    long unsicher = 0, gesamt = 0;
    for (int lauf = 0; lauf < laeufe; ++lauf) {
        sim.beenden();
        const int32_t zyklus = lauf % 2 ? 10 : 1;
        const int rahmen = zyklus == 1 ? 6 : 30;
        // The stream begins about 0.4 s after the process: the set-up over
        // the bus and the adapter's start-up.
        const double freeze = 1.5 + std::uniform_real_distribution<double>(0, 1)(zufall);
        const double dauer = std::uniform_real_distribution<double>(0.3, 2.5)(zufall);
        using Art = sim::Simulator::Stoerung::Art;
        std::vector<sim::Simulator::Stoerung> st;
        for (int j = 0; j < 2; ++j) {
            sim::Simulator::Stoerung s;
            const int art = int(zufall() % 3);
            s.art = art == 0 ? Art::Auslassen : art == 1 ? Art::Einfuegen : Art::Kippen;
            s.anzahl = art == 0 ? 1 + long(zufall() % std::uint32_t(rahmen - 1)) : art == 1 ? 1 + long(zufall() % 8) : 1;
            s.zeit = freeze - 0.4 + std::uniform_real_distribution<double>(-0.25, j == 0 ? 0.05 : dauer)(zufall);
            st.push_back(s);
        }
        const long vorher = sim.gesendeteDatensaetze();
        aufnehmen(zyklus, 5, {{freeze, dauer}}, st, unsigned(lauf + 1), false);
        Datensatz d;
        ASSERT_EQ(umdLesen(pfad, d, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen) << ausgabe.toStdString();
        // Uncertain stretches as the receiver reported them.
        std::vector<std::pair<long, long>> bereiche;
        const QStringList teile = ausgabe.section(QStringLiteral(" unsicher"), 1).split(u' ', Qt::SkipEmptyParts);
        for (const QString& t : teile)
            bereiche.emplace_back(t.section(u'-', 0, 0).toLong(), t.section(u'-', 1, 1).toLong());
        long daneben = 0, fremd = 0;
        for (long q = 0; q < d.Datensaetze; ++q) {
            bool frag = false;
            for (auto [a, b] : bereiche)
                frag = frag || (q >= a && q < b);
            unsicher += frag;
            const double v = d.Werte[std::size_t(zyklus == 1 ? 0 : 1)][std::size_t(q)];
            if (v == kFehlwert)
                continue;
            const long j = std::lround((v * 10 - (zyklus == 1 ? 0 : 1)) / 4);
            fremd += v != musterWert(j, zyklus == 1 ? 0 : 1);
            if (j != q && !frag) {
                if (daneben < 3 && qEnvironmentVariableIsSet("ARDANIS_TEST_DEBUG"))
                    std::fprintf(stderr, "run %d: record %ld holds %ld\n", lauf, q, j);
                ++daneben;
            }
        }
        gesamt += d.Datensaetze;
        EXPECT_EQ(daneben, 0) << "run " << lauf << ": " << ausgabe.toStdString();
        EXPECT_EQ(fremd, 0) << "run " << lauf;
        EXPECT_NEAR(double(d.Datensaetze), double(sim.gesendeteDatensaetze() - vorher), 2.0) << ausgabe.toStdString();
        if (qEnvironmentVariableIsSet("ARDANIS_TEST_DEBUG"))
            std::fprintf(stderr, "run %d (%d ms, freeze %.2f s for %.2f s): %s\n", lauf, zyklus, freeze, dauer, qPrintable(ausgabe));
    }
    if (qEnvironmentVariableIsSet("ARDANIS_TEST_DEBUG"))
        std::fprintf(stderr, "%ld records, %ld reported uncertain\n", gesamt, unsicher);
}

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
