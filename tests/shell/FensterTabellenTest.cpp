/*
 * Tests the slot tables that number data and diagram windows from 1 and reuse the lowest free slot
 * without ever shrinking. FensterOffen is true while any slot of either kind is in use. It also
 * tests BefehlsZeileAbrufen, which keeps at most a given number of non-empty arguments, and
 * istUmdArgument, which accepts only paths that end exactly in lower-case ".umd".
 */
#include "Befehlszeile.h"
#include "FensterTabellen.h"
#include "Global.h"

#include <gtest/gtest.h>

using namespace ardanis;

TEST(FensterTabellen, SlotsCountFromOneAndFreeSlotsAreReusedLowestFirst)
{
    FensterTabellen t;
    EXPECT_FALSE(t.FensterOffen());
    EXPECT_EQ(t.FreiesDatenFenster(), 1);
    EXPECT_TRUE(t.FensterOffen());
    // Closing the only window: the next one gets slot 1 again.
    t.DatenFensterStatus[1].Frei = WAHR;
    EXPECT_FALSE(t.FensterOffen());
    EXPECT_EQ(t.FreiesDatenFenster(), 1);
    EXPECT_EQ(t.FreiesDatenFenster(), 2);
    // Slots 1 and 2 in use, 1 closed: the next takes 1 and the table keeps 2 slots.
    t.DatenFensterStatus[1].Frei = WAHR;
    EXPECT_EQ(t.FreiesDatenFenster(), 1);
    EXPECT_EQ(t.letzterDatenSlot(), 2);
    // Both data tables always grow together, one entry per slot.
    EXPECT_EQ(t.DatenFenster.size(), t.DatenFensterStatus.size());
    // A new slot's status is all zero: in use, file window, saved.
    EXPECT_EQ(t.FreiesDatenFenster(), 3);
    // A newly added slot's status fields are all zero.
    EXPECT_EQ(t.DatenFensterStatus[3].Basisadresse, 0);
    EXPECT_EQ(t.DatenFensterStatus[3].Frei, 0);
    EXPECT_EQ(t.DatenFensterStatus[3].Ungespeichert, 0);
    // Tables never shrink, even when every window is closed.
    for (int i = 1; i <= 3; ++i)
        t.DatenFensterStatus[i].Frei = WAHR;
    EXPECT_FALSE(t.FensterOffen());
    EXPECT_EQ(t.letzterDatenSlot(), 3);
    EXPECT_EQ(t.FreiesDatenFenster(), 1);
}

TEST(FensterTabellen, DiagramSlotsWorkTheSameAndCountForFensterOffen)
{
    FensterTabellen t;
    EXPECT_EQ(t.FreiesDiagrammFenster(), 1);
    EXPECT_EQ(t.FreiesDiagrammFenster(), 2);
    EXPECT_TRUE(t.FensterOffen());
    // One diagram slot still in use keeps FensterOffen true.
    t.DiagrammFensterFrei[1] = WAHR;
    EXPECT_TRUE(t.FensterOffen());
    t.DiagrammFensterFrei[2] = WAHR;
    EXPECT_FALSE(t.FensterOffen());
    EXPECT_EQ(t.FreiesDiagrammFenster(), 1);
    EXPECT_EQ(t.letzterDiagrammSlot(), 2);
    EXPECT_EQ(t.letzterDatenSlot(), 0);
    // anlegen resets the tables, leaving no diagram slot.
    t.anlegen();
    EXPECT_EQ(t.letzterDiagrammSlot(), 0);
    EXPECT_FALSE(t.FensterOffen());
}

TEST(Befehlszeile, AtMostMaxArgsAndOnlyCaseSensitiveUmdEndingsOpen)
{
    const QStringList args = {"/home/u/meine messung.umd", "/home/u/B.UMD", "/home/u/drei.umd"};
    const QStringList zwei = BefehlsZeileAbrufen(args, 2);
    ASSERT_EQ(zwei.size(), 2);
    EXPECT_EQ(zwei[0], "/home/u/meine messung.umd"); // blanks never split
    EXPECT_EQ(BefehlsZeileAbrufen(args).size(), 3);   // default 10
    EXPECT_TRUE(BefehlsZeileAbrufen({}, 2).isEmpty());
    // The empty argument is skipped rather than counted, so only "a.umd" is returned.
    EXPECT_EQ(BefehlsZeileAbrufen({"", "a.umd"}, 2), QStringList({"a.umd"}));

    const struct {
        const char* arg;
        bool oeffnen;
    } faelle[] = {
        {"/home/u/meine messung.umd", true},
        {"rel/x.umd", true},
        {"/home/u/B.UMD", false},
        {"/home/u/x.Umd", false},
        {"/home/u/x.umd more text", false},
        {"/home/u/x.umd\"", false},
        {"/home/u/x.prn", false},
    };
    // A trailing quote, extra text or any other capitalisation of the ending rejects the path.
    for (const auto& f : faelle)
        EXPECT_EQ(istUmdArgument(f.arg), f.oeffnen) << f.arg;
}
