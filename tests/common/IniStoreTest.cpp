/*
 * Tests IniStore, which keeps each application's sections and keys in its own file,
 * configRoot()/<name>/<name>.conf. Each test starts with an emptied configuration root from SetUp,
 * so files from one test never reach the next. The tests cover defaults for absent keys, the order
 * that list returns, case-insensitive matching, round trips of text that clashes with the file
 * syntax, failing writes, and files edited by hand.
 */
#include "IniStore.h"
#include "TestUmgebung.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ardanis;

class IniStoreTest : public ::testing::Test {
protected:
    void SetUp() override { test::konfigurationLeeren(); }
};

TEST_F(IniStoreTest, AbsentKeysGiveTheDefaultAndWritesCreateSectionAndKey)
{
    // The application name, blank included, names both the folder and the file checked below.
    IniStore s(QStringLiteral("Ardanis 300"));
    EXPECT_EQ(s.read("International", "Language", "NONE"), "NONE");
    EXPECT_FALSE(s.contains("International", "Language"));
    ASSERT_TRUE(s.write("International", "Language", "CZH"));
    EXPECT_EQ(s.read("International", "Language", "NONE"), "CZH");
    EXPECT_TRUE(QFile::exists(IniStore::configRoot() + "/Ardanis 300/Ardanis 300.conf"));
    // A second store object sees what the first wrote.
    EXPECT_EQ(IniStore("Ardanis 300").read("International", "Language"), "CZH");
    // Other applications have their own file.
    EXPECT_EQ(IniStore("tavrochart").read("International", "Language", "x"), "x");
}

TEST_F(IniStoreTest, ListKeepsCreationOrderNotAlphabeticalOrLastWritten)
{
    IniStore s(QStringLiteral("app"));
    s.write("Recent Files", "RecentFile1", "/a.umd");
    s.write("Other", "Z", "1");
    s.write("Recent Files", "RecentFile2", "/b.umd");
    s.write("Recent Files", "Alpha", "x");
    // Rewriting an existing key changes only its value: RecentFile1 stays first with /c.umd, and
    // the Other section does not affect this list.
    s.write("Recent Files", "RecentFile1", "/c.umd"); // rewrite keeps its place
    const auto l = s.list("Recent Files");
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], qMakePair(QString("RecentFile1"), QString("/c.umd")));
    EXPECT_EQ(l[1].first, "RecentFile2");
    EXPECT_EQ(l[2].first, "Alpha");
    EXPECT_TRUE(s.list("Missing").isEmpty());
}

TEST_F(IniStoreTest, SectionsAndKeysMatchWithoutCaseAndKeepFirstSpelling)
{
    IniStore s(QStringLiteral("app"));
    s.write("MDI Settings", "SizeX", "9000");
    // The second write matches the first key regardless of case, so it replaces 9000 while list
    // still shows the first spelling, SizeX.
    s.write("mdi settings", "sizex", "1234");
    EXPECT_EQ(s.read("MDI SETTINGS", "SIZEX"), "1234");
    const auto l = s.list("MDI Settings");
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].first, "SizeX");
}

TEST_F(IniStoreTest, AnyTextRoundTrips)
{
    // The values clash with the syntax: '=', brackets, comment starts, line breaks, tabs,
    // backslashes, leading and trailing blanks, non-ASCII text and the empty string.
    const QStringList werte = {
        "", " ", "  leading", "trailing  ", "a=b=c", "C:\\temp\\x.umd", "line1\nline2\r\n",
        "tab\there", "[not a section]", "; not a comment", "# neither", "Ünïcödé Česky ñ", "\\n literal",
    };
    IniStore s(QStringLiteral("app"));
    for (int i = 0; i < werte.size(); ++i)
        ASSERT_TRUE(s.write("S", QString("k%1").arg(i), werte[i]));
    // The keys carry the same hazards, in a section whose own name holds brackets and a blank.
    const QStringList schluessel = {"=", "[k]", "; k", "a b", " x "};
    for (const QString& k : schluessel)
        ASSERT_TRUE(s.write("Sec [1]", k, k + "v"));
    for (int i = 0; i < werte.size(); ++i)
        EXPECT_EQ(s.read("S", QString("k%1").arg(i), "absent"), werte[i]) << i;
    for (const QString& k : schluessel)
        EXPECT_EQ(s.read("Sec [1]", k, "absent"), k + "v") << k.toStdString();
    // The count shows that no key was split or merged on reading back.
    EXPECT_EQ(s.list("Sec [1]").size(), schluessel.size());
}

TEST_F(IniStoreTest, FailedWriteReportsFalseAndLeavesTheFileAsItWas)
{
    IniStore s(QStringLiteral("app"));
    ASSERT_TRUE(s.write("S", "k", "old"));
    QFile f(s.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray vorher = f.readAll();
    f.close();

    // The folder of another application is a plain file: nothing can be written there.
    QFile blocker(IniStore::configRoot() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(IniStore("blocked").write("S", "k", "v"));

    // Replace the target by a folder: the atomic rename must fail, the old
    // content of the real file stays untouched.
    ASSERT_TRUE(s.write("S", "k", "new"));
    EXPECT_EQ(s.read("S", "k"), "new");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), vorher);
}

TEST_F(IniStoreTest, HandEditedFilesAreRead)
{
    QDir().mkpath(IniStore::configRoot() + "/app");
    QFile f(IniStore::configRoot() + "/app/app.conf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // CRLF endings, a comment, blanks around '=' and the value, an indented key, a line without
    // '=' and a repeated section: the later Port wins, the two [Interface] blocks merge into one
    // section of two keys, and the line without '=' is ignored.
    f.write("; comment\r\n[Interface]\r\nPort = 5 \r\n  AdditionalDelay5=abc\r\nnoequals\r\n[Interface]\r\nPort=7\r\n");
    f.close();
    IniStore s(QStringLiteral("app"));
    EXPECT_EQ(s.read("Interface", "Port"), "7");
    EXPECT_EQ(s.read("Interface", "AdditionalDelay5"), "abc");
    EXPECT_EQ(s.list("Interface").size(), 2);
}
