#pragma once
// The program's side of the shared archive: the queue that sends saved
// recordings, work on the network beside the GUI thread, and the entry
// points of the archive's dialogs.

#include "ArchivWarteschlange.h"

#include <QString>

#include <functional>

namespace ardanis {

// The connection the program uses: its setting, else ARDANIS_DB, else
// libpq's environment. Safe from any thread.
QString archivVerbindungsText();

// The program's queue; made on first use unless `anlegen` is false.
archiv::ArchivWarteschlange* archivWarteschlange(bool anlegen = true);

// Runs `arbeit` on a thread of the pool and hands its answer to `fertig` in
// the GUI thread (the program waits for the pool when it ends).
void imHintergrund(std::function<QString()> arbeit, std::function<void(const QString&)> fertig);

// Registers the archive's dialogs with the main window and resumes a queue
// left from the last session.
void archivAnbinden();

} // namespace ardanis
