/*
 * Opens a serial device for exclusive raw use and reads and writes it against deadlines. oeffnen
 * opens it non-blocking, takes an advisory lock, sets raw 8-bit mode at the given speed and raises
 * DTR and RTS, storing the descriptor only after these succeed. While fd_ is negative the other
 * methods fail or do nothing. lesen gathers up to n bytes until an overall deadline or a pause
 * after the last byte; lesenVerfuegbar returns the first chunk that comes within a wait. Both give
 * -1 for a failed or hung-up line, and schliessen, also run by the destructor, drops RTS, unlocks
 * and closes.
 */
#include "Leitung.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ardanis::seriell {

namespace {

// Any rate not listed maps to B0, which callers take as unsupported.
speed_t geschwindigkeit(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

} // namespace

// cfmakeraw gives 8 data bits and no line processing; VMIN and VTIME of 0 make read return at once
// with what is there, so all waiting is done by poll in the readers.
bool rohEinstellen(int fd, int baud)
{
    const speed_t s = geschwindigkeit(baud);
    if (s == B0)
        return false;
    termios t {};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetspeed(&t, s);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// True only for both speeds equal to the rate, 8 data bits, no parity and one stop bit.
bool eingestelltAuf(int fd, int baud)
{
    termios t {};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    const speed_t s = geschwindigkeit(baud);
    return s != B0 && ::cfgetospeed(&t) == s && ::cfgetispeed(&t) == s && (t.c_cflag & CSIZE) == CS8
        && !(t.c_cflag & (PARENB | CSTOPB));
}

Leitung::~Leitung()
{
    schliessen();
}

OeffnenFehler Leitung::oeffnen(const std::string& pfad, int baud)
{
    if (fd_ >= 0)
        return OeffnenFehler::Belegt;
    // O_NONBLOCK keeps open from waiting on the modem lines; reads and writes then wait through
    // poll.
    const int fd = ::open(pfad.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        errno_ = errno;
        if (errno_ == ENOENT || errno_ == ENOTDIR)
            return OeffnenFehler::NichtGefunden;
        if (errno_ == EBUSY)
            return OeffnenFehler::Belegt;
        return OeffnenFehler::Verweigert;
    }
    // A second opener that also uses flock on this device gets Belegt instead of sharing the line.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        errno_ = errno;
        ::close(fd);
        return OeffnenFehler::Belegt;
    }
    if (!rohEinstellen(fd, baud)) {
        errno_ = errno;
        ::close(fd);
        return OeffnenFehler::Einstellungen;
    }
    // DTR and RTS on; a pseudo-terminal has no modem lines, which is fine.
    int linien = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &linien);
    // Set only here, so any failed step leaves the object closed.
    fd_ = fd;
    return OeffnenFehler::Keiner;
}

bool Leitung::schliessen()
{
    if (fd_ < 0)
        return true;
    int rts = TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &rts);
    ::flock(fd_, LOCK_UN);
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

bool Leitung::schreiben(const void* daten, std::size_t n)
{
    if (fd_ < 0)
        return false;
    const auto* p = static_cast<const unsigned char*>(daten);
    // Gives up 2 s after the start; between partial writes poll waits at most 50 ms for room.
    const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w > 0) {
            p += w;
            n -= std::size_t(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() > frist)
            return false;
        pollfd pf {fd_, POLLOUT, 0};
        ::poll(&pf, 1, 50);
    }
    return true;
}

long Leitung::lesen(void* ziel, std::size_t n, std::chrono::milliseconds gesamt,
                    std::chrono::milliseconds abstand)
{
    if (fd_ < 0)
        return -1;
    using Uhr = std::chrono::steady_clock;
    auto* p = static_cast<unsigned char*>(ziel);
    std::size_t gelesen = 0;
    const auto ende = Uhr::now() + gesamt;
    auto letztes = Uhr::now();
    while (gelesen < n) {
        const auto jetzt = Uhr::now();
        auto frist = ende;
        // After the first byte the deadline becomes the earlier of the overall end and last byte
        // plus abstand. Example: gesamt 100 ms, abstand 50 ms, one byte at 20 ms and no more:
        // returns 1 at about 70 ms.
        if (gelesen > 0 && letztes + abstand < frist)
            frist = letztes + abstand;
        if (jetzt >= frist)
            break;
        // The added millisecond keeps poll from waking just before the deadline and looping
        // without sleeping.
        const auto warten = std::chrono::duration_cast<std::chrono::milliseconds>(frist - jetzt).count() + 1;
        pollfd pf {fd_, POLLIN, 0};
        const int r = ::poll(&pf, 1, int(warten));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // A timeout loops back so the deadline check above ends the read.
        if (r == 0)
            continue;
        if (pf.revents & (POLLERR | POLLNVAL))
            return -1;
        const ssize_t g = ::read(fd_, p + gelesen, n - gelesen);
        if (g > 0) {
            gelesen += std::size_t(g);
            letztes = Uhr::now();
        } else if (g == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The other side hung up (a vanished device or a closed pseudo-terminal).
            if (pf.revents & POLLHUP || g == 0 || errno == EIO)
                return gelesen > 0 ? long(gelesen) : -1;
            return -1;
        }
    }
    return long(gelesen);
}

long Leitung::lesenVerfuegbar(void* ziel, std::size_t n, std::chrono::milliseconds warten)
{
    if (fd_ < 0)
        return -1;
    if (n == 0)
        return 0;
    using Uhr = std::chrono::steady_clock;
    const auto ende = Uhr::now() + warten;
    while (true) {
        const auto rest = std::chrono::duration_cast<std::chrono::microseconds>(ende - Uhr::now()).count();
        pollfd pf {fd_, POLLIN, 0};
        // Remaining microseconds are rounded up to whole milliseconds; a wait of 0 polls once
        // without blocking.
        const int r = ::poll(&pf, 1, rest > 0 ? int((rest + 999) / 1000) : 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0) {
            if (Uhr::now() >= ende)
                return 0;
            continue;
        }
        if (pf.revents & (POLLERR | POLLNVAL))
            return -1;
        // One read only: returns whatever it brings, at most n bytes.
        const ssize_t g = ::read(fd_, ziel, n);
        if (g > 0)
            return long(g);
        // Readable but nothing to read: the other side hung up (a vanished
        // device or a closed pseudo-terminal).
        if (g == 0 || (errno != EAGAIN && errno != EINTR))
            return -1;
    }
}

void Leitung::eingangVerwerfen()
{
    if (fd_ >= 0)
        ::tcflush(fd_, TCIFLUSH);
}

void Leitung::ausgangAbwarten()
{
    if (fd_ >= 0)
        ::tcdrain(fd_);
}

void Leitung::breakLoeschen()
{
    if (fd_ >= 0)
        ::ioctl(fd_, TIOCCBRK);
}

} // namespace ardanis::seriell
