/*
 * Dialog that stores only the zone times are shown in: local time as recorded, UTC, or a named
 * zone. The constructor lists every zone Qt knows and preselects the stored choice. accept() turns
 * the radio buttons into an Anzeigezone, keeps the dialog open for a name that does not give a
 * named zone, and closes only after the zone has been stored. The widgets carry the same object
 * names as in frm_ConfigAnsicht.
 */
#include "frm_ConfigZeitzone.h"

#include "Anzeigezone.h"
#include "Einstellungen.h"
#include "IniStore.h"
#include "Prompts.h"
#include "Sprache.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace ardanis {

frm_ConfigZeitzone::frm_ConfigZeitzone(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_ConfigZeitzone"));
    setWindowTitle(LadeText(38));
    auto* titel = new QLabel(LadeText(387), this);
    // The placeholder in the entry gets the system zone id, so the local option shows which zone
    // that is.
    lokal_ = new QRadioButton(LadeText(388).arg(QString::fromUtf8(QTimeZone::systemTimeZoneId())), this);
    lokal_->setObjectName(QStringLiteral("opt_Lokal"));
    utc_ = new QRadioButton(LadeText(389), this);
    utc_->setObjectName(QStringLiteral("opt_Utc"));
    benannt_ = new QRadioButton(LadeText(390), this);
    benannt_->setObjectName(QStringLiteral("opt_Benannt"));
    zonen_ = new QComboBox(this);
    zonen_->setObjectName(QStringLiteral("cbo_Zone"));
    zonen_->setEditable(true);
    // Typed names are not added to the list; accept() reads currentText, so any typed name is
    // still tried.
    zonen_->setInsertPolicy(QComboBox::NoInsert);
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        zonen_->addItem(QString::fromUtf8(id));
    zonen_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Any part of a zone name matches, whatever its case.
    zonen_->completer()->setFilterMode(Qt::MatchContains);
    zonen_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    auto* hinweis = new QLabel(LadeText(391), this);
    hinweis->setWordWrap(true);

    auto* knoepfe = new QDialogButtonBox(this);
    knoepfe->addButton(LadeText(200), QDialogButtonBox::AcceptRole);
    knoepfe->addButton(LadeText(201), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The combo follows the named option: enabled only while that option is checked.
    connect(benannt_, &QRadioButton::toggled, zonen_, &QWidget::setEnabled);
    // Typing a zone chooses it.
    connect(zonen_->lineEdit(), &QLineEdit::textEdited, this, [this] { benannt_->setChecked(true); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titel);
    layout->addWidget(lokal_);
    layout->addWidget(utc_);
    layout->addWidget(benannt_);
    layout->addWidget(zonen_);
    layout->addWidget(hinweis);
    layout->addWidget(knoepfe);

    const Anzeigezone& z = anzeigezone();
    // A stored named zone is shown as is; otherwise the system zone is offered as the starting
    // point.
    zonen_->setCurrentText(z.art() == Anzeigezone::Art::Benannt ? z.text() : QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    (z.lokal() ? lokal_ : z.art() == Anzeigezone::Art::Utc ? utc_ : benannt_)->setChecked(true);
    // Set explicitly: toggled never fires when benannt_ stays unchecked, so without this the combo
    // would stay enabled.
    zonen_->setEnabled(benannt_->isChecked());
}

void frm_ConfigZeitzone::accept()
{
    // Left default-constructed when lokal_ is checked.
    Anzeigezone z;
    if (utc_->isChecked()) {
        z = Anzeigezone::utc();
    } else if (benannt_->isChecked()) {
        const QString name = zonen_->currentText().trimmed();
        z = Anzeigezone::benannt(name.toUtf8());
        // benannt() gives back a local zone for a name it cannot use; the dialog stays open with
        // the combo focused.
        if (z.lokal()) {
            meldungZeigen(LadeText(756).arg(name), windowTitle(), Symbol::Warnung, this);
            zonen_->setFocus();
            return;
        }
    }
    // On a failed store the message names the settings file and the dialog stays open for another
    // try or Cancel.
    if (!AnzeigezoneSpeichern(z)) {
        meldungZeigen(LadeText(747).arg(einstellungen().filePath()), windowTitle(), Symbol::Fehler, this);
        return;
    }
    QDialog::accept();
}

} // namespace ardanis
