#pragma once
// Export options dialog: decimal character, column divider, line end and
// date format of text files, kept in the settings store; with a data set,
// also the records (all, or a time range on the display clock) and the
// channels an export of any format takes.

#include <QDialog>
#include <QList>

#include <cstdint>
#include <vector>

class QCheckBox;
class QDateTimeEdit;
class QRadioButton;

namespace ardanis {

class frm_ConfigExport : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigExport(const QString& titel, QWidget* eltern = nullptr, const struct Datensatz* daten = nullptr);

    QRadioButton* komma() const { return komma_; }
    QRadioButton* punkt() const { return punkt_; }
    QRadioButton* tabulator() const { return tab_; }
    QRadioButton* semikolon() const { return semikolon_; }
    QCheckBox* cr() const { return cr_; }
    QCheckBox* lf() const { return lf_; }
    QRadioButton* text() const { return text_; }
    QRadioButton* zahl() const { return zahl_; }
    // The range and channel part (null without a data set).
    QRadioButton* alleSaetze() const { return alle_; }
    QRadioButton* zeitraum() const { return zeitraum_; }
    QDateTimeEdit* von() const { return von_; }
    QDateTimeEdit* bis() const { return bis_; }
    const QList<QCheckBox*>& kanalKaesten() const { return kanaele_; }

    // After OK: records start..stop (from 1) and the data channels chosen
    // (from 1); everything when nothing was narrowed.
    int32_t start() const { return start_; }
    int32_t stop() const { return stop_; }
    const std::vector<int>& kanaele() const { return gewaehlt_; }
    bool ganz() const { return ganz_; }

    void accept() override;

private:
    QRadioButton *komma_, *punkt_, *tab_, *semikolon_, *leer_, *text_, *zahl_;
    QCheckBox *cr_, *lf_;
    const Datensatz* daten_ = nullptr;
    QRadioButton* alle_ = nullptr;
    QRadioButton* zeitraum_ = nullptr;
    QDateTimeEdit* von_ = nullptr;
    QDateTimeEdit* bis_ = nullptr;
    QList<QCheckBox*> kanaele_;
    int32_t start_ = 1, stop_ = 0;
    std::vector<int> gewaehlt_;
    bool ganz_ = true;
};

} // namespace ardanis
