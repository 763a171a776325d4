#pragma once
// Line patterns, symbol shapes, grid styles and the default colours of the
// curve slots.

#include <QColor>
#include <QPainterPath>
#include <QPen>

namespace tavrochart::plot {

inline constexpr int kKurvenProGruppe = 15;

// Line pattern codes 1..7: none, solid, long dash, dotted, short dash,
// long-short-long dash, dash dot.
inline constexpr int kLinienMuster = 7;
// Symbol shape codes 1..16: none, dot, box, triangle, diamond, star, vertical
// line, horizontal line, cross, circle, square, inverted triangle, diagonal
// cross, open triangle, open diamond, open inverted triangle.
inline constexpr int kSymbolFormen = 16;

struct LinienStil {
    int muster = 2;
    QColor farbe;
    int breite = 1;
};

struct SymbolStil {
    int form = 1;
    QColor farbe;
    int groesse = 5;
};

struct GitterStil {
    QColor farbe {128, 128, 128};
    int muster = 2;
    int breite = 1;
};

// A pen for a line pattern; pattern 1 (and unknown codes) draw nothing.
QPen stiftFuer(int muster, const QColor& farbe, double breite);

// Default colour of slot s (1..15) of group g (1, 2): distinct hues that stay
// apart for the common colour-vision deficiencies and in grey on paper.
QColor standardFarbe(int gruppe, int slot);
// Default line pattern: solid on the left axis, long dash on the right one,
// so that the curves of the two axes differ on a black-and-white print too.
int standardMuster(int gruppe);

// Draws symbol `form` centred at p, `groesse` pixels across.
void symbolZeichnen(QPainter& p, int form, QPointF mitte, double groesse, const QColor& farbe);

} // namespace tavrochart::plot
