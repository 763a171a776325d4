#pragma once
// Maps a 32-bit range (records of a data set) onto a scroll bar whose values
// are 16-bit and whose maximum never exceeds 32000. The bar's own fields are
// held here too, so that the mapping is plain arithmetic; the widget copies
// them to and from the real scroll bar.

#include <cstdint>

namespace ardanis {

class LongVScrollBar {
public:
    // The platform bar.
    struct Balken {
        int32_t minimum = 0, maximum = 0, wert = 0, seitenschritt = 1;
    };

    void Init(int32_t min, int32_t max, int32_t largeChange);
    int32_t GetValue();
    void SetValue(int32_t v);
    // The bar's change event (arrow, page or thumb release) after the bar's
    // value became `a`.
    void Change();
    // Thumb dragging (called before a fill reads the value).
    void Scroll() { thumbTracking_ = true; }

    Balken& balken() { return balken_; }
    const Balken& balken() const { return balken_; }
    int32_t LongMin() const { return longMin_; }
    int32_t LongMax() const { return longMax_; }
    int32_t LongValue() const { return longValue_; }
    int32_t LastThumb() const { return lastThumb_; }
    double Ratio() const { return ratio_; }
    int32_t LongLargeChange() const { return longLargeChange_; }
    bool skaliert() const { return longMax_ != -1; }

    static constexpr int32_t kHoechstwert = 32000;

private:
    void SyncThumb();

    Balken balken_;
    int32_t longMin_ = 0, longMax_ = -1, longValue_ = 0, lastThumb_ = 0;
    double ratio_ = 1;
    int32_t longLargeChange_ = 1;
    bool busy_ = false, thumbTracking_ = false;
};

} // namespace ardanis
