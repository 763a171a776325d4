/*
 * Tests the text export in three ways: the number format of exportNummer, whole exports compared
 * byte for byte with reference files, and the layout of a small hand-built data set with its edge
 * cases. Each reference file is checked twice. programmExport reads the fixture with umdLesen and
 * writes it through textExportieren into a memory buffer. The ardanis-umd tool writes the same
 * file to disk from command-line options. normalisiert then replaces the shortened source path and
 * the program version with placeholders, so the comparison does not depend on where the sources
 * lie or which version was built.
 */
#include "Datum.h"
#include "Global.h"
#include "Pfade.h"
#include "TextExport.h"
#include "Texte.h"
#include "UmdDatei.h"

#include <QBuffer>
#include <cmath>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ardanis;

namespace {

const QString kQuelle = QStringLiteral(ARDANIS_SOURCE_DIR "/tests/fixtures/umd/good_cyclic.umd");

QString busSonderText(double v, bus::Sprache s)
{
    std::string t;
    // The value minus 100000000 is the code looked up, so the marker 100000013.0 is looked up as
    // code 13.
    bus::sonderwertText(int32_t(v - 100000000.0), s, t);
    return QString::fromStdString(t);
}

// The export as the program writes it for a file window showing `quelle`.
QByteArray programmExport(const QString& quelle, const ExportOptionen& o, int16_t sprache)
{
    // The global language offset is set before reading and exporting, and is put back to 2000
    // after the export so the next case starts from the same value.
    SprachOffset = sprache;
    Datensatz d;
    UmdOptionen u;
    // Offset 1000 gives German, 4000 gives Spanish, and any other offset, such as 2000, gives
    // English; the code page below comes from the same offset.
    const bus::Sprache bs = sprache == 1000 ? bus::Sprache::Deutsch : sprache == 4000 ? bus::Sprache::Spanisch : bus::Sprache::Englisch;
    // Measurement kinds and units are named from the bus tables in the export's language, so the
    // channel lines match the reference file's language.
    u.messartName = [bs](int32_t c) {
        std::string t;
        bus::messartText(c, bs, t);
        return QString::fromStdString(t);
    };
    u.einheitName = [bs](int32_t c) {
        std::string t;
        bus::einheitText(c, bs, t);
        return QString::fromStdString(t);
    };
    EXPECT_EQ(umdLesen(quelle, d, u).ergebnis, UmdLesen::Ergebnis::Gelesen);
    ExportKontext k;
    k.produkt = kProduktname;
    k.progVersion = progVersionText();
    // The path is shortened to 100 characters here and again in normalisiert, so the placeholder
    // replacement finds exactly this text.
    k.fensterTitel = PfadKuerzen(QFileInfo(quelle).absoluteFilePath(), 100);
    k.codePage = codePageFuer(sprache);
    k.sonderText = [bs](double v) { return busSonderText(v, bs); };
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_EQ(textExportieren(d, o, k, b), 0);
    SprachOffset = 2000;
    return b.data();
}

QByteArray normalisiert(QByteArray a, const QString& quelle)
{
    // The path is replaced first; the version is replaced only together with its "Ardanis 300 "
    // prefix, so digits elsewhere in the data stay as they are.
    a.replace(PfadKuerzen(QFileInfo(quelle).absoluteFilePath(), 100).toUtf8(), "@FILE@");
    a.replace(("Ardanis 300 " + progVersionText()).toUtf8(), "Ardanis 300 @VERSION@");
    return a;
}

QByteArray referenz(const char* name)
{
    QFile f(QStringLiteral(ARDANIS_SOURCE_DIR "/tests/fixtures/export/") + QString::fromLatin1(name));
    // The result of open is not checked: a missing file reads as empty, which the caller stops
    // with ASSERT_FALSE(soll.isEmpty()).
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// A value that is not negative gets a space where a minus would stand. It is rounded to `stellen`
// places and its trailing zeros are dropped, so 12.0 gives " 12". -0.0000001 rounds to zero and
// shows " 0" with no minus.
TEST(TextExport, NumbersHaveASignPlaceAndNoTrailingZeros)
{
    const struct {
        double v;
        int stellen;
        char dez;
        const char* text;
    } faelle[] = {
        {3.25, 6, ',', " 3,25"},   {-0.5, 6, ',', "-0,5"},   {-3.25, 6, ',', "-3,25"},
        {12.0, 6, ',', " 12"},     {0.0, 6, ',', " 0"},      {36886.5, 9, ',', " 36886,5"},
        {2.5, 6, '.', " 2.5"},     {-2.5, 6, '.', "-2.5"},   {1013.2, 6, ',', " 1013,2"},
        {0.0000005, 6, ',', " 0"}, {0.0000015, 6, ',', " 0,000002"}, // halves to even
        {-0.0000001, 6, ',', " 0"}, {0.000001, 6, '.', " 0.000001"},
        {40179.500011574, 9, ',', " 40179,500011574"},
        {1e20, 6, '.', " 100000000000000000000"},
        {123456789.125, 6, ',', " 123456789,125"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(exportNummer(f.v, f.stellen, f.dez), f.text) << f.v;
}

TEST(TextExport, GoldenFilesFromProgramAndTool)
{
    // Comparing the second case with its tool flags, the four option numbers stand for divider,
    // decimal separator, line end and date form, in that order.
    const struct {
        const char* datei;
        ExportOptionen optionen;
        int16_t sprache;
        QStringList werkzeug;
    } faelle[] = {
        {"default.prn", {1, 1, 1, -1}, 2000, {}},
        {"semicolon_point_crlf_number.prn", {2, 2, 3, 0}, 2000, {"--divider", "semicolon", "--decimal", "point", "--eol", "crlf", "--date", "number"}},
        {"space_none_german.prn", {3, 1, 0, -1}, 1000, {"--divider", "space", "--eol", "none", "--lang", "de"}},
    };
    QTemporaryDir ordner;
    for (const auto& f : faelle) {
        const QByteArray soll = referenz(f.datei);
        ASSERT_FALSE(soll.isEmpty()) << f.datei;
        EXPECT_EQ(normalisiert(programmExport(kQuelle, f.optionen, f.sprache), kQuelle), soll) << f.datei;

        const QString aus = ordner.filePath(QString::fromLatin1(f.datei));
        QProcess p;
        // The tool is expected beside the test binary, and its output goes into the temporary
        // folder.
        p.start(QCoreApplication::applicationDirPath() + "/ardanis-umd", QStringList{"export"} + f.werkzeug + QStringList{kQuelle, aus});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile a(aus);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        EXPECT_EQ(normalisiert(a.readAll(), kQuelle), soll) << f.datei;
    }
}

TEST(TextExport, LayoutOfTwoRecordsAndTheEdgeCases)
{
    Datensatz d;
    d.FileTimebase = 0;
    d.pDaten_Zykluszeit = 60;
    d.Zyklisch = true;
    for (int c = 0; c < 4; ++c)
        d.geraeteKanaele.push_back({21, 40 + c, 2, -10, 10, "bar", QStringLiteral("Kanal %1").arg(c + 1)});
    d.Datensaetze = 2;
    d.Zeit = {datumAusDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), datumAusDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 5, 5)))};
    // Werte is indexed by channel, then by record: channel 2's first value is the marker
    // 100000013.0, which sonderText turns into "kein Wert".
    d.Werte = {{2.5, -2.5}, {100000013.0, 1}, {3, 4}, {5, 6}};
    ExportKontext k;
    k.produkt = "P";
    k.progVersion = "V9.99";
    k.fensterTitel = "W";
    k.locale = QLocale(QLocale::German, QLocale::Germany);
    k.sonderText = [](double) { return QStringLiteral("kein Wert"); };
    const auto exportiere = [&](const ExportOptionen& o) {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        EXPECT_EQ(textExportieren(d, o, k, b), 0);
        return b.data();
    };

    const QByteArray t = exportiere({1, 1, 3, -1});
    const QList<QByteArray> z = t.split('\n');
    EXPECT_EQ(z[0], "\"File generated by P V9.99\"\r");
    EXPECT_EQ(z[1], "\"data from W\"\r");
    EXPECT_EQ(z[2], "\r");
    EXPECT_EQ(z[3], "\"Measurements\"\r");
    EXPECT_EQ(z[4], "\t\"Value 1\"\t\"Kanal 1\"\t\"-10,00...10,00 bar\"\r");
    EXPECT_EQ(z[8], "\r");
    EXPECT_EQ(z[9], "\r");
    EXPECT_EQ(z[10], "\"Data\"\r");
    EXPECT_EQ(z[11], "\"nr\"\t\"Date\"\t\"Time\"\t\"Value 1\"\t\"Value 2\"\t\"Value 3\"\t\"Value 4\"\r");
    EXPECT_EQ(z[12], " 1 \t\"02.01.26\"\t\"03:04:05\"\t 2,5\tkein Wert\t 3\t 5\r");
    EXPECT_EQ(z[13], " 2 \t\"02.01.26\"\t\"03:05:05\"\t-2,5\t 1\t 4\t 6\r");

    // Dates as numbers: no Time column, an unquoted number with 6 decimals.
    const QByteArray n = exportiere({2, 2, 2, 0});
    EXPECT_TRUE(n.contains("\"nr\";\"Date\";\"Value 1\"")) << n.toStdString();
    // Date option 0 writes the day number: 03:04:05 is 11045 s, 11045/86400 = 0.127836, so 2
    // January 2026 shows as 46024.127836. Line end 2 is a bare LF.
    EXPECT_TRUE(n.contains(" 1 ; 46024.127836; 2.5;kein Wert; 3; 5\n")) << n.toStdString();

    // No line end: everything runs together but the channel lines.
    const QByteArray ohne = exportiere({1, 1, 0, -1});
    // The four remaining '\n' are those of the four channel lines.
    EXPECT_EQ(ohne.count('\n'), 4);
    EXPECT_TRUE(ohne.contains("\"data from W\"\"Measurements\"\t\"Value 1\""));

    // A fast recording whose channel 3 was recorded: one column, labelled 1.
    d.pDaten_Zykluszeit = 2;
    // With a cycle time of 2, TAVRO_ValidData 2 picks channel index 2 ("Kanal 3"), whose first
    // value is 3.
    d.TAVRO_ValidData = 2;
    const QByteArray s = exportiere({1, 1, 3, -1});
    EXPECT_TRUE(s.contains("\t\"Value 1\"\t\"Kanal 3\"\t\"-10,00...10,00 bar\"\r\n\r\n")) << s.toStdString();
    EXPECT_FALSE(s.contains("Value 2"));
    EXPECT_TRUE(s.contains(" 1 \t\"02.01.26\"\t\"03:04:05\"\t 3\r\n"));

    // Options outside their values: no divider, no line end.
    EXPECT_FALSE(exportiere({7, 1, 9, -1}).contains('\t'));

    // A damaged file: time stamps that are no date, values that are no
    // number. No date is shown, no value either, nothing undefined happens.
    d.pDaten_Zykluszeit = 60;
    d.TAVRO_ValidData = 0;
    d.FileTimebase = 3;
    const double nan = std::nan(""), inf = HUGE_VAL;
    d.Datensaetze = 3;
    d.Zeit = {nan, 1e300, -inf};
    d.Werte = {{nan, inf, -inf}, {1e300, 100000021.5, 1}, {3, 4, 5}, {5, 6, 7}};
    const QList<QByteArray> k2 = exportiere({1, 1, 2, -1}).split('\n');
    // Time stamps of NaN, 1e300 and -inf leave both date and time empty. A NaN or -inf value
    // leaves an empty field, while inf, 1e300 and 100000021.5 are shown through sonderText.
    EXPECT_EQ(k2[12], " 1 \t\"\"\t\"\"\t\tkein Wert\t 3\t 5");
    EXPECT_EQ(k2[13], " 2 \t\"\"\t\"\"\tkein Wert\tkein Wert\t 4\t 6");
    EXPECT_EQ(k2[14], " 3 \t\"\"\t\"\"\t\t 1\t 5\t 7");
}
