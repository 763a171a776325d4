#pragma once
// Finds the frames of the fast link in a byte stream that may have lost,
// gained or damaged bytes. The bytes read from the line are kept here until
// they are taken as a frame or given up; each call decides what lies at the
// head: a frame, a damaged frame, bytes that belong to no frame, or that
// more bytes are needed before anything can be said.
//
// A frame counts only when its check bytes are right and its value words
// look like the adapter's own (decimals code 15..20, one of the twelve
// special codes, the exact header of an extended frame). While the stream is
// in step the head frame is taken as soon as the next one confirms it; after
// a fault the scanner slides byte by byte and takes a new alignment only
// where several frames in a row check out. Each 3-byte group carries its own
// check byte, so a stream shifted by half a frame passes every check byte:
// there the words decide, and of two alignments that both look right the one
// whose values run on smoothly from the last value taken wins.
//
// Free of I/O; the library feeds it and the tests drive it with bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ardanis::link {

class RahmenSuche {
public:
    enum class Art {
        MehrBytes,     // nothing can be decided before more bytes come
        Leer,          // silence and nothing kept
        Rahmen,        // a frame of `laenge` bytes at the head
        Beschaedigt,   // `laenge` bytes that were one frame, damaged
        Uebersprungen, // `laenge` bytes that belong to no frame
    };
    struct Entscheidung {
        Art art = Art::MehrBytes;
        std::size_t laenge = 0;
        // Uebersprungen: the skipped bytes began with a whole header of an
        // extended frame whose remainder never came.
        bool erweiterungAbgebrochen = false;
        // A frame that checks out follows the bytes given up.
        bool ausrichtungGefunden = false;
    };

    // Bytes kept at most; beyond that the oldest that formed no frame go.
    static constexpr std::size_t kHoechstens = 1 << 16;
    // Frames in a row that make a new alignment.
    static constexpr int kNeueAusrichtung = 4;

    // Bytes as one read from the line brought them, at `zeit` (seconds).
    void hinzufuegen(const std::uint8_t* bytes, std::size_t n, double zeit);
    // Forgets all bytes and what was learned of the stream (a new line).
    void leeren();
    std::size_t vorrat() const { return puffer_.size() - kopf_; }
    // Room left for the next read.
    std::size_t platz() const { return kHoechstens - vorrat(); }

    // What lies at the head for a read in `modus` (0: time stamp, 1: one
    // value, 2: a value or an extended frame). `still`: the line has fallen
    // silent, decide with what is kept.
    Entscheidung entscheiden(int modus, bool still) const;
    // Takes what `entscheiden` found; a frame's (or damaged frame's first)
    // bytes go to `ziel` (up to 30).
    void nehmen(const Entscheidung& e, int modus, std::uint8_t* ziel);

    // Of the bytes last taken: when the read that completed them happened,
    // how many bytes that read brought, and how many bytes were given up
    // before them since the previous frame.
    double ankunft() const { return ankunft_; }
    std::size_t stoss() const { return stoss_; }
    std::size_t uebersprungen() const { return uebersprungen_; }

private:
    struct Stueck {
        std::size_t ende; // absolute position after its last byte
        double zeit;
        std::size_t bytes;
    };
    const std::uint8_t* daten() const { return puffer_.data() + kopf_; }
    void verwerfen(std::size_t n);

    std::vector<std::uint8_t> puffer_;
    std::size_t kopf_ = 0;
    std::size_t basis_ = 0;            // absolute position of puffer_[0]
    std::vector<Stueck> stuecke_;      // reads whose bytes are still kept
    bool imTritt_ = false;
    bool wertBekannt_ = false;
    double letzterWert_ = 0;
    int letzteDezimalen_ = 0;
    double ankunft_ = 0;
    std::size_t stoss_ = 0;
    std::size_t uebersprungen_ = 0;
    std::size_t uebersprungenOffen_ = 0;
};

} // namespace ardanis::link
