/*
 * Shows data sources as bold-free caption labels, each with one to ten curve check boxes, inside a
 * child area that paints bracket lines joining a caption to its boxes. AddItem and Clear change
 * the list of sources, and each change calls anordnen, which places captions and boxes, sizes the
 * widget and area, and shows the scroll bar and the All/None buttons. rollen moves and masks the
 * area so that only its visible band shows below the header. In single-select mode checking one
 * box unchecks all others. Sources and curves are addressed from 1 by the public accessors.
 */
#include "Kurven.h"

#include "Sprache.h"
#include "StringTabelle.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace ardanis {

namespace {
// The layout in pixels (twips / 15).
constexpr int kErsteOben = 3;           // 50
constexpr int kZeilenAbstand = 3;       // 40
constexpr int kQuellenAbstand = 7;      // 100
constexpr int kSichtbar = 200;          // 3000: taller lists scroll
constexpr int kPfeilSchritt = 10;       // 150
constexpr int kSpaltenAbstand = 19;     // 280
constexpr int kKastenVersatz = 1;       // 20
// Pixel heights with no twips counterpart.
constexpr int kKopfHoehe = 18;
constexpr int kKnopfHoehe = 23;
} // namespace

// The area of the boxes; draws the connector lines between a source and its curves.
class Kurven::Flaeche : public QWidget {
public:
    // The area is a child of the Kurven widget, so k_ stays valid for as long as the area exists.
    explicit Flaeche(Kurven& k) : QWidget(&k), k_(k) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        // For each source a horizontal line runs from 4 px right of the caption to each box's
        // vertical middle, and a vertical line at that x joins each box to the one above; boxes at
        // y 10 and 30 give lines at 10 and 30 and one from 10 to 30.
        for (const Quelle& q : k_.quellen_) {
            int vorher = -1;
            for (QCheckBox* box : q.kurven) {
                const int y = box->y() + box->height() / 2;
                const int x0 = q.caption->x() + q.caption->width() + 4;
                p.drawLine(x0, y, box->x() - 2, y);
                if (vorher >= 0)
                    p.drawLine(x0, vorher, x0, y);
                vorher = y;
            }
        }
    }

private:
    Kurven& k_;
};

Kurven::Kurven(QWidget* eltern) : QWidget(eltern)
{
    setObjectName(QStringLiteral("Kurven"));
    kopfQuelle_ = new QLabel(this);
    QFont fett = kopfQuelle_->font();
    fett.setBold(true);
    kopfQuelle_->setFont(fett);
    kopfKurve_ = new QLabel(this);
    kopfKurve_->setFont(fett);
    flaeche_ = new Flaeche(*this);
    alle_ = new QPushButton(this);
    alle_->setObjectName(QStringLiteral("btn_All"));
    keine_ = new QPushButton(this);
    keine_->setObjectName(QStringLiteral("btn_none"));
    leiste_ = new QScrollBar(Qt::Vertical, this);
    leiste_->setSingleStep(kPfeilSchritt);
    leiste_->hide();
    connect(leiste_, &QScrollBar::valueChanged, this, &Kurven::rollen);
    connect(alle_, &QPushButton::clicked, this, [this] {
        for (Quelle& q : quellen_)
            for (QCheckBox* k : q.kurven)
                k->setChecked(true);
    });
    connect(keine_, &QPushButton::clicked, this, [this] {
        for (Quelle& q : quellen_)
            for (QCheckBox* k : q.kurven)
                k->setChecked(false);
    });
    // Clear runs anordnen, which gives the empty widget its first size and hides the buttons.
    Clear();
}

void Kurven::Init(int16_t lanCode, const QString& loggerCaption, const QString& bezeichnerCaption)
{
    kopfQuelle_->setText(loggerCaption);
    kopfKurve_->setText(bezeichnerCaption);
    SetLanguage(lanCode);
}

void Kurven::SetLanguage(int16_t lanCode)
{
    // The button texts are table entries at the language code plus 801 and plus 802.
    alle_->setText(hauptTabelle().text(lanCode + 801));
    keine_->setText(hauptTabelle().text(lanCode + 802));
}

void Kurven::Clear()
{
    for (Quelle& q : quellen_) {
        // Captions and boxes belong to the area, which outlives the list, so they are deleted
        // here.
        delete q.caption;
        qDeleteAll(q.kurven);
    }
    quellen_.clear();
    naechsteOben_ = kErsteOben;
    anordnen();
}

void Kurven::AddItem(const QString& name, int32_t bezeichnerZahl, const QStringList& liste)
{
    Quelle q;
    q.caption = new QLabel(name, flaeche_);
    // Lets eventFilter catch presses on the caption.
    q.caption->installEventFilter(this);
    q.caption->setCursor(Qt::PointingHandCursor);
    q.caption->show();
    // Zero or less gives one box, more than ten gives ten; names missing from liste become empty
    // strings.
    const int n = std::clamp<int32_t>(bezeichnerZahl, 1, 10);
    for (int i = 0; i < n; ++i) {
        auto* k = new QCheckBox(liste.value(i), flaeche_);
        // The second source's third box is named Kurve22; i stays below ten, so names never run
        // into the next source's.
        k->setObjectName(QStringLiteral("Kurve%1").arg(10 * (quellen_.size() + 1) + i));
        // In single-select mode new boxes start unchecked, otherwise checked.
        k->setChecked(!singleSelect_);
        connect(k, &QCheckBox::clicked, this, [this, k] { kastenGeklickt(k); });
        k->show();
        q.kurven << k;
    }
    quellen_ << q;
    anordnen();
}

void Kurven::kastenGeklickt(QCheckBox* k)
{
    // Connected to clicked, which Qt emits for user clicks but not for setChecked, so the All/None
    // buttons and caption clicks change boxes without this method running.
    if (k->isChecked() && singleSelect_)
        for (Quelle& q : quellen_)
            for (QCheckBox* andere : q.kurven)
                if (andere != k)
                    andere->setChecked(false);
    emit geaendert();
}

bool Kurven::eventFilter(QObject* o, QEvent* e)
{
    // A click on a source: all its curves on, or off when the first one is on.
    if (e->type() == QEvent::MouseButtonPress && !singleSelect_)
        for (Quelle& q : quellen_)
            if (q.caption == o && !q.kurven.isEmpty()) {
                // The first box decides: off makes every box on, on makes every box off.
                const bool an = !q.kurven.first()->isChecked();
                for (QCheckBox* k : q.kurven)
                    k->setChecked(an);
                // Consumes the press so the label gets no further handling.
                return true;
            }
    return QWidget::eventFilter(o, e);
}

void Kurven::anordnen()
{
    // Columns: source captions, then the boxes right of the widest caption.
    int breitesteQuelle = kopfQuelle_->sizeHint().width();
    for (const Quelle& q : quellen_)
        breitesteQuelle = std::max(breitesteQuelle, q.caption->sizeHint().width());
    // A 4 px margin, the widest caption or header, then a 19 px gap.
    const int spalte = 4 + breitesteQuelle + kSpaltenAbstand;
    int breitesteKurve = kopfKurve_->sizeHint().width();
    int oben = kErsteOben;
    int kurvenGesamt = 0;
    for (Quelle& q : quellen_) {
        q.caption->setGeometry(4, oben, breitesteQuelle, q.caption->sizeHint().height());
        int y = oben;
        for (QCheckBox* k : q.kurven) {
            const QSize s = k->sizeHint();
            k->setGeometry(spalte + kKastenVersatz, y, s.width() + 20, s.height());
            breitesteKurve = std::max(breitesteKurve, s.width() + 20);
            y += s.height() + kZeilenAbstand;
            ++kurvenGesamt;
        }
        // The next source starts below the last box, trading the trailing row gap for the source
        // gap: caption at 3 with two 20 px boxes gives y 49, so the next starts at 53.
        oben = y - kZeilenAbstand + kQuellenAbstand;
    }
    naechsteOben_ = oben;
    const int listenBreite = spalte + kKastenVersatz + breitesteKurve + 7;
    // Buttons appear only in multi-select mode and with more than four boxes.
    const bool knoepfe = !singleSelect_ && kurvenGesamt > 4;
    alle_->setVisible(knoepfe);
    keine_->setVisible(knoepfe);
    kopfQuelle_->setGeometry(4, 0, breitesteQuelle, kKopfHoehe);
    kopfKurve_->setGeometry(spalte, 0, breitesteKurve, kKopfHoehe);
    // The area keeps its full height; the widget shows at most 200 px of it.
    const int sichtbar = std::min(naechsteOben_, kSichtbar);
    const int knopfHoehe = knoepfe ? 2 * kKnopfHoehe + 4 : 0;
    setMinimumSize(listenBreite + 20 + leiste_->sizeHint().width(), kKopfHoehe + sichtbar + knopfHoehe + 10);
    // Height follows the content exactly; width only grows.
    resize(std::max(width(), minimumWidth()), minimumHeight());
    flaeche_->resize(listenBreite, naechsteOben_);
    rollen(leiste_->value());
    const int unten = kKopfHoehe + sichtbar + 4;
    alle_->setGeometry(spalte, unten, listenBreite - spalte, kKnopfHoehe);
    keine_->setGeometry(spalte, unten + kKnopfHoehe + 2, listenBreite - spalte, kKnopfHoehe);
    const bool rollt = naechsteOben_ > kSichtbar;
    leiste_->setVisible(rollt);
    if (rollt) {
        leiste_->setGeometry(listenBreite + 4, kKopfHoehe, leiste_->sizeHint().width(), sichtbar);
        leiste_->setPageStep(sichtbar);
        // With 350 px of content and 200 visible the scroll value runs 0 to 150; a lower maximum
        // clamps the value, and the change calls rollen.
        leiste_->setMaximum(naechsteOben_ - sichtbar);
    } else {
        // Returns the area to the top, through valueChanged, once the list fits.
        leiste_->setValue(0);
    }
    flaeche_->update();
}

void Kurven::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Guards against resizes before the widget has any width.
    if (width() > 0)
        rollen(leiste_->value());
}

void Kurven::rollen(int wert)
{
    // The area is clipped to the visible height and moved by the scroll value.
    flaeche_->move(0, kKopfHoehe - wert);
    const int sichtbar = std::min(naechsteOben_, kSichtbar);
    flaeche_->setMask(QRegion(0, wert, flaeche_->width(), sichtbar));
}

int16_t Kurven::Kurvencount(int16_t logger) const
{
    // Out-of-range source numbers give 0 rather than failing.
    if (logger < 1 || logger > Loggercount())
        return 0;
    return int16_t(quellen_[logger - 1].kurven.size());
}

QCheckBox* Kurven::kasten(int16_t logger, int16_t kurve) const
{
    // Both numbers count from 1; anything outside the lists gives null, which the accessors below
    // turn into false, empty text or no action.
    if (logger < 1 || logger > Loggercount() || kurve < 1 || kurve > quellen_[logger - 1].kurven.size())
        return nullptr;
    return quellen_[logger - 1].kurven[kurve - 1];
}

QLabel* Kurven::quelle(int16_t logger) const
{
    return logger >= 1 && logger <= Loggercount() ? quellen_[logger - 1].caption : nullptr;
}

bool Kurven::Item(int16_t logger, int16_t kurve) const
{
    const QCheckBox* k = kasten(logger, kurve);
    return k && k->isChecked();
}

void Kurven::setItem(int16_t logger, int16_t kurve, bool an)
{
    if (QCheckBox* k = kasten(logger, kurve))
        k->setChecked(an);
}

bool Kurven::ItemSelected() const
{
    for (const Quelle& q : quellen_)
        for (const QCheckBox* k : q.kurven)
            if (k->isChecked())
                return true;
    return false;
}

QString Kurven::LoggerName(int16_t logger) const
{
    const QLabel* q = quelle(logger);
    return q ? q->text() : QString();
}

QString Kurven::KurvenName(int16_t logger, int16_t kurve) const
{
    const QCheckBox* k = kasten(logger, kurve);
    return k ? k->text() : QString();
}

QString Kurven::Caption() const
{
    return kopfQuelle_->text();
}

void Kurven::setCaption(const QString& c)
{
    kopfQuelle_->setText(c);
    // The header text can widen the caption column, so the layout is redone.
    anordnen();
}

} // namespace ardanis
