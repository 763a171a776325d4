/*
 * Builds the about dialog and lays it out by measuring each widget in pixels, converting the sizes
 * to twips, passing them to softInfoLayout, and placing the widgets at the rectangles it returns,
 * converted back to pixels. All conversions use the dialog's logical horizontal DPI. At 96 dpi one
 * pixel is 15 twips. The labels, logo, vorab marker and OK button are all children of a boxed
 * frame. Under one product name the dialog is recoloured to white text on dark blue.
 */
#include "frm_SoftInfo.h"

#include "Anbindungen.h"
#include "Bilder.h"
#include "Einstellungen.h"
#include "Global.h"
#include "SoftInfoLayout.h"
#include "Sprache.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace ardanis {

namespace {

// Twips to pixels of the dialog's screen.
int px(const QWidget* w, int twips)
{
    // 1440 twips make one inch. At 96 dpi, 1500 twips give 1500 × 96 / 1440 = 100 px. qRound keeps
    // the result on whole pixels.
    return qRound(twips * w->logicalDpiX() / 1440.0);
}

int twips(const QWidget* w, int pixel)
{
    // Inverse of px. At 120 dpi one pixel is 12 twips, and px(w, 12) gives back 1.
    return qRound(pixel * 1440.0 / w->logicalDpiX());
}

QSize twips(const QWidget* w, QSize s)
{
    return QSize(twips(w, s.width()), twips(w, s.height()));
}

QRect px(const QWidget* w, const QRect& r)
{
    return QRect(px(w, r.x()), px(w, r.y()), px(w, r.width()), px(w, r.height()));
}

} // namespace

frm_SoftInfo::frm_SoftInfo(QWidget* eltern)
    : QDialog(eltern, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frm_SoftInfo"));
    setWindowTitle(LadeText(315));
    // The version numbers are read once and feed both the title label and the decision whether to
    // show the marker.
    const ProgrammVersion v = programmVersion();

    rahmen_ = new QFrame(this);
    static_cast<QFrame*>(rahmen_)->setFrameShape(QFrame::Box);
    programm_ = new QLabel(programmLabelText(kProduktname, v.major, v.minor, v.revision), rahmen_);
    QFont gross = programm_->font();
    gross.setPointSizeF(gross.pointSizeF() * 1.8);
    gross.setBold(true);
    gross.setItalic(true);
    programm_->setFont(gross);

    logo_ = new QLabel(rahmen_);
    logo_->setPixmap(programmLogo(64));
    marker_ = new QLabel(rahmen_);
    marker_->setPixmap(vorabMarker(28));
    // Only versions that vorabVersion accepts show the marker. The visibility set here is read
    // again below, when the layout is computed.
    marker_->setVisible(vorabVersion(v.major, v.revision));

    beschreibung_ = new QLabel(LadeText(981) + u'\n' + LadeText(982), rahmen_);
    // Each version getter is optional in anbindungen(). An unbound one passes std::nullopt, so
    // VersionsText gets no value for that library instead of a call through an empty function.
    version_ = new QLabel(VersionsText(anbindungen().busVersion ? anbindungen().busVersion() : std::nullopt,
                                       anbindungen().linkVersion ? anbindungen().linkVersion() : std::nullopt,
                                       ZusatzVerzoegerungLesen(ComPort)),
                          rahmen_);
    QFont klein = version_->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    version_->setFont(klein);
    version_->setObjectName(QStringLiteral("lbl_Version"));

    ok_ = new QPushButton(LadeText(200), rahmen_);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    if (kProduktname == QStringLiteral("Ardanis 300")) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0, 0, 128));
        setPalette(p);
        QPalette weiss = programm_->palette();
        weiss.setColor(QPalette::WindowText, Qt::white);
        programm_->setPalette(weiss);
        beschreibung_->setPalette(weiss);
        version_->setPalette(weiss);
        QPalette rahmenFarbe = rahmen_->palette();
        rahmenFarbe.setColor(QPalette::WindowText, QColor(0, 0, 128));
        rahmenFarbe.setColor(QPalette::Window, QColor(0, 0, 128));
        rahmen_->setPalette(rahmenFarbe);
        marker_->setAutoFillBackground(false);
    }

    // adjustSize runs before the size hints are taken, so the measured sizes reflect the fonts and
    // texts set above.
    for (QLabel* l : {programm_, beschreibung_, version_})
        l->adjustSize();
    ok_->adjustSize();

    SoftInfoMasse m;
    m.programm = twips(this, programm_->sizeHint());
    m.logo = twips(this, logo_->sizeHint());
    m.marker = twips(this, marker_->sizeHint());
    m.beschreibung = twips(this, beschreibung_->sizeHint());
    m.version = twips(this, version_->sizeHint());
    m.ok = twips(this, ok_->sizeHint());
    // isHidden is used because the dialog is not shown yet. isVisible would be false for every
    // child at this point, while isHidden is true only for a widget hidden explicitly.
    m.markerSichtbar = !marker_->isHidden();
    const SoftInfoLayout l = softInfoLayout(m);
    rahmen_->setGeometry(px(this, l.rahmen));
    programm_->setGeometry(px(this, l.programm));
    logo_->setGeometry(px(this, l.logo));
    marker_->setGeometry(px(this, l.marker));
    // The marker is raised above its siblings, so it is drawn on top wherever its rectangle
    // overlaps another widget's.
    marker_->raise();
    beschreibung_->setGeometry(px(this, l.beschreibung));
    version_->setGeometry(px(this, l.version));
    ok_->setGeometry(px(this, l.ok));
    // The dialog size also comes from the twips layout, and the fixed size keeps the user from
    // resizing the computed arrangement.
    setFixedSize(px(this, l.dialog.width()), px(this, l.dialog.height()));
}

} // namespace ardanis
