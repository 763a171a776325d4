/*
 * Implements the plot subcommand: it parses its own options, reads the measurement file, picks the
 * channels, loads them into a diagram, zooms to all data with the legend shown, and writes the
 * image. The platform variable must be set before QApplication is built, and the language is set
 * before the file is read. Exit codes are 0 on success, 1 for read, draw or write failures, and 2
 * for bad usage.
 */
#include "Zeichnen.h"

#include "Diagram.h"
#include "Konsole.h"
#include "Prompts.h"
#include "Sprache.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <span>
#include <cstdlib>
#include <memory>

namespace ardanis {

namespace {

int nutzung()
{
    // Prints the plot usage and returns 2, the code for wrong arguments.
    std::fputs("usage: ardanis-umd plot [--channels LIST] [--size WxH] [--lang de|en|cs|es] FILE OUT.png|.svg|.pdf\n", stderr);
    return 2;
}

int fehler(const QString& text)
{
    // Prefixes the tool name and returns 1, the code for failures once the arguments are accepted.
    std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int plotBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage))
{
    // Drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Skips the program name and the word "plot".
    QStringList a = app.arguments().mid(2);
    QString kanaele;
    QSize groesse(1600, 1000);
    int16_t lan = 2000;
    QStringList dateien;
    while (!a.isEmpty()) {
        const QString x = a.takeFirst();
        if (x == QStringLiteral("--channels") || x == QStringLiteral("--size") || x == QStringLiteral("--lang")) {
            if (a.isEmpty())
                return nutzung();
            const QString w = a.takeFirst();
            if (x == QStringLiteral("--channels")) {
                kanaele = w;
            } else if (x == QStringLiteral("--size")) {
                // Lower-casing lets "1600X1000" pass. Width must lie in 200..20000 and height in
                // 150..20000.
                const QStringList t = w.toLower().split(u'x');
                bool ok1 = false, ok2 = false;
                if (t.size() != 2)
                    return nutzung();
                groesse = QSize(t[0].toInt(&ok1), t[1].toInt(&ok2));
                if (!ok1 || !ok2 || groesse.width() < 200 || groesse.height() < 150 || groesse.width() > 20000
                    || groesse.height() > 20000)
                    return nutzung();
            } else {
                lan = sprachBasis(w);
                // A result of 0 is taken as an unknown language word.
                if (lan == 0)
                    return nutzung();
            }
        } else if (x.startsWith(QStringLiteral("--"))) {
            return nutzung();
        } else {
            dateien << x;
        }
    }
    // Exactly one input and one output; the output's ending chooses the image format.
    if (dateien.size() != 2)
        return nutzung();
    const QString endung = QFileInfo(dateien[1]).suffix().toLower();
    if (endung != u"png" && endung != u"svg" && endung != u"pdf")
        return nutzung();
    spracheEinstellen(lan);

    Datensatz d;
    const UmdLesen r = umdLesen(dateien[0], d, optionen(CodePage::Cp1252));
    if (r.ergebnis == UmdLesen::Ergebnis::Unbekannt)
        return fehler(dateien[0] + QStringLiteral(": not a measurement data file"));
    if (r.ergebnis == UmdLesen::Ergebnis::Fehler)
        return fehler(leseFehlerText(dateien[0], r.fehler));

    QString grund;
    // An empty list means refusal, with the reason left in grund.
    const std::vector<int> liste = zeichenKanaele(d, kanaele, dateien[0], r.ungueltigeZeiten, grund);
    if (liste.empty())
        return fehler(grund);

    tavrochart::setPromptQuelle(&konsolenPrompts);
    tavrochart::Diagram chart;
    // Nothing from this run is kept as settings.
    chart.setEinstellungenSichern(false);
    chart.SetLanguage(lan);
    // The surface gets the asked size: the frame adds its tool bar and bars.
    chart.resize(groesse.width() + 17, groesse.height() + 32 + 17);
    kanaeleZeigen(chart, d, liste, QFileInfo(dateien[0]).absoluteFilePath());
    if (chart.NumGroups() == 0)
        return fehler(dateien[0] + QStringLiteral(": nothing to draw"));
    if (!chart.IsShowingLegend())
        chart.ToggleLegende();
    chart.ZoomAll();

    AusgabeFehler grundAusgabe = AusgabeFehler::Keiner;
    // The asked size is passed again, and the input path goes to the output check.
    if (!chart.bildSchreiben(dateien[1], groesse, {dateien[0]}, &grundAusgabe))
        return fehler(ausgabeFehlerText(grundAusgabe, dateien[1]));
    return 0;
}

} // namespace ardanis
