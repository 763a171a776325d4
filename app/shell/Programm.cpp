#include "Programm.h"

#include "Anwendung.h"
#include "Bilder.h"
#include "Einzelinstanz.h"
#include "Global.h"
#include "MDI.h"

#include <QApplication>

namespace ardanis {

int programmStarten(int argc, char** argv, const std::function<void()>& anbinden)
{
    Anwendung app(argc, argv);
    QApplication::setApplicationName(kProduktname);
    QApplication::setWindowIcon(programmIcon());

    Einzelinstanz instanz;
    if (!instanz.erste())
        return 0;

    if (anbinden)
        anbinden();

    // QApplication has taken its own options out of argv.
    QStringList argumente = QApplication::arguments();
    argumente.removeFirst();

    MDI fenster(argumente);
    QObject::connect(&instanz, &Einzelinstanz::nachVorneGewuenscht, &fenster, &MDI::nachVorne);
    fenster.starten();
    return QApplication::exec();
}

} // namespace ardanis
