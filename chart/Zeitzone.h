#pragma once
// Time-zone functions of the chart: the daylight-saving period of a year from
// two transition rules, and the shift of stored times into local time.
// The data are shared by every chart of the process.

#include <QDateTime>

namespace tavrochart {

struct UebergangsRegel {
    int monat = 0;  // 1..12, 0: none
    int woche = 0;  // 1..4 = n-th Sunday, 5 = last
    int stunde = 0, minute = 0, sekunde = 0;
    bool operator==(const UebergangsRegel&) const = default;
};

struct ZeitzonenDaten {
    int standardBias = 0; // minutes
    int daylightBias = 0; // minutes, -60 in central Europe
    UebergangsRegel sommerzeit; // start of daylight time
    UebergangsRegel normalzeit; // end of daylight time
};

// Rules and biases of a zone, derived from its transitions in `jahr`. A zone
// without daylight time gives two equal rules and equal biases.
ZeitzonenDaten zeitzonenDatenAus(const QTimeZone& zone, int jahr);

class Zeitzone {
public:
    // Reads the system's zone, clears TimeZoneDeactivated, computes the
    // period of the current year.
    static void InitTimeZone();
    // Installs given data (and drops the cached period).
    static void setzeDaten(const ZeitzonenDaten& d);
    static const ZeitzonenDaten& daten();

    static int DaysInMonth(int monat);
    static void ComputeDstPeriod(double t);
    static double ToLocalTime(double t);
    static double ToStandardTime(double t);

    static double DstStart();
    static double DstEnd();

    static bool TimeZoneDeactivated;
};

} // namespace tavrochart
