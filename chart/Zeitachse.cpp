/*
 * Chooses labels for a time axis whose values are day counts with fractions. ZeitFormate gathers a
 * locale's date and time formats and renders a day count in one of them. dateDiff counts unit
 * boundaries between two day counts. zeitBeschriftung combines these with the caller's text-width
 * measure and the Zeitzone shift to local time to pick a title, a label format, a step and the
 * labelled positions. Marks keep the positions in stored time, while their texts show local time.
 */
#include "Zeitachse.h"

#include "Arithmetik.h"
#include "Datum.h"
#include "Zeitzone.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tavrochart {

namespace {
constexpr double kSekunde = 1.0 / 86400;
constexpr double kHalbJahr = 182.625;
constexpr double kJahr = 365.25;

QDateTime dt(double d)
{
    return ardanis::dateTimeAusDatum(d);
}

double L(double x)
{
    return Zeitzone::ToLocalTime(x);
}
} // namespace

ZeitFormate ZeitFormate::aus(const QLocale& l)
{
    ZeitFormate f;
    f.locale = l;
    f.kurzDatum = l.dateFormat(QLocale::ShortFormat);
    // The long time format may name the zone; the axis shows clock times.
    QString lang = l.timeFormat(QLocale::LongFormat);
    // Removes any run of t's together with its surrounding spaces, so "HH:mm:ss t" becomes
    // "HH:mm:ss".
    lang.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    f.langZeit = lang.trimmed();
    f.kurzZeit = l.timeFormat(QLocale::ShortFormat);
    f.allgemein = f.kurzDatum + u' ' + f.langZeit;
    return f;
}

QString ZeitFormate::text(double datum, const QString& format) const
{
    // Without milliseconds in the format a time shows its nearest second.
    if (!format.contains(u'z') && ardanis::gueltigesDatum(datum))
        datum = std::floor(datum * 86400 + 0.5) / 86400;
    // After that rounding, noon plus 0.6 seconds shows as 12:00:01 in a format without
    // milliseconds.
    const QDateTime d = dt(datum);
    if (!d.isValid())
        return {};
    return locale.toString(d, format);
}

QString ZeitFormate::monatJahr(double datum) const
{
    const QDateTime d = dt(datum);
    if (!d.isValid())
        return {};
    return locale.standaloneMonthName(d.date().month(), QLocale::LongFormat) + u' ' + QString::number(d.date().year());
}

long long dateDiff(char einheit, double von, double bis)
{
    // Whole milliseconds first, so that 12:00:00 stored as 0.49999999 counts
    // as the full second it stands for.
    const auto ms = [](double d) { return std::floor(std::nearbyint(d * 86400000.0) / 1000.0); };
    // teil floors whole units of sek seconds counted from day 0, so the result is the number of
    // unit boundaries crossed: 'd' from 1.9 to 2.1 gives 1, although only 0.2 days lie between.
    const auto teil = [&](double d, double sek) { return (long long)std::floor(ms(d) / sek); };
    switch (einheit) {
    case 's':
        return teil(bis, 1) - teil(von, 1);
    case 'n':
        return teil(bis, 60) - teil(von, 60);
    case 'h':
        return teil(bis, 3600) - teil(von, 3600);
    case 'd':
        return teil(bis, 86400) - teil(von, 86400);
    default:
        break;
    }
    const QDateTime a = dt(von), b = dt(bis);
    if (!a.isValid() || !b.isValid())
        return 0;
    // Months and years count calendar boundaries of the two dates: January 31 to February 1 gives
    // 1 month, and December 31 to January 1 gives 1 year. Any unit not handled above falls through
    // to the year count.
    if (einheit == 'm')
        return (b.date().year() * 12LL + b.date().month()) - (a.date().year() * 12LL + a.date().month());
    return b.date().year() - a.date().year();
}

ZeitBeschriftung zeitBeschriftung(double tmin, double tmax, double breite,
                                  const std::function<double(const QString&)>& textBreite,
                                  const ZeitGitter& gitter, const ZeitFormate& f)
{
    ZeitBeschriftung z;
    // Without a usable start, nothing is set and the caller keeps its old labels. An unusable end,
    // or either value beyond 3e6 in size, marks the result as set but leaves it with no marks.
    if (tmin >= kLoch || !std::isfinite(tmin))
        return z;
    z.gesetzt = true;
    if (tmax >= kLoch || !std::isfinite(tmax) || std::fabs(tmin) > 3e6 || std::fabs(tmax) > 3e6)
        return z;
    const double mitte = (tmin + tmax) / 2;
    const long long tage = dateDiff('d', tmin, tmax);
    const QDateTime dMin = dt(tmin), dMax = dt(tmax);

    // Format and title.
    QString format;
    // A window of up to one day shows times with milliseconds and the day as title. Up to 7 day
    // boundaries give date-and-time labels (4 or fewer) or date labels, titled first to last day.
    // A window within one calendar month is titled with that month; anything longer gets a month
    // range.
    if (tmax - tmin <= 1) {
        z.tausendstel = true;
        z.titel = f.text(L(tmin), f.kurzDatum);
    } else if (tage <= 7) {
        format = tage <= 4 ? f.allgemein : f.kurzDatum;
        z.titel = f.text(L(tmin), f.kurzDatum) + QStringLiteral(" - ") + f.text(L(tmax), f.kurzDatum);
    } else if (dateDiff('m', tmin, tmax) <= 1 && dMin.date().month() == dMax.date().month()) {
        format = f.kurzDatum;
        z.titel = f.monatJahr(mitte);
    } else {
        format = f.kurzDatum;
        z.titel = f.monatJahr(L(tmin)) + QStringLiteral(" - ") + f.monatJahr(L(tmax));
    }

    // How many labels fit.
    const double probe = ardanis::datumAusDateTime(QDateTime(QDate(1999, 11, 11), QTime(12, 12, 12)));
    // Measures the fixed sample moment in fmt, plus a suffix standing for extra digits, and fits
    // that width into the room with one label spare. With breite 600 and w 70, floor(8.57) - 1 =
    // 7, which is then clamped to lo..10.
    const auto anzahl = [&](const QString& fmt, const QString& anhang, int lo) {
        const double w = std::max(1.0, textBreite(f.text(probe, fmt) + anhang));
        return std::clamp(int(std::floor(breite / w)) - 1, lo, 10);
    };
    if (z.tausendstel) {
        format = f.langZeit;
        z.a = anzahl(format, QStringLiteral("0.000"), 3);
    } else {
        z.a = anzahl(format, QStringLiteral("0"), 3);
    }
    // a may later shrink or grow when wider labels or a fixed step change the count, while z.a
    // keeps what the room holds.
    int a = z.a;

    // Step.
    double schritt = 0;
    // Takes the first, smallest step in the list for which the window holds at most a steps. For
    // example, a 3-hour window with a = 5 has dn = 180, which is above 30·5 = 150 but within 60·5
    // = 300, so labels fall every hour.
    if (gitter.automatisch) {
        const double s = (tmax - tmin) * 86400;
        const long long ds = dateDiff('s', tmin, tmax), dn = dateDiff('n', tmin, tmax), dh = dateDiff('h', tmin, tmax);
        const long long dm = dateDiff('m', tmin, tmax), dy = dateDiff('y', tmin, tmax);
        if (s <= 0.001 * a) schritt = 0.001 * kSekunde;
        else if (s <= 0.005 * a) schritt = 0.005 * kSekunde;
        else if (s <= 0.01 * a) schritt = 0.01 * kSekunde;
        else if (s <= 0.05 * a) schritt = 0.05 * kSekunde;
        else if (s <= 0.1 * a) schritt = 0.1 * kSekunde;
        else if (ds <= a) schritt = kSekunde;
        else if (ds <= 2 * a) schritt = 2 * kSekunde;
        else if (ds <= 5 * a) schritt = 5 * kSekunde;
        else if (ds <= 10 * a) schritt = 10 * kSekunde;
        else if (ds <= 30 * a) schritt = 30 * kSekunde;
        else if (ds <= 60 * a) schritt = 60 * kSekunde;
        else if (dn <= 2 * a) schritt = 2.0 / 1440;
        else if (dn <= 5 * a) schritt = 5.0 / 1440;
        else if (dn <= 15 * a) schritt = 15.0 / 1440;
        else if (dn <= 30 * a) schritt = 30.0 / 1440;
        else if (dn <= 60 * a) schritt = 60.0 / 1440;
        else if (dh <= 2 * a) schritt = 2.0 / 24;
        else if (dh <= 4 * a) schritt = 4.0 / 24;
        else if (dh <= 6 * a) schritt = 6.0 / 24;
        else if (dh <= 12 * a) {
            schritt = 0.5;
            // Half-day steps across two days need date and time in each label, so fewer labels
            // fit, with at least 2.
            if (dt(L(tmin)).date().day() != dt(L(tmax)).date().day()) {
                format = f.allgemein;
                a = anzahl(format, QStringLiteral("0"), 2);
            }
        } else if (dh <= 24 * a) {
            schritt = 1;
            format = f.kurzDatum;
        } else if (tage <= 2 * a) schritt = 2;
        else if (tage <= 7 * a) schritt = 7;
        else if (dm <= a) schritt = 30;
        else if (dm <= 2 * a) schritt = kHalbJahr;
        else if (dy <= a) schritt = kHalbJahr;
        else schritt = kJahr;
    } else {
        // einheit 0 means minutes, 1 hours, 2 days and any other value 30 days. For example, one
        // day shown with 6-hour steps gives floor(4) + 1 = 5 labels.
        const double einheit = gitter.einheit == 0 ? 1.0 / 1440 : gitter.einheit == 1 ? 1.0 / 24 : gitter.einheit == 2 ? 1.0 : 30.0;
        schritt = gitter.anzahl * einheit;
        if (!(schritt > 0) || !std::isfinite(schritt))
            return z;
        const double n = std::floor((tmax - tmin) / schritt) + 1;
        // Beyond some thousands of labels nothing can be read anyway.
        a = int(std::clamp(n, 2.0, 5000.0));
    }

    // First label and count.
    double c = 0;
    int n = a;
    bool monate = false;
    // Steps of up to two days start near tmin on a multiple of the step and take two extra labels
    // to cover both ends. For steps above two hours (1/12 day), when standard time differs from c,
    // the start moves to standard time and two more labels are added.
    if (schritt <= 2) {
        c = std::floor(tmin / schritt + 0.5 * schritt) * schritt;
        n = a + 2;
        if (schritt > 1.0 / 12 && Zeitzone::ToStandardTime(c) != c) {
            c = Zeitzone::ToStandardTime(c);
            n = a + 4;
        }
    } else if (schritt == 30) {
        // Month labels are later placed on each month's first day, so c stays unused here.
        monate = true;
    } else if (schritt == kHalbJahr) {
        c = ardanis::datumAusDatum(QDate(dMin.date().year(), 1, 1));
    } else if (schritt == kJahr) {
        const int jahr = dMin.date().year();
        // Year steps start on January 1 of the year before tmin's year and take that year's real
        // length: for 2021, c is 2020-01-01 and the step is 366 days.
        c = ardanis::datumAusDatum(QDate(jahr - 1, 1, 1));
        schritt = ardanis::datumAusDatum(QDate(jahr, 1, 1)) - c;
    } else {
        c = std::floor(tmin / schritt) * schritt;
    }
    z.format = format;
    z.schritt = schritt;

    // Positions and texts.
    const bool gleicherTag = dt(L(tmin)).date().day() == dt(L(tmax)).date().day();
    for (int i = 1; i <= n; ++i) {
        double d;
        if (monate) {
            // Month labels begin with the month after tmin's month, since addMonths starts at i =
            // 1.
            const QDate m = dMin.date().addMonths(i);
            d = ardanis::datumAusDatum(QDate(m.year(), m.month(), 1));
        } else {
            d = c + (i - 1) * schritt;
        }
        QString text;
        // For half-day steps or the date-and-time format, labels show the chosen format when start
        // and end share a day, and short date plus short time otherwise.
        if (schritt != 0.5 && format != f.allgemein) {
            // Steps below one second show the time to the second, followed by three-digit
            // milliseconds taken from d's distance to its second; a rounded 1000 shows as 000.
            if (schritt < kSekunde * 0.9999) {
                double ms = std::nearbyint(8.64e7 * (d - std::nearbyint(d * 86400 - 0.5) / 86400));
                if (ms == 1000)
                    ms = 0;
                text = f.text(L(d) - 5.78125e-6, format) + u'.' + QStringLiteral("%1").arg(int(ms), 3, 10, QLatin1Char('0'));
            } else {
                text = f.text(L(d), format);
            }
        } else if (gleicherTag) {
            text = f.text(L(d), format);
        } else {
            text = f.text(L(d), f.kurzDatum) + u' ' + f.text(L(d), f.kurzZeit);
        }
        z.marken.emplace_back(d, text);
    }
    return z;
}

} // namespace tavrochart
