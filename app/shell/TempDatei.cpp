#include "TempDatei.h"

#include "Aufnahmedatei.h"

#include <QDir>
#include <QTemporaryFile>

namespace ardanis {

QString NeueTempDatei(const QString& prefix)
{
    // Recordings go to persistent storage: a temporary folder may be a RAM
    // disk, gone with a power cut.
    QString ordner = aufnahmeOrdner();
    if (ordner.isEmpty())
        ordner = QDir::tempPath();
    if (ordner.isEmpty() || !QDir(ordner).exists())
        ordner = QDir::currentPath();
    if (!ordner.endsWith(u'/'))
        ordner += u'/';
    QTemporaryFile datei(ordner + prefix.left(3) + QStringLiteral("XXXXXX.tmp"));
    datei.setAutoRemove(false);
    if (!datei.open())
        return QString();
    return datei.fileName();
}

} // namespace ardanis
