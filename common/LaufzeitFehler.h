#pragma once
// Run-time errors carry a number; the text that describes a number comes from
// the caller's string table, so this type holds no user-visible text.

#include <exception>

namespace ardanis {

namespace fehler {
inline constexpr int KeinSpeicher = 7;
inline constexpr int Ueberlauf = 6;
inline constexpr int Typenkonflikt = 13;
inline constexpr int DateinameFalsch = 52;
inline constexpr int DateiNichtGefunden = 53;
inline constexpr int GeraeteFehler = 57;
inline constexpr int DatentraegerVoll = 61;
inline constexpr int EingabeHinterDateiende = 62;
inline constexpr int ZugriffVerweigert = 70;
inline constexpr int PfadZugriffsFehler = 75;
inline constexpr int PfadNichtGefunden = 76;
// Any other failure of the program itself.
inline constexpr int Anwendungsfehler = 1004;
// The user cancelled a file or printer dialog; never reported.
inline constexpr int Abgebrochen = 32755;
} // namespace fehler

class LaufzeitFehler : public std::exception {
public:
    explicit LaufzeitFehler(int nummer) noexcept : nummer_(nummer) {}
    int nummer() const noexcept { return nummer_; }
    const char* what() const noexcept override { return "run-time error"; }

private:
    int nummer_;
};

} // namespace ardanis
