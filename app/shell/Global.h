#pragma once
// Program-wide state. Everything runs on the user-interface thread; flags are
// 16-bit with true stored as -1.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ardanis {

inline constexpr int16_t WAHR = -1;
inline constexpr int16_t FALSCH = 0;
inline int16_t flag(bool b) { return b ? WAHR : FALSCH; }

// The product name: caption of the main window, title of message boxes and
// application name of the settings store.
inline const QString kProduktname = QStringLiteral("Ardanis 300");

// Language bases of the string tables and of the bus library's texts.
inline int16_t SprachOffset = 2000;
inline int16_t BusSprachOffset = 4096;

// Serial port of the adapters.
inline int16_t ComPort = 0;
// No port (or no language) was stored when the program started.
inline int16_t ErsterStart = FALSCH;

// Flags that keep commands and the polling timer away from the bus.
inline int16_t AusleseLaeuft = FALSCH;
inline int16_t StoppDialogGeladen = FALSCH;
inline int16_t StoppDialogAktiv = FALSCH;
inline int16_t VerbindenDialogOffen = FALSCH;
inline int16_t DatenFensterLaedt = FALSCH;
// An options dialog was closed with OK.
inline int16_t DialogOk = FALSCH;

// Adapter search state.
inline int16_t AdapterVerbunden = FALSCH;
inline int16_t AdapterAnzahl = 0;
// Bus address and text (ID as eight hex digits, a blank, the type name) of
// each adapter found by the last search.
inline QList<int16_t> AdapterAdressen;
inline QStringList AdapterTexte;

// "V" + major + "." + minor + revision of the program, e.g. "V1.04".
inline QString ProgVersion;
// Text 702 of the chosen language followed by one blank.
inline QString FehlerPrefix;

// Regional short-date order (0 M-D-Y, 1 D-M-Y, 2 Y-M-D) and date separator.
inline int16_t Datumsformat = 1;
inline QString Datumstrenner = QStringLiteral(".");

// Full path of the temporary data file of recordings.
inline QString TempDateiPfad;
// How often a running recording brings its file up to date on the disk (ms).
inline int32_t AufnahmeSichernMs = 1000;

// Additional delay of the current port as last read from the settings.
inline int16_t ZusatzVerzoegerung = 0;

// Export options.
inline int16_t ExportSpaltentrenner = 1;
inline int16_t ExportDezimalpunkt = 1;
inline int16_t ExportZeilenende = 1;
inline int16_t ExportDatumsformat = 1;
inline QString Dezimalzeichen = QStringLiteral(",");

// Comment options.
inline bool KommentarAutomatisch = false;
inline bool KommentarUeberschreiben = false;
inline QString KommentarVorlage;

// Remembered recording settings, reset at start-up.
inline int16_t LetzteZykluszeit = 1;
inline int16_t LetztesStartwort = 0;
inline int16_t LetztesStoppwort = 0;
inline double LetzteSchwelle1 = 0, LetzteSchwelle2 = 0, LetzteSchwelle3 = 0, LetzteSchwelle4 = 0;
inline int32_t LetzteStoppzeit = 0;
inline int32_t LetzteStoppverzoegerung = 0;

// Program version, set from the build.
struct ProgrammVersion {
    int major = 0, minor = 0, revision = 0;
};
ProgrammVersion programmVersion();
// "V" + major + "." + minor + revision, e.g. "V1.04".
QString progVersionText();

} // namespace ardanis
