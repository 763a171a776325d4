/*
 * Exercises the UMD reader and writer end to end. Data sets from beispiel are written with
 * umdSchreiben, read back with umdLesen and compared, and raw bytes are checked at the format's
 * fixed offsets. Further cases cover comment limits, code page 1250 texts, and broken fixtures
 * that must give Fehler or Unbekannt while the target data set stays untouched. They also cover
 * saves that fail under a file-size limit, and the recording path, where a header grows by
 * appended records. A live data set fed with aufnahmeAnhaengen in uneven chunks must end bit for
 * bit equal to its file read back, and a file with over 64 MiB of records must read every value
 * with rising progress.
 */
#include "Datensaetze.h"
#include "Datum.h"
#include "LaufzeitFehler.h"
#include "TestUmgebung.h"
#include "UmdDatei.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace ardanis;

namespace {

// Naming callbacks that put the code into the text, so a read shows which code reached which
// field; type codes print in hex, e.g. 0x38001234 as type38001234.
UmdOptionen namen()
{
    UmdOptionen o;
    o.einheitName = [](int32_t c) { return QStringLiteral("unit%1").arg(c); };
    o.messartName = [](int32_t c) { return QStringLiteral("kind%1").arg(c); };
    o.typName = [](int32_t id) { return QStringLiteral("type%1").arg(id, 0, 16); };
    return o;
}

// Builds a data set with timebase 3, a 500 ms cycle, four device channels with measure codes 40 to
// 43 and k data channels whose names end in blanks. Times step 0.25 s from the start. Values carry
// nine decimals, so a read-back shows the rounding to six places.
Datensatz beispiel(bool zyklisch, int32_t n, int k)
{
    Datensatz d;
    d.FileTimebase = 3;
    d.LoggerTypCode = 0x38001234;
    for (int i = 0; i < 4; ++i)
        d.geraeteKanaele.push_back({21, 40 + i, 1, 0.0, 2000.0, {}, {}});
    for (int c = 0; c < k; ++c)
        d.datenKanaele.push_back({21, {}, QStringLiteral("%1: Druck   ").arg(c + 1), {}});
    d.Zyklisch = zyklisch;
    d.pDaten_Zykluszeit = 500;
    d.pDaten_SZ_Startzeit = datumAusDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(std::size_t(k), Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        d.Zeit[std::size_t(i)] = d.pDaten_SZ_Startzeit + i * 0.25 / 86400;
        for (int c = 0; c < k; ++c)
            d.Werte[std::size_t(c)][std::size_t(i)] = 1000 + i * 0.123456789 + c;
    }
    return d;
}

QByteArray inhalt(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Reads a T at a byte offset by copying, so no aligned access is needed; offset plus sizeof(T)
// must lie inside b.
template <typename T>
T feld(const QByteArray& b, int offset)
{
    T w;
    std::memcpy(&w, b.constData() + offset, sizeof w);
    return w;
}

// Path of a committed fixture below the source tree's tests/fixtures/umd.
QString fixture(const char* name)
{
    return QStringLiteral(ARDANIS_SOURCE_DIR "/tests/fixtures/umd/") + QString::fromLatin1(name);
}

} // namespace

// Each test gets its own temporary folder, deleted with the fixture object.
class UmdDateiTest : public ::testing::Test {
protected:
    QTemporaryDir ordner;
    QString pfad(const char* name) { return ordner.filePath(QString::fromLatin1(name)); }
};

TEST_F(UmdDateiTest, WrittenAndReadBackIsTheSameDataSet)
{
    for (bool zyklisch : {true, false}) {
        const Datensatz d = beispiel(zyklisch, 50, 3);
        // A line break, umlauts, a comma, quotes and trailing blanks must all come back unchanged.
        const QString kommentar = QString::fromUtf8("Halle 3\r\nPrüfling 7, Größe \"A\"  ");
        ASSERT_EQ(umdSchreiben(pfad("a.umd"), d, kommentar, namen()), 0);
        Datensatz r;
        // Set before reading to show the reader leaves the data set's file name alone.
        r.Filename = "/keep/me.umd";
        ASSERT_EQ(umdLesen(pfad("a.umd"), r, namen()).ergebnis, UmdLesen::Ergebnis::Gelesen);
        EXPECT_EQ(r.Datensaetze, 50);
        EXPECT_EQ(r.Zyklisch, zyklisch);
        EXPECT_EQ(r.FileTimebase, 3);
        EXPECT_EQ(r.pDaten_Zykluszeit, 500);
        // The logger cycle time is filled from the file's cycle time as well.
        EXPECT_EQ(r.LoggerZykluszeit, 500);
        EXPECT_EQ(r.LoggerTypCode, 0x38001234);
        EXPECT_EQ(r.P_LoggerTyp, "type38001234");
        ASSERT_EQ(r.GeraeteKanalzahl(), 4);
        EXPECT_EQ(r.geraeteKanaele[2].MessartCode, 42);
        EXPECT_EQ(r.geraeteKanaele[2].Messart, "kind42");
        EXPECT_EQ(r.geraeteKanaele[3].AnzeigeMax, 2000.0);
        ASSERT_EQ(r.DatenKanalzahl(), 3);
        EXPECT_EQ(r.datenKanaele[1].Messart, "2: Druck"); // trailing blanks removed
        EXPECT_EQ(r.datenKanaele[1].Einheit, "unit21");
        EXPECT_EQ(r.Kommentar, kommentar);
        EXPECT_EQ(r.Filename, "/keep/me.umd"); // the window's, not the file's
        for (int32_t i = 0; i < 50; ++i) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(r.Werte[std::size_t(c)][std::size_t(i)], aufSechsStellen(d.Werte[std::size_t(c)][std::size_t(i)]));
            // A cyclic file's times are rebuilt from start, cycle 500 and timebase 3, so they are
            // compared with zyklischerZeitstempel rather than with the 0.25 s steps beispiel
            // wrote.
            const double zeit = zyklisch ? zyklischerZeitstempel(d.pDaten_SZ_Startzeit, 500, 3, i) : d.Zeit[std::size_t(i)];
            EXPECT_EQ(r.Zeit[std::size_t(i)], zeit);
        }
        EXPECT_EQ(r.Stoppzeit, r.Zeit.back());
    }
}

TEST_F(UmdDateiTest, ByteOffsetsOfASmallCyclicFile)
{
    // Three records of two channels and the comment "Hi" give a 4007-byte header + 3 × 2 × 8 =
    // 4055 bytes, plus 2 for the comment.
    Datensatz d = beispiel(true, 3, 2);
    d.datenKanaele[0].Messart = QString(50, u'x'); // cut to 40
    ASSERT_EQ(umdSchreiben(pfad("b.umd"), d, "Hi", namen()), 0);
    const QByteArray b = inhalt(pfad("b.umd"));
    ASSERT_EQ(b.size(), 4055 + 2);
    // Bytes 0 to 1 hold the format text's length 33, and the text fills bytes 2 to 34.
    EXPECT_EQ(feld<int16_t>(b, 0), 33);
    EXPECT_EQ(b.mid(2, 33), "Moltravesk binaere Messdaten- USB");
    EXPECT_EQ(feld<int32_t>(b, 46), 3);
    EXPECT_EQ(feld<int32_t>(b, 50), 1);
    // The stored comment position 4056 is one more than the offset 4055 where "Hi" begins; the
    // comment length 2 follows at 103.
    EXPECT_EQ(feld<int32_t>(b, 99), 4056);
    EXPECT_EQ(feld<int32_t>(b, 103), 2);
    EXPECT_EQ(b.mid(4055), "Hi");
    // Four device channels are counted at 999. Their 30-byte entries start at 1099, so the fourth
    // entry's measure code at +4 reads 43.
    EXPECT_EQ(feld<int32_t>(b, 999), 4);
    EXPECT_EQ(feld<int32_t>(b, 1099 + 30 * 3 + 4), 43);
    // At 1999 sits the data channel count as int16, at 2003 the record count, at 2007 the cyclic
    // flag stored as -1 and at 2011 the cycle time.
    EXPECT_EQ(feld<int16_t>(b, 1999), 2);
    EXPECT_EQ(feld<int32_t>(b, 2003), 3);
    EXPECT_EQ(feld<int16_t>(b, 2007), -1);
    EXPECT_EQ(feld<int32_t>(b, 2011), 500);
    // Data channel names lie 100 bytes apart from 2103, 40 bytes each, cut or padded with blanks.
    EXPECT_EQ(b.mid(2103, 40), QByteArray(40, 'x'));
    EXPECT_EQ(b.mid(2203, 40), QByteArray("2: Druck").leftJustified(40, ' '));
    EXPECT_EQ(feld<double>(b, 3999), d.pDaten_SZ_Startzeit);
    // The start time sits at 3999 and records follow from 4007; channel 2 of the first record is 8
    // bytes in.
    EXPECT_EQ(feld<double>(b, 4007 + 8), d.Werte[1][0]); // record 1, channel 2
    // Bytes no field covers are zero.
    EXPECT_EQ(b.mid(35, 11), QByteArray(11, '\0'));
}

TEST_F(UmdDateiTest, CommentsAreCutAtTheirLimitsAndAtByteFour)
{
    const Datensatz d = beispiel(true, 2, 1);
    // 40000 letters, far over the limit: the comment read back is the first 32676.
    QString lang;
    for (int i = 0; i < 40000; ++i)
        lang += QChar(u'a' + i % 26);
    ASSERT_EQ(umdSchreiben(pfad("c.umd"), d, lang, namen()), 0);
    Datensatz r;
    ASSERT_EQ(umdLesen(pfad("c.umd"), r, namen()).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(r.Kommentar, lang.left(32676));

    // A character with code 4 ends the comment, and what follows it is dropped.
    ASSERT_EQ(umdSchreiben(pfad("d.umd"), d, QString("vorher") + QChar(4) + "nachher", namen()), 0);
    ASSERT_EQ(umdLesen(pfad("d.umd"), r, namen()).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(r.Kommentar, "vorher");
}

TEST_F(UmdDateiTest, CzechTextsTravelInCodePage1250)
{
    Datensatz d = beispiel(true, 1, 1);
    d.datenKanaele[0].Messart = QString::fromUtf8("Tlak – měření");
    UmdOptionen o = namen();
    o.codePage = CodePage::Cp1250;
    ASSERT_EQ(umdSchreiben(pfad("e.umd"), d, QString::fromUtf8("Poznámka: šíře"), o), 0);
    // Each of the 14 characters takes one byte in code page 1250, so the file's last 14 bytes are
    // the comment.
    EXPECT_EQ(inhalt(pfad("e.umd")).right(14), inCodePage(QString::fromUtf8("Poznámka: šíře"), CodePage::Cp1250));
    Datensatz r;
    ASSERT_EQ(umdLesen(pfad("e.umd"), r, o).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(r.datenKanaele[0].Messart, QString::fromUtf8("Tlak – měření"));
    EXPECT_EQ(r.Kommentar, QString::fromUtf8("Poznámka: šíře"));
}

TEST_F(UmdDateiTest, TheCommittedGoodFileReads)
{
    Datensatz r;
    ASSERT_EQ(umdLesen(fixture("good_cyclic.umd"), r, namen()).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(r.Datensaetze, 3);
    // The first channel's third record holds the marker 100000013, kept as a number by the reader.
    EXPECT_EQ(r.Werte[1][1], 1013.0);
    EXPECT_EQ(r.Werte[0][2], 100000013.0);
    EXPECT_EQ(r.Werte[1][2], 1013.5);
    EXPECT_EQ(r.Kommentar, QString::fromUtf8("Messung Halle 3\r\nPrüfling 7"));
    // Zeit(3) = start + 1 s at 500 ms.
    EXPECT_NEAR((r.Zeit[2] - r.Zeit[0]) * 86400, 1.0, 1e-6);
    EXPECT_TRUE(r.KanalGueltig[0]);
}

TEST_F(UmdDateiTest, BrokenFilesEndInAMessageNeverInACrash)
{
    using E = UmdLesen::Ergebnis;
    const struct {
        const char* datei;
        E ergebnis;
        int fehler;
    } faelle[] = {
        {"truncated_header.umd", E::Fehler, fehler::EingabeHinterDateiende},
        {"truncated_records.umd", E::Fehler, fehler::EingabeHinterDateiende},
        {"n_larger_than_file.umd", E::Fehler, fehler::EingabeHinterDateiende},
        {"k_larger_than_layout.umd", E::Unbekannt, 0},
        {"d_larger_than_layout.umd", E::Unbekannt, 0},
        {"negative_count.umd", E::Unbekannt, 0},
        {"negative_channels.umd", E::Unbekannt, 0},
        {"format_text_lower_case.umd", E::Unbekannt, 0},
        {"format_length_34.umd", E::Unbekannt, 0},
        {"empty.umd", E::Unbekannt, 0},
        {"cyclic_without_channels_huge_count.umd", E::Unbekannt, 0},
        {"does_not_exist.umd", E::Fehler, fehler::DateiNichtGefunden},
    };
    for (const auto& f : faelle) {
        // r starts as a two-record set with a marked comment, to show a failed read writes nothing
        // into it.
        Datensatz r = beispiel(true, 2, 1);
        r.Kommentar = "unberuehrt";
        const UmdLesen e = umdLesen(fixture(f.datei), r, namen());
        EXPECT_EQ(e.ergebnis, f.ergebnis) << f.datei;
        // Layout problems give Unbekannt with error 0; a short file or a missing path gives Fehler
        // with its error code.
        EXPECT_EQ(e.fehler, f.fehler) << f.datei;
        // The window's data set stays as it was.
        EXPECT_EQ(r.Kommentar, "unberuehrt") << f.datei;
        EXPECT_EQ(r.Datensaetze, 2) << f.datei;
    }
    // A comment position past the end or before the start leaves the comment empty.
    for (const char* name : {"comment_past_end.umd", "comment_negative_position.umd"}) {
        Datensatz r;
        // A comment position outside the file does not stop the read: all three records arrive and
        // the comment stays empty.
        ASSERT_EQ(umdLesen(fixture(name), r, namen()).ergebnis, E::Gelesen) << name;
        EXPECT_TRUE(r.Kommentar.isEmpty()) << name;
        EXPECT_EQ(r.Datensaetze, 3);
    }
}

TEST_F(UmdDateiTest, FileWithoutRecords)
{
    // With zero records the stop time falls back to the start and no times are held.
    Datensatz d = beispiel(true, 0, 2);
    ASSERT_EQ(umdSchreiben(pfad("leer.umd"), d, "", namen()), 0);
    Datensatz r;
    ASSERT_EQ(umdLesen(pfad("leer.umd"), r, namen()).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(r.Datensaetze, 0);
    EXPECT_EQ(r.Stoppzeit, r.pDaten_SZ_Startzeit);
    EXPECT_TRUE(r.Zeit.empty());
}

TEST_F(UmdDateiTest, ASaveThatFailsHalfWayLeavesTheOldFile)
{
    const Datensatz alt = beispiel(true, 10, 2);
    ASSERT_EQ(umdSchreiben(pfad("f.umd"), alt, "alt", namen()), 0);
    const QByteArray vorher = inhalt(pfad("f.umd"));

    // The disk "fills up" 64 KiB into the new file.
    const Datensatz gross = beispiel(true, 100000, 4);
    // SIGXFSZ is ignored so a write past RLIMIT_FSIZE fails with an error instead of ending the
    // test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit alte {};
    getrlimit(RLIMIT_FSIZE, &alte);
    rlimit neu = alte;
    // 64 KiB is far below the new file, since 100000 records of 4 channels take 3.2 MB.
    neu.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &neu), 0);
    const int r = umdSchreiben(pfad("f.umd"), gross, "neu", namen());
    setrlimit(RLIMIT_FSIZE, &alte);
    EXPECT_NE(r, 0);
    EXPECT_EQ(inhalt(pfad("f.umd")), vorher);
    // No half-written file is left beside it.
    EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files), QStringList({"f.umd"}));

    // The disk fills in the last few bytes, the buffered comment: still a
    // failure, not a shortened file.
    const qint64 ganz = 4007 + 10 * 16 + 40;
    neu.rlim_cur = rlim_t(ganz - 20);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &neu), 0);
    const int kurz = umdSchreiben(pfad("f.umd"), alt, QString(40, u'k'), namen());
    setrlimit(RLIMIT_FSIZE, &alte);
    EXPECT_NE(kurz, 0);
    EXPECT_EQ(inhalt(pfad("f.umd")), vorher);

    // A folder that does not exist.
    EXPECT_NE(umdSchreiben(pfad("fehlt/g.umd"), alt, "", namen()), 0);
}

TEST_F(UmdDateiTest, RecordingHeader)
{
    Datensatz geraet;
    geraet.LoggerTypCode = 0x38000001;
    geraet.pDaten_Zykluszeit = 10;
    geraet.Zyklisch = true;
    // A blank name keeps only its number, "2"; the others read as "1: Pressure".
    for (const char* art : {"Pressure", " ", "Pressure max peak"})
        geraet.geraeteKanaele.push_back({21, 40, 1, 0, 2000, "hPa", art});
    // The header alone is 4007 bytes, with record count 0 at 2003, three device and three data
    // channels, cyclic, and cycle 10.
    const QByteArray k = umdAufnahmeKopf(geraet, namen());
    ASSERT_EQ(k.size(), 4007);
    EXPECT_EQ(feld<int32_t>(k, 46), 3);
    EXPECT_EQ(feld<int32_t>(k, 999), 3);
    EXPECT_EQ(feld<int16_t>(k, 1999), 3);
    EXPECT_EQ(feld<int32_t>(k, 2003), 0);
    EXPECT_EQ(feld<int16_t>(k, 2007), -1);
    EXPECT_EQ(feld<int32_t>(k, 2011), 10);
    EXPECT_EQ(k.mid(2103, 40).trimmed(), "1: Pressure");
    EXPECT_EQ(k.mid(2203, 40).trimmed(), "2");
    EXPECT_EQ(k.mid(2303, 40).trimmed(), "3: Pressure max peak");

    // A recording appends start time, records and N; the reader takes it.
    QByteArray datei = k;
    const double start = 46000.25;
    // Mimics a recording: the start time goes to 3999, records are appended behind the header, and
    // the count at 2003 is patched last.
    std::memcpy(datei.data() + 3999, &start, 8);
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) {
            const double v = 10 * i + c;
            datei.append(reinterpret_cast<const char*>(&v), 8);
        }
    const int32_t n = 2;
    std::memcpy(datei.data() + 2003, &n, 4);
    QFile f(pfad("aufnahme.tmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datei);
    f.close();
    Datensatz r;
    ASSERT_EQ(umdLesen(pfad("aufnahme.tmp"), r, namen()).ergebnis, UmdLesen::Ergebnis::Gelesen);
    EXPECT_EQ(r.Datensaetze, 2);
    // Record 1, channel 3: 10 × 1 + 2 = 12.
    EXPECT_EQ(r.Werte[2][1], 12.0);
    EXPECT_EQ(r.pDaten_SZ_Startzeit, start);
    EXPECT_TRUE(r.Kommentar.isEmpty());
}

TEST_F(UmdDateiTest, ARecordingBuiltAsItRunsEqualsItsFileReadBack)
{
    // A fast recording (values in channel 1, the others filled) and a slow
    // one with values that need rounding to six places, missing records and
    // a start time with milliseconds.
    for (const int32_t zyklus : {1, 250}) {
        Datensatz geraet;
        geraet.LoggerTypCode = 0x38001234;
        geraet.Zyklisch = true;
        geraet.pDaten_Zykluszeit = zyklus;
        for (const char* art : {"Pressure", "Pressure average", "Pressure min peak", "Pressure max peak"})
            geraet.geraeteKanaele.push_back({21, 40, 1, 0, 2000, "hPa", art});
        // The start carries 123 ms as a fraction of a day.
        const double start = 46000.0 + 0.123 / 86400;
        // The header as a recording writes it at its start, with start time 0.
        QByteArray datei = test::aufnahmeAnfang(geraet, 0);
        QFile kopf(pfad("laufend.tmp"));
        ASSERT_TRUE(kopf.open(QIODevice::WriteOnly));
        kopf.write(datei);
        kopf.close();
        // The window reads its file's header while it holds no record.
        Datensatz live;
        ASSERT_EQ(umdLesen(pfad("laufend.tmp"), live, namen()).ergebnis, UmdLesen::Ergebnis::Gelesen);
        ASSERT_EQ(live.Datensaetze, 0);
        // The live set gets the start time that the file only receives later.
        live.pDaten_SZ_Startzeit = start;

        const int n = 20000;
        std::vector<double> saetze;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 4; ++c) {
                // At cycle 1, channels 2 to 4 always hold the marker 100000013. At cycle 250,
                // every thousandth record holds it in all channels. Values step by 0.1000000003,
                // so they need rounding to six places.
                const bool leer = zyklus == 1 ? c > 0 : i % 1000 == 999;
                saetze.push_back(leer ? 100000013.0 : 1013.2 + i * 0.1000000003 + c);
            }
        // The finished file gets the start time, then the 20000 × 4 values, then the count.
        datei.replace(int(kOffsetStartzeit), 8, test::rohBytes(start));
        datei.append(reinterpret_cast<const char*>(saetze.data()), qsizetype(saetze.size() * sizeof(double)));
        datei.replace(int(kOffsetDatensaetze), 4, test::rohBytes(int32_t(n)));
        QFile f(pfad("fertig.tmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datei);
        f.close();
        Datensatz gelesen;
        ASSERT_EQ(umdLesen(pfad("fertig.tmp"), gelesen, namen()).ergebnis, UmdLesen::Ergebnis::Gelesen);

        for (std::size_t i = 0; i < std::size_t(n);) {
            // Chunk sizes run through 1 to 613 records by position, capped to what is left: i = 0
            // takes 1, i = 1 takes 2, i = 3 takes 4.
            const std::size_t m = std::min<std::size_t>(1 + i % 613, std::size_t(n) - i);
            aufnahmeAnhaengen(live, saetze.data() + 4 * i, m, 4);
            i += m;
            ASSERT_EQ(live.Datensaetze, int32_t(i));
            // Which channels hold values is known from the first record on
            // (a source dialog offers the fast recording's one channel).
            ASSERT_EQ(live.KanalGueltig, gelesen.KanalGueltig) << zyklus << " after " << i;
            ASSERT_EQ(live.TAVRO_ValidData, gelesen.TAVRO_ValidData) << zyklus;
        }
        // Times, values, stop time, formats and channel flags are compared once the recording is
        // closed.
        aufnahmeAbschliessen(live);
        EXPECT_EQ(live.Datensaetze, gelesen.Datensaetze);
        ASSERT_EQ(live.Zeit.size(), gelesen.Zeit.size());
        // memcmp compares bit patterns, so NaN must match NaN and every rounding must be
        // identical, not just close.
        EXPECT_EQ(std::memcmp(live.Zeit.data(), gelesen.Zeit.data(), live.Zeit.size() * sizeof(double)), 0) << zyklus;
        ASSERT_EQ(live.Werte.size(), gelesen.Werte.size());
        for (std::size_t k = 0; k < live.Werte.size(); ++k) {
            ASSERT_EQ(live.Werte[k].size(), gelesen.Werte[k].size());
            EXPECT_EQ(std::memcmp(live.Werte[k].data(), gelesen.Werte[k].data(), live.Werte[k].size() * sizeof(double)), 0)
                << zyklus << "/" << k;
            EXPECT_EQ(live.datenKanaele[k].Format, gelesen.datenKanaele[k].Format) << zyklus << "/" << k;
        }
        EXPECT_EQ(live.Stoppzeit, gelesen.Stoppzeit);
        EXPECT_EQ(live.pDaten_SZ_Startzeit, gelesen.pDaten_SZ_Startzeit);
        EXPECT_EQ(live.KanalGueltig, gelesen.KanalGueltig) << zyklus;
        EXPECT_EQ(live.TAVRO_ValidData, gelesen.TAVRO_ValidData);
        EXPECT_EQ(live.TAVRO_AusgabeSignal, gelesen.TAVRO_AusgabeSignal);
        EXPECT_EQ(live.formateFuer, gelesen.formateFuer);
    }
}

TEST_F(UmdDateiTest, LargeFilesReadInTwoHalvesGiveEveryValue)
{
    // Large enough (> 64 MiB of records) for the reader to split the work.
    const int32_t n = 2200000;
    // 2200000 records × 4 channels × 8 bytes is 70.4 MB, above the 67.1 MB of 64 MiB.
    for (bool zyklisch : {true, false}) {
        const Datensatz d = beispiel(zyklisch, n, 4);
        ASSERT_EQ(umdSchreiben(pfad("gross.umd"), d, "gross", namen()), 0);
        Datensatz r;
        std::vector<int> fortschritt;
        UmdOptionen o = namen();
        // Progress values are collected; they must never fall and must end at 100.
        o.fortschritt = [&](int p) { fortschritt.push_back(p); };
        ASSERT_EQ(umdLesen(pfad("gross.umd"), r, o).ergebnis, UmdLesen::Ergebnis::Gelesen);
        ASSERT_EQ(r.Datensaetze, n);
        long falsch = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double zeit = zyklisch ? zyklischerZeitstempel(d.pDaten_SZ_Startzeit, 500, 3, i) : d.Zeit[std::size_t(i)];
            falsch += r.Zeit[std::size_t(i)] != zeit;
            for (int c = 0; c < 4; ++c)
                falsch += r.Werte[std::size_t(c)][std::size_t(i)] != aufSechsStellen(d.Werte[std::size_t(c)][std::size_t(i)]);
        }
        EXPECT_EQ(falsch, 0) << zyklisch;
        EXPECT_EQ(r.Kommentar, "gross");
        ASSERT_FALSE(fortschritt.empty());
        EXPECT_EQ(fortschritt.back(), 100);
        EXPECT_TRUE(std::is_sorted(fortschritt.begin(), fortschritt.end()));
    }
}
