#pragma once
// The curve list: sources with their curves as a two-level list of check
// boxes, "activate all" and "deactivate all" buttons and its own scrolling.

#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace ardanis {

class Kurven : public QWidget {
    Q_OBJECT
public:
    explicit Kurven(QWidget* eltern = nullptr);

    void Init(int16_t lanCode, const QString& loggerCaption, const QString& bezeichnerCaption);
    void SetLanguage(int16_t lanCode);
    // Appends a source with its curves (at least one; a source holds at most 10).
    void AddItem(const QString& name, int32_t bezeichnerZahl, const QStringList& bezeichnerliste);
    void Clear();

    int16_t Loggercount() const { return int16_t(quellen_.size()); }
    int16_t Kurvencount(int16_t logger) const;
    bool Item(int16_t logger, int16_t kurve) const;
    void setItem(int16_t logger, int16_t kurve, bool an);
    bool ItemSelected() const;
    QString LoggerName(int16_t logger) const;
    QString KurvenName(int16_t logger, int16_t kurve) const;
    QString Caption() const;
    void setCaption(const QString& c);
    bool SingleSelect() const { return singleSelect_; }
    void setSingleSelect(bool an) { singleSelect_ = an; }

    // For tests: the widgets of the list.
    QCheckBox* kasten(int16_t logger, int16_t kurve) const;
    QLabel* quelle(int16_t logger) const;
    QPushButton* alle() const { return alle_; }
    QPushButton* keine() const { return keine_; }
    QScrollBar* leiste() const { return leiste_; }
    // Height of the whole list in pixels (the next free top position).
    int listenHoehe() const { return naechsteOben_; }

signals:
    void geaendert();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Quelle {
        QLabel* caption = nullptr;
        QList<QCheckBox*> kurven;
    };
    class Flaeche;
    void anordnen();
    void rollen(int wert);
    void kastenGeklickt(QCheckBox* k);

    QLabel* kopfQuelle_ = nullptr;
    QLabel* kopfKurve_ = nullptr;
    Flaeche* flaeche_ = nullptr;
    QPushButton* alle_ = nullptr;
    QPushButton* keine_ = nullptr;
    QScrollBar* leiste_ = nullptr;
    QList<Quelle> quellen_;
    bool singleSelect_ = false;
    int naechsteOben_ = 0;
};

} // namespace ardanis
