/*
 * Computes chart numbers without widgets: which axis group a new curve joins, rounding and
 * decimals for axis labels, and zoom margins. It also derives scroll-bar ranges on the fixed
 * kLeistenSchritte scale and the right axis spacing from the left axis.
 */
#include "Arithmetik.h"

#include "Pfade.h"

#include <cmath>

namespace tavrochart {

int zielGruppe(int numGroups, const QString& unit, const QString& u1, const QString& u2)
{
    // With no group yet the curve opens group 1, and with one group a new unit opens group 2. With
    // two groups axis 2 is tried first, and a unit matching neither axis gets 0.
    if (numGroups <= 0)
        return 1;
    if (numGroups == 1)
        return unit == u1 ? 1 : 2;
    if (unit == u2)
        return 2;
    if (unit == u1)
        return 1;
    return 0;
}

double runden8(double x)
{
    if (!std::isfinite(x) || std::fabs(x) > 1e290)
        return x;
    return std::nearbyint(x * 1e8) / 1e8;
}

int praezisionFuer(double abstand)
{
    for (int n = 0; n <= 6; ++n) {
        const double f = std::pow(10.0, n);
        // For example, 0.25 with one decimal gives 0.2, since 2.5 rounds to even, while two
        // decimals give 0.25, so the result is 2.
        if (std::nearbyint(abstand * f) / f == abstand)
            return n;
    }
    return 7;
}

double zoomAllRand(double datenMin, double datenMax)
{
    const double m = std::fabs(datenMax - datenMin) * 0.05;
    return m == 0 ? 1 : m;
}

namespace {
int rundInt(double x)
{
    // The negated test also sends NaN to the negative bound.
    if (!(std::fabs(x) < 2e9))
        return x > 0 ? 2000000000 : -2000000000;
    return int(std::nearbyint(x));
}
} // namespace

int kleineAenderung(int gross)
{
    return gross < 5 ? 1 : rundInt(gross / 5.0);
}

ZeitLeiste zeitLeiste(double r, double t, double u, double v)
{
    ZeitLeiste z;
    double e = 0;
    if (u != v) {
        r = std::max(u, r);
        t = std::min(v, t);
        e = t - r;
    }
    z.schritt = (v - u) / kLeistenSchritte;
    if (z.schritt == 0)
        z.schritt = 1;
    // Data 0..300 viewed at 50..150 gives step 0.01, max 20000, value 5000 and page 10000, so max
    // plus page spans the whole bar.
    const double mx = std::nearbyint(kLeistenSchritte - e / z.schritt);
    z.max = (mx > kLeistenSchritte || mx < 0 || !std::isfinite(mx)) ? kLeistenSchritte : int(mx);
    const double w = std::nearbyint((r - u) / z.schritt);
    z.wert = (w < 0 || w > kLeistenSchritte || !std::isfinite(w)) ? 1 : int(w);
    const double g = std::nearbyint((t - r) / z.schritt);
    z.gross = (g < 0 || g > kLeistenSchritte || !std::isfinite(g)) ? 1 : std::max(1, int(g));
    z.klein = kleineAenderung(z.gross);
    return z;
}

WertLeiste wertLeiste(double d, double e, double f, double g, double ru, double ro)
{
    WertLeiste l;
    l.schritt = ((g + ro) - (f - ru)) / kLeistenSchritte;
    if (l.schritt != 0 && std::isfinite(l.schritt)) {
        // h is the bar length left after the view's page; outside 0..32767 the bar stays unset.
        const double h = kLeistenSchritte - (e - d) / l.schritt;
        if (h >= 0 && h < 32767) {
            l.gesetzt = true;
            l.aktiv = true;
            l.max = 0;
            l.min = rundInt(h);
            l.wert = rundInt((d - f + ru) / l.schritt);
            l.gross = std::max(1, rundInt((e - d) / l.schritt));
            l.klein = kleineAenderung(l.gross);
        }
    } else {
        l.gesetzt = true;
        l.aktiv = false;
        l.min = 1;
        l.max = 0;
        l.wert = 0;
        l.gross = kLeistenSchritte;
        l.klein = kleineAenderung(l.gross);
    }
    return l;
}

std::pair<double, int> y2Abstand(double linksSpanne, double linksAbstand, double span)
{
    // n counts the left intervals, so a left span of 100 at spacing 20 gives 5. A right span of 37
    // then gives 7.4 per interval, k 7, f 0 and spacing 5 with 0 decimals. A right span of 0.37
    // gives 0.05 with 2 decimals.
    const double nRoh = linksAbstand == 0 ? 1 : std::nearbyint(linksSpanne / linksAbstand);
    const double n = std::isfinite(nRoh) ? nRoh : 1;
    if (!(span > 0) || !(n > 0))
        return {0, 0};
    const auto runden10 = [](double x) { return std::nearbyint(x * 1e10) / 1e10; };
    const double roh = runden10(span / n);
    const double wert = runden10(span * 1e6 / n);
    int k = 13;
    for (int i = 0; i <= 12; ++i)
        if (wert / std::pow(10.0, i) < 1) {
            k = i;
            break;
        }
    const int f = k - 7;
    const double gr = roh / std::pow(10.0, f);
    const double s = (gr <= 2 ? 1 : gr <= 5 ? 2 : 5) * std::pow(10.0, f);
    return {s, -f};
}

QString legendenText(const QString& text, double textBreite, double raum)
{
    return textBreite > raum ? ardanis::PfadKuerzen(text, 10) : text;
}

} // namespace tavrochart
