// The frame scanner against streams that lose, gain and damage bytes, with
// signals that jump as measuring lines do beside smooth ones: on a clean line
// every frame comes out; with faults, every frame handed out is a frame the
// adapter sent, in the order sent, and only the frames the damaged bytes
// touched are lost, and at most one on each side.

#include "LinkFormat.h"
#include "RahmenSuche.h"
#include "Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

using namespace ardanis::link;
using Art = RahmenSuche::Art;
namespace sim = ardanis::sim;

namespace {

struct Probe {
    double wert;
    int k;
};

struct Gesendet {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> beginn; // offset of frame i
    std::vector<std::array<double, 5>> werte;
};

// n frames of one value each (fast mode) or extended frames of four values
// (slow mode), the values from `signal(i, channel)`.
Gesendet senden(int n, bool erweitert, const std::function<Probe(int, int)>& signal)
{
    Gesendet g;
    for (int i = 0; i < n; ++i) {
        g.beginn.push_back(g.bytes.size());
        std::array<double, 5> w {};
        if (erweitert) {
            std::array<std::uint32_t, 4> worte {};
            for (int c = 0; c < 4; ++c) {
                const Probe pr = signal(i, c);
                w[std::size_t(c + 1)] = pr.wert;
                EXPECT_TRUE(wertKodieren(pr.wert, pr.k, &worte[std::size_t(c)]));
            }
            w[0] = kMarkerErweitert;
            const auto r = erweiterterRahmen(worte);
            g.bytes.insert(g.bytes.end(), r.begin(), r.end());
        } else {
            std::uint32_t wort = 0;
            const Probe pr = signal(i, 0);
            w[0] = pr.wert;
            EXPECT_TRUE(wertKodieren(pr.wert, pr.k, &wort));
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

// Feeds the stream in pieces (of random size, or as given: one frame each,
// as a host that keeps up reads them) and takes everything the scanner hands
// out.
Empfangen lesen(const std::vector<std::uint8_t>& strom, int modus, std::mt19937& zufall,
                const std::vector<std::size_t>& stuecke = {})
{
    std::size_t naechstes = 0;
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
            const std::size_t n =
                std::min(naechstes < stuecke.size() ? stuecke[naechstes++] : stueck(zufall), strom.size() - pos);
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

struct Signal {
    const char* name;
    std::function<Probe(int, int)> wert;
    bool eindeutig = true; // a value tells its frame among its neighbours
};

Signal lebhaftesSignal(sim::Signal s)
{
    return {sim::signalName(s), [s](int i, int c) {
                const sim::Probe p = sim::signalWert(s, 7, i, c);
                return Probe {p.wert, p.dezimalen};
            }};
}

// Smooth signals (a counting pattern; a pressure in Pa near 970 hPa, where
// half-shifted words look like values too; a pressure in hPa) and lively
// ones (noise, level steps, a large sine, random words with random decimals).
std::vector<Signal> signale()
{
    return {
        {"pattern", [](int i, int c) { return Probe {(i * 4 + c) / 10.0, 1}; }},
        {"pascal", [](int i, int) { return Probe {96400.0 + (i * 7) % 1200, 0}; }},
        {"hpa", [](int i, int) { return Probe {std::nearbyint(10 * (1013.2 + 3 * std::sin(i / 50.0))) / 10, 1}; }, false},
        lebhaftesSignal(sim::Signal::Rauschen),
        {"steps", lebhaftesSignal(sim::Signal::Stufen).wert, false},
        lebhaftesSignal(sim::Signal::Sinus),
        lebhaftesSignal(sim::Signal::Zufall),
    };
}

// Matches what came against what was sent: each value handed out must be a
// sent frame after the last one matched (within a few frames of where the
// stream stands, so that a repeated value cannot hide a wrong one).
struct Abgleich {
    int falsch = 0;
    std::vector<bool> erhalten;
};

Abgleich abgleichen(const Gesendet& g, const Empfangen& e)
{
    Abgleich a;
    a.erhalten.assign(g.werte.size(), false);
    std::size_t i = 0;
    for (const auto& w : e.werte) {
        std::size_t j = i;
        while (j < g.werte.size() && j < i + 64 && g.werte[j] != w)
            ++j;
        if (j == g.werte.size() || j == i + 64) {
            if (a.falsch < 5 && std::getenv("ARDANIS_TEST_DEBUG"))
                std::fprintf(stderr, "wrong %.6g after true %zu (%.6g)\n", w[0], i, i > 0 ? g.werte[i - 1][0] : 0.0);
            ++a.falsch;
            continue;
        }
        a.erhalten[j] = true;
        i = j + 1;
    }
    return a;
}

int umgebungszahl(const char* name, int vorgabe)
{
    const char* t = std::getenv(name);
    return t ? std::atoi(t) : vorgabe;
}

} // namespace

TEST(RahmenSuche, EveryFrameOfACleanLineWhateverTheSignal)
{
    std::mt19937 zufall(20261214);
    for (const Signal& sig : signale()) {
        for (const bool erweitert : {false, true}) {
            const Gesendet g = senden(3000, erweitert, sig.wert);
            for (const bool rahmenweise : {false, true}) {
                const std::vector<std::size_t> stuecke(rahmenweise ? g.werte.size() : 0, erweitert ? 30 : 6);
                const Empfangen e = lesen(g.bytes, erweitert ? 2 : 1, zufall, stuecke);
                EXPECT_EQ(e.werte.size(), g.werte.size()) << sig.name << (erweitert ? " slow" : " fast");
                EXPECT_TRUE(e.werte == g.werte) << sig.name << (erweitert ? " slow" : " fast");
                EXPECT_EQ(e.beschaedigt + e.uebersprungen, 0) << sig.name;
            }
        }
    }
}

TEST(RahmenSuche, TwoFramesReadAByteAtATimeComeOutAtSilence)
{
    // Found by the fuzz target: with the window not full at silence, the
    // other alignment had no frame yet and the scanner waited for bytes that
    // never came instead of deciding.
    const std::vector<std::uint8_t> strom = {0x87, 0x00, 0x22, 0xff, 0x00, 0x28, 0x7d, 0x00, 0xb4, 0xff, 0x00, 0x28};
    std::mt19937 zufall(1);
    const Empfangen e = lesen(strom, 1, zufall, std::vector<std::size_t>(strom.size(), 1));
    EXPECT_EQ(e.werte.size(), 2u);
    EXPECT_EQ(e.beschaedigt + e.uebersprungen, 0);
}

TEST(RahmenSuche, FaultsCostOnlyTheFramesTheyTouchAndNoValueIsMadeUp)
{
    // Kinds of damage: bytes dropped, random bytes inserted, bits flipped in
    // one byte, half a frame lost (three bytes at a group's start: every
    // check byte still right), a whole frame lost.
    // ARDANIS_SCANNER_RUNS=2000 for a longer search (the default runs 2 x 7 x
    // 40 streams of 5 faults each).
    const int laeufe = umgebungszahl("ARDANIS_SCANNER_RUNS", 40);
    std::mt19937 zufall(20261213);
    long faelle = 0, verlorenGesamt = 0, gestoertGesamt = 0;
    for (const Signal& sig : signale()) {
        for (const bool erweitert : {false, true}) {
            const std::size_t laenge = erweitert ? 30 : 6;
            long verloren = 0, mehrAlsNachbarn = 0, weitHalb = 0;
            int falsch = 0, gestoert = 0;
            for (int lauf = 0; lauf < laeufe; ++lauf) {
                const Gesendet g = senden(1500, erweitert, sig.wert);
                std::vector<Stoerung> st;
                for (int j = 0; j < 5; ++j) {
                    const std::size_t frame = std::size_t(100 + j * 250 + int(zufall() % 150));
                    const int art = int(zufall() % 5);
                    Stoerung s {g.beginn[frame] + zufall() % laenge, art, 1 + int(zufall() % 40)};
                    // Bytes lost in whole frames leave the stream in step; where
                    // the bytes on both sides of the cut agree, the frame there
                    // holds bytes of two frames and every check byte is right.
                    // No scanner can see that (the cycle logic does, by time),
                    // so such losses are left to the kinds below.
                    if (art == 0 && std::size_t(s.anzahl) % laenge == 0)
                        ++s.anzahl;
                    if (art == 3) { // half a frame: three bytes at a group boundary
                        s = {g.beginn[frame] + 3 * (zufall() % (laenge / 3)), 0, 3};
                    } else if (art == 4) { // a whole frame
                        s = {g.beginn[frame], 0, int(laenge)};
                    }
                    st.push_back(s);
                }
                // The stream as received, and for a host that reads frame by
                // frame the pieces it reads: the bytes of one sent frame each.
                std::vector<std::uint8_t> strom;
                std::vector<std::size_t> stuecke;
                std::size_t pos = 0, naechsterRahmen = 0, stueckBeginn = 0;
                const auto kopieren = [&](std::size_t bis) {
                    for (; pos < bis; ++pos) {
                        while (naechsterRahmen < g.beginn.size() && g.beginn[naechsterRahmen] < pos)
                            ++naechsterRahmen;
                        if (naechsterRahmen < g.beginn.size() && g.beginn[naechsterRahmen] == pos && strom.size() > stueckBeginn) {
                            stuecke.push_back(strom.size() - stueckBeginn);
                            stueckBeginn = strom.size();
                        }
                        strom.push_back(g.bytes[pos]);
                    }
                };
                for (const Stoerung& s : st) {
                    kopieren(s.ort);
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
                kopieren(g.bytes.size());
                stuecke.push_back(strom.size() - stueckBeginn);

                const Empfangen e = lesen(strom, erweitert ? 2 : 1, zufall, lauf % 2 ? stuecke : std::vector<std::size_t> {});
                const Abgleich a = abgleichen(g, e);
                if (a.falsch && std::getenv("ARDANIS_TEST_DEBUG"))
                    for (const Stoerung& s : st)
                        std::fprintf(stderr, "%s %d: fault %d x%d at frame %zu+%zu\n", sig.name, lauf, s.art, s.anzahl,
                                     s.ort / laenge, s.ort % laenge);
                falsch += a.falsch;
                // Frames lost that no fault touched and that are no direct
                // neighbour of a touched one.
                const auto rahmenBei = [&](std::size_t ort) {
                    return std::size_t(std::upper_bound(g.beginn.begin(), g.beginn.end(), ort) - g.beginn.begin()) - 1;
                };
                for (std::size_t j = 0; sig.eindeutig && j < g.werte.size(); ++j) {
                    if (a.erhalten[j])
                        continue;
                    bool nah = false;
                    for (const Stoerung& s : st) {
                        const std::size_t von = rahmenBei(s.ort);
                        const std::size_t bis = rahmenBei(s.ort + (s.art == 0 ? std::size_t(s.anzahl) - 1 : 0));
                        // An odd number of groups lost in fast mode (at a group's
                        // start, or inside one whose bytes on both sides of the
                        // cut agree) shifts the stream by half a frame with every
                        // check byte right: with lively words every place of the
                        // loss between the last word refused on each side is as
                        // likely as the next, and the frames in question go.
                        const bool halb = !erweitert && s.art == 0 && s.anzahl % 3 == 0 && (s.anzahl / 3) % 2 == 1;
                        const std::size_t weite = halb ? RahmenSuche::kFenster : 1;
                        const bool hier = j + weite >= von && j <= bis + weite;
                        nah = nah || hier;
                        weitHalb += hier && halb && (j + 1 < von || j > bis + 1);
                    }
                    if (!nah) {
                        if (mehrAlsNachbarn < 5 && std::getenv("ARDANIS_TEST_DEBUG"))
                            std::fprintf(stderr, "%s %d: frame %zu lost far from any fault\n", sig.name, lauf, j);
                        ++mehrAlsNachbarn;
                    }
                }
                verloren += long(g.werte.size() - e.werte.size());
                gestoert += e.beschaedigt + e.uebersprungen;
                faelle += 5;
            }
            const std::string name = std::string(sig.name) + (erweitert ? " slow" : " fast");
            EXPECT_EQ(falsch, 0) << name;
            EXPECT_EQ(mehrAlsNachbarn, 0) << name;
            EXPECT_GT(gestoert, 0) << name;
            verlorenGesamt += verloren;
            gestoertGesamt += gestoert;
            if (std::getenv("ARDANIS_TEST_DEBUG"))
                std::fprintf(stderr, "%s: %ld frames lost in %d runs of 5 faults, %ld far from a fault, %ld near a half-frame loss, %d wrong\n",
                             name.c_str(), verloren, laeufe, mehrAlsNachbarn, weitHalb, falsch);
        }
    }
    if (std::getenv("ARDANIS_TEST_DEBUG"))
        std::fprintf(stderr, "%ld faults, %ld frames lost, %ld decisions giving bytes up\n", faelle, verlorenGesamt, gestoertGesamt);
}

TEST(RahmenSuche, HalfAFrameLostInAStreamWhoseShiftedWordsLookRight)
{
    // 97000 Pa: the low half of each word starts like a decimals code, so
    // after three lost bytes both alignments pass every check byte.
    const Gesendet g = senden(200, false, [](int i, int) { return Probe {97000.0 + (i % 3), 0}; });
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
