#pragma once
// The archive commands of ardanis-umd.

namespace ardanis {

// ardanis-umd push [--db CONN] [--lang de|en|cs|es] FILE.umd...
// Exit 0 when every file is in the archive (sent now or before), 1 on the
// first file that could not be read or sent (nothing of it stored), 2 on
// wrong use.
int pushBefehl(int argc, char** argv);

} // namespace ardanis
