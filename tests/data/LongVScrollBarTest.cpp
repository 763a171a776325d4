#include "LongVScrollBar.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ardanis;

namespace {
// What the platform bar does on a user action, then what the table does:
// the change handling, then the fill reads the value.
int32_t klick(LongVScrollBar& b, int32_t thumbSchritt)
{
    auto& balken = b.balken();
    balken.wert = std::clamp(balken.wert + thumbSchritt, balken.minimum, balken.maximum);
    b.Change();
    return b.GetValue();
}

int32_t ziehen(LongVScrollBar& b, int32_t thumb)
{
    b.balken().wert = thumb;
    b.Scroll();
    return b.GetValue();
}
} // namespace

TEST(LongVScrollBar, HundredThousandRecordsOnTwentyRows)
{
    // N = 100000, R = 22: top index 0..99980, page step 20 rows.
    LongVScrollBar b;
    b.Init(0, 100000 - 22 + 2, 20);
    b.SetValue(0);
    EXPECT_TRUE(b.skaliert());
    EXPECT_EQ(b.balken().maximum, 32000);
    EXPECT_DOUBLE_EQ(b.Ratio(), 99980.0 / 32000.0);
    EXPECT_EQ(b.balken().seitenschritt, 6); // round(20 / 3.124375)
    EXPECT_EQ(b.GetValue(), 0);

    // An arrow click moves exactly one record, down and up.
    EXPECT_EQ(klick(b, 1), 1);
    EXPECT_EQ(klick(b, 1), 2);
    EXPECT_EQ(klick(b, -1), 1);
    // A page click moves by the page step in records.
    EXPECT_EQ(klick(b, b.balken().seitenschritt), 21);
    // Back up a page from 21: less than one thumb unit is left, so it snaps to the top.
    EXPECT_EQ(klick(b, -b.balken().seitenschritt), 0);
    EXPECT_EQ(klick(b, b.balken().seitenschritt), 20);
    EXPECT_EQ(klick(b, b.balken().seitenschritt), 40);
    EXPECT_EQ(klick(b, -b.balken().seitenschritt), 20);
    // The thumb at the bottom shows the last page exactly, at the top the first.
    EXPECT_EQ(ziehen(b, 32000), 99980);
    EXPECT_EQ(ziehen(b, 0), 0);
    // Somewhere in between: proportional.
    const int32_t mitte = ziehen(b, 16000);
    EXPECT_NEAR(mitte, 49990, 4);
    // An arrow click from there still moves one record.
    EXPECT_EQ(klick(b, 1), mitte + 1);
}

TEST(LongVScrollBar, SmallRangesAreNotScaled)
{
    LongVScrollBar b;
    b.Init(0, 30, 8);
    b.SetValue(0);
    EXPECT_FALSE(b.skaliert());
    EXPECT_EQ(b.LongMax(), -1);
    EXPECT_EQ(b.balken().maximum, 30);
    EXPECT_EQ(b.balken().seitenschritt, 8);
    EXPECT_EQ(klick(b, 1), 1);
    EXPECT_EQ(klick(b, 8), 9);
    EXPECT_EQ(ziehen(b, 30), 30);

    // Fewer records than rows: nothing to scroll.
    b.Init(0, 0, 20);
    b.SetValue(0);
    EXPECT_EQ(b.balken().maximum, 0);
    EXPECT_EQ(b.balken().seitenschritt, 1);
    EXPECT_EQ(klick(b, 1), 0);
}

TEST(LongVScrollBar, SetValueKeepsTheThumbInStep)
{
    LongVScrollBar b;
    b.Init(0, 10000000, 30);
    b.SetValue(5000000);
    EXPECT_EQ(b.balken().wert, 16000);
    EXPECT_EQ(b.GetValue(), 5000000);
    // A small value does not snap back to 0 when read again.
    b.SetValue(3);
    EXPECT_EQ(b.balken().wert, 3);
    EXPECT_EQ(b.GetValue(), 3);
    // Values beyond the range are clamped.
    b.SetValue(20000000);
    EXPECT_EQ(b.GetValue(), 10000000);
}
