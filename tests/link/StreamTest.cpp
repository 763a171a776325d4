#include "LinkTest.h"

#include "Leitung.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <random>
#include <thread>
#include <unistd.h>

using namespace ardanis;
using namespace ardanis::test;
namespace le = ardanis::link::ergebnis;
using Uhr = std::chrono::steady_clock;

namespace {

struct Aufnahme {
    int32_t zyklusMs = 10;
    int32_t startwort = 0;
    int32_t stoppwort = 0;
    int32_t schwellen[4] = {0, 0, 0, 0};
    int32_t stoppzeit = 0;
};

struct Empfang {
    bool gestartet = false;
    bool ende = false;
    bool zeitueberschreitung = false;
    double startDatum = 0;
    int countdowns = 0;
    std::vector<std::array<double, 4>> datensaetze;
    std::vector<int16_t> fehler; // results other than 0 and -36
};

} // namespace

class StreamTest : public LinkTest {
protected:
    // Sends the recording parameters over the bus, switches the adapter to
    // its fast output and opens the fast link, as the program does.
    void starten(const Aufnahme& a)
    {
        ASSERT_EQ(KNOpenCom(kPort, 4800, 8), 0);
        const std::pair<int16_t, int32_t> parameter[] = {
            {101, a.zyklusMs}, {102, a.startwort}, {103, a.stoppwort}, {104, a.schwellen[0]},
            {105, a.schwellen[1]}, {106, a.schwellen[2]}, {107, a.schwellen[3]}, {108, a.stoppzeit},
        };
        for (auto [n, wert] : parameter) {
            int32_t nr = wert;
            ASSERT_EQ(ParameterSchreiben(1, n, nr), 0) << n;
        }
        int32_t eins = 1;
        ASSERT_EQ(ParameterSchreiben(1, 100, eins), 0);
        ASSERT_EQ(KNCloseCom(), 0);
        ASSERT_GT(TAVRO_OpenCom(kPort), 0);
        schnell_ = a.zyklusMs <= 4;
        signal_ = a.startwort & 15;
    }

    // The receiving side of a recording: wait for the start marker, read the
    // start time, then records until the end marker (or 3 s of silence).
    Empfang empfangen(const std::function<void(Empfang&)>& nachDatensatz = {})
    {
        Empfang e;
        const auto fuellen = [&](std::array<double, 4>& d) { d.fill(link::kFueller); };
        auto frist = Uhr::now() + std::chrono::seconds(3);
        // Waiting phase.
        while (true) {
            const int16_t r = empfangen(schnell_ ? 1 : 2);
            if (r != le::KeineDaten)
                frist = Uhr::now() + std::chrono::seconds(3);
            if (schnell_ && r == le::Sonderwert && werte[0] == link::kMarkerEnde)
                werte[1] = werte[0];
            if (r == le::Sonderwert && werte[0] == link::kMarkerStart) {
                e.gestartet = true;
                break;
            }
            if (r == le::Sonderwert && werte[1] == link::kMarkerEnde) {
                e.ende = true;
                return e;
            }
            if (Uhr::now() > frist) {
                e.zeitueberschreitung = true;
                return e;
            }
        }
        // Start time.
        while (true) {
            const int16_t r = empfangen(0);
            if (r == 0) {
                e.startDatum = werte[0];
                break;
            }
            if (r == le::Sonderwert && werte[0] == link::kMarkerEnde) {
                e.ende = true;
                return e;
            }
            if (r == le::KeineDaten && Uhr::now() > frist) {
                e.zeitueberschreitung = true;
                return e;
            }
        }
        // Data phase.
        frist = Uhr::now() + std::chrono::seconds(3);
        while (true) {
            const int16_t u = empfangen(schnell_ ? 1 : 2);
            if (schnell_)
                werte[1] = werte[0];
            if (u == le::Sonderwert && werte[0] == link::kMarkerEnde) {
                e.ende = true;
                break;
            }
            if (u == 0 || u == le::Sonderwert) {
                if (u == le::Sonderwert && werte[1] == link::kMarkerCountdown) {
                    ++e.countdowns;
                } else {
                    std::array<double, 4> d;
                    fuellen(d);
                    if (schnell_) {
                        d[std::size_t(signal_)] = werte[0];
                    } else if (u == le::Sonderwert && werte[0] == link::kMarkerErweitert) {
                        for (int c = 0; c < 4; ++c)
                            d[std::size_t(c)] = werte[c + 1];
                    }
                    e.datensaetze.push_back(d);
                    if (nachDatensatz)
                        nachDatensatz(e);
                }
                frist = Uhr::now() + std::chrono::seconds(3);
            } else {
                e.fehler.push_back(u);
            }
            if (Uhr::now() > frist) {
                e.zeitueberschreitung = true;
                break;
            }
        }
        return e;
    }
    using LinkTest::empfangen;

    // After the end the adapter is back on the bus.
    void zurueckZumBus()
    {
        EXPECT_EQ(TAVRO_CloseCom(), 0);
        ASSERT_EQ(KNOpenCom(kPort, 4800, 8), 0);
        double w = 0;
        int32_t n = 0;
        EXPECT_EQ(KNTransmit(1, 12, w, n), 0);
        EXPECT_EQ(n, 0x38001234);
        KNCloseCom();
    }

    // Counting values of the simulator's test pattern (hPa: one decimal).
    static double muster(long i, int c) { return double((i * 4 + c) % 10000000) / 10.0; }

    bool schnell_ = false;
    int signal_ = 0;
    Empfang empfangen_;
};

namespace {
sim::Simulator::Optionen raffer()
{
    sim::Simulator::Optionen o;
    o.zeitraffer = true;
    o.signal = ardanis::sim::Signal::Zaehler;
    return o;
}
} // namespace

TEST_F(StreamTest, HundredThousandRecordsSlowModeNoneLostOrChanged)
{
    simulatorStarten(raffer());
    const double uhr = sim.mitAdapter([](sim::Adapter& a) { return a.uhrDatum(); });
    Aufnahme a;
    a.zyklusMs = 5;
    a.stoppwort = 1 << 4; // stop after the stop time
    a.stoppzeit = 500;    // 500 s at 5 ms: 100000 records
    starten(a);
    const Empfang e = empfangen();
    ASSERT_TRUE(e.gestartet);
    EXPECT_TRUE(e.ende);
    EXPECT_FALSE(e.zeitueberschreitung);
    EXPECT_TRUE(e.fehler.empty());
    EXPECT_NEAR(e.startDatum, uhr, 5.0 / 86400);
    ASSERT_EQ(e.datensaetze.size(), 100000u);
    long falsch = 0;
    for (long i = 0; i < 100000; ++i)
        for (int c = 0; c < 4; ++c)
            if (e.datensaetze[std::size_t(i)][std::size_t(c)] != muster(i, c))
                ++falsch;
    EXPECT_EQ(falsch, 0);
    EXPECT_EQ(sim.gesendeteDatensaetze(), 100000);
    zurueckZumBus();
}

TEST_F(StreamTest, HundredThousandRecordsFastModeInTheOutputSignalsChannel)
{
    simulatorStarten(raffer());
    Aufnahme a;
    a.zyklusMs = 1;
    a.startwort = 2;      // output signal: min peak
    a.stoppwort = 1 << 4;
    a.stoppzeit = 100;    // 100 s at 1 ms
    starten(a);
    const Empfang e = empfangen();
    ASSERT_TRUE(e.gestartet);
    EXPECT_TRUE(e.ende);
    EXPECT_TRUE(e.fehler.empty());
    ASSERT_EQ(e.datensaetze.size(), 100000u);
    long falsch = 0;
    for (long i = 0; i < 100000; ++i) {
        const auto& d = e.datensaetze[std::size_t(i)];
        if (d[0] != link::kFueller || d[1] != link::kFueller || d[3] != link::kFueller || d[2] != muster(i, 2))
            ++falsch;
    }
    EXPECT_EQ(falsch, 0);
    zurueckZumBus();
}

TEST_F(StreamTest, StartConditionAndPreTrigger)
{
    // The measured value of sample i is 4i/10: "start if >= 40.0" starts at i = 100.
    for (bool vorlauf : {false, true}) {
        simulatorStarten(raffer());
        Aufnahme a;
        a.startwort = (vorlauf ? 256 : 0) + (1 << 4) + 0;
        a.schwellen[0] = 400;
        a.stoppwort = 1 << 4;
        a.stoppzeit = 2; // 200 records at 10 ms
        starten(a);
        const Empfang e = empfangen();
        ASSERT_TRUE(e.gestartet) << vorlauf;
        ASSERT_EQ(e.datensaetze.size(), 200u) << vorlauf;
        // Without pre-trigger the first record is the trigger sample; with it
        // the 100 samples before it come first (two seconds would be 200).
        EXPECT_EQ(e.datensaetze[0][0], vorlauf ? 0.0 : 40.0);
        EXPECT_EQ(e.datensaetze[vorlauf ? 100 : 0][0], 40.0);
        TAVRO_CloseCom();
        sim.beenden();
    }
}

TEST_F(StreamTest, StopConditionSendsTheCountdownThenStopsAfterTheDelay)
{
    simulatorStarten(raffer());
    Aufnahme a;
    a.stoppwort = (2 << 4) + 0; // stop if measured value >= limit 3
    a.schwellen[2] = 1200;      // 120.0 at sample 300
    a.stoppzeit = 1;            // then 1 s more: 100 records at 10 ms
    starten(a);
    const Empfang e = empfangen();
    EXPECT_TRUE(e.ende);
    EXPECT_EQ(e.countdowns, 1);
    ASSERT_EQ(e.datensaetze.size(), 400u);
    EXPECT_EQ(e.datensaetze[300][0], 120.0);
    zurueckZumBus();
}

TEST_F(StreamTest, StopCommandEndsTheRecordingAndReachesTheAdapter)
{
    simulatorStarten(raffer());
    Aufnahme a;
    a.stoppwort = 0; // manually
    starten(a);
    bool gesendet = false;
    const Empfang e = empfangen([&](Empfang& x) {
        if (x.datensaetze.size() == 50 && !gesendet) {
            gesendet = true;
            EXPECT_EQ(empfangen(3), 0);
        }
    });
    EXPECT_TRUE(e.ende);
    EXPECT_GE(e.datensaetze.size(), 50u);
    EXPECT_EQ(sim.stoppBefehle(), 1);
    // Every record sent before the end arrived.
    EXPECT_EQ(long(e.datensaetze.size()), sim.gesendeteDatensaetze());
    zurueckZumBus();
}

TEST_F(StreamTest, StopWhileWaitingForTheStartEndsWithoutRecords)
{
    for (int zyklus : {10, 2}) {
        simulatorStarten(raffer());
        Aufnahme a;
        a.zyklusMs = zyklus;
        a.startwort = (2 << 4); // start if <= limit 2, never for a rising pattern below 0
        a.schwellen[1] = -1000;
        starten(a);
        // Some live frames, then the stop command.
        for (int i = 0; i < 20; ++i)
            empfangen(zyklus <= 4 ? 1 : 2);
        EXPECT_EQ(empfangen(3), 0);
        const Empfang e = empfangen();
        EXPECT_FALSE(e.gestartet) << zyklus;
        EXPECT_TRUE(e.ende) << zyklus;
        EXPECT_TRUE(e.datensaetze.empty());
        zurueckZumBus();
        sim.beenden();
    }
}

TEST_F(StreamTest, LineFaultsComeBackAsCodes)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler; // real time: one frame per 200 ms cycle, silence between
    simulatorStarten(o);
    Aufnahme a;
    a.zyklusMs = 200;
    starten(a);
    ASSERT_EQ(empfangen(2), le::Sonderwert);
    ASSERT_EQ(werte[0], link::kMarkerStart);
    ASSERT_EQ(empfangen(0), 0);
    ASSERT_EQ(empfangen(2), le::Sonderwert); // first record
    ASSERT_EQ(werte[0], link::kMarkerErweitert);

    // A frame that lacks a byte ends short at the pause after it.
    sim.stromByteAuslassen();
    std::vector<int16_t> codes;
    for (int i = 0; i < 8 && (codes.empty() || codes.back() != le::Unvollstaendig); ++i)
        codes.push_back(empfangen(2));
    EXPECT_EQ(codes.back(), le::Unvollstaendig);
    // The next frame is whole again.
    EXPECT_EQ(empfangen(2), le::Sonderwert);
    EXPECT_EQ(werte[0], link::kMarkerErweitert);

    // A silent adapter: -23.
    sim.setStromStumm(true);
    int16_t r = 0;
    for (int i = 0; i < 5 && r != le::KeineDaten; ++i)
        r = empfangen(2);
    EXPECT_EQ(r, le::KeineDaten);
    sim.setStromStumm(false);

    // Closing the line mid-stream: reads fail without a crash.
    sim.leitungSchliessen();
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(empfangen(2), 0);
    EXPECT_EQ(TAVRO_CloseCom(), 0);
}

TEST_F(StreamTest, CorruptCheckByteInFastMode)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler;
    simulatorStarten(o);
    Aufnahme a;
    a.zyklusMs = 4;
    starten(a);
    // Live values, the start marker and the time stamp.
    int16_t r = 0;
    for (int i = 0; i < 200 && !(r == le::Sonderwert && werte[0] == link::kMarkerStart); ++i)
        r = empfangen(1);
    ASSERT_EQ(werte[0], link::kMarkerStart);
    ASSERT_EQ(empfangen(0), 0);
    int pruefbytefehler = 0, gute = 0, andere = 0;
    for (int i = 0; i < 200 && gute < 100; ++i) {
        if (i == 50)
            sim.stromPruefbyteVerfaelschen();
        const int16_t r = empfangen(1);
        if (r == le::Pruefbyte)
            ++pruefbytefehler;
        else if (r == 0)
            ++gute;
        else
            ++andere;
    }
    // Exactly the damaged frame is lost; its neighbours stay.
    EXPECT_EQ(pruefbytefehler, 1);
    EXPECT_EQ(andere, 0);
    EXPECT_EQ(gute, 100);
    EXPECT_EQ(empfangen(3), 0);
}

TEST_F(StreamTest, TheAdapterDoesNotWaitForAHostThatStopsReading)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler; // real time: one frame a millisecond
    simulatorStarten(o);
    Aufnahme a;
    a.zyklusMs = 1;
    starten(a);
    int gelesen = 0;
    for (int i = 0; i < 200; ++i)
        gelesen += empfangen(1) == 0;
    EXPECT_GT(gelesen, 150);
    EXPECT_EQ(sim.verworfeneBytes(), 0);
    // Two seconds without reading: 12000 bytes for a buffer of 4000.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_GT(sim.verworfeneBytes(), 6000);
    EXPECT_EQ(empfangen(3), 0);
}

TEST_F(StreamTest, ALinkAtTheWrongSpeedReadsGarbage)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler;
    simulatorStarten(o);
    Aufnahme a;
    a.zyklusMs = 10;
    starten(a);
    // Another speed on the line, as a host with the wrong settings would have.
    const int fd = ::open(sim.geraetePfad().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(seriell::rohEinstellen(fd, 115200));
    const long vorher = sim.falscheLeitung();
    int erkannt = 0;
    for (int i = 0; i < 30; ++i) {
        const int16_t r = empfangen(2);
        erkannt += r == le::Sonderwert && (werte[0] == link::kMarkerErweitert || werte[0] == link::kMarkerStart);
    }
    EXPECT_EQ(erkannt, 0);
    EXPECT_GT(sim.falscheLeitung(), vorher);
    // Back at 230400 baud the frames are whole again.
    ASSERT_TRUE(seriell::rohEinstellen(fd, 230400));
    ::close(fd);
    for (int i = 0; i < 30 && erkannt == 0; ++i)
        erkannt += empfangen(2) == le::Sonderwert && werte[0] == link::kMarkerErweitert;
    EXPECT_EQ(erkannt, 1);
    EXPECT_EQ(empfangen(3), 0);
}

TEST_F(StreamTest, RecordedValuesPassTheAltitudeCorrectionAndTheFilterOfTheLiveValues)
{
    simulatorStarten([] {
        sim::Simulator::Optionen o;
        o.zeitraffer = true;
        return o;
    }());
    // Measured values of one second at 10 ms, and the live value before it.
    const auto aufnehmen = [this](double* live) {
        ASSERT_EQ(KNOpenCom(kPort, 4800, 8), 0);
        double w = 0;
        int32_t n = 0;
        EXPECT_EQ(KNTransmit(1, 0, w, n), 0);
        *live = w;
        KNCloseCom();
        Aufnahme a;
        a.stoppwort = 1 << 4;
        a.stoppzeit = 1;
        starten(a);
        empfangen_ = empfangen();
        EXPECT_EQ(empfangen_.datensaetze.size(), 100u);
        TAVRO_CloseCom();
    };
    const auto spanne = [this] {
        double mn = 1e300, mx = -1e300;
        for (const auto& d : empfangen_.datensaetze) {
            mn = std::min(mn, d[0]);
            mx = std::max(mx, d[0]);
        }
        return mx - mn;
    };
    // Near a crest of the ripple a second of values may span only one
    // step of the display (0.1 hPa), too little to show what a filter
    // does: recorded again until the ripple shows.
    double live = 0;
    double ohneFilter = 0;
    for (int versuch = 0; versuch < 10 && ohneFilter < 0.3; ++versuch) {
        aufnehmen(&live);
        ohneFilter = spanne();
    }
    ASSERT_GE(ohneFilter, 0.3);
    const double ohneKorrektur = live;
    EXPECT_NEAR(empfangen_.datensaetze[0][0], 1013.25, 3.5);

    // At 1000 m the pressure is corrected to sea level, live and recorded.
    const auto schreiben = [](int16_t funktion, double wert, int32_t nummer) {
        ASSERT_EQ(KNOpenCom(kPort, 4800, 8), 0);
        EXPECT_EQ(KNTransmit(1, funktion, wert, nummer), 0);
        KNCloseCom();
    };
    schreiben(160, 32, 1);
    schreiben(221, 0, 1000);
    aufnehmen(&live);
    // (1 - 0.0065 * 1000 / 288.15)^-5.255; the pressure itself drifts a little meanwhile.
    EXPECT_NEAR(live / ohneKorrektur, 1.1274, 0.004);
    EXPECT_NEAR(empfangen_.datensaetze[0][0], live, 1.0);

    // A low-pass of 10 s smooths the ripple the unfiltered recording shows.
    schreiben(248, 90 + 256, 1000);
    aufnehmen(&live);
    EXPECT_LT(spanne(), ohneFilter / 2);
}

TEST(Simulatorstoerung, CountAtSecondsFromTheCommandLine)
{
    using Art = sim::Simulator::Stoerung::Art;
    sim::Simulator::Stoerung st;
    ASSERT_TRUE(sim::Simulator::stoerungLesen(Art::Auslassen, "12@3.5", &st));
    EXPECT_EQ(st.anzahl, 12);
    EXPECT_EQ(st.zeit, 3.5);
    EXPECT_EQ(st.art, Art::Auslassen);
    for (const char* falsch : {"12", "@3", "x@3", "0@3", "-4@3", "4@-1", "4@3s", "4@", "4@nan"})
        EXPECT_FALSE(sim::Simulator::stoerungLesen(Art::Kippen, falsch, &st)) << falsch;
}
