// libFuzzer target: bytes as they come off the fast link, cut into 6-byte
// frames and 24-byte extensions and decoded the way the receiver does, the
// same bytes through the frame scanner in pieces, and any text through the
// checksum.

#include "LinkFormat.h"
#include "RahmenSuche.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t n)
{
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
