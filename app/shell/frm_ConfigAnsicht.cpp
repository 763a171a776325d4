/*
 * Dialog that edits two settings together: the zone times are shown in, and the colour scheme. The
 * constructor lists every zone Qt knows and preselects the stored zone and scheme. accept() builds
 * an Anzeigezone from the radio buttons and keeps the dialog open for a named zone that comes back
 * as local. The scheme is applied only after both settings have been stored; Cancel changes
 * nothing.
 */
#include "frm_ConfigAnsicht.h"

#include "Anzeigezone.h"
#include "Einstellungen.h"
#include "Farbschema.h"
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

frm_ConfigAnsicht::frm_ConfigAnsicht(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_ConfigAnsicht"));
    setWindowTitle(LadeText(38));
    auto* titel = new QLabel(LadeText(387), this);
    // The system zone id fills the entry's placeholder, so the local option names this machine's
    // zone.
    lokal_ = new QRadioButton(LadeText(388).arg(QString::fromUtf8(QTimeZone::systemTimeZoneId())), this);
    lokal_->setObjectName(QStringLiteral("opt_Lokal"));
    utc_ = new QRadioButton(LadeText(389), this);
    utc_->setObjectName(QStringLiteral("opt_Utc"));
    benannt_ = new QRadioButton(LadeText(390), this);
    benannt_->setObjectName(QStringLiteral("opt_Benannt"));
    zonen_ = new QComboBox(this);
    zonen_->setObjectName(QStringLiteral("cbo_Zone"));
    zonen_->setEditable(true);
    // Typed text is not added as an item; accept() reads currentText, so a typed name outside the
    // list still reaches Anzeigezone::benannt.
    zonen_->setInsertPolicy(QComboBox::NoInsert);
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        zonen_->addItem(QString::fromUtf8(id));
    zonen_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Part of a name in any case matches, e.g. "berlin" offers "Europe/Berlin".
    zonen_->completer()->setFilterMode(Qt::MatchContains);
    zonen_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    auto* hinweis = new QLabel(LadeText(391), this);
    hinweis->setWordWrap(true);
    auto* schemaTitel = new QLabel(LadeText(392), this);
    schema_ = new QComboBox(this);
    schema_->setObjectName(QStringLiteral("cbo_Farbschema"));
    // Each item carries the enum value as data; accept() reads the choice back through
    // currentData.
    schema_->addItem(LadeText(393), int(Farbschema::Automatisch));
    schema_->addItem(LadeText(394), int(Farbschema::Hell));
    schema_->addItem(LadeText(395), int(Farbschema::Dunkel));
    schema_->setCurrentIndex(schema_->findData(int(FarbschemaLesen())));
    schemaTitel->setBuddy(schema_);

    auto* knoepfe = new QDialogButtonBox(this);
    knoepfe->addButton(LadeText(200), QDialogButtonBox::AcceptRole);
    knoepfe->addButton(LadeText(201), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The zone list is usable only while the named option is checked.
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
    layout->addSpacing(8);
    layout->addWidget(schemaTitel);
    layout->addWidget(schema_);
    layout->addWidget(knoepfe);

    const Anzeigezone& z = anzeigezone();
    // For local or UTC the combo shows the system zone, so switching to a named zone starts from
    // the local one.
    zonen_->setCurrentText(z.art() == Anzeigezone::Art::Benannt ? z.text() : QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    (z.lokal() ? lokal_ : z.art() == Anzeigezone::Art::Utc ? utc_ : benannt_)->setChecked(true);
    // Needed because toggled fires only on a change: if benannt_ stays unchecked, nothing would
    // disable the combo.
    zonen_->setEnabled(benannt_->isChecked());
}

void frm_ConfigAnsicht::accept()
{
    // When lokal_ is checked, z keeps its default-constructed value.
    Anzeigezone z;
    if (utc_->isChecked()) {
        z = Anzeigezone::utc();
    } else if (benannt_->isChecked()) {
        const QString name = zonen_->currentText().trimmed();
        z = Anzeigezone::benannt(name.toUtf8());
        // A name that benannt() does not turn into a named zone comes back as local; the dialog
        // stays open with focus on the combo.
        if (z.lokal()) {
            meldungZeigen(LadeText(756).arg(name), windowTitle(), Symbol::Warnung, this);
            zonen_->setFocus();
            return;
        }
    }
    const auto f = Farbschema(schema_->currentData().toInt());
    // The second store runs only if the first succeeded; on either failure the dialog stays open
    // and the scheme is not applied.
    if (!AnzeigezoneSpeichern(z) || !FarbschemaSpeichern(f)) {
        meldungZeigen(LadeText(747).arg(einstellungen().filePath()), windowTitle(), Symbol::Fehler, this);
        return;
    }
    // Applied only once both values are stored, so the running look never differs from the stored
    // setting.
    farbschemaAnwenden(f);
    QDialog::accept();
}

} // namespace ardanis
