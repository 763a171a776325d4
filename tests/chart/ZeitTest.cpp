// Daylight-saving period, local time and the labels of the time axis.

#include "Datum.h"
#include "Zeitachse.h"
#include "Zeitzone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tavrochart;
using ardanis::datumAusDateTime;

namespace {
// Builds the day number of a local wall-clock time, with the time parts defaulting to zero, so
// zeit(2009, 3, 8, 2) is 8 March 2009 at 02:00.
double zeit(int j, int m, int t, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return datumAusDateTime(QDateTime(QDate(j, m, t), QTime(h, mi, s, ms)));
}

// Typical central European data: daylight time from the last Sunday of March
// 2:00 to the last Sunday of October 3:00, one hour ahead.
ZeitzonenDaten mitteleuropa()
{
    ZeitzonenDaten d;
    // Biases are minutes; a daylight bias of -60 puts local time one hour ahead of standard time,
    // so July noon reads 13:00.
    d.standardBias = 0;
    d.daylightBias = -60;
    // Read as month, week of the month (5 for the last) and hour, as the comment above describes:
    // last Sunday of March at 2:00.
    d.sommerzeit = {3, 5, 2, 0, 0};
    d.normalzeit = {10, 5, 3, 0, 0};
    return d;
}

class Zeit : public ::testing::Test {
protected:
    // Zeitzone keeps its rules and the deactivation flag in shared static state, so each test
    // starts from the central European rules even after RulesOf2009 has replaced them.
    void SetUp() override
    {
        Zeitzone::setzeDaten(mitteleuropa());
        Zeitzone::TimeZoneDeactivated = false;
    }
    // Tests that switch the zone off must not leave it off for the next test.
    void TearDown() override { Zeitzone::TimeZoneDeactivated = false; }
};
} // namespace

TEST_F(Zeit, RulesOf2009)
{
    ZeitzonenDaten d = mitteleuropa();
    d.sommerzeit = {3, 2, 2, 0, 0}; // second Sunday of March
    Zeitzone::setzeDaten(d);
    // Any time within 2009 selects that year's period; DstStart and DstEnd then return its bounds
    // as local day numbers.
    Zeitzone::ComputeDstPeriod(zeit(2009, 6, 1));
    // 1 March 2009 is a Sunday: the second Sunday is the 8th.
    EXPECT_DOUBLE_EQ(Zeitzone::DstStart(), zeit(2009, 3, 8, 2));
    // Last Sunday of October 2009: the 25th, 3:00 daylight = 2:00 standard.
    EXPECT_DOUBLE_EQ(Zeitzone::DstEnd(), zeit(2009, 10, 25, 2));
    // February gives 28 here; a month beyond 12 gives 0 rather than failing.
    EXPECT_EQ(Zeitzone::DaysInMonth(2), 28);
    EXPECT_EQ(Zeitzone::DaysInMonth(13), 0);
}

TEST_F(Zeit, LocalTimeShiftsSummerByAnHourUnlessDeactivated)
{
    const double mittag = zeit(2010, 7, 1, 12);
    // Summer noon in standard time becomes 13:00, ToStandardTime takes the hour back, and January
    // is left as it is.
    EXPECT_DOUBLE_EQ(Zeitzone::ToLocalTime(mittag), zeit(2010, 7, 1, 13));
    EXPECT_DOUBLE_EQ(Zeitzone::ToStandardTime(zeit(2010, 7, 1, 13)), zeit(2010, 7, 1, 12));
    EXPECT_DOUBLE_EQ(Zeitzone::ToLocalTime(zeit(2010, 1, 1, 12)), zeit(2010, 1, 1, 12));
    Zeitzone::TimeZoneDeactivated = true;
    EXPECT_DOUBLE_EQ(Zeitzone::ToLocalTime(mittag), mittag);
}

TEST_F(Zeit, ZoneWithoutDaylightTimeNeverShifts)
{
    // A default-constructed ZeitzonenDaten has no daylight rule, so summer times are not shifted.
    Zeitzone::setzeDaten(ZeitzonenDaten {});
    EXPECT_DOUBLE_EQ(Zeitzone::ToLocalTime(zeit(2010, 7, 1, 12)), zeit(2010, 7, 1, 12));
}

TEST(ZeitzonenDaten, ReadFromTheSystemsZoneRules)
{
    // Berlin's 2009 rules from the system database must match the hand-written central European
    // rules; UTC has no change, so both rules and both biases are equal.
    const ZeitzonenDaten d = zeitzonenDatenAus(QTimeZone("Europe/Berlin"), 2009);
    EXPECT_EQ(d.daylightBias, -60);
    EXPECT_EQ(d.sommerzeit, (UebergangsRegel {3, 5, 2, 0, 0}));
    EXPECT_EQ(d.normalzeit, (UebergangsRegel {10, 5, 3, 0, 0}));
    const ZeitzonenDaten utc = zeitzonenDatenAus(QTimeZone("UTC"), 2009);
    EXPECT_EQ(utc.sommerzeit, utc.normalzeit);
    EXPECT_EQ(utc.standardBias, utc.daylightBias);
}

namespace {
// Room for exactly ten labels whatever the format.
ZeitBeschriftung beschriften(double von, double bis, const ZeitGitter& g = {})
{
    // Width 1100 and every label measured as 100 wide leave room for ten labels; British English
    // fixes the formats the titles are checked against.
    const ZeitFormate f = ZeitFormate::aus(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return zeitBeschriftung(von, bis, 1100, [](const QString&) { return 100.0; }, g, f);
}

bool enthaelt(const ZeitBeschriftung& z, double d)
{
    // Marks are matched within 1e-9 day, about 86 microseconds, so rounding in the day number does
    // not matter.
    for (const auto& m : z.marken)
        if (std::abs(m.first - d) < 1e-9)
            return true;
    return false;
}
} // namespace

TEST_F(Zeit, TenMinutesGetMinuteStepsInLongTime)
{
    const ZeitBeschriftung z = beschriften(zeit(2010, 1, 5, 10), zeit(2010, 1, 5, 10, 10));
    EXPECT_EQ(z.a, 10);
    // Ten minutes over ten labels gives a one-minute step, 1/1440 of a day; the title is the day
    // in British order.
    EXPECT_NEAR(z.schritt, 1.0 / 1440, 1e-12);
    EXPECT_EQ(z.titel, QStringLiteral("05/01/2010"));
    EXPECT_TRUE(z.tausendstel);
    ASSERT_FALSE(z.marken.empty());
    bool gefunden = false;
    for (const auto& m : z.marken)
        gefunden = gefunden || m.second == QStringLiteral("10:03:00");
    EXPECT_TRUE(gefunden);
}

TEST_F(Zeit, HalfASecondGetsMillisecondLabels)
{
    const double von = zeit(2010, 1, 5, 12, 0, 0);
    const ZeitBeschriftung z = beschriften(von, von + 0.5 / 86400);
    // Scaling the step by 86400 gives seconds: half a second over ten labels is 0.05 s, so
    // 12:00:00.250 is the fifth mark.
    EXPECT_NEAR(z.schritt * 86400, 0.05, 1e-9);
    bool gefunden = false;
    for (const auto& m : z.marken)
        gefunden = gefunden || m.second == QStringLiteral("12:00:00.250");
    EXPECT_TRUE(gefunden);
}

TEST_F(Zeit, WindowWithinAMonthIsTitledByItsMiddle)
{
    // 3 to 20 March lies within one month, so the title is that month and the labels use the short
    // date format.
    const ZeitBeschriftung z = beschriften(zeit(2007, 3, 3), zeit(2007, 3, 20));
    EXPECT_EQ(z.titel, QStringLiteral("March 2007"));
    EXPECT_EQ(z.format, ZeitFormate::aus(QLocale(QLocale::English, QLocale::UnitedKingdom)).kurzDatum);
}

TEST_F(Zeit, SeveralMonthsGetWeeksOrMonthStarts)
{
    // 20 January to 10 March is 49 days, which gives weekly steps; to 20 June is 151 days, which
    // gives 30-day steps with marks on the first of each month from February to June.
    const ZeitBeschriftung w = beschriften(zeit(2007, 1, 20), zeit(2007, 3, 10));
    EXPECT_EQ(w.titel, QStringLiteral("January 2007 - March 2007"));
    EXPECT_DOUBLE_EQ(w.schritt, 7);
    const ZeitBeschriftung m = beschriften(zeit(2007, 1, 20), zeit(2007, 6, 20));
    EXPECT_DOUBLE_EQ(m.schritt, 30);
    for (int monat = 2; monat <= 6; ++monat)
        EXPECT_TRUE(enthaelt(m, zeit(2007, monat, 1))) << monat;
}

TEST_F(Zeit, LabelsShowLocalTime)
{
    const double von = zeit(2010, 7, 1, 11, 55), bis = zeit(2010, 7, 1, 12, 5);
    ZeitBeschriftung z = beschriften(von, bis);
    // The lambda captures z by reference, so after z is reassigned it reads the new labels.
    const auto text = [&](double d) {
        for (const auto& m : z.marken)
            if (std::abs(m.first - d) < 1e-9)
                return m.second;
        return QString();
    };
    // Mark 12:00 in standard time is labelled 13:00 in summer and 12:00 once the zone is switched
    // off.
    EXPECT_EQ(text(zeit(2010, 7, 1, 12)), QStringLiteral("13:00:00"));
    Zeitzone::TimeZoneDeactivated = true;
    z = beschriften(von, bis);
    EXPECT_EQ(text(zeit(2010, 7, 1, 12)), QStringLiteral("12:00:00"));
}

TEST_F(Zeit, FixedSpacingAndEmptyWindows)
{
    // Fixed 15-minute spacing over two hours: nine labels at least.
    const ZeitBeschriftung z = beschriften(zeit(2010, 1, 5, 10), zeit(2010, 1, 5, 12), {false, 0, 15});
    // Two hours at 15 minutes are eight intervals, which gives nine marks when both ends are
    // labelled.
    EXPECT_NEAR(z.schritt, 15.0 / 1440, 1e-12);
    EXPECT_GE(z.marken.size(), 9u);
    // No data: nothing is set and the old labels stay.
    EXPECT_FALSE(beschriften(1e308, 1e308).gesetzt);
    // Junk windows give no labels and no crash.
    EXPECT_TRUE(beschriften(1e7, 1e8).marken.empty());
    // Days from 1e7 on lie far beyond the last representable date, and a fixed spacing of zero
    // cannot step, so both windows return no marks.
    EXPECT_TRUE(beschriften(zeit(2010, 1, 5), zeit(2010, 1, 6), {false, 0, 0}).marken.empty());
}
