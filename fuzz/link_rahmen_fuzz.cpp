// libFuzzer target: bytes as they come off the fast link, cut into 6-byte
// frames and 24-byte extensions and decoded the way the receiver does, and
// any text through the checksum.

#include "LinkFormat.h"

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
    return 0;
}
