// libFuzzer target: bytes from the line into the answer and request scanners,
// and every request found into the simulated adapter.

#include "Adapter.h"
#include "Protokoll.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t n)
{
    using namespace ardanis;
    const std::span<const std::uint8_t> eingabe(daten, n);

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
