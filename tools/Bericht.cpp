/*
 * Turns the report command line into a PDF. Options fill a DruckAuswahl plus language, date and
 * channel strings; then the data file is read, the margins are checked against an A4 page in the
 * chosen orientation, and --from/--to become a record range. Output goes through an Ausgabedatei
 * that is given the input paths, and a QPdfWriter on its device receives either the table report
 * or, with --diagram, a chart built from the file's channels. Exit values are 2 for a malformed
 * command line, 1 for any later error, and 0 once the output file is completed.
 */
#include "Bericht.h"

#include "Datum.h"
#include "Diagram.h"
#include "DruckLayout.h"
#include "Global.h"
#include "Pfade.h"
#include "Konsole.h"
#include "Prompts.h"
#include "Reports.h"
#include "Sprache.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>

namespace ardanis {

namespace {

// Prints the syntax and returns 2, which the caller returns as the exit code, so a malformed
// command line is told apart from other errors (1).
int nutzung()
{
    std::fputs("usage: ardanis-umd report [--from DATE] [--to DATE] [--comment] [--path] [--printdate]\n"
               "                          [--header PIC] [--footer PIC] [--landscape] [--margins T,B,L,R]\n"
               "                          [--lang de|en|cs|es] [--diagram [--channels LIST]] FILE OUT.pdf\n",
               stderr);
    return 2;
}

// Prints one message under the tool's prefix and returns 1, the exit code of every failure after
// parsing.
int fehler(const QString& text)
{
    std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int reportBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage), QString (*sonderText)(double))
{
    // Set only when the environment leaves it empty, so a caller can still choose another Qt
    // platform; offscreen lets QApplication start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Drops the program name and the command word, leaving only options and files.
    QStringList a = app.arguments().mid(2);
    DruckAuswahl auswahl;
    QString von, bis, kanaele;
    bool quer = false, diagramm = false;
    // English (base 2000) unless --lang says otherwise; it is also used for error texts printed
    // while parsing, before spracheEinstellen runs.
    int16_t lan = 2000;
    QStringList dateien;
    while (!a.isEmpty()) {
        const QString x = a.takeFirst();
        // Takes the option's value from the remaining arguments; false when the option is the last
        // argument, which the caller treats as a usage error.
        const auto wert = [&](QString& ziel) {
            if (a.isEmpty())
                return false;
            ziel = a.takeFirst();
            return true;
        };
        if (x == u"--comment") {
            auswahl.kommentar = true;
        } else if (x == u"--path") {
            auswahl.pfad = true;
        } else if (x == u"--printdate") {
            auswahl.druckdatum = true;
        } else if (x == u"--landscape") {
            quer = true;
        } else if (x == u"--diagram") {
            diagramm = true;
        } else if (x == u"--from" || x == u"--to" || x == u"--channels" || x == u"--header" || x == u"--footer"
                   || x == u"--margins" || x == u"--lang") {
            QString w;
            if (!wert(w))
                return nutzung();
            if (x == u"--from")
                von = w;
            else if (x == u"--to")
                bis = w;
            else if (x == u"--channels")
                kanaele = w;
            else if (x == u"--header") {
                auswahl.kopfbild = true;
                auswahl.kopfbildPfad = w;
            } else if (x == u"--footer") {
                auswahl.fussbild = true;
                auswahl.fussbildPfad = w;
            } else if (x == u"--margins") {
                // Top, bottom, left, right in that order: "10, 15,20,20" gives 10, 15, 20, 20
                // after trimming; any other count is a usage error.
                const QStringList r = w.split(u',');
                if (r.size() != 4)
                    return nutzung();
                std::array<double, 4> m {};
                for (int i = 0; i < 4; ++i) {
                    bool ok = false;
                    m[std::size_t(i)] = r[i].trimmed().toDouble(&ok);
                    if (!ok || m[std::size_t(i)] < 0) {
                        // The text uses only the language named by a --lang that came before
                        // --margins; with "--margins x --lang de" it is still in English.
                        SprachOffset = lan;
                        return fehler(LadeText(711));
                    }
                }
                // Beyond any paper (or no number at all): the margins do not fit.
                for (double rand : m)
                    if (!std::isfinite(rand) || rand > 10000) {
                        SprachOffset = lan;
                        return fehler(LadeText(712));
                    }
                // Rounded to whole numbers in the default round-to-nearest-even mode, so 12.5
                // becomes 12 and 13.5 becomes 14.
                auswahl.RandOben = int32_t(std::nearbyint(m[0]));
                auswahl.RandUnten = int32_t(std::nearbyint(m[1]));
                auswahl.RandLinks = int32_t(std::nearbyint(m[2]));
                auswahl.RandRechts = int32_t(std::nearbyint(m[3]));
            } else {
                // sprachBasis gives 0 for anything but de, en, cs or es, which makes it a usage
                // error.
                lan = sprachBasis(w);
                if (lan == 0)
                    return nutzung();
            }
        } else if (x.startsWith(u"--")) {
            // Any other "--" word is unknown; arguments without "--" are collected as files.
            return nutzung();
        } else {
            dateien << x;
        }
    }
    // Exactly a data file and a target whose suffix is pdf in any case, and --channels only
    // together with --diagram.
    if (dateien.size() != 2 || QFileInfo(dateien[1]).suffix().toLower() != u"pdf" || (!kanaele.isEmpty() && !diagramm))
        return nutzung();
    // From here on, program texts and number and date formats follow the chosen language.
    spracheEinstellen(lan);
    // A picture asked for that cannot be loaded stops the report.
    for (const auto& [an, pfad] : {std::pair(auswahl.kopfbild, auswahl.kopfbildPfad), std::pair(auswahl.fussbild, auswahl.fussbildPfad)})
        if (an && !druckBildLesbar(pfad))
            return fehler(pfad + QStringLiteral(": ") + LadeText(719));

    Datensatz d;
    // The read options come from the caller, built for code page 1252.
    const UmdLesen r = umdLesen(dateien[0], d, optionen(CodePage::Cp1252));
    // Unbekannt gets its own message; every other result except Gelesen carries an error code that
    // leseFehlerText puts into words.
    if (r.ergebnis == UmdLesen::Ergebnis::Unbekannt)
        return fehler(dateien[0] + QStringLiteral(": ") + LadeText(724));
    if (r.ergebnis != UmdLesen::Ergebnis::Gelesen)
        return fehler(leseFehlerText(dateien[0], r.fehler));

    // The diagram path does not warn here, because zeichenKanaele turns invalid times into an
    // error instead.
    if (!diagramm)
        zeitenWarnen(dateien[0], r.ungueltigeZeiten);
    const QPageLayout::Orientation richtung = quer ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    // Width and height swap in landscape, so the margins are checked against the page as it will
    // be printed.
    const double breite = quer ? a4.height() : a4.width(), hoehe = quer ? a4.width() : a4.height();
    if (randPruefung(auswahl.RandOben, auswahl.RandUnten, auswahl.RandLinks, auswahl.RandRechts, breite, hoehe) != 0)
        return fehler(LadeText(712));

    // The range: all records unless --from/--to name other times.
    int32_t start = 1, stop = d.Datensaetze;
    {
        QString grund;
        // satzBereich sets start and stop itself; on false the reason is left in grund.
        if (!satzBereich(d, von, bis, start, stop, grund))
            return fehler(grund);
    }

    // Never onto what the report reads: its data file and its pictures.
    QStringList eingaben {dateien[0]};
    if (auswahl.kopfbild)
        eingaben << auswahl.kopfbildPfad;
    if (auswahl.fussbild)
        eingaben << auswahl.fussbildPfad;
    // oeffnen reports failure through fehler(), which ausgabeFehlerText words together with the
    // target name.
    Ausgabedatei datei(dateien[1], eingaben);
    if (!datei.oeffnen())
        return fehler(ausgabeFehlerText(datei.fehler(), dateien[1]));
    // The PDF goes to the Ausgabedatei's device, and the file counts as written only once
    // abschliessen succeeds.
    QPdfWriter pdf(&datei.geraet());
    // The page layout carries no margins of its own; the margins reach the report code through
    // auswahl.
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), richtung, QMarginsF(), QPageLayout::Millimeter));
    pdf.setTitle(QFileInfo(dateien[0]).fileName());
    const DruckTexte texte {LadeText(947), LadeText(948), LadeText(909), LadeText(910)};
    DruckQuelle q;
    q.name = QFileInfo(dateien[0]).absoluteFilePath();
    q.datei = true;
    q.typ = d.P_LoggerTyp;
    q.kommentar = d.Kommentar;
    // q points at d, which lives until this function returns, so it outlasts both report calls.
    q.daten = &d;
    bool ok = false;
    if (!diagramm) {
        ok = ReportTabelle(pdf, auswahl, q, start, stop, sonderText, texte);
    } else {
        QString grund;
        // An empty list always comes with the reason in grund.
        const std::vector<int> liste = zeichenKanaele(d, kanaele, dateien[0], r.ungueltigeZeiten, grund);
        if (liste.empty())
            return fehler(grund);
        // Chart messages go to standard error and its questions get their default answers, since
        // there is no window.
        tavrochart::setPromptQuelle(&konsolenPrompts);
        tavrochart::Diagram chart;
        chart.setEinstellungenSichern(false);
        chart.SetLanguage(lan);
        chart.setTimeZoneDeactivated(true);
        // After this call, d's time and value arrays have been handed to the chart and emptied.
        kanaeleZeigen(chart, d, liste, PfadKuerzen(q.name, 100));
        // No group is left, for example, when every chosen channel held only special values, since
        // those channels are skipped.
        if (chart.NumGroups() == 0)
            return fehler(dateien[0] + QStringLiteral(": nothing to draw"));
        chart.ZoomAll();
        DruckAuswahl diagrammAuswahl = auswahl;
        // The diagram report always prints the path; the copy leaves auswahl as the user chose it.
        diagrammAuswahl.pfad = true;
        ok = ReportDiagramm(pdf, diagrammAuswahl, LadeText(10) + QStringLiteral(" 1"), {q}, chart, texte);
    }
    // abschliessen runs only after a successful report; either failure is worded from
    // datei.fehler().
    if (!ok || !datei.abschliessen())
        return fehler(ausgabeFehlerText(datei.fehler(), dateien[1]));
    return 0;
}

} // namespace ardanis
