/*
 * Chooses a light or dark look for the whole application and follows the desktop's colour-scheme
 * changes. farbschemaAnwenden stores the choice and decides dark or light. For Automatisch it asks
 * desktopDunkel, which tries an environment variable, then the desktop portal on the session bus,
 * then GTK_THEME, then the platform palette. anwenden records the platform's own palette and style
 * the first time it runs, so a later switch can return to them; otherwise it sets Fusion with a
 * built-in dark palette, or the style's standard palette for light. A PortalBeobachter, made once,
 * reapplies the look when the portal reports a change.
 */
#include "Farbschema.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QMdiArea>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace ardanis {

namespace {

// Process-wide state shared by anwenden, desktopDunkel, the portal watcher and farbschemaAnwenden.
// gemerkt says plattform and plattformStil have been captured.
struct Zustand {
    bool gemerkt = false;
    QPalette plattform;  // the palette the platform gave at the start
    QString plattformStil;
    Farbschema wahl = Farbschema::Automatisch;
    bool beobachtet = false;
};
Zustand& zustand()
{
    static Zustand z;
    return z;
}

// Standard luminance weights applied directly to the channels as given, from 0 (black) to 1
// (white).
double helligkeit(const QColor& c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// Dark means the window background is darker than the window text. For the built-in dark palette,
// (45,45,48) gives about 0.18 against 0.90 for the text.
bool paletteDunkel(const QPalette& p)
{
    return helligkeit(p.color(QPalette::Window)) < helligkeit(p.color(QPalette::WindowText));
}

QPalette dunklePalette()
{
    QPalette p;
    const QColor fenster(45, 45, 48), grund(30, 30, 32), text(230, 230, 230), aus(128, 128, 128);
    p.setColor(QPalette::Window, fenster);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, grund);
    p.setColor(QPalette::AlternateBase, QColor(52, 52, 56));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(58, 58, 62));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 110, 110));
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(24, 24, 26));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(42, 110, 187));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(180, 140, 255));
    // Disabled text of every kind turns mid grey, and disabled input fields take the window colour
    // so they recede.
    for (const auto rolle : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, rolle, aus);
    p.setColor(QPalette::Disabled, QPalette::Base, fenster);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 74));
    return p;
}

// Answers to the portal: 1 prefers dark, 2 prefers light, 0 no preference.
int portalWert(const QVariant& v)
{
    QVariant w = v;
    // The portal's reply may wrap the value in more than one QDBusVariant, so layers are peeled
    // until a plain value remains. Anything that is not a number gives 0.
    while (w.canConvert<QDBusVariant>() && w.userType() == qMetaTypeId<QDBusVariant>())
        w = w.value<QDBusVariant>().variant();
    bool ok = false;
    const uint n = w.toUInt(&ok);
    return ok ? int(n) : 0;
}

void anwenden(bool dunkel)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a widget application there is nothing to style.
    if (!app)
        return;
    Zustand& z = zustand();
    // Captured only once, before this code sets any palette, so it stays the platform's own.
    if (!z.gemerkt) {
        z.plattform = QApplication::palette();
        z.plattformStil = app->style() ? app->style()->name() : QString();
        z.gemerkt = true;
    }
    // The wanted look matches the platform's, so any earlier switch to Fusion and the dark palette
    // is undone.
    if (dunkel == paletteDunkel(z.plattform)) {
        // The platform's own palette already is what is wanted.
        if (app->style() && app->style()->name() != z.plattformStil)
            QApplication::setStyle(QStyleFactory::create(z.plattformStil));
        QApplication::setPalette(z.plattform);
    } else if (dunkel) {
        // Fusion draws every part from the palette.
        if (!app->style() || app->style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(dunklePalette());
    } else {
        // Light on a dark platform takes the standard palette of whatever style is current.
        QApplication::setPalette(app->style() ? app->style()->standardPalette() : QPalette());
    }
    // The workspace keeps the brush it was made with; windows that draw
    // themselves (charts, lists) paint anew.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Workspace backgrounds are set again from the new Dark brush, and every top-level window
        // is repainted.
        for (QMdiArea* m : w->findChildren<QMdiArea*>())
            m->setBackground(QApplication::palette().brush(QPalette::Dark));
        w->update();
    }
}

// A session bus announced by the environment or at its usual place.
bool sitzungsbusDa()
{
    // Checks for an announced address first, then for a socket named "bus" in the runtime folder.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QByteArray laufzeit = qgetenv("XDG_RUNTIME_DIR");
    return !laufzeit.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(laufzeit) + QStringLiteral("/bus"));
}

class PortalBeobachter : public QObject {
    Q_OBJECT
public slots:
    void geaendert(const QString& bereich, const QString& schluessel, const QDBusVariant& wert)
    {
        // Only the portal's colour-scheme key matters. A fixed choice or the environment override
        // makes portal changes irrelevant.
        if (bereich != QStringLiteral("org.freedesktop.appearance") || schluessel != QStringLiteral("color-scheme"))
            return;
        if (zustand().wahl != Farbschema::Automatisch || qEnvironmentVariableIsSet("ARDANIS_COLOR_SCHEME"))
            return;
        const int n = portalWert(wert.variant());
        // 1 gives dark, 2 gives light, and 0 falls back to the platform palette's own darkness.
        anwenden(n == 1 ? true : n == 2 ? false : paletteDunkel(zustand().plattform));
    }
};

} // namespace

Farbschema farbschemaAus(const QString& text)
{
    // Trimmed and case-insensitive, so " Dark " gives Dunkel. Empty or unknown text gives
    // Automatisch.
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("light"))
        return Farbschema::Hell;
    if (t == QStringLiteral("dark"))
        return Farbschema::Dunkel;
    return Farbschema::Automatisch;
}

// The inverse of farbschemaAus: each value survives a round trip through the settings text.
QString farbschemaText(Farbschema f)
{
    switch (f) {
    case Farbschema::Hell: return QStringLiteral("light");
    case Farbschema::Dunkel: return QStringLiteral("dark");
    case Farbschema::Automatisch: break;
    }
    return QStringLiteral("auto");
}

bool desktopDunkel()
{
    // The variable overrides everything. Values other than dark or light fall through to the other
    // checks.
    const QByteArray vorgabe = qgetenv("ARDANIS_COLOR_SCHEME").trimmed().toLower();
    if (vorgabe == "dark")
        return true;
    if (vorgabe == "light")
        return false;
    // Only a session bus that is there: no bus daemon started for a question.
    if (sitzungsbusDa()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage frage = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                            QStringLiteral("/org/freedesktop/portal/desktop"),
                                                            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        frage << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        // An unconnected bus yields an empty message, which is not a ReplyMessage and so is
        // skipped; otherwise the call blocks for at most 300 ms.
        const QDBusMessage antwort = bus.isConnected() ? bus.call(frage, QDBus::Block, 300) : QDBusMessage();
        if (antwort.type() == QDBusMessage::ReplyMessage && !antwort.arguments().isEmpty()) {
            const int n = portalWert(antwort.arguments().constFirst());
            // A reply of 0 (no preference) falls through to GTK_THEME.
            if (n == 1 || n == 2)
                return n == 1;
        }
    }
    const QByteArray gtk = qgetenv("GTK_THEME").toLower();
    // Matches theme names ending in ":dark" or "-dark", in any case.
    if (gtk.endsWith(":dark") || gtk.endsWith("-dark"))
        return true;
    // No preference: whatever the platform gave.
    Zustand& z = zustand();
    // The captured platform palette is preferred, because the palette in effect may already be the
    // program's own dark one.
    return paletteDunkel(z.gemerkt ? z.plattform : QApplication::palette());
}

void farbschemaAnwenden(Farbschema wahl)
{
    Zustand& z = zustand();
    // Stored before anything else, because the portal watcher reads it to decide whether to react.
    z.wahl = wahl;
    anwenden(wahl == Farbschema::Dunkel || (wahl == Farbschema::Automatisch && desktopDunkel()));
    // The watcher is made at most once and is parented to the application, so it lives as long as
    // the application. It stays connected after the choice leaves Automatisch; geaendert then
    // ignores the signal.
    if (!z.beobachtet && QCoreApplication::instance() && sitzungsbusDa()) {
        z.beobachtet = true;
        auto* beobachter = new PortalBeobachter;
        beobachter->setParent(QCoreApplication::instance());
        QDBusConnection::sessionBus().connect(QStringLiteral("org.freedesktop.portal.Desktop"),
                                              QStringLiteral("/org/freedesktop/portal/desktop"),
                                              QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"),
                                              beobachter, SLOT(geaendert(QString, QString, QDBusVariant)));
    }
}

bool dunkelAktiv()
{
    return paletteDunkel(QApplication::palette());
}

} // namespace ardanis

#include "Farbschema.moc"
