/*
 * Builds the program version from the build's version macros and formats it as text starting with
 * "V".
 */
#include "Global.h"

namespace ardanis {

ProgrammVersion programmVersion()
{
    return {ARDANIS_VERSION_MAJOR, ARDANIS_VERSION_MINOR, ARDANIS_VERSION_PATCH};
}

QString progVersionText()
{
    const ProgrammVersion v = programmVersion();
    return QStringLiteral("V%1.%2%3").arg(v.major).arg(v.minor).arg(v.revision);
}

} // namespace ardanis
