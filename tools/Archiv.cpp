#include "Archiv.h"

#include "ArchivSenden.h"
#include "ArchivVerbindung.h"
#include "Datensatz.h"
#include "Global.h"
#include "IniStore.h"
#include "Konsole.h"
#include "Sprache.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace ardanis {

namespace {

int verwendung()
{
    std::fputs("usage: ardanis-umd push [--db CONNECTION] [--lang de|en|cs|es] FILE.umd...\n"
               "         CONNECTION: a libpq URI or key=value pairs; else $ARDANIS_DB, else the program's\n"
               "         setting, else libpq's environment (PGHOST, PGSERVICE, ...). Passwords belong in\n"
               "         libpq's password file (~/.pgpass or $PGPASSFILE).\n",
               stderr);
    return 2;
}

} // namespace

int pushBefehl(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments().mid(2);
    QString db;
    int16_t sprache = 2000;
    QStringList dateien;
    while (!a.isEmpty()) {
        const QString x = a.takeFirst();
        if ((x == QStringLiteral("--db") || x == QStringLiteral("--lang")) && !a.isEmpty()) {
            const QString v = a.takeFirst();
            if (x == QStringLiteral("--db"))
                db = v;
            else if (!(sprache = sprachBasis(v)))
                return verwendung();
        } else if (x.startsWith(QStringLiteral("--"))) {
            return verwendung();
        } else {
            dateien << x;
        }
    }
    if (dateien.isEmpty())
        return verwendung();
    spracheEinstellen(sprache);

    QString fehler;
    const QString einstellung = IniStore(kProduktname).read(QStringLiteral("Archive"), QStringLiteral("Connection"));
    auto v = archiv::Verbindung::oeffnen(archiv::verbindungsText(db, einstellung), fehler);
    if (!v || archiv::schemaAnlegen(*v, fehler) < 0) {
        sagen(LadeText(984).arg(fehler));
        return 1;
    }
    for (const QString& datei : dateien) {
        const QString id = archiv::archivIdDerDatei(datei);
        if (id.isEmpty()) {
            sagen(leseFehlerText(datei, 53));
            return 1;
        }
        Datensatz d;
        const UmdLesen l = umdLesen(datei, d, UmdOptionen {});
        if (l.ergebnis == UmdLesen::Ergebnis::Unbekannt) {
            sagen(datei + QStringLiteral(": ") + LadeText(724));
            return 1;
        }
        if (l.ergebnis != UmdLesen::Ergebnis::Gelesen) {
            sagen(leseFehlerText(datei, l.fehler));
            return 1;
        }
        const archiv::Senden s = archiv::senden(*v, d, id, QFileInfo(datei).fileName());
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
        std::fflush(stdout);
    }
    return 0;
}

} // namespace ardanis
