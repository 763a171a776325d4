/*
 * Two selection dialogs laid out by hand with fixed pixel sizes. frm_DiagrammLoeschen offers up to
 * two lists of entries, one per group, and returns the texts picked. frm_LabelsLoeschen offers one
 * list of labels and returns the picked positions. The caller fills the lists first (liste for
 * each group, then anordnen; or setLabels), runs the dialog and reads gewaehlt afterwards. In both
 * dialogs, OK is enabled only while something is selected.
 */
#include "frm_DiagrammLoeschen.h"

#include "Gemeinsam.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace tavrochart {

namespace {
// Designed sizes in pixels (twips / 15).
constexpr int kRahmenLinks = 8, kRahmen2Oben = 88, kRahmenBreite = 233, kRahmenHoehe = 81;
constexpr int kListeLinks = 8, kListeOben = 16, kListeBreite = 217, kListeHoehe = 56;
constexpr int kKnopfBreite = 97, kKnopfHoehe = 25, kAbstand = 7, kExtra = 13, kUnten = 33;

Qt::WindowFlags dialogFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}
} // namespace

// The window flags give a title bar without the usual system buttons.
frm_DiagrammLoeschen::frm_DiagrammLoeschen(QWidget* eltern) : QDialog(eltern, dialogFlags())
{
    setObjectName(QStringLiteral("frm_DiagrammLoeschen"));
    setWindowTitle(Text(201));
    for (int i = 0; i < 2; ++i) {
        rahmen_[i] = new QGroupBox(this);
        rahmen_[i]->setObjectName(QStringLiteral("pan_Liste%1").arg(i + 1));
        rahmen_[i]->setGeometry(kRahmenLinks, i == 0 ? 0 : kRahmen2Oben, kRahmenBreite, kRahmenHoehe);
        listen_[i] = new QListWidget(rahmen_[i]);
        listen_[i]->setObjectName(QStringLiteral("Liste%1").arg(i + 1));
        listen_[i]->setSelectionMode(QAbstractItemView::MultiSelection);
        listen_[i]->setGeometry(kListeLinks, kListeOben, kListeBreite, kListeHoehe);
        connect(listen_[i], &QListWidget::itemSelectionChanged, this, &frm_DiagrammLoeschen::pruefen);
        // Both frames stay hidden until liste gives them entries.
        rahmen_[i]->hide();
    }
    ok_ = new QPushButton(Text(300), this);
    ok_->setObjectName(QStringLiteral("btn_Ok"));
    abbrechen_ = new QPushButton(Text(301), this);
    abbrechen_->setObjectName(QStringLiteral("btn_Cancel"));
    ok_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, [this]() {
        hide();
        accept();
    });
    connect(abbrechen_, &QPushButton::clicked, this, &QDialog::reject);
}

void frm_DiagrammLoeschen::liste(int nr, const QString& titel, const QStringList& eintraege)
{
    // Group 2 fills the second list, and any other number fills the first.
    const int i = nr == 2 ? 1 : 0;
    rahmen_[i]->setTitle(Text(i == 0 ? 403 : 404) + QStringLiteral(": [") + titel + u']');
    listen_[i]->addItems(eintraege);
    const QFontMetrics fm(listen_[i]->font());
    int breite = listen_[i]->width();
    // The list only grows, to the widest entry plus 13 pixels of margin. Calling liste again for
    // the same group appends the new entries.
    for (const QString& e : eintraege)
        breite = std::max(breite, fm.horizontalAdvance(e) + 13);
    listen_[i]->resize(breite, listen_[i]->height());
    rahmen_[i]->setVisible(!eintraege.isEmpty());
}

void frm_DiagrammLoeschen::anordnen()
{
    // Both lists and frames take the width of the wider list so the frames line up; this must run
    // after every liste call so the widths are final.
    const int breite = std::max(listen_[0]->width(), listen_[1]->width());
    for (int i = 0; i < 2; ++i) {
        listen_[i]->resize(breite, listen_[i]->height());
        rahmen_[i]->resize(breite + kListeLinks + kAbstand, rahmen_[i]->height());
    }
    const int rahmenBreite = rahmen_[0]->width();
    const int okLinks = kRahmenLinks + rahmenBreite + kAbstand;
    // Cancel lines up with the bottom of the second frame when that frame has entries, and with
    // the first frame otherwise; OK sits one button height and a gap above Cancel.
    const QGroupBox* unten = listen_[1]->count() > 0 ? rahmen_[1] : rahmen_[0];
    const int abbrechenOben = unten->geometry().bottom() + 1 - kKnopfHoehe;
    abbrechen_->setGeometry(okLinks, abbrechenOben, kKnopfBreite, kKnopfHoehe);
    ok_->setGeometry(okLinks, abbrechenOben - kKnopfHoehe - kAbstand, kKnopfBreite, kKnopfHoehe);
    // The window's width is the frame plus margins and the button column; its height is taken from
    // the bottom of the buttons.
    setFixedSize(rahmenBreite + 2 * kRahmenLinks + kKnopfBreite + kAbstand, abbrechenOben + kKnopfHoehe + kUnten - kExtra);
}

void frm_DiagrammLoeschen::pruefen()
{
    // This runs on each selection change in either list.
    ok_->setEnabled(!listen_[0]->selectedItems().isEmpty() || !listen_[1]->selectedItems().isEmpty());
}

QStringList frm_DiagrammLoeschen::gewaehlt(int nr) const
{
    QStringList r;
    // Group 2 reads the second list and any other number the first; texts come back in list order.
    const QListWidget* l = listen_[nr == 2 ? 1 : 0];
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            r << l->item(i)->text();
    return r;
}

frm_LabelsLoeschen::frm_LabelsLoeschen(QWidget* eltern) : QDialog(eltern, dialogFlags())
{
    setObjectName(QStringLiteral("frm_LabelsLoeschen"));
    setWindowTitle(Text(205));
    liste_ = new QListWidget(this);
    liste_->setObjectName(QStringLiteral("Liste"));
    liste_->setSelectionMode(QAbstractItemView::MultiSelection);
    liste_->setGeometry(kListeLinks, kListeLinks, kListeBreite, 82);
    ok_ = new QPushButton(Text(300), this);
    ok_->setObjectName(QStringLiteral("btn_Ok"));
    abbrechen_ = new QPushButton(Text(301), this);
    abbrechen_->setObjectName(QStringLiteral("btn_Cancel"));
    ok_->setEnabled(false);
    connect(liste_, &QListWidget::itemSelectionChanged, this, [this]() { ok_->setEnabled(!liste_->selectedItems().isEmpty()); });
    connect(ok_, &QPushButton::clicked, this, [this]() {
        hide();
        accept();
    });
    connect(abbrechen_, &QPushButton::clicked, this, &QDialog::reject);
}

void frm_LabelsLoeschen::setLabels(const QStringList& texte)
{
    // The texts and their count are kept alongside the list items.
    Labelfield = texte;
    LabelCount = int(texte.size());
    liste_->addItems(texte);
    const QFontMetrics fm(liste_->font());
    int breite = liste_->width();
    // The width grows to the widest label plus 13 pixels but stops at 533. For example, labels
    // needing 300 and 600 pixels give 313, then 533.
    for (const QString& t : texte)
        breite = std::clamp(fm.horizontalAdvance(t) + 13, breite, 533);
    liste_->resize(breite, liste_->height());
    const int okLinks = liste_->x() + breite + kAbstand;
    // Cancel's bottom edge lines up with the list's bottom edge.
    const int abbrechenOben = liste_->geometry().bottom() + 1 - kKnopfHoehe;
    abbrechen_->setGeometry(okLinks, abbrechenOben, kKnopfBreite, kKnopfHoehe);
    ok_->setGeometry(okLinks, abbrechenOben - kKnopfHoehe - kAbstand, kKnopfBreite, kKnopfHoehe);
    setFixedSize(breite + 2 * liste_->x() + kKnopfBreite + kAbstand, abbrechenOben + kKnopfHoehe + kUnten - kExtra);
}

std::vector<int> frm_LabelsLoeschen::gewaehlt() const
{
    std::vector<int> r;
    // Positions are 1-based: picking the first and third labels gives {1, 3}.
    for (int i = 0; i < liste_->count(); ++i)
        if (liste_->item(i)->isSelected())
            r.push_back(i + 1);
    return r;
}

} // namespace tavrochart
