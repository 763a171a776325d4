#include "Zyklusfolge.h"

#include "LinkFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardanis {

namespace {

// A held disturbance is decided at the latest after this long or this many
// records, whatever came in real time meanwhile.
constexpr double kHoechstens = 10.0;
constexpr std::size_t kHoechstGehalten = 1u << 21;
// Cycles filled at one place at most (the recording's maximum).
constexpr double kHoechstZyklen = 10000000.0;
// How much the host's reading may scatter the lowest delay of a stretch of
// records (a loaded machine, a slow build): a sender catching up lowers it
// by far more (three quarters of a cycle a record at 1 ms).
constexpr double kZittern = 0.05;

// The sender's cycle on the host's clock is measured within this much of
// the nominal one (an adapter's clock, a host clock slewed by NTP), over
// this many blocks of arrivals.
constexpr double kTaktAbweichung = 0.02;
constexpr std::size_t kStuetzen = 50;
constexpr double kTaktSchritt = 0.002;

constexpr Zyklusfolge::Satz kLeer {link::kFueller, link::kFueller, link::kFueller, link::kFueller};

} // namespace

Zyklusfolge::Zyklusfolge(double zyklusSekunden, std::size_t rahmenBytes)
    : c_(zyklusSekunden > 0 ? zyklusSekunden : 0.001)
    , genugLive_(std::clamp<std::size_t>(std::size_t(std::ceil(0.2 / c_)), 3, 200))
    , fenster_(std::max(0.5, 8 * c_))
    , rahmen_(rahmenBytes)
    , t_(c_)
    , kBlock_(std::max(0.02, 4 * c_))
{
}

double Zyklusfolge::referenz() const
{
    return referenz_.empty() ? 0.0 : referenz_.front().first - double(referenz_.front().second) * t_;
}

void Zyklusfolge::referenzAufnehmen(double ankunft, int64_t k)
{
    // Sliding minimum over the last `fenster_` seconds of decided records.
    const double phase = ankunft - double(k) * t_;
    while (!referenz_.empty() && referenz_.back().first - double(referenz_.back().second) * t_ >= phase)
        referenz_.pop_back();
    referenz_.emplace_back(ankunft, k);
    while (referenz_.size() > 1 && referenz_.front().first < ankunft - fenster_)
        referenz_.pop_front();
    taktMessen(ankunft, k, phase);
}

void Zyklusfolge::taktMessen(double ankunft, int64_t k, double phase)
{
    // The record of each block that came with the least delay lies on the
    // lower envelope of the arrivals, which rises with the sender's true
    // cycle on the host's clock.
    if (blockBeginn_ < 0)
        blockBeginn_ = ankunft;
    if (phase < blockPhase_) {
        blockPhase_ = phase;
        blockBeste_ = {k, ankunft};
    }
    if (ankunft - blockBeginn_ < kBlock_)
        return;
    stuetzen_.push_back(blockBeste_);
    while (stuetzen_.size() > kStuetzen)
        stuetzen_.pop_front();
    blockBeginn_ = ankunft;
    blockPhase_ = std::numeric_limits<double>::infinity();
    // The line under the block minima that lies closest to them all: the
    // edge of their lower convex hull above the mean index. Points above
    // it (a sender catching up, a host that read late) do not pull it up.
    if (stuetzen_.size() < 5)
        return;
    const int64_t k0 = stuetzen_.front().first;
    const double t0 = stuetzen_.front().second;
    std::vector<std::pair<double, double>> huelle;
    double summeK = 0;
    for (const auto& [ki, ti] : stuetzen_) {
        const std::pair<double, double> q {double(ki - k0), ti - t0};
        summeK += q.first;
        while (huelle.size() >= 2) {
            const auto& a = huelle[huelle.size() - 2];
            const auto& b = huelle.back();
            // b lies on or above the line from a to q: not on the lower hull.
            if ((b.first - a.first) * (q.second - a.second) - (b.second - a.second) * (q.first - a.first) <= 0)
                huelle.pop_back();
            else
                break;
        }
        huelle.push_back(q);
    }
    const double mitte = summeK / double(stuetzen_.size());
    std::size_t kante = 1;
    while (kante + 1 < huelle.size() && huelle[kante].first < mitte)
        ++kante;
    const double dk = huelle[kante].first - huelle[kante - 1].first;
    if (dk <= 0)
        return;
    // A few blocks that all came late (a loaded start) cannot swing the
    // cycle far at once: it follows the fit by a limited step each block.
    const double ziel = std::clamp((huelle[kante].second - huelle[kante - 1].second) / dk, c_ * (1 - kTaktAbweichung),
                                   c_ * (1 + kTaktAbweichung));
    t_ = std::clamp(ziel, t_ - c_ * kTaktSchritt, t_ + c_ * kTaktSchritt);
    // The minimum queue keeps its order under the new cycle.
    std::vector<std::pair<double, int64_t>> alt(referenz_.begin(), referenz_.end());
    referenz_.clear();
    for (const auto& [t, ki] : alt) {
        const double ph = t - double(ki) * t_;
        while (!referenz_.empty() && referenz_.back().first - double(referenz_.back().second) * t_ >= ph)
            referenz_.pop_back();
        referenz_.emplace_back(t, ki);
    }
}

int64_t Zyklusfolge::rahmenAusBytes(std::size_t bytes) const
{
    return rahmen_ > 0 ? int64_t((bytes + rahmen_ - 1) / rahmen_) : 0;
}

void Zyklusfolge::festlegen(const Satz& s)
{
    fertig_.push_back(s);
    ++k_;
}

void Zyklusfolge::fuellen(int64_t zyklen)
{
    if (zyklen <= 0)
        return;
    luecken_.push_back({k_, zyklen});
    fehlend_ += zyklen;
    for (int64_t i = 0; i < zyklen; ++i)
        festlegen(kLeer);
}

void Zyklusfolge::datensatz(const Satz& werte, double ankunft, std::size_t stoss)
{
    if (offen_.empty()) {
        const double phase = ankunft - double(k_) * t_;
        if (referenz_.empty() || phase - referenz() < 1.5 * c_) {
            festlegen(werte);
            if (stoss < kStoss)
                referenzAufnehmen(ankunft, k_ - 1);
            return;
        }
        // Later than the stream's phase allows: late, or cycles were lost.
        offen_.push_back({Typ::Verdacht, {}, ankunft, false});
    }
    offen_.push_back({Typ::Satz, werte, ankunft, stoss >= kStoss});
    while (aufloesen(false)) {
    }
}

void Zyklusfolge::verloren(double ankunft)
{
    offen_.push_back({Typ::Verloren, {}, ankunft, false});
    while (aufloesen(false)) {
    }
}

void Zyklusfolge::unterbrochen(double ankunft, std::size_t bytes)
{
    offen_.push_back({Typ::Unterbrochen, {}, ankunft, false, bytes});
    while (aufloesen(false)) {
    }
}

void Zyklusfolge::abschliessen()
{
    while (aufloesen(true)) {
    }
}

std::vector<Zyklusfolge::Satz> Zyklusfolge::abholen()
{
    std::vector<Satz> s;
    s.swap(fertig_);
    return s;
}

bool Zyklusfolge::aufloesen(bool erzwingen)
{
    if (offen_.empty())
        return false;
    const Eintrag& e = offen_.front();
    std::size_t ende = 1;
    while (ende < offen_.size() && offen_[ende].typ == Typ::Satz)
        ++ende;
    const bool weiteres = ende < offen_.size();

    // Phases of the records up to the next disturbance, with this one
    // counted as its certain part.
    const int64_t basis = k_ + (e.typ == Typ::Verloren ? 1 : 0);
    const double ref = referenz();
    double minLive = std::numeric_limits<double>::infinity();
    double minAlle = minLive;
    std::size_t live = 0, saetze = 0;
    // The records in real time before the first backlog of the stretch.
    double minVorStoss = minLive;
    std::size_t vorStoss = 0;
    bool stossGesehen = false;
    // The records after the backlog that came with this disturbance, later
    // backlogs included: none arrived before it was sent.
    double minDanach = std::numeric_limits<double>::infinity();
    double danachAb = 0, danachBis = 0;
    std::size_t danach = 0;
    bool puenktlich = false;
    // A suspicion without a trace fills only a step of two cycles or more:
    // one record below that clears it.
    const double schwelle = e.typ == Typ::Verdacht ? 1.5 * c_ : 0.5 * c_;
    for (std::size_t i = 1; i < ende; ++i) {
        const double d = offen_[i].ankunft - double(basis + int64_t(i - 1)) * t_ - ref;
        minAlle = std::min(minAlle, d);
        ++saetze;
        if (danach > 0 || !offen_[i].stoss) {
            if (danach++ == 0)
                danachAb = offen_[i].ankunft;
            danachBis = offen_[i].ankunft;
            minDanach = std::min(minDanach, d);
        }
        if (offen_[i].stoss) {
            // What came before a backlog tells nothing of the phase after it.
            live = 0;
            minLive = std::numeric_limits<double>::infinity();
            stossGesehen = true;
        } else {
            ++live;
            minLive = std::min(minLive, d);
            puenktlich = puenktlich || d < schwelle;
            if (!stossGesehen) {
                ++vorStoss;
                minVorStoss = std::min(minVorStoss, d);
            }
        }
    }

    if (e.typ == Typ::Verdacht && ((weiteres && live == 0) || puenktlich)) {
        // Only late (records came in time again), or the disturbance that
        // follows explains the delay: nothing is missing before it.
        offen_.pop_front();
        for (std::size_t i = 0; i + 1 < ende; ++i) {
            const Eintrag s = offen_.front();
            offen_.pop_front();
            if (!s.stoss) // a backlog's records are late by an unknown amount
                referenzAufnehmen(s.ankunft, k_);
            festlegen(s.werte);
        }
        return true;
    }

    const double neueste = offen_.back().ankunft;
    // The stretch ends in a backlog at the next disturbance: a host's buffer
    // loses bytes only at its end, which is that disturbance, so the records
    // that came in real time before the backlog measure this one.
    if (weiteres && live == 0 && stossGesehen && vorStoss >= 3) {
        live = vorStoss;
        minLive = minVorStoss;
    }
    // With another disturbance close behind, this one keeps its certain
    // part and what time tells goes to the later one.
    const bool gedraengt = weiteres && live < 3;
    const bool zeitUm = neueste - e.ankunft > kHoechstens || offen_.size() > kHoechstGehalten;
    // Enough records came in real time, and the last of them at the pace of
    // the cycle: records sent late (an adapter that fell behind catches up
    // at the line's rate, faster than its cycle) are late only for a while,
    // a step after lost cycles stays.
    bool gelebt = false;
    if (live >= genugLive_) {
        // The lowest delay in the older and in the newer half of the last
        // records: the same after a step, falling while a sender catches up.
        double minAlt = std::numeric_limits<double>::infinity();
        double minNeu = minAlt;
        const std::size_t haelfte = genugLive_ / 2;
        for (std::size_t i = ende - genugLive_; i < ende; ++i) {
            const double d = offen_[i].ankunft - double(basis + int64_t(i - 1)) * t_;
            double& m = i < ende - haelfte ? minAlt : minNeu;
            m = std::min(m, d);
        }
        gelebt = std::abs(minAlt - minNeu) < std::max(1.5 * c_, kZittern);
    }
    const bool genug = erzwingen || weiteres || gelebt || zeitUm;
    if (!genug)
        return false;

    double mehr = 0;
    if (gedraengt)
        mehr = 0;
    else if (live > 0)
        mehr = std::nearbyint(minLive / t_);
    else if (saetze > 0)
        mehr = std::nearbyint(minAlle / t_);
    mehr = std::clamp(mehr, -kHoechstZyklen, kHoechstZyklen);
    int64_t zyklen = 0;
    std::size_t ort = 1; // position in offen_ before which the cycles go
    switch (e.typ) {
    case Typ::Verdacht:
        // Without a trace in the bytes only a clear step counts; a step of
        // one cycle is not told from a late stretch.
        // A few late records (at the end, or before the next disturbance)
        // are no proof; with long cycles (the held time ran out first) a
        // record that came in time is.
        zyklen = mehr >= 2 && (gelebt || (zeitUm && live >= 1)) ? int64_t(mehr) : 0;
        if (zyklen == 0 && !gedraengt && (erzwingen || weiteres) && danach >= genugLive_
            && danachBis - danachAb >= 0.75 * double(genugLive_ - 1) * c_) {
            // Backlogs came again and again (a host that reads late), but
            // the records that followed kept coming over a stretch of time:
            // their lowest delay is the step.
            const double m = std::nearbyint(std::min(minDanach, kHoechstZyklen * t_) / t_);
            zyklen = m >= 2 ? int64_t(m) : 0;
        }
        {
            std::size_t letzterStoss = 0;
            for (std::size_t i = 1; i < ende; ++i) {
                if (offen_[i].stoss)
                    letzterStoss = i;
                else if (letzterStoss > 0)
                    break;
            }
            if (letzterStoss > 0)
                ort = letzterStoss + 1;
        }
        break;
    case Typ::Verloren:
        zyklen = std::max<int64_t>(0, 1 + int64_t(mehr));
        break;
    case Typ::Unterbrochen:
        if (gedraengt && saetze > 0 && rahmenAusBytes(e.bytes) > 0) {
            // Records lie between this and the next disturbance, none of them
            // in real time (a stall of the reader, a backlog): the bytes given
            // up tell how many frames were lost here, the rest of what time
            // shows goes to the next one. (With nothing between, the next one
            // takes all: the cycles go to the same place.) Bytes lost on a line are fewer than a frame's as a
            // rule; a frame's remnant then stands for one frame, a remnant
            // longer than a frame for the frames it reaches into.
            zyklen = rahmenAusBytes(e.bytes);
            break;
        }
        [[fallthrough]];
    case Typ::Satz:
        zyklen = std::max<int64_t>(0, int64_t(mehr));
        break;
    }
    // A trace whose stretch holds a backlog with records in real time after
    // it: a host's buffer loses bytes only at its end, without a trace when
    // the cut falls between two frames. What the later records measure is
    // this trace's cycles and such a loss together; the trace keeps what the
    // records in real time before the backlog, or its bytes, tell, and the
    // rest goes after the backlog.
    int64_t rest = 0;
    std::size_t ortRest = 0;
    bool teilGeschaetzt = false;
    if ((e.typ == Typ::Verloren || e.typ == Typ::Unterbrochen) && !gedraengt && stossGesehen && live > 0 && zyklen > 0) {
        std::size_t letzterStoss = 0;
        for (std::size_t i = 1; i < ende; ++i)
            if (offen_[i].stoss)
                letzterStoss = i;
        int64_t teil = e.typ == Typ::Verloren ? 1 : 0;
        if (vorStoss >= 3) {
            teil += std::max<int64_t>(0, int64_t(std::nearbyint(minVorStoss / t_)));
        } else if (e.typ == Typ::Unterbrochen) {
            teil = rahmenAusBytes(e.bytes);
            teilGeschaetzt = true;
        }
        if (teil < zyklen && letzterStoss + 1 < ende) {
            rest = zyklen - teil;
            zyklen = teil;
            ortRest = letzterStoss + 1;
        } else {
            teilGeschaetzt = false;
        }
    }
    // Nothing is filled after the last record.
    if (ort >= ende && !weiteres)
        zyklen = 0;
    // A disturbance that the next one cut short, before records in real
    // time measured what it lost, is decided unproven (whether it left a
    // trace in the bytes or not): its records may lie a step after lost
    // cycles, so they do not set the phase. Otherwise, after a stall longer
    // than the phase window, their phase would be the only one left and the
    // step would never be filled; kept out, the next disturbance measures it
    // and fills it there. The same for a suspicion whose step was not proven.
    const bool unbewiesen = gedraengt || (e.typ == Typ::Verdacht && zyklen == 0 && mehr >= 2);
    // Records whose place the bytes or the time could not prove: after a
    // trace whose frames were counted from the bytes given up (an insertion
    // looks like a loss there), or after a step that was not proven.
    const bool fraglich = (unbewiesen && e.typ != Typ::Verloren && saetze > 0) || teilGeschaetzt;

    offen_.pop_front();
    --ende;
    --ort;
    int64_t fraglichAb = -1, fraglichBis = -1;
    for (std::size_t i = 0; i < ende; ++i) {
        if (i == ort) {
            fuellen(zyklen);
            fraglichAb = k_;
        }
        if (rest > 0 && i + 1 == ortRest) {
            fraglichBis = k_;
            fuellen(rest);
        }
        const Eintrag s = offen_.front();
        offen_.pop_front();
        if (!s.stoss && !unbewiesen)
            referenzAufnehmen(s.ankunft, k_);
        festlegen(s.werte);
    }
    if (ort >= ende && weiteres)
        fuellen(zyklen);
    const int64_t bis = fraglichBis >= 0 ? fraglichBis : k_;
    if (fraglich && fraglichAb >= 0 && bis > fraglichAb) {
        if (!unsicher_.empty() && unsicher_.back().bis == fraglichAb)
            unsicher_.back().bis = bis;
        else
            unsicher_.push_back({fraglichAb, bis});
    }
    return true;
}

} // namespace ardanis
