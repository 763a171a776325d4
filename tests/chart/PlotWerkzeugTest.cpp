// ardanis-umd plot: pictures of a data file, its errors and its usage.

#include "Datensaetze.h"
#include "Datum.h"
#include "TestUmgebung.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace ardanis;

namespace {

// Result of one tool run: its exit code and everything it wrote to stderr; the code stays -1 until
// a run fills it in.
struct Lauf {
    int code = -1;
    QByteArray fehler;
};

// Runs the ardanis-umd binary found beside the test executable, always with "plot" as its first
// argument, and waits at most 60 seconds for it to finish.
Lauf plot(const QStringList& argumente)
{
    QProcess p;
    // As from a script or a service: no session's runtime folder.
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // Without this variable the tool must still draw; the tests that expect an empty stderr would
    // also catch any warning it prints about the missing folder.
    umgebung.remove("XDG_RUNTIME_DIR");
    p.setProcessEnvironment(umgebung);
    p.start(QCoreApplication::applicationDirPath() + "/ardanis-umd", QStringList {"plot"} + argumente);
    p.waitForFinished(60000);
    // The exit code is taken only on a normal exit; a crash or kill gives -2, so it can never pass
    // for 0, 1 or 2.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, p.readAllStandardError()};
}

// Three channels: two of unit code 21, one of code 19; the second channel
// holds device markers in its middle third.
QString datei()
{
    // The file is built once and then reused by every later call; a file already at this path is
    // returned as it stands.
    const QString pfad = test::testOrdner() + "/plot.umd";
    if (QFile::exists(pfad))
        return pfad;
    Datensatz d;
    d.FileTimebase = 3;
    for (int i = 0; i < 3; ++i)
        d.geraeteKanaele.push_back({i == 2 ? 19 : 21, 40, 1, 0.0, 2000.0, {}, {}});
    for (int c = 0; c < 3; ++c)
        d.datenKanaele.push_back({c == 2 ? 19 : 21, {}, QStringLiteral("%1: p").arg(c + 1), {}});
    d.Zyklisch = true;
    d.pDaten_Zykluszeit = 1000;
    // Times are day numbers: the start is 08:00 on the given date.
    d.pDaten_SZ_Startzeit = datumAusDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    const int32_t n = 3000;
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(3, Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        // One stamp per second, as i/86400 of a day; for example, i = 3000 gives start + 0.0347
        // days.
        d.Zeit[std::size_t(i)] = d.pDaten_SZ_Startzeit + i / 86400.0;
        d.Werte[0][std::size_t(i)] = 1000 + std::sin(i / 100.0);
        // Samples 1001 to 1999 hold 100000013.0, a value above the hole limit, so this channel has
        // gaps in its middle third.
        d.Werte[1][std::size_t(i)] = (i > 1000 && i < 2000) ? 100000013.0 : 1002;
        // The third channel rises linearly from 1 towards 2 over the whole file.
        d.Werte[2][std::size_t(i)] = 1 + i / 3000.0;
    }
    UmdOptionen o;
    // EXPECT rather than ASSERT, because this function returns a value and gtest's ASSERT needs a
    // void function.
    EXPECT_EQ(umdSchreiben(pfad, d, QString(), o), 0);
    return pfad;
}

// Dark pixels in the two outermost rows and columns of a picture.
int dunkelAmRand(const QImage& img)
{
    // Counts pixels whose grey level is below 200 in a band two pixels wide along each edge.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((x < 2 || y < 2 || x >= img.width() - 2 || y >= img.height() - 2) && qGray(img.pixel(x, y)) < 200)
                ++n;
    return n;
}

} // namespace

TEST(PlotWerkzeug, DrawsPngSvgAndPdf)
{
    const QString aus = test::testOrdner() + "/bild.png";
    Lauf l = plot({"--size", "800x500", datei(), aus});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    const QImage img(aus);
    ASSERT_EQ(img.size(), QSize(800, 500));
    // Curves were drawn: some pixel is neither white, grey nor black.
    int farbig = 0;
    // Every second row and column is sampled, and a pixel counts as coloured when its saturation
    // is above 100.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QColor c = img.pixelColor(x, y);
            farbig += c.saturation() > 100;
        }
    EXPECT_GT(farbig, 100);

    // Only channels 1 and 3 are drawn, with German labels, and the output is written as SVG,
    // chosen by the file extension.
    l = plot({"--channels", "1,3", "--lang", "de", datei(), test::testOrdner() + "/bild.svg"});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    QFile svg(test::testOrdner() + "/bild.svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));

    l = plot({datei(), test::testOrdner() + "/bild.pdf"});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    QFile pdf(test::testOrdner() + "/bild.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file must begin with the five bytes "%PDF-".
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST(PlotWerkzeug, APascalChannelIsDrawn)
{
    // 101325 Pa and up: a measurement, not a device marker.
    const Datensatz d = test::zyklischeDaten({{20, "1: p"}}, 600, 1000, [](int, int32_t i) { return 101325.0 + i; });
    const QString pfad = test::testOrdner() + "/pascal.umd";
    ASSERT_EQ(umdSchreiben(pfad, d, QString(), UmdOptionen {}), 0);
    const QString aus = test::testOrdner() + "/pascal.png";
    const Lauf l = plot({"--size", "800x500", pfad, aus});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    const QImage img(aus);
    int farbig = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            farbig += img.pixelColor(x, y).saturation() > 100;
    EXPECT_GT(farbig, 300); // a curve across the picture
    // Every label stays inside: the picture's outermost pixels are blank.
    EXPECT_EQ(dunkelAmRand(img), 0);
}

TEST(PlotWerkzeug, ErrorsAndUsage)
{
    const QString aus = test::testOrdner() + "/x.png";
    // A missing input file gives exit code 1 and exactly one line of error text.
    Lauf l = plot({test::testOrdner() + "/fehlt.umd", aus});
    EXPECT_EQ(l.code, 1);
    EXPECT_EQ(l.fehler.count('\n'), 1) << l.fehler.toStdString();
    l = plot({datei(), test::testOrdner() + "/kein/ordner/x.png"});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains("cannot be written")) << l.fehler.toStdString();
    // The file has three channels, so asking for channel 7 is an error with code 1.
    l = plot({"--channels", "7", datei(), aus});
    EXPECT_EQ(l.code, 1);
    // Each of these is a usage error with code 2: no output path, an unknown extension, a bad
    // size, an unknown language, or an unknown option.
    for (const QStringList& falsch : {QStringList {datei()}, QStringList {datei(), test::testOrdner() + "/x.gif"},
                                      QStringList {"--size", "big", datei(), aus}, QStringList {"--lang", "fr", datei(), aus},
                                      QStringList {"--bogus", datei(), aus}})
        EXPECT_EQ(plot(falsch).code, 2) << falsch.join(' ').toStdString();
}

TEST(PlotWerkzeug, TheLegendListsOnlyChannelsWithValues)
{
    // Channel 2 holds markers only (a fast recording's unused channel).
    const Datensatz d = test::zyklischeDaten({{21, "p"}, {21, "p"}}, 100, 1000,
                                             [](int c, int32_t i) { return c == 0 ? 1000.0 + i : 100000013.0; });
    const QString pfad = test::testOrdner() + "/ohne.umd";
    ASSERT_EQ(umdSchreiben(pfad, d, QString(), UmdOptionen {}), 0);
    const QString aus = test::testOrdner() + "/ohne.svg";
    ASSERT_EQ(plot({pfad, aus}).code, 0);
    QFile svg(aus);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    // The legend entry is built from the file name, the channel name and the unit. Only the first
    // channel has values, so it appears exactly once.
    EXPECT_EQ(text.count("ohne.umd: p [hPa]"), 1);
    // Only markers in every chosen channel: nothing to draw.
    const Lauf l = plot({"--channels", "2", pfad, test::testOrdner() + "/nichts.png"});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains("nothing to draw")) << l.fehler.toStdString();
}

TEST(PlotWerkzeug, TwoChannelsOfOneNameAreTwoCurves)
{
    // "Pressure" in hPa and "Pressure" in psi: one curve on each axis.
    const Datensatz d = test::zyklischeDaten({{21, "Pressure"}, {23, "Pressure"}}, 600, 1000, [](int c, int32_t i) {
        return c == 0 ? 1013.2 + std::sin(i / 50.0) : 14.7 + std::cos(i / 50.0);
    });
    const QString pfad = test::testOrdner() + "/gleichnamig.umd";
    ASSERT_EQ(umdSchreiben(pfad, d, QString(), UmdOptionen {}), 0);
    const QString aus = test::testOrdner() + "/gleichnamig.png";
    const Lauf l = plot({"--size", "800x500", pfad, aus});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    EXPECT_TRUE(l.fehler.isEmpty()) << l.fehler.toStdString();
    // Two curve colours, each drawn across the picture.
    const QImage img(aus);
    // Pixels with saturation above 100 are sorted into hue buckets 20 degrees wide; this leaves
    // out white, grey and black.
    QMap<int, int> farben;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (const QColor c = img.pixelColor(x, y); c.saturation() > 100)
                ++farben[c.hue() / 20];
    int kurven = 0;
    for (int n : farben)
        kurven += n > 300;
    EXPECT_GE(kurven, 2);
    // Both axes' labels stay inside the picture.
    EXPECT_EQ(dunkelAmRand(img), 0);
}

TEST(PlotWerkzeug, APictureIsWholeOrTheOldFileStays)
{
    for (const char* art : {"svg", "png", "pdf"}) {
        const QString aus = test::testOrdner() + "/alt." + art;
        QFile alt(aus);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("the previous picture\n");
        alt.close();
        // Files may not grow past 2000 bytes: the picture cannot be finished.
        QProcess p;
        // This runs in the child before it starts. SIGXFSZ is ignored so that a write past 2000
        // bytes fails with an error instead of killing the process.
        p.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit r {2000, 2000};
            ::setrlimit(RLIMIT_FSIZE, &r);
        });
        p.start(QCoreApplication::applicationDirPath() + "/ardanis-umd", {"plot", datei(), aus});
        p.waitForFinished(60000);
        // The run must end with code 1 and an error message, and the old file must keep its
        // previous contents byte for byte.
        EXPECT_EQ(p.exitCode(), 1) << art;
        EXPECT_FALSE(p.readAllStandardError().isEmpty()) << art;
        ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
        EXPECT_EQ(alt.readAll(), "the previous picture\n") << art;
        alt.close();
    }
}
