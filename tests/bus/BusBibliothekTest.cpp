/*
 * Exercises the bus library's exported functions against the simulator of the BusTest fixture.
 * senden() sends one request and leaves the reply's value and number in the fixture members wert
 * and nummer; each check reads them right after the call. The tests cover every read function,
 * measured values, writes the adapter adjusts, unit changes and parameters. They also cover clock
 * and store, line faults and recovery, port errors and port search, the texts of the three
 * languages and the library version.
 */
#include "BusTest.h"
#include "Datum.h"
#include "Ergebnisse.h"
#include "Leitung.h"
#include "Ports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <thread>

using namespace ardanis;
using namespace ardanis::test;
namespace e = ardanis::bus::ergebnis;

TEST_F(BusTest, EveryReadFunctionAnswersThroughTheLine)
{
    ASSERT_EQ(oeffnen(), 0);
    const struct {
        int16_t adresse, funktion;
        double wertEin;
        int16_t ergebnis;
        double wert;      // NAN: not checked
        int64_t nummer;   // -1: not checked
    } faelle[] = {
        {1, 12, 0, 0, NAN, 0x38001234},   // adapter ID
        {1, 208, 0, 0, NAN, 4},           // channel count
        {1, 254, 0, 0, 23, -1},           // program version * 10
        {1, 204, 0, 0, NAN, 1},           // decimals of hPa
        {1, 202, 0, 0, NAN, 21},          // unit hPa
        {1, 199, 0, 0, NAN, 40},          // kinds: measured value ...
        {2, 199, 0, 0, NAN, 41},          // ... average
        {3, 199, 0, 0, NAN, 42},          // ... minimum peak
        {4, 199, 0, 0, NAN, 43},          // ... maximum peak
        {1, 200, 0, 0, 0.0, -1},          // display minimum
        {4, 201, 0, 0, 2000.0, -1},       // display maximum
        {1, 214, 0, 0, 1.0, -1},          // scale correction
        {1, 216, 0, 0, 0.0, 1},           // offset correction, decimals
        {1, 32, 32, 0, NAN, 0},           // configuration flag: altitude correction off
        {1, 220, 0, 0, NAN, 0},           // altitude
        {1, 32, 31, e::NichtUnterstuetzt, NAN, -1}, // other flags: not supported
        {1, 77, 0, e::NichtUnterstuetzt, NAN, -1},  // unknown function
    };
    // Each row sends one request. A NAN value or a number of -1 leaves that part of the reply
    // unchecked.
    for (const auto& f : faelle) {
        const int16_t r = senden(f.adresse, f.funktion, f.wertEin);
        EXPECT_EQ(r, f.ergebnis) << f.adresse << "/" << f.funktion;
        if (!std::isnan(f.wert)) {
            EXPECT_DOUBLE_EQ(wert, f.wert) << f.funktion;
        }
        if (f.nummer >= 0) {
            EXPECT_EQ(nummer, f.nummer) << f.funktion;
        }
    }
    // Address 5 is beyond the four channels: nobody answers.
    EXPECT_EQ(senden(5, 12), e::KeineAntwort);
}

TEST_F(BusTest, MeasuredValuesComeRoundedWithTheirDecimalsAndChange)
{
    ASSERT_EQ(oeffnen(), 0);
    ASSERT_EQ(senden(1, 0), 0);
    EXPECT_EQ(nummer, 1);
    EXPECT_NEAR(wert, 1013.25, 5.0);
    // The value equals itself rounded to one decimal, the decimals function 204 reports for hPa.
    // So 1013.3 passes and 1013.25 would not.
    EXPECT_DOUBLE_EQ(wert, std::nearbyint(wert * 10) / 10);
    const double erster = wert;
    double min = 0, max = 0;
    ASSERT_EQ(senden(3, 0), 0);
    min = wert;
    ASSERT_EQ(senden(4, 0), 0);
    max = wert;
    EXPECT_LE(min, max);
    bool geaendert = false;
    // Polls up to 20 times at 50 ms, about one second, until the simulated value moves.
    for (int i = 0; i < 20 && !geaendert; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        senden(1, 0);
        geaendert = wert != erster;
    }
    EXPECT_TRUE(geaendert);

    // A special value comes with -36 and the code in the value.
    sim.mitAdapter([](sim::Adapter& a) { a.setSonderwert(2, bus::kSonderwertFehlt); });
    EXPECT_EQ(senden(2, 0), e::Sonderwert);
    EXPECT_EQ(wert, bus::kSonderwertFehlt);
}

TEST_F(BusTest, WritesAreTakenOrAdjustedWithWhatTheAdapterTook)
{
    ASSERT_EQ(oeffnen(), 0);
    const struct {
        int16_t funktion;
        double wertEin;
        int32_t nummerEin;
        int16_t ergebnis;
        double wert;
        int32_t nummer;
    } faelle[] = {
        {215, 1.23456, 0, 0, 1.23456, 0},          // scale taken as sent
        {215, 5.0, 0, e::Angepasst, 2.0, 0},       // scale above the range: the nearest
        {217, 1.23456, 0, 0, 1.2, 1},              // offset rounded to the unit's decimals
        {217, -500.0, 0, e::Angepasst, -100.0, 1}, // offset beyond +-100 hPa
        {221, 0, 250, 0, 0, 250},                  // altitude
        {221, 0, 40000, e::Angepasst, 0, 9000},
        {160, 32, 1, 0, 32, 1},                    // altitude correction on
        {194, 0, 99, e::NichtUnterstuetzt, 0, 21}, // unknown unit: the adapter keeps hPa
    };
    // wert is compared only for functions 215 and 217; the other rows carry their value in nummer.
    for (const auto& f : faelle) {
        EXPECT_EQ(senden(1, f.funktion, f.wertEin, f.nummerEin), f.ergebnis) << f.funktion << " " << f.wertEin;
        if (f.funktion == 215 || f.funktion == 217) {
            EXPECT_DOUBLE_EQ(wert, f.wert) << f.funktion;
        }
        EXPECT_EQ(nummer, f.nummer) << f.funktion;
    }
    // Function 32 now reports altitude correction on. The altitude read back is the 9000 that the
    // adjusted write left.
    EXPECT_EQ(senden(1, 32, 32), 0);
    EXPECT_EQ(nummer, 1);
    EXPECT_EQ(senden(1, 220), 0);
    EXPECT_EQ(nummer, 9000);
    sim.mitAdapter([](sim::Adapter& a) {
        // The adapter keeps the adjusted values of the last writes, not the values sent.
        EXPECT_DOUBLE_EQ(a.skalierung(), 2.0);
        EXPECT_DOUBLE_EQ(a.offset(), -100.0);
    });
}

TEST_F(BusTest, UnitChangeConvertsRangesDecimalsAndOffset)
{
    ASSERT_EQ(oeffnen(), 0);
    // Every unit in the table converts this offset: 10 hPa is 1000 Pa, 1 kPa, 0.01 bar or about
    // 0.145 psi. The 2000 hPa maximum becomes 200000 Pa or about 29.008 psi.
    ASSERT_EQ(senden(1, 217, 10.0), 0); // +10 hPa
    const struct {
        int32_t code;
        int32_t dezimalen;
        double maximum;
        double offset;
    } faelle[] = {
        {19, 4, 2.0, 0.01},       // bar
        {20, 0, 200000.0, 1000},  // Pa
        {22, 2, 200.0, 1.0},      // kPa
        {18, 1, 2000.0, 10.0},    // mbar
        {25, 3, 29.008, 0.145},   // psi
        {21, 1, 2000.0, 10.0},    // back to hPa
    };
    for (const auto& f : faelle) {
        // The unit is written at address 1, yet addresses 2 and 3 also report decimals and maximum
        // in the new unit.
        ASSERT_EQ(senden(1, 194, 0, f.code), 0) << f.code;
        EXPECT_EQ(nummer, f.code);
        senden(1, 202);
        EXPECT_EQ(nummer, f.code);
        senden(2, 204);
        EXPECT_EQ(nummer, f.dezimalen) << f.code;
        senden(3, 201);
        EXPECT_NEAR(wert, f.maximum, 0.0011) << f.code;
        senden(1, 216);
        EXPECT_NEAR(wert, f.offset, 0.0011) << f.code;
        // The offset's decimals follow the unit as well.
        EXPECT_EQ(nummer, f.dezimalen);
    }
}

TEST_F(BusTest, ParametersReadWriteAndAdjust)
{
    ASSERT_EQ(oeffnen(), 0);
    const struct {
        int16_t n;
        int32_t ein;
        int16_t ergebnis;
        int32_t genommen;
    } faelle[] = {
        {90, 250, 0, 250},           // low-pass 2.50
        {90, 2000, e::Angepasst, 1000},
        {101, 500, 0, 500},          // cycle time
        {101, 0, e::Angepasst, 1},
        {101, 20000, e::Angepasst, 10000},
        {102, 0x112, 0, 0x112},      // start word with pre-trigger
        {103, 0x21, 0, 0x21},
        {104, 13, 0, 13},            // thresholds
        {105, -12, 0, -12},
        {106, 40000, e::Angepasst, 32767},
        {107, -40000, e::Angepasst, -32768},
        {108, 30, 0, 30},            // stop time
        {100, 0, 0, 0},              // data output off (1 starts the stream, see the link tests)
    };
    for (const auto& f : faelle) {
        // nr goes in with the value to write and comes back with the value the adapter took. For
        // example, 2000 for parameter 90 comes back as 1000 with Angepasst.
        int32_t nr = f.ein;
        EXPECT_EQ(ParameterSchreiben(1, f.n, nr), f.ergebnis) << f.n << " " << f.ein;
        EXPECT_EQ(nr, f.genommen) << f.n;
        // Preset to -1, so a read that leaves nr untouched shows up.
        nr = -1;
        EXPECT_EQ(ParameterLesen(1, f.n, nr), 0) << f.n;
        EXPECT_EQ(nr, f.genommen) << f.n;
    }
    int32_t nr = 5;
    EXPECT_EQ(ParameterLesen(1, 99, nr), e::NichtUnterstuetzt);
    EXPECT_EQ(ParameterSchreiben(1, 99, nr), e::NichtUnterstuetzt);
    // Parameter numbers travel as doubles: huge, negative or broken ones name none.
    for (double n : {1e301, -1e301, -1.0, 100.5, std::nan("")})
        EXPECT_EQ(senden(1, 248, n, 1), e::NichtUnterstuetzt) << n;
}

TEST_F(BusTest, ClockAndSingleStoreReachTheAdapter)
{
    ASSERT_EQ(oeffnen(), 0);
    const QDateTime gestern = QDateTime::currentDateTime().addDays(-1);
    // Dates are day numbers, with 1.0 as one day. The simulator's clock must sit one day before
    // now, within five seconds (5/86400).
    EXPECT_EQ(senden(1, 234, datumAusDateTime(gestern)), 0);
    EXPECT_NEAR(sim.mitAdapter([](sim::Adapter& a) { return a.uhrDatum(); }), datumAusDateTime(QDateTime::currentDateTime()) - 1.0, 1.0 / 86400 * 5);
    // Each accepted call with 6 adds one store in the simulator, while 5 is refused with
    // UngueltigerWert.
    EXPECT_EQ(senden(1, 227, 0, 6), 0);
    EXPECT_EQ(senden(1, 227, 0, 6), 0);
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.speicherungen(); }), 2);
    EXPECT_EQ(senden(1, 227, 0, 5), e::UngueltigerWert);
}

TEST_F(BusTest, SilenceGarbageAndBadCheckBytesAndRecoveryAfterwards)
{
    ASSERT_EQ(oeffnen(), 0);
    using V = sim::Simulator::Verhalten;
    // Silence gives KeineAntwort, and garbage and bad check bytes both give Gestoert. The line
    // works again without reopening the port.
    sim.setVerhalten(V::Stumm);
    EXPECT_EQ(senden(1, 12), e::KeineAntwort);
    sim.setVerhalten(V::Muell);
    EXPECT_EQ(senden(1, 12), e::Gestoert);
    sim.setVerhalten(V::Pruefbytefehler);
    EXPECT_EQ(senden(1, 12), e::Gestoert);
    sim.setVerhalten(V::Normal);
    EXPECT_EQ(senden(1, 12), 0);
    EXPECT_EQ(nummer, 0x38001234);

    // A slow adapter needs the additional delay of its port.
    sim.setVerzoegerung(std::chrono::milliseconds(450));
    // A 450 ms delay is too late for the normal wait. 400 ms of additional delay lets the answer
    // arrive in time.
    EXPECT_EQ(senden(1, 12), e::KeineAntwort);
    SetAdditionalDelay(400);
    EXPECT_EQ(senden(1, 12), 0);
    // The late answer of the first request is not taken for the next one.
    sim.setVerzoegerung(std::chrono::milliseconds(0));
    EXPECT_EQ(senden(1, 208), 0);
    EXPECT_EQ(nummer, 4);
}

TEST_F(BusTest, ResultsTheProtocolDoesNotAllowAreGarbledAnswers)
{
    ASSERT_EQ(oeffnen(), 0);
    // A well-formed answer whose result is neither 0 nor an adapter code.
    for (int16_t r : {int16_t(12345), int16_t(1), int16_t(-3), int16_t(-29), int16_t(-50)}) {
        // naechstesErgebnis() affects only the next answer; the plain request after the loops gets
        // 0 again.
        sim.naechstesErgebnis(r);
        EXPECT_EQ(senden(1, 12), e::Gestoert) << r;
    }
    // The adapter's own codes come through as they are.
    for (int16_t r : {int16_t(-30), int16_t(-36), int16_t(-44), int16_t(-49)}) {
        sim.naechstesErgebnis(r);
        EXPECT_EQ(senden(1, 12), r);
    }
    EXPECT_EQ(senden(1, 12), 0);
    EXPECT_EQ(nummer, 0x38001234);
}

TEST_F(BusTest, PortErrorsAreCodesNotCrashes)
{
    // 0, 257 and -3 are refused as port numbers, and 6 is a valid number without a device. 7 data
    // bits and 1234 baud are refused as settings.
    EXPECT_EQ(KNOpenCom(0, 4800, 8), e::PortNummer);
    EXPECT_EQ(KNOpenCom(257, 4800, 8), e::PortNummer);
    EXPECT_EQ(KNOpenCom(-3, 4800, 8), e::PortNummer);
    EXPECT_EQ(KNOpenCom(6, 4800, 8), e::PortFehlt);
    EXPECT_EQ(KNOpenCom(kPort, 4800, 7), e::PortEinstellungen);
    EXPECT_EQ(KNOpenCom(kPort, 1234, 8), e::PortEinstellungen);
    EXPECT_EQ(senden(1, 12), e::Gestoert); // nothing open
    ASSERT_EQ(oeffnen(), 0);
    EXPECT_EQ(oeffnen(), e::PortSchonOffen);
    EXPECT_EQ(senden(1, 12), 0);             // the first connection still works

    // Called directly: null pointers are taken as zero inputs, and text
    // functions without a buffer refuse.
    void* h = ::dlopen(qPrintable(QCoreApplication::applicationDirPath() + "/libKOMNET32E.so"), RTLD_NOW | RTLD_NOLOAD);
    // With RTLD_NOLOAD, dlopen hands back the library already loaded into the test and loads
    // nothing new, so a null handle means it is not loaded. dlclose later drops only this extra
    // reference.
    ASSERT_NE(h, nullptr);
    auto transmit = reinterpret_cast<int16_t (*)(int16_t, int16_t, int16_t*, double*, int32_t*)>(::dlsym(h, "KNTransmit"));
    auto unit = reinterpret_cast<int16_t (*)(int16_t, char*)>(::dlsym(h, "GetUnit"));
    auto ports = reinterpret_cast<int16_t (*)(int16_t*, int16_t*)>(::dlsym(h, "SearchForComPorts"));
    EXPECT_EQ(transmit(1, 12, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(unit(21, nullptr), e::Argument);
    EXPECT_EQ(ports(nullptr, nullptr), e::Argument);
    ::dlclose(h);

    EXPECT_EQ(KNCloseCom(), 0);
    EXPECT_EQ(KNCloseCom(), 0); // closing twice is harmless

    // The device vanishes while the line is open.
    ASSERT_EQ(oeffnen(), 0);
    // The simulator closes its side of the line while the port stays open. The request must then
    // fail within two seconds rather than wait.
    sim.leitungSchliessen();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(senden(1, 12), e::Gestoert);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(BusTest, AnotherProgramHoldingThePortMakesItBusy)
{
    // A second Leitung on the same device path stands for another program. While it holds the
    // port, opening reports PortBelegt.
    seriell::Leitung fremd;
    ASSERT_EQ(fremd.oeffnen(sim.geraetePfad(), 4800), seriell::OeffnenFehler::Keiner);
    EXPECT_EQ(oeffnen(), e::PortBelegt);
    fremd.schliessen();
    EXPECT_EQ(oeffnen(), 0);
}

TEST_F(BusTest, SearchListsPortsWhoseDeviceExists)
{
    const QString ordner = QString::fromStdString(seriell::portsOrdner());
    // A link left behind by a vanished device does not count.
    QFile::link("/nonexistent/ttyUSB9", ordner + "/COM7");
    QFile::link("/dev/null", ordner + "/COM12");
    // Only COM12 counts besides the simulator's port, because its link target /dev/null exists.
    EXPECT_EQ(SearchForComPorts(), QList<int16_t>({kPort, 12}));
    QDir(ordner).removeRecursively();
    sim.beenden();
    // With the folder removed and the simulator ended, no port is listed.
    EXPECT_TRUE(SearchForComPorts().isEmpty());
}

TEST_F(BusTest, TextsInTheThreeLanguagesOfTheLibrary)
{
    const struct {
        int16_t offset;
        const char* einheit;
        const char* messart;
        const char* fehler;
        const char* sonder;
    } faelle[] = {
        {0, "hPa", "Druck Mittelwert", "keine Antwort vom Gerät", "kein Wert"},
        {4096, "hPa", "Pressure average", "no answer from the device", "no value"},
        {12288, "hPa", "Presión media", "el dispositivo no responde", "sin valor"},
    };
    for (const auto& f : faelle) {
        // Offsets 0, 4096 and 12288 select the German, English and Spanish texts of the rows.
        BusSprachOffset = f.offset;
        EXPECT_EQ(EinheitText(21), f.einheit);
        EXPECT_EQ(MessartText(41), QString::fromUtf8(f.messart));
        EXPECT_EQ(FehlerText(-23), QString::fromUtf8("Error -23: ") + QString::fromUtf8(f.fehler));
        EXPECT_EQ(WertText(bus::kSonderwertFehlt), QString::fromUtf8(f.sonder));
    }
    // The checks below expect the English texts.
    BusSprachOffset = 4096;
    // Every result the library or the adapter returns has its own text.
    for (int16_t r : {e::UnbekannterCode, e::PortSchonOffen, e::PortFehlt, e::PortNummer, e::PortBelegt,
                      e::PortEinstellungen, e::PortVerweigert, e::Argument, e::Gestoert, e::KeineAntwort,
                      e::Sonderwert, e::NichtUnterstuetzt, e::UngueltigerWert, e::AufnahmeLaeuft, e::Angepasst})
        EXPECT_FALSE(FehlerText(r).contains("unknown error")) << r;
    EXPECT_TRUE(FehlerText(-77).contains("unknown error"));
    // Special values kSonderwertBasis + 0 to + 19 have texts, while + 20, 25000 and NaN fall to
    // the unknown text.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(WertText(bus::kSonderwertBasis + i).contains("unknown")) << i;
    EXPECT_TRUE(WertText(bus::kSonderwertBasis + 20).contains("unknown"));
    EXPECT_TRUE(WertText(25000.0).contains("unknown"));
    EXPECT_TRUE(WertText(NAN).contains("unknown"));

    EXPECT_EQ(EinheitText(71), "mmH2O");
    EXPECT_TRUE(EinheitText(999).contains("unknown unit"));
    // IDs starting with 38, 48 and 98 give adapter texts, and 39000001 gets the generic text with
    // the ID in hex.
    for (int32_t id : {0x38001234, 0x48000001, int32_t(0x98ABCDEF)})
        EXPECT_TRUE(TypText(id).contains("adapter")) << std::hex << id;
    EXPECT_EQ(TypText(0x39000001), "unknown device 39000001");
}

TEST_F(BusTest, VersionIsAtLeastTheOneTheProgramNeeds)
{
    const auto v = GetVersionNumber();
    // GetVersionNumber() may return no value, so its presence is asserted before the comparison.
    ASSERT_TRUE(v);
    EXPECT_GE(*v, 0x0162);
}
