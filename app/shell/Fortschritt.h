#pragma once
// The program's one progress window: a small centred window with a caption,
// a bar from 0 to 100 and a Cancel button that is hidden unless the caller
// shows it. A press on Cancel sets a flag that the caller reads at its own
// fixed points, where it also lets pending window events run.

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace ardanis {

class Fortschritt : public QDialog {
    Q_OBJECT
public:
    explicit Fortschritt(QWidget* eltern = nullptr);

    // Shows the window with the caption and the bar at 0; the Cancel flag is cleared.
    void starten(const QString& titel, bool abbrechenZeigen = false);
    void setWert(int prozent);
    int wert() const;
    void abbrechenZeigen(bool ja);
    bool abbrechenSichtbar() const;
    // True once Cancel was pressed since starten().
    bool abgebrochen() const { return abgebrochen_; }
    // Lets pending window events run (called by the caller at fixed points).
    void ereignisse();
    void beenden();

    QPushButton* abbrechenKnopf() const { return abbrechen_; }

protected:
    void reject() override;

private:
    QProgressBar* balken_;
    QPushButton* abbrechen_;
    bool abgebrochen_ = false;
};

// The one instance, created on first use.
Fortschritt& fortschritt();
// Destroys the instance (unloading at shutdown).
void fortschrittEntladen();

} // namespace ardanis
