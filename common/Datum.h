#pragma once
// Dates are doubles counting days since 1899-12-30 00:00 local time; the
// fraction is the time of day. These helpers convert them to and from
// QDateTime (local time) with millisecond resolution.

#include <QDateTime>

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

} // namespace ardanis
