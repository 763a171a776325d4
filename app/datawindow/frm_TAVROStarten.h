/*
 * Declares the start dialog; its accessors hand out the controls by index so that other code can
 * read or set them. Option arrays are indexed by condition or signal number, and adapter_ and
 * fenster_ are parallel lists of check box and data slot.
 */
#pragma once
// Start dialog: cycle time, output signal, start and stop conditions with
// their thresholds, pre-trigger, stop time and delay; sends them to every
// chosen adapter and starts its readout.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace ardanis {

class frm_TAVRO;

class frm_TAVROStarten : public QDialog {
    Q_OBJECT
public:
    explicit frm_TAVROStarten(QWidget* eltern = nullptr);

    // Shows the dialog modally (the main window's start command).
    static void zeigen();

    void startAktualisieren();
    void stoppAktualisieren();
    void okGeklickt();

    QLineEdit* zykluszeit() const { return zyklus_; }
    // Both return null for i = 1, which never gets an output option.
    QRadioButton* ausgabe(int i) const { return optSignal_[i]; }
    QCheckBox* signalAnzeige(int i) const { return chkSignal_[i]; }
    QRadioButton* startBedingung(int i) const { return optStart_[i]; }
    QRadioButton* startSignal(int i) const { return optStartSignal_[i]; }
    QRadioButton* stoppBedingung(int i) const { return optStopp_[i]; }
    QRadioButton* stoppSignal(int i) const { return optStoppSignal_[i]; }
    QLineEdit* schwelle(int i) const { return schwelle_[i]; }
    QLineEdit* stoppZeit(int i) const { return stoppZeit_[i]; }
    QGroupBox* triggerStart() const { return triggerStart_; }
    // Returns a copy of the list; the check boxes themselves are shared with the dialog.
    QList<QCheckBox*> adapter() const { return adapter_; }
    QPushButton* okKnopf() const { return ok_; }

private:
    void groesseAnpassen();
    bool zyklusGueltig(int* wert) const;
    int startBedingungsWahl() const;
    int stoppBedingungsWahl() const;
    int signalWahl() const;
    int stoppSignalWahl() const;
    void fehlerEnde(int16_t busErgebnis, int fehlerNummer);

    QLineEdit* zyklus_;
    QRadioButton* optSignal_[4] = {};
    QCheckBox* chkSignal_[4] = {};
    QRadioButton* optStart_[5] = {};
    QRadioButton* optStartSignal_[3] = {};
    QRadioButton* optStopp_[6] = {};
    QRadioButton* optStoppSignal_[3] = {};
    QLineEdit* schwelle_[4] = {};
    QLabel* schwelleLabel_[4] = {};
    QLineEdit* stoppZeit_[2] = {};
    QLabel* verzoegerungLabel_ = nullptr;
    QLabel* verzoegerungEinheit_ = nullptr;
    QCheckBox* pretrigger_;
    QGroupBox *triggerStart_, *triggerStopp_;
    QList<QCheckBox*> adapter_;
    // Data slot of each adapter's window, at the same index as its check box in adapter_.
    QList<int16_t> fenster_;
    QPushButton* ok_;
};

} // namespace ardanis
