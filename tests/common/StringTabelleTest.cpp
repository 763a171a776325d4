/*
 * Tests parsing of the tab-separated string table: a numbered row holds four texts stored at 1000,
 * 2000, 3000 and 4000 plus its number, an '@' row holds one text at its own number, and '#' lines
 * are skipped; quotes keep blanks and allow doubled quotes and empty texts.
 */
#include "StringTabelle.h"

#include <gtest/gtest.h>

using namespace ardanis;

TEST(StringTabelle, ParsesLanguageRowsAbsoluteEntriesAndQuotedFields)
{
    const QString text = QString::fromUtf8(
        "# comment\n"
        "@0\tdeutsch / german\n"
        "10\tDiagramm\tDiagram\tGraf\tDiagrama\n"
        "982\t\" \"\t\" \"\t\" \"\t\" \"\n"
        "734\t\"es werden maximal \"\t\"a maximum of \"\t\"max \"\t\"un máximo de \"\r\n"
        "5\t\"say \"\"hi\"\"\"\t\t\"\"\tx\n"
        "\n");
    const StringTabelle t = StringTabelle::ausText(text);
    EXPECT_TRUE(t.fehler().isEmpty()) << t.fehler().join(',').toStdString();
    EXPECT_EQ(t.text(0), "deutsch / german");
    EXPECT_EQ(t.text(1010), "Diagramm");
    EXPECT_EQ(t.text(2010), "Diagram");
    EXPECT_EQ(t.text(3010), "Graf");
    EXPECT_EQ(t.text(4010), "Diagrama");
    EXPECT_EQ(t.text(2982), " ");
    EXPECT_EQ(t.text(2734), "a maximum of ");
    EXPECT_EQ(t.text(4734), QString::fromUtf8("un máximo de "));
    EXPECT_EQ(t.text(1005), "say \"hi\"");
    // Unquoted empty: no entry; quoted empty: an empty entry.
    EXPECT_FALSE(t.enthaelt(2005));
    EXPECT_TRUE(t.enthaelt(3005));
    EXPECT_EQ(t.text(3005), "");
}

TEST(StringTabelle, ReportsLinesThatDoNotParse)
{
    // Every line but the last fails to parse and is reported, while the valid row 7 still loads,
    // so 2007 is its second field.
    const StringTabelle t = StringTabelle::ausText("x\ta\tb\tc\td\n1\tonly two\n1000\ta\tb\tc\td\n@5\ta\tb\n7\ta\tb\tc\td\n");
    EXPECT_EQ(t.fehler().size(), 4);
    EXPECT_EQ(t.text(2007), "b");
}
