#include "Anbindungen.h"
#include "Geraeteanbindung.h"
#include "Leitung.h"
#include "frm_SoftInfo.h"
#include "LinkTest.h"
#include "Ports.h"

#include <QFile>
#include <QLabel>
#include <cerrno>
#include <chrono>
#include <thread>

using namespace ardanis;
using namespace ardanis::test;
namespace le = ardanis::link::ergebnis;
using Uhr = std::chrono::steady_clock;

TEST_F(LinkTest, OpenAndCloseCodes)
{
    simulatorStarten();
    EXPECT_EQ(TAVRO_CloseCom(), le::SchliessFehler); // nothing open
    EXPECT_EQ(TAVRO_OpenCom(257), le::PortNummer);
    EXPECT_EQ(TAVRO_OpenCom(6), le::PortFehlt);
    EXPECT_EQ(letzterFehler(), ENOENT);
    EXPECT_EQ(TAVRO_OpenCom(0), le::PortFehlt); // below 1: no such port
    EXPECT_EQ(TAVRO_OpenCom(-4), le::PortFehlt);

    const int16_t tick = TAVRO_OpenCom(kPort);
    EXPECT_GE(tick, 2); // the tick step in ms, at least 1 + 1
    EXPECT_EQ(TAVRO_OpenCom(kPort), le::SchonOffen);
    // The first connection stays usable.
    sim.rohSenden(bytesVon({wertRahmen(12.5, 1)}));
    EXPECT_EQ(empfangen(1), 0);
    EXPECT_EQ(werte[0], 12.5);
    EXPECT_EQ(TAVRO_CloseCom(), 0);
    EXPECT_EQ(TAVRO_CloseCom(), le::SchliessFehler);
    // The last OS error is kept across a successful open.
    EXPECT_EQ(letzterFehler(), ENOENT);
}

TEST_F(LinkTest, APortHeldByAnotherProgramCountsAsAlreadyThere)
{
    simulatorStarten();
    seriell::Leitung fremd;
    ASSERT_EQ(fremd.oeffnen(sim.geraetePfad(), 230400), seriell::OeffnenFehler::Keiner);
    EXPECT_EQ(TAVRO_OpenCom(kPort), le::SchonOffen);
    EXPECT_NE(letzterFehler(), 0);
    fremd.schliessen();
    EXPECT_GT(TAVRO_OpenCom(kPort), 0);
}

TEST_F(LinkTest, BytesSentBeforeTheOpenAreDrained)
{
    simulatorStarten();
    sim.rohSenden(bytesVon({wertRahmen(1.0, 0), wertRahmen(2.0, 0)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(TAVRO_OpenCom(kPort), 0);
    sim.rohSenden(bytesVon({wertRahmen(3.0, 0)}));
    EXPECT_EQ(empfangen(1), 0);
    EXPECT_EQ(werte[0], 3.0);
}

TEST_F(LinkTest, SilenceShortFramesAndBadCheckBytes)
{
    simulatorStarten();
    ASSERT_GT(TAVRO_OpenCom(kPort), 0);

    // Silence: -23 once the read has waited its 50 + 6 * 50 ms.
    werte[0] = 7;
    dezimalen = 3;
    auto beginn = Uhr::now();
    EXPECT_EQ(empfangen(1), le::KeineDaten);
    const auto gewartet = Uhr::now() - beginn;
    EXPECT_GE(gewartet, std::chrono::milliseconds(340));
    EXPECT_LT(gewartet, std::chrono::seconds(3));
    EXPECT_EQ(werte[0], 0);
    EXPECT_EQ(dezimalen, 0);

    // Five bytes, then nothing: incomplete.
    auto r = wertRahmen(1013.2, 1);
    sim.rohSenden({r.begin(), r.begin() + 5});
    EXPECT_EQ(empfangen(1), le::Unvollstaendig);

    // A wrong check byte in either group: -25 in every mode, and no value
    // (a damaged frame never passes as a measurement).
    for (int16_t modus : {int16_t(0), int16_t(1), int16_t(2)}) {
        for (std::size_t byte : {std::size_t(2), std::size_t(5)}) {
            auto kaputt = r;
            kaputt[byte] ^= 0x01;
            sim.rohSenden({kaputt.begin(), kaputt.end()});
            EXPECT_EQ(empfangen(modus), le::Pruefbyte) << modus << " " << byte;
            EXPECT_EQ(werte[0], 0);
        }
    }
    // The stream goes on with the next whole frame.
    sim.rohSenden({r.begin(), r.end()});
    EXPECT_EQ(empfangen(1), 0);
    EXPECT_DOUBLE_EQ(werte[0], 1013.2);
    EXPECT_EQ(dezimalen, 1);
}

TEST_F(LinkTest, WorkedExampleAndModesThroughTheLine)
{
    simulatorStarten();
    ASSERT_GT(TAVRO_OpenCom(kPort), 0);
    sim.rohSenden({0x79, 0x00, 0xE0, 0xD8, 0x94, 0x08});
    EXPECT_EQ(empfangen(1), 0);
    EXPECT_DOUBLE_EQ(werte[0], 1013.2);
    EXPECT_EQ(dezimalen, 1);

    // Mode 0: a time stamp, or the special value when it is one.
    sim.rohSenden(bytesVon({link::rahmen(31539600)}));
    EXPECT_EQ(empfangen(0), 0);
    EXPECT_NEAR(werte[0], 35796.0 + 1.0 / 24, 1e-9);
    sim.rohSenden(bytesVon({wertRahmen(100000017.0, 0)}));
    EXPECT_EQ(empfangen(0), le::Sonderwert);
    EXPECT_EQ(werte[0], 100000017.0);

    // Mode 2 without an extension reads six bytes and leaves values 1..4.
    werte[1] = werte[2] = werte[3] = werte[4] = -5;
    sim.rohSenden(bytesVon({wertRahmen(21.25, 2)}));
    EXPECT_EQ(empfangen(2), 0);
    EXPECT_DOUBLE_EQ(werte[0], 21.25);
    EXPECT_EQ(werte[1], -5);
    sim.rohSenden(bytesVon({wertRahmen(1.0, 0)}));
    EXPECT_EQ(empfangen(1), 0); // the next frame is still aligned
    EXPECT_EQ(werte[0], 1.0);

    // Mode 2 with an extension: four more values, decimals of the last.
    std::uint32_t w[4];
    link::wertKodieren(1.5, 1, &w[0]);
    link::sonderKodieren(100000013.0, &w[1]);
    link::wertKodieren(-2.25, 2, &w[2]);
    link::wertKodieren(7, 0, &w[3]);
    const auto erw = link::erweiterterRahmen({w[0], w[1], w[2], w[3]});
    sim.rohSenden({erw.begin(), erw.end()});
    EXPECT_EQ(empfangen(2), le::Sonderwert);
    EXPECT_EQ(werte[0], 100000018.0);
    EXPECT_EQ(werte[1], 1.5);
    EXPECT_EQ(werte[2], 100000013.0);
    EXPECT_EQ(werte[3], -2.25);
    EXPECT_EQ(werte[4], 7.0);
    EXPECT_EQ(dezimalen, 0);

    // An extension whose first value is the end marker ends the recording.
    link::sonderKodieren(100000019.0, &w[0]);
    const auto ende = link::erweiterterRahmen({w[0], w[1], w[1], w[1]});
    sim.rohSenden({ende.begin(), ende.end()});
    EXPECT_EQ(empfangen(2), le::Sonderwert);
    EXPECT_EQ(werte[0], 100000019.0);

    // An extension that stops short keeps the marker in values[0].
    sim.rohSenden({erw.begin(), erw.begin() + 20});
    EXPECT_EQ(empfangen(2), le::Unvollstaendig);
    EXPECT_EQ(werte[0], 100000018.0);
}

TEST_F(LinkTest, AboutBoxShowsBothLibraryVersions)
{
    anbindungen() = Anbindungen{};
    busAnbinden();
    linkAnbinden();
    ComPort = 2;
    frm_SoftInfo dlg;
    EXPECT_EQ(dlg.versionLabel()->text(), "libKOMNET32E.so V1.63 libtavrolink.so V0.03");
    anbindungen() = Anbindungen{};
}

TEST_F(LinkTest, TheDrainEndsInTimeOnALineThatNeverFallsSilent)
{
    simulatorStarten();
    // One byte every 20 ms for four seconds: never 50 ms of silence.
    std::atomic<bool> ende {false};
    std::thread tropfen([&] {
        const auto bis = Uhr::now() + std::chrono::seconds(4);
        while (!ende && Uhr::now() < bis) {
            sim.rohSenden({0x55});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto beginn = Uhr::now();
    EXPECT_GT(TAVRO_OpenCom(kPort), 0);
    const auto gedauert = Uhr::now() - beginn;
    ende = true;
    tropfen.join();
    EXPECT_LT(gedauert, std::chrono::seconds(3));
}
