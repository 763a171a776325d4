#pragma once
// Interface dialog: chooses the serial port of the adapters from the ports
// that exist, tests it by opening and closing it, and stores it.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace ardanis {

class frm_ConfigCom : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigCom(QWidget* eltern = nullptr);

    // Shows the dialog modally above the main window.
    static void zeigen();

    QComboBox* liste() const { return liste_; }
    QPushButton* okKnopf() const { return ok_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    // Shown instead of an empty list: no port found, and where ports are registered.
    QLabel* hinweis() const { return hinweis_; }

private:
    QLabel* hinweis_ = nullptr;
    void okGeklickt();

    QComboBox* liste_;
    QPushButton* ok_;
    QPushButton* abbrechen_;
    QList<int16_t> ports_;
};

} // namespace ardanis
