#pragma once
// Channel settings of a connected adapter (the data window's fourth page):
// display unit, offset and scale corrections, low-pass filter and altitude
// correction. Each field sends its value over the bus when it is confirmed,
// shows what the adapter took and remembers it; invalid input restores the
// remembered value.

#include <QWidget>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace ardanis {

struct AdapterGeraet;

// Unit list entry <-> bus unit code (entries 0..9); other indices give 21,
// other codes entry 3.
int32_t einheitFuerEintrag(int eintrag);
int eintragFuerEinheit(int32_t code);

class EinstellungsSeite : public QWidget {
    Q_OBJECT
public:
    EinstellungsSeite(AdapterGeraet& geraet, std::function<QString()> titel, QWidget* eltern = nullptr);

    // Shows what the identification found (units, corrections, options).
    void anzeigen();
    // While a recording runs nothing can be changed.
    void setAufnahme(bool laeuft);
    void Beschriftungen();

    // The confirmations of the fields (Enter or leaving the field).
    void Edit_Einheit();
    void offsetBestaetigt();
    void skalierungBestaetigt();
    void tiefpassBestaetigt();
    void hoeheBestaetigt();
    void hoehenOption(int index);

    QComboBox* einheit() const { return einheit_; }
    QLineEdit* offset() const { return offset_; }
    QLineEdit* skalierung() const { return skalierung_; }
    QLineEdit* tiefpass() const { return tiefpass_; }
    QLineEdit* hoehe() const { return hoehe_; }
    QRadioButton* option(int i) const { return i == 0 ? option0_ : option1_; }
    QLabel* offsetEinheit() const { return offsetEinheit_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

signals:
    // The adapter was identified again (its channels may have changed).
    void identifiziert();

private:
    bool darfAendern() const;
    void hinweis(int text);
    void warnung(const QString& text);
    // Offset and scale: sends the typed value with bus function `funktion`
    // and keeps what the adapter took; the field shows the remembered value.
    void korrekturBestaetigen(QLineEdit* feld, int16_t funktion, double& gemerkt, int stellen);
    void hoeheZeigen();

    AdapterGeraet& geraet_;
    std::function<QString()> titel_;
    bool aufnahme_ = false;
    bool anzeigen_ = false;
    QComboBox* einheit_;
    QLineEdit *offset_, *skalierung_, *tiefpass_, *hoehe_;
    QLabel *lblEinheit_, *lblOffset_, *lblSkalierung_, *lblTiefpass_, *lblBereich_, *offsetEinheit_, *lblHoehe1_, *lblHoehe2_;
    QGroupBox* rahmen_;
    QRadioButton *option0_, *option1_;
};

} // namespace ardanis
