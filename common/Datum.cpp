#include "Datum.h"

#include <cmath>

namespace ardanis {

namespace {
constexpr double kMsProTag = 86400000.0;
}

double datumAusDatum(const QDate& tag)
{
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

QDateTime dateTimeAusDatum(double datum)
{
    // A date from a file may be anything: beyond some 270000 years (or not a
    // number) there is no date to show, and the conversions below would be
    // undefined.
    if (!(std::fabs(datum) < 1e8))
        return QDateTime();
    // Round to the millisecond first so that 0.999999999 of a day becomes the
    // next midnight instead of 23:59:59.999.
    const double msGesamt = std::nearbyint(datum * kMsProTag);
    const double tage = std::floor(msGesamt / kMsProTag);
    const qint64 ms = qint64(msGesamt - tage * kMsProTag);
    const QDate tag = QDate::fromJulianDay(qint64(tage) + kDatumNullJulianisch);
    return QDateTime(tag, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace ardanis
