/*
 * Edits the archive connection text and whether saved recordings are archived automatically. The
 * stored options are loaded with any password stripped. The typed connection can be tested beside
 * the dialog with read-only queries; a counter drops the answers of superseded tests and of a
 * closed dialog. On OK a text that still holds a password is refused; otherwise the options are
 * stored and a waiting queue is asked to retry.
 */
#include "frm_ConfigArchiv.h"

#include "Archivanbindung.h"
#include "ArchivVerbindung.h"
#include "Einstellungen.h"
#include "IniStore.h"
#include "Prompts.h"
#include "Sprache.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ardanis {

frm_ConfigArchiv::frm_ConfigArchiv(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_ConfigArchiv"));
    setWindowTitle(LadeText(36));
    auto* titel = new QLabel(LadeText(373), this);
    verbindung_ = new QLineEdit(this);
    verbindung_->setObjectName(QStringLiteral("txt_Verbindung"));
    verbindung_->setPlaceholderText(QStringLiteral("postgresql://user@host/database"));
    verbindung_->setMinimumWidth(420);
    titel->setBuddy(verbindung_);
    testen_ = new QPushButton(LadeText(220), this);
    testen_->setObjectName(QStringLiteral("btn_Testen"));
    // It does not become the default button when focused, so Enter in the field goes to OK rather
    // than to the test.
    testen_->setAutoDefault(false);
    ergebnis_ = new QLabel(this);
    ergebnis_->setObjectName(QStringLiteral("lbl_Ergebnis"));
    ergebnis_->setWordWrap(true);
    ergebnis_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* hinweis = new QLabel(LadeText(375), this);
    hinweis->setWordWrap(true);
    automatisch_ = new QCheckBox(LadeText(374), this);
    automatisch_->setObjectName(QStringLiteral("chk_Automatisch"));

    auto* knoepfe = new QDialogButtonBox(this);
    knoepfe->addButton(LadeText(200), QDialogButtonBox::AcceptRole);
    knoepfe->addButton(LadeText(201), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(testen_, &QPushButton::clicked, this, &frm_ConfigArchiv::testStarten);

    auto* layout = new QGridLayout(this);
    layout->addWidget(titel, 0, 0, 1, 2);
    layout->addWidget(verbindung_, 1, 0);
    layout->addWidget(testen_, 1, 1);
    layout->addWidget(ergebnis_, 2, 0, 1, 2);
    layout->addWidget(hinweis, 3, 0, 1, 2);
    layout->addWidget(automatisch_, 4, 0, 1, 2);
    layout->addWidget(knoepfe, 5, 0, 1, 2);

    const archiv::ArchivOptionen o = archiv::ArchivOptionenLesen();
    // A password that came in by hand editing is not shown.
    verbindung_->setText(archiv::ohnePasswort(o.verbindung));
    automatisch_->setChecked(o.automatisch);
}

void frm_ConfigArchiv::testStarten()
{
    // The program takes its own setting first (see archivVerbindungsText).
    const QString text = archiv::verbindungsText(verbindung_->text().trimmed(), QString());
    ergebnis_->setText(LadeText(381));
    // Each test gets its own number; only the answer to the newest one is shown.
    const int nummer = ++test_;
    QPointer<frm_ConfigArchiv> selbst(this);
    imHintergrund(
        [text] {
            QString fehler;
            auto v = archiv::Verbindung::oeffnen(text, fehler);
            if (!v)
                return LadeText(984).arg(fehler);
            // Only read: a test makes nothing in the database.
            const QString da = v->wert(QStringLiteral("SELECT to_regclass('ardanis_schema') IS NOT NULL"), fehler);
            // to_regclass yields NULL for a table that does not exist, so the query returns
            // PostgreSQL's boolean text "t" or "f". An empty value means the query failed and its
            // error is shown; any other value means the schema table is missing.
            if (da != QStringLiteral("t"))
                return da.isEmpty() ? LadeText(984).arg(fehler) : LadeText(383);
            const QString version = v->wert(QStringLiteral("SELECT max(version) FROM ardanis_schema"), fehler);
            const QString anzahl = v->wert(QStringLiteral("SELECT count(*) FROM ardanis_recordings"), fehler);
            // If either query fails its value is empty and the error is shown; otherwise the
            // version and the count are filled into the result text.
            if (version.isEmpty() || anzahl.isEmpty())
                return LadeText(984).arg(fehler);
            return LadeText(382).arg(version, anzahl);
        },
        [selbst, nummer](const QString& antwort) {
            // The answer is shown only while the dialog still exists and no newer test was
            // started.
            if (selbst && selbst->test_ == nummer)
                selbst->ergebnis_->setText(antwort);
        });
}

void frm_ConfigArchiv::accept()
{
    const QString text = verbindung_->text().trimmed();
    // If ohnePasswort changes the text, the text contains a password; saving is refused with a
    // warning and the dialog stays open.
    if (archiv::ohnePasswort(text) != text) {
        meldungZeigen(LadeText(746), windowTitle(), Symbol::Warnung, this);
        return;
    }
    archiv::ArchivOptionen o;
    o.verbindung = text;
    o.automatisch = automatisch_->isChecked();
    // When storing fails, the message names the settings file's path and the dialog stays open.
    if (!archiv::ArchivOptionenSpeichern(o)) {
        meldungZeigen(LadeText(747).arg(einstellungen().filePath()), windowTitle(), Symbol::Fehler, this);
        return;
    }
    // Waiting recordings are tried again with the new connection.
    if (auto* q = archivWarteschlange(false))
        q->jetztVersuchen();
    QDialog::accept();
}

} // namespace ardanis
