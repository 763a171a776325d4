/*
 * Turns stored dates into dates on a chosen zone's clock. Anzeigezone keeps the kind of zone and,
 * for a named zone, its IANA id, and converts to and from the settings' text. The process-wide
 * zone is a function-local static. Anzeigeuhr turns each date into microseconds since 1970 through
 * UtcUhr, then adds the zone's offset. That offset is kept with the span between the transitions
 * around it, so nearby instants skip the zone lookup.
 */
#include "Anzeigezone.h"

#include "Datensatz.h"

#include <cmath>
#include <limits>

namespace ardanis {

Anzeigezone Anzeigezone::utc()
{
    Anzeigezone z;
    z.art_ = Art::Utc;
    return z;
}

Anzeigezone Anzeigezone::benannt(const QByteArray& iana)
{
    Anzeigezone z;
    // An empty or unknown id returns the default, local zone; ausText relies on this to spot an
    // unknown name.
    if (iana.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(iana))
        return z;
    z.art_ = Art::Benannt;
    z.id_ = iana;
    return z;
}

Anzeigezone Anzeigezone::ausText(const QString& text, bool* gueltig)
{
    const QString t = text.trimmed();
    bool ok = true;
    Anzeigezone z;
    // Empty text counts as "local"; both words are matched in any case, so "utc" also gives UTC.
    if (t.isEmpty() || t.compare(QStringLiteral("local"), Qt::CaseInsensitive) == 0)
        z = Anzeigezone();
    else if (t.compare(QStringLiteral("UTC"), Qt::CaseInsensitive) == 0)
        z = utc();
    else {
        z = benannt(t.toUtf8());
        ok = !z.lokal();
    }
    if (gueltig)
        *gueltig = ok;
    return z;
}

QString Anzeigezone::text() const
{
    switch (art_) {
    case Art::Lokal: return QStringLiteral("local");
    case Art::Utc: return QStringLiteral("UTC");
    case Art::Benannt: return QString::fromUtf8(id_);
    }
    return {};
}

QTimeZone Anzeigezone::zone() const
{
    switch (art_) {
    case Art::Lokal: return QTimeZone::systemTimeZone();
    case Art::Utc: return QTimeZone::utc();
    case Art::Benannt: return QTimeZone(id_);
    }
    return {};
}

QString Anzeigezone::name() const
{
    if (art_ == Art::Lokal)
        return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return text();
}

namespace {
Anzeigezone& prozessZone()
{
    // Starts as the local zone until setAnzeigezone changes it.
    static Anzeigezone z;
    return z;
}
} // namespace

const Anzeigezone& anzeigezone()
{
    return prozessZone();
}

void setAnzeigezone(const Anzeigezone& z)
{
    prozessZone() = z;
}

Anzeigeuhr::Anzeigeuhr(const UtcUhr& uhr, const Anzeigezone& zone) : uhr_(uhr), lokal_(zone.lokal())
{
    // The local clock leaves every date as it is: no zone is looked up (a
    // table builds one of these at every scroll).
    if (lokal_)
        return;
    zone_ = zone.zone();
    // Without transitions the offset never changes, so it is fetched once and ausInstant never
    // looks it up again.
    fest_ = zone.art() == Anzeigezone::Art::Utc || !zone_.hasTransitions();
    if (fest_)
        versatzUs_ = int64_t(zone_.offsetFromUtc(QDateTime::currentDateTimeUtc())) * 1000000;
}

std::vector<double> Anzeigeuhr::umgerechnet(const double* daten, std::size_t n) const
{
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = (*this)(daten[i]);
    return t;
}

Anzeigeuhr Anzeigeuhr::fuer(const Datensatz& d, bool ganz, const Anzeigezone& zone)
{
    if (zone.lokal())
        return Anzeigeuhr(UtcUhr::jeDatum(), zone);
    if (ganz || d.Zyklisch)
        return Anzeigeuhr(utcUhr(d), zone);
    return Anzeigeuhr(UtcUhr::jeDatum(), zone);
}

double Anzeigeuhr::ausInstant(int64_t us1970) const
{
    // The first call always looks the offset up, because the span starts empty (von_ 0, bis_ -1).
    if (!fest_ && (us1970 < von_ || us1970 >= bis_)) {
        // The offset and the span between the zone's transitions around it.
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(us1970 / 1000, QTimeZone::utc());
        versatzUs_ = int64_t(zone_.offsetFromUtc(t)) * 1000000;
        // One ms past t, so a transition exactly at t counts as the start of t's span. A side
        // without transitions stays open to the int64 limit.
        const QTimeZone::OffsetData vorher = zone_.previousTransition(t.addMSecs(1));
        const QTimeZone::OffsetData nachher = zone_.nextTransition(t);
        von_ = vorher.atUtc.isValid() ? vorher.atUtc.toMSecsSinceEpoch() * 1000 : std::numeric_limits<int64_t>::min();
        bis_ = nachher.atUtc.isValid() ? nachher.atUtc.toMSecsSinceEpoch() * 1000 : std::numeric_limits<int64_t>::max();
    }
    // Days since 1899-12-30 on the zone's clock.
    constexpr double kTag1970 = 25569.0;
    // 25569 is the day number of 1970-01-01. With kUsProTag a day's microseconds, instant 0 at
    // +01:00 gives 25569 + 3600e6/86400e6 ≈ 25569.0417.
    return kTag1970 + double(us1970 + versatzUs_) / UtcUhr::kUsProTag;
}

} // namespace ardanis
