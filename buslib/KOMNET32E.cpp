#include "KOMNET32E.h"

#include "Ergebnisse.h"
#include "Leitung.h"
#include "Ports.h"
#include "Protokoll.h"
#include "Texte.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

using namespace ardanis;
using namespace ardanis::bus;

namespace {

// Version 1.63.
constexpr int16_t kVersion = 0x0163;
constexpr std::size_t kTextPuffer = 256;
// Time for a whole answer to arrive after the request went out, before the
// additional delay of the port is added. At 4800 baud the answer itself
// takes about 46 ms.
constexpr std::chrono::milliseconds kAntwortFrist {300};

struct Zustand {
    std::mutex sperre;
    seriell::Leitung leitung;
    int zusatzMs = 0;
    // Optional hex trace of the traffic for bug reports (ARDANIS_BUS_TRACE=file).
    FILE* spur = nullptr;
};

Zustand& zustand()
{
    static Zustand z;
    return z;
}

void textKopieren(const std::string& s, char* ziel)
{
    const std::size_t n = std::min(s.size(), kTextPuffer - 1);
    std::memcpy(ziel, s.data(), n);
    ziel[n] = '\0';
}

// A text call with a language offset in its argument: looks the code up and
// copies the text (or the "unknown" text) into the caller's buffer.
int16_t textAbfrage(int32_t argument, char* text, bool (*nachschlagen)(int32_t, Sprache, std::string&))
{
    if (!text)
        return ergebnis::Argument;
    int32_t code = 0;
    const Sprache s = spracheVon(argument, &code);
    std::string t;
    const bool ok = nachschlagen(code, s, t);
    textKopieren(t, text);
    return ok ? ergebnis::Ok : ergebnis::UnbekannterCode;
}

void spurSchreiben(Zustand& z, const char* richtung, const std::uint8_t* d, std::size_t n)
{
    if (!z.spur)
        return;
    std::fprintf(z.spur, "%s", richtung);
    for (std::size_t i = 0; i < n; ++i)
        std::fprintf(z.spur, " %02X", d[i]);
    std::fprintf(z.spur, "\n");
    std::fflush(z.spur);
}

} // namespace

extern "C" {

int16_t KNOpenCom(int16_t port, int32_t baud, int16_t mode)
{
    Zustand& z = zustand();
    std::lock_guard lock(z.sperre);
    if (z.leitung.offen())
        return ergebnis::PortSchonOffen;
    if (port < 1 || port > seriell::kMaxPort)
        return ergebnis::PortNummer;
    if (mode != 8)
        return ergebnis::PortEinstellungen;
    switch (z.leitung.oeffnen(seriell::portPfad(port), baud)) {
    case seriell::OeffnenFehler::Keiner: break;
    case seriell::OeffnenFehler::NichtGefunden: return ergebnis::PortFehlt;
    case seriell::OeffnenFehler::Belegt: return ergebnis::PortBelegt;
    case seriell::OeffnenFehler::Einstellungen: return ergebnis::PortEinstellungen;
    case seriell::OeffnenFehler::Verweigert: return ergebnis::PortVerweigert;
    }
    if (!z.spur)
        if (const char* pfad = std::getenv("ARDANIS_BUS_TRACE"); pfad && *pfad)
            z.spur = std::fopen(pfad, "a");
    z.leitung.eingangVerwerfen();
    return ergebnis::Ok;
}

int16_t KNCloseCom(void)
{
    Zustand& z = zustand();
    std::lock_guard lock(z.sperre);
    z.leitung.schliessen();
    return ergebnis::Ok;
}

int16_t KNTransmit(int16_t address, int16_t function, int16_t* flags, double* value, int32_t* number)
{
    Zustand& z = zustand();
    std::lock_guard lock(z.sperre);
    if (!z.leitung.offen())
        return ergebnis::Gestoert;

    Anfrage a;
    a.adresse = address;
    a.funktion = function;
    a.flags = flags ? *flags : 0;
    a.wert = value ? *value : 0.0;
    a.nummer = number ? *number : 0;
    const auto rahmen = kodieren(a);

    // Whatever arrived unasked (late answers, noise) does not belong to this request.
    z.leitung.eingangVerwerfen();
    spurSchreiben(z, ">", rahmen.data(), rahmen.size());
    if (!z.leitung.schreiben(rahmen.data(), rahmen.size()))
        return ergebnis::Gestoert;

    using Uhr = std::chrono::steady_clock;
    const auto ende = Uhr::now() + kAntwortFrist + std::chrono::milliseconds(z.zusatzMs);
    AntwortScanner scanner;
    bool etwasEmpfangen = false;
    while (true) {
        const auto jetzt = Uhr::now();
        if (jetzt >= ende)
            return etwasEmpfangen ? ergebnis::Gestoert : ergebnis::KeineAntwort;
        std::uint8_t puffer[64];
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - jetzt);
        const long n = z.leitung.lesen(puffer, sizeof puffer, rest, std::chrono::milliseconds(0));
        if (n < 0)
            return ergebnis::Gestoert;
        if (n == 0)
            continue;
        etwasEmpfangen = true;
        spurSchreiben(z, "<", puffer, std::size_t(n));
        scanner.hinzufuegen(std::span(puffer, std::size_t(n)));
        while (const auto antwort = scanner.naechster()) {
            // An answer to another request (address or function differ) is stale.
            if (antwort->adresse != address || antwort->funktion != function)
                continue;
            // A result the protocol does not allow is no answer to rely on:
            // taken as it is, a positive one would look like success and a
            // library code like -3 like a missing device.
            if (!adapterErgebnis(antwort->ergebnis))
                return ergebnis::Gestoert;
            if (flags)
                *flags = antwort->flags;
            if (value)
                *value = antwort->wert;
            if (number)
                *number = antwort->nummer;
            return antwort->ergebnis;
        }
    }
}

int16_t GetUnit(int16_t code, char* text)
{
    return textAbfrage(code, text, einheitText);
}

int16_t GetMeasurement(int16_t code, char* text)
{
    return textAbfrage(code, text, messartText);
}

int16_t GetErrorMessageRet(int16_t result, char* text)
{
    return textAbfrage(result, text, fehlerText);
}

int16_t GetErrorMessageFL(double value, char* text)
{
    if (!text)
        return ergebnis::Argument;
    // value = special code (100000000 + index) + language offset.
    const double rest = value - kSonderwertBasis;
    std::string t;
    if (!std::isfinite(rest) || rest < 0 || rest > 20000 || rest != std::floor(rest)) {
        sonderwertText(-1, Sprache::Englisch, t);
        textKopieren(t, text);
        return ergebnis::UnbekannterCode;
    }
    int32_t index = 0;
    const Sprache s = spracheVon(int32_t(rest), &index);
    const bool ok = index >= 0 && index < 20 && sonderwertText(index, s, t);
    if (!ok)
        sonderwertText(index, s, t);
    textKopieren(t, text);
    return ok ? ergebnis::Ok : ergebnis::UnbekannterCode;
}

int16_t GetType(int32_t id, char* text)
{
    if (!text)
        return ergebnis::Argument;
    std::string t;
    const bool ok = typText(id, t);
    textKopieren(t, text);
    return ok ? ergebnis::Ok : ergebnis::UnbekannterCode;
}

int16_t GetVersionNumber(void)
{
    return kVersion;
}

int16_t SearchForComPorts(int16_t* ports, int16_t* count)
{
    if (!ports || !count)
        return ergebnis::Argument;
    const std::vector<int> liste = seriell::portsAuflisten();
    int16_t n = 0;
    for (int p : liste) {
        if (n >= seriell::kMaxPort)
            break;
        ports[n++] = int16_t(p);
    }
    *count = n;
    return ergebnis::Ok;
}

int16_t SetAdditionalDelay(int16_t ms)
{
    Zustand& z = zustand();
    std::lock_guard lock(z.sperre);
    z.zusatzMs = ms > 0 ? ms : 0;
    return ergebnis::Ok;
}

} // extern "C"
