#pragma once
// File > Open from Archive: the archive's recordings by adapter and start
// time; the chosen one opens in a data window like a file. The search and
// the loading run beside the GUI thread; the dialog stays usable meanwhile.

#include "ArchivHolen.h"

#include <QDialog>

#include <vector>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ardanis {

class frm_ArchivOeffnen : public QDialog {
    Q_OBJECT
public:
    explicit frm_ArchivOeffnen(QWidget* eltern = nullptr);
    static void zeigen();

    QLineEdit* adapter() const { return adapter_; }
    QDateTimeEdit* von() const { return von_; }
    QDateTimeEdit* bis() const { return bis_; }
    QPushButton* suchen() const { return suchen_; }
    QPushButton* oeffnen() const { return oeffnen_; }
    QTableWidget* liste() const { return liste_; }
    QLabel* zustand() const { return zustand_; }

private:
    void sucheStarten();
    void ladenStarten();
    void bereitSetzen(bool bereit);

    QLineEdit* adapter_;
    QDateTimeEdit* von_;
    QDateTimeEdit* bis_;
    QPushButton* suchen_;
    QPushButton* oeffnen_;
    QTableWidget* liste_;
    QLabel* zustand_;
    std::vector<archiv::Eintrag> treffer_;
    bool laedt_ = false; // a recording is being loaded
    int auftrag_ = 0; // the newest search or load; older answers are dropped
};

} // namespace ardanis
