#pragma once
// Arithmetic of the chart control without widgets: axis choice, zoom stack,
// scroll-bar numbers, annotation of the value axes, legend shortening.

#include <QString>

#include <array>
#include <cstdint>
#include <utility>

namespace tavrochart {

inline constexpr double kLoch = 1e308;
inline constexpr int kZoomEbenen = 21; // levels 0..20
inline constexpr int kMaxZoom = 20;
inline constexpr int kLeistenSchritte = 30000;

// Target group of a new curve by its unit: 1, 2, or 0 when refused.
int zielGruppe(int numGroups, const QString& unit, const QString& axisUnit1, const QString& axisUnit2);

// Rounds to 8 decimals, halves to even.
double runden8(double x);
// Smallest number of decimals 0..6 that keeps a spacing, 7 when none does.
int praezisionFuer(double abstand);

struct ZoomStack {
    // [0] minimum, [1] maximum per level.
    std::array<std::array<double, kZoomEbenen>, 2> T {}, Y1 {}, Y2 {};
    std::array<std::array<double, kZoomEbenen>, 2>& wert(int achse) { return achse == 2 ? Y2 : Y1; }
};

// Margins of ZoomAll for a value axis: 5 % of the data span, 1 when 0.
double zoomAllRand(double datenMin, double datenMax);

// The time scroll bar for view [r, t] of data [u, v].
struct ZeitLeiste {
    double schritt = 1;
    int max = 0, wert = 0, gross = 1, klein = 1;
};
ZeitLeiste zeitLeiste(double r, double t, double u, double v);

// A vertical scroll bar for view [d, e] of data [f, g] with margins.
struct WertLeiste {
    double schritt = 0;
    bool gesetzt = false; // the bar's numbers below apply
    bool aktiv = true;
    int min = 0, max = 0, wert = 0, gross = 1, klein = 1;
};
WertLeiste wertLeiste(double d, double e, double f, double g, double randUnten, double randOben);
int kleineAenderung(int gross);

// Automatic spacing of the right axis from the left axis's marks.
std::pair<double, int> y2Abstand(double linksSpanne, double linksAbstand, double rechtsSpanne);

// A legend text as shown: shortened when wider than the room.
QString legendenText(const QString& text, double textBreite, double raum);

} // namespace tavrochart
