/*
 * SettingsWerte carries one run's values in and out: frm_DiagrammSettings reads it while building
 * its pages and writes zoom and time range back from okKlick, setting ok, only after validation
 * passes.
 */
#pragma once
// The chart settings dialog: manual zoom, grid, line styles.

#include "SettingsPruefung.h"

#include <QColor>
#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tavrochart {

// Working values of one run.
struct SettingsWerte {
    // Full time range of the data; a view equal to it shows as the 'all' choice.
    double DataTmin = 0, DataTmax = 0;
    double Tmin = 0, Tmax = 0;
    double Ymin1 = 0, Ymax1 = 0, Ymin2 = 0, Ymax2 = 0;
    bool FixedPeriod = false;
    int T_Range_Unit = 0;
    int T_Range_Count = 1;
    QString unit1, unit2;
    // kurven2 of zero hides the right-axis zoom and grid boxes.
    int kurven1 = 0, kurven2 = 0;
    bool ok = false;
};

class frm_DiagrammSettings : public QDialog {
    Q_OBJECT
public:
    frm_DiagrammSettings(SettingsWerte& w, QWidget* eltern);

    QTabWidget* seiten() const { return seiten_; }
    SettingsEingaben eingaben() const;

private:
    void fuellen();
    void zeitWahl();
    void kurveZeigen(int achse);
    void stilSpeichern(int achse);
    void farbeWaehlen(QPushButton* box);
    void okKlick();
    QLineEdit* feld(const QString& name, QWidget* eltern);
    QPushButton* farbBox(const QString& name, QWidget* eltern);
    static QColor farbeVon(const QPushButton* b);
    static void setzeFarbe(QPushButton* b, const QColor& c);

    // Held by reference: the caller's SettingsWerte must outlive the dialog.
    SettingsWerte& w_;
    // True while widgets are filled programmatically; stilSpeichern does nothing then.
    bool fuellt_ = false;
    QTabWidget* seiten_ = nullptr;
    QGroupBox* rahmenY2_ = nullptr;
    QGroupBox* gitterY2_ = nullptr;
    QLineEdit *ymin1_, *ymax1_, *ymin2_, *ymax2_;
    QRadioButton *alle_, *vonBis_, *fest_;
    QLineEdit *datumVon_, *zeitVon_, *datumBis_, *zeitBis_, *anzahl_;
    QComboBox* einheit_;
    QList<QWidget*> vonBisFelder_, festFelder_;
    QCheckBox *autoT_, *autoY1_, *autoY2_;
    QLineEdit *abstandT_, *abstandY1_, *abstandY2_, *breiteT_, *breiteY_;
    QComboBox *einheitT_, *musterT_, *musterY_;
    QPushButton *farbeT_, *farbeY_;
    // Indexed by axis: 0 left, 1 right.
    std::array<QComboBox*, 2> kurve_ {}, linie_ {}, symbol_ {};
    std::array<QLineEdit*, 2> linienbreite_ {}, symbolgroesse_ {};
    std::array<QPushButton*, 2> linienfarbe_ {}, symbolfarbe_ {};
};

} // namespace tavrochart
