#pragma once
// Keeps the records of a recording on their cycles. Record k of a recording
// was measured at start + k x cycle; when frames are lost on the line, the
// records after them would move up and carry wrong times. This class takes
// the records as they arrive, with the time their bytes were read, and hands
// them on in order with the missing cycles filled by the missing-value
// marker, so that every record keeps its true time.
//
// What it knows: a frame lost for certain (damaged, one cycle), a place
// where bytes were given up (cycles may be missing there), and when each
// record arrived on the host's clock. A record arrives no earlier than it
// was sent, so the lowest of (arrival - index x cycle) over a stretch of
// records is the stream's phase; after a loss of m cycles the phase of the
// records that follow is m cycles later. Records after a disturbance are
// held until enough of them came in real time (the backlog read) to measure
// the phase again; then the missing cycles are filled at the disturbance,
// or, for a loss that left no trace in the bytes, at the end of the burst a
// full line buffer delivered (bytes are lost when the buffer is full, so
// after what it held). The phase is measured over a short window, so a
// clock of the adapter that runs fast or slow fills nothing; the sender's
// cycle on the host's clock is measured from the lower envelope of the
// arrivals, so that a long gap is measured with it, not with the nominal
// cycle (an adapter clock 1 % off moves 10 ms a second).
//
// Free of I/O and of Qt; times in seconds of a monotonic clock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

namespace ardanis {

struct Luecke {
    int64_t ab = 0;     // index of the first filled record
    int64_t zyklen = 0; // cycles filled
};

// Records whose time the logic could not prove: [ab, bis).
struct Unsicher {
    int64_t ab = 0;
    int64_t bis = 0;
};

class Zyklusfolge {
public:
    using Satz = std::array<double, 4>;

    // A read that brought at least this many bytes delivered a backlog.
    static constexpr std::size_t kStoss = 1024;

    // `rahmenBytes`: the length of a record's frame (6 or 30), which lets
    // the bytes given up at a fault tell how many frames were lost there.
    explicit Zyklusfolge(double zyklusSekunden, std::size_t rahmenBytes = 0);

    // A record came, its last byte read at `ankunft` by a read of `stoss` bytes.
    void datensatz(const Satz& werte, double ankunft, std::size_t stoss);
    // A frame was lost for certain (damaged but whole): one cycle.
    void verloren(double ankunft);
    // Bytes were given up here (`bytes`, 0 when not known): cycles may be
    // missing.
    void unterbrochen(double ankunft, std::size_t bytes = 0);
    // The stream has ended: what is held is decided with what is known.
    // Missing cycles after the last record are not filled.
    void abschliessen();

    // Records decided since the last call (fillers included), in order.
    std::vector<Satz> abholen();

    const std::vector<Luecke>& luecken() const { return luecken_; }
    const std::vector<Unsicher>& unsicher() const { return unsicher_; }
    int64_t fehlendeZyklen() const { return fehlend_; }

private:
    enum class Typ { Satz, Verloren, Unterbrochen, Verdacht };
    struct Eintrag {
        Typ typ = Typ::Satz;
        Satz werte {};
        double ankunft = 0;
        bool stoss = false; // delivered with a backlog
        std::size_t bytes = 0; // given up (Unterbrochen)
    };

    double referenz() const;
    // Record k, decided, arrived in real time.
    void referenzAufnehmen(double ankunft, int64_t k);
    void taktMessen(double ankunft, int64_t k, double phase);
    void festlegen(const Satz& s);
    void fuellen(int64_t zyklen);
    // Frames a remnant of `bytes` given up reaches into (0 when the frame's
    // length is not known).
    int64_t rahmenAusBytes(std::size_t bytes) const;
    // Tries to decide the oldest disturbance; true when something changed.
    bool aufloesen(bool erzwingen);

    double c_;
    std::size_t genugLive_;
    double fenster_;
    int64_t k_ = 0;
    int64_t fehlend_ = 0;
    std::deque<Eintrag> offen_;
    std::deque<std::pair<double, int64_t>> referenz_; // (arrival, index), phases rising
    std::vector<Satz> fertig_;
    std::vector<Luecke> luecken_;
    std::vector<Unsicher> unsicher_;
    std::size_t rahmen_;
    // The cycle as measured on the host's clock, and what it is measured from.
    double t_;
    double kBlock_;
    double blockBeginn_ = -1;
    double blockPhase_ = std::numeric_limits<double>::infinity();
    std::pair<int64_t, double> blockBeste_ {};
    std::deque<std::pair<int64_t, double>> stuetzen_; // (index, arrival) of block minima
};

} // namespace ardanis
