#pragma once
// Dialogs of the chart that pick curves or data labels to remove.

#include <QDialog>
#include <QStringList>

#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace tavrochart {

class frm_DiagrammLoeschen : public QDialog {
    Q_OBJECT
public:
    explicit frm_DiagrammLoeschen(QWidget* eltern);
    // Fills list 1 (left axis) or 2 (right axis).
    void liste(int nr, const QString& achsenTitel, const QStringList& eintraege);
    void anordnen();
    // The selected entries of a list, in list order.
    QStringList gewaehlt(int nr) const;
    QListWidget* listWidget(int nr) const { return listen_[nr == 2 ? 1 : 0]; }
    QPushButton* ok() const { return ok_; }

private:
    void pruefen();
    QGroupBox* rahmen_[2] {};
    QListWidget* listen_[2] {};
    QPushButton* ok_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
};

class frm_LabelsLoeschen : public QDialog {
    Q_OBJECT
public:
    explicit frm_LabelsLoeschen(QWidget* eltern);
    void setLabels(const QStringList& texte);
    // Numbers (1-based, in list order) of the selected labels.
    std::vector<int> gewaehlt() const;
    QListWidget* liste() const { return liste_; }
    QPushButton* ok() const { return ok_; }

    int LabelCount = 0;
    QStringList Labelfield;

private:
    QListWidget* liste_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
};

} // namespace tavrochart
