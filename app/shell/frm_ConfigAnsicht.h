#pragma once
// View settings: the zone times are shown in (local time as recorded, UTC,
// or a named zone) and the colour scheme (as the desktop, light, dark).

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace ardanis {

class frm_ConfigAnsicht : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigAnsicht(QWidget* eltern = nullptr);

    QRadioButton* lokal() const { return lokal_; }
    QRadioButton* utc() const { return utc_; }
    QRadioButton* benannt() const { return benannt_; }
    QComboBox* zonen() const { return zonen_; }
    QComboBox* schema() const { return schema_; }

    void accept() override;

private:
    QRadioButton* lokal_;
    QRadioButton* utc_;
    QRadioButton* benannt_;
    QComboBox* zonen_;
    QComboBox* schema_;
};

} // namespace ardanis
