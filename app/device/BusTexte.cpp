/*
 * Picks the bus library's language from the program's language offset and builds .umd options
 * whose name lookups read the bus tables.
 */
#include "BusTexte.h"

#include "Global.h"
#include "Sprache.h"

#include <string>

namespace ardanis {

namespace {

QString busText(bool (*f)(int32_t, bus::Sprache, std::string&), int32_t code)
{
    std::string t;
    // The lookup's result flag is ignored; the text is whatever f left in t.
    f(code, busSprache(), t);
    return QString::fromStdString(t);
}

} // namespace

bus::Sprache busSprache()
{
    const int16_t b = busSprachOffsetVon(SprachOffset);
    // An offset of 0 gives German, 12288 gives Spanish, and any other value gives English.
    return b == 0 ? bus::Sprache::Deutsch : b == 12288 ? bus::Sprache::Spanisch : bus::Sprache::Englisch;
}

UmdOptionen busLeseOptionen(CodePage cp)
{
    UmdOptionen o;
    o.codePage = cp;
    o.einheitName = [](int32_t c) { return busText(bus::einheitText, c); };
    o.messartName = [](int32_t c) { return busText(bus::messartText, c); };
    o.typName = [](int32_t id) {
        std::string t;
        bus::typText(id, t);
        return QString::fromStdString(t);
    };
    return o;
}

} // namespace ardanis
