#pragma once
// Setting up a recording on an adapter, the same for the start dialog and
// the command-line tool: what can be chosen and when it is valid, sending
// the parameters in their order, the recording's own file, and handing the
// line over to the fast link.

#include <QString>
#include <array>
#include <cstdint>

namespace ardanis {

struct Datensatz;
struct UmdOptionen;

// What is chosen for a recording.
struct AufnahmeWahl {
    int32_t zyklusMs = 1;
    // 0 at once; 1 signal >= threshold 1; 2 signal <= threshold 2; 3 both
    // (">= 1 and <= 2"); 4 either ("<= 1 or >= 2").
    int16_t startBedingung = 0;
    // The signal of the start condition (0..2), in fast mode the one
    // channel that is sent (0, 2 or 3).
    int16_t signal = 0;
    bool pretrigger = false;
    // 0 by hand; 1 after stoppZeit seconds; 2 signal >= threshold 3; 3 signal
    // <= threshold 4; 4 both; 5 either.
    int16_t stoppBedingung = 0;
    int16_t stoppSignal = 0; // fast mode: the start's signal
    std::array<double, 4> schwellen {};
    int32_t stoppZeit = 0;    // seconds, "stop after"
    int32_t verzoegerung = 0; // seconds, the delay of a stop condition
};

// Fast mode: cycles of 4 ms and less send one channel as fast as that.
inline bool schnellerZyklus(int32_t ms) { return ms <= 4; }
// A cycle the adapters take: 1 to 10000 ms.
inline bool zyklusZulaessig(int32_t ms) { return ms > 0 && ms <= 10000; }
// Which of the four thresholds the chosen conditions use.
std::array<bool, 4> schwellenNoetig(int16_t startBedingung, int16_t stoppBedingung);
// The start and stop words of parameters 102 and 103.
int32_t startwort(const AufnahmeWahl& w);
int32_t stoppwort(const AufnahmeWahl& w);

// The outcome of sending the parameters 101 to 108.
struct AufnahmeEinstellung {
    int16_t bus = 0;        // result of the last call
    int gesendet = 0;       // parameters taken, in order: cycle, start, stop, thresholds..., stop time
    // The text of the parameter that was refused (877..882), 0 when none was.
    int fehlerText = 0;
    // -44: the adapter kept a setting of its own for this field (0..3 the
    // thresholds, 4 the stop time), -1 when it took every value.
    int angepasst = -1;
    AufnahmeWahl genommen;  // as the adapter took the values sent so far
    bool ok() const { return fehlerText == 0 && angepasst < 0; }
};
// Sends the choice to the adapter at `adresse`; thresholds are scaled by
// the decimals of its first channel. Stops at the first refusal.
AufnahmeEinstellung aufnahmeEinstellen(int16_t adresse, int32_t dezimalen, const AufnahmeWahl& w);

// The recording's own file in the folder of `vorlage` (the configured
// temporary file), locked for this process, with the header of `kopf` (the
// adapter's channels and the cycle). On failure nothing is left and
// `fehlerNummer` says why (run-time error number).
struct Aufnahmedatei {
    QString pfad;
    int fd = -1;
    int fehlerNummer = 0;
    // The file could not be made in `ordner`: the system's reason.
    int systemFehler = 0;
    QString ordner;
    bool ok() const { return fd >= 0; }
};
Aufnahmedatei aufnahmedateiAnlegen(const QString& vorlage, const Datensatz& kopf, const UmdOptionen& o);
// What went wrong making it, for the user: the folder and why, or the
// run-time error.
QString aufnahmedateiFehlerText(const Aufnahmedatei& d);
// The run-time error number of a failed write or sync of the recording's
// file: a full disk or a file size limit 61, anything else 75.
int aufnahmeFehlerVon(int systemFehler);
// Writes n bytes at `offset` of the recording's file, on after short writes;
// 0 or the run-time error number.
int aufnahmeSchreiben(int fd, const void* daten, std::size_t n, long long offset);
// Closes the file; removes it and its owner file when `entfernen`.
void aufnahmedateiSchliessen(Aufnahmedatei& d, bool entfernen);

// Hands the line to the fast link: parameter 100 set to 1 (send the
// stream), then the bus port closed. The failing step's text (872, 873)
// and result, 0 when both went through.
struct Uebergabe {
    int text = 0;
    int16_t bus = 0;
};
Uebergabe linkUebergeben(int16_t adresse);

} // namespace ardanis
