#pragma once
// Connect dialog: searches the bus at address 1 for an adapter, lists what
// answered as check boxes, and opens one data window per chosen adapter.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ardanis {

class frm_TAVROOeffnen : public QDialog {
    Q_OBJECT
public:
    explicit frm_TAVROOeffnen(QWidget* eltern = nullptr);
    ~frm_TAVROOeffnen() override;

    // Shows the dialog modally (the main window's Connect command).
    static void zeigen();

    void AdapterSuchen();
    QPushButton* okKnopf() const { return ok_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void listeZeigen();
    // The first search, once the dialog is on the screen.
    void erstesSuchen();
    void okGeklickt();
    void abbrechenGeklickt();

    QList<QCheckBox*> kaestchen_;
    QVBoxLayout* liste_;
    QLabel* warten_;
    QPushButton *ok_, *abbrechen_, *suche_;
    bool ersteAktivierung_ = true;
};

} // namespace ardanis
