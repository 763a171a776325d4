/*
 * Implements the record and live commands, which talk to the adapter at address 1 on the bus port
 * given by --port. record first checks its options, the target and the folder for recordings in
 * progress, all before touching the bus. It then sets up the adapter, creates the in-progress file
 * and hands over the link. An AufnahmeEmpfaenger receives into that file while the main thread
 * polls for signals and draws progress. Afterwards record judges whether the line was lost, reads
 * the file back and writes the target. It returns 0 when complete, 3 when ended early, 1 on
 * failure and 2 on wrong use. live prints the adapter's real-time values as CSV every 800 ms. Both
 * commands share the signal count kept by signalBekommen.
 */
#include "Aufnahme.h"

#include "AdapterGeraet.h"
#include "AufnahmeEmpfaenger.h"
#include "AufnahmeStart.h"
#include "AufnahmeZustand.h"
#include "Aufnahmedatei.h"
#include "Ausgabedatei.h"
#include "Datum.h"
#include "Global.h"
#include "IniStore.h"
#include "KOMNET_Deklarationen.h"
#include "Konsole.h"
#include "LaufendeAufnahme.h"
#include "LaufzeitFehler.h"
#include "Sonderwert.h"
#include "Sprache.h"
#include "TextExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <span>
#include <thread>
#include <unistd.h>

namespace ardanis {

namespace {

// Counts the SIGINT and SIGTERM signals received. The loops compare it with how many they have
// already acted on.
volatile std::sig_atomic_t signale = 0;

void signalBekommen(int)
{
    signale = signale + 1;
}

// SIGINT and SIGTERM end the command's work in order instead of the process.
void signaleAbfangen()
{
    // Zeroed flags and an empty mask. The handler replaces the default action for both signals and
    // only counts.
    struct sigaction s {};
    s.sa_handler = signalBekommen;
    sigemptyset(&s.sa_mask);
    for (int n : {SIGINT, SIGTERM})
        ::sigaction(n, &s, nullptr);
}

int verwendung()
{
    std::fputs("usage: ardanis-umd record --port N [--cycle MS] [--start COND] [--signal S] [--pretrigger]\n"
               "                          [--stop COND] [--stop-signal S] [--stop-delay S] [--duration S]\n"
               "                          [--json] [--lang de|en|cs|es] OUT.umd\n"
               "         COND of --start: now | above:L1 | below:L2 | outside:L1,L2 | inside:L1,L2\n"
               "         COND of --stop:  manual | after:S | above:L3 | below:L4 | outside:L3,L4 | inside:L3,L4\n"
               "         (above: >= the limit; below: <= the limit; outside: >= the first or <= the second;\n"
               "         inside: <= the first and >= the second; limits with a point, S in seconds)\n"
               "         S of --signal/--stop-signal: value | average | peak (cycles of 4 ms and less:\n"
               "         --signal value | min | max, the channel that is sent)\n"
               "       ardanis-umd live --port N [--count K] [--lang de|en|cs|es]\n",
               stderr);
    return 2;
}

std::optional<int> ganzzahl(const QString& s, int von, int bis)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    // The range is inclusive. Text that is not a whole number, or lies outside the range, gives no
    // value; for example, port 0 against 1 to 255 fails.
    return ok && n >= von && n <= bis ? std::optional<int>(n) : std::nullopt;
}

// A threshold as the adapters take it: a number between -32767 and 32767,
// with a point as the decimal character.
std::optional<double> schwelle(const QString& s)
{
    bool ok = false;
    const double w = s.trimmed().toDouble(&ok);
    return ok && w >= -32767 && w <= 32767 ? std::optional<double>(w) : std::nullopt;
}

// "name" or "name:a" or "name:a,b" among `namen` (their index is the
// condition); the values go to `grenzen` from `erste` on.
bool bedingungLesen(const QString& text, std::initializer_list<const char*> namen, int16_t& bedingung,
                    std::array<double, 4>& grenzen, int erste, int32_t* sekunden)
{
    const QString name = text.section(u':', 0, 0);
    // Everything after the first colon, split at commas, gives the values. "now:" still yields one
    // empty value, which then fails.
    const QStringList werte = text.contains(u':') ? text.section(u':', 1).split(u',') : QStringList();
    int i = 0;
    for (const char* n : namen) {
        if (name == QLatin1String(n))
            break;
        ++i;
    }
    if (i >= int(namen.size()))
        return false;
    // Set before the values are checked. On a false return the caller stops anyway.
    bedingung = int16_t(i);
    // Which values the condition takes: none, a time, one limit, two limits.
    if (i == 0)
        return werte.isEmpty();
    // Only the stop list has "after" at index 1, and it takes exactly one whole number of seconds.
    if (sekunden && i == 1) {
        const std::optional<int> s = werte.size() == 1 ? ganzzahl(werte[0], 0, 2147483647) : std::nullopt;
        if (s)
            *sekunden = *s;
        return s.has_value();
    }
    // Start 1 and stop 2 use the first limit, start 2 and stop 3 the second.
    const int einzeln = sekunden ? i - 2 : i - 1;
    const bool zwei = einzeln >= 2;
    if (werte.size() != (zwei ? 2 : 1))
        return false;
    for (int k = 0; k < werte.size(); ++k) {
        const std::optional<double> w = schwelle(werte[k]);
        if (!w)
            return false;
        // For example, --stop below:1.5 gives i 3 and einzeln 1, so grenzen[2 + 1] = 1.5. --start
        // outside:5,-5 gives einzeln 2 and fills grenzen[0] and grenzen[1] with 5 and -5.
        grenzen[std::size_t(erste + (zwei ? k : einzeln))] = *w;
    }
    return true;
}

bool signalLesen(const QString& text, bool schnell, int16_t& signal)
{
    // Slow cycles choose how the value is formed, while fast cycles choose the channel sent. min
    // and max are only accepted when schnell is set.
    const std::pair<const char*, int> langsam[] = {{"value", 0}, {"average", 1}, {"peak", 2}};
    const std::pair<const char*, int> kanal[] = {{"value", 0}, {"min", 2}, {"max", 3}};
    for (const auto& [name, n] : schnell ? std::span(kanal) : std::span(langsam))
        if (text == QLatin1String(name)) {
            signal = int16_t(n);
            return true;
        }
    return false;
}

// The options both commands take.
struct Gemeinsam {
    // Stays -1 until a valid --port is read. Both commands refuse to run without one.
    int16_t port = -1;
    int16_t sprache = 2000;
    // True when `option` with `wert` is one of them and valid.
    bool lesen(const QString& option, const QString& wert)
    {
        if (option == QStringLiteral("--port")) {
            const std::optional<int> n = ganzzahl(wert, 1, 255);
            // An invalid port resets it to -1 and returns false. No other option then matches, so
            // the caller ends with usage.
            port = int16_t(n.value_or(-1));
            return n.has_value();
        }
        if (option == QStringLiteral("--lang") && sprachBasis(wert) != 0) {
            sprache = sprachBasis(wert);
            return true;
        }
        return false;
    }
};

// The bus port and the adapter at address 1, identified; false with a message.
bool adapterFinden(int16_t port, AdapterGeraet& g)
{
    // A negative result means the port did not open, so there is nothing to close yet.
    const int16_t r = SchnittstelleOeffnen(port);
    if (r < 0) {
        sagen(LadeText(718) + QStringLiteral(": ") + FehlerText(r));
        return false;
    }
    const Suchantwort a = adapterFragen(port);
    // This only adds a message and does not fail the search.
    if (a.aufnahmeGestoppt)
        sagen(LadeText(990));
    if (a.oeffnen < 0) {
        sagen(LadeText(718) + QStringLiteral(": ") + FehlerText(a.oeffnen));
        return false;
    }
    const int32_t id = a.id;
    // From here on the port is open, so every failure closes it with KNCloseCom.
    if (!a.adapter) {
        sagen(LadeText(710));
        KNCloseCom();
        return false;
    }
    g.Basisadresse = 1;
    const int16_t k = g.kanalzahlLesen();
    // Two particular results of reading the channel count are reported as the failing step "Func
    // 208" without identifying. Any other count goes on to Identifizieren. An empty step means
    // success.
    const AdapterGeraet::Fehler f = k == -22 || k == -23 ? AdapterGeraet::Fehler{QStringLiteral("Func 208"), k} : g.Identifizieren();
    if (!f.schritt.isEmpty()) {
        sagen(AdapterText(id) + QStringLiteral(", ") + f.schritt + QStringLiteral(": ") + FehlerText(f.ergebnis));
        KNCloseCom();
        return false;
    }
    // On success the port stays open, and the caller must close it with KNCloseCom.
    return true;
}

void spracheSetzen(int16_t basis)
{
    // The language is set first, so the error prefix read from text 702 is already in the chosen
    // language.
    spracheEinstellen(basis);
    BusSprachOffset = busSprachOffsetVon(basis);
    FehlerPrefix = LadeText(702) + u' ';
}

QString fortschrittText(const EmpfangsStand& s, std::chrono::steady_clock::duration dauer)
{
    // Hours are neither padded nor wrapped: 3725 seconds shows as 1:02:05, and 90000 as 25:00:00.
    const long long sekunden = std::chrono::duration_cast<std::chrono::seconds>(dauer).count();
    const QString zeit = QStringLiteral("%1:%2:%3")
                             .arg(sekunden / 3600)
                             .arg((sekunden / 60) % 60, 2, 10, QChar(u'0'))
                             .arg(sekunden % 60, 2, 10, QChar(u'0'));
    return LadeText(974).arg(s.datensaetze).arg(zeit).arg(s.verluste.fehlendeZyklen);
}

} // namespace

int recordBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage))
{
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments().mid(2);
    Gemeinsam g;
    AufnahmeWahl w;
    // The start dialog's defaults.
    w.zyklusMs = LetzteZykluszeit;
    w.stoppZeit = LetzteStoppzeit;
    w.verzoegerung = LetzteStoppverzoegerung;
    bool json = false;
    QString startText = QStringLiteral("now"), stoppText, signalText, stoppSignalText;
    std::optional<int> dauer;
    QString ziel;
    while (!a.isEmpty()) {
        const QString x = a.takeFirst();
        if (x == QStringLiteral("--json")) {
            json = true;
            continue;
        }
        if (x == QStringLiteral("--pretrigger")) {
            w.pretrigger = true;
            continue;
        }
        // A word without two dashes is the target; a second such word is wrong use.
        if (!x.startsWith(QStringLiteral("--"))) {
            if (!ziel.isEmpty())
                return verwendung();
            ziel = x;
            continue;
        }
        // Every other option needs a value, so one at the end without it is wrong use.
        if (a.isEmpty())
            return verwendung();
        const QString v = a.takeFirst();
        std::optional<int> n;
        if (g.lesen(x, v))
            continue;
        // --cycle takes any whole number here. zyklusZulaessig judges it only after the language
        // is set, so its message comes in that language.
        if (x == QStringLiteral("--cycle") && (n = ganzzahl(v, -2147483647, 2147483647)))
            w.zyklusMs = *n;
        else if (x == QStringLiteral("--start"))
            startText = v;
        else if (x == QStringLiteral("--signal"))
            signalText = v;
        else if (x == QStringLiteral("--stop"))
            stoppText = v;
        else if (x == QStringLiteral("--stop-signal"))
            stoppSignalText = v;
        else if (x == QStringLiteral("--stop-delay") && (n = ganzzahl(v, 0, 2147483647)))
            w.verzoegerung = *n;
        else if (x == QStringLiteral("--duration") && (n = ganzzahl(v, 0, 2147483647)))
            dauer = *n;
        else
            return verwendung();
    }
    // --duration S is --stop after:S.
    if (g.port < 0 || ziel.isEmpty() || (dauer && !stoppText.isEmpty()))
        return verwendung();
    // --duration 60 becomes "after:60", which fills w.stoppZeit just as --stop would.
    if (dauer)
        stoppText = QStringLiteral("after:%1").arg(*dauer);
    spracheSetzen(g.sprache);
    if (!zyklusZulaessig(w.zyklusMs)) {
        sagen(LadeText(716) + QStringLiteral(": --cycle ") + QString::number(w.zyklusMs));
        return 1;
    }
    // Chooses the table that --signal is read against. --stop-signal is always read against the
    // slow one.
    const bool schnell = schnellerZyklus(w.zyklusMs);
    if (!bedingungLesen(startText, {"now", "above", "below", "outside", "inside"}, w.startBedingung, w.schwellen, 0, nullptr)) {
        sagen(LadeText(714) + QStringLiteral(": --start ") + startText);
        return 1;
    }
    // Without --stop, the stop condition keeps what w already held.
    if (!stoppText.isEmpty()
        && !bedingungLesen(stoppText, {"manual", "after", "above", "below", "outside", "inside"}, w.stoppBedingung, w.schwellen, 2,
                           &w.stoppZeit)) {
        sagen(LadeText(714) + QStringLiteral(": --stop ") + stoppText);
        return 1;
    }
    if (!signalText.isEmpty() && !signalLesen(signalText, schnell, w.signal)) {
        sagen(LadeText(714) + QStringLiteral(": --signal ") + signalText);
        return 1;
    }
    if (!stoppSignalText.isEmpty() && !signalLesen(stoppSignalText, false, w.stoppSignal)) {
        sagen(LadeText(714) + QStringLiteral(": --stop-signal ") + stoppSignalText);
        return 1;
    }
    // The target is refused before anything is recorded, and so is a folder
    // for the recording in progress that cannot take it.
    if (const AusgabeFehler f = zielPruefen(ziel, {}); f != AusgabeFehler::Keiner) {
        sagen(ausgabeFehlerText(f, ziel));
        return 1;
    }
    const AufnahmeOrt ort = aufnahmeOrtLesen(IniStore(kProduktname));
    if (const int f = aufnahmeOrtPruefen(ort.vorlage); f != 0) {
        sagen(aufnahmeOrtFehlerText(QFileInfo(ort.vorlage).absolutePath(), f));
        return 1;
    }

    AdapterGeraet geraet;
    if (!adapterFinden(g.port, geraet))
        return 1;
    // The decimal places of the first channel, or 1 when the adapter reports no channel.
    const int32_t stellen = geraet.kanaele.empty() ? 1 : geraet.kanaele.front().Dezimalstellen;
    const AufnahmeEinstellung e = aufnahmeEinstellen(geraet.Basisadresse, stellen, w);
    // A non-zero fehlerText is the text number of the step that failed; it is shown with the bus
    // result.
    if (e.fehlerText != 0) {
        sagen(LadeText(e.fehlerText) + QStringLiteral(": ") + FehlerText(e.bus));
        KNCloseCom();
        return 1;
    }
    // e.angepasst names the value the adapter took differently: 0 to 3 is a threshold, and 4 is
    // the stop time under "after" and the delay otherwise. feld holds the text numbers of their
    // names.
    if (e.angepasst >= 0) {
        // A script gets what it asked for or nothing.
        const int feld[5] = {353, 354, 363, 364, 358};
        const double genommen = e.angepasst < 4 ? e.genommen.schwellen[std::size_t(e.angepasst)]
                                                : double(w.stoppBedingung == 1 ? e.genommen.stoppZeit : e.genommen.verzoegerung);
        sagen(LadeText(704) + QStringLiteral(": ") + LadeText(feld[e.angepasst]) + QStringLiteral(" = ") + QString::number(genommen));
        KNCloseCom();
        return 1;
    }
    // From here on, the values the adapter took are used instead of those asked for.
    const AufnahmeWahl& genommen = e.genommen;
    // A clock that cannot be set is only reported.
    if (const int16_t r = geraet.Clocksetzen(); r < 0)
        sagen(FehlerText(r));

    // The recording's own file, where the program keeps recordings in
    // progress: a crash of this command leaves it for recovery.
    Datensatz kopf;
    kopf.geraeteKanaele = geraet.kanaele;
    kopf.LoggerTypCode = geraet.LoggerTypCode;
    kopf.Zyklisch = true;
    kopf.pDaten_Zykluszeit = genommen.zyklusMs;
    const UmdOptionen o = optionen(codePageFuer(SprachOffset));
    Aufnahmedatei datei = aufnahmedateiAnlegen(ort.vorlage, kopf, o);
    if (!datei.ok()) {
        sagen(aufnahmedateiFehlerText(datei));
        KNCloseCom();
        return 1;
    }
    // If the link cannot be handed over, the new file is closed with true, as on the later paths
    // where it is no longer needed.
    if (const Uebergabe u = linkUebergeben(geraet.Basisadresse); u.text != 0) {
        sagen(LadeText(u.text) + QString::number(u.bus));
        aufnahmedateiSchliessen(datei, true);
        KNCloseCom();
        return 1;
    }

    // Installed only now, so a signal during setup still ends the process by default.
    signaleAbfangen();
    AufnahmeEmpfaenger::Auftrag auftrag;
    auftrag.port = g.port;
    auftrag.zykluszeitMs = genommen.zyklusMs;
    // The output signal is sent only for fast cycles, and is 0 otherwise.
    auftrag.ausgabeSignal = schnell ? genommen.signal : int16_t(0);
    auftrag.stoppBedingung = genommen.stoppBedingung;
    auftrag.datei = datei.fd;
    auftrag.sichern = std::chrono::milliseconds(ort.sichernMs);
    AufnahmeEmpfaenger empfaenger;
    std::atomic<bool> fertig {false};
    const auto beginn = std::chrono::steady_clock::now();
    // The callback sets the flag from the receiver's side. The atomic makes it safe for this loop
    // to read.
    empfaenger.starten(auftrag, [&fertig] { fertig = true; });
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    int gesehen = 0;
    auto naechsteAnzeige = beginn;
    while (!fertig) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Signals that arrive between two polls count as one step. Two quick signals with gesehen
        // 0 only call stoppen and set gesehen to 2; a third one later calls abbrechen.
        if (signale > gesehen) {
            // The first signal sends the stop command; a second one does not
            // wait for the adapter any more.
            if (gesehen == 0) {
                empfaenger.stoppen();
                if (terminal)
                    std::fputs("\n", stderr);
                sagen(LadeText(975));
            } else {
                empfaenger.abbrechen();
            }
            gesehen = signale;
        }
        const auto jetzt = std::chrono::steady_clock::now();
        if (terminal && jetzt >= naechsteAnzeige) {
            // \r returns to the start of the line and \033[K clears what is left of a longer
            // earlier text. The line is redrawn at most every 500 ms.
            std::fprintf(stderr, "\r%s\033[K", qPrintable(fortschrittText(empfaenger.stand(), jetzt - beginn)));
            naechsteAnzeige = jetzt + std::chrono::milliseconds(500);
        }
    }
    const AufnahmeEmpfaenger::Ergebnis r = empfaenger.warten();
    if (terminal)
        std::fprintf(stderr, "\r%s\033[K\n", qPrintable(fortschrittText(r.stand, std::chrono::steady_clock::now() - beginn)));
    // Closed with false, so the file stays on disk to be read back below.
    aufnahmedateiSchliessen(datei, false);

    // The line is checked as the window checks it: a port that cannot be
    // opened again, or a stop command that failed, means it was lost.
    using Ende = AufnahmeEmpfaenger::Ende;
    const int16_t bus = SchnittstelleOeffnen(g.port);
    if (bus >= 0)
        KNCloseCom();
    // Only endings with no start, no data, or silence after the stop can mean a lost line.
    const bool ohneFrist = r.ende == Ende::KeinStart || r.ende == Ende::KeineDaten || r.ende == Ende::StilleNachStopp;
    const bool verloren = ohneFrist && (r.stoppFehler < 0 || bus < 0);
    const int32_t empfangen = r.stand.datensaetze;
    if (r.ende == Ende::OeffnenFehlgeschlagen)
        sagen(LadeText(718) + QStringLiteral(": ") + FehlerText(r.oeffnen));
    if (r.ende == Ende::KeineStartzeit)
        sagen(LadeText(733));
    if (verloren) {
        QString zuletzt = QStringLiteral("-");
        // The last record's time is its cyclic timestamp. With 100 records at 10 ms, that is
        // record 99, 990 ms after the start.
        if (empfangen > 0 && r.stand.startzeitDa)
            zuletzt = isoZeit(zyklischerZeitstempel(r.stand.startzeit, genommen.zyklusMs, 3, empfangen - 1));
        sagen(LadeText(r.ende == Ende::KeinStart ? 870 : 871) + QStringLiteral(" \u2013 ") + LadeText(891).arg(empfangen).arg(zuletzt));
    } else if (ohneFrist) {
        sagen(LadeText(r.ende == Ende::KeinStart ? 870 : 871));
    }
    if (r.maximum)
        sagen(LadeText(734) + QString::number(AufnahmeEmpfaenger::kHoechstzahl) + LadeText(735));
    if (r.ende == Ende::DatentraegerVoll)
        sagen(LadeText(737));
    if (!r.luecken.empty() || !r.unsicher.empty())
        sagen(verlustBericht(r.luecken, r.unsicher, r.stand.startzeit, genommen.zyklusMs));
    // A write error stops before any read-back. The message names the in-progress file, which
    // keeps what was written.
    if (r.ende == Ende::Schreibfehler) {
        sagen(fehlerMeldung(r.fehlerNummer) + QStringLiteral(" \u2013 ") + LadeText(976).arg(datei.pfad));
        return 1;
    }

    // What the file holds is what was received: read back like any
    // recording, and written to the target in one piece.
    Datensatz d;
    const UmdLesen gelesen = umdLesen(datei.pfad, d, o);
    if (gelesen.ergebnis != UmdLesen::Ergebnis::Gelesen || d.Datensaetze == 0) {
        if (gelesen.ergebnis != UmdLesen::Ergebnis::Gelesen)
            sagen(leseFehlerText(datei.pfad, gelesen.fehler));
        else if (r.ende != Ende::OeffnenFehlgeschlagen)
            sagen(LadeText(732));
        // An empty but readable file is closed with true. An unreadable one is closed with false
        // and stays on disk.
        aufnahmedateiSchliessen(datei, gelesen.ergebnis == UmdLesen::Ergebnis::Gelesen);
        // Stopped by a signal before anything came: ended early, not failed.
        return gesehen > 0 && !verloren && r.ende != Ende::OeffnenFehlgeschlagen ? 3 : 1;
    }
    // The target gets no comment. If it cannot be written, the message names the kept in-progress
    // file.
    if (const int f = umdSchreiben(ziel, d, QString(), o); f != 0) {
        sagen(ausgabeFehlerText(f == fehler::DatentraegerVoll ? AusgabeFehler::Voll : AusgabeFehler::Schreiben, ziel)
              + QStringLiteral(" \u2013 ") + LadeText(976).arg(datei.pfad));
        return 1;
    }
    // Closed with true only once the target holds the data.
    aufnahmedateiSchliessen(datei, true);

    // Ended as set up: by the adapter's stop condition, or by hand (a signal)
    // when the recording had none.
    const bool vonHand = genommen.stoppBedingung == 0;
    // A signal counts as an early end only when the recording had its own stop condition. With
    // stop condition 0, a signal is the normal end.
    const bool fruehEnde = ohneFrist || r.ende == Ende::DatentraegerVoll || r.ende == Ende::KeineStartzeit || (gesehen > 0 && !vonHand);
    if (gesehen > 0 && !vonHand)
        sagen(LadeText(977));
    if (json) {
        QJsonObject j;
        j[QStringLiteral("file")] = ziel;
        j[QStringLiteral("records")] = d.Datensaetze;
        j[QStringLiteral("start")] = isoZeit(d.pDaten_SZ_Startzeit);
        j[QStringLiteral("stop")] = isoZeit(d.Stoppzeit);
        j[QStringLiteral("cycle_time")] = genommen.zyklusMs;
        j[QStringLiteral("lost_frames")] = qint64(r.stand.verluste.fehlendeZyklen);
        j[QStringLiteral("gaps")] = qint64(r.luecken.size());
        qint64 unsicher = 0;
        for (const Unsicher& u : r.unsicher)
            unsicher += u.bis - u.ab;
        j[QStringLiteral("uncertain_records")] = unsicher;
        j[QStringLiteral("complete")] = !fruehEnde;
        j[QStringLiteral("line_lost")] = verloren;
        std::printf("%s\n", QJsonDocument(j).toJson(QJsonDocument::Compact).constData());
    } else {
        std::printf("%s: %d records\n", qPrintable(ziel), int(d.Datensaetze));
    }
    return fruehEnde ? 3 : 0;
}

int liveBefehl(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments().mid(2);
    Gemeinsam g;
    // -1 means no limit: live runs until a signal or a lost line.
    long long anzahl = -1;
    while (!a.isEmpty()) {
        const QString x = a.takeFirst();
        // Every argument here is an option with a value, so a lone trailing word is wrong use.
        if (a.isEmpty())
            return verwendung();
        const QString v = a.takeFirst();
        std::optional<int> n;
        if (g.lesen(x, v))
            continue;
        if (x == QStringLiteral("--count") && (n = ganzzahl(v, 1, 2147483647)))
            anzahl = *n;
        else
            return verwendung();
    }
    if (g.port < 0)
        return verwendung();
    spracheSetzen(g.sprache);
    AdapterGeraet geraet;
    if (!adapterFinden(g.port, geraet))
        return 1;
    // Installed after the adapter is found. From then on a signal ends the loop below instead of
    // the process.
    signaleAbfangen();
    QByteArray kopf = "time";
    for (const GeraeteKanal& k : geraet.kanaele)
        kopf += ',' + csvFeld(ohneSteuerzeichen(k.Messart + QStringLiteral(" [") + k.Einheit + u']')).toUtf8();
    std::printf("%s\r\n", kopf.constData());
    std::fflush(stdout);
    // Every 800 ms on the clock, however long a reading took.
    auto naechste = std::chrono::steady_clock::now();
    int ergebnis = 0;
    for (long long i = 0; (anzahl < 0 || i < anzahl) && signale == 0; ++i) {
        if (i > 0) {
            // The next time is counted from the last planned time, not from now, so lateness does
            // not add up. After a reading that took over 800 ms, the next one follows without
            // waiting.
            naechste += std::chrono::milliseconds(800);
            // Sleeps in slices of at most 50 ms, so a signal is noticed quickly.
            while (signale == 0 && std::chrono::steady_clock::now() < naechste)
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    naechste - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
            if (signale != 0)
                break;
        }
        // The time is taken before the reading, so each row carries the moment its request began.
        const double jetzt = datumAusDateTime(QDateTime::currentDateTime());
        const AdapterGeraet::Echtzeit e = geraet.EchtzeitLesen(FehlerPrefix);
        // A lost line ends live with exit 3 after a message.
        if (e.verloren != 0) {
            sagen(LadeText(703) + QStringLiteral(" (") + FehlerText(e.verloren) + u')');
            ergebnis = 3;
            break;
        }
        QByteArray zeile = isoZeit(jetzt).toLatin1();
        for (std::size_t k = 0; k < e.werte.size(); ++k) {
            zeile += ',';
            // Special values (no sensor, over range) stay empty, as in csv.
            if (!istSonderwert(e.werte[k]))
                zeile += QByteArray::number(e.werte[k], 'f', geraeteStellen(e.dezimalen[k]));
        }
        std::printf("%s\r\n", zeile.constData());
        // Output that can no longer be flushed ends the loop with the result so far.
        if (std::fflush(stdout) != 0)
            break;
    }
    // Reached on every path after the adapter was found, so the port is closed in each case.
    KNCloseCom();
    return ergebnis;
}

} // namespace ardanis
