#include "frm_ConfigExport.h"

#include "Einstellungen.h"
#include "Global.h"
#include "Sprache.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ardanis {

frm_ConfigExport::frm_ConfigExport(const QString& titel, QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_ConfigExport"));
    setWindowTitle(titel);
    DialogOk = FALSCH;
    const auto gruppe = [this](int text) {
        auto* g = new QGroupBox(LadeText(text) + u' ', this);
        new QVBoxLayout(g);
        return g;
    };
    const auto wahl = [](QGroupBox* g, int text) {
        auto* r = new QRadioButton(LadeText(text), g);
        g->layout()->addWidget(r);
        return r;
    };
    QGroupBox* dezimal = gruppe(920);
    komma_ = wahl(dezimal, 926);
    punkt_ = wahl(dezimal, 927);
    QGroupBox* trenner = gruppe(921);
    tab_ = wahl(trenner, 922);
    semikolon_ = wahl(trenner, 925);
    leer_ = wahl(trenner, 923);
    QGroupBox* ende = gruppe(924);
    cr_ = new QCheckBox(QStringLiteral("CR"), ende);
    lf_ = new QCheckBox(QStringLiteral("LF"), ende);
    ende->layout()->addWidget(cr_);
    ende->layout()->addWidget(lf_);
    QGroupBox* datum = gruppe(928);
    text_ = wahl(datum, 929);
    zahl_ = wahl(datum, 930);

    auto* knoepfe = new QDialogButtonBox(this);
    knoepfe->addButton(LadeText(200), QDialogButtonBox::AcceptRole);
    knoepfe->addButton(LadeText(201), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(dezimal, 0, 0);
    layout->addWidget(trenner, 0, 1);
    layout->addWidget(ende, 1, 0);
    layout->addWidget(datum, 1, 1);
    layout->addWidget(knoepfe, 2, 0, 1, 2);

    ExportOptionenLesen();
    (ExportSpaltentrenner == 2 ? semikolon_ : ExportSpaltentrenner == 3 ? leer_ : tab_)->setChecked(true);
    (ExportDezimalpunkt == 2 ? punkt_ : komma_)->setChecked(true);
    cr_->setChecked(ExportZeilenende == 1 || ExportZeilenende == 3);
    lf_->setChecked(ExportZeilenende == 2 || ExportZeilenende == 3);
    (ExportDatumsformat == 0 ? zahl_ : text_)->setChecked(true);
}

void frm_ConfigExport::accept()
{
    ExportSpaltentrenner = tab_->isChecked() ? 1 : semikolon_->isChecked() ? 2 : 3;
    ExportDezimalpunkt = komma_->isChecked() ? 1 : 2;
    Dezimalzeichen = komma_->isChecked() ? QStringLiteral(",") : QStringLiteral(".");
    ExportZeilenende = int16_t((cr_->isChecked() ? 1 : 0) + (lf_->isChecked() ? 2 : 0));
    ExportDatumsformat = text_->isChecked() ? -1 : 0;
    DialogOk = WAHR;
    ExportOptionenSpeichern();
    QDialog::accept();
}

} // namespace ardanis
