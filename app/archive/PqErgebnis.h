#pragma once
// Small helpers around libpq shared by the archive's sources.

#include <QString>
#include <QStringList>

#include <libpq-fe.h>

#include <cstdint>

namespace ardanis::archiv {

// Days of the file's dates from 1899-12-30 to the epochs in use here: the
// server counts microseconds from 2000-01-01 UTC.
inline constexpr double kTag2000 = 36526.0;
inline constexpr double kTag1970 = 25569.0;
inline constexpr double kUsProTag = 86400e6;
// Type numbers of the server's binary array format.
inline constexpr int32_t kOidFloat8 = 701;
inline constexpr int32_t kOidInt4 = 23;

// Holds a result and clears it whatever happens.
struct PqErgebnis {
    PGresult* r;
    ~PqErgebnis() { PQclear(r); }
};

// libpq's message about the last failure of a connection, its lines
// without the indentation libpq gives the later ones.
inline QString pqMeldung(PGconn* c)
{
    QStringList zeilen = QString::fromUtf8(PQerrorMessage(c)).trimmed().split(u'\n');
    for (QString& z : zeilen)
        z = z.trimmed();
    return zeilen.join(u'\n');
}

} // namespace ardanis::archiv
