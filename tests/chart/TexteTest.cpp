// The chart's string table: every number in four languages, the system's
// English texts as they stand, and every number the sources ask for.

#include "Gemeinsam.h"
#include "StringTabelle.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace tavrochart;

TEST(ChartTexte, EveryNumberInFourLanguagesAndUsedNumbersExist)
{
    const auto t = ardanis::StringTabelle::ausDatei(QStringLiteral(":/tavrochart/strings.tsv"));
    EXPECT_TRUE(t.fehler().isEmpty()) << t.fehler().join('\n').toStdString();
    QSet<int> nummern;
    for (auto it = t.alle().begin(); it != t.alle().end(); ++it)
        nummern.insert(it.key() % 1000);
    EXPECT_EQ(nummern.size(), 90);
    for (int n : nummern)
        for (int basis : {1000, 2000, 3000, 4000})
            EXPECT_FALSE(t.text(basis + n).isEmpty()) << basis + n;
    // Texts of the system keep their spelling and their trailing blank.
    EXPECT_EQ(t.text(2500), QStringLiteral("Only two differnet Y-Axes can be shown simultaneously! Curve could not be displayed: "));
    EXPECT_EQ(t.text(1501), QStringLiteral("Meßreihe ist bereits enthalten: "));
    EXPECT_EQ(t.text(2300), QStringLiteral("&Ok"));
    // Names of shapes and patterns.
    Gemeinsam::instanz().LanCode = 1000;
    EXPECT_EQ(SymbolShapeName(13), QStringLiteral("diag. Kreuz"));
    Gemeinsam::instanz().LanCode = 2000;
    EXPECT_EQ(SymbolShapeName(17), QStringLiteral("all"));
    EXPECT_EQ(LinePatternName(6), QStringLiteral("lsl dash"));
    EXPECT_EQ(LinePatternName(8), QString());
    // Every Text(n) in the chart's sources is in the table.
    const QDir quellen(QStringLiteral(ARDANIS_SOURCE_DIR "/chart"));
    const QRegularExpression aufruf(QStringLiteral("Text\\((\\d+)\\)"));
    int gefunden = 0;
    for (const QString& name : quellen.entryList({QStringLiteral("*.cpp")})) {
        QFile f(quellen.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = aufruf.globalMatch(text); m.hasNext();) {
            const int n = m.next().captured(1).toInt();
            EXPECT_TRUE(nummern.contains(n)) << name.toStdString() << ": " << n;
            ++gefunden;
        }
    }
    EXPECT_GT(gefunden, 40);
}
