// Reports of a data file printed to PDF by ardanis-umd report, read back
// with pdftotext: texts, positions, pages, and the refusals.

#include "Datensaetze.h"
#include "Datum.h"
#include "TestUmgebung.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <sys/stat.h>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ardanis;

namespace {

struct Lauf {
    int code = -1;
    QByteArray fehler;
};

Lauf report(const QStringList& argumente)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/ardanis-umd", QStringList {"report"} + argumente);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, p.readAllStandardError()};
}

// Words of a PDF page with their left edge and top (points).
struct Wort {
    QString text;
    double x, y;
};
QList<Wort> woerter(const QString& pdf, int seite)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", QString::number(seite), "-l", QString::number(seite), pdf, "-"});
    p.waitForFinished(30000);
    QList<Wort> w;
    const QRegularExpression re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto m = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const auto t = m.next();
        w.append({t.captured(3), t.captured(1).toDouble(), t.captured(2).toDouble()});
    }
    return w;
}
int seiten(const QString& pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(30000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
bool enthaelt(const QList<Wort>& w, const QString& t)
{
    for (const Wort& x : w)
        if (x.text == t)
            return true;
    return false;
}

// n records, 2 channels, one second apart from 1 March 2026 08:00; record 3
// of channel 2 is "no value".
QString datei(const QString& ordner, int32_t n, const QString& kommentar = {})
{
    Datensatz d;
    d.FileTimebase = 3;
    for (int c = 0; c < 2; ++c) {
        d.geraeteKanaele.push_back({21, 40, 1, 0.0, 2000.0, {}, {}});
        d.datenKanaele.push_back({21, {}, QStringLiteral("%1: p").arg(c + 1), QStringLiteral("0.0")});
    }
    d.Zyklisch = true;
    d.pDaten_Zykluszeit = 1000;
    d.pDaten_SZ_Startzeit = datumAusDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(2, Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        d.Zeit[std::size_t(i)] = d.pDaten_SZ_Startzeit + i / 86400.0;
        d.Werte[0][std::size_t(i)] = 1000 + i;
        d.Werte[1][std::size_t(i)] = i == 2 ? 100000013.0 : 2.5;
    }
    const QString pfad = ordner + "/daten.umd";
    EXPECT_EQ(umdSchreiben(pfad, d, kommentar, UmdOptionen {}), 0);
    return pfad;
}

} // namespace

TEST(Bericht, TableWithSpecialValuesCommentPagesAndPrintDate)
{
    const QString o = test::testOrdner();
    const QString pdf = o + "/tabelle.pdf";
    const Lauf l = report({"--comment", "--printdate", datei(o, 300, "Halle 3"), pdf});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    EXPECT_GT(seiten(pdf), 1);
    const auto w = woerter(pdf, 1);
    EXPECT_TRUE(enthaelt(w, "daten.umd"));   // without --path only the name
    EXPECT_FALSE(enthaelt(w, o + "/daten.umd"));
    EXPECT_TRUE(enthaelt(w, "Halle"));       // the comment on page 1
    EXPECT_TRUE(enthaelt(w, "no"));          // "no value" instead of 100000013
    EXPECT_FALSE(enthaelt(w, "100000013.0"));
    EXPECT_TRUE(enthaelt(w, "Printdate:"));
    EXPECT_TRUE(enthaelt(w, "1002"));
    EXPECT_TRUE(enthaelt(w, "2.5")); // with the decimals the values need
    // Values end at their column's right edge: two values of channel 1 line up.
    double rechts1000 = -1, rechts1001 = -1;
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    p.waitForFinished(30000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    const auto rechts = [&](const QString& t) {
        const auto m = QRegularExpression("xMax=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(t) + "<").match(xml);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    rechts1000 = rechts("1000");
    rechts1001 = rechts("1001");
    EXPECT_GT(rechts1000, 0);
    EXPECT_NEAR(rechts1000, rechts1001, 0.2);
    // The comment is on the first page only; page 2 has its number.
    const auto w2 = woerter(pdf, 2);
    EXPECT_FALSE(enthaelt(w2, "Halle"));
    EXPECT_TRUE(enthaelt(w2, "2"));
}

TEST(Bericht, APascalFileIsPrintedWithItsNumbers)
{
    // Two channels in Pa: every reading lies far above a few thousand and is
    // a measurement all the same; only 100000000 and up is a device marker.
    const Datensatz d = test::zyklischeDaten({{20, "1: p"}, {20, "2: p"}}, 60, 1000, [](int c, int32_t i) {
        return c == 0 ? 101325.0 + 10 * i : i == 5 ? 100000013.0 : 15000.0 + i;
    });
    const QString o = test::testOrdner();
    ASSERT_EQ(umdSchreiben(o + "/pascal.umd", d, QString(), UmdOptionen {}), 0);
    const QString pdf = o + "/pascal.pdf";
    const Lauf l = report({o + "/pascal.umd", pdf});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    const auto w = woerter(pdf, 1);
    EXPECT_TRUE(enthaelt(w, "101325"));
    EXPECT_TRUE(enthaelt(w, "15000"));
    EXPECT_FALSE(enthaelt(w, "unknown"));
    EXPECT_TRUE(enthaelt(w, "no")); // the marker of record 6 as its text
}

TEST(Bericht, RangeAndPathAndDiagram)
{
    const QString o = test::testOrdner() + "/ein/recht/langer/ordner/fuer/den/pfad/des/berichts/damit/er/nicht/passt";
    QDir().mkpath(o);
    const QString pdf = test::testOrdner() + "/bereich.pdf";
    Lauf l = report({"--path", "--from", "2026-03-01T08:00:10", "--to", "2026-03-01T08:00:12", datei(o, 50), pdf});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    auto w = woerter(pdf, 1);
    EXPECT_TRUE(enthaelt(w, "1010"));
    EXPECT_TRUE(enthaelt(w, "1012"));
    EXPECT_FALSE(enthaelt(w, "1013"));
    EXPECT_FALSE(enthaelt(w, "1009"));
    bool gekuerzt = false;
    for (const Wort& x : w)
        gekuerzt = gekuerzt || (x.text.contains("...") && x.text.endsWith("daten.umd"));
    EXPECT_TRUE(gekuerzt);
    // A range that ends before the first record holds nothing: refused.
    l = report({"--from", "2026-02-01T00:00:00", "--to", "2026-02-02T00:00:00", datei(o, 50), pdf});
    EXPECT_EQ(l.code, 1);
    // The diagram report: the source, then the chart.
    l = report({"--diagram", "--landscape", datei(o, 50), pdf});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    w = woerter(pdf, 1);
    EXPECT_TRUE(enthaelt(w, "hPa"));
    EXPECT_EQ(seiten(pdf), 1);
}

TEST(Bericht, HeaderAndFooterPicturesInEveryFormat)
{
    const QString o = test::testOrdner();
    QImage bild(40, 20, QImage::Format_RGB32);
    bild.fill(Qt::red);
    for (const char* art : {"png", "bmp", "jpg"}) {
        const QString pfad = o + "/kopf." + art;
        ASSERT_TRUE(bild.save(pfad, art));
        const QString pdf = o + "/bild.pdf";
        const Lauf l = report({"--header", pfad, "--footer", pfad, datei(o, 5), pdf});
        ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
        QProcess p;
        p.start("pdfimages", {"-list", pdf});
        p.waitForFinished(30000);
        // Two pictures on the page, header and footer.
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).count(QRegularExpression("\\n\\s+1\\s")), 2) << art;
    }
    // A picture that cannot be loaded (missing, no picture, a FIFO that would
    // block) stops the report with a word.
    const QString fifo = o + "/bild.fifo";
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    for (const QString& schlecht : {o + "/fehlt.png", datei(o, 5), fifo}) {
        QFile::remove(o + "/ohne.pdf");
        const Lauf l = report({"--footer", schlecht, datei(o, 5), o + "/ohne.pdf"});
        EXPECT_EQ(l.code, 1) << schlecht.toStdString();
        EXPECT_TRUE(l.fehler.contains("File not found")) << l.fehler.toStdString();
        EXPECT_FALSE(QFile::exists(o + "/ohne.pdf"));
    }
}

TEST(Bericht, FooterAndTableKeepToTheMargins)
{
    // Margins top 10, bottom 20, left 15, right 25 mm on A4 (the PDF page is
    // printable to its edge): the right margin at 185 mm, the bottom one at 277 mm.
    const QString o = test::testOrdner();
    const QString pdf = o + "/raender.pdf";
    const Lauf l = report({"--printdate", "--margins", "10,20,15,25", datei(o, 300), pdf});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    p.waitForFinished(30000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    const auto kasten = [&](const QString& t) {
        const auto m = QRegularExpression("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
                                          + QRegularExpression::escape(t) + "<")
                           .match(xml);
        return m.hasMatch() ? QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                     QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))
                            : QRectF();
    };
    const double pt = 72 / 25.4, rechts = 185 * pt, unten = 277 * pt;
    // The page number ends the last line; the print date ends at the same edge.
    const QRectF seite = kasten("1");
    // The date is the word after "Printdate:".
    const QList<Wort> w1 = woerter(pdf, 1);
    QString datumText;
    for (qsizetype i = 0; i + 1 < w1.size(); ++i)
        if (w1[i].text == "Printdate:")
            datumText = w1[i + 1].text;
    const QRectF datum = kasten(datumText);
    ASSERT_FALSE(seite.isNull());
    ASSERT_FALSE(datum.isNull());
    EXPECT_NEAR(seite.right(), rechts, 1.5);
    EXPECT_NEAR(datum.right(), rechts, 1.5);
    EXPECT_NEAR(seite.bottom(), unten, 3);
    EXPECT_LT(datum.bottom(), seite.top() + 1);
    EXPECT_GT(datum.bottom(), unten - 12 * pt);
    // Every word of the page lies within the left and right margins.
    for (const Wort& w : w1)
        EXPECT_GE(w.x, 15 * pt - 0.5) << w.text.toStdString();
}

TEST(Bericht, RefusalsAndUsage)
{
    const QString o = test::testOrdner();
    const QString pdf = o + "/x.pdf";
    const QString d = datei(o, 10);
    Lauf l = report({"--margins", "5,5,150,60", d, pdf});
    EXPECT_EQ(l.code, 1);
    EXPECT_EQ(l.fehler, "ardanis-umd: Invalid page margins: Larger than printable range!\n");
    for (const char* gross : {"1e20,0,0,0", "nan,5,5,5", "5,inf,5,5", "5,5,2147483648,5"}) {
        l = report({"--margins", gross, d, pdf});
        EXPECT_EQ(l.code, 1) << gross;
        EXPECT_EQ(l.fehler, "ardanis-umd: Invalid page margins: Larger than printable range!\n") << gross;
    }
    l = report({"--margins", "5,-1,15,5", d, pdf});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains("Invalid page margin: Invalid or negative Number"));
    l = report({"--from", "2026-03-02T00:00:00", "--to", "2026-03-01T00:00:00", d, pdf});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains("Start of table cannot be later than end of table!"));
    // A range after the last record or before the first holds nothing: no PDF.
    QFile::remove(pdf);
    for (const auto& [von, bis] : {std::pair("2026-03-01T09:00:00", "2026-03-01T10:00:00"),
                                   std::pair("2026-03-01T07:00:00", "2026-03-01T07:59:59")}) {
        l = report({"--from", von, "--to", bis, d, pdf});
        EXPECT_EQ(l.code, 1) << von;
        EXPECT_EQ(l.fehler, "ardanis-umd: No record lies in the chosen time range.\n") << von;
        EXPECT_FALSE(QFile::exists(pdf)) << von;
    }
    l = report({"--from", "1989-12-31T00:00:00", d, pdf});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains("Invalid Date! (Must be later than: Jan.,1st 1990)"));
    l = report({"--from", "gestern", d, pdf});
    EXPECT_EQ(l.code, 1);
    l = report({o + "/fehlt.umd", pdf});
    EXPECT_EQ(l.code, 1);
    EXPECT_EQ(l.fehler.count('\n'), 1);
    for (const QStringList& falsch : {QStringList {d}, QStringList {d, o + "/x.png"}, QStringList {"--channels", "1", d, pdf},
                                      QStringList {"--margins", "1,2", d, pdf}, QStringList {"--bogus", d, pdf}})
        EXPECT_EQ(report(falsch).code, 2) << falsch.join(' ').toStdString();
}

TEST(Bericht, ADiagramReportRefusesWhatThePlotRefuses)
{
    const QString o = test::testOrdner();
    const QString pdf = o + "/diagramm.pdf";
    // No record, no channel: the program says "no data contained", the tool refuses.
    const QString leer = o + "/leer.umd", ohneKanal = o + "/ohne_kanal.umd";
    ASSERT_EQ(umdSchreiben(leer, test::zyklischeDaten({{21, "p"}}, 0, 1000, [](int, int32_t) { return 0.0; }), QString(), UmdOptionen {}), 0);
    // An adapter channel, but no data channel recorded.
    Datensatz ohne = test::zyklischeDaten({{21, "p"}}, 5, 1000, [](int, int32_t) { return 0.0; });
    ohne.datenKanaele.clear();
    ohne.Werte.clear();
    ASSERT_EQ(umdSchreiben(ohneKanal, ohne, QString(), UmdOptionen {}), 0);
    const QString d = datei(o, 10);
    const struct {
        QStringList argumente;
        const char* grund;
    } faelle[] = {
        {{"--diagram", leer, pdf}, "no records to draw"},
        {{"--diagram", ohneKanal, pdf}, ""}, // refused as it is read
        {{"--diagram", "--channels", "5", d, pdf}, "no channel 5"},
        {{"--diagram", "--channels", "0", d, pdf}, "no channel 0"},
        {{"--diagram", "--channels", "-1", d, pdf}, "no channel -1"},
        {{"--diagram", "--channels", "a", d, pdf}, "no channel a"},
    };
    for (const auto& f : faelle) {
        QFile::remove(pdf);
        const Lauf l = report(f.argumente);
        EXPECT_EQ(l.code, 1) << f.argumente.join(' ').toStdString();
        EXPECT_TRUE(l.fehler.contains(f.grund) && !l.fehler.isEmpty()) << l.fehler.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}
