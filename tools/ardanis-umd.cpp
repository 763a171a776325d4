// ardanis-umd: reads measurement data files (*.umd) with the program's own
// reader and prints a summary or writes CSV.
//
//   ardanis-umd info [--json] [--codepage 1250|1252] FILE
//   ardanis-umd csv [--codepage 1250|1252] FILE [OUT]
//   ardanis-umd export [--decimal comma|point] [--divider tab|semicolon|space]
//                      [--eol none|cr|lf|crlf] [--date text|number]
//                      [--lang de|en|cs|es] [--format text|hdf5] [--from DATE] [--to DATE]
//                      [--channels LIST] FILE OUT
//   ardanis-umd plot [--channels LIST] [--size WxH] [--lang de|en|cs|es] FILE OUT
//   ardanis-umd report [options] FILE OUT.pdf   (see Bericht.cpp)
//   ardanis-umd recover IN OUT.umd
//   ardanis-umd record|live --port N ...        (see Aufnahme.h)
//   ardanis-umd push|pull|query ...             (see Archiv.h)

#include "Datum.h"
#include "Global.h"
#include "HdfExport.h"
#include "Pfade.h"
#include "Sonderwert.h"
#include "Sprache.h"
#include "TextExport.h"
#include "Texte.h"
#include "UmdDatei.h"
#include "Archiv.h"
#include "BusTexte.h"
#include "Aufnahme.h"
#include "Ausgabedatei.h"
#include "Bericht.h"
#include "Konsole.h"
#include "LaufzeitFehler.h"
#include "Zeichnen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

using namespace ardanis;

namespace {

// The usage text: on standard output when asked for (--help), else on
// standard error with exit code 2.
int nutzung(bool gefragt = false)
{
    std::fputs("usage: ardanis-umd info [--json] [--codepage 1250|1252] FILE\n"
               "       ardanis-umd csv [--codepage 1250|1252] [--zone local|UTC|NAME] FILE [OUT]\n"
               "       ardanis-umd export [--decimal comma|point] [--divider tab|semicolon|space]\n"
               "                          [--eol none|cr|lf|crlf] [--date text|number]\n"
               "                          [--lang de|en|cs|es] [--format text|hdf5] [--from DATE] [--to DATE]\n"
               "                          [--channels LIST] [--zone local|UTC|NAME] FILE OUT\n"
               "       ardanis-umd plot [--channels LIST] [--size WxH] [--lang de|en|cs|es] [--zone Z] FILE OUT.png|.svg|.pdf\n"
               "       ardanis-umd report [--from DATE] [--to DATE] [--comment] [--path] [--printdate]\n"
               "                          [--header PIC] [--footer PIC] [--landscape] [--margins T,B,L,R]\n"
               "                          [--lang de|en|cs|es] [--diagram [--channels LIST]] [--zone Z] FILE OUT.pdf\n"
               "       ardanis-umd recover [--codepage 1250|1252] IN OUT.umd\n"
               "       ardanis-umd record --port N [--cycle MS] [--start COND] [--stop COND] [--duration S]\n"
               "                          [--json] ... OUT.umd   (ardanis-umd record --help)\n"
               "       ardanis-umd live --port N [--count K]\n"
               "       ardanis-umd push [--db CONNECTION] FILE.umd...   (ardanis-umd push --help)\n"
               "       ardanis-umd pull [--db CONNECTION] ID|--adapter S [--from T] [--to T] OUT.umd\n"
               "       ardanis-umd query [--db CONNECTION] [--adapter S] [--from T] [--to T] [--json]\n"
               "       ardanis-umd --help\n",
               gefragt ? stdout : stderr);
    return gefragt ? 0 : 2;
}

// Shortest text that reads back as the same double.
std::string zahl(double v)
{
    char puffer[64];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, v);
    return std::string(puffer, r.ptr);
}

void info(const Datensatz& d, bool json, bool unterbrochen)
{
    QTextStream aus(stdout);
    if (json) {
        QJsonObject o;
        o[QStringLiteral("timebase")] = d.FileTimebase;
        o[QStringLiteral("device_channels")] = d.GeraeteKanalzahl();
        o[QStringLiteral("logger_type_code")] = d.LoggerTypCode;
        o[QStringLiteral("data_channels")] = d.DatenKanalzahl();
        o[QStringLiteral("records")] = d.Datensaetze;
        o[QStringLiteral("cyclic")] = d.Zyklisch;
        o[QStringLiteral("cycle_time")] = d.pDaten_Zykluszeit;
        o[QStringLiteral("start")] = d.pDaten_SZ_Startzeit;
        o[QStringLiteral("stop")] = d.Stoppzeit;
        QJsonArray kanaele;
        for (const DatenKanal& k : d.datenKanaele)
            kanaele.append(QJsonObject{{QStringLiteral("unit_code"), k.EinheitCode},
                                       {QStringLiteral("name"), k.Messart},
                                       {QStringLiteral("unit"), k.Einheit}});
        o[QStringLiteral("channels")] = kanaele;
        o[QStringLiteral("comment")] = d.Kommentar;
        o[QStringLiteral("interrupted")] = unterbrochen;
        aus << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
        return;
    }
    aus << "logger:   " << d.P_LoggerTyp << QStringLiteral(" #") + seriennummerText(d.LoggerTypCode) << '\n';
    aus << "records:  " << d.Datensaetze << (d.Zyklisch ? " (cyclic, every " : " (time-stamped");
    if (d.Zyklisch && (d.FileTimebase < 0 || d.FileTimebase > 9))
        aus << d.pDaten_Zykluszeit << QStringLiteral(" in an invalid time base %1)").arg(d.FileTimebase);
    else if (d.Zyklisch)
        aus << d.pDaten_Zykluszeit << (d.FileTimebase == 3 ? " ms)" : QStringLiteral(" x 10^-%1 s)").arg(d.FileTimebase));
    else
        aus << ')';
    aus << '\n';
    if (unterbrochen)
        aus << "interrupted recording: " << d.Datensaetze << " whole records\n";
    aus << "start:    " << isoZeit(d.pDaten_SZ_Startzeit) << '\n';
    aus << "stop:     " << isoZeit(d.Stoppzeit) << '\n';
    aus << "channels: " << d.DatenKanalzahl() << '\n';
    for (std::size_t k = 0; k < d.datenKanaele.size(); ++k)
        aus << "  " << (k + 1) << ": " << d.datenKanaele[k].Messart << " [" << d.datenKanaele[k].Einheit << "]\n";
    if (!d.Kommentar.isEmpty())
        aus << "comment:  " << QString(d.Kommentar).replace(u'\n', QStringLiteral("\n          ")) << '\n';
}

// Writes the CSV text to `ziel` (standard output when empty); false with a
// message when it could not.
bool csv(const Datensatz& d, const QString& quelle, const QString& ziel)
{
    Ausgabedatei f(ziel.isEmpty() ? QStringLiteral("/dev/stdout") : ziel, {quelle});
    const auto fehler = [&f] {
        std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(ausgabeFehlerText(f.fehler(), f.pfad())));
        return false;
    };
    if (!f.oeffnen())
        return fehler();
    // On another clock than the local one as recorded: instants in ISO 8601
    // with the zone's offset.
    const Anzeigezone zone = anzeigezone();
    const UtcUhr uhr = zone.lokal() ? UtcUhr::jeDatum() : utcUhr(d);
    const QTimeZone qzone = zone.zone();
    QByteArray zeile = "time";
    for (const DatenKanal& k : d.datenKanaele)
        zeile += ',' + csvFeld(ohneSteuerzeichen(k.Messart + QStringLiteral(" [") + k.Einheit + u']')).toUtf8();
    zeile += "\r\n";
    if (!f.schreiben(zeile.constData(), zeile.size()))
        return fehler();
    for (int32_t i = 0; i < d.Datensaetze; ++i) {
        const double t = d.Zeit[std::size_t(i)];
        if (zone.lokal() || !gueltigesDatum(t))
            zeile = isoZeit(t).toLatin1();
        else
            zeile = QDateTime::fromMSecsSinceEpoch((uhr.us1970(t) + 500) / 1000, qzone).toString(Qt::ISODateWithMs).toLatin1();
        for (const auto& werte : d.Werte) {
            zeile += ',';
            const double v = werte[std::size_t(i)];
            // Specials and values that are no number stay empty.
            if (std::isfinite(v) && !istSonderwert(v))
                zeile += zahl(v).c_str();
        }
        zeile += "\r\n";
        if (!f.schreiben(zeile.constData(), zeile.size()))
            return fehler();
    }
    return f.abschliessen() || fehler();
}

// Text of a special value: only the whole codes 100000000..100000019 have
// one; anything else from a damaged file gets the text for an unknown code.
QString sonderText(double v)
{
    const double rest = v - kSonderwertAb;
    const int32_t index = rest >= 0 && rest < 20 && rest == std::floor(rest) ? int32_t(rest) : -1;
    std::string t;
    bus::sonderwertText(index, busSprache(), t);
    return QString::fromStdString(t);
}

int exportieren(const Datensatz& d, const QString& quelle, const QString& ziel, const ExportOptionen& o, CodePage cp)
{
    ExportKontext k;
    k.produkt = kProduktname;
    k.progVersion = progVersionText();
    // The caption the program shows for this file.
    k.fensterTitel = PfadKuerzen(QFileInfo(quelle).absoluteFilePath(), 100);
    k.codePage = cp;
    k.sonderText = sonderText;
    Ausgabedatei f(ziel, {quelle});
    if (f.oeffnen() && textExportieren(d, o, k, f.geraet()) == 0 && f.abschliessen())
        return 0;
    std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(ausgabeFehlerText(f.fehler(), f.pfad())));
    return 1;
}

// HDF5 export of a file, through the same output rules as the text export.
int hdfExportDatei(const Datensatz& d, const QString& quelle, const QString& ziel)
{
    HdfKontext k;
    k.produkt = kProduktname + u' ' + progVersionText();
    k.quelle = QFileInfo(quelle).absoluteFilePath();
    Ausgabedatei f(ziel, {quelle});
    int r = f.oeffnen() ? hdfExportieren(d, k, f.geraet()) : 0;
    if (f.fehler() == AusgabeFehler::Keiner && r == 0 && f.abschliessen())
        return 0;
    if (r != 0 && f.fehler() == AusgabeFehler::Keiner)
        std::fprintf(stderr, "ardanis-umd: %s: %s\n", qPrintable(ziel), qPrintable(fehlerMeldung(r)));
    else
        std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(ausgabeFehlerText(f.fehler(), f.pfad())));
    return 1;
}

// Writes what a recording left as a finished data file: the records the
// reader found whole, a count that says so, an end.
int wiederherstellen(const Datensatz& d, const QString& ziel, const UmdOptionen& o, bool unterbrochen)
{
    const int r = umdSchreiben(ziel, d, d.Kommentar, o);
    if (r != 0) {
        const AusgabeFehler f = r == fehler::DatentraegerVoll ? AusgabeFehler::Voll : AusgabeFehler::Schreiben;
        std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(ausgabeFehlerText(f, ziel)));
        return 1;
    }
    std::printf("%s: %d records%s\n", qPrintable(ziel), int(d.Datensaetze), unterbrochen ? " (interrupted recording)" : "");
    return 0;
}

} // namespace

namespace {
// The tool speaks for itself: Qt's own notes (a missing XDG_RUNTIME_DIR in a
// script or service, font lookups) are not its messages. What Qt calls
// critical or fatal still reaches standard error.
void qtMeldung(QtMsgType art, const QMessageLogContext&, const QString& text)
{
    if (art == QtCriticalMsg || art == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
} // namespace

int befehlAusfuehren(int argc, char** argv);

int main(int argc, char** argv)
{
    qInstallMessageHandler(qtMeldung);
    const int ergebnis = befehlAusfuehren(argc, argv);
    // What went to standard output must have arrived (a full disk, a closed pipe).
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(ausgabeFehlerText(AusgabeFehler::Schreiben, QStringLiteral("/dev/stdout"))));
        return ergebnis == 0 ? 1 : ergebnis;
    }
    return ergebnis;
}

// --zone local|UTC|NAME of export, csv, plot and report: the clock their
// times are shown on. Taken out of the arguments; false for an unknown zone.
bool zoneNehmen(int& argc, char** argv)
{
    static const std::string_view mit[] = {"export", "csv", "plot", "report"};
    if (argc < 2 || std::find(std::begin(mit), std::end(mit), std::string_view(argv[1])) == std::end(mit))
        return true;
    int j = 2;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--zone" && i + 1 < argc) {
            bool ok = false;
            const QString name = QString::fromLocal8Bit(argv[++i]);
            const Anzeigezone z = Anzeigezone::ausText(name, &ok);
            if (!ok) {
                SprachOffset = 2000;
                sagen(LadeText(756).arg(name));
                return false;
            }
            setAnzeigezone(z);
            continue;
        }
        argv[j++] = argv[i];
    }
    argc = j;
    argv[argc] = nullptr;
    return true;
}

int befehlAusfuehren(int argc, char** argv)
{
    if (!zoneNehmen(argc, argv))
        return 2;
    if (argc > 1 && std::string_view(argv[1]) == "plot")
        return plotBefehl(argc, argv, &busLeseOptionen);
    if (argc > 1 && std::string_view(argv[1]) == "report")
        return reportBefehl(argc, argv, &busLeseOptionen, &sonderText);
    if (argc > 1 && std::string_view(argv[1]) == "record")
        return recordBefehl(argc, argv, &busLeseOptionen);
    if (argc > 1 && std::string_view(argv[1]) == "live")
        return liveBefehl(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == "push")
        return pushBefehl(argc, argv, &busLeseOptionen);
    if (argc > 1 && std::string_view(argv[1]) == "pull")
        return pullBefehl(argc, argv, &busLeseOptionen);
    if (argc > 1 && std::string_view(argv[1]) == "query")
        return queryBefehl(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments().mid(1);
    if (a.isEmpty())
        return nutzung();
    const QString befehl = a.takeFirst();
    if (befehl == QStringLiteral("--help") || befehl == QStringLiteral("-h"))
        return nutzung(true);
    bool json = false;
    CodePage cp = CodePage::Cp1252;
    bool cpGesetzt = false;
    ExportOptionen eo;
    int16_t format = 0; // 0 from the ending, 1 text, 2 HDF5
    QString exportVon, exportBis, exportKanaele;
    SprachOffset = 2000;
    const bool istExport = befehl == QStringLiteral("export");
    // Values of the export options, as --option word -> number.
    const auto wahl = [&](const QString& wert, std::initializer_list<std::pair<const char*, int>> liste, int16_t& ziel) {
        for (const auto& [wort, zahl] : liste)
            if (wert == QLatin1String(wort)) {
                ziel = int16_t(zahl);
                return true;
            }
        return false;
    };
    QStringList dateien;
    while (!a.isEmpty()) {
        const QString x = a.takeFirst();
        if (istExport && x.startsWith(QStringLiteral("--")) && x != QStringLiteral("--codepage")) {
            if (a.isEmpty())
                return nutzung();
            const QString w = a.takeFirst();
            bool ok = false;
            if (x == QStringLiteral("--decimal"))
                ok = wahl(w, {{"comma", 1}, {"point", 2}}, eo.dezimalpunkt);
            else if (x == QStringLiteral("--divider"))
                ok = wahl(w, {{"tab", 1}, {"semicolon", 2}, {"space", 3}}, eo.spaltentrenner);
            else if (x == QStringLiteral("--eol"))
                ok = wahl(w, {{"none", 0}, {"cr", 1}, {"lf", 2}, {"crlf", 3}}, eo.zeilenende);
            else if (x == QStringLiteral("--date"))
                ok = wahl(w, {{"text", -1}, {"number", 0}}, eo.datumsformat);
            else if (x == QStringLiteral("--lang"))
                ok = wahl(w, {{"de", 1000}, {"en", 2000}, {"cs", 3000}, {"es", 4000}}, SprachOffset);
            else if (x == QStringLiteral("--format"))
                ok = wahl(w, {{"text", 1}, {"hdf5", 2}}, format);
            else if (x == QStringLiteral("--from") || x == QStringLiteral("--to") || x == QStringLiteral("--channels")) {
                (x == QStringLiteral("--from") ? exportVon : x == QStringLiteral("--to") ? exportBis : exportKanaele) = w;
                ok = true;
            }
            if (!ok)
                return nutzung();
            continue;
        }
        if (x == QStringLiteral("--json") && befehl == QStringLiteral("info")) {
            json = true;
        } else if (x == QStringLiteral("--codepage") && !a.isEmpty()) {
            const QString n = a.takeFirst();
            if (n == QStringLiteral("1250"))
                cp = CodePage::Cp1250;
            else if (n != QStringLiteral("1252"))
                return nutzung();
            cpGesetzt = true;
        } else if (x.startsWith(QStringLiteral("--"))) {
            return nutzung();
        } else {
            dateien << x;
        }
    }
    const bool istInfo = befehl == QStringLiteral("info");
    const bool istCsv = befehl == QStringLiteral("csv");
    const bool istRecover = befehl == QStringLiteral("recover");
    if ((!istInfo && !istCsv && !istExport && !istRecover) || dateien.isEmpty()
        || dateien.size() > (istCsv ? 2 : 1) + (istExport || istRecover ? 1 : 0)
        || ((istExport || istRecover) && dateien.size() != 2))
        return nutzung();
    if (istRecover) {
        // Refused before reading: the recording must never be written over.
        const AusgabeFehler f = zielPruefen(dateien[1], {dateien[0]});
        if (f != AusgabeFehler::Keiner) {
            std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(ausgabeFehlerText(f, dateien[1])));
            return 1;
        }
    }
    // The export uses the code page of its language, as the program does.
    if (istExport && !cpGesetzt)
        cp = codePageFuer(SprachOffset);

    Datensatz d;
    const UmdLesen r = umdLesen(dateien[0], d, busLeseOptionen(cp));
    if (r.ergebnis == UmdLesen::Ergebnis::Unbekannt) {
        std::fprintf(stderr, "ardanis-umd: %s: not a measurement data file\n", qPrintable(dateien[0]));
        return 1;
    }
    if (r.ergebnis == UmdLesen::Ergebnis::Fehler) {
        std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(leseFehlerText(dateien[0], r.fehler)));
        return 1;
    }
    zeitenWarnen(dateien[0], r.ungueltigeZeiten);
    if (istInfo) {
        info(d, json, r.unterbrocheneAufnahme);
        return 0;
    }
    if (istExport) {
        // Part of the data set: records of a time range, chosen channels.
        if (!exportVon.isEmpty() || !exportBis.isEmpty() || !exportKanaele.isEmpty()) {
            QString grund;
            int32_t start = 1, stop = d.Datensaetze;
            const std::vector<int> kanaele = kanalListe(d, exportKanaele, dateien[0], grund);
            if (!grund.isEmpty() || !satzBereich(d, exportVon, exportBis, start, stop, grund)) {
                sagen(grund);
                return 1;
            }
            d = ausschnitt(d, start, stop, kanaele);
        }
        if (format == 2 || (format == 0 && istHdfEndung(dateien[1])))
            return hdfExportDatei(d, dateien[0], dateien[1]);
        return exportieren(d, dateien[0], dateien[1], eo, cp);
    }
    if (istRecover)
        return wiederherstellen(d, dateien[1], busLeseOptionen(cp), r.unterbrocheneAufnahme);
    return csv(d, dateien[0], dateien.value(1)) ? 0 : 1;
}
