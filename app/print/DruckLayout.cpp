/*
 * Computes print layout without a printer. Text is wrapped using a width measure that the caller
 * supplies. Table blocks are placed left to right and across pages by a planner that keeps the
 * next record, the page and the x position between calls. A time range is turned into record
 * indices, and the margins into an error code.
 */
#include "DruckLayout.h"

#include "Anzeigezone.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ardanis {

QStringList Umbrechen(const QString& text, double breite, const TextBreite& textBreite)
{
    QStringList zeilen;
    QString t = text;
    // Both "\r\n" and a lone "\n" become "\r", so that paragraphs split at one separator and a
    // Windows line end does not give an extra empty paragraph.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
    for (QString rest : t.split(u'\r')) {
        if (textBreite(rest) < breite) {
            zeilen << rest;
            continue;
        }
        while (!rest.isEmpty()) {
            if (textBreite(rest) <= breite) {
                zeilen << rest;
                break;
            }
            // The most leading characters that fit, at least one.
            qsizetype lo = 1, hi = rest.size();
            while (lo < hi) {
                // Rounding up makes lo = mitte always advance. Rounding down would loop forever
                // once hi = lo + 1 and the longer prefix fits.
                const qsizetype mitte = (lo + hi + 1) / 2;
                if (textBreite(rest.left(mitte)) <= breite)
                    lo = mitte;
                else
                    hi = mitte - 1;
            }
            const qsizetype m = lo;
            qsizetype k = 0;
            // Searches back from the longest prefix that fits for a break character. k = i keeps
            // that character at the end of this line. For example, "ab cd" where "ab c" fits gives
            // m = 4, a blank at i = 3, the line "ab " and the rest "cd".
            for (qsizetype i = m; i >= 1 && k == 0; --i) {
                const QChar c = rest[i - 1];
                if (c == u' ' || c == u'-' || c == u',' || c == u';' || c == u'.')
                    k = i;
            }
            // With no break character the word is cut at m. Because m is at least 1, rest always
            // shrinks and the loop ends even when a single character is wider than the line.
            const qsizetype n = k > 0 ? k : m;
            zeilen << rest.left(n);
            rest = rest.mid(n);
        }
    }
    return zeilen;
}

// Two of the block's rows are the heads, so each block holds zeilenProBlock - 2 records, and at
// least one. The first block starts at the left margin.
TabellenPlaner::TabellenPlaner(int32_t start, int32_t stop, const TabellenRahmen& r,
                               std::function<std::vector<double>(int32_t, int32_t)> spaltenBreiten)
    : stop_(stop), r_(r), breiten_(std::move(spaltenBreiten)), zeilen_(std::max(1, r.zeilenProBlock - 2)),
      x0_(r.randLinks), naechster_(start)
{
}

bool TabellenPlaner::naechster(TabellenBlock& b)
{
    // An empty range still prints its heads once.
    if (!erster_ && naechster_ > stop_)
        return false;
    erster_ = false;
    for (;;) {
        b = TabellenBlock {};
        b.von = naechster_;
        // For example, zeilenProBlock 10, start 1 and stop 20 give 8 records per block: 1–8, 9–16
        // and 17–20.
        b.bis = std::min(stop_, naechster_ + zeilen_ - 1);
        b.breiten = breiten_(b.von, b.bis);
        for (double w : b.breiten)
            b.gesamt += 2 + w;
        // The block's right rule lies at x0 + gesamt + 2.
        if (x0_ + b.gesamt + 2 > r_.randLinks + r_.druckbreite && x0_ > r_.randLinks) {
            ++seite_;
            x0_ = r_.randLinks;
            continue; // the same records on the next page
        }
        b.seite = seite_;
        b.x0 = x0_;
        // The next block's left edge is this block's right rule.
        x0_ += b.gesamt + 2;
        naechster_ = b.bis + 1;
        return true;
    }
}

std::vector<TabellenBlock> tabellenPlan(int32_t start, int32_t stop, const TabellenRahmen& r,
                                        const std::function<std::vector<double>(int32_t, int32_t)>& spaltenBreiten)
{
    std::vector<TabellenBlock> plan;
    TabellenPlaner planer(start, stop, r, spaltenBreiten);
    for (TabellenBlock b; planer.naechster(b);)
        plan.push_back(std::move(b));
    return plan;
}

TabellenBereich tabellenBereich(const double* zeiten, int32_t n, double start, double stop)
{
    // Time stamps are sums of cycles: compared to the half millisecond. The
    // stop second counts whole (a range to 07:30:40 takes 07:30:40.999).
    constexpr double kHalbeMs = 0.5 / 86400000.0;
    // Times are in days. The stop is rounded to whole milliseconds, floored to its second and
    // converted back. For example, a stop at …:40.7 gives ende just below …:41.
    const double stopSekunde = std::floor(std::nearbyint(stop * 86400000.0) / 1000.0) / 86400.0;
    const double anfang = start - kHalbeMs, ende = stopSekunde + 1.0 / 86400.0 - kHalbeMs;
    TabellenBereich b;
    b.start = n + 1; // no record reaches the start: empty
    for (int32_t i = 1; i <= n; ++i)
        if (zeiten[i - 1] >= anfang) {
            b.start = i;
            break;
        }
    b.stop = b.start - 1;
    // The scan stops at the first record at or past ende. When the first record found is already
    // past it, stop stays start - 1, which means empty.
    for (int32_t i = b.start; i <= n && zeiten[i - 1] < ende; ++i)
        b.stop = i;
    return b;
}

TabellenBereich tabellenBereich(const Datensatz& d, double start, double stop)
{
    // The count is capped at the time vector's size, so a record count larger than the stored
    // times never reads past them.
    const int32_t n = std::min<int32_t>(d.Datensaetze, int32_t(d.Zeit.size()));
    if (anzeigezone().lokal())
        return tabellenBereich(d.Zeit.data(), n, start, stop);
    // Outside the local zone, the record times are first converted onto the display clock, so that
    // they compare with start and stop on the same clock.
    const std::vector<double> t = Anzeigeuhr::fuer(d, true).umgerechnet(d.Zeit.data(), std::size_t(std::max(n, 0)));
    return tabellenBereich(t.data(), n, start, stop);
}

int randPruefung(double oben, double unten, double links, double rechts, double seitenBreite, double seitenHoehe)
{
    // Summed in single precision, as the margins' texts are read.
    if (float(links) + float(rechts) >= float(seitenBreite) - 10)
        return 712;
    // 712 is also the text number frm_Print shows for the same check.
    if (float(oben) + float(unten) >= float(seitenHoehe) - 10)
        return 712;
    return 0;
}

} // namespace ardanis
