#pragma once
// A simulated adapter on a pseudo-terminal. The simulator owns the master
// side and answers bus requests from its own thread; the slave side is the
// device that the program opens, registered as COMn in the ports folder.

#include "Adapter.h"
#include "Aufzeichnung.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ardanis::sim {

class Simulator {
public:
    enum class Verhalten {
        Normal,
        Stumm,           // answers nothing
        Muell,           // answers random bytes
        Pruefbytefehler, // answers with a wrong check byte
    };

    // A fault of the line at a moment of the recording stream: `zeit`
    // seconds after the stream began, on the adapter's clock.
    struct Stoerung {
        enum class Art {
            Auslassen, // `anzahl` bytes are lost, from a random byte of the frame due then
            Einfuegen, // `anzahl` random bytes appear inside that frame
            Kippen,    // `anzahl` bits flip, one in each of as many bytes
            Anhalten,  // the host reads nothing for `anzahl` ms: its buffer fills, the rest is lost
        };
        Art art = Art::Auslassen;
        double zeit = 0;
        long anzahl = 1;
    };
    // "N@T" (a count and seconds) for the command line.
    static bool stoerungLesen(Stoerung::Art art, const std::string& text, Stoerung* s);

    struct Optionen {
        int port = 2;             // COMn to register; 0 registers nothing
        bool drosseln = false;    // take as long as the real line would
        int baud = 4800;
        Adapter::Einstellungen adapter;
        // Recording stream: real time (one record per cycle) or as fast as
        // the line takes it; counting values instead of pressure; silence
        // between the switch to the fast output and its first frame.
        bool zeitraffer = false;
        Signal signal = Signal::Druck; // what the adapter records (lively ones for tests)
        std::chrono::milliseconds anlauf {200};
        int stromBaud = 230400;
        std::vector<Stoerung> stoerungen;
        // The adapter's clock against the host's: positive runs fast.
        double uhrPpm = 0;
        unsigned saat = 1; // random bytes and positions of the faults
    };

    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Creates the pseudo-terminal, registers the port and starts serving.
    bool starten(const Optionen& o, std::string* fehler = nullptr);
    // Stops serving, removes the port entry (if it is still ours), closes the line.
    void beenden();

    const std::string& geraetePfad() const { return slavePfad_; }

    void setVerhalten(Verhalten v) { verhalten_ = v; }
    // The next answer carries this result instead of the adapter's (tests
    // of the library's checks).
    void naechstesErgebnis(int16_t r) { untergeschoben_ = r; ergebnisUnterschieben_ = true; }
    // Extra time before each answer.
    void setVerzoegerung(std::chrono::milliseconds d) { verzoegerung_ = d; }
    // Ends the line as a pulled plug would: the program's reads fail from now on.
    void leitungSchliessen();

    // Work on the adapter model under the simulator's lock.
    template <typename F>
    auto mitAdapter(F&& f)
    {
        std::lock_guard lock(sperre_);
        return f(adapter_);
    }

    // Misbehaviour of the recording stream, each for the next frame.
    void stromByteAuslassen() { byteAuslassen_ = true; }
    // The same for the frame of record n (counted from 0).
    void stromByteAuslassenBei(long n) { auslassenBei_ = n; }
    void stromPruefbyteVerfaelschen() { pruefbyteVerfaelschen_ = true; }
    // Sends nothing more while set (the stream stays on).
    void setStromStumm(bool ja) { stromStumm_ = ja; }
    // Writes bytes to the line as they are (tests of the receiver).
    void rohSenden(const std::vector<std::uint8_t>& bytes);

    // Faults applied so far.
    long stoerungenAusgefuehrt() const { return stoerungenAusgefuehrt_; }
    // Bytes of the stream that the host's receive buffer could not take
    // (the host did not read in time) and were lost, as on a real line.
    long verworfeneBytes() const { return verworfeneBytes_; }
    // Pieces sent while the host's line settings did not match (they
    // arrived as garbage).
    long falscheLeitung() const { return falscheLeitung_; }
    // Size of the host's receive buffer that the stream may fill.
    static constexpr int kEmpfangsPuffer = 4000;

    long anfragen() const { return anfragen_; }
    long stoppBefehle() const { return stoppBefehle_; }
    long gesendeteDatensaetze() const { return gesendeteDatensaetze_; }

private:
    void bedienen();
    // Sends bytes at the given line rate. The stream (`strom`) never waits
    // for the host: what its receive buffer cannot take is dropped, unless
    // the simulator fast-forwards without throttling (a test mode faster
    // than any line, which waits instead).
    void senden(const std::uint8_t* daten, std::size_t n, std::size_t anfrageBytes, int baud, bool strom = false);
    bool eintragBelegen(std::string* fehler);
    void eintragFreigeben();
    void streamen();
    // Reads what the host sent during the stream; true when it held the stop command.
    bool stoppEmpfangen();

    Optionen optionen_;
    Adapter adapter_;
    std::mutex sperre_;
    std::thread faden_;
    std::atomic<bool> laeuft_ {false};
    std::atomic<Verhalten> verhalten_ {Verhalten::Normal};
    std::atomic<std::chrono::milliseconds> verzoegerung_ {std::chrono::milliseconds(0)};
    std::atomic<long> anfragen_ {0};
    std::atomic<long> stoppBefehle_ {0};
    std::atomic<long> gesendeteDatensaetze_ {0};
    std::atomic<long> verworfeneBytes_ {0};
    std::atomic<long> stoerungenAusgefuehrt_ {0};
    // While the host is held (a stall), the bytes its buffer still takes.
    std::chrono::steady_clock::time_point hostHaeltBis_ {};
    std::vector<std::uint8_t> gehalten_;
    void gehaltenAbgeben();
    std::atomic<long> falscheLeitung_ {0};
    std::atomic<bool> byteAuslassen_ {false};
    std::atomic<long> auslassenBei_ {-1};
    std::atomic<bool> pruefbyteVerfaelschen_ {false};
    std::atomic<bool> stromStumm_ {false};
    std::atomic<bool> ergebnisUnterschieben_ {false};
    std::atomic<int16_t> untergeschoben_ {0};
    std::chrono::steady_clock::time_point leitungFrei_ {};
    int master_ = -1;
    int slave_ = -1;
    std::string slavePfad_;
    std::string eintrag_;
    int sperre_fd_ = -1; // lock of the port entry, held while serving
};

} // namespace ardanis::sim
