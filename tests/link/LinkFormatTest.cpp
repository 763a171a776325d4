/*
 * Tests the link's wire format through the helpers in LinkFormat.h: check bytes, decoding a 32-bit
 * word into a value, a decimals count and a result code, encoding back, time stamps and header
 * checksums. Each case is a fixed input with its expected output. The last test loads
 * libtavrolink.so with dlopen and calls its exported functions by name, checking their results and
 * error codes.
 */
#include "LinkFormat.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace ardanis::link;

namespace {

// Decodes six bytes as they travel, the way the receiver does.
int16_t dekodiere(const std::array<std::uint8_t, 6>& b, double* wert, int32_t* k)
{
    // Each group of three bytes is two data bytes and a check byte, as the crc checks in
    // WorkedExampleFrames show. The first data byte of each group is complemented back here before
    // wortAus joins the two pairs into one word.
    const std::uint8_t a[2] = {std::uint8_t(~b[0]), b[1]};
    const std::uint8_t c[2] = {std::uint8_t(~b[3]), b[4]};
    return wortDekodieren(wortAus(a, c), wert, k);
}

// The library's own exports, loaded by name.
struct Exporte {
    // Stays null when the library cannot be loaded; ExportedHelpers asserts this before it looks
    // up any symbol.
    void* h = nullptr;
    template <typename F>
    F fn(const char* name) { return reinterpret_cast<F>(::dlsym(h, name)); }
    Exporte() { h = ::dlopen(qPrintable(QCoreApplication::applicationDirPath() + "/libtavrolink.so"), RTLD_NOW); }
    // Function pointers taken with fn cannot be used once this object is gone.
    ~Exporte() { if (h) ::dlclose(h); }
};

} // namespace

TEST(LinkFormat, WorkedExampleFrames)
{
    const struct {
        std::array<std::uint8_t, 6> bytes;
        std::uint32_t wort;
        double wert;
        int32_t k;
        int16_t ergebnis;
    } faelle[] = {
        {{0x79, 0x00, 0xE0, 0xD8, 0x94, 0x08}, 0x86002794, 1013.2, 1, 0},
        {{0x80, 0xF6, 0x85, 0xDF, 0xF2, 0x56}, 0x7FF620F2, 100000018.0, 0, -36},
    };
    for (const auto& f : faelle) {
        double w = 0;
        // Starts at -9, so a decode that never writes k fails the check below.
        int32_t k = -9;
        EXPECT_EQ(crc(f.bytes[3], f.bytes[4]), f.bytes[5]);
        EXPECT_EQ(crc(f.bytes[0], f.bytes[1]), f.bytes[2]);
        EXPECT_EQ(dekodiere(f.bytes, &w, &k), f.ergebnis);
        EXPECT_DOUBLE_EQ(w, f.wert);
        EXPECT_EQ(k, f.k);
        // The encoder produces exactly these bytes.
        EXPECT_EQ(rahmen(f.wort), f.bytes);
    }
}

TEST(LinkFormat, CheckByteExamples)
{
    EXPECT_EQ(crc(0x00, 0x00), 0xFF);
    EXPECT_EQ(crc(0x12, 0x34), 0x0E);
    EXPECT_EQ(crc(0x61, 0x62), 0x36);
}

TEST(LinkFormat, DecimalsCodesAndTheSpecialRange)
{
    // The decimals code e goes in the top five bits and r in the low 27. The cases give k = e -
    // 15: e = 20 makes k = 5, and 12345 / 10^5 = 0.12345.
    const auto wortVon = [](int e, std::uint32_t r) { return (std::uint32_t(e) << 27) | r; };
    const struct {
        std::uint32_t wort;
        double wert;
        int32_t k;
        int16_t ergebnis;
    } faelle[] = {
        // r = n - 2^25 (+ 2^27 when negative): n = 12345 with e = 15 and e = 20.
        {wortVon(15, 12345 + (1u << 27) - (1u << 25)), 12345.0, 0, 0},
        {wortVon(20, 12345 + (1u << 27) - (1u << 25)), 0.12345, 5, 0},
        // r = 0 is n = 2^25; r = 2^26 (bit 26 set) is the smallest n, -2^25.
        {wortVon(15, 0), 33554432.0, 0, 0},
        {wortVon(15, 1u << 26), -33554432.0, 0, 0},
        // The 12 special codes.
        {wortVon(15, 133554432 + 16352), 100000000.0, 0, -36},
        {wortVon(15, 133554432 + 16353), 100000001.0, 0, -36},
        {wortVon(15, 133554432 + 16362), 100000010.0, 0, -36},
        {wortVon(17, 133554432 + 16365), 100000013.0, 2, -36}, // no division for codes
        {wortVon(15, 133554432 + 16371), 100000019.0, 0, -36},
        // The special range outside the codes: s / 10^k and -41.
        {wortVon(15, 133554432 + 16354), 16354.0, 0, -41},
        {wortVon(17, 133554432 + 500), 5.0, 2, -41},
        {wortVon(15, 133554432 + 663295), 663295.0, 0, -41},
    };
    // In the special range from r = 133554432, offsets 16352 to 16371 come back as 100000000 plus
    // the offset minus 16352 with -36. Other offsets come back as offset / 10^k with -41.
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const auto& f = faelle[i];
        double w = 0;
        int32_t k = 0;
        EXPECT_EQ(wortDekodieren(f.wort, &w, &k), f.ergebnis) << i;
        EXPECT_DOUBLE_EQ(w, f.wert) << i;
        EXPECT_EQ(k, f.k) << i;
    }
    // Just below the special range: r = 133554431 has bit 26 set.
    double w = 0;
    int32_t k = 0;
    EXPECT_EQ(wortDekodieren(wortVon(15, 133554431), &w, &k), 0);
    EXPECT_DOUBLE_EQ(w, 32891135.0);
    // Decimals codes outside 15..20 scale by powers of ten instead of failing.
    EXPECT_EQ(wortDekodieren(wortVon(14, 10 + (1u << 27) - (1u << 25)), &w, &k), 0);
    EXPECT_EQ(k, -1);
    EXPECT_DOUBLE_EQ(w, 100.0);
    EXPECT_EQ(wortDekodieren(wortVon(31, 5 + (1u << 27) - (1u << 25)), &w, &k), 0);
    EXPECT_EQ(k, 16);
    EXPECT_DOUBLE_EQ(w, 5e-16);
}

TEST(LinkFormat, EncodingRoundTripsAndRefusesWhatCannotTravel)
{
    for (int k = 0; k <= 5; ++k) {
        for (double v : {0.0, 1013.2, -1.5, 99999.9, -3355.4432, 32891.135}) {
            const double skaliert = std::nearbyint(v * std::pow(10, k));
            std::uint32_t wort = 0;
            const bool ok = wertKodieren(v, k, &wort);
            // These scaled values are refused. Below -2^25 there is no r. Above 100663295, r = n -
            // 2^25 would reach bit 26. In 32891136..33554431, r = n + 2^27 - 2^25 falls into the
            // special range. Example: 99999.9 at k = 5 is 9999990000, which is refused.
            if (skaliert < -33554432 || skaliert > 100663295 || (skaliert >= 32891136 && skaliert <= 33554431)) {
                EXPECT_FALSE(ok) << v << " k=" << k;
                continue;
            }
            ASSERT_TRUE(ok) << v << " k=" << k;
            double w = 0;
            int32_t kk = 0;
            EXPECT_EQ(wortDekodieren(wort, &w, &kk), 0);
            EXPECT_EQ(kk, k);
            EXPECT_DOUBLE_EQ(w, skaliert / std::pow(10, k)) << v << " k=" << k;
        }
    }
    std::uint32_t wort = 0;
    for (double c : {100000000.0, 100000001.0, 100000010.0, 100000013.0, 100000016.0, 100000019.0}) {
        ASSERT_TRUE(sonderKodieren(c, &wort));
        double w = 0;
        int32_t k = 0;
        EXPECT_EQ(wortDekodieren(wort, &w, &k), -36);
        EXPECT_EQ(w, c);
    }
    EXPECT_FALSE(sonderKodieren(100000005.0, &wort));
    EXPECT_FALSE(wertKodieren(NAN, 1, &wort));
    // Encoding stops at k = 5, although decoding accepts codes up to e = 31.
    EXPECT_FALSE(wertKodieren(1.0, 6, &wort));
}

TEST(LinkFormat, TimeStampsAndChecksums)
{
    // 31539600 s after 1997-01-01 is 1998-01-01 01:00:00.
    EXPECT_NEAR(zeitAlsDatum(31539600), 35796.0 + 1.0 / 24, 1e-9);
    const std::string kopf = "H1\r\nH2\r\nabc";
    // The expected sums fit each byte times its 1-based position after the line end: 97·1 + 98·2 +
    // 99·3 = 590. The trailing CR adds 13·4.
    EXPECT_EQ(checksumme("abc", 3), 590);
    EXPECT_EQ(checksumme(kopf.data(), int32_t(kopf.size())), 590);
    EXPECT_EQ(checksumme(std::string(60, 'x').data(), 60), 59600);
    // Only one line end: the sum starts after it; a CR at the very end does not count.
    EXPECT_EQ(checksumme("H\r\nabc", 6), 590);
    EXPECT_EQ(checksumme("abc\r", 4), 590 + 13 * 4);
    // Bytes are signed: 0xFF counts as -1.
    EXPECT_EQ(checksumme("\xFF", 1), -1);
    EXPECT_EQ(checksumme(nullptr, 5), 0);
}

TEST(LinkFormat, ExportedHelpers)
{
    Exporte x;
    ASSERT_NE(x.h, nullptr) << dlerror();
    // These signatures are typed by hand and must match the library's exports.
    auto crcX = x.fn<int16_t (*)(int32_t, int32_t)>("CRC");
    auto chk = x.fn<int64_t (*)(const char*, int32_t)>("Checksumme");
    auto i2f = x.fn<int16_t (*)(int32_t, int32_t, float*)>("ConvertIntsToFloat");
    auto f2i = x.fn<int16_t (*)(float, int32_t*, int32_t*)>("ConvertFloatToInts");
    auto i2d = x.fn<int16_t (*)(int32_t, int32_t, double*)>("ConvertIntsToDate");
    auto inb = x.fn<int16_t (*)(int32_t)>("GetInbuff");
    auto outb = x.fn<int16_t (*)(int32_t)>("GetOutbuff");
    auto transmit = x.fn<int16_t (*)(int16_t, double*, int32_t*)>("TAVRO_Transmit");
    auto version = x.fn<int16_t (*)()>("TAVRO_GetVersionNumber");
    EXPECT_EQ(version(), 3);
    // Only the low bytes 0x12 and 0x34 count, so the result is the same as crc(0x12, 0x34) in
    // CheckByteExamples.
    EXPECT_EQ(crcX(0x112, 0x334), 0x0E); // only the low 8 bits count
    EXPECT_EQ(chk("abc", 3), 590);

    float f = 7.0f;
    EXPECT_EQ(i2f(65535, 65535, &f), -33);
    EXPECT_EQ(i2f(0, 65535, &f), -33);
    EXPECT_EQ(f, 7.0f);
    int32_t lo = 0, hi = 0;
    // The float is split into two halves. They are masked to 16 bits before being passed back, and
    // the round trip is exact.
    EXPECT_EQ(f2i(-1013.25f, &lo, &hi), 0);
    EXPECT_GE(lo, -32768);
    EXPECT_LE(hi, 32767);
    EXPECT_EQ(i2f(lo & 0xFFFF, hi & 0xFFFF, &f), 0);
    EXPECT_EQ(f, -1013.25f);
    double d = 0;
    // The time is passed as its high and low 16 bits.
    EXPECT_EQ(i2d(31539600 >> 16, 31539600 & 0xFFFF, &d), 0);
    EXPECT_NEAR(d, 35796.0 + 1.0 / 24, 1e-9);

    // Buffer indices: the low 8 bits count; past the buffer -1.
    EXPECT_GE(inb(49), 0);
    // Indices 0..49 are valid for the input buffer and 0..31 for the output buffer.
    EXPECT_EQ(inb(50), -1);
    EXPECT_EQ(inb(256 + 3), inb(3));
    EXPECT_GE(outb(31), 0);
    EXPECT_EQ(outb(32), -1);

    // Mode 7: -30, nothing touched.
    double werte[5] = {42, 1, 2, 3, 4};
    int32_t dez = 9;
    EXPECT_EQ(transmit(7, werte, &dez), -30);
    EXPECT_EQ(werte[0], 42);
    EXPECT_EQ(dez, 9);
    EXPECT_EQ(transmit(-1, werte, &dez), -30);
    // Mode 3 without an open port: the stop byte cannot be written.
    EXPECT_EQ(transmit(3, werte, &dez), -22);
    EXPECT_EQ(outb(0), 101);
    EXPECT_EQ(werte[0], 0);
}
