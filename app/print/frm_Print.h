#pragma once
// The print dialog: printer (the system's printers and a PDF file), page
// margins, options, orientation, header and footer pictures and, for a
// table, the time range; OK checks the entries and prints the report.

#include "Einstellungen.h"
#include "Reports.h"

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrochart {
class Diagram;
}

namespace ardanis {

class frm_Print : public QDialog {
    Q_OBJECT
public:
    // A table report of a data window (Report 1).
    frm_Print(const DruckQuelle& quelle, double start, double stopp, const QString& titel, QWidget* eltern);
    // A diagram report of a chart (Report 2).
    frm_Print(const QString& name, const QList<DruckQuelle>& quellen, tavrochart::Diagram* chart, const QString& titel,
              QWidget* eltern);

    int16_t Report = 1;
    int32_t TabellenStartIndex = 1;
    int32_t TabellenStopIndex = 0;

    // The checks of OK, for tests and the dialog itself; false after a message.
    bool RaenderPruefen();
    bool BereichPruefen();
    // "A&ll Data" and "&Standard".
    void alleDaten();
    void standardRaender();
    QLineEdit* feld(const QString& name) const;

    // The name of the PDF-file printer in the list.
    static QString pdfDrucker();

private:
    void aufbauen();
    void okKlick();
    void bildWaehlen(bool kopf);
    DruckOptionen felder() const;
    void felderSetzen(const DruckOptionen& o);
    bool drucken();

    DruckQuelle quelle_;
    QList<DruckQuelle> quellen_;
    QString name_;
    QPointer<tavrochart::Diagram> chart_;
    double start_ = 0, stopp_ = 0;
    // The range fields hold "All Data" as the button set them.
    bool alleDaten_ = false;
    DruckAuswahl auswahl_;
    double seitenBreite_ = 210, seitenHoehe_ = 297;

    QComboBox* drucker_ = nullptr;
    QLabel* druckerLabel_ = nullptr;
    QLineEdit *oben_, *unten_, *links_, *rechts_;
    QCheckBox *druckdatum_, *kommentar_, *pfad_, *info_;
    QRadioButton *hoch_, *quer_;
    QCheckBox *kopfbild_, *fussbild_;
    QLineEdit *kopfbildPfad_, *fussbildPfad_;
    QGroupBox* daten_ = nullptr;
    QLineEdit *startDatum_, *startZeit_, *stopDatum_, *stopZeit_;
    QPushButton* ok_ = nullptr;
};

} // namespace ardanis
