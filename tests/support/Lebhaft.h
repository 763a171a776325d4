#pragma once
// The simulator's lively signals (--signal noise|steps|sine|random) in a
// received recording: record i must hold the values of sample i, or the
// missing-value marker where cycles were filled.

#include "Datensatz.h"
#include "Signal.h"

#include <cstdio>
#include <cstdlib>

namespace ardanis::test {

struct SignalPruefung {
    long richtig = 0;  // records holding the values of their index
    long gefuellt = 0; // records filled with the missing-value marker
    long falsch = 0;   // records holding anything else
};

// Fast mode: the values are in channel `kanal`; slow mode: in all four.
inline SignalPruefung signalPruefen(const Datensatz& d, sim::Signal s, std::uint32_t saat, bool schnell, int kanal = 0)
{
    SignalPruefung p;
    for (long q = 0; q < d.Datensaetze; ++q) {
        if (d.Werte[std::size_t(schnell ? kanal : 0)][std::size_t(q)] == kFehlwert) {
            ++p.gefuellt;
            continue;
        }
        bool gleich = true;
        for (int c = schnell ? kanal : 0; c <= (schnell ? kanal : 3); ++c)
            gleich = gleich && d.Werte[std::size_t(c)][std::size_t(q)] == sim::signalWert(s, saat, q, c).wert;
        if (gleich) {
            ++p.richtig;
        } else {
            if (p.falsch < 5 && std::getenv("ARDANIS_TEST_DEBUG"))
                std::fprintf(stderr, "%s record %ld: %.10g, sample %ld is %.10g\n", sim::signalName(s), q,
                             d.Werte[std::size_t(schnell ? kanal : 0)][std::size_t(q)], q,
                             sim::signalWert(s, saat, q, schnell ? kanal : 0).wert);
            ++p.falsch;
        }
    }
    return p;
}

} // namespace ardanis::test
