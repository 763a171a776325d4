#pragma once
#include <cmath>

namespace ardanis {

// Rounds to the nearest whole number, halves to the even neighbour
// (0.5 -> 0, 1.5 -> 2, -2.5 -> -2). Relies on the default rounding mode.
inline double rundenGerade(double x)
{
    return std::nearbyint(x);
}

} // namespace ardanis
