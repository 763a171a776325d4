/*
 * Lists each open data window that holds records, with its channels as curves, and lets the user
 * name a new diagram or add to an existing one. The constructor fills the Kurven list and quellen_
 * in the same order, so the k-th source there is quellen_[k-1]. okKlick turns the checked boxes
 * into pairs of source window and curve number, creates the diagram window when needed and has
 * each source draw its curve into it while a progress window runs. The dialog may be deleted while
 * that work processes events, so okKlick keeps its state in locals.
 */
#include "frm_DiagrammOeffnen.h"

#include "Diagram.h"
#include "FensterTabellen.h"
#include "Fortschritt.h"
#include "Global.h"
#include "Kindfenster.h"
#include "Kurven.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace ardanis {

frm_DiagrammOeffnen::frm_DiagrammOeffnen(MDI& mdi, bool neu, int16_t index, QWidget* eltern)
    : QDialog(eltern), DiagrammIndex(index), DiagrammNeuOeffnen(neu), mdi_(mdi)
{
    setObjectName(QStringLiteral("frm_DiagrammOeffnen"));
    auto* raster = new QGridLayout(this);
    auto* label = new QLabel(LadeText(934), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("txb_Name"));
    kurven_ = new Kurven(this);
    kurven_->setObjectName(QStringLiteral("Kurven1"));
    ok_ = new QPushButton(LadeText(200), this);
    ok_->setObjectName(QStringLiteral("btn_Ok"));
    ok_->setDefault(true);
    ok_->setEnabled(false);
    abbrechen_ = new QPushButton(LadeText(201), this);
    abbrechen_->setObjectName(QStringLiteral("btn_Cancel"));
    raster->addWidget(label, 0, 0, 1, 2);
    raster->addWidget(name_, 1, 0, 1, 2);
    raster->addWidget(kurven_, 2, 0, 1, 2);
    raster->addWidget(ok_, 3, 1);
    raster->addWidget(abbrechen_, 4, 1);
    raster->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok_, &QPushButton::clicked, this, &frm_DiagrammOeffnen::okKlick);
    connect(abbrechen_, &QPushButton::clicked, this, &QDialog::reject);

    const auto& t = mdi.tabellen();
    // The number of the next diagram window forms the default name; an existing diagram overwrites
    // it with its window title below.
    const int16_t n = t.naechstesDiagrammFenster();
    kurven_->Init(SprachOffset, LadeText(902), LadeText(915));
    name_->setText(LadeText(10) + u' ' + QString::number(n));
    setWindowTitle(LadeText(DiagrammIndex == 0 ? 11 : 12));
    // Only a new diagram can be named here.
    name_->setEnabled(DiagrammNeuOeffnen);
    if (!DiagrammNeuOeffnen && t.diagrammSlotBelegt(DiagrammIndex) && t.DiagrammFenster[std::size_t(DiagrammIndex)])
        name_->setText(t.DiagrammFenster[std::size_t(DiagrammIndex)]->unterfenster()->windowTitle());
    // Data slots count from 1; empty slots and windows without records are left out. OK stays
    // disabled until one source is listed, so a dialog without sources can only be cancelled.
    for (int j = 1; j <= t.letzterDatenSlot(); ++j) {
        DatenFensterIf* f = t.DatenFenster[std::size_t(j)];
        if (!t.datenSlotBelegt(j) || !f || f->Datensaetze() <= 0)
            continue;
        const QStringList kanaele = f->diagrammKurven();
        kurven_->AddItem(f->unterfenster()->windowTitle(), int32_t(kanaele.size()), kanaele);
        // A QPointer per source, so a window closed while the dialog is open reads as null in
        // okKlick.
        quellen_.append(f->unterfenster());
        ok_->setEnabled(true);
    }
}

void frm_DiagrammOeffnen::zeigen(MDI& mdi, bool neu, int16_t index, bool modal)
{
    // Also while a recording runs: its window is a source once records came.
    if (modal) {
        // Modal, the dialog lives on the stack for the length of prompts().dialog; otherwise it is
        // made on the heap and deletes itself when closed.
        frm_DiagrammOeffnen dlg(mdi, neu, index, &mdi);
        prompts().dialog(dlg);
        return;
    }
    auto* dlg = new frm_DiagrammOeffnen(mdi, neu, index, &mdi);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowModality(Qt::NonModal);
    dlg->show();
}

void frm_DiagrammOeffnen::okKlick()
{
    // ZeigeDiagramm and the progress window's ereignisse can process events, during which a
    // non-modal dialog may close and delete itself; selbst tells whether it still exists.
    QPointer<frm_DiagrammOeffnen> selbst(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hide();
    int gewaehlt = 0;
    // Counts the checked boxes, a bool adding as 0 or 1.
    for (int16_t k = 1; k <= kurven_->Loggercount(); ++k)
        for (int16_t j = 1; j <= kurven_->Kurvencount(k); ++j)
            gewaehlt += kurven_->Item(k, j);
    // What the loop below asked for, read before any window can close us.
    struct Wahl {
        QPointer<QWidget> quelle;
        int16_t kurve;
    };
    QList<Wahl> wahl;
    // Also bounded by quellen_, so a logger without a matching window is dropped.
    for (int16_t k = 1; k <= kurven_->Loggercount() && k <= quellen_.size(); ++k)
        for (int16_t j = 1; j <= kurven_->Kurvencount(k); ++j)
            if (kurven_->Item(k, j))
                wahl.append({quellen_[k - 1], j});
    const QString titel = name_->text();
    QPointer<QWidget> diagrammFenster;
    bool batchGesetzt = false;
    // Locals for mdi_ and DiagrammIndex keep working after this dialog is gone.
    MDI& mdi = mdi_;
    int16_t index = DiagrammIndex;
    if (gewaehlt > 0) {
        Fortschritt& f = fortschritt();
        f.starten(LadeText(35));
        f.setWert(10);
        f.raise();
        int erledigt = 0;
        for (const Wahl& w : wahl) {
            auto& t = mdi.tabellen();
            DatenFensterIf* quelle = nullptr;
            // Finds the data window whose child window is the one chosen; a source closed
            // meanwhile has a null QPointer, the loop does not run and the curve is skipped.
            for (int s = 1; s <= t.letzterDatenSlot() && !quelle && w.quelle; ++s)
                if (t.datenSlotBelegt(s) && t.DatenFenster[std::size_t(s)]
                    && t.DatenFenster[std::size_t(s)]->unterfenster() == w.quelle)
                    quelle = t.DatenFenster[std::size_t(s)];
            if (!quelle)
                continue;
            // With index 0 the diagram window is made for the first curve whose source still
            // exists, and later curves go into that same window.
            if (index == 0) {
                index = mdi.NeuesDiagrammFenster(titel);
                if (selbst)
                    DiagrammIndex = index;
            }
            if (index <= 0 || !t.diagrammSlotBelegt(index) || !t.DiagrammFenster[std::size_t(index)])
                break; // the diagram window is gone
            DiagrammFensterIf* d = t.DiagrammFenster[std::size_t(index)];
            f.setWindowTitle(d->unterfenster()->windowTitle() + QStringLiteral(": ") + LadeText(738));
            mdi.mdiBereich()->setActiveSubWindow(d->unterfenster());
            diagrammFenster = d->unterfenster();
            // Batching is switched on only if it was off, and batchGesetzt makes only this call
            // switch it off again below.
            if (!d->Diagram1()->IsBatched()) {
                d->Diagram1()->setIsBatched(true);
                batchGesetzt = true;
            }
            quelle->ZeigeDiagramm(index, w.kurve);
            ++erledigt;
            // Progress runs from 10 towards 98 in integer steps: with four curves it reads 32, 54,
            // 76 and 98.
            f.setWert(10 + erledigt * 88 / gewaehlt);
            f.raise();
            f.ereignisse();
        }
        auto& t = mdi.tabellen();
        // Batching ends only if this call began it and the diagram window still exists.
        if (batchGesetzt && diagrammFenster && index > 0 && t.diagrammSlotBelegt(index) && t.DiagrammFenster[std::size_t(index)])
            t.DiagrammFenster[std::size_t(index)]->Diagram1()->setIsBatched(false);
        f.beenden();
    }
    QApplication::restoreOverrideCursor();
    // accept runs only on a dialog that still exists; the wait cursor is restored either way.
    if (selbst)
        accept();
}

} // namespace ardanis
