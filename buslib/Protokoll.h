#pragma once
// Frames of the instrument bus (see PROTOCOL.md): encoding, the check byte
// and a scanner that finds answer or request frames in a byte stream and
// slides past garbage. Pure functions, no I/O.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ardanis::bus {

inline constexpr std::uint8_t kAnfrageStart = 0xA5;
inline constexpr std::uint8_t kAntwortStart = 0x5A;
inline constexpr std::size_t kAnfrageLaenge = 20;
inline constexpr std::size_t kAntwortLaenge = 22;

struct Anfrage {
    int16_t adresse = 0;
    int16_t funktion = 0;
    int16_t flags = 0;
    double wert = 0;
    int32_t nummer = 0;
};

struct Antwort {
    int16_t adresse = 0;
    int16_t funktion = 0;
    int16_t ergebnis = 0;
    int16_t flags = 0;
    double wert = 0;
    int32_t nummer = 0;
};

// CRC-8, polynomial 0x07, initial value 0, over the given bytes.
std::uint8_t pruefbyte(std::span<const std::uint8_t> daten);

std::array<std::uint8_t, kAnfrageLaenge> kodieren(const Anfrage& a);
std::array<std::uint8_t, kAntwortLaenge> kodieren(const Antwort& a);

// What the scanner found at the start of a buffer.
enum class Fund {
    MehrNoetig, // the buffer may start a frame but is too short
    Ungueltig,  // no frame starts here: drop one byte and look again
    Rahmen,     // a complete, valid frame of the expected length
};

Fund pruefeAnfrage(std::span<const std::uint8_t> puffer, Anfrage* ergebnis);
Fund pruefeAntwort(std::span<const std::uint8_t> puffer, Antwort* ergebnis);

// Collects bytes and hands out whole frames; keeps at most a few frames'
// worth of unread bytes, so garbage never makes it grow without bound.
template <typename Rahmen, std::size_t Laenge, Fund (*Pruefen)(std::span<const std::uint8_t>, Rahmen*)>
class Scanner {
public:
    // Adds bytes; when the buffer is full the oldest byte is dropped.
    void hinzufuegen(std::span<const std::uint8_t> daten)
    {
        for (std::uint8_t b : daten) {
            if (fuellung_ == puffer_.size())
                verschieben(1);
            puffer_[fuellung_++] = b;
        }
    }

    // The next complete frame, if any.
    std::optional<Rahmen> naechster()
    {
        while (fuellung_ > 0) {
            Rahmen r {};
            switch (Pruefen(std::span(puffer_.data(), fuellung_), &r)) {
            case Fund::MehrNoetig:
                return std::nullopt;
            case Fund::Ungueltig:
                verschieben(1);
                break;
            case Fund::Rahmen:
                verschieben(Laenge);
                return r;
            }
        }
        return std::nullopt;
    }

    std::size_t verworfen() const { return verworfen_; }
    std::size_t gepuffert() const { return fuellung_; }
    void leeren() { fuellung_ = 0; }

private:
    void verschieben(std::size_t n)
    {
        for (std::size_t i = n; i < fuellung_; ++i)
            puffer_[i - n] = puffer_[i];
        fuellung_ -= n;
        if (n == 1)
            ++verworfen_;
    }
    std::array<std::uint8_t, Laenge * 4> puffer_ {};
    std::size_t fuellung_ = 0;
    std::size_t verworfen_ = 0;
};

using AnfrageScanner = Scanner<Anfrage, kAnfrageLaenge, pruefeAnfrage>;
using AntwortScanner = Scanner<Antwort, kAntwortLaenge, pruefeAntwort>;

} // namespace ardanis::bus
