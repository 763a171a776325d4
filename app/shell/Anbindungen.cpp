/*
 * Holds the one shared Anbindungen, built on the first call of anbindungen().
 */
#include "Anbindungen.h"

namespace ardanis {

Anbindungen& anbindungen()
{
    static Anbindungen a;
    return a;
}

} // namespace ardanis
