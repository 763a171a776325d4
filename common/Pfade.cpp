/*
 * Helpers on '/'-separated path text: a shortener for captions that cuts folders from the middle,
 * the folder part of a path, and a stat-based check for a regular file.
 */
#include "Pfade.h"

#include <QFile>
#include <QList>

#include <sys/stat.h>

namespace ardanis {

QString PfadKuerzen(const QString& pfad, int limit)
{
    if (pfad.size() <= limit)
        return pfad;
    // Separator positions from the last character down to the second one,
    // rightmost first, at most 21 of them.
    QList<qsizetype> pos;
    // Index 0 is skipped, so a leading '/' never becomes a cut point.
    for (qsizetype i = pfad.size() - 1; i >= 1 && pos.size() < 21; --i)
        if (pfad[i] == u'/')
            pos.append(i);
    QString ergebnis = pfad;
    if (pos.size() < 2)
        return ergebnis;
    const QString ende = pfad.mid(pos[0]);
    // Each step keeps one folder fewer in front of "...". Example: "/a/b/c/d.txt" with limit 13
    // gives pos 6, 4, 2; j=1 yields "/a/b/.../d.txt" (14 chars), j=2 yields "/a/.../d.txt" (12)
    // and the loop stops.
    for (qsizetype j = 1; j < pos.size() && ergebnis.size() > limit; ++j)
        ergebnis = pfad.left(pos[j] + 1) + QStringLiteral("...") + ende;
    return ergebnis;
}

QString OrdnerVon(const QString& pfad)
{
    const qsizetype i = pfad.lastIndexOf(u'/');
    return i < 0 ? QString() : pfad.left(i);
}

bool regulaereDatei(const QString& pfad)
{
    struct stat s {};
    return ::stat(QFile::encodeName(pfad).constData(), &s) == 0 && S_ISREG(s.st_mode);
}

} // namespace ardanis
