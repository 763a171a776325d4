#pragma once
// Why a serial device could not be opened, in terms a user can act on: the
// device file behind a port entry, the group that may use it and whether the
// user belongs to that group, on record and in the running session.

#include <string>

namespace ardanis::seriell {

struct Zugang {
    std::string geraet;        // the device file (links followed); "" when it is missing
    bool lesenSchreiben = false; // this process may read and write it
    std::string gruppe;        // the device's group; "" when it has none with rights
    std::string benutzer;      // the user running the program
    bool inGruppe = false;     // the user is a member on record (/etc/group, NSS)
    bool inSitzung = false;    // ...and this process already has the group
    bool usbSeriell = false;   // a USB serial chip (ttyUSB*, ttyACM*)
};

// Looks at the file the path leads to (a port entry or a device).
Zugang zugangPruefen(const std::string& pfad);

} // namespace ardanis::seriell
