#pragma once
// About box: program name and version, a one-line description and the
// versions of the bus and fast-link libraries.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ardanis {

class frm_SoftInfo : public QDialog {
    Q_OBJECT
public:
    explicit frm_SoftInfo(QWidget* eltern = nullptr);

    QLabel* programmLabel() const { return programm_; }
    QLabel* beschreibungLabel() const { return beschreibung_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* marker() const { return marker_; }
    QPushButton* okKnopf() const { return ok_; }

private:
    QLabel* programm_;
    QLabel* logo_;
    QLabel* marker_;
    QLabel* beschreibung_;
    QLabel* version_;
    QPushButton* ok_;
    QWidget* rahmen_;
};

} // namespace ardanis
