// ardanis-umd record and live against the simulated adapter: the tool runs
// as a process of its own, as a script would start it.

#include "Aufnahmedatei.h"
#include "Datum.h"
#include "Lebhaft.h"
#include "LinkTest.h"
#include "Muster.h"
#include "UmdDatei.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace ardanis::test {
namespace {

class WerkzeugAufnahme : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(ordner.isValid());
    }

    void starten(const QStringList& argumente)
    {
        prozess.setProgram(QCoreApplication::applicationDirPath() + "/ardanis-umd");
        prozess.setArguments(argumente);
        prozess.start();
        ASSERT_TRUE(prozess.waitForStarted());
    }
    // Waits for the end: the exit code, -2 for a crash.
    int warten()
    {
        EXPECT_TRUE(prozess.waitForFinished(60000));
        aus = prozess.readAllStandardOutput();
        fehler = QString::fromUtf8(prozess.readAllStandardError());
        return prozess.exitStatus() == QProcess::NormalExit ? prozess.exitCode() : -2;
    }
    int ausfuehren(const QStringList& argumente)
    {
        starten(argumente);
        return warten();
    }
    // The recording once the tool has received `mindestens` records of it.
    void warteAufSaetze(int mindestens)
    {
        const QString aufnahmen = QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath("ardanis-300/recordings");
        for (int i = 0; i < 300; ++i) {
            for (const QFileInfo& f : QDir(aufnahmen).entryInfoList({"*.tmp"}, QDir::Files))
                if ((f.size() - 4007) / 32 >= mindestens)
                    return;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the recording did not reach " << mindestens << " records";
    }
    QStringList liegengeblieben() const
    {
        return QDir(QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath("ardanis-300/recordings")).entryList(QDir::Files);
    }
    Datensatz lesen(const QString& pfad)
    {
        Datensatz d;
        const UmdLesen r = umdLesen(pfad, d, UmdOptionen {});
        EXPECT_EQ(r.ergebnis, UmdLesen::Ergebnis::Gelesen);
        EXPECT_FALSE(r.unterbrocheneAufnahme);
        return d;
    }

    QTemporaryDir ordner;
    QProcess prozess;
    QByteArray aus;
    QString fehler;
};

TEST_F(WerkzeugAufnahme, ARecordingEndsAsSetUpWithEveryRecordInItsPlace)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler;
    simulatorStarten(o);
    const QString ziel = ordner.filePath("aufnahme.umd");
    ASSERT_EQ(ausfuehren({"record", "--port", "5", "--cycle", "10", "--duration", "2", "--stop-signal", "average", "--json", ziel}), 0)
        << fehler.toStdString();
    // What the start dialog would have sent: 10 ms, start at once, stop
    // after 2 s on the average.
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.parameter(101); }), 10);
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.parameter(102); }), 0);
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.parameter(103); }), 1 * 16 + 1);
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.parameter(108); }), 2);

    const Datensatz d = lesen(ziel);
    EXPECT_EQ(d.Datensaetze, 200);
    EXPECT_EQ(d.pDaten_Zykluszeit, 10);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(abweichungenVomMuster(d, k), 0) << "channel " << k;
    const QJsonObject j = QJsonDocument::fromJson(aus).object();
    EXPECT_EQ(j["records"].toInt(), d.Datensaetze) << aus.toStdString();
    EXPECT_EQ(j["file"].toString(), ziel);
    EXPECT_EQ(j["lost_frames"].toInt(-1), 0);
    EXPECT_TRUE(j["complete"].toBool());
    EXPECT_EQ(j["start"].toString(), dateTimeAusDatum(d.pDaten_SZ_Startzeit).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The recording's own file served and is gone.
    EXPECT_TRUE(liegengeblieben().isEmpty()) << liegengeblieben().join(' ').toStdString();
    // Not a terminal: no progress lines.
    EXPECT_FALSE(fehler.contains("elapsed")) << fehler.toStdString();
}

TEST_F(WerkzeugAufnahme, EveryRecordOfALivelySignalIsInTheFileAtItsIndex)
{
    // Values that jump as measuring lines do, in fast mode (one value a
    // millisecond) and slow mode (four values every 10 ms), in real time on
    // a clean line: every record the adapter sent, each at its index.
    for (const sim::Signal s : {sim::Signal::Rauschen, sim::Signal::Stufen, sim::Signal::Sinus, sim::Signal::Zufall}) {
        for (const int zyklus : {1, 10}) {
            sim.beenden();
            sim::Simulator::Optionen o;
            o.signal = s;
            o.saat = 7;
            simulatorStarten(o);
            const long vorher = sim.gesendeteDatensaetze();
            const long verworfenVorher = sim.verworfeneBytes();
            const QString ziel = ordner.filePath(QStringLiteral("%1-%2.umd").arg(sim::signalName(s)).arg(zyklus));
            const QString fall = QStringLiteral("%1 at %2 ms").arg(sim::signalName(s)).arg(zyklus);
            ASSERT_EQ(ausfuehren({"record", "--port", "5", "--cycle", QString::number(zyklus), "--duration", "2", ziel}), 0)
                << fall.toStdString() << ": " << fehler.toStdString();
            const Datensatz d = lesen(ziel);
            const SignalPruefung p = signalPruefen(d, s, 7, zyklus <= 4);
            // A machine so loaded that the reader fell more than the line's
            // buffer behind has no clean line any more: the simulator lost
            // bytes as a real line would (what that costs is tried elsewhere).
            if (const long verworfen = sim.verworfeneBytes() - verworfenVorher; verworfen > 0) {
                std::fprintf(stderr, "%s: the reader fell behind, %ld bytes lost on the line\n", qPrintable(fall), verworfen);
                continue;
            }
            EXPECT_EQ(d.Datensaetze, 2000 / zyklus) << fall.toStdString();
            EXPECT_EQ(p.richtig, d.Datensaetze) << fall.toStdString();
            EXPECT_EQ(p.falsch, 0) << fall.toStdString();
            EXPECT_EQ(sim.gesendeteDatensaetze() - vorher, d.Datensaetze) << fall.toStdString();
        }
    }
}

TEST_F(WerkzeugAufnahme, ASignalSendsTheStopAndKeepsWhatCame)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler;
    simulatorStarten(o);
    // Stopped by hand (the default): a signal is the planned end.
    const QString vonHand = ordner.filePath("hand.umd");
    starten({"record", "--port", "5", vonHand});
    warteAufSaetze(300);
    ::kill(pid_t(prozess.processId()), SIGINT);
    EXPECT_EQ(warten(), 0) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains("Stop command sent")) << fehler.toStdString();
    const Datensatz h = lesen(vonHand);
    EXPECT_GE(h.Datensaetze, 300);
    EXPECT_EQ(h.pDaten_Zykluszeit, 1);
    EXPECT_EQ(abweichungenVomMuster(h, 0), 0);
    EXPECT_TRUE(aus.contains(QStringLiteral(": %1 records").arg(h.Datensaetze).toUtf8())) << aus.toStdString();

    // Before its stop condition: ended early, the data kept.
    const QString frueh = ordner.filePath("frueh.umd");
    starten({"record", "--port", "5", "--cycle", "5", "--duration", "60", "--json", frueh});
    warteAufSaetze(100);
    ::kill(pid_t(prozess.processId()), SIGTERM);
    EXPECT_EQ(warten(), 3) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains("The recording was stopped before its stop condition.")) << fehler.toStdString();
    const Datensatz f = lesen(frueh);
    EXPECT_GE(f.Datensaetze, 100);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(abweichungenVomMuster(f, k), 0) << "channel " << k;
    const QJsonObject j = QJsonDocument::fromJson(aus).object();
    EXPECT_FALSE(j["complete"].toBool(true)) << aus.toStdString();
    EXPECT_EQ(j["records"].toInt(), f.Datensaetze);
    EXPECT_TRUE(liegengeblieben().isEmpty()) << liegengeblieben().join(' ').toStdString();
}

TEST_F(WerkzeugAufnahme, PullingTheCableEndsEarlyWithTheRecordsReceived)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler;
    simulatorStarten(o);
    const QString ziel = ordner.filePath("kabel.umd");
    starten({"record", "--port", "5", "--cycle", "2", "--json", ziel});
    warteAufSaetze(500);
    sim.leitungSchliessen();
    EXPECT_EQ(warten(), 3) << fehler.toStdString();
    const Datensatz d = lesen(ziel);
    EXPECT_GE(d.Datensaetze, 500);
    EXPECT_EQ(abweichungenVomMuster(d, 0), 0);
    EXPECT_TRUE(fehler.contains(QStringLiteral("the %1 records received are kept").arg(d.Datensaetze))) << fehler.toStdString();
    const QJsonObject j = QJsonDocument::fromJson(aus).object();
    EXPECT_TRUE(j["line_lost"].toBool()) << aus.toStdString();
    EXPECT_FALSE(j["complete"].toBool(true));
    EXPECT_TRUE(liegengeblieben().isEmpty()) << liegengeblieben().join(' ').toStdString();
}

TEST_F(WerkzeugAufnahme, AKilledCommandLeavesItsRecordingForRecovery)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler;
    simulatorStarten(o);
    const QString ziel = ordner.filePath("nie.umd");
    starten({"record", "--port", "5", "--cycle", "2", ziel});
    warteAufSaetze(400);
    prozess.kill();
    warten();
    EXPECT_FALSE(QFile::exists(ziel));
    const QString aufnahmen = QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath("ardanis-300/recordings");
    const QStringList liste = verwaisteAufnahmen({aufnahmen});
    ASSERT_EQ(liste.size(), 1) << liegengeblieben().join(' ').toStdString();
    const QString gerettet = ordner.filePath("gerettet.umd");
    EXPECT_EQ(ausfuehren({"recover", liste[0], gerettet}), 0) << fehler.toStdString();
    const Datensatz d = lesen(gerettet);
    EXPECT_GE(d.Datensaetze, 400);
    EXPECT_EQ(d.pDaten_Zykluszeit, 2);
    EXPECT_EQ(abweichungenVomMuster(d, 0), 0);
    QFile::remove(liste[0]);
    aufnahmeFreigeben(liste[0]);

    // The adapter goes on streaming the killed command's recording and
    // answers nothing on the bus: the next command finds the stream, stops
    // it, says so in one line and talks to the adapter.
    const long gesendet = sim.gesendeteDatensaetze();
    QThread::msleep(50);
    ASSERT_GT(sim.gesendeteDatensaetze(), gesendet);
    const long stopps = sim.stoppBefehle();
    EXPECT_EQ(ausfuehren({"live", "--port", "5", "--count", "1"}), 0) << fehler.toStdString();
    EXPECT_EQ(fehler.count("A recording was still running on the adapter; it has been stopped."), 1) << fehler.toStdString();
    EXPECT_GT(sim.stoppBefehle(), stopps);
    EXPECT_EQ(aus.count('\n'), 2) << aus.toStdString(); // the header and one reading
    EXPECT_EQ(ausfuehren({"live", "--port", "5", "--count", "1"}), 0) << fehler.toStdString();
    EXPECT_FALSE(fehler.contains("still running")) << fehler.toStdString();
}

TEST_F(WerkzeugAufnahme, WhatCannotBeRecordedIsRefusedAndLeavesNothing)
{
    simulatorStarten();
    const int32_t zyklusVorher = sim.mitAdapter([](sim::Adapter& a) { return a.parameter(101); });
    ASSERT_NE(zyklusVorher, 7);
    const QString ziel = ordner.filePath("nie.umd");
    struct Fall {
        QStringList argumente;
        int code;
        const char* meldung;
    };
    const Fall faelle[] = {
        {{"--cycle", "0"}, 1, "Invalid Time!"},
        {{"--cycle", "10001"}, 1, "Invalid Time!"},
        {{"--start", "above:x"}, 1, "Invalid Number!"},
        {{"--start", "above:40000"}, 1, "Invalid Number!"},
        {{"--start", "inside:5"}, 1, "Invalid Number!"},
        {{"--stop", "later"}, 1, "Invalid Number!"},
        {{"--cycle", "100", "--signal", "max"}, 1, "Invalid Number!"},
        {{"--stop", "after:5", "--duration", "5"}, 2, "usage:"},
        {{"--port", "9"}, 1, "Error occurred while opening interface"},
    };
    for (const Fall& f : faelle) {
        QStringList a {"record"};
        if (!f.argumente.contains("--port"))
            a << "--port" << "5";
        a << f.argumente << ziel;
        EXPECT_EQ(ausfuehren(a), f.code) << a.join(' ').toStdString() << ": " << fehler.toStdString();
        EXPECT_TRUE(fehler.contains(f.meldung)) << a.join(' ').toStdString() << ": " << fehler.toStdString();
        EXPECT_FALSE(QFile::exists(ziel));
    }
    // A target that cannot be written is refused before the adapter records.
    EXPECT_EQ(ausfuehren({"record", "--port", "5", "--cycle", "7", "--duration", "1", ordner.path()}), 1);
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.parameter(101); }), zyklusVorher);
    EXPECT_TRUE(liegengeblieben().isEmpty()) << liegengeblieben().join(' ').toStdString();
    EXPECT_EQ(ausfuehren({"record", ziel}), 2);

    // The folder for recordings in progress cannot be made (a file stands
    // where it belongs): the tool says where and why and records nothing,
    // in no other folder either.
    const QString imWeg = ordner.filePath("state");
    QFile datei(imWeg);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.close();
    const QString tmp = ordner.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert("XDG_STATE_HOME", imWeg);
    umgebung.insert("TMPDIR", tmp);
    prozess.setProcessEnvironment(umgebung);
    EXPECT_EQ(ausfuehren({"record", "--port", "5", "--cycle", "7", "--duration", "1", ziel}), 1);
    prozess.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    EXPECT_TRUE(fehler.contains("Recordings cannot be kept in " + imWeg + "/ardanis-300/recordings: ")) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(qt_error_string(ENOTDIR))) << fehler.toStdString();
    EXPECT_FALSE(QFile::exists(ziel));
    EXPECT_TRUE(QDir(tmp).isEmpty());
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.parameter(101); }), zyklusVorher);
}

TEST_F(WerkzeugAufnahme, LiveReadingsComeAsCsvLinesEvery800Ms)
{
    simulatorStarten();
    ASSERT_EQ(ausfuehren({"live", "--port", "5", "--count", "3"}), 0) << fehler.toStdString();
    const QList<QByteArray> zeilen = aus.split('\n');
    ASSERT_EQ(zeilen.size(), 5) << aus.toStdString(); // a head, three lines, the end
    EXPECT_TRUE(zeilen[0].startsWith("time,Pressure [hPa],")) << zeilen[0].toStdString();
    QList<QDateTime> zeiten;
    for (int i = 1; i <= 3; ++i) {
        const QList<QByteArray> felder = zeilen[i].trimmed().split(',');
        ASSERT_EQ(felder.size(), zeilen[0].trimmed().split(',').size()) << zeilen[i].toStdString();
        zeiten << QDateTime::fromString(QString::fromLatin1(felder[0]), "yyyy-MM-ddTHH:mm:ss.zzz");
        ASSERT_TRUE(zeiten.last().isValid()) << felder[0].toStdString();
        bool ok = false;
        const double p = felder[1].toDouble(&ok);
        EXPECT_TRUE(ok && p > 900 && p < 1100) << felder[1].toStdString();
        // The channel's decimals, a point as the decimal character.
        EXPECT_EQ(felder[1].size() - felder[1].indexOf('.') - 1, 1) << felder[1].toStdString();
    }
    EXPECT_GE(zeiten[0].msecsTo(zeiten[1]), 790);
    EXPECT_GE(zeiten[1].msecsTo(zeiten[2]), 790);
    // The adapter gone: said, and an exit of its own.
    starten({"live", "--port", "5"});
    ASSERT_TRUE(prozess.waitForReadyRead(10000));
    sim.leitungSchliessen();
    EXPECT_EQ(warten(), 3) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains("The connection to the USB measuring adapter is lost!")) << fehler.toStdString();
}

} // namespace
} // namespace ardanis::test
