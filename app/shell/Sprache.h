#pragma once
// Localisation: the main program's string table and the language bases.

#include "Ausgabedatei.h"

#include <QString>
#include <cstdint>

namespace ardanis {

class StringTabelle;

// The compiled-in string table of the main program.
const StringTabelle& hauptTabelle();

// Text n of the chosen language (entry n + SprachOffset).
QString LadeText(int n);

// Language base from the stored code: "DEU" 1000, "ENG" 2000, "CZH" 3000,
// "SPA" 4000 (exact comparison); any other text 2000.
int16_t sprachOffsetAusCode(const QString& code);
// The stored code of a language base ("DEU", "ENG", "CZH", "SPA").
QString sprachCode(int16_t sprachOffset);
// Base of the bus library's texts: 0 German, 12288 Spanish, 4096 otherwise.
int16_t busSprachOffsetVon(int16_t sprachOffset);

// Description of a run-time error number in the chosen language.
QString fehlerBeschreibung(int nummer);
// FehlerPrefix + number + ": " + description.
QString fehlerMeldung(int nummer);
// Why a file could not be written, with its path.
QString ausgabeFehlerText(AusgabeFehler fehler, const QString& pfad);
// The same for the program's message boxes: a full disk and a file that
// cannot be written are their run-time errors, `sonst` when nothing is known.
QString ausgabeMeldung(AusgabeFehler fehler, const QString& pfad, int sonst);

// Qt's own texts (file dialogs, standard buttons, the child windows' system
// menus, edit menus) in the language of the base, from the system's Qt
// translations; false when none could be loaded (English needs none).
bool qtTexteLaden(int16_t sprachOffset);

} // namespace ardanis
