#pragma once
// Connections from the shell to the subsystems built beside it: the bus
// library, the fast link, data and diagram windows and their dialogs. Each
// subsystem registers its entry points here when the program starts; an
// entry left empty means the feature is not part of this build, and the shell
// then does nothing for it.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace ardanis {

class MDI;
class DatenFensterIf;
class DiagrammFensterIf;

struct Anbindungen {
    // Version numbers of the bus library and the fast-link library
    // (major * 256 + minor); empty when the library cannot be loaded.
    std::function<std::optional<int16_t>()> busVersion;
    std::function<std::optional<int16_t>()> linkVersion;
    // Why the bus library could not be loaded.
    std::function<QString()> busLadeFehler;
    // Closes the bus port; sets the additional delay of the bus library.
    std::function<void()> busSchliessen;
    std::function<void(int16_t)> zusaetzlicheVerzoegerungSetzen;

    // Dialogs started from the main window.
    std::function<void()> schnittstellenDialog; // interface, modal
    std::function<void()> verbindenDialog;      // connect adapters, modal
    std::function<void()> aufnahmeDialog;       // start a recording, modal
    std::function<void()> stoppDialog;          // stop a recording, modeless
    std::function<void()> wiederherstellenDialog; // recordings left behind, at start
    std::function<void(bool modal)> datenquellenDialog; // new diagram
    // Unloads the dialogs that may stay loaded while hidden.
    std::function<void()> dialogeEntladen;

    // Opening files.
    std::function<void()> dateiOeffnenDialog;
    // The shared archive: its settings, and opening a recording from it.
    std::function<void()> archivDialog;
    std::function<void()> archivOeffnenDialog;
    std::function<void(const QString&)> dateiOeffnen;

    // Child windows: create the window for a slot (not yet shown).
    std::function<DatenFensterIf*(MDI&, int16_t slot, const QString& datei, int16_t adresse)> datenFensterErzeugen;
    std::function<DiagrammFensterIf*(MDI&, int16_t slot)> diagrammFensterErzeugen;
};

Anbindungen& anbindungen();

} // namespace ardanis
