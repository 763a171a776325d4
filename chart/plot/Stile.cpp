/*
 * Turns style numbers into what Qt paints with. stiftFuer builds a pen for a line pattern,
 * standardFarbe and standardMuster give a curve's default colour and pattern from its group and
 * slot, and symbolZeichnen draws one point symbol centred on a pixel position.
 */
#include "Stile.h"

#include <QPainter>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace tavrochart::plot {

QPen stiftFuer(int muster, const QColor& farbe, double breite)
{
    // A negative width is clamped to 0, which Qt draws as a one-pixel cosmetic line.
    QPen pen(farbe, std::max(breite, 0.0));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (muster) {
    case 2:
        pen.setStyle(Qt::SolidLine);
        break;
    case 3:
        // Qt dash patterns count in pen widths, so a 2-pixel pen gives 18 pixels on and 8 off.
        pen.setDashPattern({9, 4});
        break;
    case 4:
        pen.setStyle(Qt::DotLine);
        break;
    case 5:
        pen.setDashPattern({3, 3});
        break;
    case 6:
        pen.setDashPattern({9, 3, 3, 3, 9, 3});
        break;
    case 7:
        pen.setStyle(Qt::DashDotLine);
        break;
    // Pattern 1, 0 and any number past 7 draw no line.
    default:
        pen.setStyle(Qt::NoPen);
        break;
    }
    return pen;
}

QColor standardFarbe(int gruppe, int slot)
{
    // Fifteen hues, the first seven the safest pairings; the right axis runs
    // through the same list from its middle so that curve 1 of each axis
    // differs.
    static constexpr std::array<QRgb, kKurvenProGruppe> kFarben = {
        0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7, 0xE69F00, 0x56B4E9, 0x000000, 0x882255,
        0x117733, 0x332288, 0x999933, 0xAA4499, 0x44AA99, 0x88CCEE, 0xDDCC77};
    // Out-of-range slots are clamped to 1..15, then made 0-based.
    const int i = std::clamp(slot, 1, kKurvenProGruppe) - 1;
    // Group 2 starts seven entries on: slot 1 takes index 7, and slot 9 wraps to (8 + 7) % 15 = 0.
    const int k = gruppe == 2 ? (i + 7) % kKurvenProGruppe : i;
    return QColor::fromRgb(kFarben[std::size_t(k)]);
}

int standardMuster(int gruppe)
{
    return gruppe == 2 ? 3 : 2;
}

void symbolZeichnen(QPainter& p, int form, QPointF m, double g, const QColor& farbe)
{
    // Form 1, unknown forms and a size of 0 or less draw nothing.
    if (form <= 1 || form > kSymbolFormen || g <= 0)
        return;
    // g is the symbol's full width, so every shape reaches r from the centre.
    const double r = g / 2;
    const QPen strich(farbe, 1);
    const auto dreieck = [&](bool unten) {
        // s = -1 flips the apex below the centre, giving a downward triangle.
        const double s = unten ? -1 : 1;
        return QPolygonF({QPointF(m.x(), m.y() - s * r), QPointF(m.x() + r, m.y() + s * r), QPointF(m.x() - r, m.y() + s * r)});
    };
    const QPolygonF raute({QPointF(m.x(), m.y() - r), QPointF(m.x() + r, m.y()), QPointF(m.x(), m.y() + r), QPointF(m.x() - r, m.y())});
    const QRectF box(m.x() - r, m.y() - r, g, g);
    // The painter's pen and brush are restored, so the caller's state survives.
    p.save();
    p.setPen(strich);
    p.setBrush(farbe);
    switch (form) {
    case 2:
        p.drawEllipse(m, r, r);
        break;
    case 3:
        p.fillRect(box, farbe);
        break;
    case 4:
        p.drawPolygon(dreieck(false));
        break;
    case 5:
        p.drawPolygon(raute);
        break;
    case 6:
        for (int k = 0; k < 4; ++k) {
            // Four diameters at 0°, 45°, 90° and 135° form an eight-armed star.
            const double w = k * M_PI / 4;
            p.drawLine(QPointF(m.x() - r * std::cos(w), m.y() - r * std::sin(w)), QPointF(m.x() + r * std::cos(w), m.y() + r * std::sin(w)));
        }
        break;
    case 7:
        p.drawLine(QPointF(m.x(), m.y() - r), QPointF(m.x(), m.y() + r));
        break;
    case 8:
        p.drawLine(QPointF(m.x() - r, m.y()), QPointF(m.x() + r, m.y()));
        break;
    case 9:
        p.drawLine(QPointF(m.x(), m.y() - r), QPointF(m.x(), m.y() + r));
        p.drawLine(QPointF(m.x() - r, m.y()), QPointF(m.x() + r, m.y()));
        break;
    case 10:
        // Outline-only forms clear the fill brush set above.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(m, r, r);
        break;
    case 11:
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        break;
    case 12:
        p.drawPolygon(dreieck(true));
        break;
    case 13:
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.bottomLeft(), box.topRight());
        break;
    case 14:
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(dreieck(false));
        break;
    case 15:
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(raute);
        break;
    case 16:
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(dreieck(true));
        break;
    }
    p.restore();
}

} // namespace tavrochart::plot
