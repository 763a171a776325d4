#pragma once
// Recordings that did not end (the program or the machine stopped while
// they ran): one dialog at start lists them with their adapter, start,
// records, size and last record; the chosen ones open as data windows that
// ask to be saved, the ones deleted here go for good, the rest stay for the
// next start.

#include <QDialog>
#include <QStringList>

class QTableWidget;
class QPushButton;

namespace ardanis {

class frm_Wiederherstellen : public QDialog {
    Q_OBJECT
public:
    explicit frm_Wiederherstellen(const QStringList& pfade, QWidget* eltern = nullptr);

    // Looks for recordings left behind and, if there are any, shows the
    // dialog and opens what the user chooses.
    static void anbieten();

    QTableWidget* liste() const { return liste_; }
    QPushButton* oeffnenKnopf() const { return oeffnen_; }
    QPushButton* loeschenKnopf() const { return loeschen_; }
    QPushButton* spaeterKnopf() const { return spaeter_; }
    // The files of the checked rows.
    QStringList gewaehlt() const;

private:
    void auswahlGeaendert();
    void loeschenGeklickt();

    QStringList pfade_;
    QTableWidget* liste_;
    QPushButton *oeffnen_, *loeschen_, *spaeter_;
};

} // namespace ardanis
