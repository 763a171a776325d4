#include "Summary.h"

#include <algorithm>
#include <limits>

namespace tavrochart::plot {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

MinMax vereinigt(MinMax a, MinMax b)
{
    return {std::min(a.min, b.min), std::max(a.max, b.max)};
}

// Over stored values, where every hole is exactly kLoch: four independent
// accumulators and no branches.
MinMax gespeichert(const double* w, std::size_t von, std::size_t bis)
{
    double mn[4] = {kInf, kInf, kInf, kInf}, mx[4] = {-kInf, -kInf, -kInf, -kInf};
    std::size_t i = von;
    for (; i + 4 <= bis; i += 4)
        for (int k = 0; k < 4; ++k) {
            const double v = w[i + std::size_t(k)];
            mn[k] = std::min(mn[k], v);
            mx[k] = std::max(mx[k], v == kLoch ? -kInf : v);
        }
    for (; i < bis; ++i) {
        mn[0] = std::min(mn[0], w[i]);
        mx[0] = std::max(mx[0], w[i] == kLoch ? -kInf : w[i]);
    }
    MinMax m {std::min(std::min(mn[0], mn[1]), std::min(mn[2], mn[3])), std::max(std::max(mx[0], mx[1]), std::max(mx[2], mx[3]))};
    if (m.min >= kLoch)
        m = {kInf, -kInf};
    return m;
}

} // namespace

void Summary::kopieren(const double* quelle, double* ziel, std::size_t n, double lochAb)
{
    n_ = n;
    ebenen_.clear();
    gesamt_ = {kInf, -kInf};
    if (n == 0)
        return;
    std::vector<MinMax> e0((n + kBlock - 1) / kBlock);
    for (std::size_t b = 0; b < e0.size(); ++b) {
        const std::size_t ende = std::min(n, (b + 1) * kBlock);
        double mn = kInf, mx = -kInf;
        for (std::size_t i = b * kBlock; i < ende; ++i) {
            const double v = quelle[i];
            const bool loch = istLoch(v) || v >= lochAb;
            ziel[i] = loch ? kLoch : v;
            mn = std::min(mn, loch ? kInf : v);
            mx = std::max(mx, loch ? -kInf : v);
        }
        e0[b] = {mn, mx};
    }
    ebenen_.push_back(std::move(e0));
    obereEbenen();
}

void Summary::anhaengen(const double* quelle, double* ziel, std::size_t n, double lochAb)
{
    if (n == 0)
        return;
    const std::size_t alt = n_;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = quelle[i];
        ziel[alt + i] = istLoch(v) || v >= lochAb ? kLoch : v;
    }
    n_ = alt + n;
    if (ebenen_.empty())
        ebenen_.emplace_back();
    // Level 0 from the last block that was partial; each level above from
    // the blocks over those. Levels only grow, so the top is never left
    // with stale levels above it.
    std::size_t von = alt / kBlock;
    auto& e0 = ebenen_[0];
    e0.resize((n_ + kBlock - 1) / kBlock);
    for (std::size_t b = von; b < e0.size(); ++b)
        e0[b] = gespeichert(ziel, b * kBlock, std::min(n_, (b + 1) * kBlock));
    for (std::size_t e = 1; ebenen_[e - 1].size() > 1; ++e) {
        if (e == ebenen_.size())
            ebenen_.emplace_back();
        const auto& unten = ebenen_[e - 1];
        auto& oben = ebenen_[e];
        von /= 2;
        oben.resize((unten.size() + 1) / 2);
        for (std::size_t b = von; b < oben.size(); ++b)
            oben[b] = 2 * b + 1 < unten.size() ? vereinigt(unten[2 * b], unten[2 * b + 1]) : unten[2 * b];
    }
    gesamt_ = ebenen_.back()[0];
}

void Summary::obereEbenen()
{
    while (ebenen_.back().size() > 1) {
        const auto& unten = ebenen_.back();
        std::vector<MinMax> oben((unten.size() + 1) / 2);
        for (std::size_t b = 0; b < oben.size(); ++b)
            oben[b] = 2 * b + 1 < unten.size() ? vereinigt(unten[2 * b], unten[2 * b + 1]) : unten[2 * b];
        ebenen_.push_back(std::move(oben));
    }
    gesamt_ = ebenen_.back()[0];
}

MinMax Summary::bereich(const double* werte, std::size_t von, std::size_t bis) const
{
    bis = std::min(bis, n_);
    if (von >= bis)
        return {kInf, -kInf};
    // Partial blocks at both ends from the values themselves.
    const std::size_t bVon = (von + kBlock - 1) / kBlock;
    const std::size_t bBis = bis / kBlock;
    if (bVon >= bBis)
        return gespeichert(werte, von, bis);
    MinMax m = vereinigt(gespeichert(werte, von, bVon * kBlock), gespeichert(werte, bBis * kBlock, bis));
    // Whole blocks [bVon, bBis) through the levels: at each level take the odd
    // block at the left and the even one at the right end, then go up.
    std::size_t l = bVon, r = bBis;
    for (std::size_t e = 0; e < ebenen_.size() && l < r; ++e) {
        const auto& ebene = ebenen_[e];
        if (l & 1)
            m = vereinigt(m, ebene[l++]);
        if (r & 1)
            m = vereinigt(m, ebene[--r]);
        l /= 2;
        r /= 2;
    }
    return m;
}

std::size_t Summary::bytes() const
{
    std::size_t b = 0;
    for (const auto& e : ebenen_)
        b += e.capacity() * sizeof(MinMax);
    return b;
}

} // namespace tavrochart::plot
