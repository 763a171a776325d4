// The archive's connection, schema, sending and reading back, and the
// command-line tool, against a PostgreSQL server the test starts itself.

#include "ArchivTest.h"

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

TEST_F(ArchivTest, ARecordingIsStoredWholeOnceWithItsSpecialValuesApart)
{
    auto v = verbinden();
    ASSERT_TRUE(v);
    QString f;
    ASSERT_EQ(schemaAnlegen(*v, f), kSchemaVersion) << f.toStdString();
    // Over the turn of the year: two monthly partitions.
    const QDateTime start(QDate(2026, 12, 31), QTime(23, 59, 58, 500));
    const Datensatz d = aufnahme(3000, start);
    const QString id = archivId("the file's bytes");
    const Senden s = senden(*v, d, id, QStringLiteral("leak.umd"));
    ASSERT_EQ(s.ergebnis, Senden::Ergebnis::Gesendet) << s.fehler.toStdString();
    EXPECT_EQ(s.datensaetze, 3000);

    const auto frage = [&](const QString& sql) {
        QString fehler;
        const QString w = v->wert(QString(sql).replace(QStringLiteral("$ID"), u'\'' + id + u'\''), fehler);
        EXPECT_TRUE(fehler.isEmpty()) << fehler.toStdString() << " in " << sql.toStdString();
        return w;
    };
    EXPECT_EQ(frage(QStringLiteral("SELECT count(*) FROM ardanis_records WHERE recording = $ID")), QStringLiteral("3000"));
    EXPECT_EQ(frage(QStringLiteral("SELECT count(DISTINCT tableoid) FROM ardanis_records WHERE recording = $ID")), QStringLiteral("2"));
    // A special value is NULL, its code beside it; no measurement is a marker.
    EXPECT_EQ(frage(QStringLiteral("SELECT v::text || ' ' || coalesce(marker::text, '-') FROM ardanis_records WHERE recording = $ID AND idx = 7")),
              QStringLiteral("{1007.25,NULL} {NULL,100000013}"));
    EXPECT_EQ(frage(QStringLiteral("SELECT v::text || ' ' || coalesce(marker::text, '-') FROM ardanis_records WHERE recording = $ID AND idx = 10")),
              QStringLiteral("{NULL,21.5} {100000020,NULL}"));
    EXPECT_EQ(frage(QStringLiteral("SELECT v::text || ' ' || coalesce(marker::text, '-') FROM ardanis_records WHERE recording = $ID AND idx = 11")),
              QStringLiteral("{1011.25,21.5} -"));
    EXPECT_EQ(frage(QStringLiteral("SELECT count(*) FROM ardanis_records WHERE recording = $ID AND marker IS NOT NULL")), QStringLiteral("7"));
    // Times: the first record at the start, in UTC, then one a millisecond.
    EXPECT_EQ(frage(QStringLiteral("SELECT to_char(started, 'YYYY-MM-DD HH24:MI:SS.MS') FROM ardanis_recordings WHERE id = $ID")),
              start.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    EXPECT_EQ(frage(QStringLiteral("SELECT (SELECT t FROM ardanis_records WHERE recording = $ID AND idx = 0) = started FROM ardanis_recordings WHERE id = $ID")),
              QStringLiteral("t"));
    EXPECT_EQ(frage(QStringLiteral("SELECT extract(epoch FROM max(t) - min(t)) FROM ardanis_records WHERE recording = $ID")),
              QStringLiteral("2.999000"));
    EXPECT_EQ(frage(QStringLiteral("SELECT adapter_type || ' ' || adapter_serial || ' ' || cycle_ms || ' ' || records || ' ' || comment || ' ' || source_file "
                                   "FROM ardanis_recordings WHERE id = $ID")),
              QStringLiteral("TAVRO-P 38001234 1 3000 leak test, line 7 leak.umd"));
    EXPECT_EQ(frage(QStringLiteral("SELECT channels->1->>'unit' FROM ardanis_recordings WHERE id = $ID")), QStringLiteral("°C"));

    // The same file again changes nothing.
    const Senden noch = senden(*v, d, id, QStringLiteral("leak.umd"));
    EXPECT_EQ(noch.ergebnis, Senden::Ergebnis::Vorhanden) << noch.fehler.toStdString();
    EXPECT_EQ(frage(QStringLiteral("SELECT count(*) FROM ardanis_records WHERE recording = $ID")), QStringLiteral("3000"));
    EXPECT_EQ(frage(QStringLiteral("SELECT count(*) FROM ardanis_recordings WHERE id = $ID")), QStringLiteral("1"));

    // A record without a valid time sends nothing.
    Datensatz kaputt = aufnahme(20, start);
    kaputt.Zeit[5] = std::nan("");
    EXPECT_EQ(senden(*v, kaputt, archivId("other bytes"), QStringLiteral("x.umd")).ergebnis, Senden::Ergebnis::UngueltigeZeit);
}

TEST_F(ArchivTest, AServerGoneInTheMiddleOfAPushLeavesNothingAndTheNextPushCompletes)
{
    QString f;
    {
        auto v = verbinden();
        ASSERT_TRUE(v);
        ASSERT_EQ(schemaAnlegen(*v, f), kSchemaVersion) << f.toStdString();
    }
    const Datensatz d = aufnahme(1000000, QDateTime(QDate(2026, 6, 1), QTime(8, 0)), 4);
    const QString id = archivId("a big file");
    auto v = verbinden();
    ASSERT_TRUE(v);
    auto laeuft = std::async(std::launch::async, [&] { return senden(*v, d, id, QStringLiteral("big.umd")); });
    // Until the server has taken rows of it, then the server goes.
    {
        auto zuschauer = verbinden();
        ASSERT_TRUE(zuschauer);
        const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < bis && laeuft.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            const QString n = zuschauer->wert(QStringLiteral("SELECT coalesce(max(tuples_processed), 0) FROM pg_stat_progress_copy"), f);
            if (n.toLongLong() > 100000)
                break;
        }
    }
    ASSERT_NE(laeuft.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the push ended before the server could go";
    ASSERT_TRUE(server_->anhalten(f)) << f.toStdString();
    const Senden s = laeuft.get();
    EXPECT_EQ(s.ergebnis, Senden::Ergebnis::Fehler);
    EXPECT_FALSE(s.fehler.isEmpty());
    ASSERT_TRUE(server_->fortsetzen(f)) << f.toStdString();

    auto neu = verbinden();
    ASSERT_TRUE(neu);
    EXPECT_EQ(neu->wert(QStringLiteral("SELECT count(*) FROM ardanis_recordings WHERE id = '%1'").arg(id), f), QStringLiteral("0"));
    EXPECT_EQ(neu->wert(QStringLiteral("SELECT count(*) FROM ardanis_records WHERE recording = '%1'").arg(id), f), QStringLiteral("0"));
    const Senden nochmal = senden(*neu, d, id, QStringLiteral("big.umd"));
    ASSERT_EQ(nochmal.ergebnis, Senden::Ergebnis::Gesendet) << nochmal.fehler.toStdString();
    EXPECT_EQ(neu->wert(QStringLiteral("SELECT count(*) FROM ardanis_records WHERE recording = '%1'").arg(id), f), QStringLiteral("1000000"));
}

TEST_F(ArchivTest, PushSendsEachFileOnceAndSaysWhyWhenItCannot)
{
    QTemporaryDir ordner;
    const QString a = ordner.filePath(QStringLiteral("a.umd")), b = ordner.filePath(QStringLiteral("b.umd"));
    ASSERT_EQ(umdSchreiben(a, aufnahme(200, QDateTime(QDate(2026, 3, 1), QTime(9, 0))), QStringLiteral("A"), UmdOptionen {}), 0);
    ASSERT_EQ(umdSchreiben(b, aufnahme(300, QDateTime(QDate(2026, 4, 1), QTime(9, 0))), QStringLiteral("B"), UmdOptionen {}), 0);
    QFile fremd(ordner.filePath(QStringLiteral("note.umd")));
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));
    fremd.write("no measurement data");
    fremd.close();

    struct Lauf {
        int code;
        QString aus, fehler;
    };
    const auto push = [&](const QStringList& argumente, const QString& umgebung = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ARDANIS_DB"));
        if (!umgebung.isEmpty())
            env.insert(QStringLiteral("ARDANIS_DB"), umgebung);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ardanis-umd"), QStringList {QStringLiteral("push")} + argumente);
        EXPECT_TRUE(p.waitForFinished(60000));
        return Lauf {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    const QString db = server_->verbindung();
    Lauf l = push({QStringLiteral("--db"), db, a, b});
    EXPECT_EQ(l.code, 0) << l.fehler.toStdString();
    EXPECT_TRUE(l.aus.contains(a + QStringLiteral(": 200 records stored in the archive ("))) << l.aus.toStdString();
    EXPECT_TRUE(l.aus.contains(b + QStringLiteral(": 300 records stored in the archive ("))) << l.aus.toStdString();
    // Again, with the connection from the environment: nothing changes.
    l = push({a}, db);
    EXPECT_EQ(l.code, 0) << l.fehler.toStdString();
    EXPECT_TRUE(l.aus.startsWith(a + QStringLiteral(": already in the archive ("))) << l.aus.toStdString();
    auto v = verbinden();
    ASSERT_TRUE(v);
    QString f;
    EXPECT_EQ(v->wert(QStringLiteral("SELECT count(*) FROM ardanis_recordings WHERE source_file IN ('a.umd', 'b.umd')"), f), QStringLiteral("2"));
    EXPECT_EQ(v->wert(QStringLiteral("SELECT comment FROM ardanis_recordings WHERE source_file = 'b.umd'"), f), QStringLiteral("B"));

    // A refused login: the server's reason, exit 1, no password shown.
    l = push({QStringLiteral("--db"), db + QStringLiteral("&password=wrong-Secret"), a});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains(QStringLiteral("archive: ")) && l.fehler.contains(QStringLiteral("password authentication failed")))
        << l.fehler.toStdString();
    EXPECT_FALSE(l.fehler.contains(QStringLiteral("wrong-Secret")));
    // A file that is no data file, and wrong use.
    l = push({QStringLiteral("--db"), db, fremd.fileName()});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains(QStringLiteral("note.umd: "))) << l.fehler.toStdString();
    EXPECT_EQ(push({QStringLiteral("--db"), db}).code, 2);
}

TEST_F(ArchivTest, PullGivesBackTheRecordingValueForValueWhereverItRuns)
{
    QTemporaryDir ordner;
    const auto pfad = [&](const char* name) { return ordner.filePath(QString::fromLatin1(name)); };
    // A cyclic recording over the turn of the year, and timed records at
    // uneven microseconds with special values, fractions and negatives.
    Datensatz zyklisch = aufnahme(5000, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 500)), 3);
    zyklisch.Kommentar = QStringLiteral("line 7\nvalve B, ÄÖÜ");
    // An adapter of its own in the shared database.
    zyklisch.LoggerTypCode = 0x38007777;
    Datensatz zeitlich = aufnahme(700, QDateTime(QDate(2026, 5, 4), QTime(10, 0)), 2);
    zeitlich.LoggerTypCode = 0x38007777;
    zeitlich.Zyklisch = false;
    zeitlich.pDaten_Zykluszeit = 0;
    for (int32_t i = 0; i < 700; ++i) {
        const QDateTime t = QDateTime(QDate(2026, 5, 4), QTime(10, 0)).addMSecs(qint64(i) * 370 + (i * 7919) % 1000);
        zeitlich.Zeit[std::size_t(i)] = datumAusDateTime(t) + double((i * 131) % 1000) / kUsProTagTest;
        zeitlich.Werte[1][std::size_t(i)] = i % 3 == 0 ? -0.000125 * i : 1e-6 * i;
    }
    zeitlich.pDaten_SZ_Startzeit = zeitlich.Zeit[0];
    ASSERT_EQ(umdSchreiben(pfad("c.umd"), zyklisch, zyklisch.Kommentar, UmdOptionen {}), 0);
    ASSERT_EQ(umdSchreiben(pfad("t.umd"), zeitlich, QStringLiteral("timed"), UmdOptionen {}), 0);
    const QString db = server_->verbindung();
    const QList<QPair<QString, QString>> berlin {{QStringLiteral("TZ"), QStringLiteral("Europe/Berlin")}};
    const QList<QPair<QString, QString>> newYork {{QStringLiteral("TZ"), QStringLiteral("America/New_York")}};
    Lauf l = werkzeug({QStringLiteral("push"), QStringLiteral("--db"), db, pfad("c.umd"), pfad("t.umd")}, berlin);
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    const QString idZyklisch = archivIdDerDatei(pfad("c.umd")), idZeitlich = archivIdDerDatei(pfad("t.umd"));

    const auto gleich = [&](const char* original, const char* geholt, bool aufDieMikrosekunde) {
        Datensatz a, b;
        ASSERT_EQ(umdLesen(pfad(original), a, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
        ASSERT_EQ(umdLesen(pfad(geholt), b, UmdOptionen {}).ergebnis, UmdLesen::Ergebnis::Gelesen);
        ASSERT_EQ(a.Datensaetze, b.Datensaetze);
        ASSERT_EQ(a.Werte.size(), b.Werte.size());
        EXPECT_EQ(a.Zyklisch, b.Zyklisch);
        EXPECT_EQ(a.pDaten_Zykluszeit, b.pDaten_Zykluszeit);
        EXPECT_EQ(a.FileTimebase, b.FileTimebase);
        EXPECT_EQ(a.LoggerTypCode, b.LoggerTypCode);
        EXPECT_EQ(a.pDaten_SZ_Startzeit, b.pDaten_SZ_Startzeit);
        EXPECT_EQ(a.Kommentar, b.Kommentar);
        for (std::size_t k = 0; k < a.datenKanaele.size(); ++k) {
            EXPECT_EQ(a.datenKanaele[k].Messart, b.datenKanaele[k].Messart);
            EXPECT_EQ(a.datenKanaele[k].EinheitCode, b.datenKanaele[k].EinheitCode);
            EXPECT_EQ(a.datenKanaele[k].Format, b.datenKanaele[k].Format);
            // Bit for bit, markers included.
            EXPECT_EQ(std::memcmp(a.Werte[k].data(), b.Werte[k].data(), sizeof(double) * std::size_t(a.Datensaetze)), 0) << k;
        }
        int falsch = 0;
        for (int32_t i = 0; i < a.Datensaetze; ++i) {
            const double x = a.Zeit[std::size_t(i)], y = b.Zeit[std::size_t(i)];
            falsch += aufDieMikrosekunde ? std::llround((x - 36526.0) * kUsProTagTest) != std::llround((y - 36526.0) * kUsProTagTest)
                                         : x != y;
        }
        EXPECT_EQ(falsch, 0);
        EXPECT_EQ(a.KanalGueltig, b.KanalGueltig);
    };
    // By the start of its id, pulled in another time zone: the times stay
    // those of the place it was recorded.
    l = werkzeug({QStringLiteral("pull"), QStringLiteral("--db"), db, idZyklisch.left(10), pfad("c2.umd")}, newYork);
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    EXPECT_EQ(l.aus, pfad("c2.umd") + QStringLiteral(": 5000 records of recording %1 written\n").arg(idZyklisch));
    gleich("c.umd", "c2.umd", false);
    // By adapter and time (an offset given), timed records to the microsecond.
    l = werkzeug({QStringLiteral("pull"), QStringLiteral("--db"), db, QStringLiteral("--adapter"), QStringLiteral("38007777"),
                  QStringLiteral("--from"), QStringLiteral("2026-05-04T07:59:00Z"), QStringLiteral("--to"), QStringLiteral("2026-05-04T09:01+01:00"),
                  pfad("t2.umd")},
                 newYork);
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    gleich("t.umd", "t2.umd", true);

    // query: both, oldest first, as JSON and as a table.
    l = werkzeug({QStringLiteral("query"), QStringLiteral("--db"), db, QStringLiteral("--adapter"), QStringLiteral("38007777"),
                  QStringLiteral("--from"), QStringLiteral("2026-05-01"), QStringLiteral("--to"), QStringLiteral("2027-01-02"), QStringLiteral("--json")},
                 berlin);
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    const QJsonArray liste = QJsonDocument::fromJson(l.aus.toUtf8()).array();
    ASSERT_EQ(liste.size(), 2) << l.aus.toStdString();
    EXPECT_EQ(liste[0].toObject().value(QStringLiteral("id")).toString(), idZeitlich);
    EXPECT_EQ(liste[0].toObject().value(QStringLiteral("records")).toInt(), 700);
    EXPECT_TRUE(liste[0].toObject().value(QStringLiteral("cycle_ms")).isNull());
    EXPECT_EQ(liste[1].toObject().value(QStringLiteral("id")).toString(), idZyklisch);
    EXPECT_EQ(liste[1].toObject().value(QStringLiteral("started")).toString(), QStringLiteral("2026-12-31T22:59:58.500Z"));
    EXPECT_EQ(liste[1].toObject().value(QStringLiteral("cycle_ms")).toDouble(), 1.0);
    l = werkzeug({QStringLiteral("query"), QStringLiteral("--db"), db, QStringLiteral("--adapter"), QStringLiteral("38007777"),
                  QStringLiteral("--from"), QStringLiteral("2026-12-31")},
                 berlin);
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    const QStringList zeilen = l.aus.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(zeilen.size(), 2) << l.aus.toStdString();
    EXPECT_TRUE(zeilen[0].startsWith(QStringLiteral("ID "))) << zeilen[0].toStdString();
    EXPECT_TRUE(zeilen[1].startsWith(idZyklisch.left(12) + u' ')) << zeilen[1].toStdString();
    EXPECT_TRUE(zeilen[1].endsWith(QStringLiteral(" 38007777 2026-12-31 23:59:58       5000 line 7"))) << zeilen[1].toStdString();

    // Several match, none matches, a wrong id: exit 1 and why; nothing written.
    l = werkzeug({QStringLiteral("pull"), QStringLiteral("--db"), db, QStringLiteral("--adapter"), QStringLiteral("38007777"),
                  QStringLiteral("--from"), QStringLiteral("2026-05-01"), pfad("x.umd")});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains(QStringLiteral("Several recordings match"))) << l.fehler.toStdString();
    l = werkzeug({QStringLiteral("pull"), QStringLiteral("--db"), db, QStringLiteral("0000ffff"), pfad("x.umd")});
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.fehler.contains(QStringLiteral("No recording in the archive matches"))) << l.fehler.toStdString();
    EXPECT_EQ(werkzeug({QStringLiteral("pull"), QStringLiteral("--db"), db, QStringLiteral("x'; DROP TABLE ardanis_records; --"), pfad("x.umd")}).code, 1);
    EXPECT_FALSE(QFile::exists(pfad("x.umd")));
    EXPECT_EQ(werkzeug({QStringLiteral("pull"), QStringLiteral("--db"), db, QStringLiteral("--from"), QStringLiteral("yesterday"), pfad("x.umd")}).code, 2);
}

TEST_F(ArchivTest, SavedFilesWaitWhileTheArchiveIsAwayAlsoOverARestartAndGoWhenItIsBack)
{
    QTemporaryDir ordner;
    const auto pfad = [&](const char* name) { return ordner.filePath(QString::fromLatin1(name)); };
    Datensatz a = aufnahme(400, QDateTime(QDate(2026, 8, 3), QTime(6, 0)));
    a.LoggerTypCode = 0x38005555;
    Datensatz b = aufnahme(500, QDateTime(QDate(2026, 8, 4), QTime(6, 0)));
    b.LoggerTypCode = 0x38005555;
    ASSERT_EQ(umdSchreiben(pfad("a.umd"), a, QStringLiteral("A"), UmdOptionen {}), 0);
    ASSERT_EQ(umdSchreiben(pfad("b.umd"), b, QStringLiteral("B"), UmdOptionen {}), 0);
    QFile fremd(pfad("note.umd"));
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));
    fremd.write("no measurement data");
    fremd.close();

    const ArchivWarteschlange::Einrichtung einrichtung {pfad("queue"), [] { return server_->verbindung(); }, {}, 100, 400};
    const auto bis = [](const std::function<bool()>& fertig) {
        const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fertig() && std::chrono::steady_clock::now() < ende) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return fertig();
    };
    QString f;
    ASSERT_TRUE(server_->anhalten(f)) << f.toStdString();
    {
        ArchivWarteschlange q(einrichtung);
        q.einreihen(pfad("a.umd"));
        q.einreihen(pfad("note.umd"));
        // A try failed: both wait, and say why.
        EXPECT_TRUE(bis([&] { return !q.meldung(pfad("a.umd")).isEmpty(); }));
        EXPECT_EQ(q.zustand(pfad("a.umd")), ArchivWarteschlange::Zustand::Wartet);
        EXPECT_EQ(q.zustand(pfad("note.umd")), ArchivWarteschlange::Zustand::Wartet);
        EXPECT_EQ(q.zustand(pfad("b.umd")), ArchivWarteschlange::Zustand::Keiner);
    }
    // The program ended; the queue is kept.
    QFile datei(pfad("queue"));
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    EXPECT_EQ(datei.readAll(), (pfad("a.umd") + u'\n' + pfad("note.umd") + u'\n').toUtf8());
    datei.close();

    ASSERT_TRUE(server_->fortsetzen(f)) << f.toStdString();
    ArchivWarteschlange q(einrichtung);
    EXPECT_EQ(q.zustand(pfad("a.umd")), ArchivWarteschlange::Zustand::Wartet);
    q.einreihen(pfad("b.umd"));
    EXPECT_TRUE(bis([&] { return q.wartende().isEmpty(); })) << q.meldung(pfad("a.umd")).toStdString();
    EXPECT_EQ(q.zustand(pfad("a.umd")), ArchivWarteschlange::Zustand::Archiviert) << q.meldung(pfad("a.umd")).toStdString();
    EXPECT_EQ(q.zustand(pfad("b.umd")), ArchivWarteschlange::Zustand::Archiviert);
    EXPECT_EQ(q.meldung(pfad("b.umd")), archivIdDerDatei(pfad("b.umd")));
    EXPECT_EQ(q.zustand(pfad("note.umd")), ArchivWarteschlange::Zustand::Abgelehnt);
    EXPECT_FALSE(q.meldung(pfad("note.umd")).isEmpty());
    auto v = verbinden();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->wert(QStringLiteral("SELECT sum(records) FROM ardanis_recordings WHERE adapter_serial = '38005555'"), f), QStringLiteral("900"));
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    EXPECT_TRUE(datei.readAll().isEmpty());
}

TEST_F(ArchivTest, ASiteThatMadeTheRecordsTableItselfKeepsItAndSendingAndReadingWorkUnchanged)
{
    // As a site does before converting it into a hypertable or a
    // distributed table: the same columns, not partitioned.
    QString f;
    {
        auto v = verbinden();
        ASSERT_TRUE(v);
        ASSERT_TRUE(v->ausfuehren(QStringLiteral("CREATE DATABASE site"), f)) << f.toStdString();
    }
    auto v = Verbindung::oeffnen(server_->verbindung(QStringLiteral("site")), f);
    ASSERT_TRUE(v) << f.toStdString();
    ASSERT_TRUE(v->ausfuehren(QStringLiteral("CREATE TABLE ardanis_records (recording text NOT NULL, idx bigint NOT NULL, "
                                             "t timestamptz NOT NULL, v float8[] NOT NULL, marker integer[])"),
                              f))
        << f.toStdString();
    ASSERT_EQ(schemaAnlegen(*v, f), kSchemaVersion) << f.toStdString();
    const Datensatz d = aufnahme(3000, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), 2);
    const QString id = archivId("site");
    const Senden s = senden(*v, d, id, QStringLiteral("site.umd"));
    ASSERT_EQ(s.ergebnis, Senden::Ergebnis::Gesendet) << s.fehler.toStdString();
    EXPECT_EQ(v->wert(QStringLiteral("SELECT count(*) FROM pg_inherits WHERE inhparent = 'ardanis_records'::regclass"), f), QStringLiteral("0"));
    EXPECT_EQ(v->wert(QStringLiteral("SELECT count(*) FROM ardanis_records"), f), QStringLiteral("3000"));
    Datensatz zurueck;
    ASSERT_EQ(holen(*v, id, zurueck).ergebnis, Holen::Ergebnis::Geholt);
    ASSERT_EQ(zurueck.Datensaetze, 3000);
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(std::memcmp(zurueck.Werte[k].data(), d.Werte[k].data(), 3000 * sizeof(double)), 0) << k;
    EXPECT_EQ(zurueck.Zeit[2999], d.Zeit[2999]);
}

TEST_F(ArchivTest, AProgramThatEndsInTheMiddleOfASendLeavesNothingHalfAndSendsItNextTime)
{
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("gross.umd"));
    Datensatz d = aufnahme(1000000, QDateTime(QDate(2026, 10, 5), QTime(7, 0)), 4);
    d.LoggerTypCode = 0x38004444;
    ASSERT_EQ(umdSchreiben(pfad, d, QStringLiteral("big"), UmdOptionen {}), 0);
    const QString id = archivIdDerDatei(pfad);
    const ArchivWarteschlange::Einrichtung einrichtung {ordner.filePath(QStringLiteral("queue")), [] { return server_->verbindung(); }, {},
                                                        100, 400};
    auto zuschauer = verbinden();
    ASSERT_TRUE(zuschauer);
    QString f;
    {
        ArchivWarteschlange q(einrichtung);
        q.einreihen(pfad);
        // Until the server has taken rows of it; then the program ends.
        const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < bis
               && zuschauer->wert(QStringLiteral("SELECT coalesce(max(tuples_processed), 0) FROM pg_stat_progress_copy"), f).toLongLong() < 100000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(q.zustand(pfad), ArchivWarteschlange::Zustand::Wartet) << "the send ended before the program could";
    }
    // The send was stopped and rolled back; the file is still queued.
    EXPECT_EQ(zuschauer->wert(QStringLiteral("SELECT count(*) FROM ardanis_recordings WHERE id = '%1'").arg(id), f), QStringLiteral("0"));
    EXPECT_EQ(zuschauer->wert(QStringLiteral("SELECT count(*) FROM ardanis_records WHERE recording = '%1'").arg(id), f), QStringLiteral("0"));
    ArchivWarteschlange q(einrichtung);
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (q.zustand(pfad) == ArchivWarteschlange::Zustand::Wartet && std::chrono::steady_clock::now() < ende)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(q.zustand(pfad), ArchivWarteschlange::Zustand::Archiviert) << q.meldung(pfad).toStdString();
    EXPECT_EQ(zuschauer->wert(QStringLiteral("SELECT count(*) FROM ardanis_records WHERE recording = '%1'").arg(id), f), QStringLiteral("1000000"));
}
