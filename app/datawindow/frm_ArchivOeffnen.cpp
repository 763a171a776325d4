/*
 * Lists archive recordings that match an adapter text and a time range, and opens the chosen one
 * in a new data window. Both the search and the loading go through imHintergrund: the first lambda
 * works beside the GUI thread and writes into a shared_ptr, and the second gets its returned text,
 * which is empty on success. Each request increments auftrag_, and its answer is applied only if
 * the dialog still exists (QPointer) and no newer request was started since. laedt_ blocks new
 * requests and the open button while a load runs, and bereitSetzen keeps both buttons in step with
 * it.
 */
#include "frm_ArchivOeffnen.h"

#include "Archivanbindung.h"
#include "ArchivVerbindung.h"
#include "Datensatz.h"
#include "Datum.h"
#include "KNM_Datenformat.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"
#include "TabellenText.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>

#include <memory>

namespace ardanis {

frm_ArchivOeffnen::frm_ArchivOeffnen(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_ArchivOeffnen"));
    setWindowTitle(LadeText(37));
    adapter_ = new QLineEdit(this);
    adapter_->setObjectName(QStringLiteral("txt_Adapter"));
    const QString format = QLocale::system().dateTimeFormat(QLocale::ShortFormat);
    // The default range runs from midnight 30 days ago to midnight tomorrow, so all of today falls
    // inside it.
    von_ = new QDateTimeEdit(QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0)), this);
    von_->setObjectName(QStringLiteral("dtp_Von"));
    bis_ = new QDateTimeEdit(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)), this);
    bis_->setObjectName(QStringLiteral("dtp_Bis"));
    for (QDateTimeEdit* e : {von_, bis_}) {
        e->setDisplayFormat(format);
        e->setCalendarPopup(true);
    }
    suchen_ = new QPushButton(LadeText(221), this);
    suchen_->setObjectName(QStringLiteral("btn_Suchen"));
    // It does not become the default button when focused, so Enter is left to the Open button; in
    // the adapter field, Enter starts the search through returnPressed.
    suchen_->setAutoDefault(false);
    // The five columns match the five cells that sucheStarten builds for each hit.
    liste_ = new QTableWidget(0, 5, this);
    liste_->setObjectName(QStringLiteral("grd_Aufzeichnungen"));
    liste_->setHorizontalHeaderLabels({LadeText(988), LadeText(964), LadeText(965), LadeText(966), LadeText(932)});
    liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->verticalHeader()->hide();
    liste_->horizontalHeader()->setStretchLastSection(true);
    liste_->setMinimumSize(760, 300);
    zustand_ = new QLabel(this);
    zustand_->setObjectName(QStringLiteral("lbl_Zustand"));
    zustand_->setWordWrap(true);
    zustand_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* knoepfe = new QDialogButtonBox(this);
    oeffnen_ = knoepfe->addButton(LadeText(222), QDialogButtonBox::AcceptRole);
    oeffnen_->setObjectName(QStringLiteral("btn_Oeffnen"));
    oeffnen_->setEnabled(false);
    knoepfe->addButton(LadeText(201), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &frm_ArchivOeffnen::ladenStarten);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(suchen_, &QPushButton::clicked, this, &frm_ArchivOeffnen::sucheStarten);
    connect(adapter_, &QLineEdit::returnPressed, this, &frm_ArchivOeffnen::sucheStarten);
    // Open is enabled only while a row is selected and no load is running.
    connect(liste_, &QTableWidget::itemSelectionChanged, this,
            [this] { oeffnen_->setEnabled(!laedt_ && !liste_->selectedItems().isEmpty()); });
    // A double-click passes the same check as the button, so it does nothing while a load runs or
    // no row is selected.
    connect(liste_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (oeffnen_->isEnabled())
            ladenStarten();
    });

    auto* layout = new QGridLayout(this);
    int spalte = 0;
    // Each label and field pair takes two columns of row 0, so spalte ends at 6, the search button
    // sits in column 6, and the rows below span all 7 columns.
    for (const auto& [text, feld] : {std::pair {964, static_cast<QWidget*>(adapter_)}, {376, von_}, {377, bis_}}) {
        auto* l = new QLabel(LadeText(text), this);
        l->setBuddy(feld);
        layout->addWidget(l, 0, spalte++);
        layout->addWidget(feld, 0, spalte++);
    }
    layout->addWidget(suchen_, 0, spalte);
    layout->addWidget(liste_, 1, 0, 1, spalte + 1);
    layout->addWidget(zustand_, 2, 0, 1, spalte + 1);
    layout->addWidget(knoepfe, 3, 0, 1, spalte + 1);
    // A first search runs at construction, with the default range and an empty adapter text.
    sucheStarten();
}

void frm_ArchivOeffnen::zeigen()
{
    frm_ArchivOeffnen dlg(hauptfenster());
    prompts().dialog(dlg);
}

void frm_ArchivOeffnen::bereitSetzen(bool bereit)
{
    // bereit false means a load is in progress; this disables the search too, and Open needs both
    // readiness and a selected row.
    laedt_ = !bereit;
    suchen_->setEnabled(!laedt_);
    oeffnen_->setEnabled(bereit && !liste_->selectedItems().isEmpty());
}

void frm_ArchivOeffnen::sucheStarten()
{
    archiv::Suche s;
    s.adapter = adapter_->text().trimmed();
    s.von = von_->dateTime();
    s.bis = bis_->dateTime();
    s.hoechstens = 10000;
    // While a load runs no search starts; the query built above is dropped.
    if (laedt_)
        return;
    zustand_->setText(LadeText(385));
    liste_->setRowCount(0);
    treffer_.clear();
    oeffnen_->setEnabled(false);
    const int nummer = ++auftrag_;
    // The result vector is shared by both lambdas, so what the background work collects outlives
    // this call.
    auto ergebnis = std::make_shared<std::vector<archiv::Eintrag>>();
    QPointer<frm_ArchivOeffnen> selbst(this);
    imHintergrund(
        [s, ergebnis] {
            QString fehler;
            auto v = archiv::Verbindung::oeffnen(archivVerbindungsText(), fehler);
            if (!v || !archiv::suchen(*v, s, *ergebnis, fehler))
                return LadeText(984).arg(fehler);
            return QString();
        },
        [selbst, nummer, ergebnis](const QString& fehler) {
            // The answer is dropped if the dialog is gone or a newer search or load has been
            // started since.
            if (!selbst || selbst->auftrag_ != nummer)
                return;
            frm_ArchivOeffnen& d = *selbst;
            // The newest first: the recording just made is the one looked for.
            d.treffer_.assign(ergebnis->rbegin(), ergebnis->rend());
            d.liste_->setRowCount(0);
            d.liste_->setRowCount(int(d.treffer_.size()));
            const QLocale l = QLocale::system();
            for (int i = 0; i < int(d.treffer_.size()); ++i) {
                const archiv::Eintrag& e = d.treffer_[std::size_t(i)];
                // The cells hold the first 12 characters of the id (the full id goes in the
                // tooltip), type and series joined by a space, the start in local time, the count,
                // and only the first line of the comment, trimmed.
                const QString zellen[] = {e.id.left(12), e.adapterTyp + u' ' + e.adapterSerie,
                                          datumZeitText(datumAusDateTime(e.start.toLocalTime()), l),
                                          QString::number(e.datensaetze), e.kommentar.section(u'\n', 0, 0).trimmed()};
                for (int j = 0; j < 5; ++j) {
                    auto* z = new QTableWidgetItem(zellen[j]);
                    if (j == 0)
                        z->setToolTip(e.id);
                    if (j == 3)
                        z->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    d.liste_->setItem(i, j, z);
                }
            }
            d.liste_->resizeColumnsToContents();
            // Selecting row 0 fires itemSelectionChanged, which enables Open straight away.
            if (!d.treffer_.empty())
                d.liste_->selectRow(0);
            // On success the status shows the number of hits; otherwise it shows the error text,
            // and the table still shows whatever the result vector holds.
            d.zustand_->setText(fehler.isEmpty() ? LadeText(384).arg(d.treffer_.size()) : fehler);
            d.bereitSetzen(true);
        });
}

void frm_ArchivOeffnen::ladenStarten()
{
    // currentRow indexes treffer_ directly, because the rows were written in treffer_ order.
    const int zeile = liste_->currentRow();
    if (zeile < 0 || zeile >= int(treffer_.size()) || laedt_)
        return;
    // The entry is copied because the answer lambda captures it by value to build the window
    // title.
    const archiv::Eintrag e = treffer_[std::size_t(zeile)];
    zustand_->setText(LadeText(386).arg(e.id.left(12)));
    bereitSetzen(false);
    const int nummer = ++auftrag_;
    auto daten = std::make_shared<Datensatz>();
    QPointer<frm_ArchivOeffnen> selbst(this);
    imHintergrund(
        [id = e.id, daten] {
            QString fehler;
            auto v = archiv::Verbindung::oeffnen(archivVerbindungsText(), fehler);
            if (!v)
                return LadeText(984).arg(fehler);
            const archiv::Holen h = archiv::holen(*v, id, *daten);
            // Each fetch result is turned into a status text. Beschaedigt reports the id, the
            // number of data sets received and the number expected; Fehler falls through to the
            // general message with the fetch's error text.
            switch (h.ergebnis) {
            case archiv::Holen::Ergebnis::Geholt:
                return QString();
            case archiv::Holen::Ergebnis::NichtGefunden:
                return LadeText(742);
            case archiv::Holen::Ergebnis::Beschaedigt:
                return LadeText(744).arg(id).arg(h.datensaetze).arg(h.erwartet);
            case archiv::Holen::Ergebnis::Fehler:
                break;
            }
            return LadeText(984).arg(h.fehler);
        },
        [selbst, nummer, daten, e](const QString& fehler) {
            if (!selbst || selbst->auftrag_ != nummer)
                return;
            // On failure the dialog stays open, showing the error, and is usable again for another
            // try.
            if (!fehler.isEmpty()) {
                selbst->zustand_->setText(fehler);
                selbst->bereitSetzen(true);
                return;
            }
            // The window is the answer; the dialog has done its part.
            selbst->accept();
            // The dialog is accepted first, then the data set is moved into the new window, whose
            // caption combines the source and the short id.
            ArchivDatensatzOeffnen(std::move(*daten), LadeText(984).arg(e.quelle + QStringLiteral(" (") + e.id.left(12) + u')'));
        });
}

} // namespace ardanis
