/*
 * Shows a 32-bit position range on a scroll bar whose maximum is capped at kHoechstwert. When max
 * exceeds the cap, Init scales, and ratio_ long units correspond to one thumb unit. SetValue and
 * SyncThumb push the long value to the thumb. GetValue and Change pull thumb moves back as
 * differences from lastThumb_, so long positions finer than a thumb step survive. busy_ makes
 * GetValue return the stored value while it is already running.
 */
#include "LongVScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ardanis {

namespace {
int32_t runden(double x)
{
    return int32_t(std::nearbyint(x));
}
} // namespace

void LongVScrollBar::Init(int32_t min, int32_t max, int32_t largeChange)
{
    if (max < largeChange)
        largeChange = max;
    if (largeChange <= 0)
        largeChange = 1;
    balken_.minimum = min;
    longMin_ = longValue_ = lastThumb_ = min;
    busy_ = false;
    if (max > kHoechstwert) {
        balken_.maximum = kHoechstwert;
        longMax_ = max;
        // The page step in thumb units is largeChange / ratio_, rounded, and at least 1.
        ratio_ = double(longMax_ - longMin_) / double(balken_.maximum - balken_.minimum);
        longLargeChange_ = largeChange;
        balken_.seitenschritt = std::max(1, runden(largeChange / ratio_));
    } else {
        balken_.maximum = max;
        // -1 marks that longMax_ is unused in the unscaled case.
        longMax_ = -1;
        balken_.seitenschritt = longLargeChange_ = largeChange;
        ratio_ = 1;
    }
    thumbTracking_ = false;
}

void LongVScrollBar::SyncThumb()
{
    if (!skaliert()) {
        balken_.wert = std::clamp(longValue_, balken_.minimum, std::max(balken_.minimum, balken_.maximum));
        return;
    }
    longValue_ = std::clamp(longValue_, longMin_, longMax_);
    // The thumb is placed in proportion to longValue_/longMax_, truncated.
    int32_t thumb = int32_t(double(longValue_) / double(longMax_) * balken_.maximum);
    if (thumb == 0 && longValue_ > 0)
        thumb = longValue_;
    lastThumb_ = thumb;
    balken_.wert = thumb;
}

void LongVScrollBar::SetValue(int32_t v)
{
    longValue_ = v;
    SyncThumb();
    thumbTracking_ = false;
}

int32_t LongVScrollBar::GetValue()
{
    if (busy_)
        return longValue_;
    if (!skaliert()) {
        longValue_ = lastThumb_ = balken_.wert;
        return longValue_;
    }
    busy_ = true;
    // Adds the thumb's move since the last sync, scaled back to long units.
    longValue_ += runden((balken_.wert - lastThumb_) * ratio_);
    // Thumb ends snap to the exact limits, so rounding cannot fall short of them.
    if (balken_.wert == balken_.maximum)
        longValue_ = longMax_;
    if (balken_.wert == balken_.minimum)
        longValue_ = longMin_;
    SyncThumb();
    busy_ = false;
    thumbTracking_ = false;
    return longValue_;
}

void LongVScrollBar::Change()
{
    const int32_t a = balken_.wert;
    if (a != lastThumb_) {
        const int32_t d = a - lastThumb_;
        double schritt = 0;
        // A move of exactly one page step, when not tracking, counts as a long page; any other
        // move is scaled.
        if (std::abs(d) == balken_.seitenschritt && !thumbTracking_)
            schritt = d > 0 ? longLargeChange_ : -longLargeChange_;
        else
            schritt = d * ratio_;
        // Moves worth less than one thumb unit become ±1, so every click changes the value.
        if (-ratio_ <= schritt && schritt < 0)
            schritt = -1;
        if (0 < schritt && schritt <= ratio_)
            schritt = 1;
        double neu = 0;
        // A large step back that would stop short of ratio_ lands at 0.
        if (longValue_ + schritt < ratio_ && std::fabs(schritt) >= ratio_)
            neu = 0;
        else
            neu = longValue_ + schritt;
        SetValue(int32_t(std::llround(neu)));
    }
    thumbTracking_ = false;
}

} // namespace ardanis
