#pragma once
// The archive's settings: the connection (libpq's text without a password),
// a test of it that runs beside the dialog, and whether each saved
// recording goes to the archive.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ardanis {

class frm_ConfigArchiv : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigArchiv(QWidget* eltern = nullptr);

    QLineEdit* verbindung() const { return verbindung_; }
    QCheckBox* automatisch() const { return automatisch_; }
    QPushButton* testen() const { return testen_; }
    QLabel* ergebnis() const { return ergebnis_; }

    void accept() override;

private:
    void testStarten();

    QLineEdit* verbindung_;
    QCheckBox* automatisch_;
    QPushButton* testen_;
    QLabel* ergebnis_;
    int test_ = 0; // the newest test; older answers are dropped
};

} // namespace ardanis
