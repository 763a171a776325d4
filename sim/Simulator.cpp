/*
 * Runs a simulated adapter on a pseudo-terminal: `starten` opens the master and slave, can
 * register a port entry guarded by a `flock` lock file, and starts a thread running `bedienen`.
 * `bedienen` polls the master, cuts requests out of the bytes, asks the adapter model for an
 * answer under `sperre_`, applies the configured misbehaviour and writes the frame through
 * `senden`. When an answer switches the adapter to data output, `streamen` takes over the same
 * thread: it sends the pieces of an `Aufzeichnung`, applies timed faults and reads stop commands,
 * then switches data output off and bus serving resumes. `senden` paces bytes to the line rate,
 * garbles them when the host's line speed differs, and models the host's limited receive buffer
 * for the stream. `beenden` joins the thread before it releases the entry and closes the
 * descriptors.
 */
#include "Simulator.h"

#include "Leitung.h"
#include "LinkFormat.h"
#include "Ports.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <algorithm>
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
    // Stores the message only when `fehler` was given, and calls `beenden` so that whatever of the
    // line and entry was already set up is released.
    const auto scheitern = [&](const std::string& text) {
        if (fehler)
            *fehler = text;
        beenden();
        return false;
    };
    if (laeuft_)
        return scheitern("already running");
    optionen_ = o;
    // Each start replaces the adapter model with a fresh one built from the given settings.
    adapter_ = Adapter(o.adapter);

    // `grantpt` and `unlockpt` must succeed before `ptsname` names a slave that can be opened.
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

    // Port 0 registers nothing; an empty path from `portPfad` is treated as a number out of range.
    if (o.port != 0) {
        eintrag_ = seriell::portPfad(o.port);
        if (eintrag_.empty())
            return scheitern("port number outside 1..256");
        std::string text;
        if (!eintragBelegen(&text))
            return scheitern(text);
    }
    // Set before the thread starts, because `bedienen` loops only while it is true.
    laeuft_ = true;
    faden_ = std::thread([this] { bedienen(); });
    return true;
}

void Simulator::beenden()
{
    // Clearing the flag ends the loops of `bedienen` and `streamen` within their 50 ms and 5 ms
    // waits, so the join returns before the descriptors that the thread writes to are closed.
    laeuft_ = false;
    if (faden_.joinable())
        faden_.join();
    eintragFreigeben();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    // -1 marks both as closed, so a second call (the destructor after an explicit `beenden`)
    // closes nothing twice.
    slave_ = master_ = -1;
}

namespace {

std::string sperrPfad(const std::string& eintrag)
{
    return eintrag + ".lock";
}

// Opens and locks a port entry's lock file; -1 when another process holds it.
int sperren(const std::string& pfad)
{
    // `O_CREAT` makes the lock file on first use; `LOCK_NB` makes `flock` fail at once instead of
    // waiting for the holder.
    const int fd = ::open(pfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Entries whose lock file no living simulator holds were left by one that
// was killed: they may lead to a pseudo-terminal that now serves another port.
void verwaisteEintraegeEntfernen(const std::string& ausser)
{
    // Getting the lock proves that no living holder is left; only a symbolic link is removed as an
    // entry, and the lock file goes before the descriptor is closed and the lock released.
    for (int n = 1; n <= seriell::kMaxPort; ++n) {
        const std::string eintrag = seriell::portPfad(n);
        const std::string sperre = sperrPfad(eintrag);
        if (eintrag == ausser || ::access(sperre.c_str(), F_OK) != 0)
            continue;
        const int fd = sperren(sperre);
        if (fd < 0)
            continue;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(eintrag, ec)))
            fs::remove(eintrag, ec);
        fs::remove(sperre, ec);
        ::close(fd);
    }
}

} // namespace

bool Simulator::eintragBelegen(std::string* fehler)
{
    std::error_code ec;
    // Errors are ignored here; a missing folder shows up later as the error of `create_symlink`.
    fs::create_directories(fs::path(eintrag_).parent_path(), ec);
    const std::string sperre = sperrPfad(eintrag_);
    // Checked before `sperren`, which creates the file: a lock file that exists but is not held
    // was left by a simulator that died.
    const bool hatteSperre = ::access(sperre.c_str(), F_OK) == 0;
    sperre_fd_ = sperren(sperre);
    if (sperre_fd_ < 0) {
        // The holder's pid is only read for the message; it is left out when the file is empty or
        // cannot be read.
        std::string pid;
        if (FILE* f = std::fopen(sperre.c_str(), "r")) {
            char puffer[32] = {};
            if (std::fgets(puffer, sizeof puffer, f))
                pid = puffer;
            std::fclose(f);
        }
        *fehler = eintrag_ + " is served by another simulator" + (pid.empty() ? "" : " (pid " + pid + ")");
        eintrag_.clear();
        return false;
    }
    const std::string pid = std::to_string(::getpid());
    if (::ftruncate(sperre_fd_, 0) != 0 || ::write(sperre_fd_, pid.data(), pid.size()) != ssize_t(pid.size())) {
        // The lock itself holds; the pid is only for the message above.
    }
    // Stale entries of other ports are removed only once this entry's lock is held.
    verwaisteEintraegeEntfernen(eintrag_);
    // `symlink_status` does not follow the link, so a link whose target is gone still counts as
    // existing.
    const fs::file_status st = fs::symlink_status(eintrag_, ec);
    if (fs::exists(st)) {
        // A link left by a simulator that was killed, or one whose device
        // has gone, may be replaced; anything else belongs to the user.
        if (fs::is_symlink(st) && (hatteSperre || !fs::exists(fs::path(eintrag_), ec))) {
            fs::remove(eintrag_, ec);
        } else {
            *fehler = eintrag_ + " exists already";
            // A lock file created just now is removed again; one that was already there stays.
            if (!hatteSperre)
                fs::remove(sperre, ec);
            ::close(sperre_fd_);
            sperre_fd_ = -1;
            eintrag_.clear();
            return false;
        }
    }
    fs::create_symlink(slavePfad_, eintrag_, ec);
    if (ec) {
        *fehler = eintrag_ + ": " + ec.message();
        // Also closes the lock and clears `eintrag_`; the link check there finds no link that
        // leads to this slave.
        eintragFreigeben();
        return false;
    }
    return true;
}

void Simulator::eintragFreigeben()
{
    std::error_code ec;
    if (!eintrag_.empty()) {
        // The link is removed only while it still leads to this slave, so an entry that another
        // simulator has taken over stays.
        if (fs::is_symlink(eintrag_, ec) && fs::read_symlink(eintrag_, ec) == fs::path(slavePfad_))
            fs::remove(eintrag_, ec);
        // The lock file is removed only while this simulator holds its lock.
        if (sperre_fd_ >= 0)
            fs::remove(sperrPfad(eintrag_), ec);
        eintrag_.clear();
    }
    if (sperre_fd_ >= 0)
        ::close(sperre_fd_);
    sperre_fd_ = -1;
}

void Simulator::leitungSchliessen()
{
    // The serving thread is stopped first so that nothing writes to the master while it is closed;
    // the slave stays open until `beenden`.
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
    // Not marked as stream, so the bytes take the waiting path and are never dropped for a full
    // buffer.
    senden(bytes.data(), bytes.size(), 0, optionen_.stromBaud);
}

void Simulator::senden(const std::uint8_t* daten, std::size_t n, std::size_t anfrageBytes, int baud, bool strom)
{
    // Example: 20 bytes with no request at 4800 baud take 20 * 10 * 10^9 / 4800 ns, about 41.7 ms.
    if (optionen_.drosseln) {
        // 10 bits a byte (start, 8 data, stop), for the request and the answer.
        // The line is busy until the bytes before have left; sleeping to an
        // absolute schedule keeps the average at the line rate, and a short
        // backlog (a few ms, like a UART's buffer) makes up for late wake-ups.
        const auto dauer = std::chrono::nanoseconds((anfrageBytes + n) * 10 * 1000000000LL / baud);
        const auto jetzt = std::chrono::steady_clock::now();
        // After an idle line the schedule restarts from 3 ms ago instead of from an old
        // `leitungFrei_`, so idle time cannot be spent later as a burst.
        leitungFrei_ = std::max(jetzt - std::chrono::milliseconds(3), leitungFrei_) + dauer;
        std::this_thread::sleep_until(leitungFrei_);
    }
    // A host whose line runs at another speed or framing reads garbage.
    std::vector<std::uint8_t> muell;
    // Counted once for each call, not for each byte.
    if (slave_ >= 0 && !seriell::eingestelltAuf(slave_, baud)) {
        ++falscheLeitung_;
        muell.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            muell[i] = std::uint8_t(daten[i] * 37u + 0x5B);
        daten = muell.data();
    }
    // During a stall the held bytes take what the buffer still has room for: with 1000 bytes
    // unread on the slave and 2500 held, 500 more fit and the rest is counted as lost.
    if (strom && std::chrono::steady_clock::now() < hostHaeltBis_) {
        // The host reads nothing: its buffer takes what fits, the rest is lost.
        int offen = 0;
        if (slave_ >= 0)
            ::ioctl(slave_, FIONREAD, &offen);
        const long frei = std::max(0L, long(kEmpfangsPuffer) - offen - long(gehalten_.size()));
        const std::size_t nimmt = std::min(n, std::size_t(frei));
        gehalten_.insert(gehalten_.end(), daten, daten + nimmt);
        verworfeneBytes_ += long(n - nimmt);
        return;
    }
    // Held bytes go out before the new ones, so the stream keeps its order.
    if (strom)
        gehaltenAbgeben();
    // Writes without waiting up to the free room: with 3950 bytes unread, a 100-byte piece loses
    // 50; `EAGAIN` ends the loop and what is left is counted as lost.
    if (strom && !(optionen_.zeitraffer && !optionen_.drosseln)) {
        // The adapter does not wait: what the host's buffer cannot take is lost.
        int offen = 0;
        if (slave_ >= 0)
            ::ioctl(slave_, FIONREAD, &offen);
        const std::size_t frei = offen < kEmpfangsPuffer ? std::size_t(kEmpfangsPuffer - offen) : 0;
        std::size_t gesendet = 0;
        while (gesendet < std::min(n, frei) && master_ >= 0) {
            const ssize_t w = ::write(master_, daten + gesendet, std::min(n, frei) - gesendet);
            if (w > 0)
                gesendet += std::size_t(w);
            else if (!(w < 0 && errno == EINTR))
                break;
        }
        verworfeneBytes_ += long(n - gesendet);
        return;
    }
    // The master is non-blocking, so a full line waits up to 20 ms for room and tries again; other
    // errors or clearing `laeuft_` end the send.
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

void Simulator::gehaltenAbgeben()
{
    // Nothing happens while the stall lasts or nothing is held.
    if (gehalten_.empty() || std::chrono::steady_clock::now() < hostHaeltBis_)
        return;
    // The host reads again: what its buffer held arrives at once.
    std::size_t gesendet = 0;
    while (gesendet < gehalten_.size() && master_ >= 0) {
        const ssize_t w = ::write(master_, gehalten_.data() + gesendet, gehalten_.size() - gesendet);
        if (w > 0)
            gesendet += std::size_t(w);
        else if (!(w < 0 && (errno == EINTR || errno == EAGAIN)))
            break;
    }
    gehalten_.clear();
}

bool Simulator::stoerungLesen(Stoerung::Art art, const std::string& text, Stoerung* s)
{
    const auto at = text.find('@');
    if (at == std::string::npos || !s)
        return false;
    try {
        std::size_t ende = 0;
        const long anzahl = std::stol(text.substr(0, at), &ende);
        if (ende != at || anzahl < 1)
            return false;
        const std::string t = text.substr(at + 1);
        const double zeit = std::stod(t, &ende);
        if (ende != t.size() || !(zeit >= 0))
            return false;
        *s = Stoerung {art, zeit, anzahl};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Simulator::bedienen()
{
    bus::AnfrageScanner scanner;
    // Fixed seed, so the garbage answers repeat from run to run.
    std::mt19937 zufall(12345);
    while (laeuft_) {
        pollfd pf {master_, POLLIN, 0};
        // The 50 ms timeout lets the loop see `laeuft_` cleared while the host is silent.
        const int r = ::poll(&pf, 1, 50);
        if (r <= 0)
            continue;
        std::uint8_t puffer[256];
        const ssize_t n = ::read(master_, puffer, sizeof puffer);
        if (n <= 0)
            continue;
        scanner.hinzufuegen(std::span(puffer, std::size_t(n)));
        // Every complete request in the scanner is answered in order; the lock is held only for
        // the model's call, so `mitAdapter` on other threads is not blocked by the sleeps and
        // writes.
        while (const auto anfrage = scanner.naechster()) {
            std::optional<bus::Antwort> antwort;
            {
                std::lock_guard lock(sperre_);
                antwort = adapter_.beantworten(*anfrage);
            }
            // Counts every recognised request, answered or not.
            ++anfragen_;
            if (!antwort)
                continue; // not addressed to this adapter: silence, as on a real bus
            // The delay also comes before a mute answer.
            const auto warten = verzoegerung_.load();
            if (warten.count() > 0)
                std::this_thread::sleep_for(warten);
            // `exchange` clears the flag, so only one answer carries the substituted result, and
            // it is used up even when `Stumm` drops that answer.
            if (ergebnisUnterschieben_.exchange(false))
                antwort->ergebnis = untergeschoben_;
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
            // The request's length is counted in, so a throttled line takes the time of the
            // request and the answer together.
            senden(rahmen.data(), rahmen.size(), bus::kAnfrageLaenge, optionen_.baud);
            bool ausgabe = false;
            {
                std::lock_guard lock(sperre_);
                ausgabe = adapter_.datenausgabe();
            }
            // The stream runs on this thread until the recording ends; clearing the scanner then
            // drops bytes kept from before it, so none of them is taken for a request.
            if (ausgabe) {
                streamen();
                scanner.leeren();
            }
        }
    }
}

} // namespace ardanis::sim

namespace ardanis::sim {

// The master is non-blocking, so reading ends when nothing is left; all bytes of a read are thrown
// away while the host's line is not set to the stream's rate, and every stop byte of the others is
// counted.
bool Simulator::stoppEmpfangen()
{
    bool stopp = false;
    std::uint8_t puffer[256];
    while (true) {
        const ssize_t n = ::read(master_, puffer, sizeof puffer);
        if (n <= 0)
            break;
        // A byte sent at another speed than the stream's reaches the adapter
        // as garbage (a bus request of a program that knows nothing of the
        // recording, for one).
        if (slave_ >= 0 && !seriell::eingestelltAuf(slave_, optionen_.stromBaud))
            continue;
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
        // Takes one snapshot of the adapter's state under the lock; the recording works on this
        // copy only.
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
        p.hoehenFaktor = adapter_.hoehenFaktor();
        // Stored in hundredths of a second.
        p.tiefpassSekunden = adapter_.tiefpass100() / 100.0;
        p.filterAnfangHpa = adapter_.gefiltertHpa();
        p.zeitAnfang = adapter_.zeit();
        p.signal = optionen_.signal;
        p.saat = optionen_.saat;
    }
    Aufzeichnung aufzeichnung(p);
    using Uhr = std::chrono::steady_clock;
    // The host closes the bus and opens the fast link meanwhile.
    const auto anlaufEnde = Uhr::now() + optionen_.anlauf;
    // Sends nothing during the start delay but still reads, so a stop command sent before the
    // first frame is kept.
    while (laeuft_ && Uhr::now() < anlaufEnde) {
        if (stoppEmpfangen())
            aufzeichnung.stoppBefehl();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto beginn = Uhr::now();
    auto stoerungen = optionen_.stoerungen;
    // `stable_sort` keeps the given order among faults with the same time; `naechste` is the first
    // fault not yet applied.
    std::stable_sort(stoerungen.begin(), stoerungen.end(), [](const Stoerung& a, const Stoerung& b) { return a.zeit < b.zeit; });
    std::size_t naechste = 0;
    // Bytes of an `Auslassen` fault that did not fit into its piece, to be taken from the start of
    // the following pieces.
    long auslassenRest = 0;
    std::mt19937 zufall(optionen_.saat);
    // Adapter seconds to host time: a clock that runs fast has shorter seconds.
    const double uhrFaktor = 1.0 / (1.0 + optionen_.uhrPpm * 1e-6);
    hostHaeltBis_ = {};
    gehalten_.clear();
    while (laeuft_) {
        if (stoppEmpfangen())
            aufzeichnung.stoppBefehl();
        gehaltenAbgeben();
        // While mute no piece is taken, so the recording pauses instead of losing pieces, and stop
        // commands are still read.
        if (stromStumm_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        auto stueck = aufzeichnung.naechstes();
        if (!stueck)
            break;
        if (!optionen_.zeitraffer) {
            // In real time each piece waits for its due time, reading stop commands and releasing
            // held bytes at least every 5 ms; fast-forward sends at once.
            const auto faellig = beginn + std::chrono::microseconds(long(stueck->zeit * 1e6 * uhrFaktor));
            while (laeuft_ && Uhr::now() < faellig) {
                if (stoppEmpfangen())
                    aufzeichnung.stoppBefehl();
                gehaltenAbgeben();
                std::this_thread::sleep_until(std::min(faellig, Uhr::now() + std::chrono::milliseconds(5)));
            }
        }
        auto& bytes = stueck->bytes;
        if (pruefbyteVerfaelschen_.exchange(false))
            bytes[5] ^= 0xFF;
        // `exchange` runs first, so the one-shot flag is used up by whatever piece comes next,
        // record or not.
        if (byteAuslassen_.exchange(false) || (stueck->datensatz && gesendeteDatensaetze_ == auslassenBei_))
            bytes.erase(bytes.begin());
        // The faults due now.
        if (auslassenRest > 0) {
            const long n = std::min<long>(auslassenRest, long(bytes.size()));
            bytes.erase(bytes.begin(), bytes.begin() + n);
            auslassenRest -= n;
        }
        // Every fault whose time has been reached on the simulated clock is applied to this piece,
        // in fast-forward as well.
        for (; naechste < stoerungen.size() && stoerungen[naechste].zeit <= stueck->zeit; ++naechste) {
            const Stoerung& st = stoerungen[naechste];
            ++stoerungenAusgefuehrt_;
            // One random place for each fault; an empty piece gives place 0.
            const std::size_t ort = bytes.empty() ? 0 : zufall() % bytes.size();
            switch (st.art) {
            case Stoerung::Art::Auslassen: {
                const long n = std::min<long>(st.anzahl, long(bytes.size() - ort));
                bytes.erase(bytes.begin() + std::ptrdiff_t(ort), bytes.begin() + std::ptrdiff_t(ort) + n);
                auslassenRest += st.anzahl - n;
                break;
            }
            case Stoerung::Art::Einfuegen: {
                std::vector<std::uint8_t> rauschen(std::size_t(st.anzahl));
                for (auto& b : rauschen)
                    b = std::uint8_t(zufall());
                bytes.insert(bytes.begin() + std::ptrdiff_t(ort), rauschen.begin(), rauschen.end());
                break;
            }
            case Stoerung::Art::Kippen:
                // Flips one random bit in each of min(count, size) consecutive bytes from the
                // place, wrapping to the start: size 8, place 6 and count 3 touch bytes 6, 7 and
                // 0.
                for (long j = 0; j < std::min<long>(st.anzahl, long(bytes.size())); ++j)
                    bytes[(ort + std::size_t(j)) % bytes.size()] ^= std::uint8_t(1u << (zufall() % 8));
                break;
            case Stoerung::Art::Anhalten:
                // The deadline is on the host's clock and holds from this piece on.
                hostHaeltBis_ = Uhr::now() + std::chrono::milliseconds(st.anzahl);
                break;
            }
        }
        // Sent as stream data, so the receive-buffer model decides what arrives.
        senden(bytes.data(), bytes.size(), 0, optionen_.stromBaud, true);
        // Counts records sent, even when a fault or a full buffer lost their bytes.
        if (stueck->datensatz)
            ++gesendeteDatensaetze_;
        // After the end marker the line belongs to the bus again: what the
        // host sends next is a request, not to be read here.
        if (aufzeichnung.fertig())
            break;
    }
    {
        std::lock_guard lock(sperre_);
        // Cleared under the lock, so the check in `bedienen` after this returns sees bus mode
        // again.
        adapter_.setDatenausgabe(false);
    }
}

} // namespace ardanis::sim
