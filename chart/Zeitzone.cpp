/*
 * Keeps one process-wide set of daylight-time rules and a cached start and end of daylight time
 * for one year. zeitzonenDatenAus derives the rules from a Qt zone, and setzeDaten or InitTimeZone
 * installs them and drops the cache. ComputeDstPeriod recomputes the period whenever a time from
 * another year is asked for. ToLocalTime and ToStandardTime shift a day count by the bias in force
 * at that moment.
 */
#include "Zeitzone.h"

#include "Datum.h"

#include <QTimeZone>

#include <cmath>

namespace tavrochart {

namespace {
ZeitzonenDaten g_daten;
// A year no date can have, so the first ComputeDstPeriod after new data always recomputes.
int g_jahr = -100000;
double g_start = 0, g_ende = 0;

// Sunday = 1 .. Saturday = 7.
int wochentag(const QDate& d)
{
    // Qt counts Monday 1 to Sunday 7; the modulo makes Sunday 1 and Monday 2.
    return d.dayOfWeek() % 7 + 1;
}

double regelDatum(int jahr, const UebergangsRegel& r, int bias)
{
    if (r.monat < 1 || r.monat > 12)
        return 0;
    int tag;
    // For the last Sunday, steps back from the month's last day to a Sunday: with March 31 a
    // Sunday, the result is day 31.
    if (r.woche == 5) {
        tag = Zeitzone::DaysInMonth(r.monat);
        tag = tag - wochentag(QDate(jahr, r.monat, tag)) + 1;
    } else {
        // A month starting on a Sunday gives 1 and one starting on a Monday gives 7; week n then
        // adds 7·(n−1) days.
        const int ersterSonntag = 1 + (8 - wochentag(QDate(jahr, r.monat, 1))) % 7;
        tag = ersterSonntag + 7 * (std::max(r.woche, 1) - 1);
    }
    // Days are counted from the month's first day so that a rule day past the
    // month's end (week 4 in a short month never is) still gives a date.
    return ardanis::datumAusDatum(QDate(jahr, r.monat, 1)) + (tag - 1) + r.stunde / 24.0 + r.minute / 1440.0
         + r.sekunde / 86400.0 + bias / 1440.0;
}

int jahrVon(double t)
{
    const QDateTime d = ardanis::dateTimeAusDatum(t);
    return d.isValid() ? d.date().year() : 0;
}

UebergangsRegel regelAus(const QDateTime& lokal)
{
    UebergangsRegel r;
    r.monat = lokal.date().month();
    const int tag = lokal.date().day();
    // A day within the month's last seven days becomes "last" (5), and other days become the n-th
    // week: March 31 gives 5, March 10 gives 2.
    r.woche = tag + 7 > lokal.date().daysInMonth() ? 5 : (tag - 1) / 7 + 1;
    r.stunde = lokal.time().hour();
    r.minute = lokal.time().minute();
    r.sekunde = lokal.time().second();
    return r;
}
} // namespace

bool Zeitzone::TimeZoneDeactivated = false;

ZeitzonenDaten zeitzonenDatenAus(const QTimeZone& zone, int jahr)
{
    ZeitzonenDaten d;
    if (!zone.isValid() || !zone.hasDaylightTime())
        return d;
    const QDateTime von(QDate(jahr, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime bis(QDate(jahr + 1, 1, 1), QTime(0, 0), Qt::UTC);
    // Clock fields of a moment seen with a given offset.
    const auto mitVersatz = [](const QDateTime& utc, int sekunden) {
        return QDateTime::fromMSecsSinceEpoch(utc.toMSecsSinceEpoch() + qint64(sekunden) * 1000, Qt::UTC);
    };
    bool start = false, ende = false;
    for (const QTimeZone::OffsetData& o : zone.transitions(von, bis)) {
        // Only the first start and the first end of daylight time in the year are kept.
        const int std = o.standardTimeOffset;
        if (o.daylightTimeOffset > 0 && !start) {
            // Rule time: the local standard time at which daylight time starts.
            d.sommerzeit = regelAus(mitVersatz(o.atUtc, std));
            // The bias is in minutes and negative for a zone whose clocks go forward: one hour
            // gives -60.
            d.daylightBias = -o.daylightTimeOffset / 60;
            start = true;
        } else if (o.daylightTimeOffset == 0 && !ende) {
            // Rule time: the local daylight time at which it ends.
            const auto vorher = zone.offsetFromUtc(o.atUtc.addSecs(-1));
            d.normalzeit = regelAus(mitVersatz(o.atUtc, vorher));
            ende = true;
        }
    }
    // Unless both a start and an end were found, the zone counts as having no daylight time.
    if (!start || !ende)
        return ZeitzonenDaten {};
    return d;
}

void Zeitzone::InitTimeZone()
{
    TimeZoneDeactivated = false;
    setzeDaten(zeitzonenDatenAus(QTimeZone::systemTimeZone(), QDate::currentDate().year()));
    ComputeDstPeriod(ardanis::datumAusDateTime(QDateTime::currentDateTime()));
}

void Zeitzone::setzeDaten(const ZeitzonenDaten& d)
{
    g_daten = d;
    g_jahr = -100000;
}

const ZeitzonenDaten& Zeitzone::daten()
{
    return g_daten;
}

int Zeitzone::DaysInMonth(int m)
{
    switch (m) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 2:
        return 28;
    case 4: case 6: case 9: case 11:
        return 30;
    default:
        return 0;
    }
}

void Zeitzone::ComputeDstPeriod(double t)
{
    const int jahr = jahrVon(t);
    if (jahr == g_jahr)
        return;
    // Day counts outside the years 1..9999 (jahrVon gives 0 for invalid ones) get an empty period,
    // so no daylight bias applies.
    if (jahr < 1 || jahr > 9999) {
        g_start = g_ende = 0;
    } else {
        g_start = regelDatum(jahr, g_daten.sommerzeit, g_daten.standardBias);
        g_ende = regelDatum(jahr, g_daten.normalzeit, g_daten.daylightBias);
    }
    g_jahr = jahr;
}

double Zeitzone::DstStart()
{
    return g_start;
}

double Zeitzone::DstEnd()
{
    return g_ende;
}

namespace {
int biasFuer(double t)
{
    Zeitzone::ComputeDstPeriod(t);
    // Both ends are exclusive, and while TimeZoneDeactivated is set the standard bias always
    // applies.
    if (Zeitzone::DstStart() < t && t < Zeitzone::DstEnd() && !Zeitzone::TimeZoneDeactivated)
        return Zeitzone::daten().daylightBias;
    return Zeitzone::daten().standardBias;
}
} // namespace

double Zeitzone::ToLocalTime(double t)
{
    return t - biasFuer(t) / 1440.0;
}

double Zeitzone::ToStandardTime(double t)
{
    return t + biasFuer(t) / 1440.0;
}

} // namespace tavrochart
