// The colour scheme as the desktop says it: a private session bus with a
// settings portal of the test's own, asked at the start and heard when the
// desktop switches while the program runs.

#include "Farbschema.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace ardanis;

namespace {

// org.freedesktop.portal.Settings with one value: color-scheme.
class Portal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint schema = 1; // 1 prefers dark, 2 light
public slots:
    QDBusVariant Read(const QString& bereich, const QString& schluessel)
    {
        if (bereich == QStringLiteral("org.freedesktop.appearance") && schluessel == QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(schema)));
        return QDBusVariant(QVariant(QString()));
    }
    void setzen(uint s)
    {
        schema = s;
        emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QDBusVariant(s));
    }
signals:
    void SettingChanged(const QString& bereich, const QString& schluessel, const QDBusVariant& wert);
};

// The portal on a thread of its own, so that a blocking call of the
// program's side is answered.
class PortalFaden : public QThread {
public:
    explicit PortalFaden(QString adresse) : adresse_(std::move(adresse)) {}
    Portal* portal = nullptr;
    QSemaphore bereit;

protected:
    void run() override
    {
        Portal p;
        QDBusConnection c = QDBusConnection::connectToBus(adresse_, QStringLiteral("portal"));
        const bool ok = c.isConnected() && c.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
                        && c.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &p,
                                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        portal = ok ? &p : nullptr;
        bereit.release();
        exec();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

private:
    QString adresse_;
};

} // namespace

TEST(Farbschema, FollowsTheDesktopPortalAtTheStartAndWhenItChanges)
{
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon is missing";
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QString adresse = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(adresse.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", adresse.toUtf8());
    qunsetenv("ARDANIS_COLOR_SCHEME");

    PortalFaden faden(adresse);
    faden.start();
    faden.bereit.acquire();
    ASSERT_NE(faden.portal, nullptr);

    // The desktop prefers dark: the program starts dark.
    EXPECT_TRUE(desktopDunkel());
    farbschemaAnwenden(Farbschema::Automatisch);
    EXPECT_TRUE(dunkelAktiv());

    // The desktop switches to light while the program runs.
    QMetaObject::invokeMethod(faden.portal, [&] { faden.portal->setzen(2); }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([] { return !dunkelAktiv(); }, 5000));

    // A fixed choice outweighs the desktop, and the override variable the portal.
    farbschemaAnwenden(Farbschema::Dunkel);
    EXPECT_TRUE(dunkelAktiv());
    QMetaObject::invokeMethod(faden.portal, [&] { faden.portal->setzen(2); }, Qt::BlockingQueuedConnection);
    QTest::qWait(200);
    EXPECT_TRUE(dunkelAktiv());
    qputenv("ARDANIS_COLOR_SCHEME", "light");
    QMetaObject::invokeMethod(faden.portal, [&] { faden.portal->setzen(1); }, Qt::BlockingQueuedConnection);
    EXPECT_FALSE(desktopDunkel());
    farbschemaAnwenden(Farbschema::Automatisch);
    EXPECT_FALSE(dunkelAktiv());
    qunsetenv("ARDANIS_COLOR_SCHEME");

    faden.quit();
    faden.wait();
    daemon.kill();
    daemon.waitForFinished();
}

#include "FarbschemaTest.moc"
