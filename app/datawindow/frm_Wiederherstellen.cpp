/*
 * Lists recording files that were left behind in a table with a checkbox per row, and lets the
 * user open, delete or keep them for later. The constructor reads each file with umdLesen to fill
 * five columns and checks only the rows that read cleanly. Row i always belongs to pfade_[i], so
 * gewaehlt maps checked rows to paths by index, and loeschenGeklickt must remove rows and paths
 * together. anbieten is the entry point: it collects orphaned recordings from the recording folder
 * and the temporary file's folder, runs the dialog and opens each chosen path.
 */
#include "frm_Wiederherstellen.h"

#include "Aufnahmedatei.h"
#include "Global.h"
#include "KNM_Datenformat.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"
#include "TabellenText.h"
#include "frm_TAVRO.h"
#include "UmdDatei.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ardanis {

frm_Wiederherstellen::frm_Wiederherstellen(const QStringList& pfade, QWidget* eltern)
    : QDialog(eltern)
    , pfade_(pfade)
{
    setObjectName(QStringLiteral("frm_Wiederherstellen"));
    setWindowTitle(LadeText(962));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(LadeText(963), this);
    text->setWordWrap(true);
    layout->addWidget(text);

    // One row per path, in the order of pfade; the five columns are adapter, start, records, size
    // and last record.
    liste_ = new QTableWidget(int(pfade.size()), 5, this);
    liste_->setHorizontalHeaderLabels({LadeText(964), LadeText(965), LadeText(966), LadeText(967), LadeText(968)});
    liste_->verticalHeader()->hide();
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The read options are taken once and used for every file.
    const UmdOptionen optionen = leseOptionen();
    for (int i = 0; i < pfade.size(); ++i) {
        // What the reader makes of the file is what the window will show.
        Datensatz d;
        const UmdLesen r = umdLesen(pfade[i], d, optionen);
        const bool gelesen = r.ergebnis == UmdLesen::Ergebnis::Gelesen;
        // A file that did not read, or whose adapter name is blank after trimming, is shown by its
        // file name instead.
        const QString adapter = gelesen ? d.P_LoggerTyp.trimmed() : QString();
        auto* erste = new QTableWidgetItem(adapter.isEmpty() ? QFileInfo(pfade[i]).fileName() : adapter);
        erste->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Files that failed to read start unchecked, so by default only readable ones are opened;
        // the user can still check them.
        erste->setCheckState(gelesen ? Qt::Checked : Qt::Unchecked);
        erste->setToolTip(pfade[i]);
        liste_->setItem(i, 0, erste);
        const auto zelle = [&](int spalte, const QString& t, bool rechts) {
            auto* it = new QTableWidgetItem(t);
            if (rechts)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            liste_->setItem(i, spalte, it);
        };
        zelle(1, gelesen && d.Datensaetze > 0 ? datumZeitText(d.Zeit[0], QLocale()) : QString(), false);
        // Column 2 holds either the record count, right-aligned, or the reader's error message,
        // left-aligned.
        zelle(2, gelesen ? QLocale().toString(d.Datensaetze) : fehlerMeldung(r.fehler), gelesen);
        zelle(3, QLocale().formattedDataSize(QFileInfo(pfade[i]).size()), true);
        // The last record sits at index Datensaetze - 1, so 120 records show Zeit[119]; the
        // Datensaetze > 0 guard keeps the index from being -1.
        zelle(4, gelesen && d.Datensaetze > 0 ? datumZeitText(d.Zeit[std::size_t(d.Datensaetze - 1)], QLocale()) : QString(), false);
    }
    liste_->resizeColumnsToContents();
    liste_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(liste_);

    auto* knoepfe = new QDialogButtonBox(this);
    oeffnen_ = knoepfe->addButton(LadeText(969), QDialogButtonBox::AcceptRole);
    loeschen_ = knoepfe->addButton(LadeText(970), QDialogButtonBox::DestructiveRole);
    spaeter_ = knoepfe->addButton(LadeText(971), QDialogButtonBox::RejectRole);
    oeffnen_->setDefault(true);
    connect(oeffnen_, &QPushButton::clicked, this, &QDialog::accept);
    connect(spaeter_, &QPushButton::clicked, this, &QDialog::reject);
    connect(loeschen_, &QPushButton::clicked, this, &frm_Wiederherstellen::loeschenGeklickt);
    // Connected only after the rows are filled, so building the table does not call
    // auswahlGeaendert for every cell; toggling a checkbox emits itemChanged and updates the
    // buttons.
    connect(liste_, &QTableWidget::itemChanged, this, &frm_Wiederherstellen::auswahlGeaendert);
    layout->addWidget(knoepfe);
    resize(760, 320);
    // Sets the initial button state: disabled when no file read cleanly.
    auswahlGeaendert();
}

QStringList frm_Wiederherstellen::gewaehlt() const
{
    QStringList g;
    // A row without a first item counts as unchecked.
    for (int i = 0; i < liste_->rowCount(); ++i)
        if (liste_->item(i, 0) && liste_->item(i, 0)->checkState() == Qt::Checked)
            g << pfade_[i];
    return g;
}

void frm_Wiederherstellen::auswahlGeaendert()
{
    const bool etwas = !gewaehlt().isEmpty();
    oeffnen_->setEnabled(etwas);
    loeschen_->setEnabled(etwas);
}

void frm_Wiederherstellen::loeschenGeklickt()
{
    const QStringList g = gewaehlt();
    if (g.isEmpty())
        return;
    Meldung m;
    m.text = LadeText(972);
    m.titel = windowTitle();
    m.symbol = Symbol::Frage;
    m.knoepfe = Knoepfe::JaNein;
    // The question runs its own event loop; if the dialog is destroyed meanwhile, the guard turns
    // null and no member is touched afterwards.
    QPointer<frm_Wiederherstellen> selbst(this);
    if (prompts().meldung(m, this) != Antwort::Ja || !selbst)
        return;
    // Walking backwards keeps the indices of rows still to visit valid: deleting rows 1 and 3
    // removes row 3 first, so row 1 has not moved.
    for (int i = liste_->rowCount() - 1; i >= 0; --i) {
        if (!g.contains(pfade_[i]))
            continue;
        // Only what is still left behind: another instance may have taken it
        // while the question was open.
        if (aufnahmeVerwaist(pfade_[i])) {
            QFile::remove(pfade_[i]);
            aufnahmeFreigeben(pfade_[i]);
        }
        // The row goes even when the file was not deleted because another instance took it, so it
        // is no longer offered here.
        liste_->removeRow(i);
        pfade_.removeAt(i);
    }
    // With no rows left the dialog closes as rejected, so anbieten opens nothing.
    if (pfade_.isEmpty())
        reject();
    else
        auswahlGeaendert();
}

void frm_Wiederherstellen::anbieten()
{
    QStringList ordner {aufnahmeOrdner()};
    // The temporary file's folder is searched too, but only when a path is set.
    if (!TempDateiPfad.isEmpty())
        ordner << QFileInfo(TempDateiPfad).absolutePath();
    const QStringList pfade = verwaisteAufnahmen(ordner);
    if (pfade.isEmpty())
        return;
    frm_Wiederherstellen d(pfade, hauptfenster());
    // Only an accepted dialog opens files; rejecting leaves every listed file for the next start.
    if (prompts().dialog(d) != QDialog::Accepted)
        return;
    for (const QString& p : d.gewaehlt())
        AufnahmeOeffnen(p);
}

} // namespace ardanis
