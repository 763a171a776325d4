#include "Konsole.h"

#include "Anzeigezone.h"
#include "Datum.h"
#include "Diagram.h"
#include "DruckLayout.h"
#include "Global.h"
#include "Sonderwert.h"
#include "Sprache.h"

#include <QLocale>

#include <algorithm>
#include <memory>
#include <span>

#include <cstdio>

namespace ardanis {

namespace {
// Each message goes to standard error; yes/no questions are answered No and all others Ok, while
// input, file and colour requests return nothing and dialogs return 0, so nothing waits for a
// user.
class KonsolenPrompts : public PromptService {
public:
    Antwort meldung(const Meldung& m, QWidget*) override
    {
        std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(m.text));
        return m.knoepfe == Knoepfe::JaNein || m.knoepfe == Knoepfe::JaNeinAbbrechen ? Antwort::Nein : Antwort::Ok;
    }
    std::optional<QString> eingabe(const QString&, const QString&, const QString&, QWidget*) override { return std::nullopt; }
    std::optional<QString> dateiOeffnen(const DateiDialog&, QWidget*) override { return std::nullopt; }
    std::optional<QString> dateiSpeichern(const DateiDialog&, QWidget*) override { return std::nullopt; }
    std::optional<QColor> farbe(const QColor&, QWidget*) override { return std::nullopt; }
    int dialog(QDialog&) override { return 0; }
};
} // namespace

PromptService& konsolenPrompts()
{
    // One instance for the whole process, created on the first call.
    static KonsolenPrompts k;
    return k;
}

QString leseFehlerText(const QString& datei, int fehler)
{
    // Codes 53, 62 and 7 have their own words; any other code reads "cannot be read", and the
    // number is always appended.
    const char* grund = fehler == 53 ? "file not found" : fehler == 62 ? "file is truncated" : fehler == 7 ? "out of memory" : "cannot be read";
    return QStringLiteral("%1: %2 (error %3)").arg(datei, QLatin1String(grund)).arg(fehler);
}

void sagen(const QString& text)
{
    std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(text));
}

QString isoZeit(double datum)
{
    return dateTimeAusDatum(datum).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// A field without a comma, quote, CR or LF passes through unchanged; otherwise quotes are doubled
// and the field is enclosed, so a"b,c becomes "a""b,c".
QString csvFeld(const QString& s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

void zeitenWarnen(const QString& datei, int32_t ungueltig)
{
    if (ungueltig > 0)
        std::fprintf(stderr, "ardanis-umd: %s: %s\n", qPrintable(datei), qPrintable(LadeText(865).arg(ungueltig)));
}

int16_t sprachBasis(const QString& kuerzel)
{
    // The comparison is case-sensitive, so "DE" gives 0.
    const std::pair<const char*, int16_t> sprachen[] = {{"de", 1000}, {"en", 2000}, {"cs", 3000}, {"es", 4000}};
    for (const auto& [k, v] : sprachen)
        if (kuerzel == QLatin1String(k))
            return v;
    return 0;
}

void spracheEinstellen(int16_t basis)
{
    static const char* const kLocales[] = {"de_DE", "en_GB", "cs_CZ", "es_ES"};
    SprachOffset = basis;
    // basis/1000, clamped to 1..4, picks the locale: 2000 gives en_GB, while 0 and 9000 land on
    // de_DE and es_ES instead of indexing outside the table.
    QLocale::setDefault(QLocale(QLatin1String(kLocales[std::clamp(basis / 1000, 1, 4) - 1])));
}

std::vector<int> kanalListe(const Datensatz& d, const QString& liste, const QString& datei, QString& fehler)
{
    std::vector<int> k;
    // No list means every channel from 1 to DatenKanalzahl; a file without channels gives an empty
    // vector and leaves fehler untouched.
    if (liste.isEmpty()) {
        for (int i = 1; i <= d.DatenKanalzahl(); ++i)
            k.push_back(i);
        return k;
    }
    // Duplicates are kept ("1,1" gives {1,1}); an empty entry as in "1,,2" fails toInt and is an
    // error.
    for (const QString& t : liste.split(u',')) {
        bool ok = false;
        const int i = t.trimmed().toInt(&ok);
        if (!ok || i < 1 || i > d.DatenKanalzahl()) {
            fehler = QStringLiteral("no channel %1 in %2 (it has %3)").arg(t.trimmed(), datei).arg(d.DatenKanalzahl());
            // The caller tells this case from a file without channels by fehler, not by the empty
            // vector.
            return {};
        }
        k.push_back(i);
    }
    return k;
}

std::optional<double> zeitpunkt(const QString& t)
{
    // Qt::ISODate accepts times both with and without an offset.
    QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    // A time with its offset ("...Z", "...+02:00") is an instant: read off
    // the display zone's clock. Without one it is on that clock already.
    if (d.timeSpec() != Qt::LocalTime)
        d = d.toTimeZone(anzeigezone().zone());
    return datumAusDateTime(d);
}

bool satzBereich(const Datensatz& d, const QString& von, const QString& bis, int32_t& start, int32_t& stop, QString& fehler)
{
    // The default is all records, 1..Datensaetze, which is also the result when both bounds are
    // empty.
    start = 1;
    stop = d.Datensaetze;
    if (von.isEmpty() && bis.isEmpty())
        return true;
    // Times on the display zone's clock (--zone), as the report prints them.
    const Anzeigeuhr uhr = Anzeigeuhr::fuer(d, false);
    // A missing bound takes the first or last record's time on the display clock; with no records
    // it becomes 0, which the check below then refuses.
    const auto t0 = von.isEmpty() ? std::optional<double>(d.Datensaetze > 0 ? uhr(d.Zeit[0]) : 0) : zeitpunkt(von);
    const auto t1 = bis.isEmpty() ? std::optional<double>(d.Datensaetze > 0 ? uhr(d.Zeit[std::size_t(d.Datensaetze - 1)]) : 0)
                                  : zeitpunkt(bis);
    if (!t0 || !t1) {
        fehler = LadeText(715);
        return false;
    }
    // The message shows the date of the bound that is too low, or of the start when both are.
    if (*t0 < 32874 || *t1 < 32874) {
        fehler = QLocale().toString(dateTimeAusDatum(*t0 < 32874 ? *t0 : *t1).date(), QLocale::ShortFormat) + QStringLiteral(": ")
                 + LadeText(717);
        return false;
    }
    // Equal bounds are allowed.
    if (*t1 < *t0) {
        fehler = LadeText(713);
        return false;
    }
    const TabellenBereich b = tabellenBereich(d, *t0, *t1);
    // A stop below start is treated as a range that holds no record.
    if (b.stop < b.start) {
        fehler = LadeText(889);
        return false;
    }
    start = b.start;
    stop = b.stop;
    return true;
}

std::vector<int> zeichenKanaele(const Datensatz& d, const QString& liste, const QString& datei, int32_t ungueltigeZeiten,
                                QString& fehler)
{
    // fehler is checked first; an empty k without a message means the file has no channels.
    const std::vector<int> k = kanalListe(d, liste, datei, fehler);
    if (!fehler.isEmpty())
        return {};
    if (k.empty()) {
        fehler = datei + QStringLiteral(": no channels to draw");
        return {};
    }
    // A file with channels but no records cannot be drawn either.
    if (d.Datensaetze < 1) {
        fehler = datei + QStringLiteral(": no records to draw");
        return {};
    }
    // The table report only warns about such records, but a drawing refuses them because those
    // points cannot be placed.
    if (ungueltigeZeiten > 0) {
        fehler = datei + QStringLiteral(": ") + LadeText(865).arg(ungueltigeZeiten);
        return {};
    }
    return k;
}

void kanaeleZeigen(tavrochart::Diagram& chart, Datensatz& d, const std::vector<int>& liste, const QString& quelle)
{
    // The curves share the data set's time stamps, or their conversion to
    // the display zone's clock, which the time axis then names.
    std::shared_ptr<const tavrochart::plot::ZeitReihe> zeiten;
    // n is the smaller of the record count (negative counted as 0) and the number of stored time
    // stamps, so neither runs past the other.
    const std::size_t n = std::min(std::size_t(std::max(d.Datensaetze, 0)), d.Zeit.size());
    // For a display zone that is not local, a converted copy is made and the zone is named on the
    // axis; otherwise the series shares d.Zeit's buffer through geteilt(), and the shared pointer
    // keeps it alive.
    if (!anzeigezone().lokal()) {
        zeiten = std::make_shared<const tavrochart::plot::ZeitReihe>(Anzeigeuhr::fuer(d, true).umgerechnet(d.Zeit.data(), n));
        chart.setZeitzonenName(anzeigezone().angabe());
    } else {
        const std::shared_ptr<const Werteliste> eigen = d.Zeit.geteilt();
        zeiten = std::make_shared<const tavrochart::plot::ZeitReihe>(eigen ? eigen->data() : nullptr, n, eigen);
    }
    // Released once zeiten holds the buffer or its copy.
    d.Zeit.freigeben();
    // Unlisted channels are emptied first, so their memory is gone before the chart copies any
    // curve.
    for (int k = 1; k <= d.DatenKanalzahl(); ++k)
        if (std::find(liste.begin(), liste.end(), k) == liste.end())
            Werteliste().swap(d.Werte[std::size_t(k - 1)]);
    // Batch mode is on while curves are added, and the caller's setting is restored afterwards.
    const bool batch = chart.IsBatched();
    chart.setIsBatched(true);
    for (int k : liste) {
        const DatenKanal& kanal = d.datenKanaele[std::size_t(k - 1)];
        Werteliste& y = d.Werte[std::size_t(k - 1)];
        // This works because each channel's array is emptied once it is added, so a second mention
        // finds it shorter.
        if (y.size() < std::size_t(d.Datensaetze))
            continue; // the same channel named twice
        // A channel without a single value (not recorded) is no curve.
        if (std::all_of(y.begin(), y.begin() + d.Datensaetze, [](double w) { return istSonderwert(w); })) {
            Werteliste().swap(y);
            continue;
        }
        // Markers and error codes become gaps as the chart takes the values.
        chart.SeriesAdd(quelle, 0, 1, int16_t(k), d.Datensaetze, zeiten, std::span<const double>(y.data(), std::size_t(d.Datensaetze)),
                        kanal.Einheit, kanal.Messart, false, 0, 0, int16_t(nachkommastellen(kanal.Format)));
        // Freed right after SeriesAdd, so each channel's values are held only once at a time.
        Werteliste().swap(y);
    }
    chart.setIsBatched(batch);
}

} // namespace ardanis
