/*
 * Turns request and answer records into fixed little-endian frames and checks received bytes
 * against those layouts. Each frame is a start byte, the fields, and a CRC-8 over the fields only.
 * The check functions report Ungueltig, MehrNoetig or Rahmen, and the header's Scanner uses that
 * to drop one byte, wait for more, or take a whole frame.
 */
#include "Protokoll.h"

#include <bit>
#include <cstring>

namespace ardanis::bus {

namespace {

template <typename T>
void schreibeLE(std::uint8_t* ziel, T wert)
{
    using U = std::make_unsigned_t<T>;
    // Copying into the unsigned twin keeps the shifts free of sign fill, and byte 0 gets the
    // lowest byte on any host; for example int16_t -2 becomes FE FF.
    U u;
    std::memcpy(&u, &wert, sizeof u);
    for (std::size_t i = 0; i < sizeof u; ++i)
        ziel[i] = std::uint8_t(u >> (8 * i));
}

template <typename T>
T leseLE(const std::uint8_t* quelle)
{
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof u; ++i)
        u |= U(quelle[i]) << (8 * i);
    T wert;
    std::memcpy(&wert, &u, sizeof u);
    return wert;
}

void schreibeDouble(std::uint8_t* ziel, double w)
{
    // A double travels as its raw 8-byte bit pattern through the same little-endian writer.
    schreibeLE<std::int64_t>(ziel, std::bit_cast<std::int64_t>(w));
}

double leseDouble(const std::uint8_t* quelle)
{
    return std::bit_cast<double>(leseLE<std::int64_t>(quelle));
}

} // namespace

std::uint8_t pruefbyte(std::span<const std::uint8_t> daten)
{
    std::uint8_t crc = 0;
    for (std::uint8_t b : daten) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? std::uint8_t((crc << 1) ^ 0x07) : std::uint8_t(crc << 1);
    }
    return crc;
}

std::array<std::uint8_t, kAnfrageLaenge> kodieren(const Anfrage& a)
{
    std::array<std::uint8_t, kAnfrageLaenge> r {};
    // Request layout: address at 1, function at 3, flags at 5, value at 7, number at 15, and the
    // check byte at 19 over bytes 1..18.
    r[0] = kAnfrageStart;
    schreibeLE<int16_t>(&r[1], a.adresse);
    schreibeLE<int16_t>(&r[3], a.funktion);
    schreibeLE<int16_t>(&r[5], a.flags);
    schreibeDouble(&r[7], a.wert);
    schreibeLE<int32_t>(&r[15], a.nummer);
    r[19] = pruefbyte(std::span(r).subspan(1, 18));
    return r;
}

std::array<std::uint8_t, kAntwortLaenge> kodieren(const Antwort& a)
{
    std::array<std::uint8_t, kAntwortLaenge> r {};
    // Answers insert the result at 5, so every later field sits two bytes further on and the check
    // byte moves to 21.
    r[0] = kAntwortStart;
    schreibeLE<int16_t>(&r[1], a.adresse);
    schreibeLE<int16_t>(&r[3], a.funktion);
    schreibeLE<int16_t>(&r[5], a.ergebnis);
    schreibeLE<int16_t>(&r[7], a.flags);
    schreibeDouble(&r[9], a.wert);
    schreibeLE<int32_t>(&r[17], a.nummer);
    r[21] = pruefbyte(std::span(r).subspan(1, 20));
    return r;
}

Fund pruefeAnfrage(std::span<const std::uint8_t> p, Anfrage* e)
{
    if (p.empty())
        return Fund::MehrNoetig;
    // The start byte is tested before the length, so a short buffer with a wrong first byte is
    // rejected at once rather than waited on.
    if (p[0] != kAnfrageStart)
        return Fund::Ungueltig;
    if (p.size() < kAnfrageLaenge)
        return Fund::MehrNoetig;
    if (pruefbyte(p.subspan(1, 18)) != p[19])
        return Fund::Ungueltig;
    if (e) {
        e->adresse = leseLE<int16_t>(&p[1]);
        e->funktion = leseLE<int16_t>(&p[3]);
        e->flags = leseLE<int16_t>(&p[5]);
        e->wert = leseDouble(&p[7]);
        e->nummer = leseLE<int32_t>(&p[15]);
    }
    return Fund::Rahmen;
}

Fund pruefeAntwort(std::span<const std::uint8_t> p, Antwort* e)
{
    if (p.empty())
        return Fund::MehrNoetig;
    if (p[0] != kAntwortStart)
        return Fund::Ungueltig;
    if (p.size() < kAntwortLaenge)
        return Fund::MehrNoetig;
    if (pruefbyte(p.subspan(1, 20)) != p[21])
        return Fund::Ungueltig;
    if (e) {
        e->adresse = leseLE<int16_t>(&p[1]);
        e->funktion = leseLE<int16_t>(&p[3]);
        e->ergebnis = leseLE<int16_t>(&p[5]);
        e->flags = leseLE<int16_t>(&p[7]);
        e->wert = leseDouble(&p[9]);
        e->nummer = leseLE<int32_t>(&p[17]);
    }
    return Fund::Rahmen;
}

} // namespace ardanis::bus
