#pragma once
// The recording state of an adapter window and the two texts that describe
// it: the state (not active, waits for data, recording) and the start or
// stop condition with its limits and the remaining stop time.

#include <QString>
#include <cstdint>
#include <vector>

#include "Zyklusfolge.h"

namespace ardanis {

struct AufnahmeZustand {
    bool TAVRO_Recording = false;
    int32_t Info_Datensaetze = 0;
    int32_t pDaten_Zykluszeit = 1000;
    int16_t TAVRO_Start = 0, TAVRO_StartSignal = 0, TAVRO_AusgabeSignal = 0;
    int16_t TAVRO_StoppBedingung = 0, TAVRO_StoppSignal = 0;
    double TAVRO_Schwelle[4] = {0, 0, 0, 0};
    int32_t TAVRO_StoppZeit0 = 0, TAVRO_StoppZeit1 = 0;
    bool StoppZeitLaeuft = false;
    double StoppZeitBeginn = 0; // date
    bool StoppGesendet = false;
    double pDaten_SZ_Startzeit = 0;  // start of the recording (date)
    int32_t FileTimebase = 3;
    double Echtzeitwerte[4] = {0, 0, 0, 0}; // last record received
    int64_t fehlendeZyklen = 0;   // cycles of the stream that were lost (filled as gaps)
    bool werteVeraltet = false;   // no frame came for longer than a cycle and a bit
    // Of channel 1, for the limits.
    int32_t dezimalstellen = 1;
    QString einheit;
};

struct ZustandsTexte {
    QString zustand;
    QString bedingung;
};

// Names of a condition's signal: upper (for >=) and lower (for <=).
struct SignalNamen {
    QString oben, unten;
};
SignalNamen signalNamen(int16_t signal, bool schnell);

// The texts for the state at the date `jetzt`.
ZustandsTexte zustandsTexte(const AufnahmeZustand& z, double jetzt);

// What a recording lost, in the user's terms: a line per gap with the times
// of its first and last missing record (at most 20 lines), then the total.
QString verlustBericht(const std::vector<Luecke>& luecken, const std::vector<Unsicher>& unsicher, double startDatum,
                       int32_t zyklusMs);

} // namespace ardanis
