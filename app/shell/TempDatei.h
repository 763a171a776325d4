#pragma once
#include <QString>

namespace ardanis {

// The default of the temporary data file setting: a name in the folder for
// recordings in progress (the temporary folder, then the current one, when
// that cannot be made). Nothing is created but the folder; every recording
// makes a file of its own beside this name.
QString StandardTempPfad();

} // namespace ardanis
