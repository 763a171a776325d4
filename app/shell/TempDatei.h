#pragma once
#include <QString>

namespace ardanis {

// Creates a new empty file with a unique name in the temporary folder (the
// current folder when there is none) whose name starts with the first three
// characters of the prefix. Returns its full path, "" on failure.
QString NeueTempDatei(const QString& prefix);

} // namespace ardanis
