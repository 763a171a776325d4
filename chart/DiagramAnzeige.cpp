// Layout, tool bar, cursor read-out, legend, symbols, data labels, clipboard
// and printing of the chart.

#include "ChartFlaeche.h"
#include "Diagram.h"
#include "Gemeinsam.h"
#include "Hilfen.h"
#include "LaufzeitFehler.h"
#include "Prompts.h"
#include "Zeitachse.h"
#include "Zeitzone.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace tavrochart {

namespace {
// Sizes of the frame in pixels.
constexpr int kToolbarHoehe = 32;
constexpr int kLeistenBreite = 17;
constexpr int kStatusHoehe = 17;
constexpr int kMindestGroesse = 233;
constexpr int kLegendenRand = 100;
constexpr double kTwipsProMm = 56.7;

// Maps a group number to the index of the two-element per-group arrays: group 2 gives 1, and every
// other value, including 1, gives 0.
std::size_t gi(int g)
{
    return g == 2 ? 1 : 0;
}

// The pictures of the tool bar, simple line art on a 20 x 20 grid in the
// palette's button text colour.
void bildZeichnen(QPainter& p, const QString& key, const QColor& farbe)
{
    // Each picture is drawn on a 20 x 20 grid that LinienBild::paint scales to the icon's
    // rectangle. Antialiasing keeps the thin strokes smooth at small sizes.
    p.setRenderHint(QPainter::Antialiasing);
    const QPen stift(farbe, 1.6);
    p.setPen(stift);
    // Draws a magnifier: a lens of radius 5 around m and a handle running diagonally from its rim
    // toward the lower right.
    const auto lupe = [&](QPointF m) {
        p.drawEllipse(m, 5, 5);
        p.drawLine(m + QPointF(3.5, 3.5), m + QPointF(8, 8));
    };
    if (key == u"Settings") {
        p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
        // Eight spokes at 45 degree steps, each from radius 5 to radius 8 around the centre. For i
        // = 2 (90 degrees) the spoke runs from (10, 15) to (10, 18).
        for (int i = 0; i < 8; ++i) {
            const double w = i * M_PI / 4;
            p.drawLine(QPointF(10 + 5 * std::cos(w), 10 + 5 * std::sin(w)), QPointF(10 + 8 * std::cos(w), 10 + 8 * std::sin(w)));
        }
    } else if (key == u"ZoomAll") {
        p.drawRect(QRectF(5, 5, 10, 10));
        // Each corner line starts 55% of the way from the centre toward its corner and ends at the
        // corner. For (1, 1) it starts at 10 - 9 * 0.55 = 5.05, just outside the 5..15 square.
        for (const QPointF e : {QPointF(1, 1), QPointF(19, 1), QPointF(1, 19), QPointF(19, 19)})
            p.drawLine(QPointF(10, 10) + (e - QPointF(10, 10)) * 0.55, e);
    } else if (key == u"ZoomY1" || key == u"ZoomY2") {
        lupe(QPointF(key == u"ZoomY1" ? 11 : 8, 8));
        // The coloured bar marks the axis side: at x = 2 for the left axis and x = 18 for the
        // right one, with the lens shifted away from the bar.
        p.setPen(QPen(QColor(0, 114, 178), 2.4));
        const double x = key == u"ZoomY1" ? 2 : 18;
        p.drawLine(QPointF(x, 2), QPointF(x, 18));
    } else if (key == u"ZoomBack") {
        lupe(QPointF(11, 8));
        // A left-pointing arrow under the lens: a shaft plus two head strokes meeting at (1, 16).
        p.drawLine(QPointF(1, 16), QPointF(7, 16));
        p.drawLine(QPointF(1, 16), QPointF(4, 13));
        p.drawLine(QPointF(1, 16), QPointF(4, 19));
    } else if (key == u"Name") {
        p.drawLine(QPointF(4, 16), QPointF(15, 5));
        p.drawLine(QPointF(15, 5), QPointF(17, 7));
        p.drawLine(QPointF(17, 7), QPointF(6, 18));
        p.drawLine(QPointF(2, 19), QPointF(18, 19));
    } else if (key == u"Cursor") {
        p.drawLine(QPointF(10, 1), QPointF(10, 19));
        p.drawLine(QPointF(1, 10), QPointF(19, 10));
        p.drawEllipse(QPointF(10, 10), 3, 3);
    } else if (key == u"Legend") {
        p.drawRect(QRectF(1.5, 2.5, 17, 15));
        // Two coloured legend keys, each followed by a text stroke in the normal pen, which is
        // restored from stift for the text lines.
        p.setPen(QPen(QColor(213, 94, 0), 2));
        p.drawLine(QPointF(4, 7), QPointF(8, 7));
        p.setPen(QPen(QColor(0, 114, 178), 2));
        p.drawLine(QPointF(4, 13), QPointF(8, 13));
        p.setPen(stift);
        p.drawLine(QPointF(10, 7), QPointF(16, 7));
        p.drawLine(QPointF(10, 13), QPointF(16, 13));
    } else if (key == u"Symbols") {
        p.drawPolyline(QPolygonF({QPointF(1, 16), QPointF(7, 7), QPointF(13, 12), QPointF(19, 3)}));
        // Filled 5 x 5 squares centred on the two inner vertices of the polyline show the symbols.
        p.setBrush(QColor(0, 114, 178));
        for (const QPointF q : {QPointF(7, 7), QPointF(13, 12)})
            p.drawRect(QRectF(q - QPointF(2.5, 2.5), QSizeF(5, 5)));
    } else if (key == u"Add" || key == u"Remove") {
        p.drawPolyline(QPolygonF({QPointF(1, 17), QPointF(6, 9), QPointF(10, 13), QPointF(14, 5)}));
        // A green pen draws a plus for Add and an orange pen draws a minus for Remove. The
        // vertical stroke is added only for Add.
        p.setPen(QPen(key == u"Add" ? QColor(0, 158, 115) : QColor(213, 94, 0), 2.4));
        p.drawLine(QPointF(12, 15), QPointF(19, 15));
        if (key == u"Add")
            p.drawLine(QPointF(15.5, 11.5), QPointF(15.5, 18.5));
    } else if (key == u"Follow") {
        // A curve running into a bar at the right: the view keeps the newest.
        p.drawPolyline(QPolygonF({QPointF(1, 14), QPointF(5, 9), QPointF(9, 12), QPointF(14, 6)}));
        // A thick bar at the right edge, with an arrow pointing at it from below the curve.
        p.setPen(QPen(QColor(0, 114, 178), 2.4));
        p.drawLine(QPointF(18, 2), QPointF(18, 18));
        p.drawLine(QPointF(8, 17), QPointF(15, 17));
        p.drawLine(QPointF(12, 14), QPointF(15, 17));
        p.drawLine(QPointF(12, 20), QPointF(15, 17));
    } else if (key == u"LabelAdd" || key == u"LabelRemove") {
        p.drawLine(QPointF(3, 17), QPointF(8, 11));
        p.drawRect(QRectF(7, 3, 11, 8));
        // A label box on a leader line, with a green plus for LabelAdd or an orange minus for
        // LabelRemove.
        p.setPen(QPen(key == u"LabelAdd" ? QColor(0, 158, 115) : QColor(213, 94, 0), 2.2));
        p.drawLine(QPointF(9.5, 7), QPointF(15.5, 7));
        if (key == u"LabelAdd")
            p.drawLine(QPointF(12.5, 4.5), QPointF(12.5, 9.5));
    }
}

// Drawn for the size and pixel ratio asked and the palette of the moment:
// crisp at any scale, readable in a light or a dark scheme.
class LinienBild : public QIconEngine {
public:
    // The key selects which picture bildZeichnen draws. It is kept so that clone can build an
    // equal engine.
    explicit LinienBild(QString key) : key_(std::move(key)) {}
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette pal = QGuiApplication::palette();
        // Colours come from the application palette each time the icon is painted, using the
        // disabled colour group for disabled buttons.
        const QColor farbe = pal.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        p->save();
        p->translate(r.topLeft());
        // Scales the 20 x 20 grid to the requested rectangle, so a 32 x 32 rect uses a factor of
        // 1.6. save/restore keeps the caller's painter state unchanged.
        p->scale(r.width() / 20.0, r.height() / 20.0);
        bildZeichnen(*p, key_, farbe);
        p->restore();
    }
    QPixmap pixmap(const QSize& groesse, QIcon::Mode mode, QIcon::State state) override
    {
        // Starts from a transparent pixmap, so only the strokes are opaque.
        QPixmap pm(groesse);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), groesse), mode, state);
        return pm;
    }
    // QIcon copies its engine through clone, so each copy gets its own LinienBild with the same
    // key.
    QIconEngine* clone() const override { return new LinienBild(key_); }
    QString key() const override { return QStringLiteral("tavrochart-linienbild"); }

private:
    QString key_;
};

QIcon bildFuer(const QString& key)
{
    // QIcon takes ownership of the engine created here.
    return QIcon(new LinienBild(key));
}

QCursor zeigerBild(bool label)
{
    // At the screen's pixel ratio, so the pointer is as sharp as the rest.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap has 24 * dpr device pixels but reports dpr, so it stays 24 x 24 logical pixels.
    QPixmap pm(QSize(24, 24) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Each shape is stroked twice, first wide in white and then thin in black, so the pointer
    // shows a light outline around a dark core on any background.
    for (const auto& [farbe, breite] : {std::pair(QColor(Qt::white), 3.5), std::pair(QColor(Qt::black), 1.5)}) {
        p.setPen(QPen(farbe, breite));
        if (label) {
            // Label mode draws a leader line to a small box; otherwise a magnifier is drawn.
            p.drawLine(QPointF(2, 2), QPointF(9, 9));
            p.drawRect(QRectF(9, 9, 12, 8));
        } else {
            p.drawEllipse(QPointF(9, 9), 6, 6);
            p.drawLine(QPointF(13.5, 13.5), QPointF(21, 21));
        }
    }
    // The hot spot is the leader line's tip (2, 2) in label mode and the lens centre (9, 9)
    // otherwise.
    return label ? QCursor(pm, 2, 2) : QCursor(pm, 9, 9);
}
} // namespace

// ---------------------------------------------------------------- surface

ChartFlaeche::ChartFlaeche(Diagram& d) : QWidget(&d), d_(d)
{
    setObjectName(QStringLiteral("Chart"));
    // Mouse tracking delivers move events without a pressed button, which the cursor read-out
    // needs.
    setMouseTracking(true);
    // StrongFocus lets the surface take keyboard focus, so keyPressEvent receives the copy
    // shortcut.
    setFocusPolicy(Qt::StrongFocus);
    // Qt skips erasing the background before paintEvent, so each paint path must cover the whole
    // surface itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartFlaeche::bandBeginn()
{
    // Renders the chart once into a pixmap at the widget's size and pixel ratio. While the band is
    // being dragged, paintEvent only blits this pixmap and draws the rectangle over it, instead of
    // redrawing the plot on every mouse move.
    bild_ = QPixmap(size() * devicePixelRatioF());
    bild_.setDevicePixelRatio(devicePixelRatioF());
    QPainter p(&bild_);
    // The colours are taken from the palette before drawing, as paintEvent does, so the cached
    // picture matches the screen.
    d_.plot_.farben = plot::Farben::ausPalette(palette());
    d_.plot_.draw(&p, QRectF(rect()));
    band_ = true;
    update();
}

void ChartFlaeche::bandEnde()
{
    // Dropping the pixmap frees it, and the next paint draws the plot afresh.
    band_ = false;
    bild_ = QPixmap();
    update();
}

void ChartFlaeche::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The band path is used only while a cached picture exists; otherwise the plot is drawn
    // normally.
    if (band_ && !bild_.isNull()) {
        p.drawPixmap(0, 0, bild_);
        const auto& b = d_.rubberBand_;
        // sx == -1 means no band corner has been set yet, so only the cached picture is shown.
        if (b.sx != -1) {
            // normalized() gives a positive width and height whichever direction the band was
            // dragged.
            const QRectF r = QRectF(QPointF(b.sx, b.sy), QPointF(b.ex, b.ey)).normalized();
            p.fillRect(r, QColor(0, 114, 178, 40));
            // Pen width 0 is Qt's cosmetic one-pixel pen, drawn dashed in the chart's text colour.
            p.setPen(QPen(d_.plot_.farben.text, 0, Qt::DashLine));
            p.drawRect(r);
        }
        return;
    }
    // On screen the chart takes the window's colours, light or dark.
    d_.plot_.farben = plot::Farben::ausPalette(palette());
    d_.plot_.draw(&p, QRectF(rect()));
}

void ChartFlaeche::mousePressEvent(QMouseEvent* e)
{
    // All mouse handling lives in Diagram. The surface only forwards its events.
    d_.mausDruck(e);
}

void ChartFlaeche::mouseMoveEvent(QMouseEvent* e)
{
    d_.mausBewegung(e);
}

void ChartFlaeche::mouseReleaseEvent(QMouseEvent* e)
{
    d_.mausLos(e);
}

void ChartFlaeche::keyPressEvent(QKeyEvent* e)
{
    // Besides the platform's Copy sequence, Ctrl+C is checked explicitly. The event is consumed so
    // it does not travel further up.
    if (e->matches(QKeySequence::Copy) || (e->key() == Qt::Key_C && (e->modifiers() & Qt::ControlModifier))) {
        d_.inZwischenablage();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- access

QWidget* Diagram::flaeche() const
{
    return chart_;
}

QScrollBar* Diagram::leiste(int w) const
{
    // 0 gives the time bar, 1 the left-axis bar, and any other value the right-axis bar.
    return w == 0 ? scrT_ : w == 1 ? scrY1_ : scrY2_;
}

QAction* Diagram::knopf(const QString& key) const
{
    // Returns nullptr before the tool bar exists or when no action has this key as its object
    // name. toolbarBauen sets object names to the keys.
    if (!toolbar_)
        return nullptr;
    for (QAction* a : toolbar_->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QString Diagram::statusText(int panel) const
{
    // Panels are numbered from 1 here. Values outside 1..5 give an empty string.
    return panel >= 1 && panel <= 5 ? panels_[std::size_t(panel - 1)]->text() : QString();
}

bool Diagram::IsShowingLegend() const
{
    // The button's checked state is the stored state these three queries report.
    return knopf(QStringLiteral("Legend"))->isChecked();
}

bool Diagram::IsShowingCursor() const
{
    return knopf(QStringLiteral("Cursor"))->isChecked();
}

bool Diagram::IsShowingSymbols() const
{
    return knopf(QStringLiteral("Symbols"))->isChecked();
}

// ---------------------------------------------------------------- tool bar

void Diagram::toolbarBauen()
{
    // Each entry is a key with a flag for a checkable button. A null key becomes a separator, so
    // the bar shows groups: settings, zoom and follow, view switches, series, labels.
    const std::pair<const char*, bool> knoepfe[] = {
        {"Settings", false}, {nullptr, false}, {"ZoomAll", false}, {"ZoomY1", true}, {"ZoomY2", true},
        {"ZoomBack", false}, {"Follow", true}, {nullptr, false}, {"Name", false}, {"Cursor", true}, {"Legend", true},
        {"Symbols", true}, {nullptr, false}, {"Add", false}, {"Remove", false}, {nullptr, false},
        {"LabelAdd", true}, {"LabelRemove", false}};
    for (const auto& [key, zweiStufig] : knoepfe) {
        if (!key) {
            toolbar_->addSeparator();
            continue;
        }
        // The key is both the action's object name, used by knopf, and the argument captured by
        // value in the click handler.
        const QString k = QLatin1String(key);
        QAction* a = toolbar_->addAction(bildFuer(k), QString());
        a->setObjectName(k);
        a->setCheckable(zweiStufig);
        connect(a, &QAction::triggered, this, [this, k]() { toolbarKlick(k); });
    }
    // The left axis is the one the mouse zooms at first.
    knopf(QStringLiteral("ZoomY1"))->setChecked(true);
    // LabelRemove stays disabled until a label exists. labelPlatzieren later enables it from
    // HasLabels.
    knopf(QStringLiteral("LabelRemove"))->setEnabled(false);

    // Follow: the button turns following on and off, its menu says how much
    // of a running source the view shows then.
    QAction* folgen = knopf(QStringLiteral("Follow"));
    auto* menue = new QMenu(this);
    // The QActionGroup makes the minute choices exclusive, so checking one unchecks the previous
    // one.
    auto* gruppe = new QActionGroup(menue);
    for (const int minuten : folgeWahlen()) {
        QAction* m = menue->addAction(QString());
        m->setObjectName(QStringLiteral("Follow%1").arg(minuten));
        m->setData(minuten);
        m->setCheckable(true);
        // Only the choice equal to the current folgeMinuten_ starts checked.
        m->setChecked(minuten == folgeMinuten_);
        gruppe->addAction(m);
        connect(m, &QAction::triggered, this, [this, minuten]() {
            // A minute choice ends label mode, stores the new span, saves the settings and
            // switches following on. The view is refreshed only while the Follow button is
            // enabled.
            labelModeBeenden();
            folgeMinutenSetzen(minuten);
            einstellungenSpeichern();
            folgenSetzen(true);
            if (knopf(QStringLiteral("Follow"))->isEnabled())
                laufendNachfuehren();
        });
    }
    folgen->setMenu(menue);
    if (auto* b = qobject_cast<QToolButton*>(toolbar_->widgetForAction(folgen)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    folgen->setChecked(folgt_);
    // Follow starts disabled whatever folgt_ holds; something else has to enable it.
    folgen->setEnabled(false);
}

void Diagram::labelModeBeenden()
{
    // Clears both the mode flag and the button, so the two stay in step. The pointer is updated
    // separately by zeigerAktualisieren.
    labelMode_ = false;
    knopf(QStringLiteral("LabelAdd"))->setChecked(false);
}

void Diagram::zeigerAktualisieren()
{
    // Picks the label pointer or the magnifier from labelMode_. Nothing happens before the surface
    // exists.
    if (chart_)
        chart_->setCursor(zeigerBild(labelMode_));
}

void Diagram::toolbarKlick(const QString& key)
{
    // Several branches open dialogs or emit signals during which this widget may be destroyed. The
    // guard checked at the end keeps the pointer update from touching a deleted object.
    QPointer<Diagram> selbst(this);
    // Any button other than LabelAdd ends label mode first, so placing a label never overlaps
    // another action.
    if (key != u"LabelAdd")
        labelModeBeenden();
    if (key == u"ZoomAll") {
        ZoomAll();
    } else if (key == u"ZoomBack") {
        ZoomZurueck();
    } else if (key == u"Settings") {
        DialogSettings();
    } else if (key == u"Name") {
        Rename();
    } else if (key == u"Cursor") {
        ToggleCursor();
        // Cursor, legend and symbol switches are saved right away; zoom and rename actions are not
        // saved here.
        einstellungenSpeichern();
    } else if (key == u"Legend") {
        ToggleLegende();
        einstellungenSpeichern();
    } else if (key == u"Symbols") {
        ToggleSymbole();
        einstellungenSpeichern();
    } else if (key == u"Remove") {
        Delete();
    } else if (key == u"Add") {
        emit AddSeriesButton();
    } else if (key == u"ZoomY1") {
        // ZoomY1 and ZoomY2 behave as a radio pair: the clicked one is forced checked, even if its
        // own toggle just unchecked it, and the other is cleared.
        knopf(QStringLiteral("ZoomY1"))->setChecked(true);
        knopf(QStringLiteral("ZoomY2"))->setChecked(false);
        zoomOnY2_ = false;
    } else if (key == u"ZoomY2") {
        knopf(QStringLiteral("ZoomY2"))->setChecked(true);
        knopf(QStringLiteral("ZoomY1"))->setChecked(false);
        zoomOnY2_ = true;
    } else if (key == u"LabelAdd") {
        // Label mode follows the checkable button's new state, so a second click switches it off.
        labelMode_ = knopf(QStringLiteral("LabelAdd"))->isChecked();
    } else if (key == u"LabelRemove") {
        // Removing labels is done only when there are labels.
        if (HasLabels())
            LabelRemove();
    } else if (key == u"Follow") {
        // Following takes the button's state. When it is switched on, the view is brought up to
        // date at once.
        folgenSetzen(knopf(QStringLiteral("Follow"))->isChecked());
        if (folgt_)
            laufendNachfuehren();
    }
    if (selbst)
        zeigerAktualisieren();
}

// ---------------------------------------------------------------- layout

void Diagram::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Layout runs after the base handler, on the new width() and height().
    layoutNeu();
}

void Diagram::plotRectNeu()
{
    // Computed for the surface in its own coordinates with origin (0, 0), which is the space mouse
    // positions arrive in.
    if (chart_)
        plotRect_ = plot_.plotRect(QRectF(0, 0, chart_->width(), chart_->height()));
}

void Diagram::layoutNeu()
{
    if (!chart_)
        return;
    // The batch flag is set for the whole layout and restored to its earlier value at the end, so
    // a caller that was already batching keeps batching.
    const bool batch = IsBatched();
    setIsBatched(true);
    Beschaeftigt busy;
    // The status row has height only while the cursor read-out is on. ToggleCursor relies on this
    // when it calls layoutNeu.
    const int statusH = cursorOn_ ? kStatusHoehe : 0;
    const int w = width(), h = height();
    const int tb = showToolbar_ ? kToolbarHoehe : 0;
    toolbar_->setVisible(showToolbar_);
    // The tool bar keeps its geometry even when hidden, but tb is 0 then, so the chart moves up to
    // the top.
    toolbar_->setGeometry(0, 0, w, kToolbarHoehe);
    statusBar_->setGeometry(0, h - statusH, w, statusH);
    statusBar_->setVisible(statusH > 0);
    {
        // Five equal panels, with the last one taking the remainder. For w = 503, pw = 100, so the
        // panels start at 0, 100, 200, 300, 400 and the last is 503 - 400 = 103 wide.
        const int pw = std::max(1, w / 5);
        for (std::size_t i = 0; i < panels_.size(); ++i)
            panels_[i]->setGeometry(int(i) * pw, 0, i + 1 == panels_.size() ? w - 4 * pw : pw, statusH);
    }
    bool waagrecht = false;
    // At a width of 233 pixels or less, nothing inside is rearranged.
    if (w > kMindestGroesse) {
        QRect c = chart_->geometry();
        // With one group, the chart spans from the left bar to the right edge; for w = 600 that is
        // left 17, width 583. The right bar is hidden and its zoom button disabled.
        if (NumGroups() < 2) {
            c.setLeft(kLeistenBreite);
            c.setWidth(w - kLeistenBreite);
            scrY2_->hide();
            knopf(QStringLiteral("ZoomY2"))->setEnabled(false);
            waagrecht = true;
        } else if (c.width() != w - 2 * kLeistenBreite) {
            c.setLeft(kLeistenBreite);
            c.setWidth(w - 2 * kLeistenBreite);
            scrY2_->setGeometry(c.left() + c.width(), scrY2_->y(), kLeistenBreite, scrY2_->height());
            scrY2_->show();
            knopf(QStringLiteral("ZoomY2"))->setEnabled(true);
            waagrecht = true;
        }
        c.moveTop(tb);
        if (h > kMindestGroesse)
            c.setHeight(std::max(1, h - tb - statusH - kLeistenBreite));
        chart_->setGeometry(c);
        // The time bar lies under the chart. The value bars take the chart's height at its left
        // and right.
        scrT_->setGeometry(c.left(), c.top() + c.height(), c.width(), kLeistenBreite);
        scrY1_->setGeometry(0, c.top(), kLeistenBreite, c.height());
        scrY2_->setGeometry(scrY2_->x(), c.top(), kLeistenBreite, c.height());
        // Time labels and the right grid are rebuilt only when the height allows a real layout.
        if (h > kMindestGroesse) {
            plotRectNeu();
            if (waagrecht)
                SetTimeLabels();
            if (NumGroups() == 2)
                SetY2Grid();
        }
    }
    legendenTexte();
    setIsBatched(batch);
    // Gives keyboard focus back to the surface so Ctrl+C keeps working after a relayout.
    if (chart_->isVisible())
        chart_->setFocus();
}

void Diagram::legendenTexte()
{
    const QFontMetricsF fm(plot_.schrift);
    // The room for a legend line is the chart width less a fixed 100 pixel margin, or the
    // control's width before the surface exists.
    const double raum = (chart_ ? chart_->width() : width()) - kLegendenRand;
    for (int g = 1; g <= 2; ++g) {
        auto& gr = plot_.gruppe(g);
        // Walks only as far as both the curves and the legend entries reach, so the curve list and
        // the legend list can differ in length.
        for (std::size_t s = 0; s < gr.kurven.size() && s < std::size_t(gr.legende.size()); ++s) {
            const QString& t = kurven_[gi(g)][s].LegendText;
            // legendenText gets the full text, its measured pixel width in the plot font, and the
            // room, and returns the entry shown.
            gr.legende[qsizetype(s)] = legendenText(t, fm.horizontalAdvance(t), raum);
        }
    }
    // The plot rectangle is recomputed after the legend entries change.
    plotRectNeu();
}

// ---------------------------------------------------------------- switches

void Diagram::ToggleCursor()
{
    // The button is set to the new state before the flag flips, so both agree afterwards.
    knopf(QStringLiteral("Cursor"))->setChecked(!cursorOn_);
    cursorOn_ = !cursorOn_;
    // When the read-out is switched off, both marker lines are hidden as well.
    if (!cursorOn_)
        plot_.markeX.sichtbar = plot_.markeY.sichtbar = false;
    // Relayout adds or removes the status row, then the chart is redrawn and listeners are told.
    layoutNeu();
    neuZeichnen();
    emit CursorChanged();
}

void Diagram::ToggleLegende()
{
    {
        Beschaeftigt busy;
        // As with the cursor, the button gets the new state first, then the plot flag is toggled.
        // Relayout follows because the legend can change the plot area.
        knopf(QStringLiteral("Legend"))->setChecked(!plot_.legendeSichtbar);
        plot_.legendeSichtbar = !plot_.legendeSichtbar;
        layoutNeu();
        neuZeichnen();
    }
    // The signal is sent after the block closes, so busy has already gone out of scope.
    emit LegendChanged();
}

void Diagram::SetSymbole(bool an)
{
    {
        Beschaeftigt busy;
        setIsBatched(true);
        if (!an) {
            symbolsOn_ = false;
            knopf(QStringLiteral("Symbols"))->setChecked(false);
            // Off: every slot of both groups, used or not, has its form saved into gemerkt_ and
            // replaced by form 1.
            for (int g = 1; g <= 2; ++g)
                for (std::size_t s = 0; s < std::size_t(plot::kKurvenProGruppe); ++s) {
                    gemerkt_[gi(g)][s] = plot_.gruppe(g).symbole[s].form;
                    plot_.gruppe(g).symbole[s].form = 1;
                }
        } else {
            symbolsOn_ = true;
            knopf(QStringLiteral("Symbols"))->setChecked(true);
            // On: only existing curves of the groups in use get a form, taken from the shared
            // style for that group and 1-based curve number rather than from gemerkt_.
            for (int g = 1; g <= NumGroups(); ++g)
                for (std::size_t s = 0; s < plot_.gruppe(g).kurven.size(); ++s)
                    plot_.gruppe(g).symbole[s].form = Gemeinsam::instanz().stil(g, int(s) + 1).symbolForm;
        }
        setIsBatched(false);
    }
    emit SymbolsChanged();
}

void Diagram::ToggleSymbole()
{
    // Flips the stored state and lets SetSymbole set the button, the plot and the signal.
    SetSymbole(!symbolsOn_);
}

// ---------------------------------------------------------------- cursor and labels

Diagram::Wahl Diagram::naechsterPunkt(QPointF pos) const
{
    Wahl w;
    const plot::Treffer a = plot_.naechsterPunkt(1, pos, plotRect_);
    const plot::Treffer b = plot_.naechsterPunkt(2, pos, plotRect_);
    // A hit needs a 1-based curve and point, so 0 means no hit in that group.
    const bool ha = a.kurve >= 1 && a.punkt >= 1, hb = b.kurve >= 1 && b.punkt >= 1;
    // When both groups hit, the nearer one wins, and group 1 wins a tie. With no hit the default
    // Wahl keeps group 0.
    if (ha && (!hb || a.abstand <= b.abstand))
        w = {1, a};
    else if (hb)
        w = {2, b};
    return w;
}

void Diagram::cursorAnzeige(QPointF pos)
{
    const Wahl w = naechsterPunkt(pos);
    // With no point near the mouse, both markers are hidden and the status panels keep their old
    // text.
    if (w.gruppe == 0) {
        plot_.markeX.sichtbar = plot_.markeY.sichtbar = false;
        neuZeichnen();
        return;
    }
    const int t = w.gruppe;
    const plot::Kurve& k = *plot_.gruppe(t).kurven[std::size_t(w.treffer.kurve - 1)];
    // Treffer indices are 1-based, so one is subtracted before indexing the curve's arrays.
    const double x = k.x()[w.treffer.punkt - 1];
    const double y = k.y()[w.treffer.punkt - 1];
    const double l = Zeitzone::ToLocalTime(x);
    // The formats are built once from the locale in effect on first use and kept afterwards.
    static const ZeitFormate formate = ZeitFormate::aus(QLocale());
    QString zeit;
    if (timebase_ != 0) {
        // Milliseconds past the whole second. For l * 86400 = 100.25 seconds, round(99.75) = 100
        // whole seconds, and the remainder, 0.25 / 86400 of l's unit, times 8.64e7 gives 250 ms.
        double ms = std::nearbyint(8.64e7 * (l - std::nearbyint(l * 86400 - 0.5) / 86400));
        // When the remainder rounds up to a full 1000 ms, the shown milliseconds wrap to 0.
        if (ms == 1000)
            ms = 0;
        zeit = formate.text(l - 5.78125e-6, formate.langZeit) + u'.' + QStringLiteral("%1").arg(int(ms), 3, 10, QLatin1Char('0'));
    } else {
        zeit = formate.text(l, formate.langZeit);
    }
    QLocale loc = QLocale();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // A curve with zero or more fixed decimals shows the value that way. A negative setting falls
    // back to 15 significant digits.
    const int stellen = kurven_[gi(t)][std::size_t(w.treffer.kurve - 1)].Nachkommastellen;
    // The five texts go in panel order: point number, date, time, value with axis unit, and legend
    // name padded with spaces.
    status_ = {QString::number(w.treffer.punkt), formate.text(l, formate.kurzDatum), zeit,
               (stellen >= 0 ? loc.toString(y, 'f', stellen) : loc.toString(y, 'g', 15)) + u' ' + axisUnit_[gi(t)],
               plot_.gruppe(t).legende.value(w.treffer.kurve - 1) + QStringLiteral("    ")};
    for (std::size_t i = 0; i < panels_.size(); ++i)
        panels_[i]->setText(status_[i]);
    // The vertical marker always sits at the point's x value.
    plot_.markeX = {x, true};
    if (t == 1) {
        plot_.markeY = {y, true};
    } else {
        const plot::Achse& r = plot_.y2;
        const plot::Achse& li = plot_.y;
        // Right-axis values are mapped into the left axis's view range, since the horizontal
        // marker is drawn in left-axis units. With y2 view 0..10, y view 0..100 and y = 5, the
        // marker lands at 50.
        plot_.markeY = {(y - r.ansichtMin) * (li.ansichtMax - li.ansichtMin) / (r.ansichtMax - r.ansichtMin) + li.ansichtMin, true};
    }
    neuZeichnen();
}

void Diagram::labelPlatzieren(QPointF pos)
{
    // Every dialog below is modal. The guard is checked after each one in case the widget was
    // destroyed meanwhile.
    QPointer<Diagram> selbst(this);
    const Wahl w = naechsterPunkt(pos);
    if (w.gruppe == 0)
        return;
    const int t = w.gruppe, s = w.treffer.kurve;
    const int32_t p = w.treffer.punkt;
    bool vorhanden = false;
    const auto ende = [&]() {
        labelModeBeenden();
        zeigerAktualisieren();
    };
    // Only dropped labels on the same group, curve and point count as existing. Each match is
    // copied, then offered for editing in turn.
    for (std::size_t i = 0; i < plot_.beschriftungen.size(); ++i) {
        const plot::Beschriftung b = plot_.beschriftungen[i];
        if (b.name != u"Dropped" || b.gruppe != t || b.kurve != s || b.punkt != p)
            continue;
        vorhanden = true;
        ardanis::Meldung m {Text(510) + u'\n' + u'\'' + b.text + u'\'' + u'\n' + Text(511), Text(203),
                            ardanis::Symbol::Frage, ardanis::Knoepfe::JaNein};
        const ardanis::Antwort a = dienst().meldung(m, this);
        if (!selbst)
            return;
        // Yes opens an input prefilled with the old text. An empty or cancelled answer keeps the
        // label unchanged.
        if (a == ardanis::Antwort::Ja) {
            const auto neu = dienst().eingabe(Text(509), Text(204), b.text, this);
            if (!selbst)
                return;
            // The index is checked again because the label list may have changed while the dialogs
            // were open.
            if (neu && !neu->isEmpty() && i < plot_.beschriftungen.size())
                plot_.beschriftungen[i].text = *neu;
        }
        // Label mode ends after each handled label, whatever the answer.
        ende();
    }
    if (!vorhanden) {
        const plot::Kurve& k = *plot_.gruppe(t).kurven[std::size_t(s - 1)];
        const double x = k.x()[p - 1], y = k.y()[p - 1];
        static const ZeitFormate formate = ZeitFormate::aus(QLocale());
        QLocale loc = QLocale();
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        // The suggested text is the local time in the general format, a comma, then the value with
        // 15 significant digits and the axis unit directly appended.
        const QString vorgabe = formate.text(Zeitzone::ToLocalTime(x), formate.allgemein) + QStringLiteral(", ")
                              + loc.toString(y, 'g', 15) + axisUnit_[gi(t)];
        const auto text = dienst().eingabe(Text(508), Text(203), vorgabe, this);
        if (!selbst)
            return;
        // An empty or cancelled input adds nothing, but label mode still ends and LabelsChanged is
        // still sent.
        if (text && !text->isEmpty())
            plot_.beschriftungen.push_back({QStringLiteral("Dropped"), *text, t, s, p});
        ende();
        emit LabelsChanged();
        if (!selbst)
            return;
    }
    // The remove button follows whether any label is left.
    knopf(QStringLiteral("LabelRemove"))->setEnabled(HasLabels());
    neuZeichnen();
}

// ---------------------------------------------------------------- pictures

namespace {
// Pictures and paper leave out the cursor's cross-hair; the window keeps it.
class OhneCursor {
public:
    // Saves both markers and hides them for as long as the object lives. The destructor puts back
    // the saved markers, including their visibility.
    explicit OhneCursor(plot::Plot& p) : plot_(p), x_(p.markeX), y_(p.markeY)
    {
        p.markeX.sichtbar = p.markeY.sichtbar = false;
    }
    ~OhneCursor()
    {
        plot_.markeX = x_;
        plot_.markeY = y_;
    }
    // Copying is deleted, so only one object restores a given saved state.
    OhneCursor(const OhneCursor&) = delete;
    OhneCursor& operator=(const OhneCursor&) = delete;

private:
    plot::Plot& plot_;
    plot::Marke x_, y_;
};
} // namespace

void Diagram::bildZeichnen(QPainter& p, const QRectF& ziel)
{
    // Pictures, the clipboard and paper are light whatever the screen is.
    const OhneCursor ohne(plot_);
    // The screen colours are saved, replaced by the light set for this drawing only, and put back
    // afterwards.
    const plot::Farben bildschirm = plot_.farben;
    plot_.farben = plot::Farben::hell();
    plot_.draw(&p, ziel);
    plot_.farben = bildschirm;
}

QImage Diagram::bild(QSize groesse)
{
    // The image has no alpha and is filled white first, so any area the plot leaves undrawn stays
    // white.
    QImage img(groesse, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    bildZeichnen(p, QRectF(QPointF(0, 0), QSizeF(groesse)));
    return img;
}

void Diagram::inZwischenablage()
{
    QClipboard* c = QGuiApplication::clipboard();
    // The copied picture has the surface's current size in pixels.
    const QImage img = bild(chart_->size());
    // Without a clipboard or with a failed image, a message showing the application error number
    // appears and nothing is copied.
    if (!c || img.isNull()) {
        ardanis::Meldung m {QString::number(ardanis::fehler::Anwendungsfehler), caption(), ardanis::Symbol::Keins, ardanis::Knoepfe::Ok};
        dienst().meldung(m, this);
        return;
    }
    c->setImage(img);
}

bool Diagram::PrintToDestination(QPainter& ziel, double X0, double Y0, double x1, double y1)
{
    // The control takes the print size, in pixels of the screen (15 twips a
    // pixel), so that fonts and lines keep their proportions on paper.
    const double twipsProPixel = 15;
    // Sizes come in millimetres. For x1 = 180 mm the control becomes 56.7 * 180 / 15 = 680.4, so
    // 680 pixels wide; the height uses y1 - 1 mm.
    resize(int(std::nearbyint(kTwipsProMm * x1 / twipsProPixel)), int(std::nearbyint(kTwipsProMm * (y1 - 1) / twipsProPixel)));
    // After the resize, layout, time labels and right grid are rebuilt for the new size before
    // drawing.
    layoutNeu();
    SetTimeLabels();
    SetY2Grid();
    setIsBatched(false);
    QPaintDevice* dev = ziel.device();
    // Without a device, the logical DPI below cannot be read, so the call stops with a message.
    if (!dev) {
        dienst().meldung({QStringLiteral("Chart.DrawToDC fehlgeschlagen!"), caption(), ardanis::Symbol::Keins, ardanis::Knoepfe::Ok}, this);
        return false;
    }
    // Device pixels per millimetre.
    const double pxMmX = dev->logicalDpiX() / 25.4, pxMmY = dev->logicalDpiY() / 25.4;
    // The top is moved down 1 mm and the height reduced by 1 mm, matching the height passed to
    // resize above.
    const QRectF rechteck(std::nearbyint(X0 * pxMmX), std::nearbyint((Y0 + 1) * pxMmY), std::nearbyint(x1 * pxMmX),
                          std::nearbyint((y1 - 1) * pxMmY));
    const QSizeF quelle = chart_->size();
    // A zero-sized surface or target would make the scale factor below undefined, so drawing stops
    // with a message.
    if (quelle.isEmpty() || rechteck.isEmpty()) {
        dienst().meldung({QStringLiteral("Chart.DrawToDC fehlgeschlagen!"), caption(), ardanis::Symbol::Keins, ardanis::Knoepfe::Ok}, this);
        return false;
    }
    // One scale for both directions, so that text, symbols and lines keep
    // their proportions; the plot is laid out for the rectangle's shape.
    const double f = rechteck.width() / quelle.width();
    ziel.save();
    ziel.translate(rechteck.topLeft());
    ziel.scale(f, f);
    // The source height is the target height divided by f, so after scaling the drawing fills the
    // whole target height even when its aspect differs from the surface's.
    bildZeichnen(ziel, QRectF(0, 0, quelle.width(), rechteck.height() / f));
    // restore undoes the translation and scale, so the caller's painter is left as it was.
    ziel.restore();
    return false;
}

} // namespace tavrochart
