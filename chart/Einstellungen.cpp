/*
 * Loads and saves the chart settings in the per-user IniStore "tavrochart" across five sections.
 * Leser reads all five sections once into a hash keyed by lower-cased section and key, so lookups
 * ignore case; a missing key gives the caller's default, zahl and ganz throw
 * ardanis::LaufzeitFehler on bad or overflowing text and record section and key in the optional wo
 * string, fuehrend never throws. LoadChartSettings fills both the caller's ChartWerte and the
 * shared Gemeinsam styles and grid values; SaveChartSettings collects every value into one list
 * and writes it with a single writeAll call.
 */
#include "Einstellungen.h"

#include "Gemeinsam.h"
#include "IniStore.h"
#include "LaufzeitFehler.h"
#include "Zahlen.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tavrochart {

namespace {
const QString kButtons = QStringLiteral("Buttons");
const QString kSymbols = QStringLiteral("Symbols");
const QString kLines = QStringLiteral("Lines");
const QString kGrid = QStringLiteral("Grid");
const QString kZoom = QStringLiteral("Zoom");

class Leser {
public:
    explicit Leser(QString* wo) : wo_(wo)
    {
        const ardanis::IniStore store(QStringLiteral("tavrochart"));
        // A key repeated within a section, or differing only in case, keeps the last value listed.
        for (const QString& s : {kButtons, kSymbols, kLines, kGrid, kZoom})
            for (const auto& [k, v] : store.list(s))
                werte_.insert(s.toLower() + u'\n' + k.toLower(), v);
    }

    // A key that must be a number; the default when it is missing.
    double zahl(const QString& sektion, const QString& key, double standard)
    {
        const auto it = werte_.constFind(sektion.toLower() + u'\n' + key.toLower());
        if (it == werte_.constEnd())
            return standard;
        const QString t = it->trimmed();
        bool ok = false;
        // The C locale is tried only when the user's locale cannot parse the text.
        double v = QLocale().toDouble(t, &ok);
        if (!ok)
            v = QLocale::c().toDouble(t, &ok);
        // Text that parses to infinity or NaN is rejected like unparsable text.
        if (!ok || !std::isfinite(v)) {
            if (wo_)
                *wo_ = QStringLiteral("[%1] %2").arg(sektion, key);
            throw ardanis::LaufzeitFehler(ardanis::fehler::Typenkonflikt);
        }
        return v;
    }
    // A 32-bit key: a number that fits.
    int ganz(const QString& sektion, const QString& key, int standard)
    {
        const double v = zahl(sektion, key, standard);
        // The negated test also rejects NaN; accepted values round to the nearest integer, e.g.
        // 12.6 gives 13.
        if (!(std::fabs(v) < 2147483647.0)) {
            if (wo_)
                *wo_ = QStringLiteral("[%1] %2").arg(sektion, key);
            throw ardanis::LaufzeitFehler(ardanis::fehler::Ueberlauf);
        }
        return int(std::nearbyint(v));
    }
    // The number at the start of the text, 0 without one.
    int fuehrend(const QString& sektion, const QString& key, int standard)
    {
        const auto it = werte_.constFind(sektion.toLower() + u'\n' + key.toLower());
        if (it == werte_.constEnd())
            return standard;
        // A result outside int range gives 0; the fraction is cut off, so 7.9 becomes 7.
        const double v = ardanis::fuehrendeZahl(*it);
        return std::fabs(v) < 2147483647.0 ? int(v) : 0;
    }

private:
    QHash<QString, QString> werte_;
    QString* wo_;
};

// Anything outside lo..hi inclusive gives standard.
int inBereich(int v, int lo, int hi, int standard)
{
    return v >= lo && v <= hi ? v : standard;
}
} // namespace

// The slot is zero-padded to two digits: ("Size", 2, 5) gives "Size205".
QString schluessel(const char* wort, int gruppe, int slot)
{
    return QLatin1String(wort) + QString::number(gruppe) + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
}

// Reads in a fixed order and stops with the exception at the first bad key, so values read before
// it are already set in w and the shared state.
void LoadChartSettings(ChartWerte& w, QString* wo)
{
    Leser l(wo);
    Gemeinsam& gm = Gemeinsam::instanz();
    w.cursor = l.fuehrend(kButtons, QStringLiteral("Cursor"), 0) != 0;
    w.legende = l.fuehrend(kButtons, QStringLiteral("Legend"), 0) != 0;
    w.symbole = l.fuehrend(kButtons, QStringLiteral("Symbols"), 0) != 0;
    // Remembered shapes default to 2 for group 1 and 13 for group 2, also when the stored value
    // lies outside 1..kSymbolFormen.
    for (int g = 1; g <= 2; ++g)
        for (int s = 1; s <= plot::kKurvenProGruppe; ++s)
            w.gemerkt[std::size_t(g - 1)][std::size_t(s - 1)]
                = inBereich(l.ganz(kSymbols, schluessel("Shape", g, s), g == 1 ? 2 : 13), 1, plot::kSymbolFormen, g == 1 ? 2 : 13);
    for (int g = 1; g <= 2; ++g)
        for (int s = 1; s <= plot::kKurvenProGruppe; ++s) {
            // Missing style keys keep the current shared values, so the defaults from Gemeinsam
            // survive; colours travel as one packed integer through farbWert and farbeAus.
            KurvenStil& k = gm.stil(g, s);
            k.symbolFarbe = farbeAus(l.ganz(kSymbols, schluessel("Color", g, s), int(farbWert(k.symbolFarbe))));
            k.symbolGroesse = std::clamp(l.ganz(kSymbols, schluessel("Size", g, s), k.symbolGroesse), 0, 100);
            // The shown shape accepts only 2..kSymbolFormen, so form 1 never comes from the store;
            // anything else becomes 2.
            k.symbolForm = inBereich(l.ganz(kSymbols, schluessel("Pattern", g, s), 2), 2, plot::kSymbolFormen, 2);
            k.linienMuster = inBereich(l.ganz(kLines, schluessel("Pattern", g, s), k.linienMuster), 1, plot::kLinienMuster, k.linienMuster);
            k.linienFarbe = farbeAus(l.ganz(kLines, schluessel("Color", g, s), int(farbWert(k.linienFarbe))));
            k.linienBreite = std::clamp(l.ganz(kLines, schluessel("Width", g, s), k.linienBreite), 0, 100);
        }
    w.T_Range_Unit = l.ganz(kZoom, QStringLiteral("T_Range_Unit"), 0);
    w.T_Range_Count = l.ganz(kZoom, QStringLiteral("T_Range_Count"), 1);
    w.Follow_Minutes = std::clamp(l.fuehrend(kZoom, QStringLiteral("Follow_Minutes"), 0), 0, kFolgenHoechstens);
    gm.T_Grid_Unit = l.ganz(kGrid, QStringLiteral("T_Grid_Unit"), 0);
    // The grid counts are read as doubles with no range check.
    gm.T_Grid_Count = l.zahl(kGrid, QStringLiteral("T_Grid_Count"), 1);
    gm.Y1_Grid_Count = l.zahl(kGrid, QStringLiteral("Y1_Grid_Count"), 1);
    gm.Y2_Grid_Count = l.zahl(kGrid, QStringLiteral("Y2_Grid_Count"), 1);
    gm.gitterX.farbe = farbeAus(l.fuehrend(kGrid, QStringLiteral("Color_X"), 8421504));
    gm.gitterY.farbe = farbeAus(l.fuehrend(kGrid, QStringLiteral("Color_Y"), 8421504));
    gm.gitterX.muster = inBereich(l.fuehrend(kGrid, QStringLiteral("Pattern_X"), 2), 1, plot::kLinienMuster, 2);
    gm.gitterY.muster = inBereich(l.fuehrend(kGrid, QStringLiteral("Pattern_Y"), 2), 1, plot::kLinienMuster, 2);
    gm.gitterX.breite = std::clamp(l.fuehrend(kGrid, QStringLiteral("Width_X"), 1), 0, 100);
    gm.gitterY.breite = std::clamp(l.fuehrend(kGrid, QStringLiteral("Width_Y"), 1), 0, 100);
    w.cursor = l.fuehrend(kButtons, QStringLiteral("Cursor"), 0) != 0;
}

// Builds the full list first and returns the result of writeAll.
bool SaveChartSettings(const ChartWerte& w)
{
    const Gemeinsam& gm = Gemeinsam::instanz();
    const QLocale loc = QLocale();
    QList<ardanis::IniStore::Wert> werte;
    const auto schreibe = [&](const QString& sektion, const QString& key, const QString& wert) {
        werte.append({sektion, key, wert});
    };
    const auto zahl = [](long long v) { return QString::number(v); };
    // Flags are stored as -1 for on and 0 for off; the loader's fuehrend treats any non-zero value
    // as on.
    schreibe(kButtons, QStringLiteral("Cursor"), zahl(w.cursor ? -1 : 0));
    schreibe(kButtons, QStringLiteral("Legend"), zahl(w.legende ? -1 : 0));
    schreibe(kButtons, QStringLiteral("Symbols"), zahl(w.symbole ? -1 : 0));
    for (int g = 1; g <= 2; ++g)
        for (int s = 1; s <= plot::kKurvenProGruppe; ++s) {
            const KurvenStil& k = const_cast<Gemeinsam&>(gm).stil(g, s);
            // While symbols are off the list holds no Shape keys.
            if (w.symbole)
                schreibe(kSymbols, schluessel("Shape", g, s), zahl(w.gemerkt[std::size_t(g - 1)][std::size_t(s - 1)]));
            schreibe(kSymbols, schluessel("Pattern", g, s), zahl(k.symbolForm));
            schreibe(kSymbols, schluessel("Color", g, s), zahl(farbWert(k.symbolFarbe)));
            schreibe(kSymbols, schluessel("Size", g, s), zahl(k.symbolGroesse));
            schreibe(kLines, schluessel("Pattern", g, s), zahl(k.linienMuster));
            schreibe(kLines, schluessel("Color", g, s), zahl(farbWert(k.linienFarbe)));
            schreibe(kLines, schluessel("Width", g, s), zahl(k.linienBreite));
        }
    schreibe(kGrid, QStringLiteral("Color_X"), zahl(farbWert(gm.gitterX.farbe)));
    schreibe(kGrid, QStringLiteral("Pattern_X"), zahl(gm.gitterX.muster));
    schreibe(kGrid, QStringLiteral("Width_X"), zahl(gm.gitterX.breite));
    schreibe(kGrid, QStringLiteral("Color_Y"), zahl(farbWert(gm.gitterY.farbe)));
    schreibe(kGrid, QStringLiteral("Pattern_Y"), zahl(gm.gitterY.muster));
    schreibe(kGrid, QStringLiteral("Width_Y"), zahl(gm.gitterY.breite));
    schreibe(kGrid, QStringLiteral("T_Grid_Unit"), zahl(gm.T_Grid_Unit));
    // Grid counts are written in the user's locale, which the loader tries first.
    schreibe(kGrid, QStringLiteral("T_Grid_Count"), loc.toString(gm.T_Grid_Count, 'g', 15));
    schreibe(kGrid, QStringLiteral("Y1_Grid_Count"), loc.toString(gm.Y1_Grid_Count, 'g', 15));
    schreibe(kGrid, QStringLiteral("Y2_Grid_Count"), loc.toString(gm.Y2_Grid_Count, 'g', 15));
    schreibe(kZoom, QStringLiteral("T_Range_Unit"), zahl(w.T_Range_Unit));
    schreibe(kZoom, QStringLiteral("T_Range_Count"), zahl(w.T_Range_Count));
    schreibe(kZoom, QStringLiteral("Follow_Minutes"), zahl(w.Follow_Minutes));
    return ardanis::IniStore(QStringLiteral("tavrochart")).writeAll(werte);
}

} // namespace tavrochart
