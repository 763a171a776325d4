#pragma once
// Export options dialog: decimal character, column divider, line end and
// date format, kept in the settings store.

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace ardanis {

class frm_ConfigExport : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigExport(const QString& titel, QWidget* eltern = nullptr);

    QRadioButton* komma() const { return komma_; }
    QRadioButton* punkt() const { return punkt_; }
    QRadioButton* tabulator() const { return tab_; }
    QRadioButton* semikolon() const { return semikolon_; }
    QCheckBox* cr() const { return cr_; }
    QCheckBox* lf() const { return lf_; }
    QRadioButton* text() const { return text_; }
    QRadioButton* zahl() const { return zahl_; }

    void accept() override;

private:
    QRadioButton *komma_, *punkt_, *tab_, *semikolon_, *leer_, *text_, *zahl_;
    QCheckBox *cr_, *lf_;
};

} // namespace ardanis
