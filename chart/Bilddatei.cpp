// The chart as a picture file: PNG, SVG or PDF by the file's extension,
// through the same drawing as the screen.

#include "Ausgabedatei.h"
#include "ChartFlaeche.h"
#include "Diagram.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace tavrochart {

bool Diagram::bildSchreiben(const QString& pfad, QSize groesse, const QStringList& eingaben, ardanis::AusgabeFehler* fehler)
{
    const QString endung = QFileInfo(pfad).suffix().toLower();
    if (groesse.isEmpty())
        groesse = chart_->size();
    const QRectF flaeche(QPointF(0, 0), QSizeF(groesse));
    // The picture is complete or the old file stays: every writer's result
    // and the device's are looked at before the file takes the old one's place.
    ardanis::Ausgabedatei datei(pfad, eingaben);
    const auto ergebnis = [&](bool ok) {
        ok = ok && datei.abschliessen();
        if (fehler)
            *fehler = ok ? ardanis::AusgabeFehler::Keiner
                         : datei.fehler() == ardanis::AusgabeFehler::Keiner ? ardanis::AusgabeFehler::Schreiben : datei.fehler();
        return ok;
    };
    if (!datei.oeffnen())
        return ergebnis(false);
    bool ok = false;
    if (endung == u"png") {
        ok = bild(groesse).save(&datei.geraet(), "PNG");
    } else if (endung == u"svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&datei.geraet());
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
        QPdfWriter pdf(&datei.geraet());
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
    return ergebnis(ok);
}

} // namespace tavrochart
