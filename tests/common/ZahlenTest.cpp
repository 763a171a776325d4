/*
 * Tests text-to-number and text-to-boolean conversions that report bad input by throwing
 * LaufzeitFehler with an error number, together with rounding of halves to the even neighbour.
 */
#include "LaufzeitFehler.h"
#include "Runden.h"
#include "Zahlen.h"

#include <gtest/gtest.h>

using namespace ardanis;

namespace {
// Returns the number of a thrown LaufzeitFehler, or 0 when the call returns normally; other
// exceptions pass through to the test.
int fehlerVon(const std::function<void()>& f)
{
    try {
        f();
    } catch (const LaufzeitFehler& e) {
        return e.nummer();
    }
    return 0;
}
} // namespace

TEST(Zahlen, StrictConversionAcceptsNumbersOnly)
{
    const struct {
        const char* text;
        int fehler; // 0: accepted
        double wert;
    } faelle[] = {
        {"0", 0, 0}, {"42", 0, 42}, {" 7 ", 0, 7}, {"-3", 0, -3}, {"+5", 0, 5}, {"1.5", 0, 1.5},
        {".5", 0, 0.5}, {"9000", 0, 9000}, {"1e3", 0, 1000},
        {"", 13, 0}, {"abc", 13, 0}, {"5x", 13, 0}, {"1,5", 13, 0}, {"0x10", 13, 0}, {"--1", 13, 0},
        {"1 2", 13, 0}, {"nan", 13, 0}, {"inf", 13, 0}, {"1e999", 6, 0},
    };
    for (const auto& f : faelle) {
        // The sentinel -999 shows whether an accepted conversion actually assigned a value.
        double w = -999;
        EXPECT_EQ(fehlerVon([&] { w = zahlStreng(f.text); }), f.fehler) << f.text;
        if (f.fehler == 0) {
            EXPECT_DOUBLE_EQ(w, f.wert) << f.text;
        }
    }
}

TEST(Zahlen, SixteenBitValuesRoundHalvesToEvenAndOverflow)
{
    EXPECT_EQ(zahl16("32767"), 32767);
    EXPECT_EQ(zahl16("-32768"), -32768);
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(zahl16("2.5"), 2);
    EXPECT_EQ(zahl16("3.5"), 4);
    // 32768 is one past the largest 16-bit value, and -40000 is below the smallest.
    EXPECT_EQ(fehlerVon([] { zahl16("32768"); }), fehler::Ueberlauf);
    EXPECT_EQ(fehlerVon([] { zahl16("-40000"); }), fehler::Ueberlauf);
    EXPECT_EQ(zahl32("100000"), 100000);
    EXPECT_EQ(fehlerVon([] { zahl32("3000000000"); }), fehler::Ueberlauf);
}

TEST(Zahlen, LeadingNumberTakesWhatStandsFirst)
{
    EXPECT_EQ(fuehrendeZahl("-1"), -1);
    EXPECT_EQ(fuehrendeZahl("0"), 0);
    EXPECT_EQ(fuehrendeZahl("-1abc"), -1);
    // A leading blank is skipped and reading stops at the first character that cannot continue the
    // number; text without a number gives 0.
    EXPECT_EQ(fuehrendeZahl(" 12.5 rest"), 12.5);
    EXPECT_EQ(fuehrendeZahl("abc"), 0);
    EXPECT_EQ(fuehrendeZahl(""), 0);
}

TEST(Zahlen, SingleTextIsPlainAndReadsBack)
{
    EXPECT_EQ(singleText(9000.f), "9000");
    EXPECT_EQ(singleText(0.f), "0");
    EXPECT_EQ(singleText(-0.f), "0");
    EXPECT_EQ(singleText(1234.5f), "1234.5");
    // Large values are written out in full, with no exponent form.
    EXPECT_EQ(singleText(123456792.f), "123456792");
    // Each text reads back as exactly the same float.
    for (float v : {0.1f, 15.f * 1.3333f, -7.25f, 1e7f, 3.14159f})
        EXPECT_EQ(zahlSingle(singleText(v)), v) << v;
}

TEST(Zahlen, BooleansAcceptWordsAndNumbers)
{
    EXPECT_TRUE(wahrheitswert("True"));
    EXPECT_FALSE(wahrheitswert("False"));
    // -1 counts as true and 0 as false, alongside the words True and False.
    EXPECT_TRUE(wahrheitswert("-1"));
    EXPECT_FALSE(wahrheitswert("0"));
    EXPECT_EQ(fehlerVon([] { wahrheitswert("yes"); }), fehler::Typenkonflikt);
    EXPECT_EQ(wahrheitsText(true), "True");
}

TEST(Runden, HalvesGoToTheEvenNeighbour)
{
    // -0.5 gives -0, which compares equal to 0.
    const double faelle[][2] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-0.5, -0}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& f : faelle)
        EXPECT_EQ(rundenGerade(f[0]), f[1]) << f[0];
}
