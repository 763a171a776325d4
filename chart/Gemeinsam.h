#pragma once
// State shared by every chart of the process: automatic grid switches and
// fixed spacings, curve and grid styles, the string-table base and the date
// separator. A value set through one chart applies to all of them.

#include "plot/Stile.h"

#include <QString>

#include <array>

namespace ardanis {
class PromptService;
}

namespace tavrochart {

struct KurvenStil {
    int linienMuster = 2;
    QColor linienFarbe;
    int linienBreite = 1;
    int symbolForm = 2; // the configured shape, 2..16
    QColor symbolFarbe;
    int symbolGroesse = 5;
};

struct Gemeinsam {
    bool Grid_Tauto = true;
    bool Grid_Y1auto = true;
    bool Grid_Y2auto = true;
    int T_Grid_Unit = 0;
    double T_Grid_Count = 1;
    double Y1_Grid_Count = 1;
    double Y2_Grid_Count = 1;
    // [group 0/1][slot 0..14]
    std::array<std::array<KurvenStil, plot::kKurvenProGruppe>, 2> stile;
    plot::GitterStil gitterX;
    plot::GitterStil gitterY;
    int LanCode = 0;
    QString DateSeparator = QStringLiteral(".");

    KurvenStil& stil(int g, int s) { return stile[g == 2 ? 1 : 0][std::size_t(s - 1)]; }

    static Gemeinsam& instanz();
};

// Text n of the chart's string table in the current language.
QString Text(int n);
// Names of symbol shapes (1..16, 17 "all") and line patterns (1..7).
QString SymbolShapeName(int code);
QString LinePatternName(int code);

// Colours are kept as 32-bit numbers red + 256 green + 65536 blue.
QColor farbeAus(long long wert);
long long farbWert(const QColor& c);

// The prompt service the chart asks (see setPromptQuelle).
ardanis::PromptService& dienst();

} // namespace tavrochart
