/*
 * Turns text numbers into strings of the chosen language by adding SprachOffset and looking the
 * sum up in one table read from a resource, and maps between stored language codes, language bases
 * and the bus library's base. Run-time error numbers and output-file failures are mapped onto
 * entries of the same table, so every message follows SprachOffset as it stands at call time. Qt's
 * own texts come from a single static translator that each qtTexteLaden call replaces.
 */
#include "Sprache.h"

#include "Global.h"
#include "LaufzeitFehler.h"
#include "StringTabelle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

namespace ardanis {

const StringTabelle& hauptTabelle()
{
    // Function-local static: the table is read from the resource once, on first use, and shared by
    // every later call.
    static const StringTabelle tabelle = StringTabelle::ausDatei(QStringLiteral(":/ardanis/strings.tsv"));
    return tabelle;
}

QString LadeText(int n)
{
    // Example: with SprachOffset 1000, LadeText(38) looks up entry 1038.
    const int nummer = n + SprachOffset;
    const StringTabelle& t = hauptTabelle();
    // A missing entry only produces a warning; whatever the table returns for it is still passed
    // on.
    if (!t.enthaelt(nummer))
        qWarning("string table: no entry %d", nummer);
    return t.text(nummer);
}

int16_t sprachOffsetAusCode(const QString& code)
{
    // Exact comparison: "deu" or " DEU" falls through to 2000.
    if (code == QStringLiteral("DEU"))
        return 1000;
    if (code == QStringLiteral("CZH"))
        return 3000;
    if (code == QStringLiteral("SPA"))
        return 4000;
    return 2000;
}

// Inverse of sprachOffsetAusCode for the four bases; 2000 and any unknown base both become "ENG".
QString sprachCode(int16_t sprachOffset)
{
    switch (sprachOffset) {
    case 1000: return QStringLiteral("DEU");
    case 3000: return QStringLiteral("CZH");
    case 4000: return QStringLiteral("SPA");
    default: return QStringLiteral("ENG");
    }
}

int16_t busSprachOffsetVon(int16_t sprachOffset)
{
    if (sprachOffset == 1000)
        return 0;
    // Czech (3000) shares 4096 with English and every other base.
    if (sprachOffset == 4000)
        return 12288;
    return 4096;
}

QString fehlerBeschreibung(int nummer)
{
    // Descriptions of run-time errors are entries 850 and up.
    static const struct {
        int nummer;
        int text;
    } zuordnung[] = {
        {fehler::Ueberlauf, 850},         {fehler::Typenkonflikt, 851},
        {fehler::DateinameFalsch, 852},   {fehler::DateiNichtGefunden, 853},
        {fehler::DatentraegerVoll, 854},  {fehler::ZugriffVerweigert, 855},
        {fehler::PfadZugriffsFehler, 856}, {fehler::PfadNichtGefunden, 857},
        {fehler::GeraeteFehler, 858},     {fehler::EingabeHinterDateiende, 859},
        {fehler::KeinSpeicher, 848},
    };
    for (const auto& z : zuordnung)
        if (z.nummer == nummer)
            return LadeText(z.text);
    // A number not in the list gets the general entry 849.
    return LadeText(849);
}

QString fehlerMeldung(int nummer)
{
    // Before start-up has set the prefix, the table gives it.
    const QString prefix = FehlerPrefix.isEmpty() ? LadeText(702) + u' ' : FehlerPrefix;
    return prefix + QString::number(nummer) + QStringLiteral(": ") + fehlerBeschreibung(nummer);
}

bool qtTexteLaden(int16_t sprachOffset)
{
    static QTranslator uebersetzer;
    // Removing first means that English, or a failed load, leaves no translation from an earlier
    // language installed.
    QCoreApplication::removeTranslator(&uebersetzer);
    // 2000 and any unknown base have no code and return false.
    const char* kuerzel = sprachOffset == 1000 ? "de" : sprachOffset == 3000 ? "cs" : sprachOffset == 4000 ? "es" : nullptr;
    if (!kuerzel)
        return false;
    // Loads, for example, "qtbase_de" from Qt's translations folder.
    if (!uebersetzer.load(QStringLiteral("qtbase_") + QLatin1String(kuerzel), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&uebersetzer);
}

QString ausgabeFehlerText(AusgabeFehler fehler, const QString& pfad)
{
    switch (fehler) {
    case AusgabeFehler::GleicheDatei:
        return LadeText(861) + pfad;
    case AusgabeFehler::KeineDatei:
        return LadeText(862) + pfad;
    case AusgabeFehler::Voll:
        return LadeText(863) + pfad;
    // Oeffnen, Schreiben and any other value share entry 864.
    default:
        return LadeText(864) + pfad;
    }
}

QString ausgabeMeldung(AusgabeFehler fehler, const QString& pfad, int sonst)
{
    // Only the two path-related cases keep the path; a full disk and a file that cannot be opened
    // or written become run-time error messages, and anything else uses `sonst`.
    switch (fehler) {
    case AusgabeFehler::GleicheDatei:
    case AusgabeFehler::KeineDatei:
        return ausgabeFehlerText(fehler, pfad);
    case AusgabeFehler::Voll:
        return fehlerMeldung(fehler::DatentraegerVoll);
    case AusgabeFehler::Oeffnen:
    case AusgabeFehler::Schreiben:
        return fehlerMeldung(fehler::PfadZugriffsFehler);
    default:
        return fehlerMeldung(sonst);
    }
}

} // namespace ardanis
