#pragma once
// Language dialog: four buttons, one per language, and a query line in each
// language. At the first start the choice takes effect at once; later it is
// stored and takes effect at the next start.

#include <QDialog>

class QPushButton;

namespace ardanis {

class frm_ConfigSprache : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigSprache(QWidget* eltern = nullptr);

    QPushButton* knopf(int i) const { return knoepfe_[i]; }

    // The choice of button i (0 German, 1 English, 2 Czech, 3 Spanish).
    void waehlen(int i);

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    QPushButton* knoepfe_[4];
};

// Language base for button i.
int16_t sprachOffsetFuerKnopf(int i);

} // namespace ardanis
