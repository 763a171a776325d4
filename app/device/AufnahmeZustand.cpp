/*
 * Turns an adapter window's recording state into the two user texts and sums up what a stream
 * lost. zustandsTexte builds both texts through zustandUndBedingung, which describes the start
 * condition while no record has arrived and the stop condition once records come in, and then
 * appends the count of missing cycles. The signal names come from signalNamen, the limits from
 * grenze, and the sentence from bedingungsText. verlustBericht stands apart: it turns the gap and
 * unsure ranges of the stream into clock times from the start date and the cycle.
 */
#include "AufnahmeZustand.h"

#include "AdapterGeraet.h"
#include "Datum.h"
#include "Sprache.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace ardanis {

// In fast mode only one channel is sent, so both names are the same text. In normal mode signal 2
// has an upper name (343) and a lower name (342). Any other signal number gives empty names.
SignalNamen signalNamen(int16_t signal, bool schnell)
{
    if (schnell) {
        switch (signal) {
        case 0: return {LadeText(349), LadeText(349)};
        case 2: return {LadeText(342), LadeText(342)};
        case 3: return {LadeText(343), LadeText(343)};
        default: return {};
        }
    }
    switch (signal) {
    case 0: return {LadeText(349), LadeText(349)};
    case 1: return {LadeText(350), LadeText(350)};
    case 2: return {LadeText(343), LadeText(342)};
    default: return {};
    }
}

namespace {

QString grenze(const AufnahmeZustand& z, int i)
{
    // Index 0 and 1 are the start limits and 2 and 3 the stop limits, formatted with channel 1's
    // decimals and followed by its unit.
    return geraeteFormat(z.TAVRO_Schwelle[i], z.dezimalstellen) + u' ' + z.einheit;
}

// The text of condition `art` (1..4) with the limits a and b.
QString bedingungsText(int einleitung, int art, const SignalNamen& n, const QString& a, const QString& b)
{
    const QString anfang = LadeText(einleitung) + u' ';
    // Start conditions 1..4 map directly, and stop conditions 2..5 arrive shifted down by one. Art
    // 4, "either", flips both comparisons: upper <= a or lower >= b.
    switch (art) {
    case 1: return anfang + n.oben + QStringLiteral(" >= ") + a;
    case 2: return anfang + n.unten + QStringLiteral(" <= ") + b;
    case 3: return anfang + n.oben + QStringLiteral(" >= ") + a + u' ' + LadeText(366) + u' ' + n.unten + QStringLiteral(" <= ") + b;
    case 4: return anfang + n.oben + QStringLiteral(" <= ") + a + u' ' + LadeText(365) + u' ' + n.unten + QStringLiteral(" >= ") + b;
    default: return QString();
    }
}

} // namespace

namespace {

ZustandsTexte zustandUndBedingung(const AufnahmeZustand& z, double jetzt)
{
    ZustandsTexte t;
    if (!z.TAVRO_Recording) {
        t.zustand = LadeText(332);
        return t;
    }
    // This is the same 4 ms bound as schnellerZyklus. In fast mode the output signal names the
    // condition instead of the start or stop signal.
    const bool schnell = z.pDaten_Zykluszeit <= 4;
    if (z.Info_Datensaetze <= 0) {
        t.zustand = LadeText(330);
        const SignalNamen n = signalNamen(schnell ? z.TAVRO_AusgabeSignal : z.TAVRO_StartSignal, schnell);
        // Start 0 means "at once" and has a text of its own rather than a comparison.
        t.bedingung = z.TAVRO_Start == 0 ? LadeText(347) : bedingungsText(368, z.TAVRO_Start, n, grenze(z, 0), grenze(z, 1));
        return t;
    }
    t.zustand = LadeText(331);
    const SignalNamen n = signalNamen(schnell ? z.TAVRO_AusgabeSignal : z.TAVRO_StoppSignal, schnell);
    const int stopp = z.TAVRO_StoppBedingung;
    // Stop 1, "after time", gets no condition sentence; only the remaining time below describes
    // it.
    if (stopp == 0)
        t.bedingung = LadeText(362) + QStringLiteral("\r\n");
    else if (stopp >= 2 && stopp <= 5)
        t.bedingung = bedingungsText(369, stopp - 1, n, grenze(z, 2), grenze(z, 3)) + QStringLiteral("\r\n");
    if (stopp != 0 && z.StoppZeitLaeuft) {
        const double zeit = stopp == 1 ? z.TAVRO_StoppZeit0 : z.TAVRO_StoppZeit1;
        // Dates count in days, so the elapsed seconds are 86400 × (jetzt − StoppZeitBeginn),
        // rounded down to tenths. Example: 30 s with 12.34 s elapsed gives floor(176.6)/10 = 17.6.
        // Nothing is added once the rest reaches 0.
        const double rest = std::floor(10.0 * (zeit - 86400.0 * (jetzt - z.StoppZeitBeginn))) / 10.0;
        if (rest > 0)
            t.bedingung += LadeText(357) + u' ' + QLocale::system().toString(rest) + u' ' + LadeText(358);
    }
    return t;
}

} // namespace

ZustandsTexte zustandsTexte(const AufnahmeZustand& z, double jetzt)
{
    ZustandsTexte t = zustandUndBedingung(z, jetzt);
    if (z.TAVRO_Recording && z.fehlendeZyklen > 0)
        t.zustand += QStringLiteral(", ") + LadeText(890).arg(z.fehlendeZyklen);
    return t;
}

QString verlustBericht(const std::vector<Luecke>& luecken, const std::vector<Unsicher>& unsicher, double startDatum,
                       int32_t zyklusMs)
{
    // At most 20 lines are written per kind of range, but summe still adds up every gap.
    constexpr std::size_t kZeilen = 20;
    const QLocale ort;
    const QString format = zyklusMs < 1000 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss");
    // A record index becomes a date: startDatum + index·zyklusMs/1000/86400 days. Example: 10 ms
    // cycles at index 360000 give 3600 s, one twenty-fourth of a day later.
    const auto zeit = [&](int64_t index) {
        return ort.toString(dateTimeAusDatum(startDatum + double(index) * zyklusMs / 1000.0 / 86400.0).time(), format);
    };
    QStringList zeilen;
    int64_t summe = 0;
    for (std::size_t i = 0; i < luecken.size(); ++i) {
        const Luecke& l = luecken[i];
        summe += l.zyklen;
        if (i < kZeilen)
            zeilen << LadeText(892).arg(l.zyklen).arg(zeit(l.ab), zeit(l.ab + l.zyklen - 1));
    }
    if (luecken.size() > kZeilen)
        zeilen << LadeText(888).arg(luecken.size() - kZeilen);
    // Only what the logic could prove is called right.
    for (std::size_t i = 0; i < unsicher.size() && i < kZeilen; ++i) {
        const Unsicher& u = unsicher[i];
        // Unsure ranges are half-open, so they hold bis − ab cycles and their last record is bis −
        // 1.
        zeilen << LadeText(991).arg(u.bis - u.ab).arg(zeit(u.ab), zeit(u.bis - 1));
    }
    if (unsicher.size() > kZeilen)
        zeilen << LadeText(992).arg(unsicher.size() - kZeilen);
    // The closing total uses text 993 instead of 887 when any range is unsure. It counts the
    // cycles of the gaps only.
    zeilen << LadeText(unsicher.empty() ? 887 : 993).arg(summe).arg(luecken.size());
    return zeilen.join(u'\n');
}

} // namespace ardanis
