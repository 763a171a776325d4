/*
 * Builds the texts that the data table, printed tables and the clipboard show for dates, times and
 * values, using a given locale and no widgets. Dates and times come from day-based time stamps:
 * the date from the whole day, the time from the second the stamp lies in, with milliseconds added
 * on request. ZeitTexte looks up both formats once and keeps the last day's date text, so
 * consecutive records of the same day reuse it. kopierText joins header cells and per-record cells
 * with TABs and CRs, and can ask a callback every 100 records whether to go on.
 */
#include "TabellenText.h"

#include "Anzeigezone.h"
#include "Datum.h"
#include "Sonderwert.h"

#include <QRegularExpression>
#include <cmath>

namespace ardanis {

QString kurzesDatumFormat(const QLocale& l)
{
    return l.dateFormat(QLocale::ShortFormat);
}

QString langeZeitFormat(const QLocale& l)
{
    // Qt's long time format may carry a "t" time-zone field; the pattern removes it together with
    // leading whitespace and optional parentheses, and trimmed() removes what is left around it.
    QString f = l.timeFormat(QLocale::LongFormat);
    // Drop the time-zone field and what separates it.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\(?t+\)?)"));
    f.remove(zone);
    return f.trimmed();
}

namespace {
// The second a time stamp lies in, taken to the millisecond first:
// 07:30:40.500 is in 07:30:40, and 07:30:40.9999999 (a sum of cycles) in
// 07:30:41.
QTime sekundeVon(double t)
{
    // t counts days, so t * 86400000 is milliseconds; rounding to whole milliseconds comes first,
    // then floor to the second. 27040500 ms gives 27040.5, which floors to second 27040.
    const double sekunden = std::floor(std::nearbyint(t * 86400000.0) / 1000.0);
    return uhrzeitAusDatum(sekunden / 86400.0);
}

QString mitMillisekunden(const QString& zeit, double t)
{
    // Pads the milliseconds to three digits, so 7 becomes ".007".
    return zeit + u'.' + QStringLiteral("%1").arg(millisekunden(t), 3, 10, QChar(u'0'));
}
} // namespace

QString datumText(double t, const QLocale& l)
{
    return l.toString(tagAusDatum(t), kurzesDatumFormat(l));
}

QString zeitText(double t, const QLocale& l)
{
    return ZeitTexte(l).zeit(t, false);
}

QString datumZeitText(double t, const QLocale& l)
{
    const QString datum = datumText(t, l);
    // An empty date text gives an empty result, not a lone space followed by a time.
    return datum.isEmpty() ? QString() : datum + u' ' + zeitText(t, l);
}

QString tabellenZeitText(double t, int32_t timebase, const QLocale& l)
{
    return ZeitTexte(l).zeit(t, timebase > 0);
}

ZeitTexte::ZeitTexte(const QLocale& l) : locale_(l), datumFormat_(kurzesDatumFormat(l)), zeitFormat_(langeZeitFormat(l))
{
}

QString ZeitTexte::datum(double t)
{
    const QDate d = tagAusDatum(t);
    // An invalid day gets a value one above tag_'s initial value. The first invalid stamp
    // therefore still differs from tag_ and fills datum_, and later invalid stamps reuse that
    // text.
    const qint64 tag = d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min() + 1;
    if (tag != tag_) {
        tag_ = tag;
        datum_ = locale_.toString(d, datumFormat_);
    }
    return datum_;
}

QString ZeitTexte::zeit(double t, bool mitMs) const
{
    if (!gueltigesDatum(t))
        return QString(); // no date, no time
    // Unlike datum(), this keeps no cache and formats every call, so it can stay const.
    const QString z = locale_.toString(sekundeVon(t), zeitFormat_);
    return mitMs ? mitMillisekunden(z, t) : z;
}

int millisekunden(double t)
{
    // Shifting down by half a second before rounding makes s the whole second at or below the
    // stamp: 40.5 s gives 40.0, which rounds to 40, and ms becomes 500. Any remainder outside
    // 0..999 yields 0.
    const double s = std::nearbyint(t * 86400.0 - 0.5);
    const double ms = std::nearbyint(86400000.0 * (t - s / 86400.0));
    // A time stamp that is no number (or too large for milliseconds) has none.
    return ms >= 0 && ms < 1000 ? int(ms) : 0;
}

QString wertText(double v, const QString& format, const QLocale& l)
{
    // Not a number (from a damaged file): no value to show.
    if (!std::isfinite(v))
        return QString();
    // A copy of the locale with group separators off, so 1234.5 is written without a thousands
    // separator. The number of decimals is taken from the format text.
    QLocale ohneGruppen = l;
    ohneGruppen.setNumberOptions(QLocale::OmitGroupSeparator);
    return ohneGruppen.toString(v, 'f', nachkommastellen(format));
}

QString kopierText(const Datensatz& d, const QStringList& kopf0, const QStringList& kopf1, int32_t von, int32_t bis,
                   const QLocale& l, const SonderText& sonder, const std::function<bool(int)>& weiter)
{
    QString text;
    for (const QString& z : kopf0)
        text += z + u'\t';
    // Only the first header line ends in CR. The second line is closed by the CR that starts each
    // record.
    text += u'\r';
    for (const QString& z : kopf1)
        text += z + u'\t';
    // The divisor for progress is at least 1. With von 1 and bis 1000, the check after the 100th
    // record reports 100 * 100 / 1000 = 10 percent.
    const int32_t anzahl = std::max(1, bis - von + 1);
    const Anzeigeuhr uhr = Anzeigeuhr::fuer(d, false);
    for (int32_t k = von; k <= bis; ++k) {
        // Record numbers outside 1..Datensaetze are skipped, so an oversized range produces no
        // out-of-range access.
        if (k < 1 || k > d.Datensaetze)
            continue;
        const double t = uhr(d.Zeit[std::size_t(k - 1)]);
        text += u'\r' + QString::number(k) + u'\t' + datumText(t, l) + u'\t' + zeitText(t, l) + u'\t';
        for (std::size_t c = 0; c < d.Werte.size(); ++c) {
            const double v = d.Werte[c][std::size_t(k - 1)];
            // A special value without a text callback becomes an empty cell. Every other value is
            // formatted with its channel's number format.
            text += (istSonderwert(v) ? (sonder ? sonder(v) : QString()) : wertText(v, d.datenKanaele[c].Format, l)) + u'\t';
        }
        // When weiter returns false the loop stops, and the text built up to that point is still
        // returned.
        if (weiter && (k - von + 1) % 100 == 0 && !weiter(int(int64_t(k - von + 1) * 100 / anzahl)))
            break;
    }
    return text;
}

} // namespace ardanis
