#include "RahmenSuche.h"

#include "LinkFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ardanis::link {

namespace {

// How far one call looks for a new alignment before it gives up the bytes
// looked at.
constexpr std::size_t kSuchweite = 4096;

enum class Klasse {
    Fehlt,     // the bytes end before the frame does
    Falsch,    // a check byte or the word's structure is wrong
    Messwert,  // a plain frame with a measured value
    Sonder,    // a plain frame with one of the twelve special codes
    Zeit,      // a plain frame read as a time stamp
    Erweitert, // the 30 bytes of an extended frame
};

struct Befund {
    Klasse klasse = Klasse::Falsch;
    std::size_t laenge = 6;
    double wert = 0;
    int dezimalen = 0;
};

bool gruppeOk(const std::uint8_t* g)
{
    return crc(g[0], g[1]) == g[2];
}

// The value word of two groups as they travel (high bytes still inverted).
std::uint32_t wortRoh(const std::uint8_t* p)
{
    return (std::uint32_t(std::uint8_t(~p[0])) << 24) | (std::uint32_t(p[1]) << 16)
         | (std::uint32_t(std::uint8_t(~p[3])) << 8) | std::uint32_t(p[4]);
}

// 0: not a word the adapter sends; 1: measured value; 2: special code.
int wortArt(std::uint32_t w, double* wert, int* dezimalen)
{
    const int e = int(w >> 27);
    if (e < 15 || e > 20)
        return 0;
    int32_t k = 0;
    const int16_t r = wortDekodieren(w, wert, &k);
    *dezimalen = k;
    if (r == ergebnis::Ok)
        return 1;
    return r == ergebnis::Sonderwert ? 2 : 0;
}

// The frame at p (n bytes kept from there) for a read in `modus`; `zeit`:
// a time stamp is expected here.
Befund pruefen(const std::uint8_t* p, std::size_t n, int modus, bool zeit)
{
    Befund b;
    if (n < 6) {
        b.klasse = Klasse::Fehlt;
        return b;
    }
    if (!gruppeOk(p) || !gruppeOk(p + 3))
        return b;
    const int art = wortArt(wortRoh(p), &b.wert, &b.dezimalen);
    if (zeit) {
        b.klasse = art == 2 ? Klasse::Sonder : Klasse::Zeit;
        return b;
    }
    if (art == 0)
        return b;
    if (art == 2 && modus == 2 && b.wert == kMarkerErweitert) {
        b.laenge = 30;
        if (n < 30) {
            b.klasse = Klasse::Fehlt;
            return b;
        }
        for (std::size_t g = 6; g < 30; g += 3)
            if (!gruppeOk(p + g))
                return b;
        for (std::size_t i = 6; i < 30; i += 6) {
            // A header inside is the next frame's: bytes of this one were lost.
            double w = 0;
            int k = 0;
            if (wortArt(wortRoh(p + i), &w, &k) == 0 || w == kMarkerErweitert)
                return b;
        }
        b.klasse = Klasse::Erweitert;
        return b;
    }
    b.klasse = art == 2 ? Klasse::Sonder : Klasse::Messwert;
    return b;
}

bool gueltig(const Befund& b)
{
    return b.klasse != Klasse::Fehlt && b.klasse != Klasse::Falsch;
}

// Two measured values that cannot follow each other in a real signal are a
// sign of words taken from the wrong halves of frames.
constexpr double kZehnHoch[] = {1, 10, 100, 1000, 10000, 100000};

bool sprung(double a, int ka, double b, int kb)
{
    const double d = std::fabs(a - b);
    const double skala = kZehnHoch[std::clamp(std::max(ka, kb), 0, 5)];
    return d * skala > 2000 && d > 0.25 * std::max(std::fabs(a), std::fabs(b));
}

bool nah(const Befund& b, double wert, int dezimalen)
{
    const double skala = kZehnHoch[std::clamp(std::max(b.dezimalen, dezimalen), 0, 5)];
    return std::fabs(b.wert - wert) * skala <= 64;
}

struct Kette {
    int anzahl = 0;        // frames in a row that check out
    int rahmen = 0;        // the same weighed: an extended frame nearly makes a new alignment
    bool amEnde = false;   // stopped because the bytes ran out
    int spruenge = 0;      // jumps: against the last value taken (1) and within (2 each)
    Befund erster;
};

Kette ketteBilden(const std::uint8_t* p, std::size_t n, int modus, int hoechstens, bool wertBekannt, double letzter,
                  int letzteDez)
{
    Kette k;
    std::size_t pos = 0;
    bool zeit = modus == 0;
    int m = modus;
    bool vorher = wertBekannt;
    double vorWert = letzter;
    int vorDez = letzteDez;
    bool erstes = true;
    while (k.rahmen < hoechstens) {
        const Befund b = pruefen(p + pos, n - pos, m, zeit);
        if (b.klasse == Klasse::Fehlt) {
            k.amEnde = true;
            break;
        }
        if (b.klasse == Klasse::Falsch)
            break;
        // In slow mode a plain value follows no frame: it is a word of an
        // extended frame whose header was lost (or of one cut short).
        if (!erstes && m == 2 && b.klasse == Klasse::Messwert)
            break;
        if (erstes)
            k.erster = b;
        // An extended frame weighs nearly like a new alignment; the frame
        // after it has to begin where it ends.
        k.rahmen += b.klasse == Klasse::Erweitert ? RahmenSuche::kNeueAusrichtung - 1 : 1;
        ++k.anzahl;
        if (b.klasse == Klasse::Messwert) {
            if (vorher && sprung(vorWert, vorDez, b.wert, b.dezimalen))
                k.spruenge += erstes ? 1 : 2;
            vorher = true;
            vorWert = b.wert;
            vorDez = b.dezimalen;
        }
        zeit = b.klasse == Klasse::Sonder && b.wert == kMarkerStart;
        if (m == 0)
            m = 2; // after the time stamp: records, plain or extended
        pos += b.laenge;
        erstes = false;
    }
    return k;
}

// Whether a frame of this class can begin a new alignment in `modus`: in
// slow mode only the header of an extended frame or a special code does (a
// plain value there is most likely a word from inside an extended frame).
bool startfaehig(const Befund& b, int modus)
{
    switch (b.klasse) {
    case Klasse::Sonder:
    case Klasse::Erweitert:
        return true;
    case Klasse::Messwert:
        return modus == 1;
    case Klasse::Zeit:
        return modus == 0;
    default:
        return false;
    }
}

} // namespace

void RahmenSuche::hinzufuegen(const std::uint8_t* bytes, std::size_t n, double zeit)
{
    if (n == 0)
        return;
    if (n > platz())
        verwerfen(std::min(vorrat(), n - platz()));
    if (n > kHoechstens) {
        bytes += n - kHoechstens;
        n = kHoechstens;
    }
    puffer_.insert(puffer_.end(), bytes, bytes + n);
    stuecke_.push_back({basis_ + puffer_.size(), zeit, n});
}

void RahmenSuche::leeren()
{
    *this = RahmenSuche {};
}

void RahmenSuche::verwerfen(std::size_t n)
{
    kopf_ += n;
    const std::size_t absolut = basis_ + kopf_;
    while (!stuecke_.empty() && stuecke_.front().ende <= absolut)
        stuecke_.erase(stuecke_.begin());
    if (kopf_ >= 4096 && kopf_ * 2 >= puffer_.size()) {
        puffer_.erase(puffer_.begin(), puffer_.begin() + std::ptrdiff_t(kopf_));
        basis_ += kopf_;
        kopf_ = 0;
    }
}

RahmenSuche::Entscheidung RahmenSuche::entscheiden(int modus, bool still) const
{
    const std::size_t n = vorrat();
    const std::uint8_t* p = daten();
    Entscheidung e;
    if (n == 0) {
        e.art = still ? Art::Leer : Art::MehrBytes;
        return e;
    }
    const Befund kopf = pruefen(p, n, modus, modus == 0);
    const auto abgebrochen = [&] {
        // Bytes that end before their frame does, and no more come.
        Entscheidung a;
        a.art = Art::Uebersprungen;
        a.laenge = n;
        a.erweiterungAbgebrochen = kopf.laenge == 30 && n >= 6 && gruppeOk(p) && gruppeOk(p + 3);
        return a;
    };

    if (imTritt_) {
        if (kopf.klasse == Klasse::Fehlt && kopf.laenge == 30 && !still)
            return e; // the rest of an extended frame is on its way
        if (kopf.klasse == Klasse::Fehlt)
            return still ? abgebrochen() : e;
        if (gueltig(kopf)) {
            if (kopf.klasse == Klasse::Messwert && modus == 2) {
                // Slow mode sends values in extended frames: a plain value
                // in the stream is what is left of one whose header was lost.
                if (still && n == 6) {
                    e.art = Art::Rahmen;
                    e.laenge = 6;
                    return e;
                }
            } else if (kopf.klasse == Klasse::Erweitert || kopf.klasse == Klasse::Sonder) {
                // Confirmed by a frame beginning right after it (or silence).
                const Kette k = ketteBilden(p, n, modus, kNeueAusrichtung, wertBekannt_, letzterWert_, letzteDezimalen_);
                if (k.anzahl >= 2 || (k.amEnde && still)) {
                    e.art = Art::Rahmen;
                    e.laenge = kopf.laenge;
                    return e;
                }
                if (k.amEnde)
                    return e;
            } else if (kopf.klasse != Klasse::Messwert) {
                e.art = Art::Rahmen;
                e.laenge = kopf.laenge;
                return e;
            } else {
                // A plain value is confirmed by the frame after it.
                const Kette k = ketteBilden(p, n, modus, 2, wertBekannt_, letzterWert_, letzteDezimalen_);
                if (k.spruenge == 0 && (k.rahmen >= 2 || (k.amEnde && still))) {
                    e.art = Art::Rahmen;
                    e.laenge = kopf.laenge;
                    return e;
                }
                if (k.rahmen < 2 && k.amEnde && !still)
                    return e;
            }
        }
    }

    // Look for the alignment: at each offset, do several frames in a row
    // check out? Of the first one found and the one half a frame further
    // the one with fewer jumps wins.
    const std::size_t weite = std::min(n, kSuchweite);
    bool gefunden = false;
    std::size_t besterOffset = 0;
    Kette beste;
    std::size_t grenze = weite;
    for (std::size_t o = 0; o < weite && o < grenze; ++o) {
        // Bytes before an alignment that may yet prove itself cannot begin
        // a frame any more: noise is given up as it comes, except the few
        // bytes of what may be one damaged frame in step.
        const auto offen = [&] {
            if (!gefunden && o > 0 && (!imTritt_ || o > 30)) {
                e.art = Art::Uebersprungen;
                e.laenge = o;
            }
            return e;
        };
        const Befund b = pruefen(p + o, n - o, modus, modus == 0);
        if (b.klasse == Klasse::Fehlt) {
            if (!gefunden && !still)
                return offen();
            break;
        }
        if (!startfaehig(b, modus))
            continue;
        const Kette k = ketteBilden(p + o, n - o, modus, kNeueAusrichtung, wertBekannt_, letzterWert_, letzteDezimalen_);
        const bool genug = k.rahmen >= kNeueAusrichtung || (k.amEnde && still && k.rahmen >= 1);
        if (!genug) {
            if (k.amEnde && !still)
                return offen(); // this one may yet prove itself
            continue;
        }
        if (!gefunden) {
            gefunden = true;
            besterOffset = o;
            beste = k;
            grenze = o + 7; // the other half, and the frame after it
        } else if (k.spruenge < beste.spruenge) {
            besterOffset = o;
            beste = k;
        }
    }

    if (gefunden) {
        // A head in step stays when the frame after it was damaged in one
        // group, the alignment goes on after that, and its value lies close
        // to the values on both sides (a frame made of one real group and one
        // group of noise that happens to check out rarely does).
        const bool kopfBleibt = modus == 1 && imTritt_ && kopf.klasse == Klasse::Messwert && besterOffset == 12
                             && (gruppeOk(p + 6) != gruppeOk(p + 9)) && wertBekannt_ && nah(kopf, letzterWert_, letzteDezimalen_)
                             && beste.erster.klasse == Klasse::Messwert
                             && nah(kopf, beste.erster.wert, beste.erster.dezimalen);
        if (besterOffset == 0 || kopfBleibt) {
            // The head is in step with what follows.
            e.art = Art::Rahmen;
            e.laenge = besterOffset == 0 ? beste.erster.laenge : kopf.laenge;
            return e;
        }
        e.laenge = besterOffset;
        e.ausrichtungGefunden = true;
        e.art = imTritt_ && (besterOffset == 6 || (modus == 2 && besterOffset == 30)) ? Art::Beschaedigt : Art::Uebersprungen;
        return e;
    }
    if (still) {
        if (gueltig(kopf) && !(modus == 2 && kopf.klasse == Klasse::Messwert && n > 6)) {
            e.art = Art::Rahmen;
            e.laenge = kopf.laenge;
            return e;
        }
        if (imTritt_ && n >= 6 && kopf.klasse == Klasse::Falsch) {
            e.art = Art::Beschaedigt;
            e.laenge = 6;
            return e;
        }
        return abgebrochen();
    }
    if (n > kSuchweite + 64) {
        // Noise: what was looked at holds no alignment.
        e.art = Art::Uebersprungen;
        e.laenge = weite;
        return e;
    }
    return e;
}

void RahmenSuche::nehmen(const Entscheidung& e, int modus, std::uint8_t* ziel)
{
    if (e.art == Art::MehrBytes || e.art == Art::Leer || e.laenge == 0)
        return;
    const std::size_t laenge = std::min(e.laenge, vorrat());
    if (ziel && e.art != Art::Uebersprungen)
        std::memcpy(ziel, daten(), std::min<std::size_t>(laenge, 30));
    // The read that brought the last byte taken.
    const std::size_t letztes = basis_ + kopf_ + laenge;
    for (const Stueck& s : stuecke_) {
        if (s.ende >= letztes) {
            ankunft_ = s.zeit;
            stoss_ = s.bytes;
            break;
        }
    }
    uebersprungen_ = e.art == Art::Rahmen ? 0 : laenge;
    if (e.art == Art::Rahmen) {
        const Befund b = pruefen(daten(), laenge, modus, modus == 0);
        if (b.klasse == Klasse::Messwert) {
            wertBekannt_ = true;
            letzterWert_ = b.wert;
            letzteDezimalen_ = b.dezimalen;
        }
        imTritt_ = true;
    } else if (e.ausrichtungGefunden || (e.art == Art::Uebersprungen && laenge == vorrat())) {
        // After what was given up comes a frame that checks out, or the
        // silence after which the adapter's next frame begins.
        imTritt_ = true;
    } else if (e.art == Art::Uebersprungen) {
        imTritt_ = false;
    }
    verwerfen(laenge);
}

} // namespace ardanis::link
