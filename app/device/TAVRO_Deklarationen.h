#pragma once
// The program's boundary to the fast-link library libtavrolink.so: four
// exports bound by name at their first call. While the library is missing,
// every call returns kLinkFehlt.

#include <QString>
#include <cstdint>
#include <optional>

namespace ardanis {

inline constexpr int16_t kLinkFehlt = -101;

bool linkBibliothekLaden();
QString linkLadeFehler();
// For tests: load from this file instead of the program's folder.
void linkBibliothekPfadSetzen(const QString& pfad);

int16_t TAVRO_OpenCom(int16_t port);
int16_t TAVRO_CloseCom();
// values: five doubles; decimals receives the decimal places.
int16_t TAVRO_Transmit(int16_t mode, double* values, int32_t& decimals);
std::optional<int16_t> TAVRO_GetVersionNumber();

// Of the frame the last TAVRO_Transmit returned: when its last byte was read
// (seconds of the monotonic clock), how many bytes that read brought, and
// the bytes given up by the call. Without the library's own report (an
// older build) the time is now and the other two are 0.
struct RahmenAnkunft {
    double zeit = 0;
    double stoss = 0;
    double uebersprungen = 0;
};
RahmenAnkunft TAVRO_Ankunft();

} // namespace ardanis
