#pragma once
// The data-source dialog: picks channels of the open data windows for a new
// diagram window or for an existing one.

#include <QDialog>
#include <QList>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace ardanis {

class Kurven;
class MDI;

class frm_DiagrammOeffnen : public QDialog {
    Q_OBJECT
public:
    frm_DiagrammOeffnen(MDI& mdi, bool neu, int16_t index, QWidget* eltern);

    // Opens the dialog: modal, or without blocking the other windows.
    static void zeigen(MDI& mdi, bool neu, int16_t index, bool modal);

    int16_t DiagrammIndex = 0;
    bool DiagrammNeuOeffnen = false;

    Kurven* kurven() const { return kurven_; }
    QLineEdit* name() const { return name_; }
    QPushButton* ok() const { return ok_; }

private:
    void okKlick();

    MDI& mdi_;
    Kurven* kurven_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
    // The listed sources, by their windows (captions may repeat).
    QList<QPointer<QWidget>> quellen_;
};

} // namespace ardanis
