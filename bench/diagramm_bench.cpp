// Opening a diagram of every channel of a large .umd file: from OK in the
// data-source dialog to the first full picture of the chart.
//
//   bench_diagramm FILE    (make one with: bench_umd erzeugen FILE)

#include "Anbindungen.h"
#include "Diagram.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "Kurven.h"
#include "MDI.h"
#include "frm_Diagramm.h"
#include "frm_DiagrammOeffnen.h"
#include "frm_TAVRO.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

using namespace ardanis;

namespace {
// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double mib(const char* feld)
{
    std::ifstream status("/proc/self/status");
    for (std::string zeile; std::getline(status, zeile);)
        if (zeile.rfind(feld, 0) == 0)
            return std::stod(zeile.substr(zeile.find(':') + 1)) / 1024.0;
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir ordner;
    qputenv("XDG_CONFIG_HOME", ordner.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    IniStore(kProduktname).write("International", "Language", "ENG");
    IniStore(kProduktname).write("Interface", "Port", "2");
    datenfensterAnbinden();
    diagrammAnbinden();
    MDI mdi;
    mdi.starten();
    mdi.resize(1700, 1200);
    if (DateiOeffnen(QString::fromLocal8Bit(argv[1])) != 0)
        return 1;
    QApplication::processEvents();
    auto* fenster = dynamic_cast<frm_TAVRO*>(mdi.tabellen().DatenFenster.at(1));
    const double arrays = fenster ? fenster->datensatz().arrayBytes() / 1048576.0 : 0;
    const double vorher = mib("VmRSS");
    auto* dlg = new frm_DiagrammOeffnen(mdi, true, 0, &mdi);
    const int kurven = dlg->kurven()->Kurvencount(1);
    QElapsedTimer t;
    t.start();
    dlg->ok()->click();
    auto* d = dynamic_cast<frm_Diagramm*>(mdi.tabellen().DiagrammFenster.at(1));
    if (!d)
        return 1;
    d->unterfenster()->resize(1600, 1000);
    QApplication::processEvents();
    // The first full picture at the chart's size.
    QImage bild(d->Diagram1()->flaeche()->size(), QImage::Format_RGB32);
    QPainter p(&bild);
    d->Diagram1()->bildZeichnen(p, QRectF(QPointF(0, 0), QSizeF(bild.size())));
    p.end();
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("OK to first picture %.3f s for %d curves of %lld points\n", s, kurven,
                (long long)d->Diagram1()->plot().gruppe(1).kurven.at(0)->size());
    // What the data window and the diagram hold beyond the process without
    // them, against the data set's arrays (the chart's own: 8.5 bytes a point).
    const double nachher = mib("VmRSS"), spitze = mib("VmHWM");
    std::printf("arrays %.0f MiB; RSS with data window %.0f MiB, with diagram %.0f MiB, peak %.0f MiB\n", arrays, vorher,
                nachher, spitze);
    delete dlg;
    return 0;
}
