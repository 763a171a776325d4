/*
 * Fills the main window's Anbindungen table with lambdas that forward to the bus library's
 * functions and to the connection dialogs, and makes the settings' per-port additional delay the
 * delay source; linkAnbinden adds only the fast link's version query.
 */
#include "Geraeteanbindung.h"

#include "Anbindungen.h"
#include "Einstellungen.h"
#include "KOMNET_Deklarationen.h"
#include "TAVRO_Deklarationen.h"
#include "frm_ConfigCom.h"
#include "frm_TAVROOeffnen.h"
#include "frm_TAVROStoppen.h"

namespace ardanis {

void busAnbinden()
{
    verzoegerungsQuelleSetzen([](int16_t port) { return ZusatzVerzoegerungLesen(port); });
    Anbindungen& a = anbindungen();
    a.busVersion = [] { return GetVersionNumber(); };
    a.busLadeFehler = [] { return busLadeFehler(); };
    a.busSchliessen = [] { KNCloseCom(); };
    a.zusaetzlicheVerzoegerungSetzen = [](int16_t ms) { SetAdditionalDelay(ms); };
    a.schnittstellenDialog = [] { frm_ConfigCom::zeigen(); };
    a.verbindenDialog = [] { frm_TAVROOeffnen::zeigen(); };
    a.stoppDialog = [] { frm_TAVROStoppen::zeigen(); };
    // The stop dialog is deleted only when offen() returns one; with none open this does nothing.
    a.dialogeEntladen = [] {
        if (frm_TAVROStoppen* d = frm_TAVROStoppen::offen())
            delete d;
    };
}

void linkAnbinden()
{
    anbindungen().linkVersion = [] { return TAVRO_GetVersionNumber(); };
}

} // namespace ardanis
