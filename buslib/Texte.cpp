/*
 * Holds the German, English and Spanish texts for units, measurement kinds, result codes and
 * special values, and maps device ids to type names. Callers first split an argument with
 * spracheVon into a language and a code. Then one of the lookup functions scans its table through
 * suchen and waehlen. On a miss each lookup still fills the text, using the table's unknown entry
 * in the chosen language plus the code in parentheses, and returns false.
 */
#include "Texte.h"

#include "Ergebnisse.h"

#include <cstdio>

namespace ardanis::bus {

namespace {

// One row per code, with that code's text in each language; for the unknown entries only the texts
// are used and their code is never compared.
struct Eintrag {
    int32_t code;
    const char* de;
    const char* en;
    const char* es;
};

// A value other than Deutsch or Spanisch ends on the English text.
const char* waehlen(const Eintrag& e, Sprache s)
{
    switch (s) {
    case Sprache::Deutsch: return e.de;
    case Sprache::Spanisch: return e.es;
    case Sprache::Englisch: break;
    }
    return e.en;
}

template <std::size_t N>
bool suchen(const Eintrag (&tabelle)[N], int32_t code, Sprache s, std::string& text, const Eintrag& unbekannt)
{
    // This is a linear scan in which the first row with the code wins, so a code listed twice
    // would only ever show its first text.
    for (const Eintrag& e : tabelle) {
        if (e.code == code) {
            // The chosen text replaces whatever the caller's string held.
            text = waehlen(e, s);
            return true;
        }
    }
    // A miss still gives a text; for units, code 99 in English yields "unknown unit (99)", so
    // callers can copy something out in every case.
    text = waehlen(unbekannt, s);
    text += " (" + std::to_string(code) + ")";
    return false;
}

// Display units. Pressure units carry the codes the adapters use.
const Eintrag kEinheiten[] = {
    {0, "", "", ""},
    {1, "°C", "°C", "°C"},
    {2, "°F", "°F", "°F"},
    {3, "K", "K", "K"},
    {10, "%", "%", "%"},
    {11, "%rF", "%RH", "%HR"},
    {18, "mbar", "mbar", "mbar"},
    {19, "bar", "bar", "bar"},
    {20, "Pa", "Pa", "Pa"},
    {21, "hPa", "hPa", "hPa"},
    {22, "kPa", "kPa", "kPa"},
    {24, "MPa", "MPa", "MPa"},
    {25, "psi", "psi", "psi"},
    {27, "mmHg", "mmHg", "mmHg"},
    {28, "inHg", "inHg", "inHg"},
    {71, "mmWS", "mmH2O", "mmH2O"},
};
const Eintrag kEinheitUnbekannt {0, "unbekannte Einheit", "unknown unit", "unidad desconocida"};

const Eintrag kMessarten[] = {
    {0, "keine Messung", "no measurement", "sin medición"},
    {1, "Temperatur", "Temperature", "Temperatura"},
    {2, "Feuchte", "Humidity", "Humedad"},
    {40, "Druck", "Pressure", "Presión"},
    {41, "Druck Mittelwert", "Pressure average", "Presión media"},
    {42, "Druck Min-Peak", "Pressure min peak", "Presión pico mín."},
    {43, "Druck Max-Peak", "Pressure max peak", "Presión pico máx."},
    {44, "Absolutdruck", "Absolute pressure", "Presión absoluta"},
    {45, "Differenzdruck", "Differential pressure", "Presión diferencial"},
};
const Eintrag kMessartUnbekannt {0, "unbekannte Messart", "unknown measurement", "medición desconocida"};

const Eintrag kFehler[] = {
    {ergebnis::Ok, "kein Fehler", "no error", "sin error"},
    {ergebnis::UnbekannterCode, "unbekannter Code", "unknown code", "código desconocido"},
    {ergebnis::PortSchonOffen, "Schnittstelle ist bereits geöffnet", "interface is already open", "la interfaz ya está abierta"},
    {ergebnis::PortFehlt, "Schnittstelle nicht vorhanden", "interface does not exist", "la interfaz no existe"},
    {ergebnis::PortNummer, "ungültige Schnittstellennummer (1..256)", "invalid interface number (1..256)", "número de interfaz no válido (1..256)"},
    {ergebnis::PortBelegt, "Schnittstelle wird von einem anderen Programm benutzt", "interface is used by another program", "la interfaz está en uso por otro programa"},
    {ergebnis::PortEinstellungen, "Schnittstellenparameter konnten nicht eingestellt werden", "interface settings could not be applied", "no se pudieron aplicar los parámetros de la interfaz"},
    {ergebnis::PortVerweigert, "Schnittstelle konnte nicht geöffnet werden", "interface could not be opened", "no se pudo abrir la interfaz"},
    {ergebnis::Argument, "ungültiges Argument", "invalid argument", "argumento no válido"},
    {ergebnis::Gestoert, "gestörte Antwort oder Schnittstellenfehler", "garbled answer or interface failure", "respuesta alterada o fallo de la interfaz"},
    {ergebnis::KeineAntwort, "keine Antwort vom Gerät", "no answer from the device", "el dispositivo no responde"},
    {ergebnis::Sonderwert, "Sonderwert statt Messwert", "special value instead of a reading", "valor especial en lugar de una medición"},
    {ergebnis::NichtUnterstuetzt, "nicht unterstützt oder nicht geändert", "not supported or not changed", "no admitido o no modificado"},
    {ergebnis::UngueltigerWert, "ungültiger Wert", "invalid value", "valor no válido"},
    {ergebnis::AufnahmeLaeuft, "Gerät zeichnet gerade auf", "device is recording", "el dispositivo está registrando"},
    {ergebnis::Angepasst, "Wert wurde angepasst", "value was adjusted", "el valor fue ajustado"},
};
const Eintrag kFehlerUnbekannt {0, "unbekannter Fehler", "unknown error", "error desconocido"};

const Eintrag kSonderwerte[] = {
    {0, "Messbereich überschritten", "over range", "fuera de rango (alto)"},
    {1, "Messbereich unterschritten", "under range", "fuera de rango (bajo)"},
    {2, "Sensorfehler", "sensor error", "error del sensor"},
    {3, "kein Sensor", "no sensor", "sin sensor"},
    {4, "nicht kalibriert", "not calibrated", "no calibrado"},
    {5, "Messung läuft", "measuring", "midiendo"},
    {6, "noch kein Messwert", "no reading yet", "aún sin medición"},
    {7, "Überlauf", "overflow", "desbordamiento"},
    {8, "Unterlauf", "underflow", "subdesbordamiento"},
    {9, "Division durch null", "division by zero", "división por cero"},
    {10, "außerhalb des Anzeigebereichs", "outside display range", "fuera del rango de visualización"},
    {11, "Abgleichfehler", "adjustment error", "error de ajuste"},
    {12, "Batterie schwach", "battery low", "batería baja"},
    {13, "kein Wert", "no value", "sin valor"},
    {14, "Kanal aus", "channel off", "canal desactivado"},
    {15, "Hardwarefehler", "hardware fault", "fallo de hardware"},
    {16, "Speicher voll", "memory full", "memoria llena"},
    {17, "Zeitüberschreitung", "time-out", "tiempo agotado"},
    {18, "ungültiger Wert", "invalid value", "valor no válido"},
    {19, "Wert nicht verfügbar", "value not available", "valor no disponible"},
};
const Eintrag kSonderwertUnbekannt {0, "unbekannter Sonderwert", "unknown special value", "valor especial desconocido"};

} // namespace

// Splits by threshold bands rather than exact offsets, so a code up to 2048 below an offset still
// counts for it. For example, 4107 gives English 11 and 12299 gives Spanish 11. An English result
// code such as -5 arrives as 4091 and still splits to English -5, while 10300 already counts as
// Spanish with code -1988. Arguments below 2048, including negative ones, stay German with the
// code unchanged.
Sprache spracheVon(int32_t argument, int32_t* code)
{
    // Codes are small numbers around the offsets 0, 4096 and 12288.
    if (argument >= 12288 - 2048) {
        *code = argument - 12288;
        return Sprache::Spanisch;
    }
    if (argument >= 4096 - 2048) {
        *code = argument - 4096;
        return Sprache::Englisch;
    }
    *code = argument;
    return Sprache::Deutsch;
}

bool einheitText(int32_t code, Sprache s, std::string& text)
{
    // Units and measurement kinds share the same lookup; only the table and its unknown entry
    // differ.
    return suchen(kEinheiten, code, s, text, kEinheitUnbekannt);
}

bool messartText(int32_t code, Sprache s, std::string& text)
{
    return suchen(kMessarten, code, s, text, kMessartUnbekannt);
}

// Result codes are matched by value against the ergebnis constants, so a code is known only when
// kFehler has a row for it.
bool fehlerText(int32_t ergebnis, Sprache s, std::string& text)
{
    return suchen(kFehler, ergebnis, s, text, kFehlerUnbekannt);
}

bool sonderwertText(int32_t index, Sprache s, std::string& text)
{
    // The index is looked up as given; the table covers 0..19, and any other index yields the
    // unknown special value text.
    return suchen(kSonderwerte, index, s, text, kSonderwertUnbekannt);
}

bool typText(int32_t id, std::string& text)
{
    // Only the top byte of the id selects a known type, and the lower 24 bits play no part in that
    // choice.
    const auto familie = (uint32_t(id) >> 24) & 0xFF;
    switch (familie) {
    case 0x38: text = "TAVRO-P USB pressure adapter"; return true;
    case 0x48: text = "TAVRO-PA USB absolute pressure adapter"; return true;
    case 0x98: text = "TAVRO-PD USB differential pressure adapter"; return true;
    default: break;
    }
    // Unknown ids are shown as eight hex digits of the unsigned bit pattern, so -1 becomes
    // "unknown device FFFFFFFF"; the 16-byte buffer holds them plus the terminator.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", uint32_t(id));
    text = std::string("unknown device ") + hex;
    return false;
}

} // namespace ardanis::bus
