// Records keep their cycles: a model of the line (an adapter sending one
// frame per cycle on its own clock, a host buffer that loses what it cannot
// hold, a reader that wakes late or stalls) feeds the arrival of each frame
// to the cycle logic, and every record handed on must sit at its true index.

#include "LinkFormat.h"
#include "Zyklusfolge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace ardanis;

namespace {

struct Leitung {
    double zyklus = 0.001;      // s
    double ppm = 0;             // the adapter's clock against the host's
    std::size_t rahmenBytes = 6;
    std::size_t puffer = 4000;  // bytes the host's buffer holds
    double zittern = 0.0005;    // the reader wakes up to this late
    long anzahl = 20000;
    // Stalls of the reader (from, seconds).
    std::vector<std::pair<double, double>> stalls;
    // Frames lost on the line (aligned: no trace in the bytes) and frames
    // damaged (the library reports them), by index.
    std::vector<std::pair<long, long>> verlorenAb; // (first, count)
    std::vector<long> beschaedigt;
    std::vector<long> rauschenVor; // noise given up before this frame, nothing lost
    // The sender falls behind (from, seconds): what falls due meanwhile goes
    // out afterwards at the line's rate, faster than the cycle.
    std::vector<std::pair<double, double>> nachhinken;
    bool spurBeiVerlust = false;   // a loss breaks a frame: the library reports it
    // Line faults that cut bytes out of a frame (index, bytes left of it):
    // the frame is lost, the library gives its remaining bytes up.
    std::vector<std::pair<long, std::size_t>> abgeschnitten;
    // The host's clock slewed by NTP: from `schwenkAb` on, for `schwenkDauer`
    // seconds, it runs `schwenkPpm` fast (negative: slow).
    double schwenkAb = 0, schwenkDauer = 0, schwenkPpm = 0;
};

struct Ergebnis {
    long gespeichert = 0;
    long falscheZeit = 0;   // records more than 2 cycles off their true index
    long verschoben = 0;    // records off their true index at all
    long verschobenUnerkannt = 0; // of those, records the cycle logic called certain
    long unsicher = 0;      // records the cycle logic called uncertain
    long gefuellt = 0;
    long wirklichFehlend = 0;
    std::size_t luecken = 0;
};

Ergebnis durchspielen(const Leitung& l, unsigned saat = 1)
{
    std::mt19937 zufall(saat);
    std::uniform_real_distribution<double> spaet(0, l.zittern);
    Zyklusfolge z(l.zyklus, l.rahmenBytes);
    const double faktor = 1.0 / (1.0 + l.ppm * 1e-6);
    std::vector<double> sendezeit(std::size_t(l.anzahl));
    {
        const double leitung = double(l.rahmenBytes) * 10 / 230400;
        double frei = 0;
        for (long i = 0; i < l.anzahl; ++i) {
            double t = 5.0 + double(i) * l.zyklus * faktor;
            for (auto [von, dauer] : l.nachhinken)
                if (t >= von && t < von + dauer)
                    t = von + dauer;
            t = std::max(t, frei);
            frei = t + leitung;
            sendezeit[std::size_t(i)] = t;
        }
    }
    const auto gesendet = [&](long i) { return sendezeit[std::size_t(i)]; };
    const auto verloren = [&](long i) {
        for (auto [ab, n] : l.verlorenAb)
            if (i >= ab && i < ab + n)
                return true;
        return false;
    };
    const auto enthaelt = [](const std::vector<long>& v, long i) { return std::find(v.begin(), v.end(), i) != v.end(); };

    long i = 0;
    long wirklichFehlend = 0;
    std::vector<long> gelieferteIndizes;
    double lesen = gesendet(0);
    bool spur = false;
    while (i < l.anzahl) {
        // The reader's next wake-up: after the frame arrives, a little late;
        // not during a stall.
        lesen = std::max(lesen, gesendet(i)) + spaet(zufall);
        for (auto [von, dauer] : l.stalls)
            if (lesen >= von && lesen < von + dauer)
                lesen = von + dauer;
        // Everything sent by then is in the buffer, up to its size since the
        // last read; the rest was lost.
        std::vector<long> stueck;
        std::size_t bytes = 0;
        while (i < l.anzahl && gesendet(i) <= lesen) {
            const auto schnitt = std::find_if(l.abgeschnitten.begin(), l.abgeschnitten.end(), [&](auto a) { return a.first == i; });
            if (schnitt != l.abgeschnitten.end() && bytes + l.rahmenBytes <= l.puffer) {
                ++wirklichFehlend;
                stueck.push_back(-2 - long(schnitt->second));
                bytes += schnitt->second;
                ++i;
                continue;
            }
            if (verloren(i) || bytes + l.rahmenBytes > l.puffer) {
                ++wirklichFehlend;
                spur = spur || l.spurBeiVerlust;
                ++i;
                continue;
            }
            if (spur) {
                stueck.push_back(-1);
                spur = false;
            }
            stueck.push_back(i);
            bytes += l.rahmenBytes;
            ++i;
        }
        // What the host's clock says when it reads.
        const double uhr = lesen + l.schwenkPpm * 1e-6 * std::clamp(lesen - l.schwenkAb, 0.0, l.schwenkDauer);
        for (long j : stueck) {
            if (j <= -2) {
                z.unterbrochen(uhr, std::size_t(-2 - j));
            } else if (j < 0) {
                z.unterbrochen(uhr);
            } else if (enthaelt(l.beschaedigt, j)) {
                ++wirklichFehlend;
                z.verloren(uhr);
            } else {
                if (enthaelt(l.rauschenVor, j))
                    z.unterbrochen(uhr);
                z.datensatz({double(j), 0, 0, 0}, uhr, bytes);
                gelieferteIndizes.push_back(j);
            }
        }
    }
    z.abschliessen();
    if (std::getenv("ARDANIS_TEST_DEBUG"))
        for (const auto& g : z.luecken())
            std::fprintf(stderr, "gap %lld x%lld\n", (long long)g.ab, (long long)g.zyklen);
    if (std::getenv("ARDANIS_TEST_DEBUG"))
        for (const auto& u : z.unsicher())
            std::fprintf(stderr, "uncertain %lld..%lld\n", (long long)u.ab, (long long)u.bis);
    Ergebnis e;
    const auto saetze = z.abholen();
    const auto unsicher = [&](std::size_t q) {
        for (const auto& u : z.unsicher())
            if (int64_t(q) >= u.ab && int64_t(q) < u.bis)
                return true;
        return false;
    };
    for (std::size_t q = 0; q < saetze.size(); ++q) {
        if (saetze[q][0] == link::kFueller)
            continue;
        ++e.gespeichert;
        const bool daneben = double(q) != saetze[q][0];
        e.verschoben += daneben;
        e.unsicher += unsicher(q);
        e.verschobenUnerkannt += daneben && !unsicher(q);
        if (daneben && e.verschoben <= 3 && std::getenv("ARDANIS_TEST_DEBUG"))
            std::fprintf(stderr, "record %zu holds %g%s\n", q, saetze[q][0], unsicher(q) ? " (uncertain)" : "");
        const bool falsch = std::abs(double(q) - saetze[q][0]) > 2;
        if (falsch && std::getenv("ARDANIS_TEST_DEBUG"))
            std::fprintf(stderr, "record %zu holds %g\n", q, saetze[q][0]);
        e.falscheZeit += falsch;
    }
    e.gefuellt = z.fehlendeZyklen();
    if (std::getenv("ARDANIS_TEST_DEBUG"))
        std::fprintf(stderr, "shifted %ld (%ld not called uncertain), uncertain %ld\n", e.verschoben, e.verschobenUnerkannt, e.unsicher);
    e.wirklichFehlend = wirklichFehlend;
    e.luecken = z.luecken().size();
    EXPECT_EQ(std::size_t(e.gespeichert), gelieferteIndizes.size());
    return e;
}

} // namespace

TEST(Zyklusfolge, NothingLostNothingFilledWhateverTheClocksAndTheReader)
{
    struct Fall {
        const char* name;
        double zyklus, ppm, zittern;
        long anzahl;
    };
    // Ten minutes at 1 ms with the adapter 200 ppm slow and fast, a reader
    // that often wakes 3 ms late, a clock 2000 ppm off, slow mode.
    const Fall faelle[] = {
        {"200 ppm slow", 0.001, -200, 0.001, 600000},
        {"200 ppm fast", 0.001, 200, 0.001, 600000},
        {"late reader", 0.001, 0, 0.003, 100000},
        {"2000 ppm slow", 0.001, -2000, 0.0005, 100000},
        {"10 ms", 0.010, -500, 0.004, 20000},
        {"1 s", 1.0, 300, 0.02, 500},
    };
    for (const Fall& f : faelle) {
        Leitung l;
        l.zyklus = f.zyklus;
        l.ppm = f.ppm;
        l.zittern = f.zittern;
        l.anzahl = f.anzahl;
        const Ergebnis e = durchspielen(l);
        EXPECT_EQ(e.gefuellt, 0) << f.name;
        EXPECT_EQ(e.falscheZeit, 0) << f.name;
        EXPECT_EQ(e.gespeichert, f.anzahl) << f.name;
    }
}

TEST(Zyklusfolge, AStalledReaderLosesTheBufferOverflowAndTheRestKeepsItsTimes)
{
    // Fast mode (6-byte frames) and slow mode (30 bytes), with and without a
    // broken frame where the loss began, a clock 200 ppm off.
    for (std::size_t rahmen : {std::size_t(6), std::size_t(30)}) {
        for (int fall = 0; fall < 6; ++fall) {
            const bool spur = fall % 2 == 0;
            Leitung l;
            l.zyklus = rahmen == 6 ? 0.001 : 0.010;
            l.rahmenBytes = rahmen;
            l.ppm = -200;
            l.anzahl = rahmen == 6 ? 30000 : 3000;
            l.stalls = {{8.0, 2.0}, {15.0, 3.0}, {20.2, 0.4}};
            l.spurBeiVerlust = spur;
            l.zittern = fall < 4 ? 0.0005 : 0.004;
            const Ergebnis e = durchspielen(l, unsigned(fall + 1));
            EXPECT_GT(e.wirklichFehlend, 0);
            EXPECT_EQ(e.falscheZeit, 0) << rahmen << " " << fall;
            EXPECT_NEAR(double(e.gefuellt), double(e.wirklichFehlend), 2.0 * double(e.luecken) + 2) << rahmen << " " << fall;
            EXPECT_LE(e.luecken, 3u) << rahmen << " " << spur;
        }
    }
}

TEST(Zyklusfolge, LossesOnALiveLineDamagedFramesAndNoise)
{
    Leitung l;
    l.anzahl = 20000;
    l.verlorenAb = {{3000, 25}, {7000, 1}, {11000, 400}};
    l.beschaedigt = {5000, 9000, 9001};
    l.rauschenVor = {13000, 15000};
    const Ergebnis e = durchspielen(l);
    EXPECT_EQ(e.falscheZeit, 0);
    // A single lost frame without a trace is not told from a late one; all
    // else is filled.
    EXPECT_NEAR(double(e.gefuellt), double(e.wirklichFehlend), 1.0);
    EXPECT_GE(e.gefuellt, 25 + 400 + 3);
}

TEST(Zyklusfolge, LongCyclesDecideAtTheFirstRecordAfterALoss)
{
    // 10 s a record: the records after a loss are not held for minutes.
    Leitung l;
    l.zyklus = 10.0;
    l.rahmenBytes = 30;
    l.zittern = 0.05;
    l.anzahl = 300;
    l.verlorenAb = {{100, 3}};
    l.beschaedigt = {200};
    const Ergebnis e = durchspielen(l);
    EXPECT_EQ(e.falscheZeit, 0);
    EXPECT_EQ(e.gefuellt, 4);
    EXPECT_EQ(e.luecken, 2u);
}

TEST(Zyklusfolge, ASenderThatFellBehindCatchesUpWithoutFillers)
{
    // Records sent up to 300 ms late and then at the line's rate look like a
    // loss for a while; with and without a stalled reader in between.
    for (bool stalls : {false, true}) {
        Leitung l;
        l.anzahl = 20000;
        l.zittern = 0.002;
        l.nachhinken = {{7.0, 0.3}, {9.0, 0.15}, {12.1, 0.25}, {16.0, 0.2}, {20.0, 0.3}};
        if (stalls)
            l.stalls = {{10.0, 1.5}, {18.0, 0.8}};
        const Ergebnis e = durchspielen(l);
        EXPECT_EQ(e.falscheZeit, 0) << stalls;
        EXPECT_NEAR(double(e.gefuellt), double(e.wirklichFehlend), 2.0 * double(e.luecken) + 2) << stalls;
        EXPECT_EQ(e.wirklichFehlend > 0, stalls);
    }
}

TEST(Zyklusfolge, ALossNearTheEndIsFilledThoughTheReaderFellBehindAgainAndAgain)
{
    // After a stall that lost cycles the reader keeps falling behind by
    // 180 ms (each time a backlog, none lost) until the end: the records
    // between still came over a stretch of time and show the step.
    Leitung l;
    l.anzahl = 12000;
    l.stalls = {{14.5, 0.8}};
    for (double t = 15.45; t < 17.0; t += 0.33)
        l.stalls.emplace_back(t, 0.18);
    const Ergebnis e = durchspielen(l);
    EXPECT_GT(e.wirklichFehlend, 100);
    EXPECT_EQ(e.falscheZeit, 0);
    EXPECT_NEAR(double(e.gefuellt), double(e.wirklichFehlend), 2.0);
}

TEST(Zyklusfolge, ALossStaysFoundWhenAnotherDisturbanceFollowsAtOnce)
{
    // A stall longer than the phase window loses cycles, without a trace in
    // the bytes or with bytes cut mid-frame (reported as given up, as a real
    // line does it); one to three records after the backlog a damaged frame
    // or noise follows, before the loss could be measured by records in real
    // time. The records between the two must not become the stream's phase:
    // the loss is filled, and every record after the second disturbance
    // keeps its time.
    for (bool spur : {false, true})
        for (long nach = 1; nach <= 3; ++nach)
            for (bool laerm : {false, true}) {
                Leitung l;
                l.anzahl = 16000;
                l.zittern = 0.0002;
                l.spurBeiVerlust = spur;
                l.stalls = {{10.0, 0.8}};
                // The first frame read live after the stall.
                const long live = long(std::ceil((10.8 - 5.0) / l.zyklus)) + 1;
                if (laerm)
                    l.rauschenVor = {live + nach};
                else
                    l.beschaedigt = {live + nach};
                const Ergebnis e = durchspielen(l);
                EXPECT_GT(e.wirklichFehlend, 100) << spur << " " << nach << " " << laerm;
                EXPECT_NEAR(double(e.gefuellt), double(e.wirklichFehlend), 2.0) << spur << " " << nach << " " << laerm;
                // At most the few records between the two may sit off their time.
                EXPECT_LE(e.falscheZeit, nach + 1) << spur << " " << nach << " " << laerm;
            }
}

TEST(Zyklusfolge, ALineFaultBeforeOrDuringAStallStaysWhereItHappened)
{
    // Bytes cut out of one frame (the rest of it given up) shortly before the
    // reader stalls or while it does, in fast and slow mode, with stalls that
    // do and do not overflow the host's buffer: the missing cycle is filled
    // where the frame was lost and every record keeps its exact index. When
    // records came in real time after the fault, that is proven; when the
    // fault lies in the backlog before an overflow, only the bytes given up
    // tell the cycles there (an insertion would look alike), and the records
    // up to the overflow are called uncertain.
    long faelle = 0;
    for (std::size_t rahmen : {std::size_t(6), std::size_t(30)}) {
        const double zyklus = rahmen == 6 ? 0.001 : 0.010;
        for (double stall : {0.3, 0.9, 3.0})
            for (double vorher : {-0.2, -0.05, 0.0, 0.02, 0.1}) // the fault, seconds before the stall (negative: during it)
                for (std::size_t rest : {std::size_t(1), rahmen / 2, rahmen - 1}) {
                    Leitung l;
                    l.zyklus = zyklus;
                    l.rahmenBytes = rahmen;
                    l.anzahl = long(16.0 / zyklus);
                    l.zittern = 0.0003;
                    l.ppm = -150;
                    l.spurBeiVerlust = true;
                    l.stalls = {{10.0, stall}};
                    const double t = 10.0 - vorher;
                    if (vorher < 0 && -vorher >= stall)
                        continue;
                    l.abgeschnitten = {{long((t - 5.0) / zyklus), rest}};
                    const Ergebnis e = durchspielen(l, unsigned(faelle + 1));
                    ++faelle;
                    const std::string fall = std::to_string(rahmen) + " bytes, stall " + std::to_string(stall) + " s, fault "
                                           + std::to_string(vorher) + " s before, " + std::to_string(rest) + " left";
                    EXPECT_EQ(e.verschoben, 0) << fall;
                    if (vorher > 3 * zyklus) { // three records or more in real time after the fault
                        EXPECT_EQ(e.unsicher, 0) << fall;
                    }
                    EXPECT_EQ(e.gefuellt, e.wirklichFehlend) << fall;
                }
    }
    EXPECT_GT(faelle, 60);
}

TEST(Zyklusfolge, DriftingClocksGiveNoFillerAndNoShift)
{
    // The adapter's clock up to 1 % off and the host's clock slewed by NTP
    // by 500 ppm, with a stall that overflows the host's buffer and one that
    // does not: every cycle missing is filled where it went, nothing else,
    // and every record keeps its exact index.
    for (double zyklus : {0.001, 0.010})
        for (double ppm : {-10000.0, -4000.0, -300.0, 300.0, 4000.0, 10000.0})
            for (double schwenk : {0.0, 500.0, -500.0}) {
                Leitung l;
                l.zyklus = zyklus;
                l.rahmenBytes = zyklus < 0.005 ? 6 : 30;
                l.ppm = ppm;
                l.anzahl = long(25.0 / zyklus);
                l.zittern = 0.0005;
                l.spurBeiVerlust = true;
                l.stalls = {{12.0, 0.4}, {20.0, 2.5}};
                l.schwenkAb = 8.0;
                l.schwenkDauer = 10.0;
                l.schwenkPpm = schwenk;
                const Ergebnis e = durchspielen(l, unsigned(ppm + schwenk + 20000));
                const std::string fall = std::to_string(zyklus) + " s, " + std::to_string(ppm) + " ppm, slewed "
                                       + std::to_string(schwenk) + " ppm";
                EXPECT_EQ(e.gefuellt, e.wirklichFehlend) << fall;
                EXPECT_EQ(e.verschoben, 0) << fall;
                EXPECT_EQ(e.unsicher, 0) << fall;
            }
}
