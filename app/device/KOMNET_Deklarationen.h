#pragma once
// The program's boundary to the instrument bus library libKOMNET32E.so. The
// library is loaded by name at the first call; when it cannot be loaded
// every call returns kBibliothekFehlt and FehlerText says why.

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace ardanis::seriell {
struct Zugang;
}

namespace ardanis {

// Result of every call while the library is missing.
inline constexpr int16_t kBibliothekFehlt = -100;

// Loads the library (once). False when it is missing or incomplete.
bool busBibliothekLaden();
// Why loading failed ("" when it is loaded).
QString busLadeFehler();
// For tests: load from this file instead of the program's folder.
void busBibliothekPfadSetzen(const QString& pfad);

int16_t KNOpenCom(int16_t port, int32_t baud, int16_t mode);
int16_t KNCloseCom();
int16_t KNTransmit(int16_t adresse, int16_t funktion, int16_t& flags, double& wert, int32_t& nummer);
// Shorter form for calls whose flags nobody reads.
int16_t KNTransmit(int16_t adresse, int16_t funktion, double& wert, int32_t& nummer);
int16_t SetAdditionalDelay(int16_t ms);
std::optional<int16_t> GetVersionNumber();
// Port numbers found (at most 256); empty on failure.
QList<int16_t> SearchForComPorts();

// SetAdditionalDelay with the delay of the port, then KNOpenCom (port, 4800, 8).
int16_t SchnittstelleOeffnen(int16_t port);
// Where SchnittstelleOeffnen takes a port's additional delay from (the
// program: its settings); without a source the delay is 0.
void verzoegerungsQuelleSetzen(std::function<int16_t(int16_t port)> quelle);
// FehlerPrefix + result + ": " + the library's text for the result.
QString FehlerText(int16_t ergebnis);
// What the user reads when SchnittstelleOeffnen(port) gave `ergebnis`: text
// 718, the library's text and, where the system refused the device or it is
// held, which device it is and what to do about it.
QString OeffnenFehlerText(int16_t port, int16_t ergebnis);
// The advice part of it for a device as found (for tests: any state).
QString ZugangsHinweis(int16_t ergebnis, const seriell::Zugang& zugang);
// Text of a special value (100000000 and up).
QString WertText(double wert);
// Type name of an adapter ID.
QString TypText(int32_t id);
// An adapter as the connect dialog lists it: its ID in hex and its type name.
QString AdapterText(int32_t id);
// Unit and measurement-kind names of codes.
QString EinheitText(int32_t code);
QString MessartText(int32_t code);
// Function 248: read parameter n into nummer; write nummer to parameter n.
int16_t ParameterLesen(int16_t adresse, int16_t n, int32_t& nummer);
int16_t ParameterSchreiben(int16_t adresse, int16_t n, int32_t& nummer);

} // namespace ardanis
