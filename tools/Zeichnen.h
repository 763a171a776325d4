#pragma once
// ardanis-umd plot: the channels of a data file drawn as a diagram window
// shows them after "zoom all", into a PNG, SVG or PDF file.

#include "UmdDatei.h"

namespace ardanis {

int plotBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage));

} // namespace ardanis
