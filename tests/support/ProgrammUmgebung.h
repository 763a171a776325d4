#pragma once
// The running program for GUI tests: a user who has chosen English and COM2,
// with the bus library and the data windows registered, the main window
// started. Header-only, for tests that link the data and diagram windows.

#include "Anbindungen.h"
#include "Geraeteanbindung.h"
#include "Global.h"
#include "IniStore.h"
#include "KNM_Datenformat.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "TestUmgebung.h"
#include "frm_Diagramm.h"

#include <memory>

namespace ardanis::test {

inline std::unique_ptr<MDI> programmStarten()
{
    konfigurationLeeren();
    SprachOffset = 2000;
    BusSprachOffset = 4096;
    ComPort = 2;
    AdapterAnzahl = 0;
    AdapterVerbunden = FALSCH;
    AusleseLaeuft = FALSCH;
    FehlerPrefix.clear();
    anbindungen() = Anbindungen{};
    busAnbinden();
    datenfensterAnbinden();
    diagrammAnbinden();
    IniStore s(kProduktname);
    s.write("International", "Language", "ENG");
    s.write("Interface", "Port", "2");
    s.write("MDI Settings", "State", "0");
    s.write("MDI Settings", "SizeX", "15000");
    s.write("MDI Settings", "SizeY", "11000");
    auto mdi = std::make_unique<MDI>();
    mdi->starten();
    return mdi;
}

} // namespace ardanis::test
