#pragma once
// The fast-link wire format: 3-byte groups (inverted high byte, low byte,
// check byte), 6-byte frames carrying one 32-bit value word, 30-byte
// extended frames, value words with a decimals code, special codes and time
// stamps. Decoding and encoding, free of I/O; the encoder serves the
// adapter simulator.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ardanis::link {

// Result codes of the fast-link library.
namespace ergebnis {
inline constexpr int16_t Ok = 0;
inline constexpr int16_t PortNummer = -1;
inline constexpr int16_t SchonOffen = -2;
inline constexpr int16_t Verweigert = -3;
inline constexpr int16_t Zeitgrenzen = -4;
inline constexpr int16_t Einstellungen = -5;
inline constexpr int16_t PortFehlt = -10;
inline constexpr int16_t Rueckleseproblem = -21;
inline constexpr int16_t SchreibFehler = -22;
inline constexpr int16_t KeineDaten = -23;
inline constexpr int16_t Unvollstaendig = -24;
inline constexpr int16_t Pruefbyte = -25;
inline constexpr int16_t SchliessFehler = -27;
inline constexpr int16_t Modus = -30;
inline constexpr int16_t UngueltigesMuster = -33;
inline constexpr int16_t Sonderwert = -36;
inline constexpr int16_t NichtGeschrieben = -37;
inline constexpr int16_t UnbekannterSonderwert = -41;
inline constexpr int16_t LeseFehler = -1234;
} // namespace ergebnis

inline constexpr std::uint8_t kStoppBefehl = 101;
inline constexpr double kMarkerStart = 100000017.0;
inline constexpr double kMarkerErweitert = 100000018.0;
inline constexpr double kMarkerEnde = 100000019.0;
inline constexpr double kMarkerCountdown = 100000016.0;
inline constexpr double kFueller = 100000013.0;
// Day number of 1997-01-01 in days since 1899-12-30.
inline constexpr double kZeitBasisTag = 35431.0;

// Check byte of two bytes: CRC-8 (polynomial 0x07, initial 0, not
// reflected) over a then b, XORed with 0xFF.
std::uint8_t crc(std::uint8_t a, std::uint8_t b);

// Decodes a value word into a double and its number of decimal places.
// Returns 0 (measured value), -36 (one of the 12 special codes) or -41
// (special range, unknown code). Decimals codes outside 15..20 scale by the
// matching power of ten (k = e - 15, from -15 to 16).
int16_t wortDekodieren(std::uint32_t wort, double* wert, int32_t* dezimalen);

// Encodes a measured value with k decimal places (0..5). Returns false when
// the value cannot be carried (outside the range or in the gap below the
// special codes).
bool wertKodieren(double wert, int k, std::uint32_t* wort);
// Encodes one of the 12 special codes (100000000, 100000001, 100000010..19).
bool sonderKodieren(double code, std::uint32_t* wort);
// A time stamp: seconds since 1997-01-01 00:00:00.
inline std::uint32_t zeitKodieren(std::uint32_t sekunden) { return sekunden; }
// Seconds since 1997-01-01 to a date (days since 1899-12-30).
inline double zeitAlsDatum(std::uint32_t sekunden) { return double(sekunden) / 86400.0 + kZeitBasisTag; }

// The two groups of a value word as they travel.
std::array<std::uint8_t, 6> rahmen(std::uint32_t wort);
// An extended frame: the marker 100000018 and four value words.
std::array<std::uint8_t, 30> erweiterterRahmen(const std::array<std::uint32_t, 4>& worte);

// The value word of groups (a, b) of a buffer whose H bytes are already
// inverted back.
std::uint32_t wortAus(const std::uint8_t* gruppeA, const std::uint8_t* gruppeB);

// Weighted text checksum (see the library's documentation).
int64_t checksumme(const char* text, int32_t laenge);

} // namespace ardanis::link
