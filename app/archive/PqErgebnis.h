#pragma once
// Small helpers around libpq shared by the archive's sources.

#include <QString>

#include <libpq-fe.h>

namespace ardanis::archiv {

// Holds a result and clears it whatever happens.
struct PqErgebnis {
    PGresult* r;
    ~PqErgebnis() { PQclear(r); }
};

// libpq's message about the last failure of a connection.
inline QString pqMeldung(PGconn* c)
{
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

} // namespace ardanis::archiv
