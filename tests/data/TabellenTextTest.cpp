/*
 * Checks the table text helpers with a German and a US locale. Time stamps are rounded to the
 * millisecond first and then cut to the second or shown with milliseconds. Values follow their
 * channel's number format with the locale's decimal separator. Times and values out of range or
 * not numbers give empty text. kopierText is checked for its copy layout of two header lines, CR
 * between lines and a tab after every field, and for ending when its cancel callback answers
 * false.
 */
#include <cmath>
#include "Datum.h"
#include "TabellenText.h"

#include <gtest/gtest.h>

using namespace ardanis;

namespace {
const QLocale kDeutsch(QLocale::German, QLocale::Germany);
const QLocale kUsa(QLocale::English, QLocale::UnitedStates);

// Turns a clock time on one fixed day into the day value the helpers take, via datumAusDateTime,
// so a case can add fractions of a day: 0.9996 / 86400 is 0.9996 s.
double zeit(int h, int m, int s, int ms = 0)
{
    return datumAusDateTime(QDateTime(QDate(2026, 12, 12), QTime(h, m, s, ms)));
}
} // namespace

TEST(TabellenText, TimesAreCutToTheirSecondAfterRoundingToTheMillisecond)
{
    EXPECT_EQ(langeZeitFormat(kDeutsch), "HH:mm:ss");
    // Timebase 3 shows milliseconds and 0 only seconds. 12:22:22 plus 0.9996 s first rounds to
    // 12:22:23.000, so even the seconds-only text reads 23. A true .600 or .999 is cut, giving 22
    // or 59.
    const struct {
        double t;
        int32_t timebase;
        const char* text;
    } faelle[] = {
        {zeit(12, 22, 22) + 0.9996 / 86400, 3, "12:22:23.000"},
        {zeit(12, 22, 22, 500), 3, "12:22:22.500"},
        {zeit(12, 22, 22, 999), 3, "12:22:22.999"},
        {zeit(0, 0, 0, 1), 3, "00:00:00.001"},
        {zeit(12, 22, 22, 600), 0, "12:22:22"}, // seconds only: cut, never rounded
        {zeit(23, 59, 59, 999), 0, "23:59:59"},
        {zeit(12, 22, 22) + 0.9996 / 86400, 0, "12:22:23"}, // to the millisecond first
        {zeit(7, 30, 40, 500), 0, "07:30:40"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(tabellenZeitText(f.t, f.timebase, kDeutsch), f.text) << f.text;
    EXPECT_EQ(datumText(zeit(8, 0, 0), kDeutsch), kDeutsch.toString(QDate(2026, 12, 12), QLocale::ShortFormat));
}

TEST(TabellenText, ValuesInTheirFormatWithTheLocalesSeparator)
{
    EXPECT_EQ(wertText(1013.25, "0.0", kDeutsch), "1013,3"); // a format rounds halves away from zero
    EXPECT_EQ(wertText(1013.26, "0.0", kUsa), "1013.3");
    EXPECT_EQ(wertText(12345.678, "0.00", kUsa), "12345.68");
    EXPECT_EQ(wertText(7, "0", kDeutsch), "7");
    EXPECT_EQ(wertText(-0.5, "0.0000", kUsa), "-0.5000");
}

TEST(TabellenText, CopiedRowsHaveTwoHeaderLinesCrBetweenLinesAndTabsAfterEveryField)
{
    Datensatz d;
    d.Datensaetze = 600;
    d.datenKanaele = {{21, "hPa", "Druck", "0.0"}, {21, "hPa", "Max", "0.0"}};
    d.Zeit.resize(600);
    d.Werte.assign(2, Werteliste(600));
    for (int i = 0; i < 600; ++i) {
        d.Zeit[std::size_t(i)] = zeit(10, 0, 0) + i / 86400.0;
        d.Werte[0][std::size_t(i)] = 1000 + i / 10.0;
        d.Werte[1][std::size_t(i)] = i == 501 ? 101325 : 100000013; // a Pa value is a value; the marker its text
    }
    // Rows 501 to 503 count from one, so row 501 is index 500, 500 s after 10:00, hence 10:08:20.
    // Its pressure is 1000 + 500 / 10 = 1050,0. Max's marker value goes through the callback; the
    // value 101325 of row 502 goes through the channel format.
    const QString t = kopierText(d, {"nr", "Datum", "Zeit", "Druck", "Max"}, {"", "", "", "[hPa]", "[hPa]"}, 501, 503,
                                 kDeutsch, [](double v) { return QStringLiteral("S%1").arg(v); });
    const QStringList zeilen = t.split(u'\r');
    ASSERT_EQ(zeilen.size(), 5);
    EXPECT_EQ(zeilen[0], "nr\tDatum\tZeit\tDruck\tMax\t");
    EXPECT_EQ(zeilen[1], "\t\t\t[hPa]\t[hPa]\t");
    EXPECT_EQ(zeilen[2], "501\t" + datumText(d.Zeit[500], kDeutsch) + "\t10:08:20\t1050,0\t" + QStringLiteral("S%1").arg(100000013.0) + "\t");
    EXPECT_TRUE(zeilen[3].endsWith("\t101325,0\t")) << zeilen[3].toStdString();
    EXPECT_TRUE(zeilen[4].startsWith("503\t"));
    EXPECT_FALSE(t.endsWith(u'\r'));
    EXPECT_FALSE(t.contains(u'\n'));

    // Cancel is looked at every 100 records.
    int gefragt = 0;
    // The counting lambda answers true on its first call and false on its second, so the copy ends
    // at the second check; empty header lists still give the expected line count.
    const QString kurz = kopierText(d, {}, {}, 1, 600, kDeutsch, {}, [&](int) { return ++gefragt < 2; });
    EXPECT_EQ(gefragt, 2);
    EXPECT_EQ(kurz.count(u'\r'), 1 + 200);
}

TEST(TabellenText, TimesAndValuesThatAreNoNumberShowNothing)
{
    const QLocale l = QLocale::c();
    // 1e8 days, plus or minus 1e300, the infinities and NaN fit no date, so all four helpers give
    // empty text or 0 ms.
    for (double t : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 1e8}) {
        EXPECT_EQ(datumText(t, l), "") << t;
        EXPECT_EQ(zeitText(t, l), "") << t;
        EXPECT_EQ(tabellenZeitText(t, 3, l), "") << t;
        EXPECT_EQ(millisekunden(t), 0) << t;
    }
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(wertText(v, "0.0", l), "") << v;
    // The formats of channels with such values.
    Werteliste w(4);
    // dezimalFormat must take its two decimals from 2.25 and not be thrown off by NaN, 1e300 or
    // minus infinity.
    w[0] = std::nan("");
    w[1] = 1e300;
    w[2] = -HUGE_VAL;
    w[3] = 2.25;
    EXPECT_EQ(dezimalFormat(w), "0.00");
}
