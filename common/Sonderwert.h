#pragma once
// The one rule for special values: a measured value of 100000000 or more is
// a device marker or error code, never a measurement. Tables, copies,
// exports and reports show its text; curves show a gap. Every other value
// is a measurement, whatever its size (an adapter set to Pa reads 101325).

namespace ardanis {

inline constexpr double kSonderwertAb = 100000000.0;

inline bool istSonderwert(double wert)
{
    return wert >= kSonderwertAb;
}

} // namespace ardanis
