// libFuzzer target: bytes as they come off the fast link, cut into 6-byte
// frames and 24-byte extensions and decoded the way the receiver does, the
// same bytes through the frame scanner in pieces, and any text through the
// checksum. Then the input as the words of a clean line: whatever values the
// adapter sends (the fuzzer chooses them, decimals included), every frame
// comes out of the scanner, in order and unchanged.

#include "LinkFormat.h"
#include "RahmenSuche.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A word the adapter may send as a measured value, from four input bytes.
std::uint32_t messwort(const std::uint8_t* b)
{
    std::uint32_t r = 0;
    std::memcpy(&r, b, 4);
    const std::uint32_t e = 15 + (r >> 27) % 6;
    r &= (1u << 27) - 1;
    if (r >= 133554432u) // the special range: not a measured value
        r -= 663296u;
    return (e << 27) | r;
}

void saubereLeitung(const std::uint8_t* daten, std::size_t n)
{
    using namespace ardanis::link;
    if (n < 3)
        return;
    const bool erweitert = daten[0] & 1;
    const std::size_t stueck = 1 + daten[1] % 97;
    daten += 2;
    n -= 2;
    std::vector<std::uint8_t> strom;
    std::vector<std::array<std::uint8_t, 30>> gesendet;
    for (std::size_t i = 0; i + (erweitert ? 16 : 4) <= n && gesendet.size() < 2000;) {
        std::array<std::uint8_t, 30> r {};
        if (erweitert) {
            const auto e = erweiterterRahmen({messwort(daten + i), messwort(daten + i + 4), messwort(daten + i + 8),
                                              messwort(daten + i + 12)});
            std::copy(e.begin(), e.end(), r.begin());
            strom.insert(strom.end(), e.begin(), e.end());
            i += 16;
        } else {
            const auto e = rahmen(messwort(daten + i));
            std::copy(e.begin(), e.end(), r.begin());
            strom.insert(strom.end(), e.begin(), e.end());
            i += 4;
        }
        gesendet.push_back(r);
    }
    const int modus = erweitert ? 2 : 1;
    const std::size_t laenge = erweitert ? 30 : 6;
    RahmenSuche s;
    std::size_t gelesen = 0, naechster = 0;
    for (int schritte = 0; schritte < 200000; ++schritte) {
        const bool still = gelesen >= strom.size();
        const RahmenSuche::Entscheidung e = s.entscheiden(modus, still);
        if (e.art == RahmenSuche::Art::Leer)
            break;
        if (e.art == RahmenSuche::Art::MehrBytes) {
            const std::size_t m = std::min(stueck, strom.size() - gelesen);
            s.hinzufuegen(strom.data() + gelesen, m, double(gelesen));
            gelesen += m;
            continue;
        }
        std::uint8_t b[30] = {};
        s.nehmen(e, modus, b);
        // A clean line: nothing given up, each frame the next one sent.
        if (e.art != RahmenSuche::Art::Rahmen || e.laenge != laenge || naechster >= gesendet.size()
            || std::memcmp(b, gesendet[naechster].data(), laenge) != 0)
            __builtin_trap();
        ++naechster;
    }
    if (naechster != gesendet.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t n)
{
    saubereLeitung(daten, n);
    using namespace ardanis::link;
    checksumme(reinterpret_cast<const char*>(daten), int32_t(n));
    std::size_t pos = 0;
    while (pos + 6 <= n) {
        std::uint8_t b[30] = {};
        for (int i = 0; i < 6; ++i)
            b[i] = daten[pos + std::size_t(i)];
        pos += 6;
        crc(b[3], b[4]);
        b[0] = std::uint8_t(~b[0]);
        b[3] = std::uint8_t(~b[3]);
        double wert = 0;
        int32_t k = 0;
        const int16_t r = wortDekodieren(wortAus(b, b + 3), &wert, &k);
        if (r == ergebnis::Sonderwert && wert == kMarkerErweitert && pos + 24 <= n) {
            for (int i = 0; i < 24; ++i)
                b[6 + i] = daten[pos + std::size_t(i)];
            pos += 24;
            for (int g = 0; g < 4; ++g) {
                std::uint8_t* a = b + 6 + 6 * g;
                a[0] = std::uint8_t(~a[0]);
                a[3] = std::uint8_t(~a[3]);
                wortDekodieren(wortAus(a, a + 3), &wert, &k);
            }
        }
        if (k < -15 || k > 16)
            __builtin_trap();
    }

    // The scanner: the first byte chooses the mode, the next the size of the
    // pieces the line delivers. Every decision takes bytes or waits for
    // more; a frame handed out has right check bytes.
    if (n < 2)
        return 0;
    const int modus = daten[0] % 3;
    const std::size_t stueck = 1 + daten[1] % 64;
    RahmenSuche s;
    std::size_t gelesen = 2;
    for (int schritte = 0; schritte < 100000; ++schritte) {
        const bool still = gelesen >= n;
        const RahmenSuche::Entscheidung e = s.entscheiden(modus, still);
        if (e.art == RahmenSuche::Art::Leer)
            return 0;
        if (e.art == RahmenSuche::Art::MehrBytes) {
            if (still)
                __builtin_trap(); // silence must decide
            const std::size_t m = std::min(stueck, n - gelesen);
            s.hinzufuegen(daten + gelesen, m, double(gelesen));
            gelesen += m;
            continue;
        }
        if (e.laenge == 0 || e.laenge > s.vorrat())
            __builtin_trap();
        std::uint8_t b[30] = {};
        s.nehmen(e, modus, b);
        if (e.art == RahmenSuche::Art::Rahmen) {
            if (e.laenge != 6 && e.laenge != 30)
                __builtin_trap();
            for (std::size_t g = 0; g < e.laenge; g += 3)
                if (crc(b[g], b[g + 1]) != b[g + 2])
                    __builtin_trap();
        }
    }
    __builtin_trap(); // no end
}
