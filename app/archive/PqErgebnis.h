#pragma once
// Small helpers around libpq shared by the archive's sources.

#include <QString>
#include <QStringList>

#include <libpq-fe.h>

#include <cstdint>

namespace ardanis::archiv {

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
