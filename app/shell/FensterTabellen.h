#pragma once
// The main window's tables of open child windows. Slots count from 1;
// element 0 never holds a window. A table only grows, by one slot at its end,
// and a closed window's slot is reused by the next window.

#include <cstdint>
#include <vector>

namespace ardanis {

class DatenFensterIf;
class DiagrammFensterIf;

struct DatenFensterStatusSatz {
    int16_t Basisadresse = 0;  // bus base address, 0 for a file window
    int16_t Frei = 0;          // -1 when the slot is free
    int16_t Ungespeichert = 0; // -1 when the data set has unsaved changes
};

class FensterTabellen {
public:
    FensterTabellen() { anlegen(); }

    // Start-up step: each table with only element 0.
    void anlegen();

    // A slot now marked in use: the lowest free one, else a new last one.
    int16_t FreiesDatenFenster();
    int16_t FreiesDiagrammFenster();
    // The slot FreiesDiagrammFenster would take, without taking it.
    int16_t naechstesDiagrammFenster() const;

    // True while any slot of either table is in use.
    bool FensterOffen() const;

    // Last slot number of each table (0 when there is none).
    int16_t letzterDatenSlot() const { return int16_t(DatenFenster.size() - 1); }
    int16_t letzterDiagrammSlot() const { return int16_t(DiagrammFenster.size() - 1); }

    bool datenSlotBelegt(int slot) const;
    bool diagrammSlotBelegt(int slot) const;

    std::vector<DatenFensterIf*> DatenFenster;
    std::vector<DatenFensterStatusSatz> DatenFensterStatus;
    std::vector<DiagrammFensterIf*> DiagrammFenster;
    std::vector<int16_t> DiagrammFensterFrei;
};

} // namespace ardanis
