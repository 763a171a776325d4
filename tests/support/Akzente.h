/*
 * Letters are compared without case inside one menu at a time; the map is rebuilt for each menu,
 * so a letter shared across menus is never reported.
 */
#pragma once
// Accelerators (&x) that two items of one menu share, as "text / text".

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QStringList>

namespace ardanis::test {

inline QStringList doppelteAkzente(const QList<QMenu*>& menues)
{
    QStringList doppelt;
    for (QMenu* m : menues) {
        QMap<QChar, QString> belegt;
        for (QAction* a : m->actions()) {
            const QString t = a->text();
            const qsizetype i = t.indexOf(u'&');
            // Skips separators and texts whose first '&' is last, doubled (a literal ampersand) or
            // followed by a digit.
            if (a->isSeparator() || i < 0 || i + 1 >= t.size() || t[i + 1] == u'&' || t[i + 1].isDigit())
                continue;
            const QChar c = t[i + 1].toLower();
            if (belegt.contains(c))
                doppelt << t + QStringLiteral(" / ") + belegt.value(c);
            belegt.insert(c, t);
        }
    }
    return doppelt;
}

} // namespace ardanis::test
