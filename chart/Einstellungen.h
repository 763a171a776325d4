#pragma once
// The chart's persisted settings in the per-user store "tavrochart".

#include "plot/Stile.h"

#include <array>

namespace tavrochart {

// The longest stretch a following chart shows of a running source, minutes.
inline constexpr int kFolgenHoechstens = 7 * 24 * 60;

// What one chart keeps of its own.
struct ChartWerte {
    bool cursor = false;
    bool legende = false;
    bool symbole = false;
    // Remembered symbol shapes [group 0/1][slot 0..14].
    std::array<std::array<int, plot::kKurvenProGruppe>, 2> gemerkt {};
    int T_Range_Unit = 0;
    int T_Range_Count = 1;
    // What a running source shows while the chart follows it: its last so
    // many minutes, or 0 for all of it.
    int Follow_Minutes = 0;
};

// Reads every key into the shared state and `w`. A key that must hold a
// number and holds something else throws ardanis::LaufzeitFehler(13); `wo`
// then names the section and key.
void LoadChartSettings(ChartWerte& w, QString* wo = nullptr);
// Writes every key. False when the store could not be written.
bool SaveChartSettings(const ChartWerte& w);

// "Color105": word, group digit, slot as two digits.
QString schluessel(const char* wort, int gruppe, int slot);

} // namespace tavrochart
