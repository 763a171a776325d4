#pragma once
// Serial port numbers (COM1, COM2, ...) and the device files behind them.
//
// Port n is the entry "COMn" in the ports folder
//   $XDG_CONFIG_HOME/Ardanis 300/ports/   (default ~/.config/Ardanis 300/ports/)
// normally a symbolic link to a device such as /dev/ttyUSB0 or a
// pseudo-terminal. The bus library, the fast-link library and the adapter
// simulator all resolve ports here, so that they agree.

#include <string>
#include <vector>

namespace ardanis::seriell {

inline constexpr int kMaxPort = 256;

// The ports folder (not created).
std::string portsOrdner();

// Path of the entry for port n ("<ports folder>/COMn"); "" outside 1..256.
std::string portPfad(int port);

// Numbers 1..256 whose entry leads to an existing file, ascending.
std::vector<int> portsAuflisten();

} // namespace ardanis::seriell
