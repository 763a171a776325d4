#pragma once
// Checks of the chart settings dialog, in the order the dialog applies them,
// and the parsing of its number, date and time fields.

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace tavrochart {

struct SettingsEingaben {
    QString ymin1, ymax1, ymin2, ymax2;
    QString zeitVon, zeitBis, datumVon, datumBis;
    QString anzahl;
    int einheit = -1;
    QString abstandT;
    int einheitT = -1, musterT = -1;
    QString breiteT;
    int musterY = -1;
    QString breiteY;
    bool autoY1 = true;
    QString abstandY1;
    bool autoY2 = true;
    QString abstandY2;
    std::array<QString, 2> linienbreite;
    std::array<int, 2> linie {-1, -1};
    std::array<QString, 2> symbolgroesse;
    std::array<int, 2> symbol {-1, -1};
};

struct SettingsFehler {
    int seite = 0;
    QString feld; // object name of the field that gets the focus
    int text = 505;
};

std::optional<double> zahlAus(const QString& text, const QLocale& l);
// A time of day as a fraction of a day; nothing for a text that is no time
// or that names more than one day.
std::optional<double> zeitAus(const QString& text, const QLocale& l);
// A date as days since 1899-12-30.
std::optional<double> datumAus(const QString& text, const QLocale& l);

// The first failing check, or nothing.
std::optional<SettingsFehler> settingsPruefen(const SettingsEingaben& e, const QLocale& l);

} // namespace tavrochart
