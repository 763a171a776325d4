// Whole-process start-up measurement: the program's own start-up sequence up
// to the main window being shown and painted once, then the process ends.
// Run it under hyperfine or /usr/bin/time (see scripts/bench).

#include "Geraeteanbindung.h"
#include "Global.h"
#include "IniStore.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A user who has chosen language and port already (no first-start dialogs).
    ardanis::IniStore store(ardanis::kProduktname);
    if (store.read("International", "Language").isEmpty()) {
        store.write("International", "Language", "ENG");
        store.write("Interface", "Port", "2");
    }
    ardanis::busAnbinden();
    ardanis::MDI fenster(QApplication::arguments().mid(1));
    fenster.starten();
    QTimer::singleShot(0, &app, [&] {
        fenster.repaint();
        QApplication::quit();
    });
    return QApplication::exec();
}
