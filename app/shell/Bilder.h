#pragma once
// Pictures of the program, drawn at run time so that they stay sharp at any size.

#include <QIcon>
#include <QPixmap>

namespace ardanis {

// The program logo: a round gauge with its needle.
// At the screen's pixel ratio unless `dpr` names one.
QPixmap programmLogo(int groesse, qreal dpr = 0);
// The pre-release marker shown in the about box.
QPixmap vorabMarker(int groesse);
// Window icon of the program.
QIcon programmIcon();

} // namespace ardanis
