// Opening a large .umd file in a data window, from the call to the table
// shown, against the reader alone in the same run.
//
//   bench_oeffnen FILE     (make one with: bench_umd erzeugen FILE)

#include "Anbindungen.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "MDI.h"
#include "UmdDatei.h"
#include "frm_TAVRO.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace ardanis;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir ordner;
    qputenv("XDG_CONFIG_HOME", ordner.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString datei = QString::fromLocal8Bit(argv[1]);
    IniStore(kProduktname).write("International", "Language", "ENG");
    IniStore(kProduktname).write("Interface", "Port", "2");
    datenfensterAnbinden();
    MDI mdi;
    mdi.starten();
    for (int lauf = 0; lauf < 3; ++lauf) {
        QElapsedTimer t;
        t.start();
        {
            Datensatz d;
            if (umdLesen(datei, d, leseOptionen()).ergebnis != UmdLesen::Ergebnis::Gelesen)
                return 1;
        }
        const double leser = t.nsecsElapsed() / 1e9;
        t.restart();
        if (DateiOeffnen(datei) != 0)
            return 1;
        QApplication::processEvents();
        const double fenster = t.nsecsElapsed() / 1e9;
        auto* f = dynamic_cast<frm_TAVRO*>(mdi.tabellen().DatenFenster[1]);
        std::printf("reader alone %.3f s, open to table shown %.3f s (%.2fx), %d records\n", leser, fenster, fenster / leser,
                    f ? f->Datensaetze() : -1);
        std::fflush(stdout);
        if (f)
            f->verwerfen();
        QApplication::processEvents();
    }
    return 0;
}
