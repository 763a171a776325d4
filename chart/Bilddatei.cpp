// The chart as a picture file: PNG, SVG or PDF by the file's extension,
// through the same drawing as the screen.

#include "ChartFlaeche.h"
#include "Diagram.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace tavrochart {

bool Diagram::bildSchreiben(const QString& pfad, QSize groesse)
{
    const QString endung = QFileInfo(pfad).suffix().toLower();
    if (groesse.isEmpty())
        groesse = chart_->size();
    const QRectF flaeche(QPointF(0, 0), QSizeF(groesse));
    QSaveFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly))
        return false;
    bool ok = false;
    if (endung == u"png") {
        ok = bild(groesse).save(&datei, "PNG");
    } else if (endung == u"svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&datei);
        svg.setSize(groesse);
        svg.setViewBox(flaeche);
        QPainter p;
        ok = p.begin(&svg);
        if (ok) {
            bildZeichnen(p, flaeche);
            ok = p.end();
        }
    } else if (endung == u"pdf") {
        // One page of the picture's size at the screen's 96 dots per inch.
        QPdfWriter pdf(&datei);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(groesse) * 25.4 / 96, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        QPainter p;
        ok = p.begin(&pdf);
        if (ok) {
            bildZeichnen(p, flaeche);
            ok = p.end();
        }
    }
    return ok && datei.commit();
}

} // namespace tavrochart
