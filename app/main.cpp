#include "KOMNET_Deklarationen.h"
#include "Programm.h"

int main(int argc, char** argv)
{
    return ardanis::programmStarten(argc, argv, [] { ardanis::busAnbinden(); });
}
