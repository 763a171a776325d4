/*
 * Converts between values and fast-link value words and frames. A word holds a 5-bit decimals code
 * e in its top bits and a 27-bit field r below it. Fields below kSonderBasis carry offset
 * two's-complement measurements; fields from kSonderBasis up carry special codes. wertKodieren and
 * sonderKodieren build words, rahmen wraps a word in two checked 3-byte groups, and wortDekodieren
 * reverses the word encoding. checksumme is a separate weighted sum over text.
 */
#include "LinkFormat.h"

#include <cmath>

namespace ardanis::link {

namespace {

constexpr std::uint32_t kSonderBasis = 133554432;
constexpr int32_t kVersatz = 33554432; // 2^25
constexpr std::uint32_t kFeld = 1u << 27;

double zehnHoch(int k)
{
    // Decimals 0 to 5 come from the table; any other k, including negative ones from decoding,
    // goes through pow.
    static const double tabelle[] = {1, 10, 100, 1000, 10000, 100000};
    if (k >= 0 && k <= 5)
        return tabelle[k];
    return std::pow(10.0, k);
}

// Index s of a special code, or -1.
int sonderIndex(double code)
{
    // Only whole offsets 0, 1 and 10 to 19 are accepted: the 12 codes. Offset d maps to index
    // 16352 + d, which wortDekodieren maps back.
    const double d = code - 100000000.0;
    if (d == 0 || d == 1)
        return 16352 + int(d);
    if (d >= 10 && d <= 19 && d == std::floor(d))
        return 16352 + int(d);
    return -1;
}

} // namespace

namespace {

// CRC-8 (polynomial 0x07) of one byte from a zero register.
constexpr std::array<std::uint8_t, 256> crcTabelle()
{
    std::array<std::uint8_t, 256> t {};
    for (int n = 0; n < 256; ++n) {
        std::uint8_t c = std::uint8_t(n);
        for (int i = 0; i < 8; ++i)
            c = (c & 0x80) ? std::uint8_t((c << 1) ^ 0x07) : std::uint8_t(c << 1);
        t[std::size_t(n)] = c;
    }
    return t;
}

constexpr std::array<std::uint8_t, 256> kCrc = crcTabelle();

} // namespace

std::uint8_t crc(std::uint8_t a, std::uint8_t b)
{
    // kCrc[n] is the CRC of the single byte n from a zero register, so looking up a, XORing b and
    // looking up again gives the CRC over both bytes; the result is then inverted.
    return std::uint8_t(kCrc[std::size_t(kCrc[a] ^ b)] ^ 0xFF);
}

int16_t wortDekodieren(std::uint32_t wort, double* wert, int32_t* dezimalen)
{
    const int e = int(wort >> 27);
    const int k = e - 15;
    *dezimalen = k;
    const std::uint32_t r = wort & (kFeld - 1);
    if (r < kSonderBasis) {
        int32_t n = int32_t(r);
        // Bit 26 is the sign of the 27-bit field, and the offset is added afterwards. Example:
        // e=16 and r=100663311 give n = r - 2^27 + 2^25 = 15, and with k=1 the value is 1.5.
        if (r & (1u << 26))
            n -= int32_t(kFeld);
        n += kVersatz;
        *wert = double(n) / zehnHoch(k);
        return ergebnis::Ok;
    }
    const std::uint32_t s = r - kSonderBasis;
    if (s == 16352 || s == 16353 || (s >= 16362 && s <= 16371)) {
        *wert = 100000000.0 + double(s - 16352);
        return ergebnis::Sonderwert;
    }
    *wert = double(s) / zehnHoch(k);
    return ergebnis::UnbekannterSonderwert;
}

bool wertKodieren(double wert, int k, std::uint32_t* wort)
{
    if (k < 0 || k > 5 || !std::isfinite(wert))
        return false;
    const double skaliert = std::nearbyint(wert * zehnHoch(k));
    if (skaliert < -double(kVersatz) || skaliert > 100663295.0)
        return false;
    const int64_t n = int64_t(skaliert) - kVersatz;
    // Negative n wraps into the upper half of the 27-bit field. Example: 1.5 with k=1 gives
    // skaliert 15, n = 15 - 2^25 and r = 100663311.
    const std::uint32_t r = n < 0 ? std::uint32_t(n + int64_t(kFeld)) : std::uint32_t(n);
    if (r >= kSonderBasis)
        return false; // would read as a special code
    *wort = (std::uint32_t(k + 15) << 27) | r;
    return true;
}

bool sonderKodieren(double code, std::uint32_t* wort)
{
    const int s = sonderIndex(code);
    if (s < 0)
        return false;
    *wort = (15u << 27) | (kSonderBasis + std::uint32_t(s));
    return true;
}

std::array<std::uint8_t, 6> rahmen(std::uint32_t wort)
{
    std::array<std::uint8_t, 6> r {};
    // The high byte of each group travels inverted; each check byte covers the bytes as sent.
    const std::uint8_t h0 = std::uint8_t(~(wort >> 24));
    const std::uint8_t l0 = std::uint8_t(wort >> 16);
    const std::uint8_t h1 = std::uint8_t(~(wort >> 8));
    const std::uint8_t l1 = std::uint8_t(wort);
    r = {h0, l0, crc(h0, l0), h1, l1, crc(h1, l1)};
    return r;
}

std::array<std::uint8_t, 30> erweiterterRahmen(const std::array<std::uint32_t, 4>& worte)
{
    std::array<std::uint8_t, 30> r {};
    std::uint32_t marker = 0;
    // The marker frame fills bytes 0 to 5, and the four value frames follow at 6, 12, 18 and 24.
    sonderKodieren(kMarkerErweitert, &marker);
    const auto kopf = rahmen(marker);
    std::copy(kopf.begin(), kopf.end(), r.begin());
    for (std::size_t i = 0; i < 4; ++i) {
        const auto teil = rahmen(worte[i]);
        std::copy(teil.begin(), teil.end(), r.begin() + 6 + 6 * std::ptrdiff_t(i));
    }
    return r;
}

std::uint32_t wortAus(const std::uint8_t* a, const std::uint8_t* b)
{
    // Group A gives the upper 16 bits and group B the lower; the H bytes must already be inverted
    // back by the caller.
    return (std::uint32_t(a[0]) << 24) | (std::uint32_t(a[1]) << 16) | (std::uint32_t(b[0]) << 8) | std::uint32_t(b[1]);
}

int64_t checksumme(const char* text, int32_t laenge)
{
    if (!text || laenge <= 0)
        return 0;
    const auto zeilenende = [&](int32_t ab) -> int32_t {
        for (int32_t i = ab; i + 1 < laenge; ++i)
            if (text[i] == '\r' && text[i + 1] == '\n')
                return i;
        return -1;
    };
    int32_t start = 0;
    // Summing starts after the second CRLF, after the only one if just one exists, or at the first
    // byte when there is none.
    if (const int32_t i = zeilenende(0); i >= 0) {
        start = i + 2;
        if (const int32_t j = zeilenende(start); j >= 0)
            start = j + 2;
    }
    double w = 0, summe = 0;
    for (int32_t p = start; p < laenge; ++p) {
        // The weight runs 1 to 50 and then restarts at 1; bytes count as signed. Example: "AB"
        // gives 65*1 + 66*2 = 197.
        w = (w + 1 > 50) ? 1 : w + 1;
        const double t = summe + double(static_cast<signed char>(text[p])) * w;
        // The sum is reduced by 100000 once whenever a step takes it above 99999.
        summe = t > 99999 ? t - 100000 : t;
    }
    return int64_t(summe);
}

} // namespace ardanis::link
