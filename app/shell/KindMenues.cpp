/*
 * Builds the menus that child windows share; each is owned by besitzer_ and recorded in menues_.
 * menu() and eintrag() name every menu and action, and aktion() finds an action by that name
 * across a list of menus. Entries start with empty text, except the archive and view entries,
 * which take theirs from the string table here. Every entry forwards to a method of the MDI given
 * to gemeinsame.
 */
#include "KindMenues.h"

#include "Global.h"
#include "MDI.h"
#include "Sprache.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>

namespace ardanis {

QMenu* KindMenues::menu(const char* name)
{
    // Parented to besitzer_, so it is deleted together with it.
    auto* m = new QMenu(&besitzer_);
    m->setObjectName(QString::fromLatin1(name));
    menues_ << m;
    return m;
}

QAction* KindMenues::eintrag(QMenu* m, const char* name, std::function<void()> aktion)
{
    QAction* a = m->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    // besitzer_ is the connection's context, so the handler is dropped when besitzer_ is
    // destroyed.
    QObject::connect(a, &QAction::triggered, &besitzer_, std::move(aktion));
    return a;
}

// Returns the first match in menu order, or nullptr when no action has that name.
QAction* KindMenues::aktion(const QList<QMenu*>& menues, const QString& name)
{
    for (QMenu* m : menues)
        for (QAction* a : m->actions())
            if (a->objectName() == name)
                return a;
    return nullptr;
}

void KindMenues::gemeinsame(MDI& mdi)
{
    // The handlers keep a plain pointer, so the MDI must outlive every action made here.
    MDI* h = &mdi;
    QMenu* konfig = menu("mnu_Konfiguration");
    eintrag(konfig, "mnu_KSchnittstelle", [h] { h->schnittstelle(); });
    eintrag(konfig, "mnu_KTemp", [h] { h->tempDatei(); });
    eintrag(konfig, "mnu_KSprache", [h] {
        // The language dialog, like the view settings below, is refused while AusleseLaeuft is
        // set.
        if (!AusleseLaeuft)
            h->sprache();
    });
    eintrag(konfig, "mnu_KArchiv", [h] { h->archivEinstellen(); })->setText(LadeText(113));
    eintrag(konfig, "mnu_KAnsicht", [h] {
        if (!AusleseLaeuft)
            h->ansichtEinstellen();
    })->setText(LadeText(114));

    QMenu* fenster = menu("mnu_Fenster");
    // The window menu's list of windows is rebuilt each time just before the menu opens.
    QObject::connect(fenster, &QMenu::aboutToShow, &besitzer_, [h, fenster] { h->fensterliste(fenster, 4); });
    eintrag(fenster, "mnu_AAnordnenV", [h] { h->anordnen(true); });
    eintrag(fenster, "mnu_AAnordnenH", [h] { h->anordnen(false); });
    eintrag(fenster, "mnu_AAnordnenC", [h] { h->kaskadieren(); });
    eintrag(fenster, "mnu_AAnordnenI", [h] { h->symboleAnordnen(); });

    QMenu* info = menu("mnu_Info");
    eintrag(info, "mnu_InfoAnzeigen", [h] { h->info(); });
}

} // namespace ardanis
