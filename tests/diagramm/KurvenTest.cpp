// The curve list control on its own.

#include "Global.h"
#include "Kurven.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ardanis;

// Two sources of two curves make four curves, which keeps the all/none buttons hidden; a third
// source brings the count to five, and that shows them.
TEST(Kurven, ButtonsForMoreThanFourCurvesAndReadersOutOfRange)
{
    Kurven k;
    // The label of the all button is checked right after Init, before any source is added.
    k.Init(2000, "USB measuring adapter", "Channel");
    EXPECT_EQ(k.alle()->text(), "activate all");
    k.AddItem("a", 2, {"x", "y"});
    k.AddItem("b", 2, {"x", "y"});
    EXPECT_TRUE(k.alle()->isHidden());
    // A source added with zero curves still gets one box, which is why Kurvencount(3) below is 1.
    k.AddItem("c", 0, {"z"}); // no curve counts as one
    EXPECT_EQ(k.Kurvencount(3), 1);
    EXPECT_FALSE(k.alle()->isHidden());
    EXPECT_FALSE(k.keine()->isHidden());
    // Sources are counted from 1: index 4 lies past the three sources and gives 0, and index 0 at
    // the next line gives false.
    EXPECT_EQ(k.Kurvencount(4), 0);
    EXPECT_FALSE(k.Item(0, 1));
    // Source 9 does not exist, so nothing is set and nothing fails.
    k.setItem(9, 1, true); // ignored
    EXPECT_EQ(k.LoggerName(4), "");
    EXPECT_EQ(k.KurvenName(2, 3), "");
    EXPECT_EQ(k.kasten(2, 1)->objectName(), "Kurve20");
    // After none clears every box and all checks them again, even source 3's single box at curve 1
    // is on.
    k.keine()->click();
    EXPECT_FALSE(k.ItemSelected());
    k.alle()->click();
    EXPECT_TRUE(k.Item(3, 1));
}

TEST(Kurven, ASourceClickChecksAllUnlessItsFirstCurveIsChecked)
{
    Kurven k;
    k.AddItem("a", 3, {"x", "y", "z"});
    // Curve 1 is off while curve 2 is on, so the first click checks all three curves; with curve 1
    // now on, the second click clears them all.
    k.setItem(1, 1, false);
    k.setItem(1, 2, true);
    QTest::mouseClick(k.quelle(1), Qt::LeftButton);
    EXPECT_TRUE(k.Item(1, 1) && k.Item(1, 2) && k.Item(1, 3));
    QTest::mouseClick(k.quelle(1), Qt::LeftButton);
    EXPECT_FALSE(k.Item(1, 1) || k.Item(1, 2) || k.Item(1, 3));
}

TEST(Kurven, SingleSelectKeepsOneBoxAndStartsUnchecked)
{
    Kurven k;
    k.setSingleSelect(true);
    k.AddItem("a", 3, {"x", "y", "z"});
    k.AddItem("b", 3, {"x", "y", "z"});
    EXPECT_FALSE(k.ItemSelected());
    EXPECT_TRUE(k.alle()->isHidden()); // six curves, but single select
    QSignalSpy geaendert(&k, &Kurven::geaendert);
    k.show();
    // Checking box 3 of source 2 unchecks box 2 of source 1, and the spy counts one geaendert
    // signal per click.
    QTest::mouseClick(k.kasten(1, 2), Qt::LeftButton);
    QTest::mouseClick(k.kasten(2, 3), Qt::LeftButton);
    EXPECT_FALSE(k.Item(1, 2));
    EXPECT_TRUE(k.Item(2, 3));
    EXPECT_EQ(geaendert.count(), 2);
    // A source click does nothing in this mode.
    QTest::mouseClick(k.quelle(1), Qt::LeftButton);
    EXPECT_FALSE(k.Item(1, 1));
}

TEST(Kurven, ATallListScrolls)
{
    Kurven k;
    // With no source added, the scroll bar is hidden.
    EXPECT_TRUE(k.leiste()->isHidden());
    for (int i = 0; i < 6; ++i)
        k.AddItem(QStringLiteral("Quelle %1").arg(i), 4, {"a", "b", "c", "d"});
    k.show();
    // Six sources of four curves are taller than 200, so the bar appears; its maximum is the list
    // height minus one page, which makes the last page end at the list's end.
    EXPECT_GT(k.listenHoehe(), 200);
    EXPECT_FALSE(k.leiste()->isHidden());
    EXPECT_EQ(k.leiste()->singleStep(), 10);
    EXPECT_EQ(k.leiste()->maximum(), k.listenHoehe() - k.leiste()->pageStep());
    // Scrolled to the end the last box is inside the visible band.
    k.leiste()->setValue(k.leiste()->maximum());
    QCheckBox* letzte = k.kasten(6, 4);
    const QPoint p = letzte->mapTo(&k, QPoint(0, 0));
    EXPECT_GE(p.y(), 0);
    // The bottom edge is allowed 2 pixels of slack.
    EXPECT_LE(p.y() + letzte->height(), k.leiste()->geometry().bottom() + 2);
}
