/*
 * Reads and writes the binary data file, and builds the data set of a running recording. The file
 * has a fixed header of kKopf bytes with fields at fixed offsets, then N records of 8-byte doubles
 * (a time stamp followed by K channel values, or K values alone when the recording is cyclic),
 * then the comment. umdLesen guards the reader against allocation failure. The reader validates
 * the header, sizes all arrays once and fills them block by block, for large files on two threads.
 * umdSchreiben writes the same layout through umdKopf. aufnahmeAnhaengen grows a data set batch by
 * batch, and aufnahmeAbschliessen finishes it.
 */
#include "UmdDatei.h"

#include "Ausgabedatei.h"
#include "Datum.h"
#include "LaufzeitFehler.h"
#include "Pfade.h"

#include <new>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>
#include <cstring>
#include <thread>

namespace ardanis {

namespace {

// What follows from the records: the stop time and, for cyclic data, which
// channels hold values.
void stoppUndKanaele(Datensatz& d)
{
    // The stop time is the last time stamp, or the start time when there are no records.
    d.Stoppzeit = d.Datensaetze > 0 && !d.Zeit.empty() ? d.Zeit.back() : d.pDaten_SZ_Startzeit;
    if (d.Zyklisch)
        gueltigeKanaeleBestimmen(d);
}

constexpr qint64 kKopf = kOffsetDaten;
// Reader and writer both move records in blocks of about this many bytes.
constexpr qint64 kBlock = 1 << 20; // bytes read or written at a time

template <typename T>
T lese(const QByteArray& b, qint64 offset)
{
    T w {};
    // memcpy allows reads at unaligned offsets such as 99 or 999.
    std::memcpy(&w, b.constData() + offset, sizeof w); // little-endian host
    return w;
}

template <typename T>
void schreibe(QByteArray& b, qint64 offset, T w)
{
    std::memcpy(b.data() + offset, &w, sizeof w);
}

// Only these four Qt errors have their own numbers. Every other error returns the caller's
// fallback.
int fehlerVon(QFileDevice::FileError e, int sonst)
{
    switch (e) {
    case QFileDevice::OpenError: return fehler::PfadZugriffsFehler;
    case QFileDevice::PermissionsError: return fehler::ZugriffVerweigert;
    case QFileDevice::ResourceError: return fehler::DatentraegerVoll;
    case QFileDevice::WriteError: return fehler::GeraeteFehler;
    default: return sonst;
    }
}

QString name(const std::function<QString(int32_t)>& f, int32_t code)
{
    // Without a lookup function a code gets an empty name.
    return f ? f(code) : QString();
}

} // namespace

namespace {
UmdLesen lesen(const QString& pfad, Datensatz& ziel, const UmdOptionen& o);
}

UmdLesen umdLesen(const QString& pfad, Datensatz& ziel, const UmdOptionen& o)
{
    // A file may claim more records than fit into memory: that is the
    // run-time error for memory, not the end of the program.
    try {
        // bad_alloc usually comes from sizing arrays to the record count in the header.
        return lesen(pfad, ziel, o);
    } catch (const std::bad_alloc&) {
        // The target is reset to an empty data set so no half-filled arrays remain.
        ziel = Datensatz {};
        return {UmdLesen::Ergebnis::Fehler, fehler::KeinSpeicher};
    }
}

namespace {

UmdLesen lesen(const QString& pfad, Datensatz& ziel, const UmdOptionen& o)
{
    UmdLesen e;
    QFile f(pfad);
    if (!f.exists()) {
        e.fehler = fehler::DateiNichtGefunden;
        return e;
    }
    // Only a regular file: a FIFO or a device would block or never end.
    if (!regulaereDatei(pfad)) {
        e.fehler = fehler::PfadZugriffsFehler;
        return e;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        e.fehler = fehlerVon(f.error(), fehler::PfadZugriffsFehler);
        return e;
    }
    const qint64 groesse = f.size();
    // A file shorter than the header is read whole. Each later check compares offsets against
    // kopf.size().
    const QByteArray kopf = f.read(std::min<qint64>(groesse, kKopf));

    // The length-prefixed format text.
    const int textLaenge = int(sizeof kFormatText) - 1;
    // A valid file starts with an int16 length equal to the format text's length, followed by that
    // text at offset 2.
    if (kopf.size() < 2 + textLaenge || lese<int16_t>(kopf, 0) != textLaenge
        || std::memcmp(kopf.constData() + 2, kFormatText, std::size_t(textLaenge)) != 0) {
        // The time base is read together with the format text.
        if (kopf.size() >= 50)
            ziel.FileTimebase = lese<int32_t>(kopf, 46);
        e.ergebnis = UmdLesen::Ergebnis::Unbekannt;
        return e;
    }
    Datensatz d;
    // Fixed fields up to the start time must be there.
    if (kopf.size() < kOffsetStartzeit) {
        if (kopf.size() >= 50)
            ziel.FileTimebase = lese<int32_t>(kopf, 46);
        e.fehler = fehler::EingabeHinterDateiende;
        return e;
    }
    // Fields at fixed header offsets. D and K are the device and data channel counts, and N is the
    // record count.
    d.FileTimebase = lese<int32_t>(kopf, 46);
    const int32_t kommentarPosition = lese<int32_t>(kopf, 99);
    const int32_t kommentarLaenge = lese<int32_t>(kopf, 103);
    const int32_t D = lese<int32_t>(kopf, 999);
    d.LoggerTypCode = lese<int32_t>(kopf, 1003);
    const int16_t K = lese<int16_t>(kopf, 1999);
    int32_t N = lese<int32_t>(kopf, 2003);
    d.Zyklisch = lese<int16_t>(kopf, 2007) != 0;
    d.pDaten_Zykluszeit = lese<int32_t>(kopf, 2011);

    // Counts outside the layout, or records the file cannot hold, are not a
    // data file of this format.
    // Cyclic records without channels would be N time stamps that no byte
    // of the file backs: refused like other impossible counts.
    if (D < 0 || D > kMaxGeraeteKanaele || K < 0 || K > kMaxDatenKanaele || N < 0 || (d.Zyklisch && K == 0 && N > 0)) {
        ziel.FileTimebase = d.FileTimebase;
        e.ergebnis = UmdLesen::Ergebnis::Unbekannt;
        return e;
    }
    // Cyclic files store no time stamps, because the times follow from the start time and the
    // cycle time. Other files store one time stamp in front of the K values.
    const qint64 werteProSatz = d.Zyklisch ? K : K + 1;
    // A recording that never ended: no comment follows its records and its
    // header counts fewer of them than the file holds (the count is written
    // when the recording ends). Its whole records are read, a cut last one
    // is left out; it is an interrupted recording, not damage.
    if (kommentarPosition == 0 && kommentarLaenge == 0 && werteProSatz > 0 && groesse > kKopf) {
        // Example: non-cyclic with K = 3 gives 32 bytes per record. With 100 data bytes after the
        // header, 3 whole records are read, the 4 remaining bytes are left out, and a stored N of
        // 1 becomes 3.
        const qint64 ganze = (groesse - kKopf) / (werteProSatz * 8);
        if (ganze > N && ganze <= INT32_MAX) {
            N = int32_t(ganze);
            e.unterbrocheneAufnahme = true;
        }
    }
    const qint64 datenBytes = qint64(N) * werteProSatz * 8;
    // Records require the full header and enough bytes behind it for all N records.
    if (N > 0 && (kopf.size() < kKopf || groesse - kKopf < datenBytes)) {
        e.fehler = fehler::EingabeHinterDateiende;
        return e;
    }

    d.P_LoggerTyp = name(o.typName, d.LoggerTypCode);
    d.geraeteKanaele.resize(std::size_t(D));
    for (int i = 0; i < D; ++i) {
        // Each device channel occupies 30 bytes starting at 1099: unit code, measurement type code
        // and decimals as int32, then the display minimum and maximum as doubles.
        const qint64 p = 1099 + 30 * i;
        GeraeteKanal& g = d.geraeteKanaele[std::size_t(i)];
        g.EinheitCode = lese<int32_t>(kopf, p);
        g.MessartCode = lese<int32_t>(kopf, p + 4);
        g.Dezimalstellen = lese<int32_t>(kopf, p + 8);
        g.AnzeigeMin = lese<double>(kopf, p + 12);
        g.AnzeigeMax = lese<double>(kopf, p + 20);
        g.Einheit = name(o.einheitName, g.EinheitCode);
        g.Messart = name(o.messartName, g.MessartCode);
    }
    d.LoggerZyklisch = d.Zyklisch;
    d.LoggerZykluszeit = d.pDaten_Zykluszeit;
    d.datenKanaele.resize(std::size_t(K));
    for (int k = 0; k < K; ++k) {
        // Each data channel occupies 100 bytes starting at 2099: a unit code, then a 40-byte text
        // in the code page with trailing spaces removed.
        const qint64 p = 2099 + 100 * k;
        DatenKanal& c = d.datenKanaele[std::size_t(k)];
        c.EinheitCode = lese<int32_t>(kopf, p);
        c.Einheit = name(o.einheitName, c.EinheitCode);
        c.Messart = ohneEndLeerzeichen(ausCodePage(kopf.constData() + p + 4, 40, o.codePage));
    }

    d.Datensaetze = N;
    // The start time is read only from a full header; with no records a short header keeps the
    // default.
    if (kopf.size() >= kKopf)
        d.pDaten_SZ_Startzeit = lese<double>(kopf, kOffsetStartzeit);
    if (N > 0) {
        d.Zeit.resize(std::size_t(N));
        d.Werte.resize(std::size_t(K));
        for (auto& w : d.Werte)
            w.resize(std::size_t(N));
        const double zeitTeiler = std::pow(10.0, d.FileTimebase);
        const double startSekunden = d.pDaten_SZ_Startzeit * 86400.0;
        // Records in blocks straight from the file into the arrays. Large
        // files are read in two halves at once, the second on a helper
        // thread with its own handle; progress comes from the first.
        const qint64 satzBytes = werteProSatz * 8;
        // Example: 32-byte records give 1048576 / 32 = 32768 records per block. At least one
        // record is always taken per block.
        const qint64 saetzeProBlock = std::max<qint64>(1, kBlock / std::max<qint64>(satzBytes, 8));
        const auto bereichLesen = [&](QFile& quelle, qint64 von, qint64 bis, bool melden) {
            // Each call, and so each thread, has its own buffer.
            std::vector<double> puffer(std::size_t(saetzeProBlock * std::max<qint64>(werteProSatz, 1)));
            if (!quelle.seek(kKopf + von * satzBytes))
                return false;
            int letzterFortschritt = -1;
            double* const zeit = d.Zeit.data();
            for (qint64 i0 = von; i0 < bis; i0 += saetzeProBlock) {
                const qint64 anzahl = std::min<qint64>(saetzeProBlock, bis - i0);
                const qint64 bytes = anzahl * satzBytes;
                // A short read fails the whole range, and the caller reports
                // EingabeHinterDateiende.
                if (bytes > 0 && quelle.read(reinterpret_cast<char*>(puffer.data()), bytes) != bytes)
                    return false;
                const double* q = puffer.data();
                for (qint64 j = 0; j < anzahl; ++j) {
                    const std::size_t i = std::size_t(i0 + j);
                    // For cyclic data the time comes from the record index, and only the channel
                    // values are taken from the buffer.
                    if (d.Zyklisch)
                        zeit[i] = zyklusZeit(startSekunden, int64_t(i), d.pDaten_Zykluszeit, zeitTeiler);
                    else
                        zeit[i] = *q++;
                    for (int k = 0; k < K; ++k)
                        d.Werte[std::size_t(k)][i] = aufSechsStellen(*q++);
                }
                if (melden && o.fortschritt) {
                    // Progress is relative to this range. When the file is split, the first half
                    // alone reports 0 to 100.
                    const int p = int((i0 + anzahl - von) * 100 / std::max<qint64>(1, bis - von));
                    if (p != letzterFortschritt)
                        o.fortschritt(letzterFortschritt = p);
                }
            }
            return true;
        };
        bool ok = true;
        // The split applies from 64 blocks of data and more than one hardware thread. Both halves
        // write disjoint indices of arrays already sized, so no lock is needed. Only the main
        // thread calls the progress callback.
        if (qint64(N) * satzBytes >= 64 * kBlock && std::thread::hardware_concurrency() > 1) {
            const qint64 mitte = N / 2;
            bool okZweite = false;
            std::thread helfer([&] {
                // The helper opens its own QFile so the two reads do not share a file position.
                QFile zweite(pfad);
                okZweite = zweite.open(QIODevice::ReadOnly) && bereichLesen(zweite, mitte, N, false);
            });
            ok = bereichLesen(f, 0, mitte, true);
            // The helper must be joined before okZweite is read.
            helfer.join();
            ok = ok && okZweite;
        } else {
            ok = bereichLesen(f, 0, N, true);
        }
        if (!ok) {
            e.fehler = fehler::EingabeHinterDateiende;
            return e;
        }
    }
    stoppUndKanaele(d);

    // The comment: from its position to the end of the file, at most
    // 32676 bytes and at most its stored length; a byte 4 or 0 ends it.
    if (kommentarPosition >= 1 && kommentarLaenge > 0 && qint64(kommentarPosition) - 1 < groesse
        && f.seek(qint64(kommentarPosition) - 1)) {
        // The read is capped by both the stored length and kMaxKommentar.
        const QByteArray roh = f.read(std::min<qint64>(kommentarLaenge, kMaxKommentar));
        qsizetype ende = 0;
        // The comment ends at the first byte 4 or 0, or at the end of what was read.
        while (ende < roh.size() && roh[ende] != 4 && roh[ende] != 0)
            ++ende;
        d.Kommentar = ausCodePage(roh.constData(), ende, o.codePage);
    }
    // The file name and base address stay those the caller set in the target.
    d.Filename = ziel.Filename;
    d.Basisadresse = ziel.Basisadresse;
    // Every reader of the file shows the values with the same decimals.
    DezimalFormatErmitteln(d);
    e.ungueltigeZeiten = ungueltigeZeitenZaehlen(d);
    // The target is replaced only after a full read. The early error returns leave it unchanged
    // apart from the time base in some cases.
    ziel = std::move(d);
    e.ergebnis = UmdLesen::Ergebnis::Gelesen;
    return e;
}

} // namespace

QByteArray umdKopf(const Datensatz& d, int32_t N, int32_t kommentarPosition, int32_t kommentarLaenge, const UmdOptionen& o)
{
    // A zero-filled header, so every field not written below stays zero.
    QByteArray k(int(kKopf), '\0');
    const int textLaenge = int(sizeof kFormatText) - 1;
    schreibe<int16_t>(k, 0, int16_t(textLaenge));
    std::memcpy(k.data() + 2, kFormatText, std::size_t(textLaenge));
    schreibe<int32_t>(k, 46, d.FileTimebase);
    schreibe<int32_t>(k, 50, 1);
    schreibe<int32_t>(k, 99, kommentarPosition);
    schreibe<int32_t>(k, 103, kommentarLaenge);
    schreibe<int32_t>(k, 999, d.GeraeteKanalzahl());
    schreibe<int32_t>(k, 1003, d.LoggerTypCode);
    for (std::size_t i = 0; i < d.geraeteKanaele.size(); ++i) {
        const qint64 p = 1099 + 30 * qint64(i);
        const GeraeteKanal& g = d.geraeteKanaele[i];
        schreibe<int32_t>(k, p, g.EinheitCode);
        schreibe<int32_t>(k, p + 4, g.MessartCode);
        schreibe<int32_t>(k, p + 8, g.Dezimalstellen);
        schreibe<double>(k, p + 12, g.AnzeigeMin);
        schreibe<double>(k, p + 20, g.AnzeigeMax);
    }
    schreibe<int16_t>(k, 1999, d.DatenKanalzahl());
    schreibe<int32_t>(k, 2003, N);
    // Cyclic is stored as -1; the reader treats any nonzero value as cyclic.
    schreibe<int16_t>(k, 2007, d.Zyklisch ? int16_t(-1) : int16_t(0));
    schreibe<int32_t>(k, 2011, d.pDaten_Zykluszeit);
    for (std::size_t c = 0; c < d.datenKanaele.size(); ++c) {
        const qint64 p = 2099 + 100 * qint64(c);
        schreibe<int32_t>(k, p, d.datenKanaele[c].EinheitCode);
        // The type text is cut to 40 characters, encoded, and padded with spaces to exactly 40
        // bytes.
        QByteArray text = inCodePage(d.datenKanaele[c].Messart.left(40), o.codePage);
        text = text.leftJustified(40, ' ');
        std::memcpy(k.data() + p + 4, text.constData(), 40);
    }
    schreibe<double>(k, kOffsetStartzeit, d.pDaten_SZ_Startzeit);
    return k;
}

int umdSchreiben(const QString& pfad, const Datensatz& d, const QString& kommentar, const UmdOptionen& o)
{
    // Channel counts over the layout's limits are refused before anything is written.
    if (d.GeraeteKanalzahl() > kMaxGeraeteKanaele || d.DatenKanalzahl() > kMaxDatenKanaele)
        return fehler::Ueberlauf;
    const int32_t N = d.Datensaetze;
    const int K = d.DatenKanalzahl();
    const qint64 werteProSatz = d.Zyklisch ? K : K + 1;
    // Example: N = 10 and K = 2 in a non-cyclic file give 10 * 3 * 8 = 240 data bytes, so the
    // comment starts at position kKopf + 241.
    const qint64 kommentarPosition = kKopf + qint64(N) * werteProSatz * 8 + 1;
    // The position is stored in an int32 header field.
    if (kommentarPosition > INT32_MAX)
        return fehler::Ueberlauf;
    const QByteArray kommentarBytes = inCodePage(kommentar, o.codePage);

    Ausgabedatei f(pfad);
    // A full disk is named as such; other failures by where they happened.
    const auto fehlgeschlagen = [&](int sonst) {
        return f.fehler() == AusgabeFehler::Voll ? fehler::DatentraegerVoll : sonst;
    };
    if (!f.oeffnen())
        return fehlgeschlagen(fehler::PfadZugriffsFehler);
    // The header carries the comment's length in encoded bytes, the same bytes written after the
    // records.
    const QByteArray kopf = umdKopf(d, N, int32_t(kommentarPosition), int32_t(kommentarBytes.size()), o);
    if (!f.schreiben(kopf.constData(), kopf.size()))
        return fehlgeschlagen(fehler::GeraeteFehler);

    // Block sizing is the same as the reader's.
    const qint64 saetzeProBlock = std::max<qint64>(1, kBlock / std::max<qint64>(werteProSatz * 8, 8));
    std::vector<double> puffer(std::size_t(saetzeProBlock * std::max<qint64>(werteProSatz, 1)));
    int letzterFortschritt = -1;
    for (qint64 i0 = 0; i0 < N; i0 += saetzeProBlock) {
        const qint64 anzahl = std::min<qint64>(saetzeProBlock, N - i0);
        double* z = puffer.data();
        for (qint64 j = 0; j < anzahl; ++j) {
            const std::size_t i = std::size_t(i0 + j);
            if (!d.Zyklisch)
                *z++ = i < d.Zeit.size() ? d.Zeit[i] : 0.0;
            for (int k = 0; k < K; ++k)
                *z++ = std::size_t(k) < d.Werte.size() && i < d.Werte[std::size_t(k)].size() ? d.Werte[std::size_t(k)][i] : 0.0;
        }
        const qint64 bytes = (z - puffer.data()) * qint64(sizeof(double));
        if (!f.schreiben(reinterpret_cast<const char*>(puffer.data()), bytes))
            return fehlgeschlagen(fehler::GeraeteFehler);
        if (o.fortschritt) {
            // The loop runs only for N > 0, so this division never divides by zero.
            const int p = int((i0 + anzahl) * 100 / N);
            if (p != letzterFortschritt)
                o.fortschritt(letzterFortschritt = p);
        }
    }
    // The comment follows the records directly, without a terminator; the reader relies on the
    // stored length.
    if (!f.schreiben(kommentarBytes.constData(), kommentarBytes.size()))
        return fehlgeschlagen(fehler::GeraeteFehler);
    if (!f.abschliessen())
        return fehlgeschlagen(fehler::GeraeteFehler);
    return 0;
}

void aufnahmeAnhaengen(Datensatz& d, const double* saetze, std::size_t n, std::size_t werteProSatz)
{
    // Only the first min(channels, werteProSatz) values of each record are taken. Further channels
    // keep kFehlwert.
    const std::size_t K = std::min(d.datenKanaele.size(), werteProSatz);
    // A negative record count counts as zero.
    const std::size_t alt = std::size_t(std::max(d.Datensaetze, 0));
    d.Werte.resize(d.datenKanaele.size());
    d.Zeit.resize(alt + n);
    for (auto& w : d.Werte)
        w.resize(alt + n, kFehlwert);
    const double zeitTeiler = std::pow(10.0, d.FileTimebase);
    const double startSekunden = d.pDaten_SZ_Startzeit * 86400.0;
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t i = alt + j;
        // Times here always come from the record index through zyklusZeit, whatever the Zyklisch
        // flag says.
        d.Zeit[i] = zyklusZeit(startSekunden, int64_t(i), d.pDaten_Zykluszeit, zeitTeiler);
        for (std::size_t k = 0; k < K; ++k)
            d.Werte[k][i] = aufSechsStellen(saetze[j * werteProSatz + k]);
    }
    // The channels' decimals grow with the new values only.
    const bool formateDa = d.formateFuer == d.Datensaetze;
    for (std::size_t k = 0; k < d.datenKanaele.size(); ++k) {
        const double* w = d.Werte[k].data();
        const int bisher = formateDa ? nachkommastellen(d.datenKanaele[k].Format) : dezimalStellen(w, w + alt);
        d.datenKanaele[k].Format = dezimalFormat(std::max(bisher, dezimalStellen(w + alt, w + alt + n)));
    }
    d.Datensaetze = int32_t(alt + n);
    // Marks the formats as current for the next batch.
    d.formateFuer = d.Datensaetze;
    // The first record decides which channels hold values, as in the file.
    if (alt == 0 && n > 0 && d.Zyklisch)
        gueltigeKanaeleBestimmen(d);
}

int32_t ungueltigeZeitenZaehlen(const Datensatz& d)
{
    int32_t n = 0;
    // The loop is bounded by both the count and the array size.
    for (int32_t i = 0; i < d.Datensaetze && std::size_t(i) < d.Zeit.size(); ++i)
        n += !gueltigesDatum(d.Zeit[std::size_t(i)]);
    return n;
}

void aufnahmeAbschliessen(Datensatz& d)
{
    // Stop time and valid channels are settled first; the formats are then saved.
    stoppUndKanaele(d);
    formateSichern(d);
}

QByteArray umdAufnahmeKopf(const Datensatz& geraet, const UmdOptionen& o)
{
    Datensatz d;
    // A recording header always uses time base 3 and start time 0.
    d.FileTimebase = 3;
    d.geraeteKanaele = geraet.geraeteKanaele;
    d.LoggerTypCode = geraet.LoggerTypCode;
    d.Zyklisch = geraet.Zyklisch;
    d.pDaten_Zykluszeit = geraet.pDaten_Zykluszeit;
    d.pDaten_SZ_Startzeit = 0;
    for (std::size_t i = 0; i < geraet.geraeteKanaele.size(); ++i) {
        DatenKanal c;
        c.EinheitCode = geraet.geraeteKanaele[i].EinheitCode;
        c.Einheit = geraet.geraeteKanaele[i].Einheit;
        const QString& art = geraet.geraeteKanaele[i].Messart;
        // Data channel texts become, for example, "1: Temp", or just "1" when the device's type
        // text is a single space.
        c.Messart = QString::number(i + 1) + (art == QStringLiteral(" ") ? QString() : QStringLiteral(": ") + art);
        d.datenKanaele.push_back(c);
    }
    // With comment position and length 0, a file never finished is later read as an interrupted
    // recording, with N taken from its size.
    QByteArray k = umdKopf(d, 0, 0, 0, o);
    // N is written by the recording when it ends; until then a 16-bit zero.
    schreibe<int16_t>(k, kOffsetDatensaetze, 0);
    return k;
}

} // namespace ardanis
