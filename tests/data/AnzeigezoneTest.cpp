// Times shown in UTC or a named zone: records made in Europe/Berlin over
// both clock changes show neither a jump nor a repeated hour, in memory and
// in what ardanis-umd exports; local time stays exactly as recorded.

#include "Anzeigezone.h"
#include "Datensatz.h"
#include "Datum.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace ardanis;

namespace {

// Day number of a wall-clock date and time with no zone applied.
double wand(const QDate& tag, const QTime& zeit)
{
    return datumAusDatum(tag) + zeitAusUhrzeit(zeit);
}

// The process in Europe/Berlin for the test's length.
class InBerlin {
public:
    // Saves TZ and whether it was set, then switches the process to Berlin; tzset makes the C
    // library reread TZ.
    InBerlin() : alt_(qgetenv("TZ")), hatte_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Europe/Berlin");
        ::tzset();
    }
    // Restores the earlier TZ, or removes it if there was none, so later tests see the zone they
    // started with.
    ~InBerlin()
    {
        if (hatte_)
            qputenv("TZ", alt_);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray alt_;
    bool hatte_;
};

// Ten-minute records from noon local time, 50 hours over a night of change.
Datensatz zyklisch(const QDate& tag, int32_t n)
{
    Datensatz d;
    d.FileTimebase = 3;
    d.Zyklisch = true;
    // 600000 ms is ten minutes, so 300 records cover 50 hours from noon, through the night of the
    // clock change.
    d.pDaten_Zykluszeit = 600000;
    d.LoggerTypCode = 0x38001234;
    d.pDaten_SZ_Startzeit = wand(tag, QTime(12, 0));
    d.datenKanaele.push_back({21, QStringLiteral("hPa"), QStringLiteral("1: Pressure"), QStringLiteral("0.0")});
    d.geraeteKanaele = {{21, 40, 1, 0, 2000, {}, {}}};
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(1, Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        // Timestamps come from the start time and the index, so the records keep a steady
        // ten-minute rhythm across the change.
        d.Zeit[std::size_t(i)] = zyklischerZeitstempel(d.pDaten_SZ_Startzeit, d.pDaten_Zykluszeit, 3, i);
        d.Werte[0][std::size_t(i)] = 1000.0 + i;
    }
    d.Stoppzeit = d.Zeit[std::size_t(n - 1)];
    return d;
}

struct Fall {
    QDate tag;
    QDateTime startUtc; // noon local
};
// Noon local time is 11:00 UTC on 28 March 2026 in winter time and 10:00 UTC on 24 October 2026 in
// summer time; the following nights are those of the changes.
const Fall kFaelle[] = {
    {QDate(2026, 3, 28), QDateTime(QDate(2026, 3, 28), QTime(11, 0), QTimeZone::utc())},
    {QDate(2026, 10, 24), QDateTime(QDate(2026, 10, 24), QTime(10, 0), QTimeZone::utc())},
};

struct Lauf {
    int code = -1;
    QByteArray aus, fehler;
};

// Runs ardanis-umd from the test binary's folder with TZ set to Berlin, waiting up to a minute,
// and returns the exit code with both output streams.
Lauf umd(const QStringList& argumente)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ardanis-umd"), argumente);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

TEST(Anzeigezone, RecordsMadeInBerlinShowNeitherJumpNorRepeatInUtcOrANamedZone)
{
    InBerlin berlin;
    // Guards that the TZ change took effect: July noon in Berlin must be 7200 s ahead of UTC.
    ASSERT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200) << "TZ not in effect";
    const Anzeigezone zonen[] = {Anzeigezone::utc(), Anzeigezone::benannt("America/New_York"), Anzeigezone::benannt("Asia/Kolkata")};
    for (const Fall& f : kFaelle)
        for (const Anzeigezone& z : zonen) {
            SCOPED_TRACE(f.tag.toString(Qt::ISODate).toStdString() + " " + z.name().toStdString());
            const Datensatz d = zyklisch(f.tag, 300);
            const Anzeigeuhr uhr = Anzeigeuhr::fuer(d, true, z);
            // A zone other than local must change the recorded times.
            ASSERT_FALSE(uhr.unveraendert());
            int falsch = 0;
            QString erster;
            for (int i = 0; i < 300; ++i) {
                const double t = uhr(d.Zeit[std::size_t(i)]);
                // Expected time: the UTC start plus 600 s per record, converted into the display
                // zone; date and time must both match exactly.
                const QDateTime soll = f.startUtc.addSecs(600 * i).toTimeZone(z.zone());
                if (tagAusDatum(t) != soll.date() || uhrzeitAusDatum(t) != soll.time()) {
                    // Only the first mismatch is put into the message; the rest are just counted.
                    if (!falsch)
                        erster = QStringLiteral("record %1: %2 %3, expected %4").arg(i).arg(tagAusDatum(t).toString(Qt::ISODate),
                                    uhrzeitAusDatum(t).toString(Qt::ISODateWithMs), soll.toString(Qt::ISODateWithMs));
                    ++falsch;
                }
            }
            EXPECT_EQ(falsch, 0) << erster.toStdString();
        }

    // Local time is the recording's own clock, untouched.
    const Datensatz d = zyklisch(QDate(2026, 3, 28), 300);
    const Anzeigeuhr lokal = Anzeigeuhr::fuer(d, true, Anzeigezone());
    // The default zone is local, which leaves the times exactly as recorded; every 37th record is
    // checked.
    EXPECT_TRUE(lokal.unveraendert());
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(lokal(d.Zeit[std::size_t(i)]), d.Zeit[std::size_t(i)]);

    // Timed records: each wall-clock time in the offset it had.
    const Anzeigeuhr jeDatum(UtcUhr::jeDatum(), Anzeigezone::utc());
    // 01:30 on 25 October is still summer time (+2), so it is 23:30 UTC on the 24th; 03:30 is
    // winter time (+1), so it is 02:30 UTC.
    const double sommer = jeDatum(wand(QDate(2026, 10, 25), QTime(1, 30)));
    const double winter = jeDatum(wand(QDate(2026, 10, 25), QTime(3, 30)));
    EXPECT_EQ(tagAusDatum(sommer), QDate(2026, 10, 24));
    EXPECT_EQ(uhrzeitAusDatum(sommer), QTime(23, 30));
    EXPECT_EQ(uhrzeitAusDatum(winter), QTime(2, 30));
}

TEST(Anzeigezone, SettingsTextNamesTheZoneAndRefusesUnknownOnes)
{
    const struct {
        const char* text;
        Anzeigezone::Art art;
        bool gueltig;
        const char* zurueck;
    } faelle[] = {
        {"local", Anzeigezone::Art::Lokal, true, "local"},
        {"", Anzeigezone::Art::Lokal, true, "local"},
        {"utc", Anzeigezone::Art::Utc, true, "UTC"},
        {" Europe/Berlin ", Anzeigezone::Art::Benannt, true, "Europe/Berlin"},
        {"Mars/Olympus", Anzeigezone::Art::Lokal, false, "local"},
        {"../../etc/passwd", Anzeigezone::Art::Lokal, false, "local"},
    };
    for (const auto& f : faelle) {
        // ok starts as the opposite of the expected result, so the check proves ausText set it.
        bool ok = !f.gueltig;
        const Anzeigezone z = Anzeigezone::ausText(QString::fromUtf8(f.text), &ok);
        EXPECT_EQ(z.art(), f.art) << f.text;
        EXPECT_EQ(ok, f.gueltig) << f.text;
        EXPECT_EQ(z.text(), QString::fromUtf8(f.zurueck)) << f.text;
    }
}

TEST(Anzeigezone, TheToolsExportsAndCsvFollowZoneAndSayWhichItIs)
{
    QTemporaryDir ordner;
    for (const Fall& f : kFaelle) {
        SCOPED_TRACE(f.tag.toString(Qt::ISODate).toStdString());
        const QString datei = ordner.filePath(QStringLiteral("z.umd"));
        // Writes the records to a .umd file; 0 is success.
        ASSERT_EQ(umdSchreiben(datei, zyklisch(f.tag, 300), QString(), UmdOptionen {}), 0);

        // Text export in UTC: a header line names the zone; the time column
        // steps by ten minutes through the night of the change.
        const QString prn = ordner.filePath(QStringLiteral("z.prn"));
        Lauf l = umd({QStringLiteral("export"), QStringLiteral("--zone"), QStringLiteral("UTC"), QStringLiteral("--eol"),
                      QStringLiteral("lf"), QStringLiteral("--decimal"), QStringLiteral("point"), QStringLiteral("--date"),
                      QStringLiteral("number"), datei, prn});
        ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
        QFile t(prn);
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        const QList<QByteArray> zeilen = t.readAll().split('\n');
        t.close();
        EXPECT_TRUE(zeilen.contains("\"Time zone: UTC\"")) << zeilen.mid(0, 4).join('|').toStdString();
        QList<double> zeiten;
        for (const QByteArray& z : zeilen) {
            const QList<QByteArray> felder = z.split('\t');
            // Data rows have three tab-separated fields with a positive record number first; the
            // second field is the time as a day number.
            if (felder.size() == 3 && felder[0].trimmed().toInt() > 0)
                zeiten << felder[1].trimmed().toDouble();
        }
        ASSERT_EQ(zeiten.size(), 300);
        const double erster = datumAusDatum(f.startUtc.date()) + zeitAusUhrzeit(f.startUtc.time());
        int falsch = 0;
        for (int i = 0; i < 300; ++i)
            falsch += std::abs(zeiten[i] - (erster + i * 600.0 / 86400)) > 1e-6;
        EXPECT_EQ(falsch, 0) << "first " << zeiten[0] << " expected " << erster;

        // --from and --to are read on the same clock, or as instants when
        // they carry an offset: the night of the change, 00:00 to 04:00
        // UTC, is 25 records either way.
        const QString nacht = f.startUtc.addDays(1).date().toString(Qt::ISODate);
        // The first pair is read on the UTC clock; in the second, 01:00+01:00 and 04:00Z are the
        // same instants, 00:00 to 04:00 UTC, which hold 25 records at ten-minute steps with both
        // ends included.
        const QString paare[][2] = {
            {nacht + QStringLiteral("T00:00:00"), nacht + QStringLiteral("T04:00:00")},
            {nacht + QStringLiteral("T01:00:00+01:00"), nacht + QStringLiteral("T04:00:00Z")},
        };
        for (const auto& [von, bis] : paare) {
            SCOPED_TRACE(von.toStdString());
            l = umd({QStringLiteral("export"), QStringLiteral("--zone"), QStringLiteral("UTC"), QStringLiteral("--from"), von,
                     QStringLiteral("--to"), bis, QStringLiteral("--eol"), QStringLiteral("lf"), QStringLiteral("--date"),
                     QStringLiteral("number"), QStringLiteral("--decimal"), QStringLiteral("point"), datei, prn});
            ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
            ASSERT_TRUE(t.open(QIODevice::ReadOnly));
            int imBereich = 0;
            double erste = 0;
            for (const QByteArray& z : t.readAll().split('\n')) {
                const QList<QByteArray> felder = z.split('\t');
                // The post-increment keeps only the first data row's time.
                if (felder.size() == 3 && felder[0].trimmed().toInt() > 0 && !imBereich++)
                    erste = felder[1].trimmed().toDouble();
            }
            t.close();
            EXPECT_EQ(imBereich, 25);
            // The first record in range falls at midnight UTC of the night of the change.
            EXPECT_NEAR(erste, datumAusDatum(f.startUtc.addDays(1).date()), 1e-6);
        }

        // CSV in New York: ISO 8601 with that zone's own offset, which
        // changes a week later than Berlin's in autumn and two weeks earlier
        // in spring.
        l = umd({QStringLiteral("csv"), QStringLiteral("--zone"), QStringLiteral("America/New_York"), datei});
        ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
        const QList<QByteArray> csv = l.aus.split('\n');
        ASSERT_GE(csv.size(), 301);
        const QTimeZone ny("America/New_York");
        for (int i : {0, 90, 299}) {
            const QByteArray soll = f.startUtc.addSecs(600 * i).toTimeZone(ny).toString(Qt::ISODateWithMs).toLatin1();
            EXPECT_TRUE(csv[i + 1].startsWith(soll + ',')) << csv[i + 1].toStdString() << " expected " << soll.toStdString();
        }
    }
    const Lauf l = umd({QStringLiteral("csv"), QStringLiteral("--zone"), QStringLiteral("Mars/Olympus"), QStringLiteral("x.umd")});
    // An unknown zone name ends the tool with exit code 2 and names the zone on standard error.
    EXPECT_EQ(l.code, 2);
    EXPECT_TRUE(l.fehler.contains("Unknown time zone: Mars/Olympus")) << l.fehler.toStdString();
}
