/*
 * Hands out slots of the main window's data and chart window tables. Each table is a set of
 * parallel vectors indexed by slot number, with element 0 as a placeholder. Taking a slot marks it
 * in use and returns the lowest free index, or appends one. The query methods treat anything out
 * of range as unused.
 */
#include "FensterTabellen.h"

#include <algorithm>

#include "Global.h"

namespace ardanis {

void FensterTabellen::anlegen()
{
    // assign also drops every slot from earlier use.
    DatenFenster.assign(1, nullptr);
    DatenFensterStatus.assign(1, DatenFensterStatusSatz{});
    DiagrammFenster.assign(1, nullptr);
    DiagrammFensterFrei.assign(1, FALSCH);
}

int16_t FensterTabellen::FreiesDatenFenster()
{
    // Frei is nonzero for a free slot. With slots 1 to 3 and slot 2 free, slot 2 is returned; with
    // none free, slot 4 is appended.
    for (std::size_t i = 1; i < DatenFensterStatus.size(); ++i) {
        if (DatenFensterStatus[i].Frei) {
            DatenFensterStatus[i].Frei = FALSCH;
            return int16_t(i);
        }
    }
    DatenFenster.push_back(nullptr);
    // A default status record has Frei 0, so the appended slot is already in use.
    DatenFensterStatus.push_back(DatenFensterStatusSatz{});
    return int16_t(DatenFenster.size() - 1);
}

int16_t FensterTabellen::FreiesDiagrammFenster()
{
    for (std::size_t i = 1; i < DiagrammFensterFrei.size(); ++i) {
        if (DiagrammFensterFrei[i]) {
            DiagrammFensterFrei[i] = FALSCH;
            return int16_t(i);
        }
    }
    DiagrammFenster.push_back(nullptr);
    DiagrammFensterFrei.push_back(FALSCH);
    return int16_t(DiagrammFenster.size() - 1);
}

int16_t FensterTabellen::naechstesDiagrammFenster() const
{
    for (std::size_t i = 1; i < DiagrammFensterFrei.size(); ++i)
        if (DiagrammFensterFrei[i])
            return int16_t(i);
    // After anlegen the size is at least 1, so this is the index a push would create.
    return int16_t(std::max<std::size_t>(DiagrammFenster.size(), 1));
}

bool FensterTabellen::datenSlotBelegt(int slot) const
{
    // Slot 0, negative numbers and numbers past the end count as not in use.
    return slot >= 1 && std::size_t(slot) < DatenFensterStatus.size() && !DatenFensterStatus[slot].Frei;
}

bool FensterTabellen::diagrammSlotBelegt(int slot) const
{
    return slot >= 1 && std::size_t(slot) < DiagrammFensterFrei.size() && !DiagrammFensterFrei[slot];
}

bool FensterTabellen::FensterOffen() const
{
    for (int i = 1; i <= letzterDatenSlot(); ++i)
        if (datenSlotBelegt(i))
            return true;
    for (int i = 1; i <= letzterDiagrammSlot(); ++i)
        if (diagrammSlotBelegt(i))
            return true;
    return false;
}

} // namespace ardanis
