#pragma once
// The fast side of a simulated adapter: the byte stream of one recording,
// from the live frames while it waits for its start condition through the
// start marker, the start time and one frame per record to the end marker.
// Time is simulated: sample i belongs to i cycle times after the output
// began; the simulator decides how fast the pieces go out.

#include "Signal.h"

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace ardanis::sim {

class Adapter;

class Aufzeichnung {
public:
    struct Parameter {
        int32_t zykluszeitMs = 1000;
        int32_t startwort = 0;  // pre-trigger * 256 + condition * 16 + signal
        int32_t stoppwort = 0;  // condition * 16 + signal
        int32_t schwellen[4] = {0, 0, 0, 0}; // thresholds * 10^decimals
        int32_t stoppzeit = 0;  // s: stop time (condition 1) or stop delay (2..5)
        int32_t dezimalen = 1;
        double proHpa = 1.0;    // unit conversion
        double skalierung = 1.0, offset = 0.0;
        // The same corrections as the live values: altitude factor, the
        // low-pass filter's time constant (s) and its output when the
        // recording began (hPa; NaN starts it at the first sample).
        double hoehenFaktor = 1.0;
        double tiefpassSekunden = 0.0;
        double filterAnfangHpa = std::numeric_limits<double>::quiet_NaN();
        double zeitAnfang = 0; // the adapter's time (s) when the output began
        double startDatum = 0;  // the adapter clock when the output began
        Signal signal = Signal::Druck;
        std::uint32_t saat = 1; // of the lively signals
    };

    struct Stueck {
        std::vector<std::uint8_t> bytes;
        double zeit = 0;   // simulated seconds since the output began
        bool datensatz = false;
    };

    explicit Aufzeichnung(const Parameter& p);

    // The next piece to send; nothing once the end marker has gone out.
    std::optional<Stueck> naechstes();
    // The host sent the stop command byte.
    void stoppBefehl() { stoppVerlangt_ = true; }
    bool schnell() const { return p_.zykluszeitMs <= 4; }
    long datensaetze() const { return datensaetze_; }
    // The end marker has been handed out.
    bool fertig() const { return phase_ == Phase::Fertig; }
    double zyklus() const { return p_.zykluszeitMs / 1000.0; }

private:
    // The four signals of sample i (measured value, average, min peak, max
    // peak) in the unit, rounded to the decimals. Samples are asked for in
    // order (the same one again, or the next).
    std::array<double, 4> signale(long i);

    enum class Phase { Warten, Startmarke, Startzeit, Vorlauf, Daten, Nachlauf, Ende, Fertig };

    bool startErfuellt(const std::array<double, 4>& s) const;
    bool stoppErfuellt(const std::array<double, 4>& s) const;
    // The frame of sample i with its values s.
    std::vector<std::uint8_t> datenRahmen(long i, const std::array<double, 4>& s) const;
    int dezimalen(long i, int kanal) const;
    std::vector<std::uint8_t> marke(double code, bool alsErweiterung) const;

    Parameter p_;
    Phase phase_ = Phase::Warten;
    long probe_ = 0;           // next sample index
    long datensaetze_ = 0;
    long startProbe_ = 0;
    long nachlaufEnde_ = -1;
    bool stoppVerlangt_ = false;
    std::deque<std::pair<long, std::array<double, 4>>> vorlauf_; // sample index and values
    long gemessen_ = -1;              // sample of the values below
    std::array<double, 4> messung_ {};
    double gefiltert_ = 0;            // hPa
    std::size_t vorlaufGroesse_ = 0;
};

} // namespace ardanis::sim
