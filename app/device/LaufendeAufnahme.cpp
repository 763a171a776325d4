#include "LaufendeAufnahme.h"

#include "AdapterGeraet.h"
#include "KOMNET_Deklarationen.h"
#include "LinkFormat.h"
#include "TAVRO_Deklarationen.h"

namespace ardanis {

namespace {

using Uhr = std::chrono::steady_clock;
namespace le = link::ergebnis;

// After the stop command the adapter sends its end marker within a cycle;
// the line is drained until it has come and the line stays silent for one
// read (350 ms), or this long in all.
constexpr auto kAuslaufen = std::chrono::seconds(12);
// Frames still coming this long after the command: it is sent again.
constexpr auto kNochmal = std::chrono::seconds(3);

} // namespace

LaufendeAufnahme laufendeAufnahmeStoppen(int16_t port, std::chrono::milliseconds horchen)
{
    LaufendeAufnahme e;
    if (!linkBibliothekLaden() || TAVRO_OpenCom(port) < 0) {
        TAVRO_CloseCom();
        return e;
    }
    double v[5] = {};
    int32_t d = 0;
    // Plain frames in either mode: an extended frame reads as its header and
    // its words one after the other.
    const auto bis = Uhr::now() + horchen;
    while (Uhr::now() < bis) {
        const int16_t r = TAVRO_Transmit(1, v, d);
        if (r == le::Ok || r == le::Sonderwert) {
            e.gefunden = true;
            break;
        }
    }
    if (e.gefunden && TAVRO_Transmit(3, v, d) == le::Ok) {
        const auto ende = Uhr::now() + kAuslaufen;
        auto nochmal = Uhr::now() + kNochmal;
        bool endeGesehen = false;
        while (Uhr::now() < ende) {
            const int16_t r = TAVRO_Transmit(1, v, d);
            if (r == le::Sonderwert && v[0] == link::kMarkerEnde) {
                endeGesehen = true;
            } else if (r == le::KeineDaten && endeGesehen) {
                break;
            } else if (!endeGesehen && Uhr::now() > nochmal) {
                // No end marker long after the command: it was lost on the line.
                TAVRO_Transmit(3, v, d);
                nochmal = Uhr::now() + kNochmal;
            }
        }
    }
    TAVRO_CloseCom();
    return e;
}

Suchantwort adapterFragen(int16_t port)
{
    Suchantwort a;
    double w = 0;
    const auto fragen = [&] {
        a.id = 0;
        a.ergebnis = KNTransmit(1, 12, w, a.id);
        a.adapter = a.ergebnis != -23 && a.ergebnis != -22 && istAdapter(a.id);
    };
    fragen();
    if (a.adapter)
        return a;
    KNCloseCom();
    const LaufendeAufnahme l = laufendeAufnahmeStoppen(port);
    a.aufnahmeGestoppt = l.gefunden;
    a.oeffnen = SchnittstelleOeffnen(port);
    if (a.oeffnen < 0)
        return a;
    if (l.gefunden)
        fragen();
    return a;
}

} // namespace ardanis
