#include "tavrolink.h"

#include "LinkFormat.h"
#include "Leitung.h"
#include "RahmenSuche.h"
#include "Ports.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sched.h>
#include <termios.h>
#include <time.h>

using namespace ardanis;
using namespace ardanis::link;

namespace {

constexpr int16_t kVersion = 3; // 0.03
constexpr std::size_t kEingang = 50;
constexpr std::size_t kAusgang = 32;
// Reads return when n bytes came, after 50 ms without a further byte, or
// after 50 + 50 * n ms in all.
constexpr std::chrono::milliseconds kAbstand {50};
// The drain at open stops after this many bytes or this long even if the
// line never falls silent (an adapter already streaming, a line that brings
// a byte now and then).
constexpr int kDrainHoechstens = 4096;
constexpr std::chrono::milliseconds kDrainFrist {500};

struct Zustand {
    seriell::Leitung leitung;
    int32_t letzterFehler = 0;
    int32_t tickSchritt = 1;
    std::uint8_t eingang[kEingang] = {};
    std::uint8_t ausgang[kAusgang] = {};
    // Bytes read from the line and not yet taken as frames.
    RahmenSuche suche;
    std::chrono::steady_clock::time_point letzteLesung {};
    std::uint8_t lesePuffer[RahmenSuche::kHoechstens] = {};
};

Zustand& z()
{
    static Zustand zustand;
    return zustand;
}

int64_t tickMs()
{
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Granularity of the millisecond tick plus 1.
int32_t tickMessen()
{
    const int64_t t0 = tickMs();
    int64_t t1 = t0;
    while ((t1 = tickMs()) == t0)
        ::sched_yield();
    int64_t t2 = t1;
    while ((t2 = tickMs()) == t1)
        ::sched_yield();
    return int32_t(t2 - t1 + 1);
}

long lesen(std::uint8_t* ziel, std::size_t n)
{
    return z().leitung.lesen(ziel, n, std::chrono::milliseconds(50 + 50 * long(n)), kAbstand);
}

double sekunden(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Reads whatever has come, waiting up to `warten` for the first byte.
// False when the line failed.
bool nachlesen(std::chrono::milliseconds warten)
{
    Zustand& s = z();
    const long n = s.leitung.lesenVerfuegbar(s.lesePuffer, std::min(sizeof s.lesePuffer, s.suche.platz()), warten);
    if (n < 0)
        return false;
    if (n > 0) {
        s.letzteLesung = std::chrono::steady_clock::now();
        s.suche.hinzufuegen(s.lesePuffer, std::size_t(n), sekunden(s.letzteLesung));
    }
    return true;
}

// The next decision of the frame scanner for a read in `modus`. Bytes are
// read as they come; the line counts as silent once 50 ms passed after its
// last byte, or when nothing came within 50 + 50 * 6 ms (or, while a frame
// is incomplete, 1600 ms in all).
RahmenSuche::Entscheidung holen(int modus)
{
    using Uhr = std::chrono::steady_clock;
    using ms = std::chrono::milliseconds;
    Zustand& s = z();
    const auto beginn = Uhr::now();
    bool still = false;
    if (s.suche.vorrat() < 64 && !nachlesen(ms(0)))
        still = true;
    while (true) {
        const RahmenSuche::Entscheidung e = s.suche.entscheiden(modus, still);
        if (e.art != RahmenSuche::Art::MehrBytes || still)
            return e;
        const auto jetzt = Uhr::now();
        const auto frist = s.suche.vorrat() == 0 ? beginn + ms(50 + 50 * 6)
                                                 : std::min(std::max(s.letzteLesung, beginn) + kAbstand, beginn + ms(1600));
        if (jetzt >= frist) {
            still = true;
            continue;
        }
        if (!nachlesen(std::chrono::ceil<ms>(frist - jetzt)))
            still = true;
    }
}

} // namespace

extern "C" {

int16_t TAVRO_GetVersionNumber(void)
{
    return kVersion;
}

int16_t TAVRO_OpenCom(int16_t port)
{
    Zustand& s = z();
    if (s.leitung.offen())
        return ergebnis::SchonOffen;
    s.tickSchritt = tickMessen();
    if (port > seriell::kMaxPort)
        return ergebnis::PortNummer;
    // Numbers below 1 name no entry of the ports folder: "not found".
    if (port < 1) {
        s.letzterFehler = ENOENT;
        return ergebnis::PortFehlt;
    }
    switch (s.leitung.oeffnen(seriell::portPfad(port), 230400)) {
    case seriell::OeffnenFehler::Keiner:
        break;
    case seriell::OeffnenFehler::NichtGefunden:
        s.letzterFehler = s.leitung.letzterSystemfehler();
        return ergebnis::PortFehlt;
    case seriell::OeffnenFehler::Belegt:
        s.letzterFehler = s.leitung.letzterSystemfehler();
        return ergebnis::SchonOffen;
    case seriell::OeffnenFehler::Einstellungen:
        s.letzterFehler = s.leitung.letzterSystemfehler();
        return ergebnis::Einstellungen;
    case seriell::OeffnenFehler::Verweigert:
        s.letzterFehler = s.leitung.letzterSystemfehler();
        return ergebnis::Verweigert;
    }
    s.leitung.breakLoeschen();
    // Drain what the adapter sent before: one byte at a time until a read
    // brings nothing, then discard the system's buffers.
    std::uint8_t b = 0;
    const auto drainEnde = std::chrono::steady_clock::now() + kDrainFrist;
    for (int i = 0; i < kDrainHoechstens && std::chrono::steady_clock::now() < drainEnde && lesen(&b, 1) == 1; ++i) {
    }
    s.leitung.eingangVerwerfen();
    s.suche.leeren();
    s.letzteLesung = {};
    termios t {};
    if (::tcgetattr(s.leitung.fd(), &t) != 0)
        return ergebnis::Rueckleseproblem;
    return int16_t(s.tickSchritt);
}

int16_t TAVRO_CloseCom(void)
{
    Zustand& s = z();
    if (!s.leitung.offen())
        return ergebnis::SchliessFehler;
    return s.leitung.schliessen() ? ergebnis::Ok : ergebnis::SchliessFehler;
}

int32_t Get_ErrorNumber(void)
{
    return z().letzterFehler;
}

int16_t TAVRO_Transmit(int16_t mode, double* values, int32_t* decimals)
{
    if (mode < 0 || mode > 3)
        return ergebnis::Modus;
    if (!values || !decimals)
        return ergebnis::Modus;
    Zustand& s = z();
    *decimals = 0;
    values[0] = 0;

    if (mode == 3) {
        s.ausgang[0] = kStoppBefehl;
        if (!s.leitung.offen())
            return ergebnis::SchreibFehler;
        if (!s.leitung.schreiben(s.ausgang, 1))
            return ergebnis::SchreibFehler;
        return ergebnis::Ok;
    }

    if (!s.leitung.offen())
        return ergebnis::KeineDaten;
    using Art = RahmenSuche::Art;
    const RahmenSuche::Entscheidung gefunden = holen(mode);
    std::uint8_t* e = s.eingang;
    s.suche.nehmen(gefunden, mode, e);
    switch (gefunden.art) {
    case Art::Leer:
    case Art::MehrBytes:
        return ergebnis::KeineDaten;
    case Art::Beschaedigt:
        return ergebnis::Pruefbyte;
    case Art::Uebersprungen:
        if (gefunden.erweiterungAbgebrochen)
            values[0] = kMarkerErweitert; // decimals of the marker word: 0
        return ergebnis::Unvollstaendig;
    case Art::Rahmen:
        break;
    }
    // A frame whose check bytes and words the scanner has found right.
    e[0] = std::uint8_t(~e[0]);
    e[3] = std::uint8_t(~e[3]);

    int16_t ergebnisModus2 = ergebnis::Ok;
    if (mode == 2) {
        ergebnisModus2 = wortDekodieren(wortAus(e, e + 3), &values[0], decimals);
        if (ergebnisModus2 == ergebnis::Sonderwert && values[0] == kMarkerErweitert) {
            for (std::size_t i = 6; i < 30; i += 3)
                e[i] = std::uint8_t(~e[i]);
        }
    }

    switch (mode) {
    case 0: {
        const int16_t r = wortDekodieren(wortAus(e, e + 3), &values[0], decimals);
        if (r == ergebnis::Sonderwert)
            return r;
        values[0] = zeitAlsDatum(wortAus(e, e + 3));
        return ergebnis::Ok;
    }
    case 1:
        return wortDekodieren(wortAus(e, e + 3), &values[0], decimals);
    default:
        break;
    }
    if (values[0] != kMarkerErweitert)
        return ergebnisModus2;
    int16_t erstes = ergebnis::Ok;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* a = e + 6 + 6 * i;
        const int16_t r = wortDekodieren(wortAus(a, a + 3), &values[1 + i], decimals);
        if (i == 0)
            erstes = r;
    }
    if (erstes == ergebnis::Sonderwert && values[1] == kMarkerEnde)
        values[0] = kMarkerEnde;
    return ergebnisModus2;
}

int16_t TAVRO_GetFrameInfo(double* info, int32_t count)
{
    if (!info || count < 0)
        return ergebnis::Modus;
    const Zustand& s = z();
    const double werte[4] = {s.suche.ankunft(), double(s.suche.stoss()), double(s.suche.uebersprungen()),
                             double(s.suche.vorrat())};
    for (int32_t i = 0; i < count && i < 4; ++i)
        info[i] = werte[i];
    return ergebnis::Ok;
}

int16_t CRC(int32_t a, int32_t b)
{
    return crc(std::uint8_t(a), std::uint8_t(b));
}

int16_t GetInbuff(int32_t index)
{
    const int32_t i = index & 0xFF;
    return i < int32_t(kEingang) ? z().eingang[i] : int16_t(-1);
}

int16_t GetOutbuff(int32_t index)
{
    const int32_t i = index & 0xFF;
    return i < int32_t(kAusgang) ? z().ausgang[i] : int16_t(-1);
}

int64_t Checksumme(const char* text, int32_t length)
{
    return checksumme(text, length);
}

int16_t ConvertIntsToFloat(int32_t low, int32_t high, float* out)
{
    if ((low == 65535 && high == 65535) || (low == 0 && high == 65535))
        return ergebnis::UngueltigesMuster;
    if (!out)
        return ergebnis::UngueltigesMuster;
    const std::uint32_t muster = std::uint32_t(low) + 65536u * std::uint32_t(high);
    std::memcpy(out, &muster, sizeof muster);
    return ergebnis::Ok;
}

int16_t ConvertFloatToInts(float value, int32_t* low, int32_t* high)
{
    std::uint32_t muster = 0;
    std::memcpy(&muster, &value, sizeof muster);
    if (low)
        *low = int16_t(muster & 0xFFFF);
    if (high)
        *high = int16_t(muster >> 16);
    return ergebnis::Ok;
}

int16_t ConvertIntsToDate(int32_t high, int32_t low, double* date)
{
    if (date)
        *date = zeitAlsDatum(std::uint32_t(65536u * std::uint32_t(high) + std::uint32_t(low)));
    return ergebnis::Ok;
}

} // extern "C"
