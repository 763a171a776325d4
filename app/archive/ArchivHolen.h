#pragma once
// Reading from the archive: which recordings it holds (by adapter, start
// time or id) and one recording back as a data set, as its file gave it.

#include "ArchivVerbindung.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace ardanis {
struct Datensatz;
}

namespace ardanis::archiv {

struct Suche {
    QString id;      // a whole id or its start (hex digits); empty for any
    QString adapter; // serial number (8 hex digits) or adapter type; empty for any
    QDateTime von;   // recordings started at or after this (invalid: no bound)
    QDateTime bis;   // ... and before this
    int hoechstens = 100000;
};

struct Eintrag {
    QString id;
    QString adapterTyp;
    QString adapterSerie;
    QDateTime start; // UTC
    int64_t datensaetze = 0;
    bool zyklisch = false;
    double zyklusMs = 0;
    QString kommentar;
    QString quelle;
    QString archiviertVon;
    QDateTime archiviertAm; // UTC
};

// The recordings that match, oldest first; false with the server's message.
bool suchen(Verbindung& v, const Suche& s, std::vector<Eintrag>& treffer, QString& fehler);

// Whether `text` may be an id or the start of one (hex digits, 4 to 64).
bool idTextGueltig(const QString& text);

struct Holen {
    enum class Ergebnis {
        Geholt,
        NichtGefunden,
        Beschaedigt, // the description cannot be read, or records are missing or doubled
        Fehler,      // the connection or the server failed: `fehler`
    };
    Ergebnis ergebnis = Ergebnis::Fehler;
    QString fehler;
    int64_t datensaetze = 0; // Beschaedigt: whole records found
    int64_t erwartet = 0;    // ... of so many
};

// Recording `id` (whole) into `d`, finished as the file reader finishes a
// data set. Values and markers come back as they were sent; times of cyclic
// recordings are worked out from the start as the reader does, those of
// timed records are the stored ones (to the microsecond) in the local time
// of the place the recording was made. `fortschritt` gets 0..100.
Holen holen(Verbindung& v, const QString& id, Datensatz& d, const std::function<void(int)>& fortschritt = {});

} // namespace ardanis::archiv
