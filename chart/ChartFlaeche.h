#pragma once
// The plotting surface of a chart: draws the plot, takes the mouse and Ctrl+C,
// and shows the rubber band over a cached picture while a zoom is dragged.

#include <QPixmap>
#include <QWidget>

namespace tavrochart {

class Diagram;

class ChartFlaeche : public QWidget {
public:
    explicit ChartFlaeche(Diagram& d);

    // Takes a picture of the chart as it is now; the band is drawn over it
    // until bandEnde().
    void bandBeginn();
    void bandEnde();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    Diagram& d_;
    QPixmap bild_;
    bool band_ = false;
};

} // namespace tavrochart
