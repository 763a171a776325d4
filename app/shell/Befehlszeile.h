#pragma once
#include <QStringList>

namespace ardanis {

// The program's arguments (without the program name), at most maxArgs of them;
// further ones are dropped. The shell has split the line and removed quotes.
QStringList BefehlsZeileAbrufen(const QStringList& argumente, int maxArgs = 10);

// An argument names a file to open when it ends in ".umd" (case-sensitive).
bool istUmdArgument(const QString& argument);

} // namespace ardanis
