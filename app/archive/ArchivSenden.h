#pragma once
// Sending a recording to the archive: its description and its records in
// one transaction (binary COPY), so that a broken connection leaves nothing
// of it behind. The recording's id comes from the file's bytes: sending the
// same file again changes nothing.

#include "ArchivVerbindung.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace ardanis {
struct Datensatz;
}

namespace ardanis::archiv {

// The id of a file's content (SHA-256, hex).
QString archivId(const QByteArray& inhalt);
// The same of the file at `pfad`, read in blocks; empty when it cannot be
// read.
QString archivIdDerDatei(const QString& pfad);

struct Senden {
    enum class Ergebnis {
        Gesendet,       // stored now
        Vorhanden,      // the archive held it already; nothing changed
        UngueltigeZeit, // a record without a valid time: nothing sent
        Fehler,         // the connection or the server refused; nothing stored
    };
    Ergebnis ergebnis = Ergebnis::Fehler;
    int64_t datensaetze = 0;
    QString fehler; // the server's or libpq's message
};

// Sends data set `d` under `id`; `quelle` is the file's name. Times are
// taken as local times of this machine and stored in UTC.
Senden senden(Verbindung& v, const Datensatz& d, const QString& id, const QString& quelle);

} // namespace ardanis::archiv
