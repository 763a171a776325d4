/*
 * Runs the ardanis-umd command-line tool as a child process and checks its exit code, standard
 * output and standard error: 0 for success, 1 for a failure with a message, 2 for wrong usage, and
 * never a signal. Cases cover info as JSON and as text, CSV layout, help, and address-space and
 * file-size limits set in the child. They also cover refusing to write onto an input under any
 * spelling of its path, FIFOs, devices and full disks, control characters in names, invalid time
 * bases and times, and hostile headers. The last case reads and recovers an interrupted recording.
 * Test files come from the good fixture, from umdSchreiben or from the test helpers.
 */
#include "Datensaetze.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

namespace {

// One run's exit code and everything it wrote to standard output and standard error.
struct Lauf {
    int code = -1;
    QByteArray aus, fehler;
};

// Starts the tool beside the test binary, running imKind in the child before the program starts,
// and waits up to 30 s. A crash gives -2, so tests that demand 0 or 1 also catch signals.
Lauf starten(const QStringList& argumente, std::function<void()> imKind = {})
{
    QProcess p;
    if (imKind)
        p.setChildProcessModifier(imKind);
    p.start(QCoreApplication::applicationDirPath() + "/ardanis-umd", argumente);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, p.readAllStandardOutput(), p.readAllStandardError()};
}

// The committed good fixture: three cyclic records of two channels at 500 ms with a two-line
// comment.
const QString kGut = QStringLiteral(ARDANIS_SOURCE_DIR "/tests/fixtures/umd/good_cyclic.umd");

} // namespace

TEST(UmdWerkzeug, InfoAsJsonHasEveryKey)
{
    const Lauf l = starten({"info", "--json", kGut});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(l.aus).object();
    EXPECT_EQ(o["timebase"].toInt(), 3);
    EXPECT_EQ(o["device_channels"].toInt(), 2);
    EXPECT_EQ(o["logger_type_code"].toInt(), 0x38001234);
    EXPECT_EQ(o["data_channels"].toInt(), 2);
    EXPECT_EQ(o["records"].toInt(), 3);
    EXPECT_EQ(o["cyclic"].toBool(), true);
    EXPECT_EQ(o["cycle_time"].toInt(), 500);
    EXPECT_DOUBLE_EQ(o["start"].toDouble(), 40179.5);
    // Start and stop are in days; three records 500 ms apart end 1 s after the start, hence the
    // factor 86400.
    EXPECT_NEAR((o["stop"].toDouble() - 40179.5) * 86400, 1.0, 1e-6);
    const QJsonArray k = o["channels"].toArray();
    ASSERT_EQ(k.size(), 2);
    EXPECT_EQ(k[0].toObject()["unit_code"].toInt(), 21);
    EXPECT_EQ(k[0].toObject()["name"].toString(), "1: Pressure");
    EXPECT_EQ(k[0].toObject()["unit"].toString(), "hPa");
    EXPECT_EQ(o["comment"].toString(), QString::fromUtf8("Messung Halle 3\r\nPrüfling 7"));

    const Lauf lesbar = starten({"info", kGut});
    EXPECT_EQ(lesbar.code, 0);
    // The text form pads its labels, as in "records:  3".
    EXPECT_TRUE(lesbar.aus.contains("records:  3")) << lesbar.aus.toStdString();
}

TEST(UmdWerkzeug, CsvWithIsoTimesShortestNumbersAndEmptySpecials)
{
    const Lauf l = starten({"csv", kGut});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    const QList<QByteArray> zeilen = l.aus.split('\n');
    ASSERT_GE(zeilen.size(), 4);
    // Lines end in CRLF, so splitting at LF leaves a CR on each; the header puts each unit in
    // brackets after its channel name.
    EXPECT_EQ(zeilen[0], "time,1: Pressure [hPa],2: Pressure [hPa]\r");
    EXPECT_EQ(zeilen[1], "2010-01-01T12:00:00.000,1013.2,1013.3\r");
    EXPECT_EQ(zeilen[2], "2010-01-01T12:00:00.500,1012.9,1013\r");
    // The first channel's third record holds the marker value and is left empty, and numbers print
    // in their shortest form, 1013 rather than 1013.0.
    EXPECT_EQ(zeilen[3], "2010-01-01T12:00:01.000,,1013.5\r");

    QTemporaryDir d;
    const QString aus = d.filePath("x.csv");
    // With a target path the file holds exactly the bytes the tool otherwise prints.
    ASSERT_EQ(starten({"csv", kGut, aus}).code, 0);
    QFile f(aus);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), l.aus);
}

TEST(UmdWerkzeug, UnreadableInputAndWrongUsage)
{
    const Lauf kaputt = starten({"info", QStringLiteral(ARDANIS_SOURCE_DIR "/tests/fixtures/umd/truncated_records.umd")});
    // An unreadable file gives code 1 and a one-line message, with nothing on standard output.
    EXPECT_EQ(kaputt.code, 1);
    EXPECT_EQ(kaputt.fehler.count('\n'), 1);
    EXPECT_TRUE(kaputt.aus.isEmpty());
    EXPECT_EQ(starten({"csv", "/nonexistent.umd"}).code, 1);
    EXPECT_EQ(starten({"info", QStringLiteral(ARDANIS_SOURCE_DIR "/tests/fixtures/umd/format_length_34.umd")}).code, 1);
    // No command, a missing file argument, an unknown command or option and an extra argument all
    // end with 2, apart from the 1 for bad input.
    EXPECT_EQ(starten({}).code, 2);
    EXPECT_EQ(starten({"info"}).code, 2);
    EXPECT_EQ(starten({"dump", kGut}).code, 2);
    EXPECT_EQ(starten({"info", "--bogus", kGut}).code, 2);
    EXPECT_EQ(starten({"info", kGut, kGut}).code, 2);
}

TEST(UmdWerkzeug, HelpGoesToStandardOutput)
{
    // Help is no error: both spellings print usage to standard output with code 0 and nothing on
    // standard error.
    for (const char* h : {"--help", "-h"}) {
        const Lauf l = starten({h});
        EXPECT_EQ(l.code, 0) << h;
        EXPECT_TRUE(l.aus.startsWith("usage: ardanis-umd info")) << h;
        EXPECT_TRUE(l.fehler.isEmpty()) << h;
    }
}

TEST(UmdWerkzeug, AFileTooLargeForMemoryIsTheMemoryErrorNotAnAbort)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under the address-space limit";
#endif
    // The good file's header claiming 120 million records, the records a
    // sparse hole: 2.9 GB of arrays under a limit of 1.5 GB.
    QTemporaryDir ordner;
    QFile gut(kGut);
    ASSERT_TRUE(gut.open(QIODevice::ReadOnly));
    // The first 4007 bytes are the header. The record count at 2003 becomes 120 million and the
    // file grows to header plus 16 bytes per record, for two channels of 8 bytes, without writing
    // those bytes. The time column and two value columns at 8 bytes each come to 2.88 GB.
    QByteArray kopf = gut.read(4007);
    const qint32 n = 120000000;
    std::memcpy(kopf.data() + 2003, &n, 4);
    const QString gross = ordner.filePath("gross.umd");
    QFile g(gross);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(kopf);
    ASSERT_TRUE(g.resize(4007 + qint64(n) * 16));
    g.close();
    // Every command says it the same way.
    for (const QStringList& a : {QStringList {"info", gross}, QStringList {"plot", gross, ordner.filePath("g.png")},
                                 QStringList {"report", gross, ordner.filePath("g.pdf")}}) {
        const Lauf l = starten(a, [] {
            // 1536 << 20 bytes is 1.5 GiB of address space, set only in the child, so the test
            // process keeps its own limit.
            rlimit r {1536ull << 20, 1536ull << 20};
            ::setrlimit(RLIMIT_AS, &r);
        });
        EXPECT_EQ(l.code, 1) << a.first().toStdString();
        // Each command must turn the failed allocation into the same message and code 1, not an
        // abort.
        EXPECT_TRUE(l.fehler.contains(": out of memory (error 7)")) << l.fehler.toStdString();
    }
}

TEST(UmdWerkzeug, AnExportThatCannotBeCompletedLeavesTheTargetAsItWas)
{
    QTemporaryDir ordner;
    for (const char* befehl : {"csv", "export"}) {
        const QString ziel = ordner.filePath(QString::fromLatin1(befehl) + ".out");
        QFile alt(ziel);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("the previous export\n");
        alt.close();
        // Files may not grow past 60 bytes: the write fails half-way.
        const Lauf l = starten({befehl, kGut, ziel}, [] {
            // SIGXFSZ is ignored so a write past the 60-byte limit fails with an error inside the
            // tool instead of killing it.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit r {60, 60};
            ::setrlimit(RLIMIT_FSIZE, &r);
        });
        EXPECT_EQ(l.code, 1) << befehl;
        ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
        EXPECT_EQ(alt.readAll(), "the previous export\n") << befehl;
        alt.close();
        // After the csv round only csv.out is in the folder, after the export round csv.out and
        // export.out, so no temporary file is left.
        EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files).size(), 2 - (std::string(befehl) == "csv")) << befehl;
    }
}

namespace {
// A missing file reads as "(missing)", so a deleted input never equals its old bytes.
QByteArray inhalt(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}
} // namespace

TEST(UmdWerkzeug, NoCommandWritesOntoWhatItReads)
{
    QTemporaryDir ordner;
    // Each call puts a fresh copy of the good file under the given name, replacing an earlier one.
    const auto kopie = [&](const QString& name) {
        const QString p = ordner.filePath(name);
        QFile::remove(p);
        EXPECT_TRUE(QFile::copy(kGut, p));
        return p;
    };
    QDir(ordner.path()).mkdir("sub");
    const QString x = kopie("x.umd");
    // A symbolic link to x.umd, so writing to it would reach the input.
    ASSERT_TRUE(QFile::link(x, ordner.filePath("verweis.umd")));
    const QByteArray vorher = inhalt(x);
    // bild.png and bericht.pdf hold UMD data under picture and report names, so a plot or report
    // onto itself writes onto its input.
    const QString bild = kopie("bild.png"), bericht = kopie("bericht.pdf");
    // A header picture whose name is that of the report to write.
    const QString kopf = ordner.filePath("kopf.pdf");
    QImage rot(20, 10, QImage::Format_RGB32);
    rot.fill(Qt::red);
    ASSERT_TRUE(rot.save(kopf, "PNG"));
    const QByteArray kopfVorher = inhalt(kopf);
    // Targets are the input itself, its path through sub/.., the link, or the link used as input;
    // the last case writes the report onto its --header picture. eingabe is the file that must
    // keep its bytes.
    const struct {
        QStringList argumente;
        QString eingabe;
    } faelle[] = {
        {{"csv", x, x}, x},
        {{"export", x, x}, x},
        {{"csv", x, ordner.filePath("sub/../x.umd")}, x},
        {{"csv", x, ordner.filePath("verweis.umd")}, x},
        {{"export", ordner.filePath("verweis.umd"), x}, x},
        {{"plot", bild, bild}, bild},
        {{"report", bericht, bericht}, bericht},
        {{"report", "--header", kopf, x, kopf}, kopf},
    };
    for (const auto& f : faelle) {
        const Lauf l = starten(f.argumente);
        EXPECT_EQ(l.code, 1) << f.argumente.join(' ').toStdString();
        EXPECT_TRUE(l.fehler.contains("same file")) << l.fehler.toStdString();
        // The header picture must keep its own PNG bytes; every other case must keep the good
        // file's bytes.
        EXPECT_EQ(inhalt(f.eingabe), f.eingabe == kopf ? kopfVorher : vorher) << f.argumente.join(' ').toStdString();
    }
    EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files).size(), 5); // no temporary file left
}

TEST(UmdWerkzeug, DevicesAndFifosAreWrittenInPlaceAndStandardOutputIsChecked)
{
    QTemporaryDir ordner;
    // A FIFO is written, not replaced.
    const QString fifo = ordner.filePath("fifo");
    // Opening a named pipe for writing waits for a reader, so a reader thread starts before the
    // tool runs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray gelesen;
    std::thread leser([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly))
            gelesen = f.readAll();
    });
    const Lauf l = starten({"csv", kGut, fifo});
    leser.join();
    EXPECT_EQ(l.code, 0) << l.fehler.toStdString();
    EXPECT_TRUE(gelesen.startsWith("time,")) << gelesen.toStdString();
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &s), 0);
    // After the run the path is still a FIFO, not a regular file put in its place.
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
    // A character device: a copy of the null device where we may make one.
    const QString null = ordner.filePath("null");
    // Creating a device node may be refused without the right privileges, and then the device case
    // is skipped.
    if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_EQ(starten({"export", kGut, null}).code, 0);
        ASSERT_EQ(::stat(QFile::encodeName(null).constData(), &s), 0);
        EXPECT_TRUE(S_ISCHR(s.st_mode));
    }
    // A FIFO is no data file to read: refused at once instead of waiting.
    const Lauf lesen = starten({"info", fifo});
    // Reading a FIFO as input gives 1 at once rather than waiting for a writer.
    EXPECT_EQ(lesen.code, 1);
    // A folder is no file to write.
    const Lauf ordnerZiel = starten({"csv", kGut, ordner.path()});
    EXPECT_EQ(ordnerZiel.code, 1);
    // A folder as target is refused with its own message.
    EXPECT_TRUE(ordnerZiel.fehler.contains("Not a file that can be written")) << ordnerZiel.fehler.toStdString();
    // A device that takes nothing: the disk is full, said as such.
    const Lauf voll = starten({"csv", kGut, "/dev/full"});
    EXPECT_EQ(voll.code, 1);
    // A device that takes no bytes gives the disk-full message.
    EXPECT_TRUE(voll.fehler.contains("The disk is full")) << voll.fehler.toStdString();
    // A standard output that takes nothing is a failure.
    for (const QStringList& a : {QStringList {"info", kGut}, QStringList {"csv", kGut}}) {
        QProcess p;
        // Standard output goes to a device where every write fails, so the tool must notice the
        // failed write and end with 1 and a message.
        p.setStandardOutputFile("/dev/full");
        p.start(QCoreApplication::applicationDirPath() + "/ardanis-umd", a);
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 1) << a.join(' ').toStdString();
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
    }
}

TEST(UmdWerkzeug, ControlCharactersInNamesBecomeSpaces)
{
    QTemporaryDir ordner;
    // The one channel's name holds CR, LF and a tab, and the device channel takes the same name.
    ardanis::Datensatz d = ardanis::test::zyklischeDaten({{21, QStringLiteral("Druck\r\nvorne\t1")}}, 3, 1000,
                                                         [](int, int32_t i) { return 1000.0 + i; });
    d.geraeteKanaele[0].Messart = d.datenKanaele[0].Messart;
    const QString pfad = ordner.filePath("namen.umd");
    ASSERT_EQ(ardanis::umdSchreiben(pfad, d, QString(), ardanis::UmdOptionen {}), 0);
    const Lauf csv = starten({"csv", pfad});
    ASSERT_EQ(csv.code, 0) << csv.fehler.toStdString();
    // CR and LF each become a space, hence two spaces after Druck, and the tab becomes a third
    // space before 1.
    EXPECT_TRUE(csv.aus.startsWith("time,Druck  vorne 1 [hPa]\r\n")) << csv.aus.toStdString();
    EXPECT_EQ(csv.aus.count('\n'), 4); // the head and three records
    const QString prn = ordner.filePath("namen.prn");
    // The export with CRLF line ends must not carry the name's own line break or tab either.
    ASSERT_EQ(starten({"export", "--eol", "crlf", pfad, prn}).code, 0);
    QFile f(prn);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("Druck\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("vorne\t")) << text.toStdString();
}

TEST(UmdWerkzeug, InfoNamesAnInvalidTimeBase)
{
    QTemporaryDir ordner;
    ardanis::Datensatz d = ardanis::test::zyklischeDaten({{21, "p"}}, 3, 500, [](int, int32_t) { return 1.0; });
    // -400 is stored as is; info still reads the file and names the cycle with its invalid base
    // instead of failing.
    d.FileTimebase = -400;
    const QString pfad = ordner.filePath("basis.umd");
    ASSERT_EQ(ardanis::umdSchreiben(pfad, d, QString(), ardanis::UmdOptionen {}), 0);
    const Lauf l = starten({"info", pfad});
    EXPECT_EQ(l.code, 0) << l.fehler.toStdString();
    EXPECT_TRUE(l.aus.contains("every 500 in an invalid time base -400)")) << l.aus.toStdString();
}

TEST(UmdWerkzeug, TimesThatAreNoTimesAreSaid)
{
    QTemporaryDir ordner;
    // A time-stamped file with a NaN, an infinite and a year-1 stamp, and a
    // cyclic one whose start is no number.
    ardanis::Datensatz zeiten = ardanis::test::zyklischeDaten({{21, "p"}}, 5, 1000, [](int, int32_t i) { return 1.0 + i; });
    // Made time-stamped so each record keeps its own stamp; records 1 to 3 then get NaN, infinity
    // and the year-1 value, three bad times.
    zeiten.Zyklisch = false;
    zeiten.Zeit[1] = std::nan("");
    zeiten.Zeit[2] = std::numeric_limits<double>::infinity();
    zeiten.Zeit[3] = -693594.0;
    // Four cyclic records from a NaN start, so every computed time is invalid.
    ardanis::Datensatz start = ardanis::test::zyklischeDaten({{21, "p"}}, 4, 1000, [](int, int32_t) { return 2.0; });
    start.pDaten_SZ_Startzeit = std::nan("");
    const QString a = ordner.filePath("zeiten.umd"), b = ordner.filePath("start.umd");
    ASSERT_EQ(ardanis::umdSchreiben(a, zeiten, QString(), ardanis::UmdOptionen {}), 0);
    ASSERT_EQ(ardanis::umdSchreiben(b, start, QString(), ardanis::UmdOptionen {}), 0);
    // The warning counts 3 records for the first file and 4 for the second.
    for (const auto& [datei, n] : {std::pair(a, 3), std::pair(b, 4)}) {
        const QByteArray warnung = QByteArray::number(n) + " records have no valid time";
        // Reading, listing and tables do their job and say it.
        for (const QStringList& arg : {QStringList {"info", datei}, QStringList {"csv", datei},
                                       QStringList {"report", datei, ordner.filePath("t.pdf")}}) {
            // Reading, CSV and table reports succeed with 0 but still print the warning.
            const Lauf l = starten(arg);
            EXPECT_EQ(l.code, 0) << arg.join(' ').toStdString() << l.fehler.toStdString();
            EXPECT_TRUE(l.fehler.contains(warnung)) << arg.join(' ').toStdString() << l.fehler.toStdString();
        }
        // Curves cannot place such points.
        for (const QStringList& arg : {QStringList {"plot", datei, ordner.filePath("t.png")},
                                       QStringList {"report", "--diagram", datei, ordner.filePath("d.pdf")}}) {
            // Plots and diagram reports fail with 1 and give the same count.
            const Lauf l = starten(arg);
            EXPECT_EQ(l.code, 1) << arg.join(' ').toStdString();
            EXPECT_TRUE(l.fehler.contains(warnung)) << l.fehler.toStdString();
        }
    }
}

namespace {
// A hostile file: the good file with `bytes` written at `offset` of its
// header or data (offsets of the format).
struct Verfaelschung {
    // Name of the case, used for its file name and in failure output.
    const char* name;
    int offset;
    QByteArray bytes;
};
using ardanis::test::rohBytes;
} // namespace

TEST(UmdWerkzeug, HostileFilesEndInZeroOrOneAndNeverInASignal)
{
    QTemporaryDir ordner;
    QFile gut(kGut);
    ASSERT_TRUE(gut.open(QIODevice::ReadOnly));
    const QByteArray vorlage = gut.readAll();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Each case writes one header or data field of the good file with a value outside its
    // meaningful range; the last cuts the file short.
    const Verfaelschung faelle[] = {
        {"timebase_negative", 46, rohBytes<int32_t>(-400)},   {"timebase_huge", 46, rohBytes<int32_t>(INT32_MAX)},
        {"comment_before", 99, rohBytes<int32_t>(-5)},        {"comment_huge", 99, rohBytes<int32_t>(INT32_MAX)},
        {"comment_length", 103, rohBytes<int32_t>(-1)},       {"device_channels_0", 999, rohBytes<int32_t>(0)},
        {"device_channels_neg", 999, rohBytes<int32_t>(-1)},  {"device_channels_31", 999, rohBytes<int32_t>(31)},
        {"decimals_neg", 1099 + 8, rohBytes<int32_t>(-1)},    {"decimals_100", 1099 + 8, rohBytes<int32_t>(100)},
        {"range_nan", 1099 + 12, rohBytes<double>(nan)},      {"range_inf", 1099 + 20, rohBytes<double>(-inf)},
        {"channels_0", 1999, rohBytes<int16_t>(0)},           {"channels_neg", 1999, rohBytes<int16_t>(-1)},
        {"channels_max", 1999, rohBytes<int16_t>(32767)},     {"records_neg", 2003, rohBytes<int32_t>(-1)},
        {"records_max", 2003, rohBytes<int32_t>(INT32_MAX)},  {"not_cyclic", 2007, rohBytes<int16_t>(0)},
        {"cycle_0", 2011, rohBytes<int32_t>(0)},              {"cycle_neg", 2011, rohBytes<int32_t>(-1)},
        {"cycle_max", 2011, rohBytes<int32_t>(INT32_MAX)},    {"unit_code", 2099, rohBytes<int32_t>(INT32_MIN)},
        {"name_control", 2103, QByteArray("\r\n\t\x01\x7f\"", 6)},
        {"start_nan", 3999, rohBytes<double>(nan)},           {"start_inf", 3999, rohBytes<double>(inf)},
        {"start_year_1", 3999, rohBytes<double>(-693594.0)},  {"start_huge", 3999, rohBytes<double>(1e300)},
        {"value_nan", 4007, rohBytes<double>(nan)},           {"value_inf", 4015, rohBytes<double>(-inf)},
        {"value_huge", 4023, rohBytes<double>(1e308)},        {"truncated", -1, {}},
    };
    for (const Verfaelschung& f : faelle) {
        QByteArray inhalt = vorlage;
        // An offset of -1 marks the cut case: the header plus 20 bytes, two and a half 8-byte
        // values.
        if (f.offset < 0)
            inhalt.truncate(4007 + 20);
        else
            inhalt.replace(f.offset, f.bytes.size(), f.bytes);
        const QString pfad = ordner.filePath(QString::fromLatin1(f.name) + ".umd");
        QFile d(pfad);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(inhalt);
        d.close();
        const QString aus = ordner.filePath("aus");
        for (const QStringList& arg : {QStringList {"info", pfad}, QStringList {"csv", pfad, aus + ".csv"},
                                       QStringList {"export", pfad, aus + ".prn"}, QStringList {"plot", pfad, aus + ".png"},
                                       QStringList {"report", pfad, aus + ".pdf"},
                                       QStringList {"report", "--diagram", pfad, aus + "-d.pdf"}}) {
            const Lauf l = starten(arg);
            // Six commands per case. Anything but 0 or 1 fails, including the -2 of a crash.
            EXPECT_TRUE(l.code == 0 || l.code == 1) << f.name << ' ' << arg.first().toStdString() << " ended with "
                                                    << l.code << ": " << l.fehler.toStdString();
        }
    }
}

TEST(UmdWerkzeug, ARecordingThatNeverEndedReadsWithItsWholeRecords)
{
    // The header a recording starts with (count 0, no comment), its start
    // time, three whole records of two channels and a cut fourth.
    QTemporaryDir ordner;
    // A cyclic header with two channels, no records and cycle 10; aufnahmeAnfang writes the start
    // time into it.
    ardanis::Datensatz geraet = ardanis::test::zyklischeDaten({{21, "p"}, {21, "q"}}, 0, 10, [](int, int32_t) { return 0.0; });
    const double start = 46000.25;
    QByteArray inhalt = ardanis::test::aufnahmeAnfang(geraet, start);
    for (int i = 0; i < 3; ++i)
        inhalt += rohBytes(1000.0 + i) + rohBytes(2000.0 + i);
    // Five bytes of a fourth record, less than one value, so only three whole records count.
    inhalt += rohBytes(1003.0).left(5);
    const QString pfad = ordner.filePath("laufend.umd");
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    f.close();

    ardanis::Datensatz d;
    const ardanis::UmdLesen r = ardanis::umdLesen(pfad, d, ardanis::UmdOptionen {});
    ASSERT_EQ(r.ergebnis, ardanis::UmdLesen::Ergebnis::Gelesen);
    // The reader flags the file as a recording that never ended.
    EXPECT_TRUE(r.unterbrocheneAufnahme);
    ASSERT_EQ(d.Datensaetze, 3);
    EXPECT_EQ(d.Werte[1][2], 2002.0);
    // Record 2 lies two cycles of 10 ms after the start.
    EXPECT_NEAR((d.Zeit[2] - start) * 86400, 0.02, 1e-6);

    const Lauf l = starten({"info", pfad});
    EXPECT_EQ(l.code, 0) << l.fehler.toStdString();
    // info states the interruption and the number of whole records.
    EXPECT_TRUE(l.aus.contains("interrupted recording: 3 whole records")) << l.aus.toStdString();
    // A finished file is not one, even with an empty comment.
    ASSERT_EQ(ardanis::umdSchreiben(ordner.filePath("fertig.umd"), d, QString(), ardanis::UmdOptionen {}), 0);
    // Rewritten with an empty comment, the same data is a finished file and no longer flagged.
    EXPECT_FALSE(ardanis::umdLesen(ordner.filePath("fertig.umd"), d, ardanis::UmdOptionen {}).unterbrocheneAufnahme);

    // recover writes it as a finished file, never onto the recording.
    const QString aus = ordner.filePath("gerettet.umd");
    // recover writes the three whole records as a finished file under the new name.
    const Lauf rec = starten({"recover", pfad, aus});
    EXPECT_EQ(rec.code, 0) << rec.fehler.toStdString();
    EXPECT_TRUE(rec.aus.contains(": 3 records (interrupted recording)")) << rec.aus.toStdString();
    ardanis::Datensatz g;
    const ardanis::UmdLesen rg = ardanis::umdLesen(aus, g, ardanis::UmdOptionen {});
    ASSERT_EQ(rg.ergebnis, ardanis::UmdLesen::Ergebnis::Gelesen);
    EXPECT_FALSE(rg.unterbrocheneAufnahme);
    ASSERT_EQ(g.Datensaetze, 3);
    EXPECT_EQ(g.Werte[0][0], 1000.0);
    EXPECT_EQ(g.Werte[1][2], 2002.0);
    EXPECT_NEAR((g.Zeit[2] - start) * 86400, 0.02, 1e-6);
    // Recovering onto the recording, by its own path or as ./laufend.umd, is refused with 1 and a
    // message.
    for (const QString& ziel : {pfad, ordner.filePath("./laufend.umd")}) {
        const Lauf selbst = starten({"recover", pfad, ziel});
        EXPECT_EQ(selbst.code, 1);
        EXPECT_FALSE(selbst.fehler.isEmpty());
    }
    QFile nachher(pfad);
    ASSERT_TRUE(nachher.open(QIODevice::ReadOnly));
    // The recording keeps every byte, the cut fourth record included.
    EXPECT_EQ(nachher.readAll(), inhalt);
    // recover needs a target, so without one it is a usage error with code 2.
    EXPECT_EQ(starten({"recover", pfad}).code, 2);
}
