// Layout arithmetic of the reports: line breaking, the table's range and
// margins, blocks and pages.

#include "DruckLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ardanis;

namespace {
// One millimetre per character.
double mm(const QString& t)
{
    return double(t.size());
}
} // namespace

TEST(Umbrechen, BreaksAtTheLastBreakCharacterThatFits)
{
    struct Fall {
        const char* text;
        double breite;
        QStringList zeilen;
    } faelle[] = {
        {"kurz", 10, {"kurz"}},
        {"eins zwei drei", 10, {"eins zwei ", "drei"}},
        {"ab-cd-efgh-ij", 6, {"ab-cd-", "efgh-", "ij"}},
        {"a,b;c.d e", 4, {"a,b;", "c.d ", "e"}},
        {"Druckmessumformer", 5, {"Druck", "messu", "mform", "er"}}, // a word longer than the line
        {"eins\rzwei\r\ndrei", 10, {"eins", "zwei", "drei"}},
        {"", 10, {""}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Umbrechen(QString::fromLatin1(f.text), f.breite, mm), f.zeilen) << f.text;
    // A long comment is printed in full: no limit of 50 lines.
    QString lang;
    for (int i = 0; i < 120; ++i)
        lang += QStringLiteral("Zeile %1\r").arg(i);
    EXPECT_EQ(Umbrechen(lang, 40, mm).size(), 121);
}

TEST(TabellenBereich, FirstAtOrAfterStartLastAtOrBeforeStop)
{
    const double t[] = {1, 2, 3, 4, 5};
    struct Fall {
        double von, bis;
        int32_t start, stop;
    } faelle[] = {
        {2, 4, 2, 4},
        {2.5, 4.5, 3, 4},
        {0, 0.5, 1, 0},  // ends before the first record: empty
        {6, 7, 6, 5},    // no record reaches the start: empty, not the last record
        {1, 5, 1, 5},
    };
    for (const Fall& f : faelle) {
        const TabellenBereich b = tabellenBereich(t, 5, f.von, f.bis);
        EXPECT_EQ(b.start, f.start) << f.von;
        EXPECT_EQ(b.stop, f.stop) << f.von;
    }
    // A 1 ms recording from 07:30:40.500: its stamps are sums of cycles.
    const double s0 = (7 * 3600 + 30 * 60 + 40) / 86400.0 + 46000;
    std::vector<double> ms(2000);
    for (std::size_t i = 0; i < ms.size(); ++i)
        ms[i] = s0 + (500 + double(i)) * 0.001 / 86400.0;
    const auto sekunde = [&](int s) { return s0 + s / 86400.0; };
    struct MsFall {
        double von, bis;
        int32_t start, stop;
    } msFaelle[] = {
        {sekunde(0), sekunde(0), 1, 500},    // the stop second counts whole
        {sekunde(0), sekunde(2), 1, 2000},   // all: 07:30:40 to 07:30:42
        {sekunde(1), sekunde(1), 501, 1500}, // 07:30:41.000 to .999
        {ms[700], sekunde(1), 701, 1500},    // a start on a record takes it
        {sekunde(3), sekunde(4), 2001, 2000},
    };
    for (const MsFall& f : msFaelle) {
        const TabellenBereich b = tabellenBereich(ms.data(), int32_t(ms.size()), f.von, f.bis);
        EXPECT_EQ(b.start, f.start) << f.start;
        EXPECT_EQ(b.stop, f.stop) << f.start;
    }
}

TEST(RandPruefung, SumsMustLeaveTenMillimetres)
{
    EXPECT_EQ(randPruefung(0, 0, 0, 0, 210, 297), 0);
    EXPECT_EQ(randPruefung(5, 5, 150, 60, 210, 297), 712); // 210 is not below 200
    EXPECT_EQ(randPruefung(5, 5, 150, 49, 210, 297), 0);
    EXPECT_EQ(randPruefung(200, 87, 15, 5, 210, 297), 712);
}

TEST(TabellenPlan, BlocksSideBySideUntilTheLineIsFullThenANewPage)
{
    TabellenRahmen r;
    r.randLinks = 15;
    r.druckbreite = 190;
    r.zeilenProBlock = 12; // ten records a block
    // Five columns of 10 mm: a block is 60 mm wide.
    const auto breiten = [](int32_t, int32_t) { return std::vector<double>(5, 10.0); };
    const auto plan = tabellenPlan(1, 35, r, breiten);
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[0].x0, 15);
    EXPECT_EQ(plan[1].x0, 77);   // right of the first
    EXPECT_EQ(plan[1].seite, 1);
    // The third ends with its rule at 139 + 60 + 2 = 201, inside the right
    // margin at 15 + 190 = 205; the fourth would pass it.
    EXPECT_EQ(plan[2].seite, 1);
    EXPECT_EQ(plan[2].x0, 139);
    EXPECT_EQ(plan[3].seite, 2);
    EXPECT_EQ(plan[3].x0, 15);
    EXPECT_EQ(plan[3].von, 31);
    EXPECT_EQ(plan[3].bis, 35);
    // A block wider than the page at the left margin is still printed there.
    const auto breit = tabellenPlan(1, 25, r, [](int32_t, int32_t) { return std::vector<double>(5, 60.0); });
    ASSERT_EQ(breit.size(), 3u);
    EXPECT_EQ(breit[2].seite, 3);
    EXPECT_EQ(breit[2].x0, 15);
    // No records: the heads once.
    const auto leer = tabellenPlan(5, 4, r, breiten);
    ASSERT_EQ(leer.size(), 1u);
    EXPECT_LT(leer[0].bis, leer[0].von);
}
