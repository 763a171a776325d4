/*
 * Shows a data set's records in a grid that holds only as many rows as fit: two header rows, then
 * one row per visible record. A separate vertical scroll bar, mirrored in `bereich_` (which can be
 * scaled), picks the top record. TabelleAufbauen lays out columns and the channel-name edit
 * fields. TabelleFuellen rewrites the visible cells from `daten_`. TabelleAnpassen re-ranges the
 * bar after a resize or new records. The selection is kept as 1-based record numbers in
 * `anker_`/`ende_`, apart from the grid, and auswahlZeigen maps it onto the rows on screen.
 * `folgen_` keeps the newest records in view while data arrive.
 */
#include "DatenTabelle.h"

#include "Anzeigezone.h"
#include "Datensatz.h"
#include "Fortschritt.h"
#include "Global.h"
#include "Prompts.h"
#include "Sonderwert.h"
#include "Sprache.h"
#include "TabellenText.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <cmath>

namespace ardanis {

namespace {
// Row 0 holds the channel names and row 1 the units; grid row 2 shows the first visible record.
constexpr int kKopfZeilen = 2;

// Header cells are enabled but not selectable, so a drag selection over them does not light them
// up; data cells can be selected.
QTableWidgetItem* zelle(const QString& text, bool fest)
{
    auto* z = new QTableWidgetItem(text);
    z->setFlags(fest ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return z;
}
} // namespace

DatenTabelle::DatenTabelle(QWidget* eltern) : QWidget(eltern)
{
    setObjectName(QStringLiteral("grd_Daten"));
    tabelle_ = new QTableWidget(this);
    tabelle_->setObjectName(QStringLiteral("tbl_Daten"));
    tabelle_->horizontalHeader()->hide();
    tabelle_->verticalHeader()->hide();
    tabelle_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabelle_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tabelle_->installEventFilter(this);
    tabelle_->viewport()->installEventFilter(this);
    connect(tabelle_, &QTableWidget::itemSelectionChanged, this, &DatenTabelle::auswahlAusTabelle);
    balken_ = new QScrollBar(Qt::Vertical, this);
    balken_->setObjectName(QStringLiteral("vsb_Daten"));
    // Arrow, page and released thumb: the change handling, then the fill;
    // a dragged thumb fills at once.
    connect(balken_, &QScrollBar::valueChanged, this, [this](int wert) {
        // Set while balkenZeigen copies `bereich_` into the bar, so those programmatic changes do
        // not come back through this handler.
        if (balkenSetzen_)
            return;
        // Moved to the last record: the table follows new records again;
        // moved away: it stays where it was put.
        folgen_ = wert >= balken_->maximum();
        bereich_.balken().wert = wert;
        // While the thumb is dragged only Scroll runs; on release the sliderReleased handler does
        // the full Change and re-shows the bar's range.
        if (balken_->isSliderDown()) {
            bereich_.Scroll();
        } else {
            bereich_.Change();
            balkenZeigen();
        }
        TabelleFuellen();
    });
    connect(balken_, &QScrollBar::sliderReleased, this, [this] {
        bereich_.balken().wert = balken_->value();
        bereich_.Change();
        balkenZeigen();
        TabelleFuellen();
    });
    tabelle_->hide();
    balken_->hide();
}

QLineEdit* DatenTabelle::messartFeld(int j) const
{
    // `j` is the 1-based channel column; anything out of range gives null, which kopieren relies
    // on when it walks every column from 3 on.
    return (j >= 1 && j <= felder_.size()) ? felder_[j - 1] : nullptr;
}

int DatenTabelle::kanalVersatz() const
{
    // With a cycle time under 5 only one channel is shown, the one at index TAVRO_ValidData;
    // otherwise channels are shown from index 0.
    return (daten_ && daten_->pDaten_Zykluszeit < 5) ? daten_->TAVRO_ValidData : 0;
}

int DatenTabelle::gezeigteKanaele() const
{
    if (!daten_)
        return 0;
    if (daten_->pDaten_Zykluszeit < 5)
        return daten_->DatenKanalzahl() > 0 ? 1 : 0;
    return daten_->DatenKanalzahl();
}

double DatenTabelle::zeilenUngerundet() const
{
    // Example: height 200 and frame 1 leave 198; with rows of 20 px and no horizontal bar, (198 −
    // 20) / 20 + 0.3 = 9.2. The 0.3 lets a row that is at least 70 % visible count when rounded.
    const int zeile0 = tabelle_->rowCount() > 0 ? tabelle_->rowHeight(0) : tabelle_->verticalHeader()->defaultSectionSize();
    const int zeile2 = tabelle_->verticalHeader()->defaultSectionSize();
    // From the table's own height: its viewport is only laid out once it is
    // shown, and the first build happens before that.
    int hoehe = tabelle_->height() - 2 * tabelle_->frameWidth();
    if (tabelle_->horizontalScrollBar()->isVisible())
        hoehe -= tabelle_->horizontalScrollBar()->height();
    return double(hoehe - zeile0) / zeile2 + 0.3;
}

int DatenTabelle::rechnerischeZeilen() const
{
    // Never fewer than three rows: the two header rows and one record row.
    return std::max(kKopfZeilen + 1, int(std::nearbyint(zeilenUngerundet())));
}

int DatenTabelle::zeilen() const
{
    return rechnerischeZeilen();
}

void DatenTabelle::balkenZeigen()
{
    balkenSetzen_ = true;
    const auto& b = bereich_.balken();
    balken_->setRange(b.minimum, b.maximum);
    balken_->setPageStep(b.seitenschritt);
    balken_->setSingleStep(1);
    balken_->setValue(b.wert);
    balkenSetzen_ = false;
}

int32_t DatenTabelle::obersterIndex()
{
    // The bar's position is copied into `bereich_` first, so the value read back follows a drag.
    // The result is the 0-based offset of the top record; grid row 2 shows record offset + 1.
    bereich_.balken().wert = balken_->value();
    return bereich_.GetValue();
}

void DatenTabelle::TabelleAufbauen()
{
    // A rebuild starts not following; aufnahmeBlockUebernehmen turns it back on after the first
    // build.
    folgen_ = false;
    // With neither records nor data channels there is nothing to lay out, and both widgets are
    // hidden.
    if (!daten_ || (daten_->Datensaetze == 0 && daten_->DatenKanalzahl() == 0)) {
        tabelle_->hide();
        balken_->hide();
        return;
    }
    formateSichern(*daten_);
    const int S = gezeigteKanaele();
    const int32_t N = daten_->Datensaetze;
    const int R = rechnerischeZeilen();
    // The range uses the unrounded row count, the page step the grid's rows.
    const double x = zeilenUngerundet();
    // Example: N = 100 and x = 9.2 give a maximum of round(92.8) = 93. At offset 93 the seven data
    // rows of a nine-row grid show records 94 to 100. The page step is taken from the grid's row
    // count before this rebuild resizes it.
    bereich_.Init(0, std::max<int32_t>(0, int32_t(std::nearbyint(N - x + 2))), std::max(1, tabelle_->rowCount() - 3));
    bereich_.SetValue(0);
    balkenZeigen();
    // The rebuild clears the selection.
    anker_ = ende_ = 0;

    // The table deletes the edit fields it holds when they are replaced.
    for (int c = 3; c < tabelle_->columnCount(); ++c)
        tabelle_->removeCellWidget(0, c);
    felder_.clear();
    // Columns: record number, date, time, then one per shown channel.
    tabelle_->setColumnCount(S + 3);
    tabelle_->setRowCount(std::max(R, kKopfZeilen + 1));
    const QFontMetrics fm(tabelle_->font());
    const QLocale l = QLocale::system();
    // Wide enough for the header text or the largest record number, whichever is wider.
    tabelle_->setColumnWidth(0, std::max(fm.horizontalAdvance(LadeText(908)), fm.horizontalAdvance(QString::number(N))) + 12);
    // The date and time columns are sized from sample values in the system locale's formats. The
    // time column gets three more digits when FileTimebase > 0.
    tabelle_->setColumnWidth(1, fm.horizontalAdvance(l.toString(QDate(2000, 12, 26), kurzesDatumFormat(l))) + 12);
    const QString zeitMuster = l.toString(QTime(12, 22, 22), langeZeitFormat(l)) + (daten_->FileTimebase > 0 ? QStringLiteral(".000") : QString());
    tabelle_->setColumnWidth(2, fm.horizontalAdvance(zeitMuster) + 12);
    tabelle_->setItem(0, 0, zelle(LadeText(908), true));
    tabelle_->setItem(0, 1, zelle(LadeText(909), true));
    tabelle_->setItem(0, 2, zelle(LadeText(910), true));
    for (int j = 1; j <= S; ++j) {
        auto* feld = new QLineEdit(tabelle_);
        feld->setObjectName(QStringLiteral("txb_Messart%1").arg(j));
        feld->setMaxLength(40);
        feld->setFrame(false);
        felder_.append(feld);
        tabelle_->setCellWidget(0, j + 2, feld);
        // Typing writes the kind into the data set at once; leaving the field schedules a rebuild.
        connect(feld, &QLineEdit::textEdited, this, [this, j](const QString& t) { messartGeaendert(j, t); });
        connect(feld, &QLineEdit::editingFinished, this, [this, j] { messartVerlassen(j); });
    }
    TabellenkopfAnordnen();
    TabelleFuellen();
    tabelle_->show();
    balken_->show();
    gebaut_ = true;
}

void DatenTabelle::TabellenkopfAnordnen()
{
    if (!daten_)
        return;
    const QFontMetrics fm(tabelle_->font());
    const int versatz = kanalVersatz();
    for (int j = 1; j <= felder_.size(); ++j) {
        const int c = j + 2;
        const DatenKanal& k = daten_->datenKanaele[std::size_t(j - 1 + versatz)];
        // A unit of a single space shows as an empty cell; "V" shows as "[V]".
        tabelle_->setItem(1, c, zelle(k.Einheit == QStringLiteral(" ") ? QString() : u'[' + k.Einheit + u']', true));
        QLineEdit* feld = felder_[j - 1];
        // Keeps the field's signals quiet while its text is set from the data, so this does not
        // count as an edit.
        const QSignalBlocker stumm(feld);
        feld->setText(k.Messart);
        const int breite = std::max(fm.horizontalAdvance(k.Messart), fm.horizontalAdvance(tabelle_->item(1, c)->text())) + 16;
        if (breite > tabelle_->columnWidth(c))
            tabelle_->setColumnWidth(c, breite);
    }
    // The unit-row cells of the first three columns must exist, because TabelleFuellen writes the
    // display zone's name only into a cell that is already there.
    for (int c = 0; c < 3; ++c)
        if (!tabelle_->item(1, c))
            tabelle_->setItem(1, c, zelle(QString(), true));
}

void DatenTabelle::TabelleFuellen()
{
    if (!daten_)
        return;
    try {
        bereich_.Scroll();
        const int R = rechnerischeZeilen();
        const int32_t oben = obersterIndex();
        // The row count follows the current height; existing items are reused by `setzen`.
        if (tabelle_->rowCount() != R)
            tabelle_->setRowCount(R);
        const QLocale l = QLocale::system();
        const QFontMetrics fm(tabelle_->font());
        const int versatz = kanalVersatz();
        const int S = gezeigteKanaele();
        const int32_t N = daten_->Datensaetze;
        // Times on the display zone's clock; under the time column its name.
        const Anzeigeuhr uhr = Anzeigeuhr::fuer(*daten_, false);
        if (QTableWidgetItem* z = tabelle_->item(1, 2)) {
            // On one line, as wide as the column, the whole name on hover.
            const QString name = anzeigezone().angabe();
            z->setText(fm.elidedText(name, Qt::ElideLeft, tabelle_->columnWidth(2) - 8));
            z->setToolTip(name);
        }
        tabelle_->setUpdatesEnabled(false);
        // `i` counts data rows: grid row i + 1 shows record oben + i. With oben = 93 and R = 9
        // these are records 94 to 100.
        for (int i = 1; i <= R - kKopfZeilen; ++i) {
            const int zeile = i + 1;
            const int32_t k = oben + i;
            const auto setzen = [&](int c, const QString& text, bool fest) {
                if (QTableWidgetItem* z = tabelle_->item(zeile, c))
                    z->setText(text);
                else
                    tabelle_->setItem(zeile, c, zelle(text, fest));
            };
            // Rows past the last record are blanked rather than removed, so the grid keeps its
            // height.
            if (k > N) {
                for (int c = 0; c < S + 3; ++c)
                    setzen(c, QString(), c == 0);
                continue;
            }
            const double t = uhr(daten_->Zeit[std::size_t(k - 1)]);
            setzen(0, QString::number(k), true);
            setzen(1, datumText(t, l), false);
            setzen(2, tabellenZeitText(t, daten_->FileTimebase, l), false);
            for (int j = 1; j <= S; ++j) {
                const std::size_t kanal = std::size_t(j - 1 + versatz);
                const double v = daten_->Werte[kanal][std::size_t(k - 1)];
                // Special values show the text from `sonderText_`, or nothing without one. Their
                // column only ever widens to fit.
                if (istSonderwert(v)) {
                    const QString text = sonderText_ ? sonderText_(v) : QString();
                    setzen(j + 2, text, false);
                    if (tabelle_->columnWidth(j + 2) < fm.horizontalAdvance(text) + 12)
                        tabelle_->setColumnWidth(j + 2, fm.horizontalAdvance(text) + 12);
                } else {
                    setzen(j + 2, wertText(v, daten_->datenKanaele[kanal].Format, l), false);
                }
            }
        }
        tabelle_->setUpdatesEnabled(true);
        auswahlZeigen();
    } catch (...) {
        tabelle_->setUpdatesEnabled(true);
    }
}

void DatenTabelle::TabelleAnpassen(int32_t gemerkterThumb)
{
    if (!daten_ || !gebaut_)
        return;
    // A new size or new records do not end following the newest.
    const bool folgen = folgen_;
    // Runs when the method leaves, even by an exception. balken_->setValue below goes through the
    // change handler, which rewrites `folgen_` from the bar's position. This puts it back, and
    // while following it jumps to the last record.
    struct Zurueck {
        DatenTabelle* t;
        bool folgen;
        ~Zurueck()
        {
            t->folgen_ = folgen;
            if (folgen)
                t->zeigeAb(t->daten_->Datensaetze);
        }
    } zurueck {this, folgen};
    // The page step is the number of data rows shown after the change (the
    // grid still has its old row count here).
    const int R = rechnerischeZeilen();
    // Example: N = 100 and R = 9 give a maximum of 93 and a page step of 7.
    bereich_.Init(0, std::max<int32_t>(0, daten_->Datensaetze - R + 2), std::max(1, R - kKopfZeilen));
    balkenZeigen();
    TabelleFuellen();
    // The earlier position is kept unless it now lies past the maximum, in which case it is
    // clamped down.
    const int32_t ziel = bereich_.balken().maximum < gemerkterThumb ? bereich_.balken().maximum : gemerkterThumb;
    if (ziel != balken_->value())
        balken_->setValue(ziel); // runs the change handling
}

void DatenTabelle::datensaetzeHinzu()
{
    if (!daten_)
        return;
    // The first records on a table that was never built build it instead.
    if (!gebaut_) {
        TabelleAufbauen();
        return;
    }
    // Record numbers with more digits widen their column.
    const int breite = QFontMetrics(tabelle_->font()).horizontalAdvance(QString::number(daten_->Datensaetze)) + 12;
    if (breite > tabelle_->columnWidth(0))
        tabelle_->setColumnWidth(0, breite);
    TabelleAnpassen(balken_->value());
}

void DatenTabelle::resizeEvent(QResizeEvent*)
{
    // The scroll bar takes its hinted width at the right; the grid fills the rest.
    const int breite = balken_->sizeHint().width();
    tabelle_->setGeometry(0, 0, width() - breite, height());
    balken_->setGeometry(width() - breite, 0, breite, height());
    TabelleAnpassen(balken_->value());
}

bool DatenTabelle::eventFilter(QObject* o, QEvent* e)
{
    if (o == tabelle_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Every key press on the grid emits tasteGedrueckt, whether or not the table handled it.
        if (k->matches(QKeySequence::Copy)) {
            kopieren();
            emit tasteGedrueckt();
            return true;
        }
        const bool genommen = tasteBewegt(k);
        emit tasteGedrueckt();
        if (genommen)
            return true;
    }
    if (o == tabelle_->viewport() && e->type() == QEvent::Wheel && daten_ && gebaut_) {
        // Three records a notch, as lists scroll.
        auto* w = static_cast<QWheelEvent*>(e);
        // One notch is 120; smaller deltas divide to 0 and scroll nothing, yet the event is still
        // consumed so the grid does not scroll itself.
        const int rasten = w->angleDelta().y() / 120;
        if (rasten != 0)
            zeigeAb(obersterIndex() - 3 * rasten);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void DatenTabelle::zeigeAb(int32_t oben)
{
    if (!daten_ || !gebaut_)
        return;
    // The highest top offset is the scaled range's end when `bereich_` is scaled, otherwise the
    // bar's maximum.
    const int32_t hoechstens = bereich_.skaliert() ? bereich_.LongMax() : bereich_.balken().maximum;
    bereich_.SetValue(std::clamp<int32_t>(oben, 0, std::max<int32_t>(0, hoechstens)));
    balkenZeigen();
    TabelleFuellen();
}

bool DatenTabelle::tasteBewegt(QKeyEvent* k)
{
    if (!daten_ || !gebaut_ || daten_->Datensaetze <= 0)
        return false;
    const int32_t N = daten_->Datensaetze;
    const int32_t seite = std::max(1, rechnerischeZeilen() - kKopfZeilen);
    // Keys move from the selection's end, or from the top record when nothing is selected.
    const int32_t cursor = ende_ > 0 ? ende_ : obersterIndex() + 1;
    const bool erweitern = k->modifiers() & Qt::ShiftModifier;
    switch (k->key()) {
    case Qt::Key_Down: cursorAuf(cursor + 1, erweitern); return true;
    case Qt::Key_Up: cursorAuf(cursor - 1, erweitern); return true;
    case Qt::Key_PageDown: cursorAuf(cursor + seite, erweitern); return true;
    case Qt::Key_PageUp: cursorAuf(cursor - seite, erweitern); return true;
    case Qt::Key_Home: cursorAuf(1, erweitern); return true;
    case Qt::Key_End: cursorAuf(N, erweitern); return true;
    default: return false;
    }
}

void DatenTabelle::cursorAuf(int32_t ziel, bool erweitern)
{
    // Without Shift, or without an anchor, the selection shrinks to the one target record.
    ziel = std::clamp<int32_t>(ziel, 1, daten_->Datensaetze);
    if (!erweitern || anker_ == 0)
        anker_ = ziel;
    ende_ = ziel;
    // Scroll so that the cursor's record is shown.
    const int32_t oben = obersterIndex();
    const int32_t seite = std::max(1, rechnerischeZeilen() - kKopfZeilen);
    // Example: oben = 10 and seite = 7 show records 11 to 17. Target 18 calls zeigeAb(11), so 18
    // becomes the last row; target 10 calls zeigeAb(9), so it becomes the first.
    if (ziel <= oben)
        zeigeAb(ziel - 1);
    else if (ziel > oben + seite)
        zeigeAb(ziel - seite);
    else
        auswahlZeigen();
}

void DatenTabelle::auswahlAusTabelle()
{
    // A selection the user made in the grid (mouse, keys the grid handles)
    // becomes a selection of records.
    if (auswahlSetzen_ || !daten_)
        return;
    const auto bereiche = tabelle_->selectedRanges();
    if (bereiche.isEmpty())
        return;
    const int32_t oben = bereich_.LongValue();
    const int aktuell = tabelle_->currentRow();
    const auto& b = bereiche.first();
    // Header rows are cut off the range, and a range lying wholly in the header is ignored.
    const int von = std::max(kKopfZeilen, b.topRow()), bis = b.bottomRow();
    if (bis < kKopfZeilen)
        return;
    // Blank rows below the last record can be selected, so the last record number is capped at N.
    const int32_t erster = oben + von - 1, letzter = std::min(oben + bis - 1, daten_->Datensaetze);
    // A current row at the range's top means the drag went upward, so the anchor is the bottom
    // record.
    if (aktuell == b.topRow()) {
        anker_ = letzter;
        ende_ = erster;
    } else {
        anker_ = erster;
        ende_ = letzter;
    }
}

void DatenTabelle::auswahlZeigen()
{
    // The grid shows the selected records that are on screen.
    auswahlSetzen_ = true;
    tabelle_->clearSelection();
    const int32_t oben = bereich_.LongValue();
    const int R = tabelle_->rowCount();
    if (anker_ > 0) {
        // Record r sits in grid row r − oben + 1; the range is clipped to the data rows on screen.
        const int von = std::max(kKopfZeilen, auswahlVon() - oben + 1);
        const int bis = std::min(R - 1, auswahlBis() - oben + 1);
        if (von <= bis)
            tabelle_->setRangeSelected(QTableWidgetSelectionRange(von, 0, bis, tabelle_->columnCount() - 1), true);
        const int zeile = ende_ - oben + 1;
        // NoUpdate moves the current cell without changing the selection just set.
        if (zeile >= kKopfZeilen && zeile < R)
            tabelle_->setCurrentCell(zeile, 0, QItemSelectionModel::NoUpdate);
    }
    auswahlSetzen_ = false;
}

bool DatenTabelle::kopieren()
{
    if (kopierenLaeuft_ || !daten_)
        return false;
    // Guards against re-entry, since the progress dialog processes events while copying.
    kopierenLaeuft_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The selected records, wherever they are scrolled to; without a
    // selection the record at the top.
    const int32_t oben = obersterIndex();
    const int32_t von = anker_ > 0 ? auswahlVon() : oben + 1;
    const int32_t bis = anker_ > 0 ? auswahlBis() : oben + 1;
    QStringList kopf0, kopf1;
    for (int c = 0; c < tabelle_->columnCount(); ++c) {
        QLineEdit* feld = c >= 3 ? messartFeld(c - 2) : nullptr;
        // Channel columns take their header from the edit fields, so names being edited are copied
        // as shown.
        kopf0 << (feld ? feld->text() : (tabelle_->item(0, c) ? tabelle_->item(0, c)->text() : QString()));
        kopf1 << (tabelle_->item(1, c) ? tabelle_->item(1, c)->text() : QString());
    }
    Fortschritt& f = fortschritt();
    f.starten(LadeText(34), true);
    int zaehler = 0;
    const QString text = kopierText(*daten_, kopf0, kopf1, von, bis, QLocale::system(), sonderText_,
                                    [&](int prozent) {
                                        f.setWert(prozent);
                                        if (++zaehler % 5 == 0)
                                            f.ereignisse();
                                        return !f.abgebrochen();
                                    });
    QApplication::clipboard()->setText(text);
    f.beenden();
    QApplication::restoreOverrideCursor();
    kopierenLaeuft_ = false;
    return true;
}

void DatenTabelle::messartGeaendert(int j, const QString& text)
{
    if (!daten_)
        return;
    // The name goes straight into the data channel, with the same channel offset the columns use.
    daten_->datenKanaele[std::size_t(j - 1 + kanalVersatz())].Messart = text;
    emit bearbeitet();
}

void DatenTabelle::messartVerlassen(int j)
{
    if (!daten_)
        return;
    // The field that lost the focus is replaced by the rebuild: not from
    // inside its own signal.
    QMetaObject::invokeMethod(this, [this, j] {
        // TabellenkopfAnordnen only widens columns, so the width is reset first to let the rebuild
        // size the column from the new text.
        tabelle_->setColumnWidth(j + 2, 60);
        TabelleAufbauen();
    }, Qt::QueuedConnection);
}

} // namespace ardanis
