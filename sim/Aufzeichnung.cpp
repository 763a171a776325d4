/*
 * Produces the byte stream of a simulated recording, one piece per call to naechstes. Samples come
 * from signale, which either makes synthetic test patterns or runs the sensor model with filter
 * and unit conversion, caching the last sample. naechstes is a state machine: it sends data frames
 * while waiting for the start condition, then a start marker, a start time and any kept
 * pre-trigger samples, then records until a stop request, the stop time or the countdown after the
 * stop condition ends it with an end marker. Start and stop conditions compare integer-scaled
 * signal values against the thresholds from the parameters.
 */
#include "Aufzeichnung.h"

#include "LinkFormat.h"

#include <algorithm>
#include <cmath>

namespace ardanis::sim {

namespace {

double druckHpa(double t)
{
    // Same synthetic pressure as the adapter's sensor, but driven by the given time.
    return 1013.25 + 2.5 * std::sin(t / 60.0) + 0.35 * std::sin(t * 1.7) + 0.05 * std::sin(t * 13.1);
}

std::uint32_t wort(double wert, int dezimalen)
{
    std::uint32_t w = 0;
    // Values from 100000000 up are encoded as special codes, others as numbers; whatever fails to
    // encode is sent as the filler code.
    if (wert >= 100000000.0) {
        if (link::sonderKodieren(wert, &w))
            return w;
    } else if (link::wertKodieren(wert, dezimalen, &w)) {
        return w;
    }
    link::sonderKodieren(link::kFueller, &w);
    return w;
}

} // namespace

Aufzeichnung::Aufzeichnung(const Parameter& p) : p_(p)
{
    // A cycle below 1 ms is raised to 1, which also keeps the divisions below from dividing by 0.
    if (p_.zykluszeitMs < 1)
        p_.zykluszeitMs = 1;
    // With pre-trigger the last two seconds before the start (at most 1000
    // records) are part of the recording.
    if ((p_.startwort >> 8) & 1)
        vorlaufGroesse_ = std::size_t(std::clamp(2000 / p_.zykluszeitMs, 1, 1000));
}

std::array<double, 4> Aufzeichnung::signale(long i)
{
    const double f = std::pow(10.0, p_.dezimalen);
    const auto runden = [f](double w) { return std::nearbyint(w * f) / f; };
    if (p_.signal == Signal::Zaehler) {
        std::array<double, 4> s {};
        for (int c = 0; c < 4; ++c)
            s[std::size_t(c)] = double((i * 4 + c) % 10000000) / f;
        return s;
    }
    if (lebhaft(p_.signal)) {
        std::array<double, 4> s {};
        for (int c = 0; c < 4; ++c)
            s[std::size_t(c)] = signalWert(p_.signal, p_.saat, i, c).wert;
        return s;
    }
    // The filter carries state from sample to sample, so repeated requests for the last sample
    // reuse its result and samples must be asked for in ascending order.
    if (i == gemessen_)
        return messung_;
    // The sensor is read four times a cycle; every reading passes the
    // altitude correction and the low-pass filter, like the live values.
    const double dt = zyklus() / 4.0;
    const double k = p_.tiefpassSekunden <= 0 ? 1.0 : 1.0 - std::exp(-dt / p_.tiefpassSekunden);
    double summe = 0, mn = 1e300, mx = -1e300;
    // The four readings run oldest first, j = 3 being the earliest, a quarter cycle apart.
    for (int j = 3; j >= 0; --j) {
        const double roh = druckHpa(p_.zeitAnfang + i * zyklus() - dt * j) * p_.hoehenFaktor;
        // On the very first sample the filter starts at filterAnfangHpa, or at the first reading
        // when that is NaN.
        if (gemessen_ < 0 && j == 3)
            gefiltert_ = std::isnan(p_.filterAnfangHpa) ? roh : p_.filterAnfangHpa;
        gefiltert_ += k * (roh - gefiltert_);
        summe += gefiltert_;
        mn = std::min(mn, gefiltert_);
        mx = std::max(mx, gefiltert_);
    }
    const auto umrechnen = [&](double hpa) { return runden(hpa * p_.proHpa * p_.skalierung + p_.offset); };
    gemessen_ = i;
    // Order matches the adapter's channels: filtered value, average of the four readings, minimum,
    // maximum, each converted to the unit and rounded.
    messung_ = {umrechnen(gefiltert_), umrechnen(summe / 4), umrechnen(mn), umrechnen(mx)};
    return messung_;
}

namespace {

// Upper and lower value of a condition's signal: slow mode signal 0 or 1 is
// one value, 2 the pair max/min peak; fast mode the output signal 0, 2 or 3.
std::pair<long, long> grenzwerte(const std::array<double, 4>& s, int signal, bool schnell, int dezimalen)
{
    const double f = std::pow(10.0, dezimalen);
    // Values are compared as whole numbers at the recording's decimals, e.g. 1013.3 with 1 decimal
    // becomes 10133.
    const auto skal = [f](double w) { return long(std::nearbyint(w * f)); };
    // In slow mode signal 2 tests the maximum peak as upper and the minimum peak as lower value;
    // otherwise the signal, clamped to 0..3, gives both.
    if (!schnell && signal == 2)
        return {skal(s[3]), skal(s[2])};
    const int index = std::clamp(signal, 0, 3);
    return {skal(s[std::size_t(index)]), skal(s[std::size_t(index)])};
}

bool bedingung(int art, long oben, long unten, long grenzeA, long grenzeB)
{
    // Kind 1 fires above A, 2 below B, 3 on either, 4 while the value stays inside B..A; any other
    // kind never fires.
    switch (art) {
    case 1: return oben >= grenzeA;
    case 2: return unten <= grenzeB;
    case 3: return oben >= grenzeA || unten <= grenzeB;
    case 4: return oben <= grenzeA && unten >= grenzeB;
    default: return false;
    }
}

} // namespace

bool Aufzeichnung::startErfuellt(const std::array<double, 4>& s) const
{
    // Bits 4..7 of the start word are the condition kind and bits 0..3 the signal; kind 0 starts
    // at once.
    const int art = (p_.startwort >> 4) & 15;
    if (art == 0)
        return true;
    const auto [oben, unten] = grenzwerte(s, p_.startwort & 15, schnell(), p_.dezimalen);
    return bedingung(art, oben, unten, p_.schwellen[0], p_.schwellen[1]);
}

bool Aufzeichnung::stoppErfuellt(const std::array<double, 4>& s) const
{
    const int art = (p_.stoppwort >> 4) & 15;
    // Stop kind 1 is the stop time, handled in naechstes, so conditions begin at kind 2, which
    // maps to condition kind 1.
    if (art < 2)
        return false;
    const auto [oben, unten] = grenzwerte(s, p_.stoppwort & 15, schnell(), p_.dezimalen);
    return bedingung(art - 1, oben, unten, p_.schwellen[2], p_.schwellen[3]);
}

int Aufzeichnung::dezimalen(long i, int kanal) const
{
    return lebhaft(p_.signal) ? signalWert(p_.signal, p_.saat, i, kanal).dezimalen : p_.dezimalen;
}

std::vector<std::uint8_t> Aufzeichnung::datenRahmen(long i, const std::array<double, 4>& s) const
{
    if (schnell()) {
        // One value of the output signal (0 measured, 2 min peak, 3 max peak).
        const int signal = std::clamp(p_.startwort & 15, 0, 3);
        // Fast mode sends one value per frame, taking the signal from bits 0..3 of the start word.
        const auto r = link::rahmen(wort(s[std::size_t(signal)], dezimalen(i, signal)));
        return {r.begin(), r.end()};
    }
    const auto r = link::erweiterterRahmen({wort(s[0], dezimalen(i, 0)), wort(s[1], dezimalen(i, 1)),
                                            wort(s[2], dezimalen(i, 2)), wort(s[3], dezimalen(i, 3))});
    return {r.begin(), r.end()};
}

std::vector<std::uint8_t> Aufzeichnung::marke(double code, bool alsErweiterung) const
{
    // The start marker is sent with alsErweiterung false, so it is always a single-value frame.
    if (alsErweiterung && !schnell()) {
        // In slow mode the receiver looks for this marker as the first value
        // of an extended frame.
        const std::uint32_t f = wort(link::kFueller, 0);
        const auto r = link::erweiterterRahmen({wort(code, 0), f, f, f});
        return {r.begin(), r.end()};
    }
    const auto r = link::rahmen(wort(code, 0));
    return {r.begin(), r.end()};
}

std::optional<Aufzeichnung::Stueck> Aufzeichnung::naechstes()
{
    Stueck st;
    // Once Fertig is set, every later call returns nothing.
    const auto ende = [&] {
        phase_ = Phase::Fertig;
        st.bytes = marke(link::kMarkerEnde, true);
        st.zeit = probe_ * zyklus();
        return st;
    };
    switch (phase_) {
    case Phase::Warten: {
        if (stoppVerlangt_)
            return ende();
        const auto s = signale(probe_);
        st.zeit = probe_ * zyklus();
        if (startErfuellt(s)) {
            phase_ = Phase::Startmarke;
            startProbe_ = probe_;
            // The recursive call sends the start marker right away; probe_ stays put, so the start
            // sample becomes the first data record.
            return naechstes();
        }
        if (vorlaufGroesse_ > 0) {
            // Only samples that did not meet the start condition are kept, at most vorlaufGroesse_
            // of them, oldest dropped first.
            vorlauf_.emplace_back(probe_, s);
            if (vorlauf_.size() > vorlaufGroesse_)
                vorlauf_.pop_front();
        }
        st.bytes = datenRahmen(probe_, s);
        ++probe_;
        return st;
    }
    case Phase::Startmarke:
        st.bytes = marke(link::kMarkerStart, false);
        st.zeit = probe_ * zyklus();
        phase_ = Phase::Startzeit;
        return st;
    case Phase::Startzeit: {
        // The first record's time: with pre-trigger that of the oldest kept sample.
        const double ersterZeitpunkt = (startProbe_ - long(vorlauf_.size())) * zyklus();
        const double datum = p_.startDatum + ersterZeitpunkt / 86400.0;
        // Seconds since the link's time base, never below 0 and held within 32 bits.
        const double sekunden = std::max(0.0, std::nearbyint((datum - link::kZeitBasisTag) * 86400.0));
        const auto r = link::rahmen(link::zeitKodieren(std::uint32_t(std::min(sekunden, 4294967295.0))));
        st.bytes.assign(r.begin(), r.end());
        st.zeit = probe_ * zyklus();
        phase_ = vorlauf_.empty() ? Phase::Daten : Phase::Vorlauf;
        return st;
    }
    case Phase::Vorlauf: {
        st.bytes = datenRahmen(vorlauf_.front().first, vorlauf_.front().second);
        vorlauf_.pop_front();
        st.zeit = probe_ * zyklus();
        st.datensatz = true;
        ++datensaetze_;
        if (vorlauf_.empty())
            phase_ = Phase::Daten;
        return st;
    }
    case Phase::Daten:
    case Phase::Nachlauf: {
        const int stoppArt = (p_.stoppwort >> 4) & 15;
        // E.g. a stop time of 10 s with a 100 ms cycle ends after 100 records, pre-trigger records
        // included.
        const bool zeitUm = stoppArt == 1 && datensaetze_ >= long(std::llround(p_.stoppzeit * 1000.0 / p_.zykluszeitMs));
        const bool nachlaufUm = phase_ == Phase::Nachlauf && probe_ >= nachlaufEnde_;
        if (stoppVerlangt_ || zeitUm || nachlaufUm)
            return ende();
        const auto s = signale(probe_);
        st.zeit = probe_ * zyklus();
        if (phase_ == Phase::Daten && stoppErfuellt(s)) {
            // The stop condition fired: the delay counts down from here.
            phase_ = Phase::Nachlauf;
            // The countdown is the same number of samples as the stop time, counted from the
            // sample that met the stop condition.
            nachlaufEnde_ = probe_ + long(std::llround(p_.stoppzeit * 1000.0 / p_.zykluszeitMs));
            // probe_ is not advanced, so the sample that met the condition is sent as a record on
            // the next call, which is already in Nachlauf and does not test the stop condition
            // again.
            st.bytes = marke(link::kMarkerCountdown, true);
            return st;
        }
        st.bytes = datenRahmen(probe_, s);
        ++probe_;
        st.datensatz = true;
        ++datensaetze_;
        return st;
    }
    case Phase::Ende:
    // Ende and Fertig produce nothing more.
    case Phase::Fertig:
        break;
    }
    return std::nullopt;
}

} // namespace ardanis::sim
