// The frame scanner against streams that lose, gain and damage bytes: every
// frame it hands out is a frame the adapter sent, in the order sent, and it
// finds its step again a few frames after each fault.

#include "LinkFormat.h"
#include "RahmenSuche.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

using namespace ardanis::link;
using Art = RahmenSuche::Art;

namespace {

struct Gesendet {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> beginn; // offset of frame i
    std::vector<std::array<double, 5>> werte;
};

// n frames of one value each (fast mode) or extended frames of four values
// (slow mode), the values from `signal(i, channel)` with k decimals.
Gesendet senden(int n, bool erweitert, int k, const std::function<double(int, int)>& signal)
{
    Gesendet g;
    for (int i = 0; i < n; ++i) {
        g.beginn.push_back(g.bytes.size());
        std::array<double, 5> w {};
        if (erweitert) {
            std::array<std::uint32_t, 4> worte {};
            for (int c = 0; c < 4; ++c) {
                w[std::size_t(c + 1)] = signal(i, c);
                EXPECT_TRUE(wertKodieren(w[std::size_t(c + 1)], k, &worte[std::size_t(c)]));
            }
            w[0] = kMarkerErweitert;
            const auto r = erweiterterRahmen(worte);
            g.bytes.insert(g.bytes.end(), r.begin(), r.end());
        } else {
            std::uint32_t wort = 0;
            w[0] = signal(i, 0);
            EXPECT_TRUE(wertKodieren(w[0], k, &wort));
            const auto r = rahmen(wort);
            g.bytes.insert(g.bytes.end(), r.begin(), r.end());
        }
        g.werte.push_back(w);
    }
    return g;
}

struct Stoerung {
    std::size_t ort;     // byte offset in the clean stream
    int art;             // 0 drop, 1 insert, 2 flip
    int anzahl;
};

struct Empfangen {
    std::vector<std::array<double, 5>> werte;
    int beschaedigt = 0;
    int uebersprungen = 0;
};

// Feeds the stream in pieces of random size and takes everything the
// scanner hands out.
Empfangen lesen(const std::vector<std::uint8_t>& strom, int modus, std::mt19937& zufall)
{
    RahmenSuche s;
    Empfangen e;
    std::size_t pos = 0;
    std::uniform_int_distribution<std::size_t> stueck(1, 200);
    double zeit = 0;
    while (true) {
        const bool still = pos >= strom.size();
        const auto d = s.entscheiden(modus, still);
        if (d.art == Art::Leer)
            break;
        if (d.art == Art::MehrBytes) {
            EXPECT_FALSE(still);
            const std::size_t n = std::min(stueck(zufall), strom.size() - pos);
            s.hinzufuegen(strom.data() + pos, n, zeit += 0.001);
            pos += n;
            continue;
        }
        std::uint8_t b[30] = {};
        s.nehmen(d, modus, b);
        if (d.art == Art::Beschaedigt)
            ++e.beschaedigt;
        else if (d.art == Art::Uebersprungen)
            ++e.uebersprungen;
        else {
            std::array<double, 5> w {};
            b[0] = std::uint8_t(~b[0]);
            b[3] = std::uint8_t(~b[3]);
            int32_t k = 0;
            wortDekodieren(wortAus(b, b + 3), &w[0], &k);
            if (d.laenge == 30)
                for (int i = 0; i < 4; ++i) {
                    const std::uint8_t* g = b + 6 + 6 * i;
                    const std::uint8_t a[3] = {std::uint8_t(~g[0]), g[1], 0};
                    const std::uint8_t c[3] = {std::uint8_t(~g[3]), g[4], 0};
                    wortDekodieren(wortAus(a, c), &w[std::size_t(i + 1)], &k);
                }
            e.werte.push_back(w);
        }
    }
    return e;
}

struct Fall {
    const char* name;
    bool erweitert;
    int k;
    std::function<double(int, int)> signal;
};

} // namespace

TEST(RahmenSuche, EveryFrameHandedOutWasSentInOrderAndStepIsFoundAgain)
{
    // Counting values; a pressure in Pa near 970 hPa, where the half-shifted
    // words look like values too; a noisy pressure in hPa; slow mode.
    const std::vector<Fall> faelle = {
        {"pattern", false, 1, [](int i, int) { return (i * 4) / 10.0; }},
        {"pascal", false, 0, [](int i, int) { return 96400.0 + (i * 7) % 1200; }},
        {"hpa", false, 1, [](int i, int) { return std::nearbyint(10 * (1013.2 + 3 * std::sin(i / 50.0))) / 10; }},
        {"slow", true, 1, [](int i, int c) { return (i * 4 + c) / 10.0; }},
    };
    std::mt19937 zufall(20261213);
    for (const Fall& f : faelle) {
        int laeufe = 0, verloren = 0, gestoert = 0;
        // Frames lost beyond those a fault touched, at most after one fault
        // (where values tell each frame's index).
        const bool eindeutig = std::string(f.name) == "pattern" || std::string(f.name) == "slow";
        long mehrAlsBeruehrt = 0;
        // ARDANIS_SCANNER_RUNS=20000 for a longer search.
        const int anzahlLaeufe = std::getenv("ARDANIS_SCANNER_RUNS") ? std::atoi(std::getenv("ARDANIS_SCANNER_RUNS")) : 60;
        for (int lauf = 0; lauf < anzahlLaeufe; ++lauf, ++laeufe) {
            const Gesendet g = senden(1500, f.erweitert, f.k, f.signal);
            // Five faults, at least 40 frames apart.
            std::vector<Stoerung> st;
            for (int j = 0; j < 5; ++j) {
                const std::size_t frame = std::size_t(100 + j * 250 + int(zufall() % 150));
                st.push_back({g.beginn[frame] + zufall() % 6, int(zufall() % 3), 1 + int(zufall() % 40)});
            }
            std::vector<std::uint8_t> strom;
            std::size_t pos = 0;
            for (const Stoerung& s : st) {
                strom.insert(strom.end(), g.bytes.begin() + std::ptrdiff_t(pos), g.bytes.begin() + std::ptrdiff_t(s.ort));
                pos = s.ort;
                if (s.art == 0) {
                    pos += std::size_t(s.anzahl);
                } else if (s.art == 1) {
                    for (int i = 0; i < s.anzahl; ++i)
                        strom.push_back(std::uint8_t(zufall()));
                } else {
                    // One to three bits in one byte: a check byte catches them.
                    strom.push_back(std::uint8_t(g.bytes[pos] ^ (1u << (zufall() % 8)) ^ (s.anzahl % 3 ? 0 : 0x81)));
                    ++pos;
                }
            }
            strom.insert(strom.end(), g.bytes.begin() + std::ptrdiff_t(pos), g.bytes.end());

            const Empfangen e = lesen(strom, f.erweitert ? 2 : 1, zufall);
            if (std::getenv("ARDANIS_TEST_DEBUG"))
                for (const Stoerung& s : st)
                    std::fprintf(stderr, "%s %d: fault %d x%d at frame %zu+%zu\n", f.name, lauf, s.art, s.anzahl, s.ort / 6, s.ort % 6);
            // Each value handed out is the next sent frame with that value.
            std::size_t i = 0;
            int falsch = 0;
            std::vector<bool> erhalten(g.werte.size(), false);
            for (const auto& w : e.werte) {
                std::size_t j = i;
                while (j < g.werte.size() && g.werte[j] != w)
                    ++j;
                if (j == g.werte.size()) {
                    if (falsch < 5 && std::getenv("ARDANIS_TEST_DEBUG"))
                        std::fprintf(stderr, "wrong %.1f after true %zu (%.1f)\n", w[0], i, i > 0 ? g.werte[i - 1][0] : 0.0);
                    ++falsch;
                    continue;
                }
                erhalten[j] = true;
                i = j + 1;
            }
            ASSERT_EQ(falsch, 0) << f.name << " run " << lauf;
            if (eindeutig) {
                const auto rahmenBei = [&](std::size_t ort) {
                    return std::size_t(std::upper_bound(g.beginn.begin(), g.beginn.end(), ort) - g.beginn.begin()) - 1;
                };
                std::vector<long> extra(st.size(), 0);
                for (std::size_t j = 0; j < g.werte.size(); ++j) {
                    if (erhalten[j])
                        continue;
                    bool beruehrt = false;
                    std::size_t fehler = 0;
                    for (std::size_t n = 0; n < st.size(); ++n) {
                        const std::size_t von = rahmenBei(st[n].ort);
                        const std::size_t bis = rahmenBei(st[n].ort + (st[n].art == 0 ? std::size_t(st[n].anzahl) - 1 : 0));
                        beruehrt = beruehrt || (j >= von && j <= bis);
                        if (von <= j)
                            fehler = n;
                    }
                    if (!beruehrt)
                        ++extra[fehler];
                }
                mehrAlsBeruehrt = std::max(mehrAlsBeruehrt, *std::max_element(extra.begin(), extra.end()));
            }
            verloren += int(g.werte.size() - e.werte.size());
            gestoert += e.beschaedigt + e.uebersprungen;
        }
        // Each fault costs the frames it touched and a few more at most (a
        // drop of 40 bytes touches 8 plain frames or 2 extended ones).
        EXPECT_LE(verloren, laeufe * 5 * (f.erweitert ? 3 : 10)) << f.name;
        EXPECT_LE(mehrAlsBeruehrt, 10) << f.name;
        if (std::getenv("ARDANIS_TEST_DEBUG"))
            std::fprintf(stderr, "%s: %d frames lost in %d runs of 5 faults, at most %ld untouched after one fault\n", f.name,
                         verloren, laeufe, mehrAlsBeruehrt);
        EXPECT_GT(gestoert, 0) << f.name;
    }
}

TEST(RahmenSuche, HalfAFrameLostInAStreamWhoseShiftedWordsLookRight)
{
    // 97000 Pa: the low half of each word starts like a decimals code, so
    // after three lost bytes both alignments pass every check byte.
    const Gesendet g = senden(200, false, 0, [](int i, int) { return 97000.0 + (i % 3); });
    std::mt19937 zufall(7);
    for (std::size_t versatz : {3u, 9u, 15u}) {
        std::vector<std::uint8_t> strom(g.bytes.begin(), g.bytes.begin() + std::ptrdiff_t(g.beginn[50] + 3));
        strom.insert(strom.end(), g.bytes.begin() + std::ptrdiff_t(g.beginn[50] + 3 + versatz), g.bytes.end());
        const Empfangen e = lesen(strom, 1, zufall);
        for (const auto& w : e.werte)
            EXPECT_GE(w[0], 97000.0) << versatz;
        for (const auto& w : e.werte)
            EXPECT_LE(w[0], 97002.0) << versatz;
        EXPECT_GE(e.werte.size(), 200u - versatz / 6 - 3) << versatz;
    }
}

TEST(RahmenSuche, IsolatedFramesAndTheirFaultsAtSilence)
{
    RahmenSuche s;
    std::uint8_t b[30];
    std::uint32_t wort = 0;
    wertKodieren(1013.2, 1, &wort);
    const auto r = rahmen(wort);
    // A single frame is taken once the line is silent.
    s.hinzufuegen(r.data(), 6, 0);
    EXPECT_EQ(s.entscheiden(1, false).art, Art::MehrBytes);
    auto d = s.entscheiden(1, true);
    ASSERT_EQ(d.art, Art::Rahmen);
    s.nehmen(d, 1, b);
    // A damaged frame in step: one damaged frame.
    auto kaputt = r;
    kaputt[4] ^= 0x10;
    s.hinzufuegen(kaputt.data(), 6, 1);
    d = s.entscheiden(1, true);
    EXPECT_EQ(d.art, Art::Beschaedigt);
    EXPECT_EQ(d.laenge, 6u);
    s.nehmen(d, 1, b);
    // Five bytes: given up.
    s.hinzufuegen(r.data(), 5, 2);
    d = s.entscheiden(1, true);
    EXPECT_EQ(d.art, Art::Uebersprungen);
    s.nehmen(d, 1, b);
    EXPECT_EQ(s.entscheiden(1, true).art, Art::Leer);
    // The header of an extended frame whose rest never comes.
    std::uint32_t m = 0;
    sonderKodieren(kMarkerErweitert, &m);
    const auto e = erweiterterRahmen({m, m, m, m});
    s.hinzufuegen(e.data(), 20, 3);
    EXPECT_EQ(s.entscheiden(2, false).art, Art::MehrBytes);
    d = s.entscheiden(2, true);
    EXPECT_EQ(d.art, Art::Uebersprungen);
    EXPECT_TRUE(d.erweiterungAbgebrochen);
}

TEST(RahmenSuche, ArrivalOfTheReadThatCompletedTheFrame)
{
    RahmenSuche s;
    std::uint32_t wort = 0;
    wertKodieren(5.0, 0, &wort);
    const auto r = rahmen(wort);
    std::vector<std::uint8_t> zwei(r.begin(), r.end());
    zwei.insert(zwei.end(), r.begin(), r.end());
    s.hinzufuegen(zwei.data(), 4, 1.0);
    s.hinzufuegen(zwei.data() + 4, 8, 2.0);
    std::uint8_t b[30];
    auto d = s.entscheiden(1, true);
    ASSERT_EQ(d.art, Art::Rahmen);
    s.nehmen(d, 1, b);
    EXPECT_EQ(s.ankunft(), 2.0);
    EXPECT_EQ(s.stoss(), 8u);
    EXPECT_EQ(s.uebersprungen(), 0u);
}
