#pragma once
// Light or dark: the program follows the desktop's colour-scheme preference
// (the desktop portal's org.freedesktop.appearance color-scheme, or a GTK
// theme named dark), unless the view settings fix one. Where the platform
// already gives a dark palette (KDE), it is kept; otherwise a dark palette of
// the program's own is set on the Fusion style. The charts take their
// colours from the palette on screen and stay light on paper.

#include <QObject>
#include <QString>

class QApplication;

namespace ardanis {

enum class Farbschema { Automatisch, Hell, Dunkel };

// The settings' text ("auto", "light", "dark") and back.
Farbschema farbschemaAus(const QString& text);
QString farbschemaText(Farbschema f);

// What the desktop prefers now: ARDANIS_COLOR_SCHEME=light|dark first, then
// the portal (asked once per call, 300 ms at most), then GTK_THEME.
bool desktopDunkel();

// Applies the choice to the application (`wahl` Automatisch asks the
// desktop) and, for Automatisch, follows later changes the portal reports.
void farbschemaAnwenden(Farbschema wahl);
// The scheme in effect: true when the palette is dark.
bool dunkelAktiv();

} // namespace ardanis
