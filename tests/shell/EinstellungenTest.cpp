/*
 * Checks how the settings layer reads and writes the program's configuration store, which is
 * organised as sections holding keys. It covers the first-start dialogs for language and port, the
 * recording temp path, per-channel additional delays, window geometry, and export, comment and
 * print options, plus date formats derived from a locale. Each test drives the global setting
 * variables directly or through a StartDialoge of callbacks. It then checks the results in the
 * store through gespeichert or einstellungen(), and the messages collected by prompts.
 */
#include "Aufnahmedatei.h"
#include "Einstellungen.h"
#include "LaufzeitFehler.h"
#include "ShellTest.h"

#include <QDir>
#include <QFile>

using namespace ardanis;
using namespace ardanis::test;

using EinstellungenTest = ShellTest;

TEST_F(EinstellungenTest, FirstStartAsksForLanguageThenPortAndBothAreStored)
{
    // Each callback appends its name here, so the comparison after EinstellungenLesen proves that
    // the language dialog runs before the port dialog.
    QStringList ablauf;
    StartDialoge d;
    d.sprache = [&] {
        ablauf << "sprache";
        EXPECT_TRUE(ErsterStart);
        // The test expects an offset of 3000 to be stored as the code "CZH".
        SprachOffset = 3000; // as the dialog does for Czech
        SpracheSpeichern();
        ErsterStart = FALSCH;
    };
    d.schnittstelle = [&] {
        ablauf << "schnittstelle";
        // The language callback has already cleared ErsterStart, yet this expects it true again,
        // so EinstellungenLesen must restore it before asking for the port.
        EXPECT_TRUE(ErsterStart);
        ComPort = 2;
        PortSpeichern();
        ErsterStart = FALSCH;
    };
    EinstellungenLesen(d);
    EXPECT_EQ(ablauf, QStringList({"sprache", "schnittstelle"}));
    EXPECT_EQ(SprachOffset, 3000);
    EXPECT_EQ(gespeichert("International", "Language"), "CZH");
    EXPECT_EQ(gespeichert("Interface", "Port"), "2");
    // The default names a file in the folder for recordings in progress,
    // which exists; the file itself is made by each recording.
    EXPECT_EQ(TempDateiPfad, aufnahmeOrdner() + "/recording.tmp");
    // Only the folder has to exist after reading; the test then checks that the temp file itself
    // has not been created yet.
    EXPECT_TRUE(QDir(aufnahmeOrdner()).exists());
    EXPECT_FALSE(QFile::exists(TempDateiPfad));
}

TEST_F(EinstellungenTest, StoredLanguageCodesAreComparedExactly)
{
    // The upper-case codes map to their own offsets, while lower-case and unknown codes all come
    // out as 2000. No case opens the language dialog.
    const struct {
        const char* code;
        int16_t offset;
    } faelle[] = {{"DEU", 1000}, {"ENG", 2000}, {"CZH", 3000}, {"SPA", 4000}, {"eng", 2000}, {"deu", 2000}, {"FRA", 2000}};
    for (const auto& f : faelle) {
        // The store is emptied on every pass so that one code cannot leak into the next case.
        konfigurationLeeren();
        eingerichtet(f.code);
        bool gefragt = false;
        StartDialoge d;
        d.sprache = [&] { gefragt = true; };
        EinstellungenLesen(d);
        EXPECT_FALSE(gefragt) << f.code;
        EXPECT_EQ(SprachOffset, f.offset) << f.code;
    }
}

TEST_F(EinstellungenTest, PortZeroOrNotANumberAsksForThePortAtEveryStart)
{
    int gefragt = 0;
    int fehlerNummer = 0;
    StartDialoge d;
    d.schnittstelle = [&] { ++gefragt; };
    d.fehler = [&](int n) { fehlerNummer = n; };
    // Port 0 counts as unset: both reads ask again, and because the callback stores nothing,
    // ErsterStart stays true.
    eingerichtet("ENG", 0);
    EinstellungenLesen(d);
    EinstellungenLesen(d);
    EXPECT_EQ(gefragt, 2);
    EXPECT_TRUE(ErsterStart);

    // A port that is not a number is reported through d.fehler as fehler::Typenkonflikt, and the
    // port is still asked for.
    einstellungen().write("Interface", "Port", "abc");
    EinstellungenLesen(d);
    EXPECT_EQ(gefragt, 3);
    EXPECT_EQ(fehlerNummer, fehler::Typenkonflikt);

    // A valid number is taken as it stands: no further dialog, ComPort is 5 and ErsterStart is
    // cleared.
    einstellungen().write("Interface", "Port", "5");
    EinstellungenLesen(d);
    EXPECT_EQ(gefragt, 3);
    EXPECT_EQ(ComPort, 5);
    EXPECT_FALSE(ErsterStart);
}

TEST_F(EinstellungenTest, StoredTempPathWinsAndTheUnusedDefaultFileIsRemoved)
{
    eingerichtet();
    einstellungen().write("TempPath Settings", "TempPath", "/data/aufnahme.tmp");
    const QDir tmp(QDir::tempPath());
    // Files in the system temp folder are counted here, so that an equal count after reading shows
    // no default temp file was left behind.
    const auto vorher = tmp.entryList(QDir::Files).size();
    // A default StartDialoge has no callbacks set.
    EinstellungenLesen({});
    EXPECT_EQ(TempDateiPfad, "/data/aufnahme.tmp");
    EXPECT_EQ(tmp.entryList(QDir::Files).size(), vorher);
}

TEST_F(EinstellungenTest, AdditionalDelayThatIsNotANumberShowsFixedWordsAndGivesZero)
{
    einstellungen().write("Interface", "AdditionalDelay5", "abc");
    einstellungen().write("Interface", "AdditionalDelay3", "40");
    // 1000 is the offset the table above gives for "DEU", hence the German description after the
    // fixed English prefix.
    SprachOffset = 1000; // the words "Error" stay English, the description follows the language
    // Channel 5 holds text, so it yields 0 and raises exactly one message.
    EXPECT_EQ(ZusatzVerzoegerungLesen(5), 0);
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].text, "Error 13: Typen unverträglich");
    EXPECT_EQ(prompts.meldungen()[0].titel, kProduktname);
    // A valid value is returned and also copied into the global ZusatzVerzoegerung.
    EXPECT_EQ(ZusatzVerzoegerungLesen(3), 40);
    EXPECT_EQ(ZusatzVerzoegerung, 40);
    // A missing key yields 0 silently: the message count stays at 1.
    EXPECT_EQ(ZusatzVerzoegerungLesen(7), 0);
    EXPECT_EQ(prompts.meldungen().size(), 1);
}

TEST_F(EinstellungenTest, WindowStateWritesSizeOnlyWhenNormal)
{
    // The field order is zustand, breite, hoehe, oben, links, as the reads further down confirm.
    FensterZustand normal{0, 12000, 8000, 300, 450};
    FensterSpeichern(normal);
    EXPECT_EQ(gespeichert("MDI Settings", "State"), "0");
    EXPECT_EQ(gespeichert("MDI Settings", "SizeX"), "12000");
    // State 2 is written, but the size fields are not, so SizeX keeps the 12000 from the normal
    // save.
    FensterSpeichern(FensterZustand{2, 1, 2, 3, 4});
    EXPECT_EQ(gespeichert("MDI Settings", "State"), "2");
    EXPECT_EQ(gespeichert("MDI Settings", "SizeX"), "12000");

    FensterZustand z;
    FensterLesen(z);
    EXPECT_EQ(z.zustand, 2);
    EXPECT_EQ(z.breite, 12000);
    EXPECT_EQ(z.hoehe, 8000);
    EXPECT_EQ(z.oben, 300);
    EXPECT_EQ(z.links, 450);

    // Stored minimised: the window starts normal.
    einstellungen().write("MDI Settings", "State", "1");
    // Stored state 1 is turned into 0 on reading.
    FensterLesen(z);
    EXPECT_EQ(z.zustand, 0);

    // Under Wayland a window does not know where it is: its size is kept,
    // the position of an earlier X11 session stays as it was.
    EXPECT_FALSE(fensterOrtSetzbar(QStringLiteral("wayland")));
    EXPECT_FALSE(fensterOrtSetzbar(QStringLiteral("wayland-egl")));
    EXPECT_TRUE(fensterOrtSetzbar(QStringLiteral("xcb")));
    FensterZustand wayland{0, 15000, 9000, 0, 0};
    wayland.ortBekannt = false;
    // With ortBekannt false the size is written, while Top and Left keep the 300 and 450 from the
    // first save.
    FensterSpeichern(wayland);
    EXPECT_EQ(gespeichert("MDI Settings", "SizeX"), "15000");
    EXPECT_EQ(gespeichert("MDI Settings", "Top"), "300");
    EXPECT_EQ(gespeichert("MDI Settings", "Left"), "450");
}

TEST_F(EinstellungenTest, WindowDefaultsAndStrictFailure)
{
    FensterZustand z;
    // On an empty store the defaults are state 2, size 9000 by 6000, and position 0,0.
    FensterLesen(z);
    EXPECT_EQ(z.zustand, 2);
    EXPECT_EQ(z.breite, 9000);
    EXPECT_EQ(z.hoehe, 6000);
    EXPECT_EQ(z.oben, 0);
    EXPECT_EQ(z.links, 0);
    einstellungen().write("MDI Settings", "SizeY", "12x");
    // A window value with trailing characters throws instead of being read partly.
    EXPECT_THROW(FensterLesen(z), LaufzeitFehler);
}

TEST_F(EinstellungenTest, ExportOptionsDefaultsRoundTripAndLenientDateFormat)
{
    // All four export options default to 1 on an empty store.
    ExportOptionenLesen();
    EXPECT_EQ(ExportSpaltentrenner, 1);
    EXPECT_EQ(ExportDezimalpunkt, 1);
    EXPECT_EQ(ExportZeilenende, 1);
    EXPECT_EQ(ExportDatumsformat, 1);
    ExportSpaltentrenner = 2;
    ExportDezimalpunkt = 2;
    ExportZeilenende = 3;
    ExportDatumsformat = -1;
    ExportOptionenSpeichern();
    // Each option is set to 9 so that the next read has to overwrite every one of them.
    ExportSpaltentrenner = ExportDezimalpunkt = ExportZeilenende = ExportDatumsformat = 9;
    ExportOptionenLesen();
    EXPECT_EQ(ExportSpaltentrenner, 2);
    EXPECT_EQ(ExportDezimalpunkt, 2);
    EXPECT_EQ(ExportZeilenende, 3);
    EXPECT_EQ(ExportDatumsformat, -1);
    EXPECT_EQ(gespeichert("Exportsettings", "Date format"), "-1");
    // The date format is parsed leniently: a leading number is taken ("-1 text" gives -1), and
    // pure text gives 0.
    for (const auto& [text, wert] : {std::pair{"0", 0}, {"-1 text", -1}, {"garbage", 0}}) {
        einstellungen().write("Exportsettings", "Date format", text);
        ExportOptionenLesen();
        EXPECT_EQ(ExportDatumsformat, wert) << text;
    }
    // The column divider, unlike the date format, is strict and throws on text.
    einstellungen().write("Exportsettings", "Column divider", "tab");
    EXPECT_THROW(ExportOptionenLesen(), LaufzeitFehler);
}

TEST_F(EinstellungenTest, CommentOptionsAreStoredAsTrueAndFalse)
{
    KommentarOptionenLesen();
    EXPECT_FALSE(KommentarAutomatisch);
    EXPECT_FALSE(KommentarUeberschreiben);
    EXPECT_TRUE(KommentarVorlage.isEmpty());
    KommentarAutomatisch = true;
    KommentarVorlage = "/home/u/vorlage.txt";
    KommentarOptionenSpeichern();
    EXPECT_EQ(gespeichert("Options", "KEY_StandardCommentAutomatic"), "True");
    EXPECT_EQ(gespeichert("Options", "KEY_StandardCommentOverwrite"), "False");
    KommentarAutomatisch = false;
    KommentarOptionenLesen();
    EXPECT_TRUE(KommentarAutomatisch);
    EXPECT_EQ(KommentarVorlage, "/home/u/vorlage.txt");
    // Numbers are accepted as booleans.
    einstellungen().write("Options", "KEY_StandardCommentOverwrite", "-1");
    KommentarOptionenLesen();
    EXPECT_TRUE(KommentarUeberschreiben);
    EXPECT_TRUE(prompts.meldungen().isEmpty());
}

TEST_F(EinstellungenTest, FailedWriteOfCommentOptionsIsReportedWithErrorIcon)
{
    // The program's configuration folder is a plain file: nothing can be written.
    QFile blocker(IniStore::configRoot() + "/" + kProduktname);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    KommentarOptionenSpeichern();
    ASSERT_EQ(prompts.meldungen().size(), 1);
    EXPECT_EQ(prompts.meldungen()[0].symbol, Symbol::Fehler);
    EXPECT_EQ(prompts.meldungen()[0].titel, kProduktname);
    // The failure appears as one message with the error symbol, the product name as title, and
    // text beginning "Error 75: ".
    EXPECT_TRUE(prompts.meldungen()[0].text.startsWith("Error 75: ")) << prompts.meldungen()[0].text.toStdString();
}

TEST_F(EinstellungenTest, PrintOptionsDefaultsAndCheckBoxesFromNumbers)
{
    // On an empty store the margins are 5, 5, 15 and 5, with info the only box that starts
    // unchecked.
    DruckOptionen o = DruckOptionenLesen();
    EXPECT_EQ(o.randOben, "5");
    EXPECT_EQ(o.randUnten, "5");
    EXPECT_EQ(o.randLinks, "15");
    EXPECT_EQ(o.randRechts, "5");
    EXPECT_TRUE(o.druckdatum);
    EXPECT_TRUE(o.pfad);
    EXPECT_FALSE(o.info);
    EXPECT_TRUE(o.bemerkung);
    EXPECT_EQ(o.ausrichtung, 1);
    EXPECT_TRUE(o.kopfbild);
    EXPECT_TRUE(o.fussbild);
    o.randOben = "7,5"; // kept as typed
    o.info = true;
    o.ausrichtung = 2;
    o.kopfbildDatei = "/bilder/kopf.jpg";
    DruckOptionenSpeichern(o);
    EXPECT_EQ(gespeichert("Print", "Option Info"), "1");
    // Written straight to the store to show that any non-zero number reads back as checked.
    einstellungen().write("Print", "Option Path", "2"); // any number but 0 checks the box
    const DruckOptionen r = DruckOptionenLesen();
    EXPECT_EQ(r.randOben, "7,5");
    EXPECT_TRUE(r.info);
    EXPECT_TRUE(r.pfad);
    EXPECT_EQ(r.ausrichtung, 2);
    EXPECT_EQ(r.kopfbildDatei, "/bilder/kopf.jpg");
    // Keys keep the spelling the store was given.
    const auto liste = einstellungen().list("Print");
    // The second entry of the Print section is spelled "Space bottom", exactly as written.
    EXPECT_EQ(liste[1].first, "Space bottom");
}

TEST_F(EinstellungenTest, RegionalDateOrderAndSeparator)
{
    const struct {
        QLocale::Language sprache;
        QLocale::Territory land;
        int16_t format;
        const char* trenner;
    } faelle[] = {
        {QLocale::German, QLocale::Germany, 1, "."},
        {QLocale::English, QLocale::UnitedStates, 0, "/"},
        {QLocale::Swedish, QLocale::Sweden, 2, "-"},
        {QLocale::Czech, QLocale::CzechRepublic, 1, "."},
        {QLocale::English, QLocale::UnitedKingdom, 1, "/"},
    };
    for (const auto& f : faelle) {
        const QLocale l(f.sprache, f.land);
        const RegionaleFormate r = regionaleFormate(l);
        // US English gives 0, German, Czech and UK English give 1, and Swedish gives 2. The
        // failure output prints the locale's short format to help trace a mismatch.
        EXPECT_EQ(r.datumsformat, f.format) << l.name().toStdString() << " " << l.dateFormat(QLocale::ShortFormat).toStdString();
        EXPECT_EQ(r.datumstrenner, f.trenner) << l.name().toStdString();
    }
}
