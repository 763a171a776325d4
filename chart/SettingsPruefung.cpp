/*
 * Turns the settings dialog's field texts into numbers, times of day and dates, and checks the
 * fields one by one in a fixed order. zahlAus underlies the other two parsers. settingsPruefen
 * calls all three and stops at the first field that fails. It returns that field's dialog page,
 * the object name of the field to focus and the number of the message text. A nullopt result means
 * every field passed.
 */
#include "SettingsPruefung.h"

#include "Datum.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace tavrochart {

namespace {
constexpr double kFruehestesDatum = 32874; // 1 January 1990

// True only for a value that rounds to a whole number from 1 to 9999. For example, 0.4 rounds to 0
// and fails, while 9999.4 rounds to 9999 and passes. A missing value fails.
bool ganzInBereich(const std::optional<double>& v)
{
    if (!v)
        return false;
    const double g = std::nearbyint(*v);
    return g > 0 && g < 10000;
}
} // namespace

std::optional<double> zahlAus(const QString& text, const QLocale& l)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = l.toDouble(t, &ok);
    // When the given locale rejects the text, the C locale gets a try, so text in its plain form
    // with a point as decimal mark can still parse.
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Infinity and NaN count as no number, just like unreadable text.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> zeitAus(const QString& text, const QLocale& l)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The locale's long and short formats come first, then fixed 24-hour forms; the first format
    // that yields a valid time wins.
    for (const QString& f : {l.timeFormat(QLocale::LongFormat), l.timeFormat(QLocale::ShortFormat),
                             QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"), QStringLiteral("H:mm:ss.zzz")}) {
        const QTime z = QTime::fromString(t, f);
        if (z.isValid())
            return ardanis::zeitAusUhrzeit(z);
    }
    // A plain number is a fraction of a day, as a date value would be.
    if (const auto v = zahlAus(t, l); v && *v >= 0 && *v <= 1)
        return *v;
    return std::nullopt;
}

std::optional<double> datumAus(const QString& text, const QLocale& l)
{
    const QString t = text.trimmed();
    for (const QString& f : {l.dateFormat(QLocale::ShortFormat), l.dateFormat(QLocale::LongFormat),
                             QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        // Qt reads a two-digit "yy" year as 19yy, so "05" first gives 1905 and is moved to 2005,
        // while "75" stays 1975.
        QDate d = QDate::fromString(t, f);
        // Two-digit years name this century or the last one.
        if (d.isValid() && f.count(u'y') == 2 && d.year() < 1950)
            d = d.addYears(100);
        if (d.isValid())
            return ardanis::datumAusDatum(d);
    }
    return std::nullopt;
}

std::optional<SettingsFehler> settingsPruefen(const SettingsEingaben& e, const QLocale& l)
{
    // Page 0 comes first (ranges, times, dates, count and unit), then page 1 (grid settings), then
    // page 2 (the two curve styles); only the first failure is reported.
    const auto zahl = [&](const QString& t) { return zahlAus(t, l).has_value(); };
    if (!zahl(e.ymin1)) return SettingsFehler {0, QStringLiteral("txb_Ymin1"), 505};
    if (!zahl(e.ymax1)) return SettingsFehler {0, QStringLiteral("txb_Ymax1"), 505};
    if (!zahl(e.ymin2)) return SettingsFehler {0, QStringLiteral("txb_Ymin2"), 505};
    if (!zahl(e.ymax2)) return SettingsFehler {0, QStringLiteral("txb_Ymax2"), 505};
    if (!zeitAus(e.zeitVon, l)) return SettingsFehler {0, QStringLiteral("txb_ZeitVon"), 507};
    if (!zeitAus(e.zeitBis, l)) return SettingsFehler {0, QStringLiteral("txb_ZeitBis"), 507};
    const auto dv = datumAus(e.datumVon, l);
    // A date before the earliest allowed day fails with the same text number as an unreadable
    // date.
    if (!dv || *dv < kFruehestesDatum) return SettingsFehler {0, QStringLiteral("txb_DatumVon"), 506};
    const auto db = datumAus(e.datumBis, l);
    if (!db || *db < kFruehestesDatum) return SettingsFehler {0, QStringLiteral("txb_DatumBis"), 506};
    if (!ganzInBereich(zahlAus(e.anzahl, l))) return SettingsFehler {0, QStringLiteral("txb_Anzahl"), 505};
    // A combo index below zero means no entry is chosen; the input struct starts every index at
    // -1.
    if (e.einheit < 0) return SettingsFehler {0, QStringLiteral("cmb_Einheit"), 505};
    if (!ganzInBereich(zahlAus(e.abstandT, l))) return SettingsFehler {1, QStringLiteral("txb_AbstandT"), 505};
    if (e.einheitT < 0) return SettingsFehler {1, QStringLiteral("cmb_EinheitT"), 505};
    if (e.musterT < 0) return SettingsFehler {1, QStringLiteral("cmb_MusterT"), 505};
    if (!zahl(e.breiteT)) return SettingsFehler {1, QStringLiteral("txb_BreiteT"), 505};
    if (e.musterY < 0) return SettingsFehler {1, QStringLiteral("cmb_MusterY"), 505};
    if (!zahl(e.breiteY)) return SettingsFehler {1, QStringLiteral("txb_BreiteY"), 505};
    const auto a1 = zahlAus(e.abstandY1, l);
    // The Y spacing must always parse, but it must be positive only when automatic spacing is off;
    // with autoY1 set, 0 or a negative value passes.
    if (!a1 || (!e.autoY1 && !(*a1 > 0))) return SettingsFehler {1, QStringLiteral("txb_AbstandY1"), 505};
    const auto a2 = zahlAus(e.abstandY2, l);
    if (!a2 || (!e.autoY2 && !(*a2 > 0))) return SettingsFehler {1, QStringLiteral("txb_AbstandY2"), 505};
    // The field name carries i + 1, so index 0 reports txb_Linienbreite1 and index 1 reports
    // txb_Linienbreite2.
    for (int i = 0; i < 2; ++i)
        if (!zahl(e.linienbreite[std::size_t(i)])) return SettingsFehler {2, QStringLiteral("txb_Linienbreite%1").arg(i + 1), 505};
    for (int i = 0; i < 2; ++i)
        if (e.linie[std::size_t(i)] < 0) return SettingsFehler {2, QStringLiteral("cmb_Linie%1").arg(i + 1), 505};
    for (int i = 0; i < 2; ++i)
        if (!zahl(e.symbolgroesse[std::size_t(i)])) return SettingsFehler {2, QStringLiteral("txb_Symbolgroesse%1").arg(i + 1), 505};
    for (int i = 0; i < 2; ++i)
        if (e.symbol[std::size_t(i)] < 0) return SettingsFehler {2, QStringLiteral("cmb_Symbol%1").arg(i + 1), 505};
    return std::nullopt;
}

} // namespace tavrochart
