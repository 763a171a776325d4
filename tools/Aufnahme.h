#pragma once
// Recording and live readings from the command line, with the program's own
// set-up, receiver and file handling:
//
//   ardanis-umd record --port N [--cycle MS] [--start COND] [--signal S] [--pretrigger]
//                      [--stop COND] [--stop-signal S] [--stop-delay S] [--duration S]
//                      [--json] [--lang de|en|cs|es] OUT.umd
//   ardanis-umd live --port N [--count K] [--lang de|en|cs|es]
//
// Exit codes of record: 0 the recording ended as set up (or, stopped by hand,
// with SIGINT/SIGTERM), 1 an error (nothing or nothing new written), 3 it
// ended early (a signal before its stop condition, the line lost, the disk
// full) and the records received are in OUT.

#include "CodePage.h"
#include "UmdDatei.h"

namespace ardanis {

int recordBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage));
int liveBefehl(int argc, char** argv);

} // namespace ardanis
