#pragma once
// Dates are doubles counting days since 1899-12-30 00:00 local time; the
// fraction is the time of day. These helpers convert them to and from
// QDateTime (local time) with millisecond resolution.

#include <QDateTime>

namespace ardanis {

// 1899-12-30 as a Julian day number.
inline constexpr qint64 kDatumNullJulianisch = 2415019;

double datumAusDateTime(const QDateTime& zeit);
QDateTime dateTimeAusDatum(double datum);

// The wall-clock date and time of day of a date, to the millisecond, without
// a time zone (nothing is looked up; a time in a clock change stays as it
// was recorded). Invalid for no date.
QDate tagAusDatum(double datum);
QTime uhrzeitAusDatum(double datum);

// The date part only (whole days) and the time part only (fraction of a day).
double datumAusDatum(const QDate& tag);
double zeitAusUhrzeit(const QTime& uhrzeit);

} // namespace ardanis
