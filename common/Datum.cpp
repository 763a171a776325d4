#include "Datum.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace ardanis {

namespace {
constexpr double kMsProTag = 86400000.0;
}

double datumAusDatum(const QDate& tag)
{
    if (!tag.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(tag.toJulianDay() - kDatumNullJulianisch);
}

double zeitAusUhrzeit(const QTime& uhrzeit)
{
    return uhrzeit.msecsSinceStartOfDay() / kMsProTag;
}

double datumAusDateTime(const QDateTime& zeit)
{
    return datumAusDatum(zeit.date()) + zeitAusUhrzeit(zeit.time());
}

namespace {
// Days and milliseconds of the day; false for no date. A date from a file
// may be anything: outside what the format can mean (or not a number) there
// is no date to show, and the conversions would be undefined. Rounded to the
// millisecond first so that 0.999999999 of a day is the next midnight
// instead of 23:59:59.999.
bool zerlegen(double datum, qint64& tage, int& ms)
{
    if (!gueltigesDatum(datum))
        return false;
    const double msGesamt = std::nearbyint(datum * kMsProTag);
    const double t = std::floor(msGesamt / kMsProTag);
    tage = qint64(t);
    ms = int(msGesamt - t * kMsProTag);
    return true;
}
} // namespace

QDateTime dateTimeAusDatum(double datum)
{
    qint64 tage = 0;
    int ms = 0;
    if (!zerlegen(datum, tage, ms))
        return QDateTime();
    return QDateTime(QDate::fromJulianDay(tage + kDatumNullJulianisch), QTime::fromMSecsSinceStartOfDay(ms));
}

QDate tagAusDatum(double datum)
{
    qint64 tage = 0;
    int ms = 0;
    return zerlegen(datum, tage, ms) ? QDate::fromJulianDay(tage + kDatumNullJulianisch) : QDate();
}

QTime uhrzeitAusDatum(double datum)
{
    qint64 tage = 0;
    int ms = 0;
    return zerlegen(datum, tage, ms) ? QTime::fromMSecsSinceStartOfDay(ms) : QTime();
}

int64_t UtcUhr::versatzUs(double datum)
{
    return int64_t(dateTimeAusDatum(datum).offsetFromUtc()) * 1000000;
}

UtcUhr UtcUhr::abStart(double start)
{
    UtcUhr u;
    u.startUs_ = UtcUhr(start, start).us2000(start);
    u.start_ = start;
    u.abStart_ = true;
    return u;
}

UtcUhr::UtcUhr(double erstes, double letztes)
{
    versatz_ = versatzUs(erstes);
    // One offset only when no clock change lies between the two (equal
    // offsets at both ends may still have a summer between them).
    const QDateTime von = dateTimeAusDatum(erstes), bis = dateTimeAusDatum(letztes);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!von.isValid() || !bis.isValid() || versatzUs(letztes) != versatz_)
        fest_ = false;
    else if (!zone.hasTransitions())
        fest_ = true;
    else {
        const QTimeZone::OffsetData wechsel = zone.nextTransition(von);
        fest_ = !wechsel.atUtc.isValid() || wechsel.atUtc > bis;
    }
}

} // namespace ardanis
