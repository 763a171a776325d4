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
    // The window first: in one process the second large allocation is
    // cheaper than the first (the kernel has the pages ready), so the
    // window gets the harder start.
    QElapsedTimer t;
    t.start();
    if (DateiOeffnen(datei) != 0)
        return 1;
    QApplication::processEvents();
    const double fenster = t.nsecsElapsed() / 1e9;
    auto* f = dynamic_cast<frm_TAVRO*>(mdi.tabellen().DatenFenster[1]);
    const int32_t n = f ? f->Datensaetze() : -1;
    if (f)
        f->verwerfen();
    QApplication::processEvents();
    t.restart();
    double leser = 0, formate = 0;
    {
        Datensatz d;
        if (umdLesen(datei, d, leseOptionen()).ergebnis != UmdLesen::Ergebnis::Gelesen)
            return 1;
        leser = t.nsecsElapsed() / 1e9;
        t.restart();
        DezimalFormatErmitteln(d);
        formate = t.nsecsElapsed() / 1e9;
    }
    std::printf("open to table shown %.3f s, reader alone %.3f s (%.2fx), decimal formats alone %.3f s, %d records\n", fenster,
                leser, fenster / leser, formate, n);
    return 0;
}
