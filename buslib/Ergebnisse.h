#pragma once
// Result codes of the instrument bus library. Negative means failure. Codes
// from -30 down to -49 come from the adapter itself (in an answer frame);
// the others are the library's own.

#include <cstdint>

namespace ardanis::bus {

namespace ergebnis {
inline constexpr int16_t Ok = 0;
inline constexpr int16_t UnbekannterCode = -1;   // text functions: no text for this code
inline constexpr int16_t PortSchonOffen = -2;
inline constexpr int16_t PortFehlt = -3;
inline constexpr int16_t PortNummer = -4;         // outside 1..256
inline constexpr int16_t PortBelegt = -5;
inline constexpr int16_t PortEinstellungen = -6;
inline constexpr int16_t PortVerweigert = -7;
inline constexpr int16_t Argument = -8;           // a required pointer is missing
inline constexpr int16_t Gestoert = -22;          // broken or garbled answer, port failure
inline constexpr int16_t KeineAntwort = -23;
inline constexpr int16_t Sonderwert = -36;        // the value is a special code
inline constexpr int16_t NichtUnterstuetzt = -38; // not supported or not changed
inline constexpr int16_t UngueltigerWert = -39;
inline constexpr int16_t AufnahmeLaeuft = -40;
inline constexpr int16_t Angepasst = -44;         // value or number holds what was taken
} // namespace ergebnis

// Results an adapter may put into an answer: 0 or its own codes. Anything
// else in a well-formed frame is garbled.
inline constexpr bool adapterErgebnis(int16_t r)
{
    return r == ergebnis::Ok || (r <= -30 && r >= -49);
}

// Special values: a measured value of 100000000 or more is a code.
inline constexpr double kSonderwertBasis = 100000000.0;
inline constexpr double kSonderwertFehlt = 100000013.0;

} // namespace ardanis::bus
