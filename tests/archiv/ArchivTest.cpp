// The archive's connection and schema against a PostgreSQL server the test
// starts itself.

#include "ArchivVerbindung.h"
#include "PostgresServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace ardanis;
using namespace ardanis::archiv;

class ArchivTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new test::PostgresServer;
        gestartet_ = server_->starten(fehler_);
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(gestartet_) << fehler_.toStdString(); }

    std::unique_ptr<Verbindung> verbinden()
    {
        QString fehler;
        auto v = Verbindung::oeffnen(server_->verbindung(), fehler);
        EXPECT_TRUE(v) << fehler.toStdString();
        return v;
    }

    static inline test::PostgresServer* server_ = nullptr;
    static inline bool gestartet_ = false;
    static inline QString fehler_;
};

TEST_F(ArchivTest, TheSchemaIsMadeOnceEvenByTwoProgramsAtOnce)
{
    // Two programs that find no schema make it at the same moment.
    int versionen[2] = {0, 0};
    QString fehler[2];
    std::thread a([&] {
        auto v = verbinden();
        if (v)
            versionen[0] = schemaAnlegen(*v, fehler[0]);
    });
    std::thread b([&] {
        auto v = verbinden();
        if (v)
            versionen[1] = schemaAnlegen(*v, fehler[1]);
    });
    a.join();
    b.join();
    EXPECT_EQ(versionen[0], kSchemaVersion) << fehler[0].toStdString();
    EXPECT_EQ(versionen[1], kSchemaVersion) << fehler[1].toStdString();

    auto v = verbinden();
    ASSERT_TRUE(v);
    QString f;
    EXPECT_EQ(schemaAnlegen(*v, f), kSchemaVersion) << f.toStdString();
    EXPECT_EQ(v->wert(QStringLiteral("SELECT count(*) FROM ardanis_schema"), f), QStringLiteral("1"));
    // Records by month of their time, found by a block-range index on it.
    EXPECT_EQ(v->wert(QStringLiteral("SELECT count(*) FROM pg_partitioned_table WHERE partrelid = 'ardanis_records'::regclass"), f),
              QStringLiteral("1"));
    EXPECT_EQ(v->wert(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'ardanis_records' AND indexdef LIKE '%USING brin (t)%'"), f),
              QStringLiteral("1"));
    // Times travel as UTC.
    EXPECT_EQ(v->wert(QStringLiteral("SHOW TimeZone"), f), QStringLiteral("UTC"));

    // A database a newer program moved on is left as it is.
    ASSERT_TRUE(v->ausfuehren(QStringLiteral("INSERT INTO ardanis_schema (version) VALUES (%1)").arg(kSchemaVersion + 1), f))
        << f.toStdString();
    EXPECT_EQ(schemaAnlegen(*v, f), kSchemaVersion + 1);
    EXPECT_EQ(v->wert(QStringLiteral("SELECT count(*) FROM ardanis_schema"), f), QStringLiteral("2"));
    ASSERT_TRUE(v->ausfuehren(QStringLiteral("DELETE FROM ardanis_schema WHERE version > %1").arg(kSchemaVersion), f));

    // A statement that fails leaves the connection usable.
    EXPECT_FALSE(v->ausfuehren(QStringLiteral("BEGIN; SELECT * FROM no_such_table; COMMIT;"), f));
    EXPECT_TRUE(f.contains(QStringLiteral("no_such_table"))) << f.toStdString();
    EXPECT_EQ(v->wert(QStringLiteral("SELECT 1"), f), QStringLiteral("1"));
}

TEST_F(ArchivTest, ARefusedLoginSaysWhyAndNoPasswordIsShown)
{
    QString fehler;
    const QString falsch = server_->verbindung() + QStringLiteral("&password=wrong-Secret");
    EXPECT_FALSE(Verbindung::oeffnen(falsch, fehler));
    EXPECT_TRUE(fehler.contains(QStringLiteral("password authentication failed for user \"ardanis\""))) << fehler.toStdString();
    EXPECT_FALSE(fehler.contains(QStringLiteral("wrong-Secret")));
    EXPECT_FALSE(fehler.contains(server_->passwort()));
    // A server that is not there.
    fehler.clear();
    EXPECT_FALSE(Verbindung::oeffnen(QStringLiteral("postgresql://ardanis@/postgres?host=/nonexistent&connect_timeout=2"), fehler));
    EXPECT_FALSE(fehler.isEmpty());

    const struct {
        const char* text;
        const char* gezeigt;
    } faelle[] = {
        {"postgresql://lab:s3cret@db.example/archive", "postgresql://lab:****@db.example/archive"},
        {"postgres://lab@db.example/archive", "postgres://lab@db.example/archive"},
        {"postgresql:///archive?host=/run/pg&password=s3cret&port=5433", "postgresql:///archive?host=/run/pg&password=****&port=5433"},
        {"host=db password='s 3\\'cret' user=lab", "host=db password=**** user=lab"},
        {"password=s3cret", "password=****"},
        {"service=lab", "service=lab"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(ohnePasswort(QString::fromUtf8(f.text)), QString::fromUtf8(f.gezeigt)) << f.text;
}

TEST_F(ArchivTest, TheConnectionComesFromTheOptionThenTheEnvironmentThenTheSetting)
{
    qunsetenv("ARDANIS_DB");
    EXPECT_EQ(verbindungsText(QString(), QStringLiteral("service=lab")), QStringLiteral("service=lab"));
    qputenv("ARDANIS_DB", "service=env");
    EXPECT_EQ(verbindungsText(QString(), QStringLiteral("service=lab")), QStringLiteral("service=env"));
    EXPECT_EQ(verbindungsText(QStringLiteral("service=opt"), QStringLiteral("service=lab")), QStringLiteral("service=opt"));
    qunsetenv("ARDANIS_DB");
    // Empty everywhere: libpq's own environment decides.
    EXPECT_EQ(verbindungsText(QString(), QString()), QString());
}
