#pragma once
// Text export (*.prn) of a data set: a quoted header (origin, source, one
// line per channel), a quoted column header and one line per record, in an
// 8-bit code page. Free of widgets, so the command-line tool writes the same
// bytes as the program.

#include "Anzeigezone.h"
#include "CodePage.h"
#include "Datensatz.h"

#include <QIODevice>
#include <QLocale>
#include <functional>

namespace ardanis {

struct ExportOptionen {
    int16_t spaltentrenner = 1; // 1 TAB, 2 ';', 3 ' '
    int16_t dezimalpunkt = 1;   // 1 comma, 2 point
    int16_t zeilenende = 1;     // bit 0 CR, bit 1 LF
    int16_t datumsformat = -1;  // -1 text, 0 number
};

struct ExportKontext {
    QString produkt;
    QString progVersion;
    QString fensterTitel;
    QLocale locale = QLocale::system();
    CodePage codePage = CodePage::Cp1252;
    // Text of a special value (100000000 and more).
    std::function<QString(double)> sonderText;
    // The clock dates and times are written on. Another than the local zone
    // is named in a header line after the source.
    Anzeigezone zone = anzeigezone();
};

// A number as the export writes it: a blank or '-' in the sign's place, the
// whole part, and the fraction without trailing zeros after the decimal
// character; rounded to `stellen` decimals, halves to even; no exponent.
QByteArray exportNummer(double v, int stellen, char dezimalzeichen);
void exportNummerAnhaengen(QByteArray& aus, double v, int stellen, char dezimalzeichen);

// A name or text for a header field: control characters (line ends, tabs,
// from a damaged or hostile file) become spaces, so a field stays one field.
QString ohneSteuerzeichen(QString text);

// Display range of a device channel: minimum "..." maximum " " unit, each
// number with the channel's decimals (0, 2, 3, 4; any other count 1).
QString messbereich(const GeraeteKanal& g, const QLocale& l);

// Writes the whole export; 0 or a run-time error number.
int textExportieren(const Datensatz& d, const ExportOptionen& o, const ExportKontext& k, QIODevice& ziel);

} // namespace ardanis
