#include "Datum.h"
#include "Pfade.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace ardanis;

TEST(PfadKuerzen, ShortensFromTheMiddleKeepingStartAndFileName)
{
    const struct {
        const char* pfad;
        int limit;
        const char* erwartet;
    } faelle[] = {
        // The worked example with '/' for the separator: the first step
        // (C:/a/.../x.umd) is still too long, so the next folder goes too.
        {"C:/a/b/x.umd", 10, "C:/.../x.umd"},
        {"/h/a/b/x.umd", 10, "/h/.../x.umd"},
        {"/home/user/messungen/2026/dezember/versuch.umd", 30, "/home/user/.../versuch.umd"},
        {"/home/user/messungen/2026/dezember/versuch.umd", 40, "/home/user/messungen/.../versuch.umd"},
        // Not longer than the limit: unchanged.
        {"/home/user/x.umd", 100, "/home/user/x.umd"},
        {"C:/a/b/x.umd", 12, "C:/a/b/x.umd"},
        // Fewer than two separators after the first character: stays whole.
        {"/averyveryverylongname.umd", 5, "/averyveryverylongname.umd"},
        {"dir/averyveryverylongname.umd", 5, "dir/averyveryverylongname.umd"},
        {"", 0, ""},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(PfadKuerzen(f.pfad, f.limit), f.erwartet) << f.pfad << " " << f.limit;
}

TEST(PfadKuerzen, AtMostTwentyOneSeparatorsAreUsed)
{
    QString pfad;
    for (int i = 0; i < 30; ++i)
        pfad += QString("/d%1").arg(i);
    pfad += "/f.umd";
    // Only the 21 rightmost separators count: the cut stops at the one
    // before d10, however far over the limit the result still is.
    EXPECT_EQ(PfadKuerzen(pfad, 10), "/d0/d1/d2/d3/d4/d5/d6/d7/d8/d9/.../f.umd");
}

TEST(OrdnerVon, PathUpToTheLastSeparator)
{
    EXPECT_EQ(OrdnerVon("/tmp/tmpAbc.tmp"), "/tmp");
    EXPECT_EQ(OrdnerVon("/x"), "");
    EXPECT_EQ(OrdnerVon("x.tmp"), "");
    EXPECT_EQ(OrdnerVon("a/b/"), "a/b");
}

TEST(Datum, DaysSince1899WithTimeAsFraction)
{
    const struct {
        double datum;
        QDateTime zeit;
    } faelle[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0))},
        {35065.0, QDateTime(QDate(1996, 1, 1), QTime(0, 0))},
        {45000.25, QDateTime(QDate(2023, 3, 15), QTime(6, 0))},
        {46368.0 + 0.75, QDateTime(QDate(2026, 12, 12), QTime(18, 0))},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(dateTimeAusDatum(f.datum), f.zeit) << f.datum;
        EXPECT_DOUBLE_EQ(datumAusDateTime(f.zeit), f.datum) << f.datum;
    }
}

TEST(Datum, MillisecondsSurviveAndAlmostMidnightRoundsUp)
{
    const QDateTime t(QDate(2026, 6, 1), QTime(13, 14, 15, 678));
    EXPECT_EQ(dateTimeAusDatum(datumAusDateTime(t)), t);
    EXPECT_EQ(dateTimeAusDatum(100.0 - 1e-10), QDateTime(QDate(1900, 4, 9), QTime(0, 0)));
}

TEST(Datum, TimesOutsideWhatTheFormatCanMeanAreNoTimes)
{
    // 0100-01-01 is the first day, 9999-12-31 the last.
    EXPECT_EQ(tagAusDatum(kErstesDatum), QDate(100, 1, 1));
    EXPECT_EQ(tagAusDatum(kDatumEnde - 1), QDate(9999, 12, 31));
    const double inf = std::numeric_limits<double>::infinity();
    for (double t : {kErstesDatum - 1, kDatumEnde, -693594.0 /* year 1 */, std::nan(""), inf, -inf, 1e300}) {
        EXPECT_FALSE(dateTimeAusDatum(t).isValid()) << t;
        EXPECT_FALSE(tagAusDatum(t).isValid()) << t;
        EXPECT_FALSE(uhrzeitAusDatum(t).isValid()) << t;
    }
    // No date has no number either (and no overflow on the way).
    EXPECT_TRUE(std::isnan(datumAusDatum(QDate())));
    EXPECT_TRUE(std::isnan(datumAusDatum(QDate(0, 1, 1))));
}
