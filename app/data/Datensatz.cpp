#include "Datensatz.h"

#include <cmath>
#include <new>
#include <sys/mman.h>

namespace ardanis {

namespace {
constexpr std::size_t kSeite = std::size_t(2) << 20;
std::size_t aufgerundet(std::size_t bytes)
{
    return (bytes + kSeite - 1) / kSeite * kSeite;
}
} // namespace

void* grossenBlockHolen(std::size_t bytes)
{
    void* p = ::mmap(nullptr, aufgerundet(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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
    std::size_t n = Zeit.capacity() * sizeof(double);
    for (const auto& w : Werte)
        n += w.capacity() * sizeof(double);
    return n;
}

QString dezimalFormat(const Werteliste& werte)
{
    int d = 0;
    for (double w : werte) {
        const float v = float(aufSechsStellen(w));
        if (v == std::trunc(v))
            continue;
        for (int n = 1; n <= 4; ++n) {
            const float f = float(std::pow(10.0f, float(n)));
            const float gerundet = std::nearbyint(v * f) / f;
            if (gerundet == v) {
                d = std::max(d, n);
                break;
            }
        }
        if (d == 4)
            break; // cannot grow further
    }
    static const char* formate[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
    return QString::fromLatin1(formate[d]);
}

void DezimalFormatErmitteln(Datensatz& d)
{
    for (std::size_t k = 0; k < d.datenKanaele.size(); ++k)
        d.datenKanaele[k].Format = (d.Datensaetze == 0 || k >= d.Werte.size()) ? QStringLiteral("0") : dezimalFormat(d.Werte[k]);
}

double zyklischerZeitstempel(double start, int32_t zykluszeit, int32_t timebase, int64_t i)
{
    return (start * 86400.0 + double(i) * double(zykluszeit) / std::pow(10.0, timebase)) / 86400.0;
}

void gueltigeKanaeleBestimmen(Datensatz& d)
{
    d.KanalGueltig.fill(true);
    if (d.Datensaetze > 0)
        for (std::size_t k = 0; k < d.Werte.size() && k < d.KanalGueltig.size(); ++k)
            if (d.Werte[k][0] == kFehlwert)
                d.KanalGueltig[k] = false;
    d.TAVRO_ValidData = 0;
    if (d.pDaten_Zykluszeit < 5) {
        // Stops at the last channel when none is valid.
        const int grenze = std::min<int>(d.DatenKanalzahl(), int(d.KanalGueltig.size()));
        while (d.TAVRO_ValidData < grenze && !d.KanalGueltig[std::size_t(d.TAVRO_ValidData)])
            ++d.TAVRO_ValidData;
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

} // namespace ardanis
