#pragma once
// What a simulated adapter measures during a recording. Beside the pressure
// model and the counting pattern, signals that jump the way measuring lines
// do: white noise, level steps, a large sine and full-range random words
// with random decimals. Each value is a pure function of the signal, a seed,
// the sample's index and the channel, so a test can tell for every record of
// a received recording which value belongs at its index.

#include <cstdint>
#include <string>

namespace ardanis::sim {

enum class Signal {
    Druck,    // the pressure model with the adapter's corrections
    Zaehler,  // counting values: (4i + c) / 10^decimals
    Rauschen, // white noise of +-30 % around 1013.250 (3 decimals)
    Stufen,   // levels between 50 and 9000 held for 16 to 271 samples, small noise (1 decimal)
    Sinus,    // 1000 +- 500 with a period of 36.7 samples (4 decimals)
    Zufall,   // every word the adapter may send as a measured value, random decimals 0..5
};

// Names on the command line: pressure, pattern, noise, steps, sine, random.
bool signalLesen(const std::string& name, Signal* s);
const char* signalName(Signal s);
// A signal whose values do not depend on the adapter's settings.
inline bool lebhaft(Signal s) { return s != Signal::Druck && s != Signal::Zaehler; }

struct Probe {
    double wert = 0;
    int dezimalen = 0;
};

// Channel c (0 measured, 1 average, 2 min peak, 3 max peak) of sample i of a
// lively signal; rounded to its decimals so that it travels unchanged.
Probe signalWert(Signal s, std::uint32_t saat, long i, int c);

} // namespace ardanis::sim
