/*
 * Builds the HDF5 export as a file held in memory, then writes that file's bytes to the device.
 * The order is: a time dataset, then for each channel a value dataset and a marker dataset, then
 * the file attributes, a flush, and a copy of the file image. Every HDF5 handle is held in an Hid,
 * so each early return releases it. The first failure stops the chain through ok and maps to an
 * error number: KeinSpeicher for HDF5 failures, GeraeteFehler for device writes, Typenkonflikt for
 * arrays shorter than the counts.
 */
#include "HdfExport.h"

#include "Datum.h"
#include "LaufzeitFehler.h"
#include "Sonderwert.h"

#include <hdf5.h>

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ardanis {

namespace {

// Closes an HDF5 handle of any kind when it goes.
struct Hid {
    hid_t id = H5I_INVALID_HID;
    explicit Hid(hid_t i) : id(i) {}
    ~Hid()
    {
        // Negative ids come from failed creates and hold nothing to release.
        if (id >= 0)
            H5Idec_ref(id);
    }
    // Not copyable, so each handle's reference is dropped exactly once.
    Hid(const Hid&) = delete;
    Hid& operator=(const Hid&) = delete;
    // Converts implicitly, so an Hid can be passed straight to HDF5 calls.
    operator hid_t() const { return id; }
    bool ok() const { return id >= 0; }
};

// Records a chunk holds: 64 Ki values, 512 KiB of doubles.
constexpr hsize_t kChunk = 65536;

bool textAttribut(hid_t ziel, const char* name, const QString& wert)
{
    // The UTF-8 bytes must outlive H5Awrite, which reads through the pointer.
    const QByteArray utf8 = wert.toUtf8();
    Hid typ(H5Tcopy(H5T_C_S1));
    if (!typ.ok() || H5Tset_size(typ, H5T_VARIABLE) < 0 || H5Tset_cset(typ, H5T_CSET_UTF8) < 0)
        return false;
    Hid raum(H5Screate(H5S_SCALAR));
    // If the space failed, this create fails as well, and attr.ok() reports it.
    Hid attr(H5Acreate2(ziel, name, typ, raum, H5P_DEFAULT, H5P_DEFAULT));
    const char* text = utf8.constData();
    // For a variable-length string type, the write takes the address of the char pointer, not the
    // characters.
    return attr.ok() && H5Awrite(attr, typ, &text) >= 0;
}

template <typename T>
bool zahlAttribut(hid_t ziel, const char* name, hid_t typ, T wert)
{
    Hid raum(H5Screate(H5S_SCALAR));
    Hid attr(H5Acreate2(ziel, name, typ, raum, H5P_DEFAULT, H5P_DEFAULT));
    // T must have the size of typ, as in int32_t with H5T_STD_I32LE.
    return attr.ok() && H5Awrite(attr, typ, &wert) >= 0;
}

// A one-dimensional dataset of `n` values, chunked and compressed when
// there is something to compress.
hid_t datensatzAnlegen(hid_t datei, const char* name, hid_t typ, hsize_t n)
{
    Hid raum(H5Screate_simple(1, &n, nullptr));
    Hid eigenschaften(H5Pcreate(H5P_DATASET_CREATE));
    if (!raum.ok() || !eigenschaften.ok())
        return H5I_INVALID_HID;
    // An empty dataset gets no chunking, since chunk sizes must be positive.
    if (n > 0) {
        // 1,000 records give one chunk of 1,000; 200,000 give chunks of 65,536, the last one
        // partly filled. Shuffle before deflate level 1 groups the bytes of the doubles, which
        // helps compression.
        const hsize_t chunk = std::min(n, kChunk);
        if (H5Pset_chunk(eigenschaften, 1, &chunk) < 0 || H5Pset_shuffle(eigenschaften) < 0 || H5Pset_deflate(eigenschaften, 1) < 0)
            return H5I_INVALID_HID;
    }
    // The caller takes ownership of the returned id; the space and property list are released
    // here.
    return H5Dcreate2(datei, name, typ, raum, H5P_DEFAULT, eigenschaften, H5P_DEFAULT);
}

bool schreiben(hid_t datensatz, hid_t typ, const void* werte)
{
    return H5Dwrite(datensatz, typ, H5S_ALL, H5S_ALL, H5P_DEFAULT, werte) >= 0;
}

// The start as ISO 8601 with its offset: on the local clock as recorded, or
// as an instant on the display zone's clock.
QString isoMitZone(double datum, const UtcUhr& uhr, const Anzeigezone& zone)
{
    const QDateTime t = dateTimeAusDatum(datum);
    // A start that gives no valid date yields an empty attribute.
    if (!t.isValid())
        return {};
    if (zone.lokal())
        return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs);
    const int64_t us = uhr.us1970(datum);
    // Microseconds become milliseconds, half rounded up: 1,234,567 µs gives 1,235 ms.
    return QDateTime::fromMSecsSinceEpoch((us + 500) / 1000, zone.zone()).toString(Qt::ISODateWithMs);
}

} // namespace

bool istHdfEndung(const QString& pfad)
{
    const QString endung = QFileInfo(pfad).suffix().toLower();
    // The suffix is lowercased, so "DATA.H5" matches.
    return endung == QStringLiteral("h5") || endung == QStringLiteral("hdf5") || endung == QStringLiteral("he5");
}

int hdfExportieren(const Datensatz& d, const HdfKontext& k, QIODevice& ziel)
{
    // The library's own error printing is not ours; failures come back as
    // return values.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const std::size_t n = std::size_t(std::max(d.Datensaetze, 0));
    const std::size_t K = d.datenKanaele.size();
    if (d.Zeit.size() < n || d.Werte.size() < K)
        return fehler::Typenkonflikt;

    // The file in memory, under a name of its own in this process.
    static QAtomicInt zaehler;
    // The counter gives each export in the process a distinct file name.
    const QByteArray name = "ardanis-export-" + QByteArray::number(zaehler.fetchAndAddRelaxed(1)) + ".h5";
    Hid zugriff(H5Pcreate(H5P_FILE_ACCESS));
    // Memory grows in 64 MiB steps; with no backing store the file never touches disk.
    if (!zugriff.ok() || H5Pset_fapl_core(zugriff, 64 << 20, 0) < 0)
        return fehler::KeinSpeicher;
    Hid datei(H5Fcreate(name.constData(), H5F_ACC_TRUNC, H5P_DEFAULT, zugriff));
    if (!datei.ok())
        return fehler::KeinSpeicher;
    bool ok = true;

    // Times: seconds since 1970 UTC; a record without a valid time is NaN.
    const UtcUhr uhr = utcUhr(d);
    {
        std::vector<double> t(n);
        if (n > 0) {
            for (std::size_t i = 0; i < n; ++i)
                t[i] = gueltigesDatum(d.Zeit[i]) ? double(uhr.us1970(d.Zeit[i])) / 1e6 : std::numeric_limits<double>::quiet_NaN();
        }
        Hid zeit(datensatzAnlegen(datei, "time", H5T_IEEE_F64LE, n));
        ok = zeit.ok() && schreiben(zeit, H5T_NATIVE_DOUBLE, t.data())
             && textAttribut(zeit, "units", QStringLiteral("seconds since 1970-01-01T00:00:00Z"));
    }
    // Channels and their markers.
    std::vector<double> werte(n);
    std::vector<int64_t> marken(n);
    for (std::size_t c = 0; ok && c < K; ++c) {
        const DatenKanal& kanal = d.datenKanaele[c];
        const Werteliste& quelle = d.Werte[c];
        int64_t anzahlMarken = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // A channel shorter than n is padded with kFehlwert, which then goes through the same
            // special-value test.
            const double w = i < quelle.size() ? quelle[i] : kFehlwert;
            const bool s = istSonderwert(w);
            werte[i] = s ? std::numeric_limits<double>::quiet_NaN() : w;
            // The marker holds the special value's code rounded to an integer, capped below the
            // int64 maximum so the rounding cannot overflow.
            marken[i] = s ? int64_t(std::llround(std::min(w, 9.2e18))) : 0;
            anzahlMarken += s;
        }
        const QByteArray kanalName = "channel_" + QByteArray::number(qulonglong(c + 1));
        const QByteArray markenName = "marker_" + QByteArray::number(qulonglong(c + 1));
        Hid kanalDaten(datensatzAnlegen(datei, kanalName.constData(), H5T_IEEE_F64LE, n));
        // Format "0.00" gives decimals 2, and channel_3's markers attribute names marker_3.
        ok = kanalDaten.ok() && schreiben(kanalDaten, H5T_NATIVE_DOUBLE, werte.data())
             && textAttribut(kanalDaten, "unit", kanal.Einheit) && textAttribut(kanalDaten, "kind", kanal.Messart)
             && zahlAttribut(kanalDaten, "decimals", H5T_STD_I32LE, int32_t(nachkommastellen(kanal.Format)))
             && textAttribut(kanalDaten, "markers", QString::fromLatin1(markenName));
        // The marker dataset is created only if its channel succeeded.
        Hid markenDaten(ok ? datensatzAnlegen(datei, markenName.constData(), H5T_STD_I64LE, n) : H5I_INVALID_HID);
        ok = ok && markenDaten.ok() && schreiben(markenDaten, H5T_NATIVE_INT64, marken.data())
             && zahlAttribut(markenDaten, "count", H5T_STD_I64LE, anzahlMarken);
    }
    // What the data are.
    if (ok) {
        ok = textAttribut(datei, "adapter", d.P_LoggerTyp)
             && textAttribut(datei, "serial_number", seriennummerText(d.LoggerTypCode))
             && zahlAttribut(datei, "cycle_time_ms", H5T_IEEE_F64LE, d.Zyklisch ? zyklusMillisekunden(d) : std::numeric_limits<double>::quiet_NaN())
             && textAttribut(datei, "records_kind", d.Zyklisch ? QStringLiteral("cyclic") : QStringLiteral("timed"))
             && textAttribut(datei, "start_time", isoMitZone(d.pDaten_SZ_Startzeit, uhr, k.zone))
             && textAttribut(datei, "time_zone", k.zone.name())
             && zahlAttribut(datei, "records", H5T_STD_I64LE, int64_t(n))
             && zahlAttribut(datei, "channels", H5T_STD_I32LE, int32_t(K))
             && textAttribut(datei, "comment", d.Kommentar) && textAttribut(datei, "source", k.quelle)
             && textAttribut(datei, "program", k.produkt);
    }
    // The flush puts everything into the in-memory image before it is copied out.
    if (!ok || H5Fflush(datei, H5F_SCOPE_GLOBAL) < 0)
        return fehler::KeinSpeicher;
    // The image of the file, written out.
    const ssize_t groesse = H5Fget_file_image(datei, nullptr, 0);
    if (groesse < 0)
        return fehler::KeinSpeicher;
    QByteArray bild(qsizetype(groesse), Qt::Uninitialized);
    if (H5Fget_file_image(datei, bild.data(), std::size_t(groesse)) != groesse)
        return fehler::KeinSpeicher;
    for (qsizetype bei = 0; bei < bild.size();) {
        // Writes at most 1 MiB per call and continues after short writes, as a pipe may take less.
        // A result of 0 or less ends with GeraeteFehler.
        const qint64 geschrieben = ziel.write(bild.constData() + bei, std::min<qsizetype>(bild.size() - bei, 1 << 20));
        if (geschrieben <= 0)
            return fehler::GeraeteFehler;
        bei += geschrieben;
    }
    return 0;
}

} // namespace ardanis
