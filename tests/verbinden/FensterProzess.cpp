// The program's main window in a process of its own, recording from the
// adapter on COM2 through a data window (cycle 1 ms, 60 s, the default
// place for recordings) with a modal box open on top after half a second,
// so that a test can kill it (SIGKILL) the way a crash does. It prints
// "recording" once the window has started the readout and "modal" once the
// box is open. Usage:
// fenster_prozess

#include "Anbindungen.h"
#include "Geraeteanbindung.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "TAVRO_Deklarationen.h"
#include "frm_TAVRO.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>

using namespace ardanis;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    IniStore(kProduktname).write("International", "Language", "ENG");
    IniStore(kProduktname).write("Interface", "Port", "2");
    busAnbinden();
    linkAnbinden();
    datenfensterAnbinden();
    MDI mdi;
    mdi.starten();
    ComPort = 2;
    if (SchnittstelleOeffnen(2) < 0)
        return 3;
    AdapterVerbunden = WAHR;
    const int16_t slot = mdi.NeuesDatenFenster("Adapter", 1);
    auto* f = dynamic_cast<frm_TAVRO*>(mdi.tabellen().DatenFenster[std::size_t(slot)]);
    if (!f)
        return 4;
    AufnahmeZustand& z = f->aufnahmeZustand();
    z.pDaten_Zykluszeit = 1;
    z.TAVRO_AusgabeSignal = 0;
    z.TAVRO_StoppBedingung = 1;
    f->datensatz().pDaten_Zykluszeit = 1;
    f->datensatz().Zyklisch = true;
    const std::pair<int16_t, int32_t> parameter[] = {{101, 1}, {102, 0}, {103, 1 << 4}, {108, 60}};
    for (auto [n, w] : parameter) {
        int32_t nr = w;
        if (ParameterSchreiben(1, n, nr) != 0)
            return 5;
    }
    if (!f->DateiSpeichernTAVRO())
        return 6;
    QTimer::singleShot(500, [] {
        QDialog box;
        box.setWindowTitle(QStringLiteral("modal"));
        QTimer::singleShot(0, [] {
            std::printf("modal\n");
            std::fflush(stdout);
        });
        box.exec();
    });
    std::printf("recording\n");
    std::fflush(stdout);
    return f->TAVRO_Datenlesen() == WAHR ? 0 : 1;
}
