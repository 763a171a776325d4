#pragma once
#include <QString>

namespace ardanis {

// Shortens a path for captions: keeps its beginning and its last component and
// replaces folders in between by "..." until it fits the limit or nothing more
// can be left out. A path with fewer than two separators stays whole.
QString PfadKuerzen(const QString& pfad, int limit);

// The path up to its last '/', without it; "" when there is none.
QString OrdnerVon(const QString& pfad);

// An existing regular file (links followed): what readers open. A FIFO or a
// device would block or never end.
bool regulaereDatei(const QString& pfad);

} // namespace ardanis
