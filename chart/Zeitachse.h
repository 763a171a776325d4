#pragma once
// Labels of the time axis: format, step and positions chosen from the window
// shown and the room on screen; an axis title naming the day(s) or month(s).

#include <QLocale>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace tavrochart {

// The locale's named formats.
struct ZeitFormate {
    QLocale locale;
    QString kurzDatum;  // short date
    QString langZeit;   // long time (without zone)
    QString kurzZeit;   // short time
    QString allgemein;  // date and time

    static ZeitFormate aus(const QLocale& l);
    QString text(double datum, const QString& format) const;
    // Full month name and four-digit year.
    QString monatJahr(double datum) const;
};

struct ZeitGitter {
    bool automatisch = true;
    int einheit = 0;   // 0 minutes, 1 hours, 2 days, other months
    double anzahl = 1;
};

struct ZeitBeschriftung {
    bool gesetzt = false; // false: no data, labels stay as they were
    QString titel;
    QString format;       // the label format finally used
    bool tausendstel = false;
    double schritt = 0;   // days
    int a = 0;            // labels the room holds
    std::vector<std::pair<double, QString>> marken;
};

// Boundaries of a unit between two dates: 's', 'n' (minute), 'h', 'd', 'm', 'y'.
long long dateDiff(char einheit, double von, double bis);

// textBreite: width in pixels of a text on the axis.
ZeitBeschriftung zeitBeschriftung(double tmin, double tmax, double plotBreite,
                                  const std::function<double(const QString&)>& textBreite,
                                  const ZeitGitter& gitter, const ZeitFormate& formate);

} // namespace tavrochart
