#pragma once
// The zone times are shown in: local time as recorded, UTC, or a named zone.

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace ardanis {

class frm_ConfigZeitzone : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigZeitzone(QWidget* eltern = nullptr);

    QRadioButton* lokal() const { return lokal_; }
    QRadioButton* utc() const { return utc_; }
    QRadioButton* benannt() const { return benannt_; }
    QComboBox* zonen() const { return zonen_; }

    void accept() override;

private:
    QRadioButton* lokal_;
    QRadioButton* utc_;
    QRadioButton* benannt_;
    QComboBox* zonen_;
};

} // namespace ardanis
