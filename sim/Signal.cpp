#include "Signal.h"

#include <cmath>
#include <numbers>

namespace ardanis::sim {

namespace {

std::uint64_t mischen(std::uint64_t x)
{
    // splitmix64 finaliser: neighbouring inputs give unrelated outputs.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t zufall(std::uint32_t saat, long i, int c, int strom)
{
    return mischen((std::uint64_t(saat) << 32) ^ mischen(std::uint64_t(i) * 8 + std::uint64_t(c) * 2 + std::uint64_t(strom)));
}

// Uniform in [0, 1).
double gleich(std::uint64_t z)
{
    return double(z >> 11) * 0x1.0p-53;
}

constexpr double kZehnHoch[] = {1, 10, 100, 1000, 10000, 100000};

double runden(double w, int k)
{
    return std::nearbyint(w * kZehnHoch[k]) / kZehnHoch[k];
}

// Start of the level that holds sample i, and its number: levels last 16 to
// 271 samples, each length drawn from the level's own number.
void stufe(std::uint32_t saat, long i, long* nummer)
{
    // Blocks of 4096 samples are cut into levels independently, so finding
    // the level of sample i costs at most one block.
    const long block = i / 4096;
    long beginn = block * 4096;
    long n = block * 4096;
    while (true) {
        const long laenge = 16 + long(zufall(saat, n, 7, 1) % 256);
        if (i < beginn + laenge || beginn + laenge >= (block + 1) * 4096) {
            *nummer = n;
            return;
        }
        beginn += laenge;
        ++n;
    }
}

} // namespace

bool signalLesen(const std::string& name, Signal* s)
{
    static const std::pair<const char*, Signal> namen[] = {
        {"pressure", Signal::Druck}, {"pattern", Signal::Zaehler}, {"noise", Signal::Rauschen},
        {"steps", Signal::Stufen},   {"sine", Signal::Sinus},      {"random", Signal::Zufall},
    };
    for (const auto& [n, sig] : namen) {
        if (name == n) {
            *s = sig;
            return true;
        }
    }
    return false;
}

const char* signalName(Signal s)
{
    switch (s) {
    case Signal::Druck: return "pressure";
    case Signal::Zaehler: return "pattern";
    case Signal::Rauschen: return "noise";
    case Signal::Stufen: return "steps";
    case Signal::Sinus: return "sine";
    case Signal::Zufall: return "random";
    }
    return "pressure";
}

Probe signalWert(Signal s, std::uint32_t saat, long i, int c)
{
    Probe p;
    switch (s) {
    case Signal::Rauschen:
        p.dezimalen = 3;
        p.wert = runden(1013.25 * (1.0 + 0.6 * (gleich(zufall(saat, i, c, 0)) - 0.5)), 3);
        break;
    case Signal::Stufen: {
        long nummer = 0;
        stufe(saat, i, &nummer);
        const double niveau = 50.0 + 8950.0 * gleich(zufall(saat, nummer, 6, 1));
        const double rauschen = 0.8 * (gleich(zufall(saat, i, c, 0)) - 0.5);
        const double versatz[] = {0.0, 0.1, -0.4, 0.4}; // average, min and max peak around the value
        p.dezimalen = 1;
        p.wert = runden(niveau + rauschen + versatz[c & 3], 1);
        break;
    }
    case Signal::Sinus:
        p.dezimalen = 4;
        p.wert = runden(1000.0 + 500.0 * std::sin(2 * std::numbers::pi * double(i) / 36.7 + 0.5 * c), 4);
        break;
    case Signal::Zufall: {
        // n from -33554432 to 100663295 without 32891136..33554431, whose
        // words would fall into the special range.
        const std::uint64_t z = zufall(saat, i, c, 0);
        constexpr long kUnten = -33554432, kLuecke = 32891136, kOben = 100663295;
        constexpr std::uint64_t kAnzahl = std::uint64_t(kOben - kUnten + 1 - (33554432 - kLuecke));
        long n = kUnten + long(z % kAnzahl);
        if (n >= kLuecke)
            n += 33554432 - kLuecke;
        p.dezimalen = int((z >> 40) % 6);
        p.wert = double(n) / kZehnHoch[p.dezimalen];
        break;
    }
    case Signal::Druck:
    case Signal::Zaehler:
        break;
    }
    return p;
}

} // namespace ardanis::sim
