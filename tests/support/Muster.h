#pragma once
// The simulator's counting pattern (--test-pattern): record i holds
// (4i + c) / 10 in channel c, so every value tells the index it belongs to.
// Checks that a received recording keeps each value at its true index.

#include "Datensatz.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ardanis::test {

inline double musterWert(long i, int c)
{
    return double((i * 4 + c) % 10000000) / 10.0;
}

// Values of channel `kanal` that are not the pattern's at their index.
inline long abweichungenVomMuster(const Datensatz& d, int kanal)
{
    long falsch = 0;
    for (long q = 0; q < d.Datensaetze; ++q)
        falsch += d.Werte[std::size_t(kanal)][std::size_t(q)] != musterWert(q, kanal);
    return falsch;
}

struct Zeitpruefung {
    long falscheZeit = 0; // records holding a value more than two cycles off its index
    long fremd = 0;       // values that are none of the pattern's
    long werte = 0;       // records holding values
    long gefuellt = 0;    // records filled with the missing-value marker
};

// Fast mode: the values are in channel 0; slow mode: in all four, each
// belonging to its own cycle (a frame whose middle was lost may carry values
// of the next one in the right channels).
inline Zeitpruefung zeitenPruefen(const Datensatz& d, bool schnell)
{
    Zeitpruefung p;
    for (long q = 0; q < d.Datensaetze; ++q) {
        const double v0 = d.Werte[0][std::size_t(q)];
        if (v0 == kFehlwert) {
            ++p.gefuellt;
            continue;
        }
        ++p.werte;
        bool fremd = false, falscheZeit = false;
        for (int c = 0; c < (schnell ? 1 : 4); ++c) {
            const double v = d.Werte[std::size_t(c)][std::size_t(q)];
            const long j = std::lround((v * 10 - c) / 4);
            fremd = fremd || v != musterWert(j, c);
            falscheZeit = falscheZeit || std::abs(q - j) > 2;
        }
        p.fremd += fremd;
        p.falscheZeit += falscheZeit;
        if ((fremd || falscheZeit) && std::getenv("ARDANIS_TEST_DEBUG") && p.fremd + p.falscheZeit < 8)
            std::fprintf(stderr, "record %ld: %g %g %g %g\n", q, v0, d.Werte[1][std::size_t(q)], d.Werte[2][std::size_t(q)],
                         d.Werte[3][std::size_t(q)]);
    }
    return p;
}

} // namespace ardanis::test
