#pragma once
// Texts and layout arithmetic of the about box, free of widgets.

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

namespace ardanis {

// "1.62" for 0x0162: high byte in hexadecimal, ".", low byte as two digits.
QString versionsNummerText(int16_t version);

// "KOMNET32E.DLL V<bus> TAVRO_DLL.dll V<link>", plus " AdditonalDelay <n>"
// when the delay is above 0. A library that could not be loaded shows "?".
QString VersionsText(std::optional<int16_t> bus, std::optional<int16_t> link, int16_t zusatzVerzoegerung);

// "<product> V<major>.<minor>", plus ".<revision>" when it is not 0.
QString programmLabelText(const QString& produkt, int major, int minor, int revision);
// The pre-release marker is shown for a revision other than 0 or a major below 1.
bool vorabVersion(int major, int revision);

// All sizes and positions in twips.
struct SoftInfoMasse {
    QSize programm, logo, marker, beschreibung, version, ok;
    bool markerSichtbar = false;
};
struct SoftInfoLayout {
    QRect rahmen;          // in dialog coordinates
    QRect programm, logo, marker, beschreibung, version, ok; // in frame coordinates
    QSize dialog;
};
SoftInfoLayout softInfoLayout(const SoftInfoMasse& m);

} // namespace ardanis
