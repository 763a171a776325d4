#pragma once
// Min/max summary of a curve's values: a pyramid of block minima and maxima.
// Level 0 summarises blocks of kBlock points, each further level pairs two
// blocks of the level below. The minimum and maximum of any index range cost
// O(log N) lookups plus at most two partial blocks read from the values, so
// drawing a curve costs the same whatever its number of points.
//
// Hole values (see kLoch) take no part in minima and maxima; a block of holes
// only has minimum +inf and maximum -inf.

#include <cstddef>
#include <vector>

namespace tavrochart::plot {

inline constexpr double kLoch = 1e308;

// True for the hole value and for anything that cannot be drawn.
inline bool istLoch(double y)
{
    return !(y < kLoch && y > -kLoch);
}

struct MinMax {
    double min;
    double max;
    bool leer() const { return min > max; }
};

class Summary {
public:
    static constexpr std::size_t kBlock = 64;

    Summary() = default;
    // Copies n values into ziel (anything that cannot be drawn becomes kLoch)
    // and builds the pyramid in the same pass.
    // Values at or above `lochAb` become holes as well.
    void kopieren(const double* quelle, double* ziel, std::size_t n, double lochAb = kLoch);
    // Appends n values: copies them to ziel[anzahl() .. anzahl() + n) (ziel
    // holds the values stored so far) and extends the pyramid by the blocks
    // they touch only, so that the cost follows n, not the curve's length.
    // The result equals kopieren() of all values at once.
    void anhaengen(const double* quelle, double* ziel, std::size_t n, double lochAb = kLoch);
    std::size_t anzahl() const { return n_; }
    // Levels and their blocks: block k of level e covers the values
    // [k * kBlock << e, (k + 1) * kBlock << e).
    std::size_t ebenen() const { return ebenen_.size(); }
    std::size_t bloecke(std::size_t e) const { return ebenen_[e].size(); }
    MinMax block(std::size_t e, std::size_t k) const { return ebenen_[e][k]; }
    // Minimum and maximum of values[von..bis) (bis exclusive), holes left out.
    // The values are those stored by kopieren(): every hole exactly kLoch.
    MinMax bereich(const double* werte, std::size_t von, std::size_t bis) const;
    // Over all values.
    MinMax gesamt() const { return gesamt_; }
    std::size_t bytes() const;

private:
    void obereEbenen();
    std::vector<std::vector<MinMax>> ebenen_;
    MinMax gesamt_ {1.0, -1.0};
    std::size_t n_ = 0;
};

} // namespace tavrochart::plot
