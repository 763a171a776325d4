/*
 * Finds the serial port entries: each port number maps to a fixed entry name in a per-user
 * configuration folder, and listing checks which entries lead to an existing file.
 */
#include "Ports.h"

#include <cstdlib>
#include <sys/stat.h>

namespace ardanis::seriell {

std::string portsOrdner()
{
    std::string basis;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is taken; a relative or unset one falls back to HOME, and
    // without HOME the base becomes "/.config".
    if (xdg && xdg[0] == '/') {
        basis = xdg;
    } else {
        const char* home = std::getenv("HOME");
        basis = std::string(home ? home : "") + "/.config";
    }
    return basis + "/Ardanis 300/ports";
}

std::string portPfad(int port)
{
    // Outside 1..kMaxPort the empty path is returned, so callers can test for "".
    if (port < 1 || port > kMaxPort)
        return {};
    return portsOrdner() + "/COM" + std::to_string(port);
}

std::vector<int> portsAuflisten()
{
    std::vector<int> ports;
    for (int n = 1; n <= kMaxPort; ++n) {
        struct stat st {};
        // stat follows the link: a link to a vanished device does not count.
        if (::stat(portPfad(n).c_str(), &st) == 0)
            ports.push_back(n);
    }
    return ports;
}

} // namespace ardanis::seriell
