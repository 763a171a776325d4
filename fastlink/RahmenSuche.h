#pragma once
// Finds the frames of the fast link in a byte stream that may have lost,
// gained or damaged bytes. The bytes read from the line are kept here until
// they are taken as a frame or given up; each call decides what lies at the
// head: a frame, a damaged frame, bytes that belong to no frame, or that
// more bytes are needed before anything can be said.
//
// Two states. Hunting: slide byte by byte and take an alignment only where
// several frames in a row check out. In step: a frame at the current
// alignment whose check bytes and word structure are right is a frame,
// whatever its value does (a measuring line jumps). The alignment is doubted
// only on evidence: a wrong check byte, a word the adapter does not send, a
// frame that does not begin where the last one ended.
//
// Each 3-byte group carries its own check byte, so bytes lost in whole
// groups shift the stream by half a frame and pass every check byte. A plain
// frame is therefore handed out only when the frames of a short window after
// it check out too (a few milliseconds of the stream). When a fault shows in
// that window, every place where a lost group would explain what was read is
// tried; frames that are the same under every explanation are handed out,
// the others are given up. Only there, inside a window that holds a fault or
// where both alignments read right over the whole window, may smooth values
// break the tie, and only when one explanation is smooth and every other
// jumps.
//
// Free of I/O; the library feeds it and the tests drive it with bytes.

#include <cstddef>
#include <cstdint>
#include <utility>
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
    // Plain frames after the head that must check out before it is handed
    // out (or the line falls silent).
    static constexpr int kFenster = 12;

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

    // Read boundaries (ends of the reads that brought the kept bytes, the
    // last one excepted) that fall inside the given frames (offsets from the
    // head, lengths): an adapter sends a frame in one go, so the line's
    // pauses, and with them most read boundaries, lie between frames.
    int grenzenInnen(const std::pair<std::size_t, std::size_t>* rahmen, std::size_t anzahl) const;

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
    int datenModus_ = 1; // the mode records are read in (after a time stamp)
    double ankunft_ = 0;
    std::size_t stoss_ = 0;
    std::size_t uebersprungen_ = 0;
    std::size_t uebersprungenOffen_ = 0;
};

} // namespace ardanis::link
