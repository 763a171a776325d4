/*
 * A connect dialog: it searches the configured COM port for an adapter, lists what it found as
 * check boxes, and opens a data window for each ticked adapter. The search fills the shared
 * globals AdapterAnzahl, AdapterAdressen and AdapterTexte. listeZeigen turns them into boxes, and
 * okGeklickt walks the boxes by the same index. The global VerbindenDialogOffen is set while the
 * dialog exists. A search that finds no adapter closes the port and rejects the dialog.
 */
#include "frm_TAVROOeffnen.h"

#include "AdapterGeraet.h"
#include "Global.h"
#include "Kindfenster.h"
#include "KOMNET_Deklarationen.h"
#include "LaufendeAufnahme.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ardanis {

frm_TAVROOeffnen::frm_TAVROOeffnen(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_TAVROOeffnen"));
    // Set for the dialog's lifetime: okGeklickt clears it before accepting, and the destructor
    // clears it on every other way out.
    VerbindenDialogOffen = WAHR;
    setWindowTitle(LadeText(3));
    auto* layout = new QVBoxLayout(this);
    warten_ = new QLabel(this);
    warten_->hide();
    layout->addWidget(warten_);
    liste_ = new QVBoxLayout;
    layout->addLayout(liste_);
    auto* knoepfe = new QHBoxLayout;
    suche_ = new QPushButton(LadeText(219), this);
    ok_ = new QPushButton(LadeText(200), this);
    abbrechen_ = new QPushButton(LadeText(201), this);
    ok_->setDefault(true);
    // Nothing to connect until a search found something.
    ok_->setEnabled(false);
    // Room for the waiting text and the list: the dialog does not collapse
    // to its buttons while it searches or when nothing is found.
    setMinimumWidth(360);
    knoepfe->addWidget(suche_);
    knoepfe->addStretch();
    knoepfe->addWidget(ok_);
    knoepfe->addWidget(abbrechen_);
    layout->addLayout(knoepfe);
    // A search that finds nothing leaves the earlier boxes in place, because listeZeigen only
    // rebuilds them when the count is positive.
    connect(suche_, &QPushButton::clicked, this, [this] {
        AdapterSuchen();
        listeZeigen();
    });
    connect(ok_, &QPushButton::clicked, this, &frm_TAVROOeffnen::okGeklickt);
    connect(abbrechen_, &QPushButton::clicked, this, &frm_TAVROOeffnen::abbrechenGeklickt);
}

frm_TAVROOeffnen::~frm_TAVROOeffnen()
{
    VerbindenDialogOffen = FALSCH;
}

void frm_TAVROOeffnen::zeigen()
{
    // The dialog lives on the stack, only for this call.
    frm_TAVROOeffnen dlg(hauptfenster());
    prompts().dialog(dlg);
}

void frm_TAVROOeffnen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show starts a search; the dialog shown again after a hide does not search
    // again.
    if (!ersteAktivierung_)
        return;
    ersteAktivierung_ = false;
    // After the dialog is painted: the search takes a while, and its
    // message must come on top of a dialog that shows what it does.
    QTimer::singleShot(0, this, &frm_TAVROOeffnen::erstesSuchen);
}

void frm_TAVROOeffnen::erstesSuchen()
{
    // Results of an earlier search are shown again without searching while
    // the bus to those adapters is open; otherwise they may be gone.
    if (AdapterAnzahl <= 0 || !AdapterVerbunden)
        AdapterSuchen();
    if (AdapterAnzahl > 0)
        listeZeigen();
}

void frm_TAVROOeffnen::AdapterSuchen()
{
    // Reset first, so a failed search leaves the count at 0 or at a negative open error, never at
    // the old results.
    AdapterAnzahl = 0;
    AdapterAdressen.clear();
    AdapterTexte.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    warten_->setText(LadeText(22) + QString::number(ComPort));
    warten_->show();
    ok_->setEnabled(false);
    const auto ende = [this] {
        warten_->hide();
        QApplication::restoreOverrideCursor();
    };
    if (MDI* h = hauptfenster())
        h->CheckSchnittstelle();
    if (!AdapterVerbunden) {
        const int16_t r = SchnittstelleOeffnen(ComPort);
        if (r < 0) {
            // A negative count is the open error, and erstesSuchen's check for a positive count
            // then skips the list.
            AdapterAnzahl = r;
            ende();
            meldungZeigen(OeffnenFehlerText(ComPort, r), windowTitle(), Symbol::Fehler, this);
            return;
        }
    }
    // With no adapter connected the port is this search's alone: a recording
    // left running on the adapter is looked for and stopped.
    Suchantwort a;
    if (AdapterVerbunden) {
        double w = 0;
        // With the bus open, address 1 is asked with command 12. A result of -23, or an id that
        // istAdapter rejects, means no adapter.
        a.ergebnis = KNTransmit(1, 12, w, a.id);
        a.adapter = a.ergebnis != -23 && istAdapter(a.id);
    } else {
        a = adapterFragen(ComPort);
    }
    const int32_t id = a.id;
    if (a.aufnahmeGestoppt) {
        // The message box runs its own event loop, during which the dialog may be destroyed. In
        // that case only the cursor is restored, and no member is touched.
        QPointer<frm_TAVROOeffnen> selbst(this);
        meldungZeigen(LadeText(990), windowTitle(), Symbol::Information, this);
        if (!selbst) {
            QApplication::restoreOverrideCursor();
            return;
        }
    }
    if (a.oeffnen < 0) {
        AdapterAnzahl = a.oeffnen;
        ende();
        meldungZeigen(OeffnenFehlerText(ComPort, a.oeffnen), windowTitle(), Symbol::Fehler, this);
        return;
    }
    if (a.adapter) {
        AdapterAnzahl = 1;
        // The search yields at most one adapter, always at address 1.
        AdapterAdressen = {1};
        AdapterTexte = {AdapterText(id)};
        ok_->setEnabled(true);
        AdapterVerbunden = WAHR;
        ende();
        ok_->setFocus();
        return;
    }
    ende();
    meldungZeigen(LadeText(710), windowTitle(), Symbol::Information, this);
    KNCloseCom();
    // Queued rather than called directly, so the dialog closes only after this method and its
    // caller, which still calls listeZeigen, have returned.
    QTimer::singleShot(0, this, &QDialog::reject);
}

void frm_TAVROOeffnen::listeZeigen()
{
    ok_->setEnabled(AdapterAnzahl > 0);
    if (AdapterAnzahl > 0) {
        // The old boxes are deleted first, so repeated searches do not stack their lists.
        for (QCheckBox* k : kaestchen_) {
            liste_->removeWidget(k);
            delete k;
        }
        kaestchen_.clear();
        for (int j = 0; j < AdapterAnzahl; ++j) {
            auto* k = new QCheckBox(AdapterTexte.value(j), this);
            k->setObjectName(QStringLiteral("chk_Adapter%1").arg(j + 1));
            k->setChecked(j == 0);
            liste_->addWidget(k);
            kaestchen_ << k;
        }
        adjustSize();
    }
}

void frm_TAVROOeffnen::okGeklickt()
{
    // Hidden and repainted before windows open or messages appear for the chosen adapters.
    hide();
    QApplication::processEvents();
    MDI* h = hauptfenster();
    for (int j = 0; j < kaestchen_.size() && h; ++j) {
        if (!kaestchen_[j]->isChecked())
            continue;
        const int16_t adresse = AdapterAdressen.value(j);
        // An adapter that is shown already gets its window focused.
        bool gezeigt = false;
        const auto& t = h->tabellen();
        // Data slots are 1-based up to letzterDatenSlot. A window whose base address matches is
        // focused, and no second window is opened for that adapter.
        for (int i = 1; i <= t.letzterDatenSlot(); ++i)
            if (t.datenSlotBelegt(i) && t.DatenFensterStatus[std::size_t(i)].Basisadresse == adresse && t.DatenFenster[std::size_t(i)]) {
                h->mdiBereich()->setActiveSubWindow(t.DatenFenster[std::size_t(i)]->unterfenster());
                gezeigt = true;
            }
        if (gezeigt)
            continue;
        h->CheckSchnittstelle();
        if (!AdapterVerbunden) {
            const int16_t r = SchnittstelleOeffnen(ComPort);
            if (r < 0) {
                meldungZeigen(OeffnenFehlerText(ComPort, r), kProduktname, Symbol::Fehler, this);
                // An open failure ends the loop, so the remaining ticked adapters are not tried.
                break;
            }
            AdapterVerbunden = WAHR;
        }
        double w = 0;
        int32_t id = 0;
        const int16_t r = KNTransmit(adresse, 12, w, id);
        // -23 and -22 are reported as the adapter not answering. Other negative results are
        // reported with their error text.
        if (r == -23 || r == -22) {
            meldungZeigen(LadeText(729) + QStringLiteral(": ") + AdapterTexte.value(j), kProduktname, Symbol::Information, this);
        } else if (r < 0) {
            meldungZeigen(AdapterTexte.value(j) + QStringLiteral(": ") + FehlerText(r), kProduktname, Symbol::Information, this);
        } else {
            // The text is refreshed from the id just read, and the new window is named by it.
            AdapterTexte[j] = AdapterText(id);
            h->NeuesDatenFenster(AdapterTexte[j], adresse);
        }
    }
    VerbindenDialogOffen = FALSCH;
    if (h)
        h->CheckSchnittstelle();
    accept();
}

void frm_TAVROOeffnen::abbrechenGeklickt()
{
    // The interface state is checked before rejecting, as it is on OK.
    if (MDI* h = hauptfenster())
        h->CheckSchnittstelle();
    reject();
}

} // namespace ardanis
