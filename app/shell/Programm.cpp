#include "Programm.h"

#include "Anwendung.h"
#include "Anbindungen.h"
#include "Befehlszeile.h"
#include "Bilder.h"
#include "Einzelinstanz.h"
#include "Global.h"
#include "MDI.h"

#include <QApplication>
#include <QFileInfo>

namespace ardanis {

int programmStarten(int argc, char** argv, const std::function<void()>& anbinden)
{
    Anwendung app(argc, argv);
    QApplication::setApplicationName(kProduktname);
    QApplication::setWindowIcon(programmIcon());

    // QApplication has taken its own options out of argv.
    QStringList argumente = QApplication::arguments();
    argumente.removeFirst();

    // A copy that runs already opens this copy's files (a double-click on a
    // data file while the program runs).
    QStringList dateien;
    for (const QString& arg : BefehlsZeileAbrufen(argumente, 2))
        if (istUmdArgument(arg))
            dateien << QFileInfo(arg).absoluteFilePath();
    Einzelinstanz instanz;
    if (!instanz.erste(dateien))
        return 0;

    if (anbinden)
        anbinden();

    MDI fenster(argumente);
    QObject::connect(&instanz, &Einzelinstanz::nachVorneGewuenscht, &fenster, &MDI::nachVorne);
    QObject::connect(&instanz, &Einzelinstanz::dateiGewuenscht, &fenster, [](const QString& pfad) {
        if (anbindungen().dateiOeffnen)
            anbindungen().dateiOeffnen(pfad);
    });
    fenster.starten();
    return QApplication::exec();
}

} // namespace ardanis
