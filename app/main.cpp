/*
 * Passes the command-line arguments to programmStarten with a callback that calls busAnbinden,
 * linkAnbinden, datenfensterAnbinden and diagrammAnbinden in that order.
 */
#include "Geraeteanbindung.h"
#include "KNM_Datenformat.h"
#include "KOMNET_Deklarationen.h"
#include "Programm.h"
#include "TAVRO_Deklarationen.h"
#include "frm_Diagramm.h"

int main(int argc, char** argv)
{
    return ardanis::programmStarten(argc, argv, [] {
        ardanis::busAnbinden();
        ardanis::linkAnbinden();
        ardanis::datenfensterAnbinden();
        ardanis::diagrammAnbinden();
    });
}
