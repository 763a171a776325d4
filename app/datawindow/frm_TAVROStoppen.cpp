/*
 * Runs a single modeless stop dialog, reached through the QPointer g_offen. The constructor opens
 * the bus when no adapter is connected and picks the lowest data slot whose window records; Yes is
 * enabled only when such a slot was found. Yes stops that window's recording, No does nothing
 * more; both close the bus when no adapter is marked connected and then close the dialog, which
 * deletes itself. StoppDialogGeladen and StoppDialogAktiv follow the dialog's life.
 */
#include "frm_TAVROStoppen.h"

#include "Global.h"
#include "Kindfenster.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ardanis {

namespace {
QPointer<frm_TAVROStoppen> g_offen;
}

frm_TAVROStoppen::frm_TAVROStoppen(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_TAVROStoppen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    StoppDialogGeladen = WAHR;
    setWindowTitle(LadeText(15));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LadeText(731), this));
    auto* knoepfe = new QHBoxLayout;
    ja_ = new QPushButton(LadeText(205), this);
    nein_ = new QPushButton(LadeText(206), this);
    knoepfe->addStretch();
    knoepfe->addWidget(ja_);
    knoepfe->addWidget(nein_);
    layout->addLayout(knoepfe);
    ja_->setEnabled(false);
    connect(ja_, &QPushButton::clicked, this, &frm_TAVROStoppen::jaGeklickt);
    connect(nein_, &QPushButton::clicked, this, &frm_TAVROStoppen::neinGeklickt);

    // On failure slot_ stays 0, so Yes stays disabled and the first show closes the dialog.
    if (!AdapterVerbunden) {
        const int16_t r = SchnittstelleOeffnen(ComPort);
        if (r < 0) {
            Meldung m;
            m.text = OeffnenFehlerText(ComPort, r);
            m.titel = windowTitle();
            m.symbol = Symbol::Fehler;
            prompts().meldung(m, this);
            return;
        }
    }
    // The first adapter window that records.
    if (MDI* h = hauptfenster()) {
        const auto& t = h->tabellen();
        for (int i = 1; i <= t.letzterDatenSlot() && slot_ == 0; ++i) {
            DatenFensterIf* f = t.DatenFenster[std::size_t(i)];
            if (t.datenSlotBelegt(i) && t.DatenFensterStatus[std::size_t(i)].Basisadresse != 0 && f && f->TAVRO_Recording())
                slot_ = int16_t(i);
        }
    }
    ja_->setEnabled(slot_ != 0);
}

frm_TAVROStoppen::~frm_TAVROStoppen()
{
    StoppDialogGeladen = FALSCH;
    StoppDialogAktiv = FALSCH;
}

frm_TAVROStoppen* frm_TAVROStoppen::offen()
{
    return g_offen.data();
}

void frm_TAVROStoppen::zeigen()
{
    // Creates a dialog only when none is open; otherwise the open one is brought to the front.
    if (!g_offen)
        g_offen = new frm_TAVROStoppen(hauptfenster());
    g_offen->show();
    g_offen->raise();
    g_offen->activateWindow();
}

void frm_TAVROStoppen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show is handled; later calls of zeigen on an open dialog skip this.
    if (!geoeffnet_)
        return;
    geoeffnet_ = false;
    if (slot_ == 0) {
        // Nothing records: the dialog closes itself.
        QTimer::singleShot(0, this, &QDialog::close);
        return;
    }
    StoppDialogAktiv = WAHR;
}

void frm_TAVROStoppen::closeEvent(QCloseEvent* e)
{
    // A closed dialog is gone for good; the next stop opens a new one.
    if (g_offen == this)
        g_offen = nullptr;
    StoppDialogGeladen = FALSCH;
    StoppDialogAktiv = FALSCH;
    QDialog::closeEvent(e);
}

void frm_TAVROStoppen::jaGeklickt()
{
    hide();
    QApplication::processEvents();
    if (MDI* h = hauptfenster()) {
        const auto& t = h->tabellen();
        // The slot is checked again, since its window may have closed while events ran.
        if (t.datenSlotBelegt(slot_))
            if (DatenFensterIf* f = t.DatenFenster[std::size_t(slot_)])
                f->TAVRO_Stoppen();
    }
    if (!AdapterVerbunden)
        KNCloseCom();
    close();
}

void frm_TAVROStoppen::neinGeklickt()
{
    if (!AdapterVerbunden)
        KNCloseCom();
    close();
}

} // namespace ardanis
