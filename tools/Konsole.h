#pragma once
// What the tool's drawing commands share: the chart's questions on the
// console (messages to standard error, every question answered with its
// default), the language option, and a file's channels as chart curves.

#include "Datensatz.h"
#include "Prompts.h"

#include <optional>
#include <vector>

namespace tavrochart {
class Diagram;
}

namespace ardanis {

PromptService& konsolenPrompts();

// Why a data file could not be read, the same for every command:
// "FILE: out of memory (error 7)".
QString leseFehlerText(const QString& datei, int fehler);
// A date as the tool writes times: "yyyy-MM-ddTHH:mm:ss.zzz", local time.
QString isoZeit(double datum);
// A CSV field, quoted when it holds a comma, a quote or a line break.
QString csvFeld(const QString& s);

// A message on standard error: "ardanis-umd: TEXT".
void sagen(const QString& text);

// Says on standard error that records have no valid time.
void zeitenWarnen(const QString& datei, int32_t ungueltig);

// "de", "en", "cs", "es" -> language base 1000..4000, 0 for anything else.
int16_t sprachBasis(const QString& kuerzel);
// Program texts and the locale of dates and numbers for a language base.
void spracheEinstellen(int16_t basis);

// The channels of a list ("1,3", from 1) or all for none; empty and a
// message in `fehler` when a listed one is not in the file.
std::vector<int> kanalListe(const Datensatz& d, const QString& liste, const QString& datei, QString& fehler);

// An ISO 8601 date and time as a date on the display clock (--zone): as
// given ("2010-01-01T00:01:00"), or with an offset ("...Z", "...+02:00")
// the instant read off that clock.
std::optional<double> zeitpunkt(const QString& t);

// Records (from 1) from the first at or after `von` to the last within the
// second of `bis`, the same for reports and exports; all for neither. False
// and a message in `fehler` for a time that is none, a range that ends
// before it begins, or one that holds no record.
bool satzBereich(const Datensatz& d, const QString& von, const QString& bis, int32_t& start, int32_t& stop, QString& fehler);

// The channels to draw, the same for pictures and diagram reports: every
// channel of `d` without a list, else the listed ones ("1,3"); empty and a
// message in `fehler` when a listed one is not in the file, the file has
// no record or no channel to draw, or records without a valid time (such
// points cannot be placed).
std::vector<int> zeichenKanaele(const Datensatz& d, const QString& liste, const QString& datei, int32_t ungueltigeZeiten,
                                QString& fehler);

// Channels `liste` (from 1) of `d` as curves of `chart`, special values
// (100000000 and up) as gaps, all with one copy of the time stamps. Each array of `d` is let go
// once the chart holds its copy, so a large file is never held twice.
void kanaeleZeigen(tavrochart::Diagram& chart, Datensatz& d, const std::vector<int>& liste, const QString& quelle);

} // namespace ardanis
