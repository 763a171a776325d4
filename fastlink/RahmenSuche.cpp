#include "RahmenSuche.h"

#include "LinkFormat.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ardanis::link {

namespace {

// How far one call looks for a new alignment before it gives up the bytes
// looked at.
constexpr std::size_t kSuchweite = 4096;
// Plain frames compared when both alignments of a stretch check out.
constexpr int kVergleich = 24;
// Plain frames of the new alignment that must check out after a word the
// adapter does not send, before a lost group is taken to explain it.
constexpr int kDanach = 4;
// Continuity, as the mean of log2(1 + jump in units of the last decimal)
// over a stretch: a smooth stretch stays below kGlatt, and every other
// explanation has to jump by kAbstand more in all (a jump a thousand times
// the usual one).
constexpr double kGlatt = 6.0;
constexpr double kAbstand = 10.0;
constexpr int kKetteHoechstens = 64;

enum class Klasse {
    Fehlt,     // the bytes end before the frame does
    Pruefbyte, // a check byte is wrong
    Wort,      // a word the adapter does not send, or not where it stands
    Messwert,  // a plain frame with a measured value
    Sonder,    // a plain frame with one of the twelve special codes
    Zeit,      // a plain frame read as a time stamp
    Erweitert, // the 30 bytes of an extended frame
};

struct Befund {
    Klasse klasse = Klasse::Wort;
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
    if (!gruppeOk(p) || !gruppeOk(p + 3)) {
        b.klasse = Klasse::Pruefbyte;
        return b;
    }
    const int art = wortArt(wortRoh(p), &b.wert, &b.dezimalen);
    if (zeit) {
        b.klasse = art == 2 ? Klasse::Sonder : Klasse::Zeit;
        return b;
    }
    if (art == 0)
        return b;
    if (art == 2 && modus == 2 && b.wert == kMarkerErweitert) {
        b.laenge = 30;
        for (std::size_t g = 6; g + 3 <= std::min<std::size_t>(n, 30); g += 3) {
            if (!gruppeOk(p + g)) {
                b.klasse = Klasse::Pruefbyte;
                return b;
            }
        }
        if (n < 30) {
            b.klasse = Klasse::Fehlt;
            return b;
        }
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
    return b.klasse >= Klasse::Messwert;
}

// A chain refused by a check byte at `ende`, in the first group of the
// frame there: a few damaged bits leave the frames after it in step, but
// bytes lost or added do not, and then the last group before the damage may
// be made of bytes on both sides of a cut, or of noise, that happen to check
// out: the frame it ends is in doubt. 0: the stream goes on in step after the
// damaged frame (or the damage began after its first group), 1: it does not,
// -1: not yet known. `laenge`: the frames' length.
int schnittDavor(const std::uint8_t* p, std::size_t n, std::size_t ende, std::size_t laenge, bool still)
{
    if (ende + 3 > n || gruppeOk(p + ende))
        return 0;
    const std::size_t weiter = ende + laenge;
    if (weiter + 6 > n)
        return still ? 1 : -1;
    return gruppeOk(p + weiter) && gruppeOk(p + weiter + 3) ? 0 : 1;
}

struct Glied {
    std::size_t pos;
    Befund befund;
};

// Frames in a row from one position, as the stream's order allows them.
struct Kette {
    int anzahl = 0;
    int rahmen = 0;                    // weighed: an extended frame nearly makes a new alignment
    bool grenze = false;               // stopped at the limit asked for
    Klasse abbruch = Klasse::Fehlt;    // otherwise: what ended it
    std::size_t ende = 0;              // after the last frame that checked out
    std::array<Glied, kKetteHoechstens> glieder; // the first `anzahl` are set
    bool amEnde() const { return !grenze && abbruch == Klasse::Fehlt; }
};

Kette ketteBilden(const std::uint8_t* p, std::size_t n, int modus, int datenModus, int anzahl, int gewicht = INT_MAX)
{
    Kette k;
    std::size_t pos = 0;
    bool zeit = modus == 0;
    const int m = modus == 0 ? datenModus : modus;
    anzahl = std::min(anzahl, kKetteHoechstens);
    while (k.anzahl < anzahl && k.rahmen < gewicht) {
        const Befund b = pruefen(p + pos, n - pos, m, zeit);
        // In slow mode a plain value follows no frame: it is a word of an
        // extended frame whose header was lost (or of one cut short).
        if (!gueltig(b) || (k.anzahl > 0 && m == 2 && b.klasse == Klasse::Messwert)) {
            k.abbruch = gueltig(b) ? Klasse::Wort : b.klasse;
            k.ende = pos;
            return k;
        }
        k.glieder[std::size_t(k.anzahl)] = {pos, b};
        ++k.anzahl;
        k.rahmen += b.klasse == Klasse::Erweitert ? RahmenSuche::kNeueAusrichtung - 1 : 1;
        zeit = b.klasse == Klasse::Sonder && b.wert == kMarkerStart;
        pos += b.laenge;
    }
    k.grenze = true;
    k.ende = pos;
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

constexpr double kZehnHoch[] = {1, 10, 100, 1000, 10000, 100000};

// One way of reading a stretch of bytes: its frames and the run of its values.
struct Erklaerung {
    std::vector<std::pair<std::size_t, std::size_t>> rahmen; // offset, length
    double summe = 0;
    int paare = 0;
    bool vorher = false;
    double wert = 0;
    int dezimalen = 0;

    void vorgaenger(bool bekannt, double w, int k)
    {
        vorher = bekannt;
        wert = w;
        dezimalen = k;
    }
    void dazu(const Glied& g, std::size_t versatz)
    {
        rahmen.emplace_back(versatz + g.pos, g.befund.laenge);
        if (g.befund.klasse != Klasse::Messwert)
            return;
        if (vorher) {
            const double skala = kZehnHoch[std::clamp(std::max(dezimalen, g.befund.dezimalen), 0, 5)];
            const double sprung = std::log2(1.0 + std::fabs(wert - g.befund.wert) * skala);
            summe += sprung;
            ++paare;
        }
        vorher = true;
        wert = g.befund.wert;
        dezimalen = g.befund.dezimalen;
    }
    double sprung() const { return paare > 0 ? summe / paare : std::numeric_limits<double>::infinity(); }
};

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
    const auto erstes = std::find_if(stuecke_.begin(), stuecke_.end(), [&](const Stueck& s) { return s.ende > absolut; });
    stuecke_.erase(stuecke_.begin(), erstes);
    if (kopf_ >= 4096 && kopf_ * 2 >= puffer_.size()) {
        puffer_.erase(puffer_.begin(), puffer_.begin() + std::ptrdiff_t(kopf_));
        basis_ += kopf_;
        kopf_ = 0;
    }
}

int RahmenSuche::grenzenInnen(const std::pair<std::size_t, std::size_t>* rahmen, std::size_t anzahl) const
{
    const std::size_t kopf = basis_ + kopf_;
    int innen = 0;
    for (std::size_t i = 0; i + 1 < stuecke_.size(); ++i) {
        const std::size_t g = stuecke_[i].ende;
        if (g <= kopf)
            continue;
        for (std::size_t j = 0; j < anzahl; ++j) {
            const std::size_t a = kopf + rahmen[j].first;
            if (g > a && g < a + rahmen[j].second) {
                ++innen;
                break;
            }
        }
    }
    return innen;
}

namespace {

// Of several explanations of one stretch, the one the line's timing or the
// run of the values singles out; -1 when none stands out. Timing first: the
// explanation (of three frames or more) whose frames no read boundary cuts
// while every other is cut three times or more (a host that reads frame by
// frame). Then continuity:
// the one that runs on smoothly while every other jumps.
template <typename Grenzen>
int entscheidenZwischen(const std::vector<Erklaerung>& e, Grenzen grenzen)
{
    if (e.size() < 2)
        return e.empty() ? -1 : 0;
    std::vector<int> innen(e.size());
    for (std::size_t i = 0; i < e.size(); ++i)
        innen[i] = grenzen(e[i]);
    for (std::size_t i = 0; i < e.size(); ++i) {
        bool allein = innen[i] == 0 && e[i].rahmen.size() >= 3;
        for (std::size_t j = 0; allein && j < e.size(); ++j)
            allein = j == i || innen[j] >= 3;
        if (allein)
            return int(i);
    }
    std::size_t beste = 0;
    for (std::size_t i = 1; i < e.size(); ++i)
        if (e[i].sprung() < e[beste].sprung())
            beste = i;
    if (e[beste].paare < 3 || e[beste].sprung() > kGlatt)
        return -1;
    for (std::size_t i = 0; i < e.size(); ++i)
        if (i != beste && (e[i].paare == 0 || (e[i].sprung() - e[beste].sprung()) * std::min(e[i].paare, e[beste].paare) < kAbstand))
            return -1;
    return int(beste);
}

} // namespace

RahmenSuche::Entscheidung RahmenSuche::entscheiden(int modus, bool still) const
{
    const std::size_t n = vorrat();
    const std::uint8_t* p = daten();
    Entscheidung e;
    if (n == 0) {
        e.art = still ? Art::Leer : Art::MehrBytes;
        return e;
    }
    // Plain frames: records in fast mode, or a time stamp followed by them.
    const bool schlicht = modus == 1 || (modus == 0 && datenModus_ == 1);
    const Befund kopf = pruefen(p, n, modus, modus == 0);
    const auto abgebrochen = [&] {
        // Bytes that end before their frame does, and no more come.
        Entscheidung a;
        a.art = Art::Uebersprungen;
        a.laenge = n;
        a.erweiterungAbgebrochen = kopf.laenge == 30 && n >= 6 && gruppeOk(p) && gruppeOk(p + 3);
        return a;
    };
    const auto rahmen = [&](std::size_t laenge) {
        Entscheidung r;
        r.art = Art::Rahmen;
        r.laenge = laenge;
        return r;
    };
    const auto aufgeben = [&](std::size_t laenge) {
        Entscheidung r;
        r.art = Art::Uebersprungen;
        r.laenge = laenge;
        r.ausrichtungGefunden = true;
        return r;
    };
    const auto grenzen = [this](const Erklaerung& x) { return grenzenInnen(x.rahmen.data(), x.rahmen.size()); };

    if (imTritt_) {
        if (kopf.klasse == Klasse::Fehlt)
            return still ? abgebrochen() : e; // the rest of the frame may be on its way
        if (gueltig(kopf) && modus == 2 && kopf.klasse == Klasse::Messwert) {
            // Slow mode sends values in extended frames: a plain value in the
            // stream is what is left of one whose header was lost.
            if (still && n == 6)
                return rahmen(6);
        } else if (gueltig(kopf) && schlicht) {
            const Kette c = ketteBilden(p, n, modus, datenModus_, 1 + kFenster);
            if (c.amEnde() && !still)
                return e; // the window is not full yet
            if (!c.grenze && c.abbruch == Klasse::Pruefbyte && c.anzahl == 1) {
                const int schnitt = schnittDavor(p, n, c.ende, 6, still);
                if (schnitt < 0)
                    return e;
                if (schnitt > 0)
                    return aufgeben(6); // it may end in bytes of another frame, or noise
            }
            const bool wortFehler = !c.grenze && c.abbruch == Klasse::Wort;
            // Every place where a lost group would explain the stretch: the
            // start of each frame read (and of the one refused), the frames
            // after it one group further on. Such a place is possible when
            // the frames from one group after it check out up to the end of
            // the window, or kDanach frames past the refused word.
            const int letzter = wortFehler ? c.anzahl : c.anzahl - 1;
            const std::size_t bis = wortFehler ? c.ende + 6 * kDanach : c.ende;
            const auto ort = [&](int a) { return std::size_t(6 * a); };
            // Only a place right at the head questions the head: the frames
            // one group further on must check out from there.
            int erster = -1;
            {
                const std::size_t t = 3;
                const int noetig = int((std::max(bis, t + 6) - t + 5) / 6);
                const Kette nk = ketteBilden(p + t, n - t, 1, datenModus_, noetig);
                if (nk.grenze || (nk.amEnde() && still && nk.anzahl > 0))
                    erster = 0;
                else if (nk.amEnde() && !still)
                    return e; // not yet decided: wait for the bytes
            }
            if (erster != 0)
                return rahmen(6); // the head is a frame in every explanation
            // A lost group may lie right at the head: compare the
            // explanations (and, without a refused word, the stretch as read).
            const std::size_t t0 = 3;
            const Kette neu = ketteBilden(p + t0, n - t0, 1, datenModus_, int((std::max(bis, t0 + 6) - t0 + 5) / 6));
            std::vector<Erklaerung> erkl;
            for (int a = 0; a <= letzter; ++a) {
                Erklaerung x;
                x.vorgaenger(wertBekannt_, letzterWert_, letzteDezimalen_);
                for (int i = 0; i < a && i < c.anzahl; ++i)
                    x.dazu(c.glieder[std::size_t(i)], 0);
                for (int i = a; i < neu.anzahl; ++i)
                    x.dazu(neu.glieder[std::size_t(i)], t0);
                erkl.push_back(std::move(x));
            }
            if (!wortFehler) {
                Erklaerung x;
                x.vorgaenger(wertBekannt_, letzterWert_, letzteDezimalen_);
                for (int i = 0; i < c.anzahl; ++i)
                    x.dazu(c.glieder[std::size_t(i)], 0);
                erkl.push_back(std::move(x));
            }
            const int sieger = entscheidenZwischen(erkl, grenzen);
            if (sieger == 0)
                return aufgeben(3); // the group at the head lost its partner
            if (sieger > 0)
                return rahmen(6);
            // None stands out. The ones that run on as smoothly as the best
            // stay in question (all of them for a lively signal); what differs
            // between those goes, what they share is handed out.
            std::size_t beste = 0;
            for (std::size_t i = 1; i < erkl.size(); ++i)
                if (erkl[i].sprung() < erkl[beste].sprung())
                    beste = i;
            const bool glatt = erkl[beste].paare >= 3 && erkl[beste].sprung() <= kGlatt;
            const auto fraglich = [&](std::size_t i) {
                return !glatt
                    || (erkl[i].sprung() - erkl[beste].sprung()) * std::min(erkl[i].paare, erkl[beste].paare) < kAbstand;
            };
            if (!wortFehler && fraglich(erkl.size() - 1))
                return rahmen(6); // without evidence the stream as read stands
            int erstesFraglich = letzter, letztesFraglich = 0;
            for (int a = 0; a <= letzter; ++a) {
                if (fraglich(std::size_t(a))) {
                    erstesFraglich = std::min(erstesFraglich, a);
                    letztesFraglich = std::max(letztesFraglich, a);
                }
            }
            if (erstesFraglich > 0)
                return rahmen(6);
            return aufgeben(ort(letztesFraglich) + 3);
        } else if (gueltig(kopf)) {
            // Extended frames (or a time stamp before them): a frame is taken
            // when the next begins where it ends, or the line falls silent.
            const Kette c = ketteBilden(p, n, modus, datenModus_, 2);
            if (c.grenze || (c.amEnde() && still))
                return rahmen(kopf.laenge);
            if (c.abbruch == Klasse::Pruefbyte) {
                const int schnitt = schnittDavor(p, n, c.ende, 30, still);
                if (schnitt < 0)
                    return e;
                return schnitt > 0 ? aufgeben(kopf.laenge) : rahmen(kopf.laenge);
            }
            if (c.amEnde())
                return e;
            // The next frame is refused by its words: bytes of this one may
            // have been lost in whole groups. Where does the stream go on?
            const std::size_t weite = std::min(n, c.ende + 30);
            for (std::size_t o = 3; o < weite; o += 3) {
                const Befund b = pruefen(p + o, n - o, modus == 0 ? datenModus_ : modus, false);
                if (b.klasse == Klasse::Fehlt && !still)
                    return e;
                if (!startfaehig(b, modus == 0 ? datenModus_ : modus))
                    continue;
                const Kette k = ketteBilden(p + o, n - o, modus == 0 ? datenModus_ : modus, datenModus_, kKetteHoechstens,
                                            kNeueAusrichtung);
                if (k.rahmen >= kNeueAusrichtung || (k.amEnde() && still)) {
                    // Between the head and the frame found: whole groups that
                    // check out are what is left of a frame that lost bytes,
                    // which may have taken the head's last bytes with it;
                    // anything else is noise after a whole head.
                    bool rest = o > kopf.laenge && (o - kopf.laenge) % 3 == 0;
                    for (std::size_t g = kopf.laenge; rest && g < o; g += 3)
                        rest = gruppeOk(p + g);
                    if (o >= kopf.laenge && !rest)
                        return rahmen(kopf.laenge);
                    return aufgeben(o);
                }
                if (k.amEnde())
                    return e;
            }
            return rahmen(kopf.laenge);
        }
    }

    // Look for the alignment: at each offset, do several frames in a row
    // check out?
    const std::size_t weite = std::min(n, kSuchweite);
    bool gefunden = false;
    std::size_t besterOffset = 0;
    std::size_t ersteLaenge = 6;
    for (std::size_t o = 0; o < weite; ++o) {
        // Bytes before an alignment that may yet prove itself cannot begin
        // a frame any more: noise is given up as it comes, except the few
        // bytes of what may be one damaged frame in step.
        const auto offen = [&] {
            if (o > 0 && (!imTritt_ || o > 30)) {
                e.art = Art::Uebersprungen;
                e.laenge = o;
            }
            return e;
        };
        const Befund b = pruefen(p + o, n - o, modus, modus == 0);
        if (b.klasse == Klasse::Fehlt) {
            if (!still)
                return offen();
            break;
        }
        if (!startfaehig(b, modus))
            continue;
        const Kette k = ketteBilden(p + o, n - o, modus, datenModus_, kKetteHoechstens, kNeueAusrichtung);
        const bool genug = k.rahmen >= kNeueAusrichtung || (k.amEnde() && still && k.anzahl >= 1);
        if (!genug) {
            if (k.amEnde() && !still)
                return offen(); // this one may yet prove itself
            continue;
        }
        gefunden = true;
        besterOffset = o;
        ersteLaenge = k.glieder[0].befund.laenge;
        break;
    }

    if (gefunden && schlicht && modus == 1) {
        // Plain frames: the alignment half a frame further may check out as
        // well (a stream that lost whole groups). The one that goes on
        // longer wins; when both go on, the line's timing or the values.
        const std::size_t o1 = besterOffset, o2 = besterOffset + 3;
        const Kette k1 = ketteBilden(p + o1, n - o1, modus, datenModus_, kVergleich);
        const Kette k2 = o2 < n ? ketteBilden(p + o2, n - o2, modus, datenModus_, kVergleich) : Kette {};
        constexpr std::size_t kWeiter = std::numeric_limits<std::size_t>::max();
        const auto reicht = [&](std::size_t o, const Kette& k) {
            return k.grenze ? kWeiter : o + k.ende;
        };
        const bool offen1 = k1.amEnde() && !still, offen2 = k2.amEnde() && !still;
        const std::size_t r1 = reicht(o1, k1), r2 = reicht(o2, k2);
        // a ends a frame or more before b.
        const auto frueher = [&](std::size_t a, std::size_t b) { return a != kWeiter && (b == kWeiter || a + 6 <= b); };
        // Bytes given up while the alignment is still in question: the scanner
        // keeps hunting.
        const auto zweifel = [&](std::size_t laenge) {
            Entscheidung r;
            r.art = Art::Uebersprungen;
            r.laenge = laenge;
            return r;
        };
        int sieger = -1;
        if (still && k1.amEnde() && k2.amEnde() && (r1 == n) != (r2 == n))
            sieger = r1 == n ? 0 : 1; // at silence: the one that explains every byte
        else if (k2.anzahl == 0 && !offen2)
            sieger = 0;
        else if (!offen2 && frueher(r2, r1))
            sieger = 0;
        else if (!offen1 && frueher(r1, r2))
            sieger = 1;
        else if (offen1 || offen2)
            return o1 > 0 && (!imTritt_ || o1 > 30) ? zweifel(o1) : e;
        else {
            std::vector<Erklaerung> erkl(2);
            for (int i = 0; i < 2; ++i) {
                const Kette& k = i == 0 ? k1 : k2;
                erkl[std::size_t(i)].vorgaenger(wertBekannt_, letzterWert_, letzteDezimalen_);
                for (int j = 0; j < k.anzahl; ++j)
                    erkl[std::size_t(i)].dazu(k.glieder[std::size_t(j)], i == 0 ? o1 : o2);
            }
            sieger = entscheidenZwischen(erkl, grenzen);
            if (sieger < 0)
                return zweifel(o1 > 0 ? o1 : 6); // the bytes before it, then its first frame
        }
        besterOffset = sieger == 0 ? o1 : o2;
        ersteLaenge = 6;
    }

    if (gefunden) {
        if (besterOffset == 0)
            return rahmen(ersteLaenge); // the head is in step with what follows
        e.laenge = besterOffset;
        e.ausrichtungGefunden = true;
        e.art = imTritt_ && (besterOffset == 6 || (modus == 2 && besterOffset == 30)) ? Art::Beschaedigt : Art::Uebersprungen;
        return e;
    }
    if (still) {
        if (gueltig(kopf) && !(modus == 2 && kopf.klasse == Klasse::Messwert && n > 6))
            return rahmen(kopf.laenge);
        if (imTritt_ && n >= 6 && kopf.klasse == Klasse::Pruefbyte) {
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
    if (modus == 1 || modus == 2)
        datenModus_ = modus;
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
