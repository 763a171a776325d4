#pragma once
// Opening measurement data files in data windows, from menus, the toolbar,
// the recent-files list and the command line.

#include <QString>

#include "Datensatz.h"

namespace ardanis {

// Opens a file in a new data window (or focuses the window that shows it).
// Returns 0, -1 when the file does not exist, or an error number.
int DateiOeffnen(const QString& pfad);
// Opens a recording that did not end in a window of its own, unsaved.
int AufnahmeOeffnen(const QString& pfad);
// Shows a recording from the archive in a new data window, like a file
// that has no path yet (saving asks for one); `titel` is the caption.
int ArchivDatensatzOeffnen(Datensatz&& d, const QString& titel);
// Asks for a file and opens it.
int DateiOeffnenDialog();

// Registers the data windows and the open commands with the main window.
void datenfensterAnbinden();

} // namespace ardanis
