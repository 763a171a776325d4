/*
 * Lets the user choose the adapters' serial port from the ports SearchForComPorts finds, with the
 * stored ComPort preselected. OK test-opens the chosen port. On success the line is closed again,
 * the port is stored in ComPort and the settings, the first-start flag is cleared and the main
 * window's interface display is refreshed. On failure the open error is shown and the dialog stays
 * open. With no ports found, a hint replaces the list and OK is disabled.
 */
#include "frm_ConfigCom.h"

#include "Einstellungen.h"
#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "Ports.h"
#include "Prompts.h"
#include "Sprache.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ardanis {

frm_ConfigCom::frm_ConfigCom(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_ConfigCom"));
    setWindowTitle(LadeText(1));
    liste_ = new QComboBox(this);
    liste_->setObjectName(QStringLiteral("cmb_Port"));
    liste_->setMinimumWidth(160);
    ok_ = new QPushButton(LadeText(200), this);
    ok_->setDefault(true);
    abbrechen_ = new QPushButton(LadeText(201), this);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(ok_);
    knoepfe->addWidget(abbrechen_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(liste_);
    layout->addLayout(knoepfe);
    connect(ok_, &QPushButton::clicked, this, &frm_ConfigCom::okGeklickt);
    connect(abbrechen_, &QPushButton::clicked, this, &QDialog::reject);

    // On first start ComPort is set to 2 before the preselection, so port 2 is chosen when it
    // exists.
    if (ErsterStart)
        ComPort = 2;
    ports_ = SearchForComPorts();
    for (int16_t p : ports_)
        liste_->addItem(LadeText(400) + QString::number(p));
    if (!ports_.isEmpty()) {
        const qsizetype i = ports_.indexOf(ComPort);
        // If the stored port is not among those found, the first entry is selected.
        liste_->setCurrentIndex(i >= 0 ? int(i) : 0);
    }
    // Nothing to choose: say so, and where ports come from.
    hinweis_ = new QLabel(LadeText(893).arg(QString::fromStdString(seriell::portsOrdner())), this);
    hinweis_->setObjectName(QStringLiteral("lbl_KeinPort"));
    hinweis_->setWordWrap(true);
    hinweis_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hinweis_->setVisible(ports_.isEmpty());
    // The hint goes above the list and is visible only when no port was found.
    layout->insertWidget(0, hinweis_);
    liste_->setVisible(!ports_.isEmpty());
    ok_->setEnabled(!ports_.isEmpty());
    if (ports_.isEmpty())
        hinweis_->setMinimumWidth(360);
    // The size is fixed after the visibility is set, so it fits whichever of hint or list is
    // shown.
    setFixedSize(sizeHint());
}

void frm_ConfigCom::okGeklickt()
{
    const int i = liste_->currentIndex();
    // An index outside the list gives port 0; OK is disabled when the list is empty.
    const int16_t port = (i >= 0 && i < ports_.size()) ? ports_[i] : int16_t(0);
    const int16_t r = SchnittstelleOeffnen(port);
    // Only a line this test opened is closed again: a failed open (e.g. the
    // port is held for connected adapters) must not close someone else's.
    if (r >= 0)
        KNCloseCom();
    if (r < 0) {
        Meldung m;
        // The message text is built from the port and the negative result of the open.
        m.text = OeffnenFehlerText(port, r);
        m.titel = kProduktname;
        m.symbol = Symbol::Fehler;
        prompts().meldung(m, this);
        return;
    }
    ComPort = port;
    PortSpeichern();
    ErsterStart = FALSCH;
    if (MDI* h = hauptfenster())
        h->schnittstelleAnzeigen();
    accept();
}

void frm_ConfigCom::zeigen()
{
    frm_ConfigCom dlg(hauptfenster());
    prompts().dialog(dlg);
}

} // namespace ardanis
