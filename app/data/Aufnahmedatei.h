#pragma once
// Files of recordings in progress. They live in a folder on persistent
// storage ($XDG_STATE_HOME/ardanis-300/recordings, ~/.local/state/... when
// the variable is unset), so that a recording outlives a crash or a power
// cut. The process that writes one holds an exclusive lock on it for as long
// as it writes it (the lock ends with the process, even after SIGKILL) and
// names itself in a file beside it (NAME.owner: its process id, the boot's
// id and the process's start time) for as long as the data may be unsaved.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ardanis {

class IniStore;

// The folder for recordings in progress (created, private to the user);
// empty when it cannot be made.
QString aufnahmeOrdner();
// The same folder's path, nothing created.
QString aufnahmeOrdnerPfad();

// The default of the temporary data file setting: a name in the folder for
// recordings in progress, whether that can be made or not (nothing else
// stands in for it). Nothing is created; every recording makes a file of its
// own beside this name.
QString StandardTempPfad();

// Whether recordings can be made beside `vorlage` (the folder for
// recordings in progress is made when it is that one): 0 or the system's
// error, before anything is set up.
int aufnahmeOrtPruefen(const QString& vorlage);
// Why recordings cannot be kept in `ordner` (the system's error), for the
// user.
QString aufnahmeOrtFehlerText(const QString& ordner, int systemFehler);

// Where recordings go and how often they reach the disk, as the settings
// say: the temporary data file (TempPath, by default StandardTempPfad())
// and the sync interval (seconds, 0.1 to 60, by default 1) in ms.
struct AufnahmeOrt {
    QString vorlage;
    int32_t sichernMs = 1000;
};
AufnahmeOrt aufnahmeOrtLesen(const IniStore& einstellungen);

// Creates a new, empty file for one recording beside `vorlage` (the
// configured temporary file: its folder, its name as the prefix, a unique
// part after it), so that no recording ever replaces another one's file.
// Empty when the file cannot be created; `systemFehler` then tells why.
QString neueAufnahmedatei(const QString& vorlage, int* systemFehler = nullptr);

// The files in `ordner` that a recording left behind: owned (an owner file
// beside them) and orphaned, oldest first.
QStringList verwaisteAufnahmen(const QStringList& ordner);

// Takes the open file `fd` at `pfad` for this process: the lock and the
// owner file. False when another process holds it.
bool aufnahmeBelegen(int fd, const QString& pfad);

// Takes a file left behind for this process (its data now held by a
// window of it): the owner file names this process. False when the file is
// no longer left behind.
bool aufnahmeUebernehmen(const QString& pfad);

// Removes the owner file (the lock goes with the descriptor).
void aufnahmeFreigeben(const QString& pfad);

// True while a process (this one included) writes the recording.
bool aufnahmeGesperrt(const QString& pfad);

// The process id in the owner file, 0 when there is none.
qint64 aufnahmeBesitzer(const QString& pfad);

// True when `pfad` exists, no process holds it and the process named in its
// owner file (if any) is gone: no process has the number, or the one that
// has it belongs to another boot or started at another time.
bool aufnahmeVerwaist(const QString& pfad);

} // namespace ardanis
