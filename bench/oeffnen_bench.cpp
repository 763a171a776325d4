// Opening a large .umd file: in a data window from the call to the table
// shown, or by the reader alone (which works out the number formats too).
// Each in a process of its own, so that neither measures in memory the
// other left behind.
//
//   bench_oeffnen fenster FILE
//   bench_oeffnen leser FILE     (make a file with: bench_umd erzeugen FILE)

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
#include <cstring>

using namespace ardanis;

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "fenster") != 0 && std::strcmp(argv[1], "leser") != 0)) {
        std::fprintf(stderr, "usage: bench_oeffnen fenster|leser FILE\n");
        return 2;
    }
    const bool fensterMessen = std::strcmp(argv[1], "fenster") == 0;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir ordner;
    qputenv("XDG_CONFIG_HOME", ordner.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString datei = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer t;
    if (!fensterMessen) {
        Datensatz d;
        t.start();
        if (umdLesen(datei, d, leseOptionen()).ergebnis != UmdLesen::Ergebnis::Gelesen)
            return 1;
        std::printf("reader alone (with number formats) %.3f s, %d records\n", t.nsecsElapsed() / 1e9, d.Datensaetze);
        return 0;
    }
    IniStore(kProduktname).write("International", "Language", "ENG");
    IniStore(kProduktname).write("Interface", "Port", "2");
    datenfensterAnbinden();
    MDI mdi;
    mdi.starten();
    t.start();
    if (DateiOeffnen(datei) != 0)
        return 1;
    QApplication::processEvents();
    const double fenster = t.nsecsElapsed() / 1e9;
    auto* f = dynamic_cast<frm_TAVRO*>(mdi.tabellen().DatenFenster[1]);
    std::printf("open to table shown %.3f s, %d records\n", fenster, f ? f->Datensaetze() : -1);
    return 0;
}
