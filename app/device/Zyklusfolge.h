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
// clock of the adapter that runs a little fast or slow fills nothing.
//
// Free of I/O and of Qt; times in seconds of a monotonic clock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace ardanis {

struct Luecke {
    int64_t ab = 0;     // index of the first filled record
    int64_t zyklen = 0; // cycles filled
};

class Zyklusfolge {
public:
    using Satz = std::array<double, 4>;

    // A read that brought at least this many bytes delivered a backlog.
    static constexpr std::size_t kStoss = 1024;

    explicit Zyklusfolge(double zyklusSekunden);

    // A record came, its last byte read at `ankunft` by a read of `stoss` bytes.
    void datensatz(const Satz& werte, double ankunft, std::size_t stoss);
    // A frame was lost for certain (damaged but whole): one cycle.
    void verloren(double ankunft);
    // Bytes were given up here: cycles may be missing.
    void unterbrochen(double ankunft);
    // The stream has ended: what is held is decided with what is known.
    // Missing cycles after the last record are not filled.
    void abschliessen();

    // Records decided since the last call (fillers included), in order.
    std::vector<Satz> abholen();

    const std::vector<Luecke>& luecken() const { return luecken_; }
    int64_t fehlendeZyklen() const { return fehlend_; }

private:
    enum class Typ { Satz, Verloren, Unterbrochen, Verdacht };
    struct Eintrag {
        Typ typ = Typ::Satz;
        Satz werte {};
        double ankunft = 0;
        bool stoss = false; // delivered with a backlog
    };

    double referenz() const;
    void referenzAufnehmen(double ankunft, double phase);
    void festlegen(const Satz& s);
    void fuellen(int64_t zyklen);
    // Tries to decide the oldest disturbance; true when something changed.
    bool aufloesen(bool erzwingen);

    double c_;
    std::size_t genugLive_;
    double fenster_;
    int64_t k_ = 0;
    int64_t fehlend_ = 0;
    std::deque<Eintrag> offen_;
    std::deque<std::pair<double, double>> referenz_; // (arrival, phase), phases rising
    std::vector<Satz> fertig_;
    std::vector<Luecke> luecken_;
};

} // namespace ardanis
