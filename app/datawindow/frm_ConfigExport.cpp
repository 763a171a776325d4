/*
 * Builds the export options dialog from option groups for decimal character, column divider, line
 * end and date format. When a data set with records is given, it also adds a part for the record
 * range and the channels. The constructor sets every control from the stored export options.
 * accept() checks the range and channel choice and turns it into 1-based record bounds and channel
 * numbers. It then writes the options back into the globals and the settings store, and sets
 * DialogOk, so the caller can tell OK from cancel once the dialog returns.
 */
#include "frm_ConfigExport.h"

#include "Anzeigezone.h"
#include "Datensatz.h"
#include "DruckLayout.h"
#include "Einstellungen.h"
#include "Global.h"
#include "Prompts.h"
#include "Sprache.h"
#include "TabellenText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeZone>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ardanis {

namespace {
// A date of the display clock in the edit, as a plain date and time (UTC
// only so that the edit knows no clock change).
QDateTime alsFeld(double t)
{
    return QDateTime(tagAusDatum(t), uhrzeitAusDatum(t), QTimeZone::utc());
}
double ausFeld(const QDateTime& d)
{
    // Reverses alsFeld: the date part and the time-of-day part are converted separately and added,
    // so the result is again a time on the display clock, which accept() compares and hands to
    // tabellenBereich.
    return datumAusDatum(d.date()) + zeitAusUhrzeit(d.time());
}
} // namespace

frm_ConfigExport::frm_ConfigExport(const QString& titel, QWidget* eltern, const Datensatz* daten)
    : QDialog(eltern), daten_(daten)
{
    setObjectName(QStringLiteral("frm_ConfigExport"));
    setWindowTitle(titel);
    // Cleared first, so a cancelled or closed dialog leaves FALSCH; only accept() sets it to WAHR.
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
    int zeile = 0;
    // The range and channel part appears only with at least one record, because the edits start at
    // the first and last time stamps; without it alle_ stays null and accept() handles only the
    // format options.
    if (daten_ && daten_->Datensaetze > 0) {
        auto* teil = new QGroupBox(LadeText(396) + u' ', this);
        auto* g = new QGridLayout(teil);
        alle_ = new QRadioButton(LadeText(397), teil);
        alle_->setObjectName(QStringLiteral("opt_Alle"));
        zeitraum_ = new QRadioButton(LadeText(398), teil);
        zeitraum_->setObjectName(QStringLiteral("opt_Zeitraum"));
        const QLocale l = QLocale::system();
        // Four-digit years: an edit with "yy" would read 26 as 1926.
        QString datumFormat = kurzesDatumFormat(l);
        // For example "dd.MM.yy" becomes "dd.MM.yyyy", while a format that already holds "yyyy"
        // stays as it is, because the look-arounds reject a yy next to another y.
        datumFormat.replace(QRegularExpression(QStringLiteral("(?<!y)yy(?!y)")), QStringLiteral("yyyy"));
        const QString format = datumFormat + u' ' + langeZeitFormat(l);
        const Anzeigeuhr uhr = Anzeigeuhr::fuer(*daten_, false);
        const auto feld = [&](double t, const char* name) {
            auto* e = new QDateTimeEdit(alsFeld(uhr(t)), teil);
            e->setObjectName(QString::fromLatin1(name));
            e->setDisplayFormat(format);
            e->setTimeSpec(Qt::UTC);
            // Both edits stay disabled until the time-range option is on; the toggled connections
            // below switch them, and editing a date switches that option on.
            e->setEnabled(false);
            connect(e, &QDateTimeEdit::dateTimeChanged, zeitraum_, [this] { zeitraum_->setChecked(true); });
            return e;
        };
        von_ = feld(daten_->Zeit[0], "dtp_Von");
        // Index of the last record; Datensaetze is at least 1 inside this branch.
        bis_ = feld(daten_->Zeit[std::size_t(daten_->Datensaetze - 1)], "dtp_Bis");
        connect(zeitraum_, &QRadioButton::toggled, von_, &QWidget::setEnabled);
        connect(zeitraum_, &QRadioButton::toggled, bis_, &QWidget::setEnabled);
        alle_->setChecked(true);
        g->addWidget(alle_, 0, 0, 1, 4);
        g->addWidget(zeitraum_, 1, 0);
        g->addWidget(von_, 1, 1);
        g->addWidget(new QLabel(LadeText(399), teil), 1, 2);
        g->addWidget(bis_, 1, 3);
        // The data channels, as the table heads them.
        auto* kaesten = new QHBoxLayout;
        for (int k = 1; k <= daten_->DatenKanalzahl(); ++k) {
            const DatenKanal& c = daten_->datenKanaele[std::size_t(k - 1)];
            auto* box = new QCheckBox(c.Messart + QStringLiteral(" [") + c.Einheit + u']', teil);
            box->setObjectName(QStringLiteral("chk_Kanal%1").arg(k));
            box->setChecked(true);
            kaesten->addWidget(box);
            kanaele_ << box;
        }
        kaesten->addStretch();
        g->addLayout(kaesten, 2, 0, 1, 4);
        layout->addWidget(teil, zeile++, 0, 1, 2);
        layout->addWidget(new QLabel(LadeText(759), this), zeile++, 0, 1, 2);
    }
    layout->addWidget(dezimal, zeile, 0);
    layout->addWidget(trenner, zeile++, 1);
    layout->addWidget(ende, zeile, 0);
    layout->addWidget(datum, zeile++, 1);
    layout->addWidget(knoepfe, zeile, 0, 1, 2);

    // Loads the stored options into the globals, which the lines below map to controls: divider 2
    // semicolon, 3 space, anything else tab; decimal 2 point, anything else comma; line end a bit
    // set with 1 for CR and 2 for LF (3 both, 0 neither); date format 0 number, any other value
    // text.
    ExportOptionenLesen();
    (ExportSpaltentrenner == 2 ? semikolon_ : ExportSpaltentrenner == 3 ? leer_ : tab_)->setChecked(true);
    (ExportDezimalpunkt == 2 ? punkt_ : komma_)->setChecked(true);
    cr_->setChecked(ExportZeilenende == 1 || ExportZeilenende == 3);
    lf_->setChecked(ExportZeilenende == 2 || ExportZeilenende == 3);
    (ExportDatumsformat == 0 ? zahl_ : text_)->setChecked(true);
}

void frm_ConfigExport::accept()
{
    if (daten_ && alle_) {
        start_ = 1;
        stop_ = daten_->Datensaetze;
        gewaehlt_.clear();
        for (int k = 1; k <= kanaele_.size(); ++k)
            if (kanaele_[k - 1]->isChecked())
                gewaehlt_.push_back(k);
        // Without any channel the dialog stays open with a message, so no export without data
        // columns is started.
        if (gewaehlt_.empty()) {
            meldungZeigen(LadeText(758), windowTitle(), Symbol::Information, this);
            return;
        }
        if (zeitraum_->isChecked()) {
            const double a = ausFeld(von_->dateTime()), b = ausFeld(bis_->dateTime());
            if (b < a) {
                bis_->setFocus();
                meldungZeigen(LadeText(713), windowTitle(), Symbol::Information, this);
                return;
            }
            const TabellenBereich r = tabellenBereich(*daten_, a, b);
            // stop below start means that no record time lies in the chosen range.
            if (r.stop < r.start) {
                meldungZeigen(LadeText(889), windowTitle(), Symbol::Information, this);
                return;
            }
            start_ = r.start;
            stop_ = r.stop;
        }
        // True only for records 1..Datensaetze and every channel; for example 100 records with all
        // 3 channels checked and "all" chosen gives true, while unchecking one channel gives
        // false.
        ganz_ = start_ == 1 && stop_ == daten_->Datensaetze && int(gewaehlt_.size()) == kanaele_.size();
    }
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
