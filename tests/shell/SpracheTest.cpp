/*
 * Checks the string table and language switching. Each numbered text must exist in all four
 * language bases, and the language names and texts with meaningful blanks must read exactly as
 * expected. Every literal LadeText number in the app sources must exist too. Further checks cover
 * how a language base maps to Qt translations, bus offset and stored code, and how the language
 * dialog behaves at first start, on a later change, on choosing the active language and on Escape.
 */
#include <QCoreApplication>
#include "Einstellungen.h"
#include "ShellTest.h"
#include "Sprache.h"
#include "StringTabelle.h"
#include "frm_ConfigSprache.h"

#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

using namespace ardanis;
using namespace ardanis::test;

TEST(StringTabelleProgramm, EveryEntryExistsInAllFourLanguages)
{
    const StringTabelle& t = hauptTabelle();
    ASSERT_TRUE(t.fehler().isEmpty()) << t.fehler().join(',').toStdString();
    QSet<int> nummern;
    // Keys from 1000 up are reduced to their number within a base, so 2702 and 3702 both count as
    // 702; lower keys hold the language names.
    for (auto it = t.alle().begin(); it != t.alle().end(); ++it)
        if (it.key() >= 1000)
            nummern.insert(it.key() % 1000);
    // Guards against a table that loaded almost nothing and would pass the loop without checking
    // anything.
    EXPECT_GT(nummern.size(), 250);
    for (int n : nummern)
        for (int basis : StringTabelle::kSprachBasen)
            EXPECT_TRUE(t.enthaelt(basis + n)) << "entry " << n << " missing for base " << basis;
}

TEST(StringTabelleProgramm, LanguageNamesStandExactly)
{
    const StringTabelle& t = hauptTabelle();
    EXPECT_EQ(t.text(0), QString::fromUtf8("deutsch / german / nìmecky / aléman"));
    EXPECT_EQ(t.text(1), QString::fromUtf8("english / englisch / anglicky / inglés"));
    EXPECT_EQ(t.text(2), QString::fromUtf8("Česky / czech / tschechisch / tchèque"));
    EXPECT_EQ(t.text(3), QString::fromUtf8("spanish / spanisch / Španelsky / castellano"));
}

TEST(StringTabelleProgramm, TextsThatTheProgramBuildsOnKeepTheirBlanks)
{
    const StringTabelle& t = hauptTabelle();
    for (int basis : StringTabelle::kSprachBasen) {
        // Text 982 must be exactly one blank; 734 must end with a blank and 735 must start with
        // one.
        EXPECT_EQ(t.text(basis + 982), " ");
        EXPECT_TRUE(t.text(basis + 734).endsWith(' ')) << basis;
        EXPECT_TRUE(t.text(basis + 735).startsWith(' ')) << basis;
        EXPECT_EQ(t.text(basis + 400), "COM");
        // File filters keep their pairs of description and pattern.
        for (int n : {401, 402, 403, 405, 406})
            EXPECT_EQ(t.text(basis + n).count('|'), 3) << basis + n;
    }
    EXPECT_EQ(t.text(2702), "Error");
    EXPECT_EQ(t.text(2700), "The changes won't have an effect until the programm will be restarted!");
}

TEST(StringTabelleProgramm, EveryNumberTheSourcesLoadExists)
{
    // Literal LadeText(n) calls anywhere in the program.
    const QRegularExpression aufruf(QStringLiteral(R"(LadeText\((\d+)\))"));
    // Every .cpp and .h file under app in ARDANIS_SOURCE_DIR is scanned.
    QDirIterator it(QStringLiteral(ARDANIS_SOURCE_DIR "/app"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    int gefunden = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = aufruf.globalMatch(text); m.hasNext();) {
            const int n = m.next().captured(1).toInt();
            ++gefunden;
            for (int basis : StringTabelle::kSprachBasen)
                EXPECT_TRUE(hauptTabelle().enthaelt(basis + n)) << n << " in " << f.fileName().toStdString();
        }
    }
    // More than ten matches shows that the scan found the sources at all.
    EXPECT_GT(gefunden, 10);
}

TEST(Sprachbasen, QtsOwnTextsFollowTheLanguage)
{
    const struct {
        int16_t basis;
        const char* abbrechen;
    } faelle[] = {{1000, "Abbrechen"}, {3000, "Zrušit"}, {4000, "Cancelar"}, {2000, "Cancel"}};
    for (const auto& f : faelle) {
        EXPECT_EQ(qtTexteLaden(f.basis), f.basis != 2000) << f.basis;
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(f.abbrechen)) << f.basis;
    }
}

TEST(Sprachbasen, BusOffsetsAndStoredCodes)
{
    // Czech maps to the English bus offset 4096; each base also survives conversion to its code
    // and back.
    EXPECT_EQ(busSprachOffsetVon(1000), 0);
    EXPECT_EQ(busSprachOffsetVon(2000), 4096);
    EXPECT_EQ(busSprachOffsetVon(3000), 4096); // Czech gets English bus texts
    EXPECT_EQ(busSprachOffsetVon(4000), 12288);
    for (int16_t o : {1000, 2000, 3000, 4000})
        EXPECT_EQ(sprachOffsetAusCode(sprachCode(o)), o);
    EXPECT_EQ(sprachCode(1000), "DEU");
    EXPECT_EQ(sprachCode(3000), "CZH");
}

using SprachDialogTest = ShellTest;

namespace {
// Scripts the language dialog to click one button; button n selects base (n + 1) × 1000, so button
// 2 gives Czech at 3000.
void mitKnopf(ScriptedPrompts& p, int knopf)
{
    p.beiDialog("frm_ConfigSprache", [knopf](QDialog& d) {
        static_cast<frm_ConfigSprache&>(d).knopf(knopf)->click();
        return d.result();
    });
}
} // namespace

TEST_F(SprachDialogTest, FirstStartChoiceTakesEffectAtOnceWithoutMessage)
{
    mitKnopf(prompts, 2);
    // At first start the choice is applied at once: base 3000, text 702 already in the new
    // language and no message.
    ErsterStart = WAHR;
    frm_ConfigSprache dlg;
    EXPECT_EQ(dlg.windowTitle(), kProduktname);
    EXPECT_EQ(dlg.knopf(3)->text(), hauptTabelle().text(3));
    prompts.dialog(dlg);
    EXPECT_EQ(SprachOffset, 3000);
    EXPECT_FALSE(ErsterStart);
    EXPECT_EQ(gespeichert("International", "Language"), "CZH");
    EXPECT_TRUE(prompts.meldungen().isEmpty());
    EXPECT_EQ(LadeText(702), QString::fromUtf8("Chyba"));
}

TEST_F(SprachDialogTest, LaterChangeIsStoredAnnouncedInTheOldLanguageAndWaitsForRestart)
{
    SprachOffset = 1000;
    mitKnopf(prompts, 1);
    frm_ConfigSprache dlg;
    prompts.dialog(dlg);
    EXPECT_EQ(gespeichert("International", "Language"), "ENG");
    ASSERT_EQ(prompts.meldungen().size(), 1);
    // Text 1700 is notice 700 under the old German base 1000, while 2700 is the English notice;
    // the offset stays 1000 until a restart.
    EXPECT_EQ(prompts.meldungen()[0].text, hauptTabelle().text(1700));
    EXPECT_EQ(prompts.meldungen()[0].symbol, Symbol::Information);
    EXPECT_EQ(prompts.meldungen()[0].titel, kProduktname);
    EXPECT_EQ(SprachOffset, 1000);
}

TEST_F(SprachDialogTest, ChoosingTheActiveLanguageStoresNothing)
{
    SprachOffset = 4000;
    mitKnopf(prompts, 3);
    frm_ConfigSprache dlg;
    // Button 3 selects the already active Spanish base 4000, so nothing is written and no notice
    // is shown.
    prompts.dialog(dlg);
    EXPECT_EQ(gespeichert("International", "Language"), "<absent>");
    EXPECT_TRUE(prompts.meldungen().isEmpty());
    EXPECT_EQ(SprachOffset, 4000);
}

TEST_F(SprachDialogTest, EscapeDoesNotCloseTheDialog)
{
    prompts.beiDialog("frm_ConfigSprache", [](QDialog& d) {
        // reject() alone must leave the dialog open; button 0 then closes it with German, base
        // 1000.
        d.reject();
        const bool offen = d.isVisible();
        static_cast<frm_ConfigSprache&>(d).knopf(0)->click();
        return offen ? 1 : 0;
    });
    ErsterStart = WAHR;
    frm_ConfigSprache dlg;
    EXPECT_EQ(prompts.dialog(dlg), 1);
    EXPECT_EQ(SprachOffset, 1000);
}
