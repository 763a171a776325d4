#pragma once
// A serial line on a termios device: raw 8N1 without flow control, DTR and
// RTS on, reads with time-outs on a monotonic clock. Used by the bus
// library and the fast-link library; Qt-free.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ardanis::seriell {

enum class OeffnenFehler {
    Keiner,
    NichtGefunden, // no such file or path
    Belegt,        // another program holds the line
    Verweigert,    // any other refusal of the system
    Einstellungen, // line settings could not be applied
};

class Leitung {
public:
    Leitung() = default;
    ~Leitung();
    Leitung(const Leitung&) = delete;
    Leitung& operator=(const Leitung&) = delete;

    // Opens the device at the given speed (e.g. 4800, 230400). The line is
    // locked against other users of this library (advisory lock).
    OeffnenFehler oeffnen(const std::string& pfad, int baud);
    bool offen() const { return fd_ >= 0; }
    // errno of the last failed open.
    int letzterSystemfehler() const { return errno_; }
    // Closes the line; RTS is switched off first. False when close failed.
    bool schliessen();

    // Writes all bytes; false when the line failed.
    bool schreiben(const void* daten, std::size_t n);
    // Reads up to n bytes: returns when n bytes have come, when `abstand`
    // passes without a further byte (after the first), or when `gesamt`
    // has passed. Returns the count, or -1 when the line failed.
    long lesen(void* ziel, std::size_t n, std::chrono::milliseconds gesamt,
               std::chrono::milliseconds abstand);
    // Waits up to `warten` for the first byte, then reads whatever has come
    // (up to n) without waiting further. Returns the count (0 after the
    // wait), or -1 when the line failed.
    long lesenVerfuegbar(void* ziel, std::size_t n, std::chrono::milliseconds warten);
    // Discards whatever has been received but not read.
    void eingangVerwerfen();
    // Waits until all written bytes have left.
    void ausgangAbwarten();
    void breakLoeschen();

    int fd() const { return fd_; }

private:
    int fd_ = -1;
    int errno_ = 0;
};

// Sets a file descriptor of a terminal to raw 8N1 without flow control.
bool rohEinstellen(int fd, int baud);
// True when the terminal is set to `baud`, 8 data bits, no parity, 1 stop bit.
bool eingestelltAuf(int fd, int baud);

} // namespace ardanis::seriell
