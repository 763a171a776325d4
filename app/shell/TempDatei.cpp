#include "TempDatei.h"

#include "Aufnahmedatei.h"

#include <QDir>

namespace ardanis {

QString StandardTempPfad()
{
    // Recordings go to persistent storage: a temporary folder may be a RAM
    // disk, gone with a power cut.
    QString ordner = aufnahmeOrdner();
    if (ordner.isEmpty())
        ordner = QDir::tempPath();
    if (ordner.isEmpty() || !QDir(ordner).exists())
        ordner = QDir::currentPath();
    return QDir(ordner).filePath(QStringLiteral("recording.tmp"));
}

} // namespace ardanis
