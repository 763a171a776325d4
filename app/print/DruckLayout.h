#pragma once
// Layout arithmetic of the printed reports, without a printer: line breaking
// and the plan of a table report's blocks and pages. Sizes in millimetres.

#include "Datensatz.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace ardanis {

using TextBreite = std::function<double(const QString&)>;

// Breaks a text into lines no wider than `breite`: paragraphs at line ends,
// long ones at the last blank, '-', ',', ';' or '.' that fits (kept at the
// line's end), a word longer than the line cut at the width.
QStringList Umbrechen(const QString& text, double breite, const TextBreite& textBreite);

// One block of a table report: records [von, bis] (1-based) side by side
// with the blocks before it on its page.
struct TabellenBlock {
    int seite = 1;
    double x0 = 0;                 // left edge
    int32_t von = 0, bis = -1;     // records; bis < von: no record
    std::vector<double> breiten;   // column widths
    double gesamt = 0;             // sum of (2 + width)
};

struct TabellenRahmen {
    double randLinks = 15;
    double druckbreite = 190;
    int zeilenProBlock = 10;       // including the two head rows
};

// The blocks of records start..stop. `spaltenBreiten(von, bis)` gives the
// widths of the columns for a block of those records (heads included).
// A block wider than the page even at the left margin is printed there
// anyway (cut at the paper's edge by the caller).
std::vector<TabellenBlock> tabellenPlan(int32_t start, int32_t stop, const TabellenRahmen& r,
                                        const std::function<std::vector<double>(int32_t, int32_t)>& spaltenBreiten);

// The same plan one block at a time, for a printer that draws each block as
// it is planned (and keeps only that block's texts).
class TabellenPlaner {
public:
    TabellenPlaner(int32_t start, int32_t stop, const TabellenRahmen& r,
                   std::function<std::vector<double>(int32_t, int32_t)> spaltenBreiten);
    // The next block; false after the last.
    bool naechster(TabellenBlock& b);

private:
    int32_t stop_;
    TabellenRahmen r_;
    std::function<std::vector<double>(int32_t, int32_t)> breiten_;
    int32_t zeilen_;
    int seite_ = 1;
    double x0_;
    int32_t naechster_;
    bool erster_ = true;
};

// Records of a table report, as the print dialog checks its range: the start
// index is the first record with a time >= start, or n + 1 when no record
// reaches it; the stop index the last record within the stop's second, or
// start index - 1 (an empty table) when no record lies in the range.
struct TabellenBereich {
    int32_t start = 1;
    int32_t stop = 0;
};
TabellenBereich tabellenBereich(const double* zeiten, int32_t n, double start, double stop);
// The same for a data set with start and stop on the display zone's clock.
TabellenBereich tabellenBereich(const Datensatz& d, double start, double stop);

// Page margins against the printable page (millimetres): 0 when they leave
// room, 712 when left + right or top + bottom reach the printable size - 10.
int randPruefung(double oben, double unten, double links, double rechts, double seitenBreite, double seitenHoehe);

} // namespace ardanis
