/*
 * Helpers around a data set: large value arrays are backed by page-rounded anonymous mappings,
 * each channel's number format is worked out from its values, and there are validity flags,
 * cut-outs for export, and small conversions of times, serial numbers and texts. The format pass
 * can spread channels over threads for big sets. Its result is tagged with the record count in
 * formateFuer, so formateSichern repeats the pass only after the records have changed. ausschnitt
 * carries that tag over to a cut-out.
 */
#include "Datensatz.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>
#include <new>
#include <sys/mman.h>

namespace ardanis {

namespace {
// Mapped blocks are sized in 2 MiB steps, so a 9 MiB request maps 10 MiB.
constexpr std::size_t kSeite = std::size_t(2) << 20;
std::size_t aufgerundet(std::size_t bytes)
{
    // Rounds up to a whole step: 1 byte gives 2 MiB, exactly 4 MiB stays 4 MiB. Freeing must pass
    // the same byte count so that it unmaps the same rounded length.
    return (bytes + kSeite - 1) / kSeite * kSeite;
}
} // namespace

void* grossenBlockHolen(std::size_t bytes)
{
    void* p = ::mmap(nullptr, aufgerundet(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Throwing bad_alloc matches what the allocator's callers expect from a failed allocation.
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(p, aufgerundet(bytes), MADV_HUGEPAGE);
    return p;
}

void grossenBlockFreigeben(void* p, std::size_t bytes)
{
    ::munmap(p, aufgerundet(bytes));
}

std::size_t Datensatz::arrayBytes() const
{
    // Counts capacity, not size, so reserved but unused slots are included; a missing time list
    // counts 0.
    std::size_t n = Zeit.capacity() * sizeof(double);
    for (const auto& w : Werte)
        n += w.capacity() * sizeof(double);
    return n;
}

// Example 1.5, 2.25: 1.5 passes at n=1 (15/10). For 2.25, n=1 gives nearbyint(22.5)=22, halves to
// even, so 2.2; n=2 gives 2.25, so the result is 2. Arithmetic stays in float, so 0.1, held only
// approximately, still tests as one decimal.
int dezimalStellen(const double* anfang, const double* ende)
{
    // Single-precision powers of ten, as the rule computes with them.
    static const float zehnHoch[5] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    constexpr double kFloatGrenze = 3.4e38;
    int d = 0;
    float vorige = 0.0f;
    // Starting at 0 skips leading zeros, which are whole and would add nothing.
    double vorigerWert = 0.0;
    for (const double* p = anfang; p != ende; ++p) {
        const double w = *p;
        // Runs of equal values are common; each needs one look.
        if (w == vorigerWert)
            continue;
        vorigerWert = w;
        // Rounding to six decimals first keeps noise such as 1.2500000001 from counting as many
        // decimals.
        const double sechs = aufSechsStellen(w);
        // Beyond single precision (or not a number): nothing to count, and
        // no conversion whose result is undefined.
        if (!(std::fabs(sechs) < kFloatGrenze))
            continue;
        const float v = float(sechs);
        // Different doubles can become the same float; the repeat needs no second test.
        if (v == vorige)
            continue;
        vorige = v;
        if (v == std::trunc(v))
            continue;
        // The smallest n with v rounded to n decimals equal to v.
        int n = 1;
        while (n <= 4 && std::nearbyint(v * zehnHoch[n]) / zehnHoch[n] != v)
            ++n;
        // n of 5 means more than four decimals; such a value leaves d as it is.
        if (n <= 4 && n > d) {
            d = n;
            if (d == 4)
                break; // cannot grow further
        }
    }
    return d;
}

QString dezimalFormat(int stellen)
{
    static const char* formate[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
    // Out-of-range counts are clamped: -1 gives "0", 7 gives "0.0000".
    return QString::fromLatin1(formate[std::clamp(stellen, 0, 4)]);
}

QString dezimalFormat(const Werteliste& werte)
{
    return dezimalFormat(dezimalStellen(werte.data(), werte.data() + werte.size()));
}

void DezimalFormatErmitteln(Datensatz& d)
{
    const std::size_t K = d.datenKanaele.size();
    std::vector<QString> formate(K, QStringLiteral("0"));
    const auto kanal = [&](std::size_t k) {
        // Channels without a value list, or an empty data set, keep "0".
        if (d.Datensaetze > 0 && k < d.Werte.size())
            formate[k] = dezimalFormat(d.Werte[k]);
    };
    // Large data sets: the channels on several cores.
    const unsigned kerne = std::max(1u, std::thread::hardware_concurrency());
    // Threads only from 4,000,000 values on, for example 500,000 records × 8 channels.
    if (K > 1 && kerne > 1 && std::size_t(std::max(0, d.Datensaetze)) * K >= 4000000) {
        std::vector<std::thread> faeden;
        std::atomic<std::size_t> naechster {0};
        // One thread per core, but no more than there are channels. The atomic counter hands each
        // channel index to exactly one thread, and each thread writes only its own formate[k].
        for (unsigned t = 0; t < std::min<unsigned>(kerne, unsigned(K)); ++t)
            faeden.emplace_back([&] {
                for (std::size_t k = naechster++; k < K; k = naechster++)
                    kanal(k);
            });
        for (auto& f : faeden)
            f.join();
    } else {
        for (std::size_t k = 0; k < K; ++k)
            kanal(k);
    }
    // The formats are stored only after all threads have joined.
    for (std::size_t k = 0; k < K; ++k)
        d.datenKanaele[k].Format = formate[k];
    // Marks the formats as valid for this record count.
    d.formateFuer = d.Datensaetze;
}

void formateSichern(Datensatz& d)
{
    // The initial -1 differs from every count from 0 up, so the first call always computes.
    if (d.formateFuer != d.Datensaetze)
        DezimalFormatErmitteln(d);
}

int nachkommastellen(const QString& format)
{
    const qsizetype punkt = format.indexOf(u'.');
    // "0.000" has its dot at 1 with size 5, giving 3; without a dot the result is 0.
    return punkt < 0 ? 0 : int(format.size() - punkt - 1);
}

double zyklischerZeitstempel(double start, int32_t zykluszeit, int32_t timebase, int64_t i)
{
    // The start is in days; 10^timebase divides the cycle. With cycle 5 and timebase 1, each
    // record is 0.5 s, so record 4 lies 2 s after the start.
    return zyklusZeit(start * 86400.0, i, zykluszeit, std::pow(10.0, timebase));
}

void gueltigeKanaeleBestimmen(Datensatz& d)
{
    // A channel is marked invalid only when its first record holds kFehlwert; channels past the
    // nine flags are not looked at.
    d.KanalGueltig.fill(true);
    if (d.Datensaetze > 0)
        for (std::size_t k = 0; k < d.Werte.size() && k < d.KanalGueltig.size(); ++k)
            if (d.Werte[k][0] == kFehlwert)
                d.KanalGueltig[k] = false;
    d.TAVRO_ValidData = 0;
    if (d.pDaten_Zykluszeit < 5) {
        // Stops at the last channel when none is valid.
        const int grenze = std::min<int>(d.DatenKanalzahl(), int(d.KanalGueltig.size()));
        // Finds the first valid channel's index.
        while (d.TAVRO_ValidData < grenze && !d.KanalGueltig[std::size_t(d.TAVRO_ValidData)])
            ++d.TAVRO_ValidData;
        // With 3 channels and none valid, the loop stops at 3, which becomes 2.
        if (grenze > 0 && d.TAVRO_ValidData == grenze)
            d.TAVRO_ValidData = int16_t(grenze - 1);
        d.TAVRO_AusgabeSignal = d.TAVRO_ValidData;
    }
}

QString ohneEndLeerzeichen(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

// Cyclic data are timed from the start alone. Timed data use the range of their valid stamps, and
// that range always includes the start.
UtcUhr utcUhr(const Datensatz& d)
{
    if (d.Zyklisch)
        return UtcUhr::abStart(d.pDaten_SZ_Startzeit);
    double erstes = d.pDaten_SZ_Startzeit, letztes = d.pDaten_SZ_Startzeit;
    const std::size_t n = std::min(std::size_t(std::max(d.Datensaetze, 0)), d.Zeit.size());
    for (std::size_t i = 0; i < n; ++i)
        if (gueltigesDatum(d.Zeit[i])) {
            erstes = std::min(erstes, d.Zeit[i]);
            letztes = std::max(letztes, d.Zeit[i]);
        }
    return UtcUhr(erstes, letztes);
}

Datensatz ausschnitt(const Datensatz& d, int32_t start, int32_t stop, const std::vector<int>& kanaele)
{
    Datensatz a;
    a.geraeteKanaele = d.geraeteKanaele;
    a.Zyklisch = d.Zyklisch;
    a.pDaten_Zykluszeit = d.pDaten_Zykluszeit;
    a.FileTimebase = d.FileTimebase;
    a.pDaten_SZ_Startzeit = d.pDaten_SZ_Startzeit;
    a.LoggerTypCode = d.LoggerTypCode;
    a.P_LoggerTyp = d.P_LoggerTyp;
    a.LoggerZyklisch = d.LoggerZyklisch;
    a.LoggerZykluszeit = d.LoggerZykluszeit;
    a.TAVRO_ValidData = d.TAVRO_ValidData;
    a.TAVRO_AusgabeSignal = d.TAVRO_AusgabeSignal;
    a.Kommentar = d.Kommentar;
    a.Filename = d.Filename;
    a.Basisadresse = d.Basisadresse;
    std::vector<int> liste = kanaele;
    // An empty choice means channels 1..DatenKanalzahl in order, and the device channels are kept
    // whole.
    if (liste.empty()) {
        for (int k = 1; k <= d.DatenKanalzahl(); ++k)
            liste.push_back(k);
    } else {
        // Value k belongs to device channel k (the text export's columns):
        // the chosen ones go together, and a fast recording's one channel
        // moves with its place.
        a.geraeteKanaele.clear();
        // The valid channel moves to its new place: with choice {3,1} and valid index 0, it
        // becomes 1. If that channel is not chosen, the value stays 0.
        a.TAVRO_ValidData = 0;
        for (std::size_t j = 0; j < liste.size(); ++j) {
            // A number of 0 or less wraps to a huge index and fails the bound checks below.
            const std::size_t k = std::size_t(liste[j] - 1);
            if (k < d.geraeteKanaele.size())
                a.geraeteKanaele.push_back(d.geraeteKanaele[k]);
            if (int(k) == d.TAVRO_ValidData)
                a.TAVRO_ValidData = int16_t(j);
        }
    }
    const int32_t n = std::min<int32_t>(d.Datensaetze, int32_t(d.Zeit.size()));
    // Clamped to 1..n: start 2, stop 4 gives records 2–4, three values copied from index 1. A stop
    // before the start gives 0 records.
    const int32_t von = std::max(start, 1), bis = std::min(stop, n);
    const std::size_t anzahl = bis >= von ? std::size_t(bis - von + 1) : 0;
    a.Zeit.resize(anzahl);
    std::copy_n(d.Zeit.begin() + (von - 1), anzahl, a.Zeit.begin());
    for (std::size_t j = 0; j < liste.size(); ++j) {
        const std::size_t k = std::size_t(liste[j] - 1);
        if (k >= d.datenKanaele.size() || k >= d.Werte.size())
            continue;
        a.datenKanaele.push_back(d.datenKanaele[k]);
        // Only nine flags exist; later slots keep their default true.
        if (k < a.KanalGueltig.size() && j < a.KanalGueltig.size())
            a.KanalGueltig[j] = d.KanalGueltig[k];
        Werteliste w(anzahl);
        std::copy_n(d.Werte[k].begin() + (von - 1), anzahl, w.begin());
        a.Werte.push_back(std::move(w));
    }
    a.Datensaetze = int32_t(anzahl);
    a.Stoppzeit = anzahl > 0 ? a.Zeit.back() : a.pDaten_SZ_Startzeit;
    // The decimals of the whole, as the window shows them.
    a.formateFuer = d.formateFuer == d.Datensaetze ? a.Datensaetze : -1;
    return a;
}

QString seriennummerText(int32_t loggerTypCode)
{
    // Taken as unsigned, so a negative code shows in two's complement: -1 gives FFFFFFFF.
    return QStringLiteral("%1").arg(uint32_t(loggerTypCode), 8, 16, QChar(u'0')).toUpper();
}

double zyklusMillisekunden(const Datensatz& d)
{
    // Cycle 5 with timebase 1 gives 5 × 10² = 500 ms.
    return d.pDaten_Zykluszeit * std::pow(10.0, 3 - d.FileTimebase);
}

} // namespace ardanis
