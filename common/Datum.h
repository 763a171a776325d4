#pragma once
// Dates are doubles counting days since 1899-12-30 00:00 local time; the
// fraction is the time of day. These helpers convert them to and from
// QDateTime (local time) with millisecond resolution.

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstdint>

namespace ardanis {

// 1899-12-30 as a Julian day number.
inline constexpr qint64 kDatumNullJulianisch = 2415019;

// What the format can mean: 0100-01-01 00:00 up to the end of 9999-12-31.
// Anything else (and NaN or infinity) is no time.
inline constexpr double kErstesDatum = -657434.0;
inline constexpr double kDatumEnde = 2958466.0;
inline bool gueltigesDatum(double datum)
{
    return datum >= kErstesDatum && datum < kDatumEnde;
}

double datumAusDateTime(const QDateTime& zeit);
QDateTime dateTimeAusDatum(double datum);

// The wall-clock date and time of day of a date, to the millisecond, without
// a time zone (nothing is looked up; a time in a clock change stays as it
// was recorded). Invalid for no date.
QDate tagAusDatum(double datum);
QTime uhrzeitAusDatum(double datum);

// The date part only (whole days; NaN for no date) and the time part only
// (fraction of a day).
double datumAusDatum(const QDate& tag);
double zeitAusUhrzeit(const QTime& uhrzeit);

// Local dates of this machine as instants: microseconds since 2000-01-01
// 00:00 UTC (the database's epoch) or since 1970.
class UtcUhr {
public:
    // Dates read on the wall clock (timed records): one offset serves them
    // all when no clock change lies between the first and the last;
    // otherwise each date looks its own up.
    UtcUhr(double erstes, double letztes);
    // Dates of cyclic records: the start on the wall clock, then the time
    // that has passed since it, so a clock change during the recording
    // neither jumps nor repeats.
    static UtcUhr abStart(double start);
    // Each date looked up by itself (a few dates of timed records).
    static UtcUhr jeDatum() { return UtcUhr(); }

    int64_t us2000(double datum) const
    {
        if (abStart_)
            return startUs_ + std::llround((datum - start_) * kUsProTag);
        const int64_t lokal = std::llround((datum - kTag2000) * kUsProTag);
        return lokal - (fest_ ? versatz_ : versatzUs(datum));
    }
    int64_t us1970(double datum) const { return us2000(datum) + kUs1970Bis2000; }
    // The offset from UTC of a local date, in microseconds.
    static int64_t versatzUs(double datum);
    // An instant in microseconds since 2000 as a UTC time (milliseconds).
    static QDateTime alsUtc(int64_t us2000)
    {
        return QDateTime::fromMSecsSinceEpoch((us2000 + kUs1970Bis2000) / 1000, QTimeZone::utc());
    }

    static constexpr double kTag2000 = 36526.0; // 2000-01-01 as a date
    static constexpr double kUsProTag = 86400e6;
    static constexpr int64_t kUs1970Bis2000 = INT64_C(946684800000000);

private:
    UtcUhr() = default;
    bool fest_ = false;
    int64_t versatz_ = 0;
    bool abStart_ = false;
    double start_ = 0;
    int64_t startUs_ = 0;
};

} // namespace ardanis
