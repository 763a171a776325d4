#pragma once
// Menus of a child window: named menus and entries, and the Configuration,
// Window and About menus that every child window shows.

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace ardanis {

class MDI;

class KindMenues {
public:
    KindMenues(QWidget& besitzer, QList<QMenu*>& menues) : besitzer_(besitzer), menues_(menues) {}

    QMenu* menu(const char* name);
    QAction* eintrag(QMenu* m, const char* name, std::function<void()> aktion);
    // Configuration, Window (with the list of open windows) and About.
    void gemeinsame(MDI& mdi);
    // The entry of that object name in any of the menus.
    static QAction* aktion(const QList<QMenu*>& menues, const QString& name);

private:
    QWidget& besitzer_;
    QList<QMenu*>& menues_;
};

} // namespace ardanis
