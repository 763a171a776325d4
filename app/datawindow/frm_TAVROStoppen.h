#pragma once
// Stop dialog: asks whether to stop the recording of the first adapter
// window that records, and sends the stop command on its fast link.
// Modeless; while it is open the polling timer keeps it in front.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ardanis {

class DatenFensterIf;

class frm_TAVROStoppen : public QDialog {
    Q_OBJECT
public:
    explicit frm_TAVROStoppen(QWidget* eltern = nullptr);
    ~frm_TAVROStoppen() override;

    // Opens the dialog, or brings the open one to the front.
    static void zeigen();
    // The open dialog, if any.
    static frm_TAVROStoppen* offen();

    QPushButton* jaKnopf() const { return ja_; }
    int16_t gewaehlterSlot() const { return slot_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void jaGeklickt();
    void neinGeklickt();

    QPushButton *ja_, *nein_;
    int16_t slot_ = 0;
    bool geoeffnet_ = true;
};

} // namespace ardanis
