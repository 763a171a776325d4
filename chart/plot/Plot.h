#pragma once
// The plotting layer: a time axis X, a left value axis Y and a right one Y2,
// two groups of up to 15 curves, legend, title, two cursor markers and labels
// attached to points. One draw() serves the screen, the clipboard, image files
// and printing. QtGui only.

#include "Stile.h"
#include "Summary.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace tavrochart::plot {

// Large value arrays are mapped whole at once: far fewer page faults than
// touching them page by page while they are filled.
struct WerteFreigabe {
    std::size_t bytes = 0;
    void operator()(double* p) const;
};
using WerteSpeicher = std::unique_ptr<double[], WerteFreigabe>;
WerteSpeicher werteHolen(std::size_t n);
// Room for at least `n` values in `s`, which holds `kapazitaet` and keeps
// them. Grows by doubling; a mapped array is remapped, not copied, so the
// cost does not follow the number of values held. Updates `kapazitaet`.
void werteVergroessern(WerteSpeicher& s, std::size_t& kapazitaet, std::size_t n);

// Time stamps of one source, shared by all its curves: an array and
// whatever keeps it alive (a vector of its own, or the source's own time
// stamps, so that a large data set's are not copied). Stamps of a running
// recording grow at their end (a series made empty for it); the stamps
// already there never change, and each curve reads as many as it has values.
class ZeitReihe {
public:
    ZeitReihe() = default;
    // An empty series that grows with anhaengen().
    static std::shared_ptr<ZeitReihe> wachsend();
    explicit ZeitReihe(std::vector<double> werte)
    {
        auto eigen = std::make_shared<const std::vector<double>>(std::move(werte));
        daten_ = eigen->data();
        n_ = eigen->size();
        besitzer_ = std::move(eigen);
    }
    ZeitReihe(const double* daten, std::size_t n, std::shared_ptr<const void> besitzer)
        : besitzer_(std::move(besitzer)), daten_(daten), n_(n)
    {
    }
    const double* data() const { return daten_; }
    std::size_t size() const { return n_; }
    const double* begin() const { return daten_; }
    const double* end() const { return daten_ + n_; }
    double operator[](std::size_t i) const { return daten_[i]; }
    // Only for a series made by wachsend(): appends n stamps.
    void anhaengen(const double* t, std::size_t n);
    bool waechst() const { return bool(wachstum_); }

private:
    struct Wachstum;
    std::shared_ptr<const void> besitzer_;
    const double* daten_ = nullptr;
    std::size_t n_ = 0;
    std::shared_ptr<Wachstum> wachstum_;
};
using Zeiten = std::shared_ptr<const ZeitReihe>;
// Time stamps held by a vector of their own.
inline Zeiten zeitenAus(std::vector<double> werte)
{
    return std::make_shared<const ZeitReihe>(std::move(werte));
}

// The points of one curve: its time stamps (shared), its values (own copy)
// and the min/max summary of the values.
class Kurve {
public:
    // Takes n values (holes: kLoch; NaN and infinities become holes). A curve
    // with the same time stamps lends what is known of them (order, range).
    // Values at or above `lochAb` are holes too (the markers of a data set).
    Kurve(Zeiten x, const double* y, std::size_t n, const Kurve* gleicheZeiten = nullptr, double lochAb = kLoch);
    // Appends n values whose time stamps follow in its (grown) time series:
    // the cost follows n, not the curve's length. The curve then equals one
    // made of all its values at once.
    void anhaengen(const double* y, std::size_t n, double lochAb = kLoch);

    std::size_t size() const { return n_; }
    const double* x() const { return x_->data(); }
    const double* y() const { return y_.get(); }
    const Zeiten& zeiten() const { return x_; }
    bool sortiert() const { return sortiert_; }
    // Value range without holes (empty when all are holes) and time range.
    MinMax werte() const { return summary_.gesamt(); }
    MinMax zeitBereich() const { return zeit_; }
    MinMax bereich(std::size_t von, std::size_t bis) const { return summary_.bereich(y_.get(), von, bis); }
    const Summary& summary() const { return summary_; }
    // Bytes of this curve's own arrays (values and summary).
    std::size_t eigeneBytes() const { return n_ * sizeof(double) + summary_.bytes(); }

private:
    void zeitenPruefen(std::size_t von);

    Zeiten x_;
    WerteSpeicher y_;
    std::size_t n_;
    std::size_t kapazitaet_;
    Summary summary_;
    MinMax zeit_ {1.0, -1.0};
    bool sortiert_ = true;
};

struct Achse {
    double ansichtMin = kLoch;
    double ansichtMax = kLoch;
    // Annotation spacing and decimals; automatic: a 1-2-5 spacing that suits
    // the room on the axis.
    bool automatisch = true;
    double abstand = 1;
    int praezision = 0;
    // Explicit value labels; when there are any they replace the numbers.
    std::vector<std::pair<double, QString>> beschriftungen;
    QString titel;
    // Beside the title at the axis's right end (the time axis: its zone).
    QString zusatz;
    bool sichtbar = true;
    GitterStil gitter;
};

struct Marke {
    double wert = 0;
    bool sichtbar = false;
};

struct Beschriftung {
    QString name;
    QString text;
    int gruppe = 1;   // 1, 2
    int kurve = 1;    // 1-based
    int32_t punkt = 1; // 1-based
};

struct Gruppe {
    std::vector<std::shared_ptr<Kurve>> kurven;
    std::array<LinienStil, kKurvenProGruppe> linien;
    std::array<SymbolStil, kKurvenProGruppe> symbole;
    QStringList legende;
};

struct Treffer {
    int kurve = 0;      // 1-based, 0: none
    int32_t punkt = 0;  // 1-based
    double abstand = 0; // pixels
};

// An automatic 1-2-5 spacing for a span with room for about `marken` marks,
// and the decimals it needs.
std::pair<double, int> automatischerAbstand(double spanne, double marken);
// The marks of a spacing within [min, max].
std::vector<double> marken(double min, double max, double abstand);

// The colours a plot is drawn in. Paper, pictures and the clipboard are
// light; on screen the plot follows the window's palette, and on a dark one
// colours too dark to read are shown lighter (the stored colours stay).
struct Farben {
    QColor grund = Qt::white;
    QColor text = Qt::black;
    QColor notiz = QColor(255, 255, 255, 200); // behind a data label
    QColor marke = QColor(40, 40, 40);         // cursor lines
    bool dunkel = false;

    static Farben hell() { return {}; }
    // Dark when the palette's base is darker than its text.
    static Farben ausPalette(const QPalette& p);
    // A curve's or symbol's colour as shown: on a dark ground one with too
    // little contrast gets its lightness mirrored (black becomes white,
    // navy a light blue); on a light ground every colour stays.
    QColor kurve(const QColor& c) const;
    // A grid's colour: on a dark ground its lightness mirrored, so a light
    // grey grid stays as faint as on paper.
    QColor gitter(const QColor& c) const;
};
// Contrast ratio of two colours (1 to 21), from their relative luminance.
double kontrast(const QColor& a, const QColor& b);

class Plot {
public:
    Plot();

    Achse x, y, y2;
    std::array<Gruppe, 2> gruppen;
    QString titel;
    bool legendeSichtbar = false;
    Marke markeX, markeY;
    std::vector<Beschriftung> beschriftungen;
    bool gebuendelt = false;
    QFont schrift;
    Farben farben;

    Gruppe& gruppe(int g) { return gruppen[g == 2 ? 1 : 0]; }
    const Gruppe& gruppe(int g) const { return gruppen[g == 2 ? 1 : 0]; }
    Achse& wertAchse(int g) { return g == 2 ? y2 : y; }
    const Achse& wertAchse(int g) const { return g == 2 ? y2 : y; }

    // Data limits over all curves (kLoch when there is no data).
    std::pair<double, double> datenX() const;
    std::pair<double, double> datenY(int g) const;

    // The plot area inside a drawing rectangle.
    QRectF plotRect(const QRectF& flaeche) const;
    // Spacing and decimals a value axis uses now within a plot area.
    std::pair<double, int> abstandInGebrauch(int g, const QRectF& plot) const;

    double pixelAusX(double t, const QRectF& plot) const;
    double pixelAusY(int g, double v, const QRectF& plot) const;
    double xAusPixel(double px, const QRectF& plot) const;
    double yAusPixel(int g, double py, const QRectF& plot) const;

    // The nearest point of a group to a pixel position (distance in pixels in
    // both directions).
    Treffer naechsterPunkt(int g, QPointF pixel, const QRectF& plot) const;

    void draw(QPainter* p, const QRectF& flaeche) const;

private:
    void zeichneKurve(QPainter& p, const Kurve& k, int g, int s, const QRectF& plot) const;
    void zeichneAchsen(QPainter& p, const QRectF& plot) const;
    void zeichneLegende(QPainter& p, const QRectF& bereich) const;
    void zeichneBeschriftungen(QPainter& p, const QRectF& plot) const;
    double legendenHoehe(double breite) const;
};

} // namespace tavrochart::plot
