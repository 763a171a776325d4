#pragma once
// ardanis-umd report: the table report (or the diagram report) of a data
// file, straight to PDF, drawn by the program's report code.

#include "UmdDatei.h"

namespace ardanis {

int reportBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage), QString (*sonderText)(double));

} // namespace ardanis
