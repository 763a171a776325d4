#pragma once
// The archive commands of ardanis-umd.

#include "UmdDatei.h"

namespace ardanis {

// ardanis-umd push [--db CONN] [--lang de|en|cs|es] FILE.umd...
// Exit 0 when every file is in the archive (sent now or before), 1 on the
// first file that could not be read or sent (nothing of it stored), 2 on
// wrong use.
int pushBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage));

// ardanis-umd pull [--db CONN] [--lang ..] ID|--adapter S [--from T] [--to T] OUT.umd
// Writes one recording back as a data file. Exit 1 when none or several
// match, on a damaged recording or a failing connection or file.
int pullBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage));

// ardanis-umd query [--db CONN] [--lang ..] [--adapter S] [--from T] [--to T] [--json]
// Lists the recordings that match, oldest first.
int queryBefehl(int argc, char** argv);

} // namespace ardanis
