// HDF5 export through ardanis-umd, read back with h5py: every value, marker
// and attribute, and times in UTC that neither jump nor repeat when the
// recording crosses a clock change (TZ=Europe/Berlin, both changes).

#include "Datensatz.h"
#include "Datum.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ardanis;

namespace {

// A local wall-clock date without asking any time zone.
double wand(const QDate& tag, const QTime& zeit)
{
    // The day number and the time fraction are added with no offset, so the value is local
    // wall-clock time; turning it into UTC is left to the export.
    return datumAusDatum(tag) + zeitAusUhrzeit(zeit);
}

// Everything h5py finds in the file, as JSON (NaN as null).
const char* const kLeser = R"py(
import h5py, json, math, sys
def wert(x):
    if hasattr(x, 'item'):
        x = x.item()
    if isinstance(x, bytes):
        x = x.decode()
    if isinstance(x, float) and math.isnan(x):
        return None
    return x
f = h5py.File(sys.argv[1], 'r')
aus = {'attrs': {k: wert(v) for k, v in f.attrs.items()}, 'sets': {}}
for name, ds in f.items():
    aus['sets'][name] = {'dtype': str(ds.dtype), 'compression': ds.compression,
                         'chunked': ds.chunks is not None,
                         'values': [wert(x) for x in ds[()].tolist()],
                         'attrs': {k: wert(v) for k, v in ds.attrs.items()}}
print(json.dumps(aus))
)py";

// The code stays -1 until the tool has run. fehler collects the error output of the tool and of
// the Python reader, and datei stays empty when the export failed.
struct Export {
    int code = -1;
    QString fehler;
    QJsonObject datei;
};

// Runs ardanis-umd with TZ=Europe/Berlin, so local times resolve in that zone. Extra options in
// `mehr` go between "export" and the two paths. The written file is read back with kLeser through
// python3.
Export exportieren(const QString& umd, const QString& ziel, const QStringList& mehr = {})
{
    Export e;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ardanis-umd"),
            QStringList {QStringLiteral("export")} + mehr + QStringList {umd, ziel});
    p.waitForFinished(60000);
    e.code = p.exitCode();
    e.fehler = QString::fromUtf8(p.readAllStandardError());
    // A failed export returns before the reader runs, so tests of exit codes get an empty datei.
    if (e.code != 0)
        return e;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kLeser), ziel});
    py.waitForFinished(60000);
    e.fehler += QString::fromUtf8(py.readAllStandardError());
    e.datei = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    return e;
}

// Builds n cyclic records from 12:00 local on `tag`, one every 600000 ms. Channel 1 holds 1013.2 +
// 0.1·i, except records 5 and 7, which hold the markers 100000013.0 and 100000020.0; channel 2
// holds -0.125·i. n must be at least 1, because the stop time is read from record n-1.
Datensatz zyklisch(const QDate& tag, int32_t n)
{
    Datensatz d;
    d.FileTimebase = 3;
    d.Zyklisch = true;
    d.pDaten_Zykluszeit = 600000; // 10 minutes
    d.LoggerTypCode = 0x38001234;
    d.pDaten_SZ_Startzeit = wand(tag, QTime(12, 0));
    d.datenKanaele.push_back({21, QStringLiteral("hPa"), QStringLiteral("1: Pressure"), QStringLiteral("0.0")});
    d.datenKanaele.push_back({31, QStringLiteral("°C"), QStringLiteral("2: Temperatur Öl"), QStringLiteral("0.000")});
    d.Datensaetze = n;
    d.Zeit.resize(std::size_t(n));
    d.Werte.assign(2, Werteliste(std::size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        // With time base 3 a cycle count is taken in milliseconds, so record 6 lies 6 × 600000 ms
        // after 12:00, at 13:00.
        d.Zeit[std::size_t(i)] = zyklischerZeitstempel(d.pDaten_SZ_Startzeit, d.pDaten_Zykluszeit, 3, i);
        d.Werte[0][std::size_t(i)] = i == 5 ? 100000013.0 : i == 7 ? 100000020.0 : 1013.2 + 0.1 * i;
        d.Werte[1][std::size_t(i)] = -0.125 * i;
    }
    d.Stoppzeit = d.Zeit[std::size_t(n - 1)];
    return d;
}

} // namespace

TEST(HdfExport, EveryValueMarkerAndAttributeComesBackAndTimesDoNotJumpAtAClockChange)
{
    QTemporaryDir ordner;
    const struct {
        QDate tag;
        // Berlin is UTC+1 on 28 March and UTC+2 on 24 October, the days before the two changes, so
        // 12:00 local is 11:00 and 10:00 UTC.
        qint64 startUtc; // 12:00 local in UTC
    } faelle[] = {
        {QDate(2026, 3, 28), QDateTime(QDate(2026, 3, 28), QTime(11, 0), QTimeZone::utc()).toSecsSinceEpoch()},
        {QDate(2026, 10, 24), QDateTime(QDate(2026, 10, 24), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch()},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.tag.toString(Qt::ISODate).toStdString());
        const QString umd = ordner.filePath(QStringLiteral("c.umd")), h5 = ordner.filePath(QStringLiteral("c.h5"));
        // The two-line comment with umlauts is expected back unchanged in the file's comment
        // attribute.
        ASSERT_EQ(umdSchreiben(umd, zyklisch(fall.tag, 300), QStringLiteral("Leck 7\nÄÖÜ"), UmdOptionen {}), 0);
        // 50 hours over the night of the change; the values as the file
        // gives them (rounded to six places).
        Datensatz d;
        // The reference values come from the data read back, not from zyklisch, so they already
        // carry the file's rounding.
        ASSERT_EQ(umdLesen(umd, d, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
        const Export e = exportieren(umd, h5);
        ASSERT_EQ(e.code, 0) << e.fehler.toStdString();
        const QJsonObject sets = e.datei.value(QStringLiteral("sets")).toObject();
        const QJsonObject zeit = sets.value(QStringLiteral("time")).toObject();
        EXPECT_EQ(zeit.value(QStringLiteral("dtype")).toString(), QStringLiteral("float64"));
        const QJsonArray t = zeit.value(QStringLiteral("values")).toArray();
        ASSERT_EQ(t.size(), 300) << e.fehler.toStdString();
        int falsch = 0;
        // Counts the records off the steady 600 s step; a skipped or repeated hour at the change
        // would put every record after it 3600 s off.
        for (int i = 0; i < 300; ++i)
            falsch += t[i].toDouble() != double(fall.startUtc + 600 * i);
        EXPECT_EQ(falsch, 0) << "first " << qint64(t[0].toDouble()) << " expected " << fall.startUtc;

        const QJsonObject k1 = sets.value(QStringLiteral("channel_1")).toObject();
        const QJsonObject k2 = sets.value(QStringLiteral("channel_2")).toObject();
        const QJsonObject m1 = sets.value(QStringLiteral("marker_1")).toObject();
        EXPECT_EQ(k1.value(QStringLiteral("compression")).toString(), QStringLiteral("gzip"));
        EXPECT_TRUE(k1.value(QStringLiteral("chunked")).toBool());
        for (int i = 0; i < 300; ++i) {
            const double w = d.Werte[0][std::size_t(i)];
            // At records 5 and 7, channel_1 holds NaN (null after the reader) and marker_1 holds
            // the raw marker value; everywhere else marker_1 is 0. Channel 2 has no markers.
            if (i == 5 || i == 7) {
                EXPECT_TRUE(k1.value(QStringLiteral("values")).toArray()[i].isNull()) << i;
                EXPECT_EQ(m1.value(QStringLiteral("values")).toArray()[i].toDouble(), w) << i;
            } else {
                EXPECT_EQ(k1.value(QStringLiteral("values")).toArray()[i].toDouble(), w) << i;
                EXPECT_EQ(m1.value(QStringLiteral("values")).toArray()[i].toInt(), 0) << i;
            }
            EXPECT_EQ(k2.value(QStringLiteral("values")).toArray()[i].toDouble(), d.Werte[1][std::size_t(i)]) << i;
        }
        EXPECT_EQ(m1.value(QStringLiteral("dtype")).toString(), QStringLiteral("int64"));
        // The marker count is 2, for records 5 and 7.
        EXPECT_EQ(m1.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("count")).toInt(), 2);
        const QJsonObject a2 = k2.value(QStringLiteral("attrs")).toObject();
        EXPECT_EQ(a2.value(QStringLiteral("kind")).toString(), QStringLiteral("2: Temperatur Öl"));
        // Three decimals match channel 2's format "0.000", and its markers attribute names the
        // dataset "marker_2".
        EXPECT_EQ(a2.value(QStringLiteral("decimals")).toInt(), 3);
        EXPECT_EQ(a2.value(QStringLiteral("markers")).toString(), QStringLiteral("marker_2"));
        EXPECT_EQ(k1.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("unit")).toString(), QStringLiteral("hPa"));

        const QJsonObject a = e.datei.value(QStringLiteral("attrs")).toObject();
        // The serial number is LoggerTypCode 0x38001234 written as its hex digits.
        EXPECT_EQ(a.value(QStringLiteral("serial_number")).toString(), QStringLiteral("38001234"));
        EXPECT_EQ(a.value(QStringLiteral("adapter")).toString(), QStringLiteral("TAVRO-P USB pressure adapter"));
        EXPECT_EQ(a.value(QStringLiteral("cycle_time_ms")).toDouble(), 600000.0);
        EXPECT_EQ(a.value(QStringLiteral("records_kind")).toString(), QStringLiteral("cyclic"));
        EXPECT_EQ(a.value(QStringLiteral("records")).toInt(), 300);
        EXPECT_EQ(a.value(QStringLiteral("comment")).toString(), QStringLiteral("Leck 7\nÄÖÜ"));
        // The start time is local with the offset in force at 12:00 that day: +01:00 before the
        // March change and +02:00 before the October one.
        EXPECT_EQ(a.value(QStringLiteral("start_time")).toString(),
                  fall.tag.toString(Qt::ISODate) + (fall.tag.month() == 3 ? QStringLiteral("T12:00:00.000+01:00") : QStringLiteral("T12:00:00.000+02:00")));
        EXPECT_EQ(a.value(QStringLiteral("source")).toString(), QDir(ordner.path()).absoluteFilePath(QStringLiteral("c.umd")));
        EXPECT_TRUE(a.value(QStringLiteral("program")).toString().startsWith(QStringLiteral("Ardanis 300 ")));
    }

    // Timed records: each wall-clock time in its own offset; a record
    // without a valid time is NaN. --format picks HDF5 whatever the name.
    Datensatz z = zyklisch(QDate(2026, 7, 1), 3);
    // Without Zyklisch and with cycle time 0, each record carries its own local time. 12:00:00.250
    // in July (UTC+2) becomes 10:00:00.25 UTC, 08:00 in December (UTC+1) becomes 07:00 UTC, and
    // the NaN time comes back as null.
    z.Zyklisch = false;
    z.pDaten_Zykluszeit = 0;
    z.Zeit[0] = wand(QDate(2026, 7, 1), QTime(12, 0, 0, 250));
    z.Zeit[1] = wand(QDate(2026, 12, 1), QTime(8, 0));
    z.Zeit[2] = std::nan("");
    z.pDaten_SZ_Startzeit = z.Zeit[0];
    const QString umd = ordner.filePath(QStringLiteral("t.umd")), ziel = ordner.filePath(QStringLiteral("t.out"));
    ASSERT_EQ(umdSchreiben(umd, z, QString(), UmdOptionen {}), 0);
    const Export e = exportieren(umd, ziel, {QStringLiteral("--format"), QStringLiteral("hdf5")});
    ASSERT_EQ(e.code, 0) << e.fehler.toStdString();
    const QJsonArray t = e.datei.value(QStringLiteral("sets")).toObject().value(QStringLiteral("time")).toObject().value(QStringLiteral("values")).toArray();
    ASSERT_EQ(t.size(), 3) << e.fehler.toStdString();
    EXPECT_EQ(t[0].toDouble(), double(QDateTime(QDate(2026, 7, 1), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch()) + 0.25);
    EXPECT_EQ(t[1].toDouble(), double(QDateTime(QDate(2026, 12, 1), QTime(7, 0), QTimeZone::utc()).toSecsSinceEpoch()));
    EXPECT_TRUE(t[2].isNull());
    const QJsonObject a = e.datei.value(QStringLiteral("attrs")).toObject();
    EXPECT_EQ(a.value(QStringLiteral("records_kind")).toString(), QStringLiteral("timed"));
    // Timed records have no cycle time, so cycle_time_ms is expected as null.
    EXPECT_TRUE(a.value(QStringLiteral("cycle_time_ms")).isNull());
}

TEST(HdfExport, ATimeRangeAndChosenChannelsApplyToEveryFormat)
{
    QTemporaryDir ordner;
    const QString umd = ordner.filePath(QStringLiteral("c.umd"));
    Datensatz geschrieben = zyklisch(QDate(2026, 3, 28), 300);
    // The second device channel's limits, -50 and 150, must reach the text export's channel line
    // below.
    geschrieben.geraeteKanaele = {{21, 40, 1, 0, 2000, {}, {}}, {31, 41, 3, -50, 150, {}, {}}};
    ASSERT_EQ(umdSchreiben(umd, geschrieben, QString(), UmdOptionen {}), 0);
    Datensatz d;
    ASSERT_EQ(umdLesen(umd, d, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
    // 10 minutes a record from 12:00: records 7..19 (from 1) lie from 13:00 to 15:00.
    const QStringList auswahl {QStringLiteral("--from"), QStringLiteral("2026-03-28T13:00:00"), QStringLiteral("--to"),
                               QStringLiteral("2026-03-28T15:00:00"), QStringLiteral("--channels"), QStringLiteral("2")};
    const Export e = exportieren(umd, ordner.filePath(QStringLiteral("teil.h5")), auswahl);
    ASSERT_EQ(e.code, 0) << e.fehler.toStdString();
    const QJsonObject sets = e.datei.value(QStringLiteral("sets")).toObject();
    // With --channels 2 only the second channel is written; it is named channel_1 and keeps its
    // kind "2: Temperatur Öl".
    EXPECT_FALSE(sets.contains(QStringLiteral("channel_2")));
    const QJsonArray werte = sets.value(QStringLiteral("channel_1")).toObject().value(QStringLiteral("values")).toArray();
    const QJsonArray t = sets.value(QStringLiteral("time")).toObject().value(QStringLiteral("values")).toArray();
    ASSERT_EQ(werte.size(), 13);
    ASSERT_EQ(t.size(), 13);
    const double start = double(QDateTime(QDate(2026, 3, 28), QTime(11, 0), QTimeZone::utc()).toSecsSinceEpoch());
    for (int j = 0; j < 13; ++j) {
        // Output record j is stored record 6+j. For j = 0 the time is 11:00 UTC + 3600 s, which is
        // 13:00 local.
        EXPECT_EQ(werte[j].toDouble(), d.Werte[1][std::size_t(6 + j)]) << j;
        EXPECT_EQ(t[j].toDouble(), start + 600.0 * (6 + j)) << j;
    }
    EXPECT_EQ(sets.value(QStringLiteral("channel_1")).toObject().value(QStringLiteral("attrs")).toObject().value(QStringLiteral("kind")).toString(),
              QStringLiteral("2: Temperatur Öl"));
    EXPECT_EQ(e.datei.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("records")).toInt(), 13);

    // The text export: the same records and channel, one line each.
    QProcess p;
    // Runs the tool again with the same QProcess, one run after the other, and splits the text
    // file at each '\r'.
    const auto zeilen = [&](const QStringList& mehr, const QString& ziel) {
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ardanis-umd"),
                QStringList {QStringLiteral("export")} + mehr + QStringList {umd, ziel});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile f(ziel);
        return f.open(QIODevice::ReadOnly) ? f.readAll().split('\r') : QList<QByteArray> {};
    };
    const QList<QByteArray> ganz = zeilen({}, ordner.filePath(QStringLiteral("ganz.prn")));
    const QList<QByteArray> teil = zeilen(auswahl, ordner.filePath(QStringLiteral("teil.prn")));
    ASSERT_GT(ganz.size(), 300);
    // One device channel line and 287 records less, one value column (the
    // second channel's range); the first record is the 7th.
    EXPECT_EQ(ganz.size() - teil.size(), 1 + 287);
    EXPECT_TRUE(teil.join('\r').contains("-50.000...150.000")) << teil.join('\r').left(300).toStdString();
    const qsizetype kopf = teil.indexOf(QByteArray("\"Data\""));
    ASSERT_GT(kopf, 0);
    EXPECT_TRUE(teil[kopf + 1].endsWith("\"Value 1\"")) << teil[kopf + 1].toStdString();
    const qsizetype kopfGanz = ganz.indexOf(QByteArray("\"Data\""));
    ASSERT_GT(kopfGanz, 0);
    // The full file's 7th record lies 8 lines below "Data", after the column names and records 1
    // to 6. Its date, time and Value 2 fields must match the partial file's first record; the nr
    // column is left out because it differs, 7 against 1.
    EXPECT_EQ(teil[kopf + 2].split('\t').mid(1), QList<QByteArray>(ganz[kopfGanz + 8].split('\t').mid(1, 2)) << ganz[kopfGanz + 8].split('\t').value(4))
        << teil[kopf + 2].toStdString();

    // A channel or a time that is not there: exit 1, nothing written.
    EXPECT_EQ(exportieren(umd, ordner.filePath(QStringLiteral("x.h5")), {QStringLiteral("--channels"), QStringLiteral("3")}).code, 1);
    EXPECT_EQ(exportieren(umd, ordner.filePath(QStringLiteral("x.h5")), {QStringLiteral("--from"), QStringLiteral("2027-01-01T00:00:00")}).code, 1);
    EXPECT_FALSE(QFile::exists(ordner.filePath(QStringLiteral("x.h5"))));
}
