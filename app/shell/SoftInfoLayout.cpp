#include "SoftInfoLayout.h"

#include <algorithm>

namespace ardanis {

QString versionsNummerText(int16_t version)
{
    const auto v = uint16_t(version);
    return QString::number(v >> 8, 16).toUpper() + u'.'
         + QStringLiteral("%1").arg(v & 0xFF, 2, 16, QChar(u'0')).toUpper();
}

QString VersionsText(std::optional<int16_t> bus, std::optional<int16_t> link, int16_t zusatzVerzoegerung)
{
    const auto nummer = [](std::optional<int16_t> v) {
        return v ? versionsNummerText(*v) : QStringLiteral("?");
    };
    // The libraries as this system loads them.
    QString text = QStringLiteral("libKOMNET32E.so V") + nummer(bus) + QStringLiteral(" libtavrolink.so V") + nummer(link);
    if (zusatzVerzoegerung > 0)
        text += QStringLiteral(" AdditonalDelay ") + QString::number(zusatzVerzoegerung);
    return text;
}

QString programmLabelText(const QString& produkt, int major, int minor, int revision)
{
    QString text = produkt + QStringLiteral(" V") + QString::number(major) + u'.' + QString::number(minor);
    if (revision != 0)
        text += u'.' + QString::number(revision);
    return text;
}

bool vorabVersion(int major, int revision)
{
    return revision != 0 || major < 1;
}

SoftInfoLayout softInfoLayout(const SoftInfoMasse& m)
{
    constexpr int rand = 120;       // inner margin of the frame
    constexpr int abstandLogo = 240; // between program label and logo
    SoftInfoLayout l;
    l.programm = QRect(QPoint(rand, rand), m.programm);
    l.logo = QRect(QPoint(l.programm.right() + 1 + abstandLogo, rand), m.logo);
    // The marker shares the logo's top and its right edge.
    l.marker = QRect(QPoint(l.logo.right() + 1 - m.marker.width(), rand), m.marker);
    int bildUnten = std::max(l.programm.bottom(), l.logo.bottom());
    if (m.markerSichtbar)
        bildUnten = std::max(bildUnten, l.marker.bottom());
    l.beschreibung = QRect(QPoint(rand, bildUnten + 1 + 200), m.beschreibung);
    l.version = QRect(QPoint(rand, l.beschreibung.bottom() + 1 + 300), m.version);
    const int rahmenHoehe = l.version.bottom() + 1 + 50;

    // Width: the widest of description, program label and logo (+500); the
    // version label and the OK button beside it must fit as well.
    int breite = std::max({l.beschreibung.right() + 1, l.programm.right() + 1, l.logo.right() + 1}) + 500;
    breite = std::max(breite, l.version.right() + 1 + 200 + m.ok.width() + 100);
    l.rahmen = QRect(150, 100, breite - 150, rahmenHoehe);
    l.ok = QRect(QPoint(l.rahmen.width() - 100 - m.ok.width(), l.rahmen.height() - 100 - m.ok.height()), m.ok);
    l.dialog = QSize(breite + 150, rahmenHoehe + 350);
    return l;
}

} // namespace ardanis
