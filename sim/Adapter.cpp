/*
 * Simulates the adapter's answers to bus requests. beantworten maps the request address to a
 * channel and hands it to antwort, which reads or changes the adapter state according to the
 * function code; parameter requests go on to parameterAntwort. Measurement requests drive messen,
 * which feeds a synthetic pressure through altitude correction and a low-pass filter into running
 * mean and peaks. kanalwert then converts a channel's hPa value into the current unit with scale
 * and offset. The unit code must always name an entry of einheiten(), since antwort and kanalwert
 * dereference its lookup without a check.
 */
#include "Adapter.h"

#include "Ergebnisse.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ardanis::sim {

using namespace ardanis::bus;

namespace {

// Function codes of the bus.
enum Funktion : int16_t {
    MESSWERT = 0, ID = 12, KONFIG_LESEN = 32, KONFIG_SCHREIBEN = 160, EINHEIT_SCHREIBEN = 194,
    MESSART = 199, ANZEIGE_MIN = 200, ANZEIGE_MAX = 201, EINHEIT_LESEN = 202, DEZIMALEN = 204,
    KANALZAHL = 208, SKALIERUNG_LESEN = 214, SKALIERUNG_SCHREIBEN = 215, OFFSET_LESEN = 216,
    OFFSET_SCHREIBEN = 217, HOEHE_LESEN = 220, HOEHE_SCHREIBEN = 221, SPEICHERN = 227,
    UHR = 234, PARAMETER = 248, VERSION = 254,
};

constexpr double kTageProSekunde = 1.0 / 86400.0;
// 1899-12-30 00:00 UTC as seconds of the Unix epoch.
constexpr double kDatumNullUnix = -2209161600.0;
// Display range of the sensor in hPa.
constexpr double kBereichMinHpa = 0.0, kBereichMaxHpa = 2000.0;

// Real time in seconds since the Unix epoch, as a fraction.
double systemzeit()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Rounds to a number of decimals, e.g. runden(14.5037738, 3) gives 14.504.
double runden(double w, int dezimalen)
{
    const double f = std::pow(10.0, dezimalen);
    return std::nearbyint(w * f) / f;
}

} // namespace

const std::vector<EinheitInfo>& einheiten()
{
    // Each entry is code, units per hPa and decimals; e.g. 1000 hPa in psi is 1000 × 0.0145037738
    // = 14.5037738, shown as 14.504.
    static const std::vector<EinheitInfo> liste = {
        {18, 1.0, 1},           // mbar
        {19, 0.001, 4},         // bar
        {20, 100.0, 0},         // Pa
        {21, 1.0, 1},           // hPa
        {22, 0.1, 2},           // kPa
        {24, 0.0001, 5},        // MPa
        {25, 0.0145037738, 3},  // psi
        {27, 0.750061683, 1},   // mmHg
        {28, 0.0295299831, 3},  // inHg
        {71, 10.1971621, 0},    // mmH2O
    };
    return liste;
}

const EinheitInfo* einheit(int32_t code)
{
    // Linear search; nullptr for a code not in the list.
    for (const auto& e : einheiten())
        if (e.code == code)
            return &e;
    return nullptr;
}

Adapter::Adapter() : Adapter(Einstellungen{}) {}

// The time source defaults to the system clock; tests may replace it with setZeitquelle.
Adapter::Adapter(const Einstellungen& e) : e_(e), zeit_(systemzeit) {}

double Adapter::rohdruckHpa() const
{
    // The three sine terms keep the pressure within 1013.25 ± 2.9 hPa, i.e. 1010.35..1016.15.
    const double t = zeit_();
    // Slow weather-like drift with a faster ripple.
    return 1013.25 + 2.5 * std::sin(t / 60.0) + 0.35 * std::sin(t * 1.7) + 0.05 * std::sin(t * 13.1);
}

double Adapter::hoehenFaktor() const
{
    // Grows with altitude: at 0 m it is 1, at 1000 m about 1.127.
    return hoehenkorrektur_ ? std::pow(1.0 - 0.0065 * hoehe_ / 288.15, -5.255) : 1.0;
}

double Adapter::gefiltertHpa() const
{
    // Before the first measurement there is no filter state, so the unfiltered corrected value
    // stands in.
    return messungen_ > 0 ? gefiltert_ : rohdruckHpa() * hoehenFaktor();
}

void Adapter::messen()
{
    const double t = zeit_();
    const double p = rohdruckHpa() * hoehenFaktor();
    // The first measurement seeds filter, mean and both peaks with the same value.
    if (letzteZeit_ < 0 || messungen_ == 0) {
        gefiltert_ = mittel_ = minimum_ = maximum_ = p;
    } else {
        // Low-pass of first order; the filter value is its time constant in s.
        const double dt = std::max(0.0, t - letzteZeit_);
        const double tau = tiefpass100_ / 100.0;
        // E.g. tiefpass100_ 150 gives tau 1.5 s; with dt 0.5 s, k = 1 − e^(−1/3) ≈ 0.283. Tau 0
        // gives k 1, i.e. no filtering.
        const double k = tau <= 0 ? 1.0 : 1.0 - std::exp(-dt / tau);
        gefiltert_ += k * (p - gefiltert_);
    }
    letzteZeit_ = t;
    ++messungen_;
    // For the first 100 measurements this is the plain mean; after that each new value weighs
    // 1/100, a moving average.
    mittel_ += (gefiltert_ - mittel_) / double(std::min<long>(messungen_, 100));
    minimum_ = std::min(minimum_, gefiltert_);
    maximum_ = std::max(maximum_, gefiltert_);
}

double Adapter::kanalwert(int kanal) const
{
    const EinheitInfo* ei = einheit(einheit_);
    // Channel 2 is the mean, 3 the minimum, 4 the maximum; 1 and any other channel the filtered
    // value.
    const double hpa = kanal == 2 ? mittel_ : kanal == 3 ? minimum_ : kanal == 4 ? maximum_ : gefiltert_;
    // E.g. 1000 hPa in mbar with scale 1.01 and offset −0.5 gives 1009.5.
    return hpa * ei->proHpa * skalierung_ + offset_;
}

double Adapter::uhrDatum() const
{
    // Follows the system clock even when a test has set another time source; at Unix time 0 this
    // is 25569 days plus the offset.
    return (systemzeit() - kDatumNullUnix) * kTageProSekunde + uhrVersatz_;
}

int32_t Adapter::parameter(int n) const
{
    // Reads the same fields as parameterAntwort; both must map numbers alike. Unknown numbers give
    // 0.
    switch (n) {
    case 90: return tiefpass100_;
    case 100: return datenausgabe_ ? 1 : 0;
    case 101: return zykluszeit_;
    case 102: return startwort_;
    case 103: return stoppwort_;
    case 104: case 105: case 106: case 107: return schwellen_[n - 104];
    case 108: return stoppzeit_;
    default: return 0;
    }
}

std::optional<Antwort> Adapter::beantworten(const Anfrage& a)
{
    // With basisadresse 1, addresses 1..4 are channels 1..4 and address 5 gets no answer; with
    // basisadresse 10 the adapter covers 10..13.
    const int kanal = a.adresse - e_.basisadresse + 1;
    if (kanal < 1 || kanal > kanalzahl())
        return std::nullopt;
    return antwort(a, kanal);
}

Antwort Adapter::antwort(const Anfrage& a, int kanal)
{
    // The answer starts as an echo of the request, so fields a case does not set go back as sent.
    Antwort r;
    r.adresse = a.adresse;
    r.funktion = a.funktion;
    r.flags = a.flags;
    r.wert = a.wert;
    r.nummer = a.nummer;
    const EinheitInfo* ei = einheit(einheit_);

    switch (a.funktion) {
    case MESSWERT: {
        // Every measurement request advances the filter and the statistics of all channels.
        messen();
        r.nummer = ei->dezimalen;
        const double sonder = sonderwert_[std::size_t(kanal - 1)];
        // A special value set for the channel replaces the measurement; 0 is below the threshold
        // and means off.
        if (sonder >= kSonderwertBasis) {
            r.wert = sonder;
            r.ergebnis = ergebnis::Sonderwert;
        } else {
            r.wert = runden(kanalwert(kanal), ei->dezimalen);
        }
        break;
    }
    case ID:
        r.nummer = e_.id;
        break;
    case KONFIG_LESEN:
        // The request's value names the configuration item; only item 32 is known, and only when
        // the adapter offers altitude correction.
        if (!e_.hoehenkorrekturMoeglich || a.wert != 32.0)
            r.ergebnis = ergebnis::NichtUnterstuetzt;
        else
            r.nummer = hoehenkorrektur_ ? 1 : 0;
        break;
    case KONFIG_SCHREIBEN:
        if (!e_.hoehenkorrekturMoeglich || a.wert != 32.0) {
            r.ergebnis = ergebnis::NichtUnterstuetzt;
        } else if (konfigGesperrt_) {
            // While locked, the write is answered as adjusted with the unchanged state.
            r.ergebnis = ergebnis::Angepasst;
            r.nummer = hoehenkorrektur_ ? 1 : 0;
        } else {
            hoehenkorrektur_ = a.nummer != 0;
            r.nummer = hoehenkorrektur_ ? 1 : 0;
        }
        break;
    case EINHEIT_SCHREIBEN:
        // A unit change is refused while data output runs, keeping the unit of a running
        // recording.
        if (datenausgabe_) {
            r.ergebnis = ergebnis::AufnahmeLaeuft;
            r.nummer = einheit_;
        } else if (einheitGesperrt_) {
            r.ergebnis = ergebnis::NichtUnterstuetzt;
            r.nummer = einheit_;
        } else if (const EinheitInfo* neu = einheit(a.nummer)) {
            // The offset is kept as the same pressure in the new unit.
            offset_ = runden(offset_ / ei->proHpa * neu->proHpa, neu->dezimalen);
            // Only a code found in the list is stored, which keeps every later einheit() lookup
            // non-null.
            einheit_ = neu->code;
        } else {
            r.ergebnis = ergebnis::NichtUnterstuetzt;
            r.nummer = einheit_;
        }
        break;
    case MESSART:
        // Channels 1..4 report 40..43.
        r.nummer = 40 + (kanal - 1);
        break;
    case ANZEIGE_MIN:
    case ANZEIGE_MAX: {
        const double hpa = a.funktion == ANZEIGE_MIN ? kBereichMinHpa : kBereichMaxHpa;
        if (a.funktion == ANZEIGE_MIN && minimumSonderwert_) {
            r.wert = kSonderwertBasis + 10;
            r.ergebnis = ergebnis::Sonderwert;
        } else {
            // The fixed range 0..2000 hPa in the current unit, e.g. 2000 hPa in psi is 29.008.
            r.wert = runden(hpa * ei->proHpa, ei->dezimalen);
        }
        break;
    }
    case EINHEIT_LESEN:
        r.nummer = einheit_;
        break;
    case DEZIMALEN:
        r.nummer = ei->dezimalen;
        break;
    case KANALZAHL:
        r.nummer = kanalzahl();
        break;
    case SKALIERUNG_LESEN:
        r.wert = skalierung_;
        break;
    case SKALIERUNG_SCHREIBEN: {
        // E.g. 2.5 rounds to 2.5, is clamped to 2.0 and answered as adjusted.
        const double w = runden(a.wert, 5);
        const double genommen = std::clamp(w, 0.5, 2.0);
        // A non-finite value is refused and the stored scale is reported unchanged.
        if (!std::isfinite(a.wert)) {
            r.ergebnis = ergebnis::UngueltigerWert;
            r.wert = skalierung_;
            break;
        }
        skalierung_ = genommen;
        r.wert = genommen;
        if (genommen != w)
            r.ergebnis = ergebnis::Angepasst;
        break;
    }
    case OFFSET_LESEN:
        r.wert = offset_;
        r.nummer = ei->dezimalen;
        break;
    case OFFSET_SCHREIBEN: {
        if (!std::isfinite(a.wert)) {
            r.ergebnis = ergebnis::UngueltigerWert;
            r.wert = offset_;
            break;
        }
        // The offset is limited to ±100 hPa in the current unit: ±10 in kPa, ±10000 in Pa.
        const double grenze = 100.0 * ei->proHpa;
        const double w = runden(a.wert, ei->dezimalen);
        // Rounding again after clamping keeps the limit on the unit's decimal grid; e.g. 15.678 in
        // kPa becomes 15.68, is clamped to 10 and answered as adjusted.
        const double genommen = runden(std::clamp(w, -grenze, grenze), ei->dezimalen);
        offset_ = genommen;
        r.wert = genommen;
        r.nummer = ei->dezimalen;
        if (genommen != w)
            r.ergebnis = ergebnis::Angepasst;
        break;
    }
    case HOEHE_LESEN:
        if (!e_.hoehenkorrekturMoeglich)
            r.ergebnis = ergebnis::NichtUnterstuetzt;
        else
            r.nummer = hoehe_;
        break;
    case HOEHE_SCHREIBEN: {
        if (!e_.hoehenkorrekturMoeglich) {
            r.ergebnis = ergebnis::NichtUnterstuetzt;
            break;
        }
        // The altitude is limited to −500..9000 m; an adjusted value is answered as such.
        const int32_t genommen = std::clamp<int32_t>(a.nummer, -500, 9000);
        hoehe_ = genommen;
        if (genommen != a.nummer)
            r.ergebnis = ergebnis::Angepasst;
        r.nummer = genommen;
        break;
    }
    case SPEICHERN:
        // Only number 6 is accepted; each accepted request counts one store.
        if (a.nummer != 6)
            r.ergebnis = ergebnis::UngueltigerWert;
        else
            ++speicherungen_;
        break;
    case UHR:
        if (!std::isfinite(a.wert) || a.wert < 0) {
            r.ergebnis = ergebnis::UngueltigerWert;
        } else {
            // The offset is chosen so that uhrDatum() returns the requested date at this moment
            // and then runs on with real time.
            uhrVersatz_ = a.wert - (systemzeit() - kDatumNullUnix) * kTageProSekunde;
        }
        break;
    case PARAMETER:
        r = parameterAntwort(a, r);
        break;
    case VERSION:
        r.wert = e_.programmVersion10;
        break;
    default:
        r.ergebnis = ergebnis::NichtUnterstuetzt;
        break;
    }
    return r;
}

// Values 0..255 read a parameter and 256..511 write parameter value − 256; e.g. 346 writes
// parameter 90 and 90 reads it.
Antwort Adapter::parameterAntwort(const Anfrage& a, Antwort r)
{
    // The parameter number travels as a double: anything that is not a
    // small whole number names no parameter.
    if (!(a.wert >= 0 && a.wert < 512) || a.wert != std::trunc(a.wert)) {
        r.ergebnis = ergebnis::NichtUnterstuetzt;
        return r;
    }
    const bool schreiben = a.wert >= 256;
    const int n = int(schreiben ? a.wert - 256 : a.wert);
    // On read the stored value goes into nummer; on write the requested number is clamped, stored,
    // echoed, and marked as adjusted when clamping changed it, e.g. cycle time 0 becomes 1.
    const auto nehmen = [&](int32_t& ziel, int32_t min, int32_t max) {
        if (!schreiben) {
            r.nummer = ziel;
            return;
        }
        const int32_t genommen = std::clamp(a.nummer, min, max);
        ziel = genommen;
        r.nummer = genommen;
        if (genommen != a.nummer)
            r.ergebnis = ergebnis::Angepasst;
    };
    switch (n) {
    case 90: nehmen(tiefpass100_, 0, 1000); break;
    case 100: {
        // The bool goes through an integer so that the shared clamping applies to it too.
        int32_t aus = datenausgabe_ ? 1 : 0;
        nehmen(aus, 0, 1);
        datenausgabe_ = aus == 1;
        break;
    }
    case 101: nehmen(zykluszeit_, 1, 10000); break;
    case 102: nehmen(startwort_, 0, 0x1FF); break;
    case 103: nehmen(stoppwort_, 0, 0xFF); break;
    case 104: case 105: case 106: case 107: nehmen(schwellen_[n - 104], -32768, 32767); break;
    case 108: nehmen(stoppzeit_, 0, 86400); break;
    // Numbers without a field, read or write, are answered as unsupported.
    default: r.ergebnis = ergebnis::NichtUnterstuetzt; break;
    }
    return r;
}

} // namespace ardanis::sim
