/*
 * Fixture for the archive tests. SetUpTestSuite starts one PostgreSQL server, and all tests of the
 * suite share it through static members. TearDownTestSuite deletes that server, which stops it and
 * removes its folder. If the start failed, each test's SetUp fails at once with the stored reason.
 * Tests then open connections, build synthetic recordings with aufnahme() and run ardanis-umd as a
 * child process with werkzeug().
 */
#pragma once
// The archive tests' fixture: a PostgreSQL server of their own for the
// whole suite, recordings to send, ardanis-umd as a process.

#include "ArchivHolen.h"
#include "ArchivSenden.h"
#include "ArchivWarteschlange.h"
#include "ArchivVerbindung.h"
#include "Datensatz.h"
#include "Datum.h"
#include "PostgresServer.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace ardanis;
using namespace ardanis::archiv;

inline constexpr double kUsProTagTest = 86400e6;

class ArchivTest : public ::testing::Test {
protected:
    // A failed start is not asserted here. gestartet_ and fehler_ keep the outcome so that every
    // test's SetUp reports it.
    static void SetUpTestSuite()
    {
        server_ = new test::PostgresServer;
        gestartet_ = server_->starten(fehler_);
    }
    static void TearDownTestSuite()
    {
        // Deleting runs the destructor, which calls stoppen(): an immediate shutdown, then removal
        // of the folder.
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(gestartet_) << fehler_.toStdString(); }

    std::unique_ptr<Verbindung> verbinden()
    {
        QString fehler;
        auto v = Verbindung::oeffnen(server_->verbindung(), fehler);
        // This is EXPECT rather than ASSERT, so on failure the test goes on and gets a null
        // pointer; callers must check it before use.
        EXPECT_TRUE(v) << fehler.toStdString();
        return v;
    }

    // n records at 1 ms from a local start time, `kanaele` channels; channel
    // 2 holds the missing-value marker every 500th record, channel 1 another
    // special value at record 10.
    static Datensatz aufnahme(int32_t n, const QDateTime& start, int kanaele = 2)
    {
        Datensatz d;
        d.LoggerTypCode = 0x38001234;
        d.P_LoggerTyp = QStringLiteral("TAVRO-P");
        d.Zyklisch = true;
        d.FileTimebase = 3;
        d.pDaten_Zykluszeit = 1;
        d.pDaten_SZ_Startzeit = datumAusDateTime(start);
        for (int k = 0; k < kanaele; ++k)
            d.datenKanaele.push_back({21, k == 0 ? QStringLiteral("hPa") : QStringLiteral("°C"),
                                      QStringLiteral("%1: kind").arg(k + 1), QStringLiteral("0.00")});
        d.Zeit.resize(std::size_t(n));
        d.Werte.assign(std::size_t(kanaele), Werteliste(std::size_t(n)));
        for (int32_t i = 0; i < n; ++i) {
            d.Zeit[std::size_t(i)] = zyklischerZeitstempel(d.pDaten_SZ_Startzeit, 1, 3, i);
            // Channel 1 runs 1000.25, 1001.25, ... except at record 10. The channel with index k
            // gets 20.5 + k (21.5 for k = 1), except at records 7, 507, 1007 and so on, where i %
            // 500 == 7.
            d.Werte[0][std::size_t(i)] = i == 10 ? 100000020.0 : 1000.25 + i;
            for (int k = 1; k < kanaele; ++k)
                d.Werte[std::size_t(k)][std::size_t(i)] = i % 500 == 7 ? kFehlwert : 20.5 + k;
        }
        d.Datensaetze = n;
        // n must be at least 1, since the stop time is the timestamp of the last record.
        d.Stoppzeit = d.Zeit[std::size_t(n - 1)];
        d.Kommentar = QStringLiteral("leak test, line 7");
        return d;
    }

    struct Lauf {
        int code;
        QString aus, fehler;
    };
    // ardanis-umd as its own process; `umgebung` adds or replaces variables.
    static Lauf werkzeug(const QStringList& argumente, const QList<QPair<QString, QString>>& umgebung = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An ARDANIS_DB from the test's own environment never reaches the tool. A test that wants
        // one passes it in umgebung, which is applied afterwards.
        env.remove(QStringLiteral("ARDANIS_DB"));
        for (const auto& [name, wert] : umgebung)
            env.insert(name, wert);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ardanis-umd"), argumente);
        // Waits up to 120 s. On a timeout the failure is recorded, and the exit code and output
        // are still read and returned.
        EXPECT_TRUE(p.waitForFinished(120000));
        return Lauf {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    static inline test::PostgresServer* server_ = nullptr;
    static inline bool gestartet_ = false;
    static inline QString fehler_;
};

