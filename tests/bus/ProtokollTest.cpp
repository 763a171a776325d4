/*
 * Tests the bus frame format on its own. Requests and answers are encoded with kodieren and
 * checked back with pruefeAnfrage and pruefeAntwort, which report Rahmen, Ungueltig or MehrNoetig.
 * A CRC-8 check byte guards each frame. AntwortScanner collects bytes from any number of reads and
 * gives out whole answers one at a time with naechster.
 */
#include "Protokoll.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace ardanis::bus;

TEST(BusProtokoll, FramesRoundTripWithEveryField)
{
    // Negative address and number, a flags word above one byte and a wert above 256 make sure
    // every field keeps its sign and width.
    const Anfrage a {-7, 248, 0x1234, 256.0 + 101, -123456};
    const auto ra = kodieren(a);
    EXPECT_EQ(ra[0], kAnfrageStart);
    Anfrage a2;
    ASSERT_EQ(pruefeAnfrage(ra, &a2), Fund::Rahmen);
    EXPECT_EQ(a2.adresse, a.adresse);
    EXPECT_EQ(a2.funktion, a.funktion);
    EXPECT_EQ(a2.flags, a.flags);
    EXPECT_EQ(a2.wert, a.wert);
    EXPECT_EQ(a2.nummer, a.nummer);

    const Antwort b {1, 0, -44, -1, 1013.25, 0x38001234};
    Antwort b2;
    ASSERT_EQ(pruefeAntwort(kodieren(b), &b2), Fund::Rahmen);
    EXPECT_EQ(b2.ergebnis, -44);
    EXPECT_EQ(b2.wert, 1013.25);
    EXPECT_EQ(b2.nummer, 0x38001234);
    // A request is not an answer and the other way round.
    EXPECT_EQ(pruefeAntwort(ra, nullptr), Fund::Ungueltig);
}

TEST(BusProtokoll, CheckByteIsCrc8)
{
    // CRC-8 with polynomial 0x07 of "123456789" is 0xF4.
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The standard CRC-8 check value for "123456789".
    EXPECT_EQ(pruefbyte(text), 0xF4);
    auto r = kodieren(Antwort {1, 12, 0, 0, 0, 5});
    // Flipping one bit in any byte after the start byte must make the frame invalid; CRC-8 catches
    // every single-bit error.
    for (std::size_t i = 1; i < r.size(); ++i) {
        auto kaputt = r;
        kaputt[i] ^= 0x01;
        EXPECT_EQ(pruefeAntwort(kaputt, nullptr), Fund::Ungueltig) << i;
    }
    // A correct but cut-off frame asks for more bytes instead of being rejected.
    EXPECT_EQ(pruefeAntwort(std::span(r).first(10), nullptr), Fund::MehrNoetig);
}

TEST(BusProtokoll, ScannerFindsFramesSplitAndSurroundedByGarbage)
{
    const auto r1 = kodieren(Antwort {1, 0, 0, 0, 1.5, 1});
    const auto r2 = kodieren(Antwort {2, 0, -36, 0, 100000013.0, 1});
    std::vector<std::uint8_t> strom = {0x00, 0x5A, 0x5A, 0xFF}; // garbage, also false starts
    strom.insert(strom.end(), r1.begin(), r1.end());
    strom.insert(strom.end(), {0x5A, 0x01, 0x02});
    strom.insert(strom.end(), r2.begin(), r2.end());

    // Every way of cutting the stream into two reads gives the same frames.
    for (std::size_t schnitt = 0; schnitt <= strom.size(); ++schnitt) {
        AntwortScanner s;
        std::vector<Antwort> gefunden;
        s.hinzufuegen(std::span(strom).first(schnitt));
        // Draining after each read shows that a frame finishes correctly whichever read completes
        // it.
        while (auto a = s.naechster())
            gefunden.push_back(*a);
        s.hinzufuegen(std::span(strom).subspan(schnitt));
        while (auto a = s.naechster())
            gefunden.push_back(*a);
        ASSERT_EQ(gefunden.size(), 2u) << schnitt;
        EXPECT_EQ(gefunden[0].adresse, 1);
        EXPECT_EQ(gefunden[1].ergebnis, -36);
    }
}

TEST(BusProtokoll, ScannerStaysBoundedOnEndlessGarbage)
{
    AntwortScanner s;
    // A fixed seed makes the garbage the same on every run.
    std::mt19937 zufall(7);
    std::vector<std::uint8_t> muell(100000);
    for (auto& b : muell)
        b = std::uint8_t(zufall());
    s.hinzufuegen(muell);
    while (s.naechster()) {
    }
    // After 100000 random bytes the scanner holds at most four frame lengths.
    EXPECT_LE(s.gepuffert(), kAntwortLaenge * 4);
    // A good frame after the garbage is still found.
    const auto r = kodieren(Antwort {9, 254, 0, 0, 23, 0});
    s.hinzufuegen(r);
    std::optional<Antwort> letzte;
    // Random bytes may by chance form frames that pass the check, so only the last frame found is
    // compared.
    while (auto a = s.naechster())
        letzte = a;
    ASSERT_TRUE(letzte);
    EXPECT_EQ(letzte->adresse, 9);
}
