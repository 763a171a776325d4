#pragma once
// The binary measurement data file (*.umd): reader and writers. Byte order
// little-endian; texts in a single-byte Windows code page.
//
// The reader trusts nothing in the file: counts, positions and lengths are
// checked against the layout limits and the file's size before anything is
// allocated or read.

#include "CodePage.h"
#include "Datensatz.h"

#include <QString>
#include <functional>

namespace ardanis {

inline constexpr char kFormatText[] = "Moltravesk binaere Messdaten- USB";
inline constexpr qint64 kOffsetStartzeit = 3999;
inline constexpr qint64 kOffsetDaten = 4007;
inline constexpr qint64 kOffsetDatensaetze = 2003;
inline constexpr int kMaxGeraeteKanaele = 30;
inline constexpr int kMaxDatenKanaele = 19;
// At most this many bytes of a comment are read (the byte at the comment
// position and 32675 more).
inline constexpr int kMaxKommentar = 32676;

struct UmdLesen {
    enum class Ergebnis {
        Gelesen,      // data were read (N may be 0)
        Unbekannt,    // not a measurement data file: message 724
        Fehler,       // a run-time error; fehler holds its number
    };
    Ergebnis ergebnis = Ergebnis::Fehler;
    int fehler = 0;
    // Records whose time is no valid time (NaN, infinite, or outside what
    // the format can mean): they are read, and shown without a time.
    int32_t ungueltigeZeiten = 0;
    // A recording that never came to its end (its count is written last):
    // read with every whole record the file holds.
    bool unterbrocheneAufnahme = false;
};

struct UmdOptionen {
    CodePage codePage = CodePage::Cp1252;
    // Names of unit and measurement-kind codes (from the bus library).
    std::function<QString(int32_t)> einheitName;
    std::function<QString(int32_t)> messartName;
    std::function<QString(int32_t)> typName;
    // Progress 0..100; called now and then.
    std::function<void(int)> fortschritt;
};

// Reads a file into `ziel`. On success every field is replaced; when the
// format is unknown only FileTimebase may have changed; on an error `ziel`
// is unchanged.
UmdLesen umdLesen(const QString& pfad, Datensatz& ziel, const UmdOptionen& o);

// Writes a data set with its comment. The file is written next to the
// target under a temporary name and replaces the target only when it is
// complete, so a failing save leaves the old file as it was. Returns 0 or a
// run-time error number.
int umdSchreiben(const QString& pfad, const Datensatz& d, const QString& kommentar, const UmdOptionen& o);

// The header of the temporary file a recording streams into: the device's
// channels, K := D data channels named "<k>: <kind>", N = 0 (16-bit zero at
// 2003), the cycle settings. The records follow at 4007.
QByteArray umdAufnahmeKopf(const Datensatz& geraet, const UmdOptionen& o);

// A recording's data set while it runs, without reading its file again:
// `d` holds its file's header (read while the file had no record) and its
// start time; records come as the receiver writes them (`werteProSatz`
// values each, the first K of them the data channels) and are converted as
// the reader converts a recording's records. After aufnahmeAbschliessen()
// `d` equals what the reader gives of the finished file.
void aufnahmeAnhaengen(Datensatz& d, const double* saetze, std::size_t n, std::size_t werteProSatz);
void aufnahmeAbschliessen(Datensatz& d);
// Records whose time is no valid time (see UmdLesen::ungueltigeZeiten).
int32_t ungueltigeZeitenZaehlen(const Datensatz& d);

// The 4007 header bytes of a data set (used by the writers).
QByteArray umdKopf(const Datensatz& d, int32_t datensaetze, int32_t kommentarPosition, int32_t kommentarLaenge,
                   const UmdOptionen& o);

} // namespace ardanis
