/*
 * Runs the reception of a recording on a worker thread. starten resets the state and launches
 * ausfuehren, which opens the port, runs empfangen through its waiting, start-time and data
 * phases, closes the port and publishes the final stand. stand_ and neue_ are shared with the
 * user-interface thread under sperre_, stop requests, abort and the running flag are atomics, and
 * e_, block_ and aktiv_ belong to the worker until warten joins it. Records pass through
 * Zyklusfolge into block_, which is written to the file from kOffsetDaten on, and the header's
 * record count is written only after the data is synced.
 */
#include "AufnahmeEmpfaenger.h"

#include "AufnahmeStart.h"
#include "Datum.h"
#include "LaufzeitFehler.h"
#include "LinkFormat.h"
#include "TAVRO_Deklarationen.h"
#include "UmdDatei.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace ardanis {

namespace {

using Uhr = std::chrono::steady_clock;
namespace le = link::ergebnis;

// A block is written once it holds at least 64 KiB.
constexpr std::size_t kBlock = 1 << 16;
// A block is also written when the last write lies more than half a second back.
constexpr auto kBlockSpaetestens = std::chrono::milliseconds(500);
// One record is four doubles, 32 bytes where a double has 8 bytes, as the file size check at the
// end assumes.
constexpr std::size_t kSatzBytes = 4 * sizeof(double);

double jetztDatum()
{
    return datumAusDateTime(QDateTime::currentDateTime());
}

} // namespace

AufnahmeEmpfaenger::~AufnahmeEmpfaenger()
{
    // verlassen_ is set before joining so a running loop ends without waiting for the adapter.
    if (faden_.joinable()) {
        verlassen_ = true;
        faden_.join();
    }
}

void AufnahmeEmpfaenger::starten(const Auftrag& a, std::function<void()> fertig)
{
    // A previous run's thread is joined before its members are overwritten.
    if (faden_.joinable())
        faden_.join();
    a_ = a;
    e_ = Ergebnis {};
    fertig_ = std::move(fertig);
    verlassen_ = false;
    // Stop requests left from a previous run are dropped.
    stoppAnfragen_ = 0;
    aktiv_ = true;
    block_.clear();
    {
        std::lock_guard lock(sperre_);
        stand_ = EmpfangsStand {};
        neue_.clear();
    }
    // The library is bound here, on the caller's thread, before the reception
    // thread calls into it.
    linkBibliothekLaden();
    TAVRO_Ankunft();
    // Set before the thread is created, so laeuft() is already true when starten returns.
    laeuft_ = true;
    faden_ = std::thread([this] { ausfuehren(); });
}

AufnahmeEmpfaenger::Ergebnis AufnahmeEmpfaenger::warten()
{
    if (faden_.joinable())
        faden_.join();
    // e_ is read only after the join, so it needs no lock.
    return e_;
}

EmpfangsStand AufnahmeEmpfaenger::stand() const
{
    std::lock_guard lock(sperre_);
    return stand_;
}

void AufnahmeEmpfaenger::ausfuehren()
{
    // A negative open result skips the reception; closing the port is attempted either way.
    e_.oeffnen = TAVRO_OpenCom(a_.port);
    if (e_.oeffnen < 0)
        e_.ende = Ende::OeffnenFehlgeschlagen;
    else
        empfangen();
    e_.schliessen = TAVRO_CloseCom();
    // CLOCK_THREAD_CPUTIME_ID measures the calling thread, so this is sampled on the worker at the
    // end of its run.
    zeitMessen();
    {
        std::lock_guard lock(sperre_);
        // The final stand is copied before laeuft_ is cleared and fertig_ runs, so the callback
        // sees a complete result.
        e_.stand = stand_;
    }
    laeuft_ = false;
    if (fertig_)
        fertig_();
}

void AufnahmeEmpfaenger::zeitMessen()
{
    timespec ts {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    rechenzeitNs_ = (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void AufnahmeEmpfaenger::stoppSenden()
{
    double w[5] = {};
    int32_t d = 0;
    const int16_t r = TAVRO_Transmit(3, w, d);
    std::lock_guard lock(sperre_);
    // A failed stop records its result and clears aktiv_, which stoppBearbeiten hands back so the
    // waiting phase ends as Abgebrochen.
    if (r < 0) {
        e_.stoppFehler = r;
        stand_.stoppGesendet = false;
        aktiv_ = false;
    } else {
        stand_.stoppGesendet = true;
    }
}

bool AufnahmeEmpfaenger::stoppBearbeiten()
{
    // exchange(0) takes every request made since the last look and each is sent once: three
    // presses of stop send the command three times.
    for (int n = stoppAnfragen_.exchange(0); n > 0; --n)
        stoppSenden();
    return aktiv_;
}

bool AufnahmeEmpfaenger::schreiben(const void* daten, std::size_t n, long long offset)
{
    // The file's error number stays in e_ so the end can tell a full disk from other write
    // failures.
    if (const int f = aufnahmeSchreiben(a_.datei, daten, n, offset); f != 0) {
        e_.fehlerNummer = f;
        return false;
    }
    return true;
}

void AufnahmeEmpfaenger::neueSaetze(std::vector<double>& ziel)
{
    ziel.clear();
    std::lock_guard lock(sperre_);
    // The swap hands over the collected records and gives neue_ the emptied buffer, so in steady
    // use neither side allocates again.
    std::swap(ziel, neue_);
}

bool AufnahmeEmpfaenger::blockSchreiben()
{
    if (block_.empty())
        return true;
    const bool ok = schreiben(block_.data(), block_.size(), blockOffset_);
    // The offset moves on even when the write failed; callers stop on false.
    blockOffset_ += (long long)block_.size();
    block_.clear();
    return ok;
}

bool AufnahmeEmpfaenger::anzahlEintragen(int32_t anzahl)
{
    // The records first, then the count that announces them: at every moment
    // the header counts no record the disk does not hold, and a reader takes
    // whole records beyond the count as an interrupted recording.
    if (::fdatasync(a_.datei) != 0 && errno != EINVAL && errno != EROFS) {
        e_.fehlerNummer = aufnahmeFehlerVon(errno);
        return false;
    }
    // The count is written at its fixed header offset only after the data sync succeeded or failed
    // with EINVAL or EROFS, which mark a file that does not support syncing.
    if (!schreiben(&anzahl, sizeof anzahl, kOffsetDatensaetze))
        return false;
    ::fdatasync(a_.datei);
    return true;
}

void AufnahmeEmpfaenger::empfangen()
{
    // Cycles of 4 ms or less use fast mode: mode 1 frames carry one value. Longer cycles read mode
    // 2 frames, whose extended form carries four.
    const bool schnell = a_.zykluszeitMs <= 4;
    // Clamped so it always indexes the four-value array: 7 becomes 3, -1 becomes 0.
    const int signal = std::clamp<int>(a_.ausgabeSignal, 0, 3);
    const auto zyklus = std::chrono::milliseconds(a_.zykluszeitMs);
    double v[5] = {0, 0, 0, 0, 0};
    int32_t dez = 0;
    const auto lesen = [&](int16_t modus) {
        const auto vorher = Uhr::now();
        const int16_t r = TAVRO_Transmit(modus, v, dez);
        // Silence takes the link 50 ms or more to tell; "no data" at once
        // comes from a line that failed (the device is gone). The deadline
        // still decides, without spinning until it passes.
        if (r == le::KeineDaten && Uhr::now() - vorher < std::chrono::milliseconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return r;
    };
    const auto rahmenDa = [&](std::array<double, 4> werte) {
        std::lock_guard lock(sperre_);
        stand_.echtzeit = werte;
        stand_.letzterRahmen = Uhr::now();
    };
    // A record with every channel set to link::kFueller.
    constexpr std::array<double, 4> kLeer {link::kFueller, link::kFueller, link::kFueller, link::kFueller};

    // Waiting phase: live values until the start marker. Its deadline counts
    // as passed until the first frame came.
    Uhr::time_point frist = Uhr::time_point::min();
    int16_t r = 0;
    while (true) {
        if (!schnell) {
            r = lesen(2);
            if (r == le::Sonderwert && v[0] == link::kMarkerErweitert)
                rahmenDa({v[1], v[2], v[3], v[4]});
            else if (r == le::Ok || r == le::Sonderwert)
                rahmenDa(kLeer);
        } else {
            r = lesen(1);
            if (r == le::Sonderwert && v[0] == link::kMarkerStart) {
                rahmenDa(kLeer);
            } else if (r == le::Ok || r == le::Sonderwert) {
                std::array<double, 4> w = kLeer;
                w[std::size_t(signal)] = v[0];
                rahmenDa(w);
            }
            // Fast mode copies the end marker into v[1], where the common check below looks for
            // it.
            if (r == le::Sonderwert && v[0] == link::kMarkerEnde)
                v[1] = v[0];
        }
        // Any answer other than KeineDaten moves the deadline: with a 1000 ms cycle, 4 s without
        // one ends the wait as KeinStart.
        if (r != le::KeineDaten)
            frist = Uhr::now() + zyklus + std::chrono::seconds(3);
        if (Uhr::now() > frist) {
            e_.ende = Ende::KeinStart;
            return;
        }
        // Stop requests are handled while waiting too; a failed stop ends the wait as Abgebrochen.
        if (!stoppBearbeiten() || verlassen_) {
            e_.ende = Ende::Abgebrochen;
            return;
        }
        if (r == le::Sonderwert && v[0] == link::kMarkerStart)
            break;
        if (r == le::Sonderwert && v[1] == link::kMarkerEnde) {
            e_.ende = Ende::EndeBeimWarten;
            return;
        }
    }

    // The start marker came: the start time follows.
    do {
        // Mode 0 reads repeat until the start time comes as Ok, the end marker comes, a stop
        // fails, the reception is abandoned or the waiting deadline passes.
        r = lesen(0);
    } while (r != le::Ok && !(r == le::Sonderwert && v[0] == link::kMarkerEnde) && stoppBearbeiten() && !verlassen_
             && Uhr::now() <= frist);
    // Writes whatever count stand() holds; before the data phase that is still 0.
    const auto anzahlSchreiben = [&] { anzahlEintragen(stand().datensaetze); };
    if (r != le::Ok) {
        // A kSonderwert result gives EndeVorStartzeit; every other result, including a passed
        // deadline or abandoning, gives KeineStartzeit.
        e_.ende = r == le::Sonderwert ? Ende::EndeVorStartzeit : Ende::KeineStartzeit;
        anzahlSchreiben();
        return;
    }
    // The first record may take 4 s beyond one cycle; afterwards each frame grants 3 s.
    frist = Uhr::now() + zyklus + std::chrono::seconds(4);
    {
        std::lock_guard lock(sperre_);
        stand_.startzeitDa = true;
        stand_.startzeit = v[0];
        stand_.stoppZeitBeginn = jetztDatum();
        // With stop condition 1 the stop time runs from the start; otherwise only the countdown
        // marker starts it.
        stand_.stoppZeitLaeuft = a_.stoppBedingung == 1;
    }
    // The start time goes to its fixed header offset; if that fails, the adapter is told to stop
    // and the count is still written.
    if (!schreiben(&v[0], sizeof v[0], kOffsetStartzeit)) {
        e_.ende = e_.fehlerNummer == fehler::DatentraegerVoll ? Ende::DatentraegerVoll : Ende::Schreibfehler;
        stoppSenden();
        anzahlSchreiben();
        return;
    }

    // Data phase. Records go through the cycle logic, which holds them
    // after a disturbance until it knows how many cycles are missing.
    blockOffset_ = kOffsetDaten;
    // A block is written as soon as it reaches kBlock, so it never grows past kBlock plus one
    // record and the buffer is not reallocated.
    block_.reserve(kBlock + kSatzBytes);
    auto letzterBlock = Uhr::now();
    auto letzteSicherung = letzterBlock;
    int32_t anzahl = 0;
    // The cycle is passed in seconds: 4 ms gives 0.004; the second argument is 6 in fast mode and
    // 30 otherwise.
    Zyklusfolge folge(a_.zykluszeitMs / 1000.0, schnell ? 6 : 30);
    // One record into the block; false when the file took no more.
    const auto ablegen = [&](const std::array<double, 4>& satz) {
        const auto* b = reinterpret_cast<const char*>(satz.data());
        block_.insert(block_.end(), b, b + kSatzBytes);
        ++anzahl;
        {
            std::lock_guard lock(sperre_);
            stand_.datensaetze = anzahl;
            stand_.echtzeit = satz;
            stand_.verluste.fehlendeZyklen = folge.fehlendeZyklen();
            stand_.verluste.luecken = int32_t(folge.luecken().size());
            if (a_.weiterreichen)
                neue_.insert(neue_.end(), satz.begin(), satz.end());
        }
        // Past kHoechstzahl records the result is marked and the worker sends the stop command
        // itself, without going through stoppen().
        if (anzahl > kHoechstzahl) {
            e_.maximum = true;
            stoppSenden();
        }
        const auto jetzt = Uhr::now();
        // Both limits are checked only when a record is stored, not while the line is silent.
        if (block_.size() >= kBlock || jetzt - letzterBlock > kBlockSpaetestens) {
            letzterBlock = jetzt;
            if (!blockSchreiben())
                return false;
        }
        // With sichern above 0, data and count reach the disk at least that often; with 0 the
        // count is written only at the end.
        if (a_.sichern.count() > 0 && jetzt - letzteSicherung >= a_.sichern) {
            letzteSicherung = jetzt;
            return blockSchreiben() && anzahlEintragen(anzahl);
        }
        return true;
    };
    const auto weitergeben = [&] {
        bool gut = true;
        // Once one record fails, the && skips storing the rest of this batch.
        for (const auto& satz : folge.abholen())
            gut = gut && ablegen(satz);
        return gut;
    };
    const auto gesendet = [&] {
        std::lock_guard lock(sperre_);
        return stand_.stoppGesendet;
    };
    bool ok = true;
    e_.ende = Ende::Fertig;
    while (true) {
        const int16_t u = lesen(schnell ? 1 : 2);
        // The arrival time, the skipped bytes and the arrival's stoss field feed the cycle logic
        // below.
        const RahmenAnkunft ankunft = TAVRO_Ankunft();
        // As in the waiting phase, fast mode keeps the marker in v[1] for the countdown check.
        if (schnell)
            v[1] = v[0];
        stoppBearbeiten(); // after a failed stop the deadline ends the data phase
        if (u == le::Sonderwert && v[0] == link::kMarkerEnde) {
            folge.abschliessen();
            ok = weitergeben();
            break;
        }
        // Any Ok or kSonderwert frame extends the deadline; the countdown marker restarts the stop
        // time and adds no record.
        if (u == le::Ok || u == le::Sonderwert) {
            frist = Uhr::now() + zyklus + std::chrono::seconds(3);
            if (u == le::Sonderwert && v[1] == link::kMarkerCountdown) {
                std::lock_guard lock(sperre_);
                stand_.stoppZeitBeginn = jetztDatum();
                stand_.stoppZeitLaeuft = true;
            } else {
                // Fast mode: the one value in its channel. Slow mode: the
                // four values of an extended frame; a plain frame is a
                // record without values.
                std::array<double, 4> satz = kLeer;
                if (schnell)
                    satz[std::size_t(signal)] = v[0];
                else if (u == le::Sonderwert && v[0] == link::kMarkerErweitert)
                    std::copy(v + 1, v + 5, satz.begin());
                folge.datensatz(satz, ankunft.zeit, std::size_t(ankunft.stoss));
                {
                    std::lock_guard lock(sperre_);
                    stand_.letzterRahmen = Uhr::now();
                }
            }
        } else if (u == le::Pruefbyte || u == le::Unvollstaendig || u == le::UnbekannterSonderwert) {
            {
                std::lock_guard lock(sperre_);
                if (u == le::Unvollstaendig)
                    stand_.verluste.uebersprungen += int64_t(ankunft.uebersprungen);
                else
                    ++stand_.verluste.beschaedigt;
            }
            // Incomplete frames report how many bytes were skipped; damaged or unknown frames
            // count as one lost frame. Either way Zyklusfolge learns of the disturbance and can
            // fill the missing cycles.
            if (u == le::Unvollstaendig)
                folge.unterbrochen(ankunft.zeit, std::size_t(ankunft.uebersprungen));
            else
                folge.verloren(ankunft.zeit);
        }
        // Records that the cycle logic releases are stored after every read, whatever the read
        // returned.
        ok = weitergeben();
        if (!ok) {
            e_.ende = e_.fehlerNummer == fehler::DatentraegerVoll ? Ende::DatentraegerVoll : Ende::Schreibfehler;
            if (!gesendet())
                stoppSenden();
            break;
        }
        if (Uhr::now() > frist) {
            // Silence after a stop was sent ends as StilleNachStopp with no further command;
            // otherwise it ends as KeineDaten and the stop is sent.
            e_.ende = gesendet() ? Ende::StilleNachStopp : Ende::KeineDaten;
            if (e_.ende == Ende::KeineDaten)
                stoppSenden();
            // What came is kept; nothing is filled after it.
            folge.abschliessen();
            ok = weitergeben();
            break;
        }
        if (verlassen_) {
            e_.ende = Ende::Abgebrochen;
            folge.abschliessen();
            ok = weitergeben();
            break;
        }
    }
    // Gaps and records with an unproven time are copied into the result.
    e_.luecken = folge.luecken();
    e_.unsicher = folge.unsicher();
    {
        std::lock_guard lock(sperre_);
        stand_.verluste.fehlendeZyklen = folge.fehlendeZyklen();
        stand_.verluste.luecken = int32_t(folge.luecken().size());
    }
    // The last partial block is written only if nothing failed before.
    if (ok && !blockSchreiben())
        e_.ende = e_.fehlerNummer == fehler::DatentraegerVoll ? Ende::DatentraegerVoll : Ende::Schreibfehler;
    if (e_.ende == Ende::DatentraegerVoll || e_.ende == Ende::Schreibfehler) {
        // What the file holds whole is kept.
        struct stat st {};
        // Whole records in the file follow from its size: kOffsetDaten plus 100 bytes holds 100 /
        // 32 = 3 records; a failed fstat counts 0.
        const long long imFile = ::fstat(a_.datei, &st) == 0 ? std::max<long long>(0, (st.st_size - kOffsetDaten) / 32) : 0;
        std::lock_guard lock(sperre_);
        // The smaller of counted and whole records is kept, so the header never counts a record
        // the file lacks.
        stand_.datensaetze = int32_t(std::min<long long>(anzahl, imFile));
    }
    // Every exit of the data phase ends by syncing and writing the count.
    anzahlSchreiben();
}

} // namespace ardanis
