#pragma once
// Names of units, measuring kinds and adapter types straight from the bus
// library's tables, without loading the library: pure lookups, safe from
// any thread (the command-line tool and the program's archive thread).

#include "UmdDatei.h"
#include "Texte.h"

namespace ardanis {

// The bus library's language for the program's language base, as the
// program picks it.
bus::Sprache busSprache();

// Options of .umd reads and writes with those names and no progress.
UmdOptionen busLeseOptionen(CodePage cp);

} // namespace ardanis
