#pragma once
// Text tables of the bus library in German (offset 0), English (4096) and
// Spanish (12288). The callers add the offset to the code they pass.

#include <cstdint>
#include <string>

namespace ardanis::bus {

enum class Sprache { Deutsch, Englisch, Spanisch };

// Splits code + offset into the language and the code.
Sprache spracheVon(int32_t argument, int32_t* code);

// Each returns false when it has no text for the code; the text then says so.
bool einheitText(int32_t code, Sprache s, std::string& text);
bool messartText(int32_t code, Sprache s, std::string& text);
bool fehlerText(int32_t ergebnis, Sprache s, std::string& text);
bool sonderwertText(int32_t index, Sprache s, std::string& text); // index 0..19 for 100000000..100000019
bool typText(int32_t id, std::string& text);

} // namespace ardanis::bus
