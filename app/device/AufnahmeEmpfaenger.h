#pragma once
// The receiver of a recording stream. It owns the fast link on a thread of
// its own for the whole recording: it opens the port, waits for the start
// marker (handing out live values meanwhile), reads the start time and then
// one frame per record until the end marker, writes the records in blocks
// to the temporary data file and closes the port again. The user-interface
// thread only starts it, reads its progress and asks it to send the stop
// command; nothing that happens there can cost a frame.
//
// Bytes lost, damaged or added on the line cost only the frames they touch:
// the fast-link library finds the frame boundary again, and the missing
// cycles are filled with the missing-value marker, so every record keeps
// its true time (see Zyklusfolge).

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Zyklusfolge.h"

namespace ardanis {

struct Rahmenverluste {
    int32_t beschaedigt = 0;     // frames that arrived damaged
    int64_t uebersprungen = 0;   // bytes that formed no frame
    int64_t fehlendeZyklen = 0;  // cycles filled as gaps
    int32_t luecken = 0;         // places where cycles were filled
};

// Progress of a running reception, as the user-interface thread reads it.
struct EmpfangsStand {
    int32_t datensaetze = 0;    // records written (or about to be)
    std::array<double, 4> echtzeit {100000013.0, 100000013.0, 100000013.0, 100000013.0};
    bool startzeitDa = false;
    double startzeit = 0;       // date of the first record
    bool stoppZeitLaeuft = false;
    double stoppZeitBeginn = 0; // date
    bool stoppGesendet = false;
    std::chrono::steady_clock::time_point letzterRahmen {};
    Rahmenverluste verluste;
};

class AufnahmeEmpfaenger {
public:
    struct Auftrag {
        int16_t port = 0;
        int32_t zykluszeitMs = 1000; // fast mode at 4 ms and below
        int16_t ausgabeSignal = 0;   // fast mode: the channel (0..3) of the one value
        int16_t stoppBedingung = 0;  // 1: the stop time counts from the start
        int datei = -1;              // temporary data file (header written), not owned
        // At least this often the records written so far reach the disk and
        // the header counts them; 0: only at the end.
        std::chrono::milliseconds sichern {1000};
        // The records are also handed on as they are written (neueSaetze()),
        // for a view of the running recording.
        bool weiterreichen = false;
    };

    enum class Ende {
        OeffnenFehlgeschlagen, // the fast link could not be opened
        KeinStart,             // the waiting phase's deadline passed
        Abgebrochen,           // a failed stop command ended the waiting
        EndeBeimWarten,        // the end marker came before the start marker
        KeineStartzeit,        // the start marker came, the start time did not
        EndeVorStartzeit,      // the end marker came instead of the start time
        Fertig,                // the end marker ended the data phase
        KeineDaten,            // the data phase's deadline passed
        StilleNachStopp,       // the same after a stop command had gone out
        DatentraegerVoll,      // the temporary file could not take more records
        Schreibfehler,         // any other failure writing the temporary file
    };

    struct Ergebnis {
        int16_t oeffnen = 0;       // TAVRO_OpenCom: > 0 when the port was opened
        int16_t schliessen = 0;    // TAVRO_CloseCom
        Ende ende = Ende::OeffnenFehlgeschlagen;
        bool maximum = false;      // more than kHoechstzahl records: stopped automatically
        int16_t stoppFehler = 0;   // result of the last stop command that failed, else 0
        int fehlerNummer = 0;      // run-time error number of a failed file write
        EmpfangsStand stand;       // the final progress
        std::vector<Luecke> luecken; // where cycles were filled (record index, count)
        // Records whose time could not be proven (a fault while the reader
        // was held up, a step without a trace cut short).
        std::vector<Unsicher> unsicher;
    };

    static constexpr int32_t kHoechstzahl = 10000000;

    AufnahmeEmpfaenger() = default;
    ~AufnahmeEmpfaenger();
    AufnahmeEmpfaenger(const AufnahmeEmpfaenger&) = delete;
    AufnahmeEmpfaenger& operator=(const AufnahmeEmpfaenger&) = delete;

    // Starts the reception thread; `fertig` is called on that thread once
    // the port is closed again and the result is ready.
    void starten(const Auftrag& a, std::function<void()> fertig);
    bool laeuft() const { return laeuft_; }
    // Waits for the thread and hands out the result.
    Ergebnis warten();
    // Asks for the stop command; the receiver sends it between two frames.
    void stoppen() { ++stoppAnfragen_; }
    // Ends the reception without waiting for the adapter (the window goes).
    void abbrechen() { verlassen_ = true; }
    EmpfangsStand stand() const;
    // The records written since the last call, in order, four values each
    // as the file holds them (with Auftrag::weiterreichen). `ziel` is
    // emptied first and its room reused: one short lock per call.
    void neueSaetze(std::vector<double>& ziel);
    // CPU time the reception thread has used so far (for measurements).
    std::chrono::nanoseconds rechenzeit() const { return std::chrono::nanoseconds(rechenzeitNs_.load()); }

private:
    void ausfuehren();
    void empfangen();
    bool stoppBearbeiten();
    void stoppSenden();
    bool schreiben(const void* daten, std::size_t n, long long offset);
    bool blockSchreiben();
    // Syncs what was written, then writes the record count and syncs again.
    bool anzahlEintragen(int32_t anzahl);
    void zeitMessen();

    Auftrag a_;
    Ergebnis e_;
    std::function<void()> fertig_;
    std::thread faden_;
    std::atomic<bool> laeuft_ {false};
    std::atomic<bool> verlassen_ {false};
    std::atomic<int> stoppAnfragen_ {0};
    std::atomic<long long> rechenzeitNs_ {0};
    mutable std::mutex sperre_;
    EmpfangsStand stand_;      // under sperre_
    std::vector<double> neue_; // under sperre_: records not yet handed on
    bool aktiv_ = true;        // cleared by a failed stop command (thread only)
    std::vector<char> block_;  // records not yet written
    long long blockOffset_ = 0;
};

} // namespace ardanis
