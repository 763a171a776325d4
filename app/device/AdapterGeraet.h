#pragma once
// The adapter side of a data window: identification of a connected adapter
// and its channels, live readings, clock and single store, all over the
// instrument bus. Free of widgets; the window shows what it finds.

#include "Datensatz.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace ardanis {

struct AdapterGeraet {
    int16_t Basisadresse = 0;
    int32_t GeraeteKanalzahl = 0;
    int32_t LoggerTypCode = 0;
    QString P_LoggerTyp;
    double P_ProgVersion = 0;
    std::vector<GeraeteKanal> kanaele;
    int32_t AktuelleEinheit = 0;
    double GemerkterOffset = 0, GemerkteSkalierung = 1, GemerkterTiefpass = 0;
    int32_t GemerkteHoehe = 0;
    // What the identification found of the corrections.
    bool hoehenkorrekturDa = false;
    bool meeresniveau = false;
    bool offsetDa = false, skalierungDa = false;
    int32_t offsetDezimalen = 0;
    bool IdentifikationLaeuft = false;

    // Result of a step that failed: its name and the bus result.
    struct Fehler {
        QString schritt;
        int16_t ergebnis = 0;
    };

    // Function 208; a count of 0 is taken as 1. Returns the bus result.
    int16_t kanalzahlLesen();
    // The identification; an empty step name means success.
    Fehler Identifizieren();
    // Live values: one text per channel, or the lost connection's result
    // (-22/-23) in `verloren`.
    struct Echtzeit {
        QStringList texte;
        std::vector<double> werte;
        std::vector<int32_t> dezimalen; // as the adapter sent them
        int16_t verloren = 0;
    };
    Echtzeit EchtzeitLesen(const QString& fehlerPrefix) const;
    // Function 234 with the present time; function 227 with number 6.
    int16_t Clocksetzen() const;
    int16_t LoggerStore() const;

    // "P_LoggerTyp #XXXXXXXX Vm.n"
    QString typText() const;
    // Display range of channel i (1-based): "min...max unit".
    QString Messbereich(int kanal) const;
};

// Value formatting of the adapter's readings: 0 decimals "0", 2 "0.00",
// 3 "0.000", 4 "0.0000", any other "0.0" (the places geraeteStellen gives),
// with the system's decimal character.
int geraeteStellen(int32_t dezimalen);
QString geraeteFormat(double wert, int32_t dezimalen);

// A typed number between -32767 and 32767 (the locale's decimal character
// or a point); nothing when the text is no such number.
std::optional<double> eingabeZahl(const QString& text);

// An ID counts as an adapter when its top byte is 0x38, 0x48 or 0x98.
bool istAdapter(int32_t id);

} // namespace ardanis
