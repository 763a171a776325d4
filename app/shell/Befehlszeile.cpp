#include "Befehlszeile.h"

namespace ardanis {

QStringList BefehlsZeileAbrufen(const QStringList& argumente, int maxArgs)
{
    QStringList ergebnis;
    for (const QString& a : argumente) {
        if (ergebnis.size() >= maxArgs)
            break;
        // An empty argument begins no argument, like an empty field between two TABs.
        if (!a.isEmpty())
            ergebnis.append(a);
    }
    return ergebnis;
}

bool istUmdArgument(const QString& argument)
{
    return argument.endsWith(QStringLiteral(".umd"), Qt::CaseSensitive);
}

} // namespace ardanis
