#pragma once
// The measurement data set of a data window: the logger's channel
// description, the records (time stamp and one value per channel), the
// recording's start, stop and cycle time and the comment. Indices here are
// 0-based; the window's public accessors count from 1.

#include "Datum.h"

#include <QString>
#include <array>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <cstdint>
#include <vector>

namespace ardanis {

struct GeraeteKanal {
    int32_t EinheitCode = 0;
    int32_t MessartCode = 0;
    int32_t Dezimalstellen = 0;
    double AnzeigeMin = 0;
    double AnzeigeMax = 0;
    QString Einheit;
    QString Messart;
};

struct DatenKanal {
    int32_t EinheitCode = 0;
    QString Einheit;
    QString Messart; // at most 40 characters, no trailing blanks
    QString Format = QStringLiteral("0");
};

inline constexpr double kFehlwert = 100000013.0;

// Allocates without zero-filling: the reader writes every element anyway,
// and touching hundreds of megabytes twice costs time.
template <typename T>
struct OhneInitAllokator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = OhneInitAllokator<U>;
    };
    using std::allocator<T>::allocator;
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n);
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
// Large blocks come from huge pages where the system offers them (fewer page
// faults while a big file is read); small ones from the usual heap.
void* grossenBlockHolen(std::size_t bytes);
void grossenBlockFreigeben(void* p, std::size_t bytes);
inline constexpr std::size_t kGrosserBlock = std::size_t(8) << 20;

template <typename T>
T* OhneInitAllokator<T>::allocate(std::size_t n)
{
    if (n * sizeof(T) >= kGrosserBlock)
        return static_cast<T*>(grossenBlockHolen(n * sizeof(T)));
    return std::allocator<T>::allocate(n);
}

template <typename T>
void OhneInitAllokator<T>::deallocate(T* p, std::size_t n)
{
    if (n * sizeof(T) >= kGrosserBlock)
        grossenBlockFreigeben(p, n * sizeof(T));
    else
        std::allocator<T>::deallocate(p, n);
}

using Werteliste = std::vector<double, OhneInitAllokator<double>>;

// The time stamps of a data set. A diagram shares them instead of a copy of
// its own: a list that is shared is copied before its size changes (the
// reader keeps the old one); nothing writes into a shared list in place.
// Copies of a data set copy the list.
class Zeitliste {
public:
    Zeitliste() = default;
    Zeitliste(std::initializer_list<double> werte) : p_(std::make_shared<Werteliste>(werte)) {}
    Zeitliste(const Zeitliste& o) : p_(o.p_ ? std::make_shared<Werteliste>(*o.p_) : nullptr) {}
    Zeitliste& operator=(const Zeitliste& o)
    {
        if (this != &o)
            p_ = o.p_ ? std::make_shared<Werteliste>(*o.p_) : nullptr;
        return *this;
    }
    Zeitliste(Zeitliste&&) noexcept = default;
    Zeitliste& operator=(Zeitliste&&) noexcept = default;

    std::size_t size() const { return p_ ? p_->size() : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return p_ ? p_->capacity() : 0; }
    const double* data() const { return p_ ? p_->data() : nullptr; }
    double* data() { return p_ ? p_->data() : nullptr; }
    double operator[](std::size_t i) const { return (*p_)[i]; }
    double& operator[](std::size_t i) { return (*p_)[i]; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + size(); }
    double* begin() { return data(); }
    double* end() { return data() + size(); }
    double back() const { return p_->back(); }
    void resize(std::size_t n) { eigen().resize(n); }
    // Gives the memory back.
    void freigeben() { p_.reset(); }
    // The list for a reader that keeps it alive (empty for no list).
    std::shared_ptr<const Werteliste> geteilt() const { return p_; }

private:
    Werteliste& eigen()
    {
        if (!p_)
            p_ = std::make_shared<Werteliste>();
        else if (p_.use_count() > 1)
            p_ = std::make_shared<Werteliste>(*p_);
        return *p_;
    }
    std::shared_ptr<Werteliste> p_;
};

struct Datensatz {
    std::vector<GeraeteKanal> geraeteKanaele;
    std::vector<DatenKanal> datenKanaele;

    int32_t Datensaetze = 0;                // N
    Zeitliste Zeit;                // N time stamps (dates)
    std::vector<Werteliste> Werte; // [channel][record]

    bool Zyklisch = false;
    int32_t pDaten_Zykluszeit = 0;
    int32_t FileTimebase = 0;
    double pDaten_SZ_Startzeit = 0;
    double Stoppzeit = 0;
    int32_t LoggerTypCode = 0;
    QString P_LoggerTyp;
    bool LoggerZyklisch = false;
    int32_t LoggerZykluszeit = 0;
    std::array<bool, 9> KanalGueltig {true, true, true, true, true, true, true, true, true};
    int16_t TAVRO_ValidData = 0;
    int16_t TAVRO_AusgabeSignal = 0;
    QString Kommentar;
    QString Filename;
    int16_t Basisadresse = 0;

    // The record count the channels' number formats were worked out for.
    int32_t formateFuer = -1;

    int16_t DatenKanalzahl() const { return int16_t(datenKanaele.size()); }
    int32_t GeraeteKanalzahl() const { return int32_t(geraeteKanaele.size()); }
    // Bytes held by the time stamps and values.
    std::size_t arrayBytes() const;
};

// Number format of each data channel from the decimals its values need
// ("0" to "0.0000").
void DezimalFormatErmitteln(Datensatz& d);
// The same, unless the formats are those of the present records already.
void formateSichern(Datensatz& d);
QString dezimalFormat(const Werteliste& werte);
// The decimals (0 to 4) values need; the format of so many decimals. The
// decimals of a whole are the largest of its parts'.
int dezimalStellen(const double* anfang, const double* ende);
QString dezimalFormat(int stellen);
// Decimal places of such a format.
int nachkommastellen(const QString& format);

// Time stamp of record i (0-based) of cyclic data.
double zyklischerZeitstempel(double start, int32_t zykluszeit, int32_t timebase, int64_t i);
// The same with the start in seconds and 10^timebase worked out once (for
// loops over many records; the result is the same to the bit).
inline double zyklusZeit(double startSekunden, int64_t i, int32_t zykluszeit, double zeitTeiler)
{
    return (startSekunden + double(i) * double(zykluszeit) / zeitTeiler) / 86400.0;
}

// Records `start`..`stop` (from 1) and channels `kanaele` (from 1, in that
// order; empty for all) of `d`, for an export of part of it. Chosen channels
// take their device channels with them; the start and the comment stay; the
// stop is the last record's.
Datensatz ausschnitt(const Datensatz& d, int32_t start, int32_t stop, const std::vector<int>& kanaele);

// An adapter's serial number as the program shows it: the eight hex digits
// of its type code, upper case.
QString seriennummerText(int32_t loggerTypCode);
// The cycle of cyclic records in milliseconds.
double zyklusMillisekunden(const Datensatz& d);

// The data set's times as instants (UtcUhr): cyclic records from their
// start on, timed ones on the wall clock over the range of their valid
// times and the start.
UtcUhr utcUhr(const Datensatz& d);

// KanalGueltig from record 1 and, for fast recordings, TAVRO_ValidData and
// TAVRO_AusgabeSignal.
void gueltigeKanaeleBestimmen(Datensatz& d);

// Nearest whole number, halves to even (std::nearbyint in the default
// rounding mode), without a library call.
inline double naechsteGanze(double x)
{
    constexpr double grenze = 4503599627370496.0; // 2^52: from here on every double is whole
    const double a = x < 0 ? -x : x;
    if (!(a < grenze))
        return x;
    const double r = (a + grenze) - grenze;
    return x < 0 ? -r : r;
}

// Rounds to 6 decimals, halves to even; values too large for that keep all digits.
inline double aufSechsStellen(double v)
{
    const double a = v < 0 ? -v : v;
    if (!(a < 1e15))
        return v;
    return naechsteGanze(v * 1e6) / 1e6;
}

// The comment without trailing blanks (line breaks stay).
QString ohneEndLeerzeichen(const QString& text);

} // namespace ardanis
