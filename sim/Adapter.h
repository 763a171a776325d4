#pragma once
// The model of one simulated adapter: a pressure sensor with four channels
// at consecutive bus addresses (measured value, average, minimum peak,
// maximum peak), display units with conversion, offset and scale
// corrections, a low-pass filter, altitude correction, a clock, a single
// store and the recording parameters. It answers bus requests; it knows
// nothing of lines or timing.

#include "Protokoll.h"

#include <array>
#include <chrono>
#include <optional>
#include <cstdint>
#include <functional>
#include <vector>

namespace ardanis::sim {

struct EinheitInfo {
    int32_t code;
    double proHpa;   // how many of this unit make one hPa
    int32_t dezimalen;
};

// The ten units the adapter offers, in list order.
const std::vector<EinheitInfo>& einheiten();
const EinheitInfo* einheit(int32_t code);

class Adapter {
public:
    struct Einstellungen {
        int16_t basisadresse = 1;
        int32_t id = 0x38001234;
        int32_t programmVersion10 = 23; // V2.3
        bool hoehenkorrekturMoeglich = true;
    };

    Adapter();
    explicit Adapter(const Einstellungen& e);

    // The answer to a request, or nothing when the request is not for this
    // adapter (address outside its channels).
    std::optional<bus::Antwort> beantworten(const bus::Anfrage& a);

    // Time source for the measured values (seconds); tests set a fixed one.
    void setZeitquelle(std::function<double()> q) { zeit_ = std::move(q); }
    double zeit() const { return zeit_(); }

    // Test controls.
    int16_t kanalzahl() const { return 4; }
    // Channel i (1..4) reads a special value instead of a measurement (0: off).
    void setSonderwert(int kanal, double code) { sonderwert_.at(std::size_t(kanal - 1)) = code; }
    // The display minimum of every channel is a special value (answer -36).
    void setMinimumSonderwert(bool ja) { minimumSonderwert_ = ja; }
    // Unit changes are refused with -38 (the adapter keeps its unit).
    void setEinheitGesperrt(bool ja) { einheitGesperrt_ = ja; }
    // The altitude correction keeps its setting (answer -44 with the state).
    void setKonfigGesperrt(bool ja) { konfigGesperrt_ = ja; }

    // State visible to tests.
    int32_t einheitCode() const { return einheit_; }
    double offset() const { return offset_; }
    double skalierung() const { return skalierung_; }
    int32_t tiefpass100() const { return tiefpass100_; }
    int32_t hoehe() const { return hoehe_; }
    bool hoehenkorrektur() const { return hoehenkorrektur_; }
    double uhrDatum() const; // the adapter's clock as a date (days since 1899-12-30)
    int speicherungen() const { return speicherungen_; }
    int32_t parameter(int n) const;
    bool datenausgabe() const { return datenausgabe_; }
    void setDatenausgabe(bool ja) { datenausgabe_ = ja; }

    // Pressure in hPa at the sensor before corrections.
    double rohdruckHpa() const;
    // Factor of the altitude correction (1 while it is off).
    double hoehenFaktor() const;
    // Output of the low-pass filter in hPa (corrected for altitude).
    double gefiltertHpa() const;
    // Corrected value of channel i in the current unit (not rounded).
    double kanalwert(int kanal) const;

private:
    bus::Antwort antwort(const bus::Anfrage& a, int kanal);
    bus::Antwort parameterAntwort(const bus::Anfrage& a, bus::Antwort r);
    void messen();

    Einstellungen e_;
    std::function<double()> zeit_;
    int32_t einheit_ = 21;
    double offset_ = 0;       // in the current unit
    double skalierung_ = 1;
    int32_t tiefpass100_ = 0; // filter 0.00..10.00, times 100
    int32_t hoehe_ = 0;       // m above sea level
    bool hoehenkorrektur_ = false;
    double uhrVersatz_ = 0;   // adapter clock minus system clock, days
    int speicherungen_ = 0;
    bool datenausgabe_ = false;
    int32_t zykluszeit_ = 1000, startwort_ = 0, stoppwort_ = 0, stoppzeit_ = 0;
    int32_t schwellen_[4] = {0, 0, 0, 0};
    std::array<double, 4> sonderwert_ {0, 0, 0, 0};
    bool minimumSonderwert_ = false;
    bool einheitGesperrt_ = false;
    bool konfigGesperrt_ = false;
    // Running statistics of the filtered pressure (hPa).
    double gefiltert_ = 0, mittel_ = 0, minimum_ = 0, maximum_ = 0;
    long messungen_ = 0;
    double letzteZeit_ = -1;
};

} // namespace ardanis::sim
