/*
 * Reads and writes the program's settings in one IniStore named after the product, each value
 * under a section and a key. The Lesen functions copy stored values, with defaults for missing
 * keys, into global variables or returned structs, and the Speichern functions write them back as
 * text. EinstellungenLesen is the startup path: it takes the date order and separator from the
 * system locale, then reads the language, interface port, recording location, display time zone
 * and colour scheme. It calls the start dialogs it is given when the language or the port is not
 * stored yet.
 */
#include "Einstellungen.h"

#include "Anzeigezone.h"

#include "Aufnahmedatei.h"
#include "Farbschema.h"
#include "Global.h"
#include "IniStore.h"
#include "LaufzeitFehler.h"
#include "Prompts.h"
#include "Sprache.h"
#include "Zahlen.h"

#include <algorithm>
#include <cmath>

namespace ardanis {

namespace {

// Section names in the store; the keys are spelled out at each read and write call, so reading and
// saving must use the same spelling.
const QString kInternational = QStringLiteral("International");
const QString kInterface = QStringLiteral("Interface");
const QString kMdi = QStringLiteral("MDI Settings");
const QString kTemp = QStringLiteral("TempPath Settings");
const QString kExport = QStringLiteral("Exportsettings");
const QString kOptionen = QStringLiteral("Options");
const QString kDruck = QStringLiteral("Print");

QString lies(const QString& sektion, const QString& schluessel, const QString& vorgabe)
{
    return einstellungen().read(sektion, schluessel, vorgabe);
}

bool schreibe(const QString& sektion, const QString& schluessel, const QString& wert)
{
    return einstellungen().write(sektion, schluessel, wert);
}

// The default goes in as text, so a missing key passes through the same conversion to int16_t as a
// stored one.
int16_t lies16(const QString& sektion, const QString& schluessel, int vorgabe)
{
    return zahl16(lies(sektion, schluessel, QString::number(vorgabe)));
}

} // namespace

// Created on the first call and shared by every read and write afterwards.
IniStore& einstellungen()
{
    static IniStore store(kProduktname);
    return store;
}

// Derives the date order and separator from the locale's short date format; anything the format
// does not yield keeps the defaults of RegionaleFormate.
RegionaleFormate regionaleFormate(const QLocale& locale)
{
    RegionaleFormate r;
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(u'd');
    const qsizetype m = f.indexOf(u'M');
    const qsizetype y = f.indexOf(u'y');
    // Order codes: 2 when the year comes first, else 0 when the month comes before the day, else
    // 1. Example: "dd.MM.yyyy" has d at 0, M at 3 and y at 6, so it gives 1.
    if (d >= 0 && m >= 0 && y >= 0) {
        if (y < m && y < d)
            r.datumsformat = 2;
        else if (m < d)
            r.datumsformat = 0;
        else
            r.datumsformat = 1;
    }
    // The separator is the text between the first two fields.
    const qsizetype erstesEnde = [&] {
        // Skips leading non-letters, then the run of the first field's letter; for "dd.MM.yyyy"
        // this stops at index 2.
        qsizetype i = 0;
        while (i < f.size() && !f[i].isLetter())
            ++i;
        const QChar feld = i < f.size() ? f[i] : QChar();
        while (i < f.size() && f[i] == feld)
            ++i;
        return i;
    }();
    QString trenner;
    // Collects the non-letters after the first field, "." in the example, capped at 100
    // characters.
    for (qsizetype i = erstesEnde; i < f.size() && !f[i].isLetter() && trenner.size() < 100; ++i)
        trenner += f[i];
    // Quotes mark literal text in Qt date formats and are not part of the separator.
    trenner.remove(u'\'');
    if (!trenner.isEmpty())
        r.datumstrenner = trenner;
    return r;
}

void EinstellungenLesen(const StartDialoge& dialoge)
{
    const RegionaleFormate r = regionaleFormate(QLocale::system());
    Datumsformat = r.datumsformat;
    Datumstrenner = r.datumstrenner;

    const QString sprache = lies(kInternational, QStringLiteral("Language"), QStringLiteral("NONE"));
    SprachOffset = sprachOffsetAusCode(sprache);
    // A language that was never stored reads as "NONE": offset 2000 is used, and the first-start
    // flag is set while the language dialog runs.
    if (sprache == QStringLiteral("NONE")) {
        SprachOffset = 2000;
        ErsterStart = WAHR;
        if (dialoge.sprache)
            dialoge.sprache();
    }

    // The flag is cleared here, so after the language step only a missing port sets it again.
    ErsterStart = FALSCH;
    int16_t port = 0;
    // A LaufzeitFehler while reading the port reports its number through the error dialog, if one
    // is given, and leaves port at 0, which then leads to the interface dialog.
    try {
        port = lies16(kInterface, QStringLiteral("Port"), 0);
    } catch (const LaufzeitFehler& e) {
        if (dialoge.fehler)
            dialoge.fehler(e.nummer());
    }
    if (port != 0) {
        ComPort = port;
    } else {
        ErsterStart = WAHR;
        if (dialoge.schnittstelle)
            dialoge.schnittstelle();
    }

    const AufnahmeOrt ort = aufnahmeOrtLesen(einstellungen());
    TempDateiPfad = ort.vorlage;
    AufnahmeSichernMs = ort.sichernMs;
    AnzeigezoneLesen();
    farbschemaAnwenden(FarbschemaLesen());
}

Farbschema FarbschemaLesen()
{
    return farbschemaAus(lies(QStringLiteral("View"), QStringLiteral("Color scheme"), QStringLiteral("auto")));
}

bool FarbschemaSpeichern(Farbschema f)
{
    return schreibe(QStringLiteral("View"), QStringLiteral("Color scheme"), farbschemaText(f));
}

void AnzeigezoneLesen()
{
    // A zone this machine does not know (a hand edit, another system's
    // database) shows local times until one is chosen again.
    setAnzeigezone(Anzeigezone::ausText(lies(QStringLiteral("View"), QStringLiteral("Time zone"), QStringLiteral("local"))));
}

bool AnzeigezoneSpeichern(const Anzeigezone& z)
{
    // The zone takes effect before it is written, even if the write fails.
    setAnzeigezone(z);
    return schreibe(QStringLiteral("View"), QStringLiteral("Time zone"), z.text());
}

void FensterLesen(FensterZustand& z)
{
    const int16_t zustand = lies16(kMdi, QStringLiteral("State"), 2);
    // A window stored minimised starts in its normal state.
    z.zustand = zustand == 1 ? int16_t(0) : zustand;
    z.breite = zahlSingle(lies(kMdi, QStringLiteral("SizeX"), QStringLiteral("9000")));
    z.hoehe = zahlSingle(lies(kMdi, QStringLiteral("SizeY"), QStringLiteral("6000")));
    z.oben = zahlSingle(lies(kMdi, QStringLiteral("Top"), QStringLiteral("0")));
    z.links = zahlSingle(lies(kMdi, QStringLiteral("Left"), QStringLiteral("0")));
}

void FensterSpeichern(const FensterZustand& z)
{
    schreibe(kMdi, QStringLiteral("State"), QString::number(z.zustand));
    // Size and position are saved only for state 0, so a window closed in another state keeps the
    // last stored normal size; the position is saved only when ortBekannt is also set.
    if (z.zustand != 0)
        return;
    schreibe(kMdi, QStringLiteral("SizeX"), singleText(z.breite));
    schreibe(kMdi, QStringLiteral("SizeY"), singleText(z.hoehe));
    if (!z.ortBekannt)
        return;
    schreibe(kMdi, QStringLiteral("Top"), singleText(z.oben));
    schreibe(kMdi, QStringLiteral("Left"), singleText(z.links));
}

// Wayland does not let a client place its own top-level windows, so the position counts as
// settable on any other platform; the name check ignores case.
bool fensterOrtSetzbar(const QString& plattform)
{
    return !plattform.startsWith(QStringLiteral("wayland"), Qt::CaseInsensitive);
}

void SpracheSpeichern()
{
    schreibe(kInternational, QStringLiteral("Language"), sprachCode(SprachOffset));
}

void PortSpeichern()
{
    schreibe(kInterface, QStringLiteral("Port"), QString::number(ComPort));
}

int16_t ZusatzVerzoegerungLesen(int16_t port)
{
    int16_t wert = 0;
    try {
        // Each port has its own key: port 3 reads "AdditionalDelay3".
        wert = lies16(kInterface, QStringLiteral("AdditionalDelay") + QString::number(port), 0);
    } catch (const LaufzeitFehler& e) {
        // These words stay as they are in every language.
        Meldung m;
        m.text = QStringLiteral("Error ") + QString::number(e.nummer()) + QStringLiteral(": ")
               + fehlerBeschreibung(e.nummer());
        m.titel = kProduktname;
        prompts().meldung(m, nullptr);
        wert = 0;
    }
    // The global takes the value on both paths, 0 after an error.
    ZusatzVerzoegerung = wert;
    return wert;
}

void TempPfadSpeichern()
{
    schreibe(kTemp, QStringLiteral("TempPath"), TempDateiPfad);
    // Stored in seconds: 5000 ms is written as "5".
    schreibe(kTemp, QStringLiteral("Sync Interval"), QString::number(AufnahmeSichernMs / 1000.0));
}

void ExportOptionenLesen()
{
    ExportSpaltentrenner = lies16(kExport, QStringLiteral("Column divider"), 1);
    ExportDezimalpunkt = lies16(kExport, QStringLiteral("Decimal Point"), 1);
    ExportZeilenende = lies16(kExport, QStringLiteral("End of line"), 1);
    const double datum = fuehrendeZahl(lies(kExport, QStringLiteral("Date format"), QStringLiteral("1")));
    // Clamped to the int16_t range before the cast, so a stored 70000 becomes 32767.
    ExportDatumsformat = int16_t(qBound(-32768.0, datum, 32767.0));
}

void ExportOptionenSpeichern()
{
    schreibe(kExport, QStringLiteral("Column divider"), QString::number(ExportSpaltentrenner));
    schreibe(kExport, QStringLiteral("Decimal Point"), QString::number(ExportDezimalpunkt));
    schreibe(kExport, QStringLiteral("End of line"), QString::number(ExportZeilenende));
    schreibe(kExport, QStringLiteral("Date format"), QString::number(ExportDatumsformat));
}

void KommentarOptionenLesen()
{
    KommentarAutomatisch = wahrheitswert(lies(kOptionen, QStringLiteral("KEY_StandardCommentAutomatic"), QStringLiteral("False")));
    KommentarUeberschreiben = wahrheitswert(lies(kOptionen, QStringLiteral("KEY_StandardCommentOverwrite"), QStringLiteral("False")));
    KommentarVorlage = lies(kOptionen, QStringLiteral("KEY_StandardCommentFilename"), QString());
}

void KommentarOptionenSpeichern()
{
    // The writes run in order, and && stops at the first one that fails; a failure gives a single
    // message for PfadZugriffsFehler.
    const bool ok = schreibe(kOptionen, QStringLiteral("KEY_StandardCommentAutomatic"), wahrheitsText(KommentarAutomatisch))
                 && schreibe(kOptionen, QStringLiteral("KEY_StandardCommentOverwrite"), wahrheitsText(KommentarUeberschreiben))
                 && schreibe(kOptionen, QStringLiteral("KEY_StandardCommentFilename"), KommentarVorlage);
    if (!ok) {
        Meldung m;
        m.text = fehlerMeldung(fehler::PfadZugriffsFehler);
        m.titel = kProduktname;
        m.symbol = Symbol::Fehler;
        prompts().meldung(m, nullptr);
    }
}

DruckOptionen DruckOptionenLesen()
{
    DruckOptionen o;
    // A flag is set when its stored text converts to a nonzero number; the default is written as
    // "1" or "0", like the saved flags.
    const auto pruefen = [](const QString& schluessel, bool vorgabe) {
        return zahlStreng(lies(kDruck, schluessel, vorgabe ? QStringLiteral("1") : QStringLiteral("0"))) != 0.0;
    };
    // The struct's own margin texts serve as defaults for missing keys.
    o.randOben = lies(kDruck, QStringLiteral("Space Top"), o.randOben);
    o.randUnten = lies(kDruck, QStringLiteral("Space bottom"), o.randUnten);
    o.randLinks = lies(kDruck, QStringLiteral("Space Left"), o.randLinks);
    o.randRechts = lies(kDruck, QStringLiteral("Space Right"), o.randRechts);
    o.druckdatum = pruefen(QStringLiteral("Option Printdate"), true);
    o.pfad = pruefen(QStringLiteral("Option Path"), true);
    o.info = pruefen(QStringLiteral("Option Info"), false);
    o.bemerkung = pruefen(QStringLiteral("Option Remark"), true);
    o.ausrichtung = lies16(kDruck, QStringLiteral("Orientation"), 1);
    o.kopfbild = pruefen(QStringLiteral("Header Picture"), true);
    o.fussbild = pruefen(QStringLiteral("Footer Picture"), true);
    o.kopfbildDatei = lies(kDruck, QStringLiteral("Header Picture Filename"), QString());
    o.fussbildDatei = lies(kDruck, QStringLiteral("Footer Picture Filename"), QString());
    return o;
}

void DruckOptionenSpeichern(const DruckOptionen& o)
{
    // Flags go out as "1" and "0", the form DruckOptionenLesen checks; failed writes are not
    // reported.
    const auto zahl = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    schreibe(kDruck, QStringLiteral("Space Top"), o.randOben);
    schreibe(kDruck, QStringLiteral("Space bottom"), o.randUnten);
    schreibe(kDruck, QStringLiteral("Space Left"), o.randLinks);
    schreibe(kDruck, QStringLiteral("Space Right"), o.randRechts);
    schreibe(kDruck, QStringLiteral("Option Printdate"), zahl(o.druckdatum));
    schreibe(kDruck, QStringLiteral("Option Path"), zahl(o.pfad));
    schreibe(kDruck, QStringLiteral("Option Info"), zahl(o.info));
    schreibe(kDruck, QStringLiteral("Option Remark"), zahl(o.bemerkung));
    schreibe(kDruck, QStringLiteral("Orientation"), QString::number(o.ausrichtung));
    schreibe(kDruck, QStringLiteral("Header Picture"), zahl(o.kopfbild));
    schreibe(kDruck, QStringLiteral("Footer Picture"), zahl(o.fussbild));
    schreibe(kDruck, QStringLiteral("Header Picture Filename"), o.kopfbildDatei);
    schreibe(kDruck, QStringLiteral("Footer Picture Filename"), o.fussbildDatei);
}

} // namespace ardanis
