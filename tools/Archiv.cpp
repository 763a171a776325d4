/*
 * Implements the archive commands push, pull and query. Each starts a QCoreApplication, reads the
 * options after the program name and command word into an Aufruf with aufrufLesen, and opens a
 * connection through verbinden. push reads each given data file and sends it under an id taken
 * from the file. pull looks for exactly one recording and writes it back as a data file. query
 * prints the matches as one JSON array or as a table. Wrong use returns 2 through verwendung, a
 * failure prints a message and returns 1, and success returns 0.
 */
#include "Archiv.h"

#include "ArchivHolen.h"
#include "ArchivSenden.h"
#include "ArchivVerbindung.h"
#include "Datensatz.h"
#include "Global.h"
#include "Konsole.h"
#include "Ausgabedatei.h"
#include "LaufzeitFehler.h"
#include "Sprache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstdio>
#include <optional>

namespace ardanis {

namespace {

// The usage text: on standard output when asked for (--help), else on
// standard error with exit code 2.
int verwendung(bool gefragt = false)
{
    std::fputs("usage: ardanis-umd push [--db CONNECTION] [--lang de|en|cs|es] FILE.umd...\n"
               "       ardanis-umd pull [--db CONNECTION] [--lang de|en|cs|es] ID OUT.umd\n"
               "       ardanis-umd pull [--db CONNECTION] [--lang de|en|cs|es] --adapter S [--from T] [--to T] OUT.umd\n"
               "       ardanis-umd query [--db CONNECTION] [--lang de|en|cs|es] [--adapter S] [--from T] [--to T] [--json]\n"
               "         CONNECTION: a libpq URI or key=value pairs; else $ARDANIS_DB, else the program's\n"
               "         setting, else libpq's environment (PGHOST, PGSERVICE, ...). Passwords belong in\n"
               "         libpq's password file (~/.pgpass or $PGPASSFILE).\n"
               "         ID: a recording's id or its first digits (at least 4). S: the adapter's serial\n"
               "         number or type. T: an ISO 8601 date or time, local unless it names its offset\n"
               "         (2026-12-01, 2026-12-01T08:00, 2026-12-01T07:00Z); recordings started from --from\n"
               "         up to before --to.\n",
               gefragt ? stdout : stderr);
    return gefragt ? 0 : 2;
}

// A time of the command line: an ISO 8601 date and time, or a date
// (its midnight); local time unless an offset is given.
std::optional<QDateTime> zeitArgument(const QString& t)
{
    // A full date and time is tried first. Only if that fails is the text read as a bare date,
    // which becomes the start of that day in local time.
    QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) {
        const QDate tag = QDate::fromString(t, Qt::ISODate);
        if (tag.isValid())
            d = tag.startOfDay();
    }
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// What the archive commands take on their command line.
struct Aufruf {
    // Empty unless --db is given. verbinden then falls back to the archive settings' connection.
    QString db;
    // Filled by --adapter, --from and --to. pull also sets its id and its result limit later.
    archiv::Suche suche;
    bool json = false;
    bool hilfe = false;
    // The positional arguments, in command-line order.
    QStringList rest;
};

// Reads the options; false on wrong use or --help. `mitSuche`: --adapter,
// --from, --to; `mitJson`: --json.
bool aufrufLesen(const QStringList& argumente, bool mitSuche, bool mitJson, Aufruf& a)
{
    QStringList x = argumente;
    // Help is looked for anywhere before parsing, so it wins even over a malformed line. hilfe
    // makes the caller print usage to standard output with exit 0.
    if (x.contains(QStringLiteral("--help")) || x.contains(QStringLiteral("-h"))) {
        a.hilfe = true;
        return false;
    }
    int16_t sprache = 2000;
    while (!x.isEmpty()) {
        const QString o = x.takeFirst();
        // These options take the next argument as their value. The search options only count when
        // mitSuche is set; otherwise they reach the unknown-option branch and make the call wrong.
        const bool wert = o == QStringLiteral("--db") || o == QStringLiteral("--lang")
                          || (mitSuche && (o == QStringLiteral("--adapter") || o == QStringLiteral("--from") || o == QStringLiteral("--to")));
        if (wert) {
            if (x.isEmpty())
                return false;
            const QString v = x.takeFirst();
            if (o == QStringLiteral("--db")) {
                a.db = v;
            } else if (o == QStringLiteral("--lang")) {
                // sprachBasis yields 0 for a name it does not know, which counts as wrong use.
                if (!(sprache = sprachBasis(v)))
                    return false;
            } else if (o == QStringLiteral("--adapter")) {
                a.suche.adapter = v;
            } else {
                const auto t = zeitArgument(v);
                if (!t)
                    return false;
                (o == QStringLiteral("--from") ? a.suche.von : a.suche.bis) = *t;
            }
        } else if (mitJson && o == QStringLiteral("--json")) {
            a.json = true;
        } else if (o.startsWith(QStringLiteral("--"))) {
            return false;
        } else {
            a.rest << o;
        }
    }
    // The language is set only after the whole line was read without error, so later messages use
    // it.
    spracheEinstellen(sprache);
    return true;
}

std::unique_ptr<archiv::Verbindung> verbinden(const Aufruf& a, bool schemaAnlegen)
{
    QString fehler;
    auto v = archiv::Verbindung::oeffnen(archiv::verbindungsText(a.db, archiv::ArchivOptionenLesen().verbindung), fehler);
    // A schema that cannot be created discards the connection, so callers only ever see null on
    // failure.
    if (v && schemaAnlegen && archiv::schemaAnlegen(*v, fehler) < 0)
        v.reset();
    if (!v)
        sagen(LadeText(984).arg(fehler));
    return v;
}

// A UTC time for JSON: "2026-12-31T22:59:58.500Z".
QString utcText(const QDateTime& utc)
{
    // Keeps milliseconds, so 22:59:58.500 stays distinct from 22:59:58. The Z holds because the
    // value was just converted to UTC.
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QString lokal(const QDateTime& utc)
{
    // Always 19 characters, the width of the start column in queryBefehl's table.
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A text padded to `breite` characters (left-aligned, or right-aligned).
QString spalte(const QString& s, int breite, bool rechts = false)
{
    // Longer text is not cut, so one wide value shifts the rest of its row.
    return rechts ? s.rightJustified(breite) : s.leftJustified(breite);
}

} // namespace

int pushBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage))
{
    QCoreApplication app(argc, argv);
    Aufruf a;
    // At least one file is required. Only push asks verbinden to create the schema.
    if (!aufrufLesen(app.arguments().mid(2), false, false, a) || a.rest.isEmpty())
        return verwendung(a.hilfe);
    auto v = verbinden(a, true);
    if (!v)
        return 1;
    // The read options are fixed once for all files, from the code page of the language just set.
    const UmdOptionen o = optionen(codePageFuer(SprachOffset));
    for (const QString& datei : a.rest) {
        // An empty id means none could be derived from the file, and push stops with a read error.
        const QString id = archiv::archivIdDerDatei(datei);
        if (id.isEmpty()) {
            sagen(leseFehlerText(datei, 53));
            return 1;
        }
        Datensatz d;
        const UmdLesen l = umdLesen(datei, d, o);
        if (l.ergebnis == UmdLesen::Ergebnis::Unbekannt) {
            sagen(datei + QStringLiteral(": ") + LadeText(724));
            return 1;
        }
        if (l.ergebnis != UmdLesen::Ergebnis::Gelesen) {
            sagen(leseFehlerText(datei, l.fehler));
            return 1;
        }
        const archiv::Senden s = archiv::senden(*v, d, id, QFileInfo(datei).fileName());
        // Vorhanden counts as success, so sending a file again still exits 0. UngueltigeZeit and
        // Fehler stop at this file, while files sent before it stay in the archive.
        switch (s.ergebnis) {
        case archiv::Senden::Ergebnis::Gesendet:
            std::printf("%s\n", qPrintable(LadeText(978).arg(datei).arg(s.datensaetze).arg(id)));
            break;
        case archiv::Senden::Ergebnis::Vorhanden:
            std::printf("%s\n", qPrintable(LadeText(979).arg(datei, id)));
            break;
        case archiv::Senden::Ergebnis::UngueltigeZeit:
            sagen(LadeText(980).arg(datei));
            return 1;
        case archiv::Senden::Ergebnis::Fehler:
            sagen(LadeText(984).arg(s.fehler));
            return 1;
        }
        // Each file's line is out before the next file is read and sent.
        std::fflush(stdout);
    }
    return 0;
}

int pullBefehl(int argc, char** argv, UmdOptionen (*optionen)(CodePage))
{
    QCoreApplication app(argc, argv);
    Aufruf a;
    if (!aufrufLesen(app.arguments().mid(2), true, false, a))
        return verwendung(a.hilfe);
    // Either an id or a search, and the target.
    const bool mitId = a.rest.size() == 2;
    // Two positional arguments mean an id and a target, and then no search option may be given.
    // Otherwise exactly one positional argument (the target) plus --adapter is needed. For
    // example, "pull 1a2b OUT.umd --from 2026-12-01" is wrong use, and so is "pull OUT.umd"
    // without --adapter.
    if (!(mitId ? a.suche.adapter.isEmpty() && !a.suche.von.isValid() && !a.suche.bis.isValid()
                : a.rest.size() == 1 && !a.suche.adapter.isEmpty()))
        return verwendung();
    const QString ziel = a.rest.last();
    if (mitId) {
        // Lowercased before idTextGueltig checks it, and checked before any connection is opened.
        a.suche.id = a.rest.first().toLower();
        if (!archiv::idTextGueltig(a.suche.id)) {
            sagen(LadeText(742));
            return 1;
        }
    }
    auto v = verbinden(a, false);
    if (!v)
        return 1;
    std::vector<archiv::Eintrag> treffer;
    QString fehler;
    // Two hits are enough to tell none, one and several apart without fetching every match.
    a.suche.hoechstens = 2;
    if (!archiv::suchen(*v, a.suche, treffer, fehler)) {
        sagen(LadeText(984).arg(fehler));
        return 1;
    }
    if (treffer.empty()) {
        sagen(LadeText(742));
        return 1;
    }
    if (treffer.size() > 1) {
        sagen(LadeText(743));
        return 1;
    }
    const QString id = treffer.front().id;
    Datensatz d;
    // Fetched by the full id of the single hit, even when only a prefix was given.
    const archiv::Holen h = archiv::holen(*v, id, d);
    switch (h.ergebnis) {
    case archiv::Holen::Ergebnis::Geholt:
        break;
    case archiv::Holen::Ergebnis::NichtGefunden:
        sagen(LadeText(742));
        return 1;
    case archiv::Holen::Ergebnis::Beschaedigt:
        sagen(LadeText(744).arg(id).arg(h.datensaetze).arg(h.erwartet));
        return 1;
    case archiv::Holen::Ergebnis::Fehler:
        sagen(LadeText(984).arg(h.fehler));
        return 1;
    }
    const int f = umdSchreiben(ziel, d, d.Kommentar, optionen(codePageFuer(SprachOffset)));
    if (f != 0) {
        // A full disk gets its own message, apart from other write failures.
        sagen(ausgabeFehlerText(f == fehler::DatentraegerVoll ? AusgabeFehler::Voll : AusgabeFehler::Schreiben, ziel));
        return 1;
    }
    std::printf("%s\n", qPrintable(LadeText(741).arg(ziel).arg(d.Datensaetze).arg(id)));
    return 0;
}

int queryBefehl(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Aufruf a;
    if (!aufrufLesen(app.arguments().mid(2), true, true, a) || !a.rest.isEmpty())
        return verwendung(a.hilfe);
    auto v = verbinden(a, false);
    if (!v)
        return 1;
    std::vector<archiv::Eintrag> treffer;
    QString fehler;
    if (!archiv::suchen(*v, a.suche, treffer, fehler)) {
        sagen(LadeText(984).arg(fehler));
        return 1;
    }
    if (a.json) {
        QJsonArray liste;
        for (const archiv::Eintrag& e : treffer) {
            // cycle_ms is null for a recording that is not cyclic.
            QJsonObject o {{QStringLiteral("id"), e.id},
                           {QStringLiteral("adapter_type"), e.adapterTyp},
                           {QStringLiteral("adapter_serial"), e.adapterSerie},
                           {QStringLiteral("started"), utcText(e.start)},
                           {QStringLiteral("records"), qint64(e.datensaetze)},
                           {QStringLiteral("cycle_ms"), e.zyklisch ? QJsonValue(e.zyklusMs) : QJsonValue()},
                           {QStringLiteral("comment"), e.kommentar},
                           {QStringLiteral("source_file"), e.quelle},
                           {QStringLiteral("archived_by"), e.archiviertVon},
                           {QStringLiteral("archived_at"), utcText(e.archiviertAm)}};
            liste.append(o);
        }
        std::printf("%s\n", QJsonDocument(liste).toJson(QJsonDocument::Compact).constData());
        return 0;
    }
    // A table: the id's first 12 digits (enough for pull), the adapter, the
    // local start, the records and the comment's first line.
    int breiteAdapter = int(LadeText(964).size());
    for (const archiv::Eintrag& e : treffer)
        breiteAdapter = std::max(breiteAdapter, int((e.adapterTyp + u' ' + e.adapterSerie).size()));
    const auto zeile = [&](const QString& id, const QString& adapter, const QString& start, const QString& saetze,
                           const QString& kommentar) {
        // Fixed widths: 12 for the id, 19 for the start and 10 for the right-aligned record count.
        // The comment comes last and is not padded.
        const QString z = spalte(id, 12) + u' ' + spalte(adapter, breiteAdapter) + u' ' + spalte(start, 19) + u' '
                          + spalte(saetze, 10, true) + u' ' + kommentar;
        // Trimming drops the padding left at the end of a row whose comment is empty.
        std::printf("%s\n", qPrintable(z.trimmed()));
    };
    zeile(LadeText(988), LadeText(964), LadeText(965), LadeText(966), LadeText(932));
    for (const archiv::Eintrag& e : treffer)
        zeile(e.id.left(12), e.adapterTyp + u' ' + e.adapterSerie, lokal(e.start), QString::number(e.datensaetze),
              e.kommentar.section(u'\n', 0, 0).trimmed());
    return 0;
}

} // namespace ardanis
