// libFuzzer target: text of a hand-edited settings file and of a string
// table through their parsers, and stored texts through the strict number
// conversions.

#include "IniStore.h"
#include "LaufzeitFehler.h"
#include "StringTabelle.h"
#include "Zahlen.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t n)
{
    using namespace ardanis;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(daten), qsizetype(n));
    // Escaping must round-trip whatever the text is.
    if (iniUnescape(iniEscape(text, true)) != text || iniUnescape(iniEscape(text, false)) != text)
        __builtin_trap();
    iniUnescape(text);
    StringTabelle::ausText(text);
    try {
        zahl16(text);
    } catch (const LaufzeitFehler&) {
    }
    try {
        zahlSingle(text);
    } catch (const LaufzeitFehler&) {
    }
    fuehrendeZahl(text);
    return 0;
}
