#pragma once
// The data table of a data window: a grid that only ever holds the rows that
// fit its height, a separate scroll bar over all records (32-bit range on a
// 16-bit bar), editable measurement kinds in the header and Ctrl+C copying.

#include "LongVScrollBar.h"

#include <QWidget>
#include <algorithm>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QScrollBar;
class QTableWidget;

namespace ardanis {

struct Datensatz;

class DatenTabelle : public QWidget {
    Q_OBJECT
public:
    explicit DatenTabelle(QWidget* eltern = nullptr);

    // The data set shown (owned by the window); nullptr hides the table.
    void setDatensatz(Datensatz* d) { daten_ = d; }
    // Special-value text for a value of 100000000 and more.
    void setSonderText(std::function<QString(double)> f) { sonderText_ = std::move(f); }

    void TabelleAufbauen();
    void TabellenkopfAnordnen();
    void TabelleFuellen();
    void TabelleAnpassen(int32_t gemerkterThumb);
    // More records came (a running recording): the range grows and the rows
    // shown stay; a table that showed the last record shows the newest.
    void datensaetzeHinzu();
    // Shows the newest records as they come (a log view) until the user
    // scrolls away from the last one.
    void folgen(bool ja) { folgen_ = ja; }
    bool folgt() const { return folgen_; }
    // Copies the selected records; returns false when a copy runs already.
    bool kopieren();

    // The selected records (1-based, von <= bis), or 0, 0 without selection;
    // a selection belongs to records and stays with them while scrolling.
    int32_t auswahlVon() const { return std::min(anker_, ende_); }
    int32_t auswahlBis() const { return std::max(anker_, ende_); }
    // Shows `oben` + 1 as the first data row (clamped to the records).
    void zeigeAb(int32_t oben);

    // Rows of the grid including both header rows (R).
    int zeilen() const;
    int32_t obersterIndex();
    QTableWidget* tabelle() const { return tabelle_; }
    QScrollBar* rollbalken() const { return balken_; }
    LongVScrollBar& bereich() { return bereich_; }
    QLineEdit* messartFeld(int j) const;
    // The channel of the data set shown in column j (1-based) is j + offset.
    int kanalVersatz() const;
    int gezeigteKanaele() const;

signals:
    // A measurement kind was edited (the data set changed).
    void bearbeitet();
    // Any key press in the table (the window runs its activation).
    void tasteGedrueckt();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int rechnerischeZeilen() const;
    double zeilenUngerundet() const;
    void balkenZeigen();
    void messartGeaendert(int j, const QString& text);
    // Keys that move through the records; true when the key was taken.
    bool tasteBewegt(QKeyEvent* k);
    // The record the cursor is on moves to `ziel`; Shift extends the selection.
    void cursorAuf(int32_t ziel, bool erweitern);
    void auswahlAusTabelle();
    void auswahlZeigen();
    void messartVerlassen(int j);

    Datensatz* daten_ = nullptr;
    QTableWidget* tabelle_;
    QScrollBar* balken_;
    LongVScrollBar bereich_;
    QList<QLineEdit*> felder_;
    std::function<QString(double)> sonderText_;
    bool kopierenLaeuft_ = false;
    int32_t anker_ = 0, ende_ = 0; // selected records, the cursor on ende_
    bool auswahlSetzen_ = false;
    bool balkenSetzen_ = false;
    bool gebaut_ = false;
    bool folgen_ = false;
};

} // namespace ardanis
