/*
 * Writes a data set as a text export: byte-level number formatting, header-field cleanup, channel
 * range texts, and textExportieren, which assembles the whole file. textExportieren writes quoted
 * header lines, then one line per record with number, date and time (as text or as a number) and
 * each channel value, all encoded into the context's code page. Output goes into one reserved byte
 * buffer that is flushed to the device whenever it passes 1 MiB, and once more at the end. A short
 * write is reported as a full disk.
 */
#include "TextExport.h"

#include "Datum.h"
#include "LaufzeitFehler.h"
#include "Sonderwert.h"
#include "Sprache.h"
#include "TabellenText.h"

#include <charconv>
#include <cmath>

namespace ardanis {

namespace {

// Powers of ten indexed by the decimal count, which is clamped to 0..9 before use.
constexpr int64_t kZehnHoch[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

void ganzzahl(QByteArray& aus, uint64_t w)
{
    // The buffer is large enough for the 20 digits of the largest uint64_t.
    char puffer[24];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, w);
    aus.append(puffer, r.ptr - puffer);
}

} // namespace

void exportNummerAnhaengen(QByteArray& aus, double v, int stellen, char dezimalzeichen)
{
    stellen = std::clamp(stellen, 0, 9);
    // Magnitudes from 9e18 up, and non-finite values, would not fit the uint64_t conversion below,
    // so they take the text path.
    const double skaliert = std::fabs(v) * double(kZehnHoch[stellen]);
    if (!std::isfinite(v) || skaliert >= 9.0e18) {
        // Too large for whole-number arithmetic: plain digits all the same.
        QByteArray t = QByteArray::number(std::fabs(v), 'f', stellen);
        if (t.contains('.')) {
            while (t.endsWith('0'))
                t.chop(1);
            if (t.endsWith('.'))
                t.chop(1);
            t.replace('.', dezimalzeichen);
        }
        aus.append(v < 0 ? '-' : ' ');
        aus.append(t);
        return;
    }
    // nearbyint rounds halves to even under the default rounding mode: -2.5 with 0 decimals gives
    // k = 2 and the text "-2".
    const uint64_t k = uint64_t(std::nearbyint(skaliert));
    char puffer[48];
    char* p = puffer;
    *p++ = (v < 0 && k != 0) ? '-' : ' ';
    const uint64_t teiler = uint64_t(kZehnHoch[stellen]);
    p = std::to_chars(p, puffer + sizeof puffer, k / teiler).ptr;
    uint64_t rest = k % teiler;
    // Example: 1.05 with 6 decimals gives k = 1050000, whole part 1 and rest 50000. Stripping
    // zeros leaves rest 5 with n = 2, so one leading zero is padded, giving " 1,05" with a comma.
    if (rest != 0) {
        int n = stellen;
        while (rest % 10 == 0) {
            rest /= 10;
            --n;
        }
        *p++ = dezimalzeichen;
        char ziffern[24];
        char* e = std::to_chars(ziffern, ziffern + sizeof ziffern, rest).ptr;
        for (int f = n - int(e - ziffern); f > 0; --f)
            *p++ = '0';
        for (char* z = ziffern; z < e; ++z)
            *p++ = *z;
    }
    aus.append(puffer, p - puffer);
}

QByteArray exportNummer(double v, int stellen, char dezimalzeichen)
{
    QByteArray aus;
    exportNummerAnhaengen(aus, v, stellen, dezimalzeichen);
    return aus;
}

QString ohneSteuerzeichen(QString text)
{
    // Every character below 0x20, and DEL, is replaced one for one, so the text length does not
    // change.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return text;
}

QString messbereich(const GeraeteKanal& g, const QLocale& l)
{
    static const char* formate[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
    const int d = g.Dezimalstellen;
    // Decimal counts 0, 2, 3 and 4 pick their own format; every other count, including 1,
    // negatives and counts above 4, uses "0.0".
    const QString format = QString::fromLatin1(formate[(d == 0 || (d >= 2 && d <= 4)) ? d : 1]);
    return wertText(g.AnzeigeMin, format, l) + QStringLiteral("...") + wertText(g.AnzeigeMax, format, l) + u' ' + g.Einheit;
}

int textExportieren(const Datensatz& d, const ExportOptionen& o, const ExportKontext& k, QIODevice& ziel)
{
    // Option values other than 1 to 3 give an empty line end or separator. A point is used for any
    // decimal option other than 1.
    const QByteArray eol = o.zeilenende == 1 ? "\r" : o.zeilenende == 2 ? "\n" : o.zeilenende == 3 ? "\r\n" : "";
    const QByteArray sep = o.spaltentrenner == 1 ? "\t" : o.spaltentrenner == 2 ? ";" : o.spaltentrenner == 3 ? " " : "";
    const char dez = o.dezimalpunkt == 1 ? ',' : '.';
    const bool datumAlsText = o.datumsformat == -1;
    const auto bytes = [&](const QString& s) { return inCodePage(s, k.codePage); };
    // Header fields have control characters replaced, are encoded into the code page, and are
    // wrapped in double quotes.
    const auto q = [&](const QString& s) { return '"' + bytes(ohneSteuerzeichen(s)) + '"'; };

    // Channels written: all device channels, or the recorded one of a fast recording.
    std::vector<int> kanaele;
    // A cycle time below 5 exports only the single channel named by TAVRO_ValidData. Otherwise
    // every device channel is exported.
    if (d.pDaten_Zykluszeit < 5) {
        kanaele.push_back(d.TAVRO_ValidData);
    } else {
        for (int i = 0; i < d.GeraeteKanalzahl(); ++i)
            kanaele.push_back(i);
    }

    QByteArray aus;
    aus += q(LadeText(960) + k.produkt + u' ' + k.progVersion) + eol;
    aus += q(LadeText(961) + k.fensterTitel) + eol;
    const Anzeigeuhr uhr = Anzeigeuhr::fuer(d, true, k.zone);
    // The zone line is written only when the display clock differs from the stored times.
    if (!uhr.unveraendert())
        aus += q(LadeText(757).arg(k.zone.name())) + eol;
    aus += eol;
    aus += q(LadeText(900)) + eol;
    for (std::size_t i = 0; i < kanaele.size(); ++i) {
        const std::size_t c = std::size_t(kanaele[i]);
        const GeraeteKanal leer;
        // An index beyond the device channel list is described by a default-constructed channel,
        // not read out of range.
        const GeraeteKanal& g = c < d.geraeteKanaele.size() ? d.geraeteKanaele[c] : leer;
        // These channel lines always end in CR LF, whatever line end the options choose.
        aus += sep + q(LadeText(911) + u' ' + QString::number(i + 1)) + sep + q(g.Messart) + sep
             + q(messbereich(g, k.locale)) + "\r\n";
    }
    aus += eol + eol;
    aus += q(LadeText(931)) + eol;
    aus += q(LadeText(908)) + sep + q(LadeText(909));
    // The third column header exists only when date and time are written as text.
    if (datumAlsText)
        aus += sep + q(LadeText(910));
    for (std::size_t i = 0; i < kanaele.size(); ++i)
        aus += sep + q(LadeText(911) + u' ' + QString::number(i + 1));
    aus += eol;

    const auto schreiben = [&]() {
        if (ziel.write(aus) != aus.size())
            return false;
        // After each flush the buffer is cleared. A short write makes the export return
        // DatentraegerVoll.
        aus.resize(0); // keeps the capacity
        return true;
    };
    // Dates and seconds change seldom from one record to the next.
    int64_t letzterTag = INT64_MIN, letzteSekunde = INT64_MIN;
    QByteArray tagText, sekundenText;
    // The reserve of 2 MiB stays above the 1 MiB flush threshold, so the buffer rarely grows while
    // records are added.
    aus.reserve(2 << 20);
    for (int32_t j = 1; j <= d.Datensaetze; ++j) {
        aus += ' ';
        ganzzahl(aus, uint64_t(j));
        aus += ' ';
        const double t = uhr(d.Zeit[std::size_t(j - 1)]);
        aus += sep;
        if (datumAlsText && !gueltigesDatum(t)) {
            // A time stamp that is no date (a damaged file): empty date and time.
            aus += "\"\"";
            aus += sep;
            aus += "\"\"";
        } else if (datumAlsText) {
            // The date text is rebuilt only when floor(t), the day, changes from the previous
            // record.
            const int64_t tag = int64_t(std::floor(t));
            if (tag != letzterTag) {
                letzterTag = tag;
                tagText = '"' + bytes(k.locale.toString(dateTimeAusDatum(double(tag)).date(), kurzesDatumFormat(k.locale))) + '"';
            }
            aus += tagText;
            aus += sep;
            aus += '"';
            const double tagesAnteil = t - double(tag);
            // A nonzero time base subtracts a fixed offset from the day fraction before rounding
            // to whole seconds. The millisecond part below is still taken from the unshifted t.
            const double zeit = d.FileTimebase == 0 ? tagesAnteil : tagesAnteil - 5.78587962962963e-6;
            const int64_t sekunde = int64_t(std::nearbyint(zeit * 86400.0));
            if (sekunde != letzteSekunde) {
                letzteSekunde = sekunde;
                // The second is clamped to 0..86399, so a value rounded up to 86400 still gives a
                // valid QTime.
                sekundenText = bytes(k.locale.toString(QTime::fromMSecsSinceStartOfDay(int(std::clamp<int64_t>(sekunde, 0, 86399) * 1000)),
                                                       langeZeitFormat(k.locale)));
            }
            aus += sekundenText;
            if (d.FileTimebase != 0) {
                const int ms = millisekunden(t);
                // Digits are built by hand: ms 45 gives ".045".
                const char m[5] = {'.', char('0' + ms / 100), char('0' + ms / 10 % 10), char('0' + ms % 10), 0};
                aus.append(m, 4);
            }
            aus += '"';
        } else {
            // In numeric mode the stamp is written as a day number, with 9 decimals when a time
            // base is set and 6 otherwise.
            exportNummerAnhaengen(aus, t, d.FileTimebase != 0 ? 9 : 6, dez);
        }
        for (int c : kanaele) {
            // A channel index that Werte does not hold is written as 0.
            const double v = std::size_t(c) < d.Werte.size() ? d.Werte[std::size_t(c)][std::size_t(j - 1)] : 0.0;
            aus += sep;
            // NaN and negative infinity leave the field empty. Special values are written as their
            // text, or as nothing when no callback is set.
            if (std::isnan(v) || (std::isinf(v) && v < 0))
                ; // no value (a damaged file): the empty field
            else if (istSonderwert(v))
                aus += bytes(k.sonderText ? k.sonderText(v) : QString());
            else
                exportNummerAnhaengen(aus, v, 6, dez);
        }
        aus += eol;
        // The buffer is flushed once it passes 1 MiB, so memory use stays bounded for any number
        // of records.
        if (aus.size() > (1 << 20) && !schreiben())
            return fehler::DatentraegerVoll;
    }
    // Writes whatever is left after the last record; this happens even when there are no records.
    if (!schreiben())
        return fehler::DatentraegerVoll;
    return 0;
}

} // namespace ardanis
