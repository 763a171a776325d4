// libFuzzer target: bytes from the line into the answer and request scanners,
// and every request found into the simulated adapter.

#include "Adapter.h"
#include "Protokoll.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t n)
{
    using namespace ardanis;
    // The input describes a byte stream: a byte below 0xF0 stands for itself;
    // 0xF0 and 0xF1 take the next 18 bytes as the fields of a valid request
    // or answer frame, so that frames with correct check bytes, whole or
    // damaged by what follows, are common.
    std::vector<std::uint8_t> strom;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = daten[i];
        if ((b == 0xF0 || b == 0xF1) && i + 18 < n) {
            const std::uint8_t* f = daten + i + 1;
            const auto i16 = [&](int o) { return int16_t(f[o] | (f[o + 1] << 8)); };
            int32_t nr = int32_t(uint32_t(f[10]) | uint32_t(f[11]) << 8 | uint32_t(f[12]) << 16 | uint32_t(f[13]) << 24);
            double wert = 0;
            std::memcpy(&wert, f + 2, sizeof wert);
            if (b == 0xF0) {
                const auto r = bus::kodieren(bus::Anfrage {int16_t(f[0] % 8), i16(14), i16(16), wert, nr});
                strom.insert(strom.end(), r.begin(), r.end());
            } else {
                const auto r = bus::kodieren(bus::Antwort {int16_t(f[0] % 8), i16(14), i16(16), 0, wert, nr});
                strom.insert(strom.end(), r.begin(), r.end());
            }
            i += 18;
        } else {
            strom.push_back(b);
        }
    }
    n = strom.size();
    const std::span<const std::uint8_t> eingabe(strom.data(), n);

    bus::AntwortScanner antworten;
    bus::AnfrageScanner anfragen;
    static sim::Adapter adapter;
    adapter.setZeitquelle([] { return 1000.0; });

    // Feed in uneven pieces so that frames split across reads.
    std::size_t pos = 0;
    std::size_t stueck = 1;
    while (pos < n) {
        const std::size_t k = std::min(stueck, n - pos);
        antworten.hinzufuegen(eingabe.subspan(pos, k));
        anfragen.hinzufuegen(eingabe.subspan(pos, k));
        while (antworten.naechster()) {
        }
        while (const auto a = anfragen.naechster())
            adapter.beantworten(*a);
        pos += k;
        stueck = stueck % 29 + 1;
    }
    if (antworten.gepuffert() > bus::kAntwortLaenge * 4 || anfragen.gepuffert() > bus::kAnfrageLaenge * 4)
        __builtin_trap();
    return 0;
}
