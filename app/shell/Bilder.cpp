/*
 * Paints the program's pictures with QPainter on transparent square pixmaps made by leeresBild: a
 * gauge logo with scale ticks and a needle, an eight-pointed star marker, and an icon holding the
 * logo at seven sizes.
 */
#include "Bilder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace ardanis {

namespace {
// A square picture of g logical pixels at the screen's pixel ratio, drawn
// in logical coordinates.
QPixmap leeresBild(int g, qreal dpr = 0)
{
    // A ratio of zero or less asks for the application's ratio, or 1.0 when there is no
    // application object.
    if (dpr <= 0)
        dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // Example: g = 32 at ratio 2 gives 64 by 64 pixels.
    QPixmap bild(QSize(g, g) * dpr);
    bild.setDevicePixelRatio(dpr);
    bild.fill(Qt::transparent);
    return bild;
}
} // namespace

QPixmap programmLogo(int g, qreal dpr)
{
    QPixmap bild = leeresBild(g, dpr);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(g * 0.06, g * 0.06, g * 0.88, g * 0.88);
    p.setPen(QPen(QColor(230, 230, 240), g * 0.05));
    p.setBrush(QColor(20, 60, 160));
    p.drawEllipse(r);
    // Scale ticks over 270 degrees.
    p.setPen(QPen(Qt::white, g * 0.03, Qt::SolidLine, Qt::RoundCap));
    const QPointF mitte = r.center();
    for (int i = 0; i <= 8; ++i) {
        // Angles run from 225 down to -45 degrees in 33.75 degree steps, which leaves the scale
        // open at the bottom; the sine is negated because screen y grows downward.
        const double w = (225.0 - i * 270.0 / 8) * M_PI / 180.0;
        const QPointF aussen = mitte + QPointF(std::cos(w), -std::sin(w)) * (g * 0.36);
        const QPointF innen = mitte + QPointF(std::cos(w), -std::sin(w)) * (g * 0.29);
        p.drawLine(innen, aussen);
    }
    // Needle.
    const double w = 60.0 * M_PI / 180.0;
    p.setPen(QPen(QColor(255, 170, 0), g * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(mitte, mitte + QPointF(std::cos(w), -std::sin(w)) * (g * 0.33));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(mitte, g * 0.06, g * 0.06);
    return bild;
}

QPixmap vorabMarker(int g)
{
    QPixmap bild = leeresBild(g);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath stern;
    for (int i = 0; i < 16; ++i) {
        // Points alternate between the outer and the inner radius at 22.5 degree steps, which
        // gives eight tips.
        const double radius = (i % 2 == 0) ? g * 0.48 : g * 0.34;
        const double w = i * M_PI / 8;
        const QPointF pt(g / 2.0 + radius * std::cos(w), g / 2.0 + radius * std::sin(w));
        if (i == 0)
            stern.moveTo(pt);
        else
            stern.lineTo(pt);
    }
    stern.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(stern);
    return bild;
}

QIcon programmIcon()
{
    QIcon icon;
    // Plain pixels: the icon picks the size that suits the screen's scale.
    for (int g : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(programmLogo(g, 1.0));
    return icon;
}

} // namespace ardanis
