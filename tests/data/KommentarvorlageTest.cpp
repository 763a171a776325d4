/*
 * Checks that vorlageEintraege decodes a template file in the given code page and splits it into
 * entries at commas and line ends. It trims blanks, lets double quotes keep commas even without a
 * closing quote, drops empty lines but keeps empty fields between commas. It also checks that
 * kommentarAusEintraegen puts CRLF after each entry.
 */
#include "Kommentarvorlage.h"

#include <gtest/gtest.h>

using namespace ardanis;

TEST(Kommentarvorlage, ItemsAreSplitAtCommasAndLineEndsAndQuotesKeepCommas)
{
    const struct {
        const char* datei;
        QStringList eintraege;
    } faelle[] = {
        {"Test, room 3\r\n", {"Test", "room 3"}},
        {"\"a\",\"b,c\"\r\n", {"a", "b,c"}},
        {"Zeile 1\r\n\r\nZeile 2", {"Zeile 1", "Zeile 2"}},    // empty line, no final line end
        {"  eingerueckt  ,x\n", {"eingerueckt", "x"}},
        {"\"offen, ohne Ende", {"offen, ohne Ende"}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
    };
    // Each case's file text is also printed on failure, so a broken case can be told apart.
    for (const auto& f : faelle)
        EXPECT_EQ(vorlageEintraege(QByteArray(f.datei), CodePage::Cp1252), f.eintraege) << f.datei;
    EXPECT_EQ(kommentarAusEintraegen({"Test", "room 3"}), "Test\r\nroom 3\r\n");
    // 8-bit text in the code page.
    EXPECT_EQ(vorlageEintraege(QByteArray("Pr\xfc" "fung"), CodePage::Cp1252), QStringList{QString::fromUtf8("Prüfung")});
}
