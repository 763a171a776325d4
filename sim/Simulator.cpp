#include "Simulator.h"

#include "Leitung.h"
#include "LinkFormat.h"
#include "Ports.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <stdlib.h>
#include <unistd.h>

namespace ardanis::sim {

namespace fs = std::filesystem;

Simulator::Simulator() = default;

Simulator::~Simulator()
{
    beenden();
}

bool Simulator::starten(const Optionen& o, std::string* fehler)
{
    const auto scheitern = [&](const std::string& text) {
        if (fehler)
            *fehler = text;
        beenden();
        return false;
    };
    if (laeuft_)
        return scheitern("already running");
    optionen_ = o;
    adapter_ = Adapter(o.adapter);

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return scheitern(std::string("pseudo-terminal: ") + std::strerror(errno));
    const char* name = ::ptsname(master_);
    if (!name)
        return scheitern("pseudo-terminal has no name");
    slavePfad_ = name;
    // Holding the slave open keeps the master readable while the program
    // closes and reopens its side; raw mode keeps the line from echoing.
    slave_ = ::open(slavePfad_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0 || !seriell::rohEinstellen(slave_, o.baud))
        return scheitern("pseudo-terminal slave: " + std::string(std::strerror(errno)));
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    if (o.port != 0) {
        eintrag_ = seriell::portPfad(o.port);
        if (eintrag_.empty())
            return scheitern("port number outside 1..256");
        std::error_code ec;
        fs::create_directories(fs::path(eintrag_).parent_path(), ec);
        const fs::file_status st = fs::symlink_status(eintrag_, ec);
        if (fs::exists(st)) {
            // A link whose device has gone (left behind by a killed simulator)
            // may be replaced; a working entry belongs to someone else.
            if (fs::is_symlink(st) && !fs::exists(fs::path(eintrag_), ec)) {
                fs::remove(eintrag_, ec);
            } else {
                const std::string belegt = eintrag_;
                eintrag_.clear();
                return scheitern(belegt + " exists already");
            }
        }
        fs::create_symlink(slavePfad_, eintrag_, ec);
        if (ec) {
            const std::string text = eintrag_ + ": " + ec.message();
            eintrag_.clear();
            return scheitern(text);
        }
    }
    laeuft_ = true;
    faden_ = std::thread([this] { bedienen(); });
    return true;
}

void Simulator::beenden()
{
    laeuft_ = false;
    if (faden_.joinable())
        faden_.join();
    if (!eintrag_.empty()) {
        std::error_code ec;
        if (fs::is_symlink(eintrag_, ec) && fs::read_symlink(eintrag_, ec) == fs::path(slavePfad_))
            fs::remove(eintrag_, ec);
        eintrag_.clear();
    }
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

void Simulator::leitungSchliessen()
{
    laeuft_ = false;
    if (faden_.joinable())
        faden_.join();
    // Closing the master hangs the line up for every holder of the slave.
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void Simulator::rohSenden(const std::vector<std::uint8_t>& bytes)
{
    senden(bytes.data(), bytes.size(), 0, optionen_.stromBaud);
}

void Simulator::senden(const std::uint8_t* daten, std::size_t n, std::size_t anfrageBytes, int baud)
{
    if (optionen_.drosseln) {
        // 10 bits a byte (start, 8 data, stop), for the request and the answer.
        // The line is busy until the bytes before have left; sleeping to an
        // absolute schedule keeps the average at the line rate, and a short
        // backlog (a few ms, like a UART's buffer) makes up for late wake-ups.
        const auto dauer = std::chrono::nanoseconds((anfrageBytes + n) * 10 * 1000000000LL / baud);
        const auto jetzt = std::chrono::steady_clock::now();
        leitungFrei_ = std::max(jetzt - std::chrono::milliseconds(3), leitungFrei_) + dauer;
        std::this_thread::sleep_until(leitungFrei_);
    }
    std::size_t gesendet = 0;
    while (gesendet < n && laeuft_ && master_ >= 0) {
        const ssize_t w = ::write(master_, daten + gesendet, n - gesendet);
        if (w > 0) {
            gesendet += std::size_t(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd pf {master_, POLLOUT, 0};
            ::poll(&pf, 1, 20);
        }
    }
}

void Simulator::bedienen()
{
    bus::AnfrageScanner scanner;
    std::mt19937 zufall(12345);
    while (laeuft_) {
        pollfd pf {master_, POLLIN, 0};
        const int r = ::poll(&pf, 1, 50);
        if (r <= 0)
            continue;
        std::uint8_t puffer[256];
        const ssize_t n = ::read(master_, puffer, sizeof puffer);
        if (n <= 0)
            continue;
        scanner.hinzufuegen(std::span(puffer, std::size_t(n)));
        while (const auto anfrage = scanner.naechster()) {
            std::optional<bus::Antwort> antwort;
            {
                std::lock_guard lock(sperre_);
                antwort = adapter_.beantworten(*anfrage);
            }
            ++anfragen_;
            if (!antwort)
                continue; // not addressed to this adapter: silence, as on a real bus
            const auto warten = verzoegerung_.load();
            if (warten.count() > 0)
                std::this_thread::sleep_for(warten);
            auto rahmen = bus::kodieren(*antwort);
            switch (verhalten_.load()) {
            case Verhalten::Normal:
                break;
            case Verhalten::Stumm:
                continue;
            case Verhalten::Muell:
                for (auto& b : rahmen)
                    b = std::uint8_t(zufall());
                rahmen[0] = 0x00;
                break;
            case Verhalten::Pruefbytefehler:
                rahmen.back() ^= 0x5A;
                break;
            }
            senden(rahmen.data(), rahmen.size(), bus::kAnfrageLaenge, optionen_.baud);
            bool ausgabe = false;
            {
                std::lock_guard lock(sperre_);
                ausgabe = adapter_.datenausgabe();
            }
            if (ausgabe) {
                streamen();
                scanner.leeren();
            }
        }
    }
}

} // namespace ardanis::sim

namespace ardanis::sim {

bool Simulator::stoppEmpfangen()
{
    bool stopp = false;
    std::uint8_t puffer[256];
    while (true) {
        const ssize_t n = ::read(master_, puffer, sizeof puffer);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            if (puffer[i] == link::kStoppBefehl) {
                stopp = true;
                ++stoppBefehle_;
            }
    }
    return stopp;
}

void Simulator::streamen()
{
    Aufzeichnung::Parameter p;
    {
        std::lock_guard lock(sperre_);
        const EinheitInfo* e = einheit(adapter_.einheitCode());
        p.zykluszeitMs = adapter_.parameter(101);
        p.startwort = adapter_.parameter(102);
        p.stoppwort = adapter_.parameter(103);
        for (int i = 0; i < 4; ++i)
            p.schwellen[i] = adapter_.parameter(104 + i);
        p.stoppzeit = adapter_.parameter(108);
        p.dezimalen = e->dezimalen;
        p.proHpa = e->proHpa;
        p.skalierung = adapter_.skalierung();
        p.offset = adapter_.offset();
        p.startDatum = adapter_.uhrDatum();
        p.testmuster = optionen_.testmuster;
    }
    Aufzeichnung aufzeichnung(p);
    using Uhr = std::chrono::steady_clock;
    // The host closes the bus and opens the fast link meanwhile.
    const auto anlaufEnde = Uhr::now() + optionen_.anlauf;
    while (laeuft_ && Uhr::now() < anlaufEnde) {
        if (stoppEmpfangen())
            aufzeichnung.stoppBefehl();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto beginn = Uhr::now();
    while (laeuft_) {
        if (stoppEmpfangen())
            aufzeichnung.stoppBefehl();
        if (stromStumm_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        auto stueck = aufzeichnung.naechstes();
        if (!stueck)
            break;
        if (!optionen_.zeitraffer) {
            const auto faellig = beginn + std::chrono::microseconds(long(stueck->zeit * 1e6));
            while (laeuft_ && Uhr::now() < faellig) {
                if (stoppEmpfangen())
                    aufzeichnung.stoppBefehl();
                std::this_thread::sleep_until(std::min(faellig, Uhr::now() + std::chrono::milliseconds(5)));
            }
        }
        auto& bytes = stueck->bytes;
        if (pruefbyteVerfaelschen_.exchange(false))
            bytes[5] ^= 0xFF;
        if (byteAuslassen_.exchange(false))
            bytes.erase(bytes.begin());
        senden(bytes.data(), bytes.size(), 0, optionen_.stromBaud);
        if (stueck->datensatz)
            ++gesendeteDatensaetze_;
        // After the end marker the line belongs to the bus again: what the
        // host sends next is a request, not to be read here.
        if (aufzeichnung.fertig())
            break;
    }
    {
        std::lock_guard lock(sperre_);
        adapter_.setDatenausgabe(false);
    }
}

} // namespace ardanis::sim
