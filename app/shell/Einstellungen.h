#pragma once
// The program's persistent options, one small procedure per group of keys.
// The store is the INI file of the application "Ardanis 300".

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>

namespace ardanis {

class IniStore;

// The program's settings store.
IniStore& einstellungen();

// Dialogs that the start-up reading may need to show.
struct StartDialoge {
    std::function<void()> sprache;       // language dialog (first start)
    std::function<void()> schnittstelle; // interface dialog (no port stored)
    // Shows a conversion failure of a stored value (error number).
    std::function<void(int)> fehler;
};

// Start-up reading: regional formats, language, port, temporary file path.
void EinstellungenLesen(const StartDialoge& dialoge);

// Short-date order (0 M-D-Y, 1 D-M-Y, 2 Y-M-D) and date separator of a locale.
struct RegionaleFormate {
    int16_t datumsformat = 1;
    QString datumstrenner = QStringLiteral(".");
};
RegionaleFormate regionaleFormate(const QLocale& locale);

// Main window state and geometry in twips.
struct FensterZustand {
    int16_t zustand = 2; // 0 normal, 1 minimised, 2 maximised
    float breite = 9000, hoehe = 6000, oben = 0, links = 0;
    // False where the window cannot know its place (Wayland): the stored
    // position is then kept for the next session that can use it.
    bool ortBekannt = true;
};
// Whether windows may place themselves on this platform (Qt's platform name):
// not under Wayland, where the compositor places them and only sizes count.
bool fensterOrtSetzbar(const QString& plattform);
// Throws LaufzeitFehler when a stored value is not a number; the values read
// before the failing one are kept in `ziel`.
void FensterLesen(FensterZustand& ziel);
void FensterSpeichern(const FensterZustand& z);

void SpracheSpeichern();
void PortSpeichern();
// Reads "AdditionalDelay<port>"; a value that is not a number is reported
// and gives 0. Keeps the result in ZusatzVerzoegerung.
int16_t ZusatzVerzoegerungLesen(int16_t port);
void TempPfadSpeichern();

// The zone times are shown in ("View", "Time zone": local, UTC or an IANA
// name); it becomes the process's display zone.
class Anzeigezone;
void AnzeigezoneLesen();
bool AnzeigezoneSpeichern(const Anzeigezone& z);
// Light, dark or as the desktop ("View", "Color scheme": auto, light, dark).
enum class Farbschema;
Farbschema FarbschemaLesen();
bool FarbschemaSpeichern(Farbschema f);

void ExportOptionenLesen();
void ExportOptionenSpeichern();
void KommentarOptionenLesen();
void KommentarOptionenSpeichern();

struct DruckOptionen {
    QString randOben = QStringLiteral("5"), randUnten = QStringLiteral("5");
    QString randLinks = QStringLiteral("15"), randRechts = QStringLiteral("5");
    bool druckdatum = true, pfad = true, info = false, bemerkung = true;
    int16_t ausrichtung = 1; // 1 portrait, 2 landscape
    bool kopfbild = true, fussbild = true;
    QString kopfbildDatei, fussbildDatei;
};
DruckOptionen DruckOptionenLesen();
void DruckOptionenSpeichern(const DruckOptionen& o);

} // namespace ardanis
