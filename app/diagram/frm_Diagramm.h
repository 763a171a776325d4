#pragma once
// A diagram window: one chart filling a child window of the main window, the
// menus of the main window's commands and the diagram commands.

#include "Diagram.h"
#include "Kindfenster.h"

#include <QWidget>

#include <array>
#include <optional>

class QAction;
class QMenu;

namespace ardanis {

class MDI;

class frm_Diagramm : public QWidget, public DiagrammFensterIf, public tavrochart::DiagramHost {
    Q_OBJECT
public:
    frm_Diagramm(MDI& mdi, int16_t slot);
    ~frm_Diagramm() override;

    // The child window.
    QMdiSubWindow* unterfenster() override { return unterfenster_; }
    QList<QMenu*> menues() override { return menues_; }
    void CheckMenues() override;
    void aktivieren() override;
    void mnu_DSpeichern_Click() override {}
    void mnu_DDrucken_Click() override;
    void letzteDateienZeigen(const QStringList& pfade) override;
    void setSchnittstellenMenue(bool aktiv) override;
    bool schliessen() override;
    void zeitzoneGeaendert() override;
    void setDiagrammTitel(const QString& titel) override;
    tavrochart::Diagram* Diagram1() override { return chart_; }

    // What the chart asks of its window.
    QString hostCaption() const override;
    void hostToFront() override;
    void hostClose() override;

    // Read by printing.
    int16_t MyIndex() const { return slot_; }
    QString MyName() const { return chart_->Titel(); }
    std::optional<double> Tmin() const { return chart_->AnsichtTmin(); }
    std::optional<double> Tmax() const { return chart_->AnsichtTmax(); }
    std::optional<double> Ymin(int16_t achse) const { return chart_->AnsichtYmin(achse); }
    std::optional<double> Ymax(int16_t achse) const { return chart_->AnsichtYmax(achse); }
    int16_t NumGroups() const { return chart_->NumGroups(); }
    std::optional<int32_t> NumSeries(int16_t gruppe) const { return chart_->NumSeries(gruppe); }
    bool Zoomed(int16_t gruppe) const { return chart_->CurrentZoomLevel(gruppe) > 0; }
    std::optional<int16_t> QuellModul(int16_t g, int16_t s) const { return chart_->QuellModul(g, s); }
    std::optional<int16_t> QuellKanal(int16_t g, int16_t s) const { return chart_->QuellKanal(g, s); }
    std::optional<int16_t> QuellFormArt(int16_t g, int16_t s) const { return chart_->QuellFormart(g, s); }
    bool Zoom(int16_t achse, double& tmin, double& tmax, double ymin, double ymax) { return chart_->ZoomExplizit(achse, tmin, tmax, ymin, ymax); }
    QString DatenKommentar() const { return {}; }
    int32_t P_Datensaetze() const { return 1; }

    // File > Save picture: the chart as PNG, SVG or PDF.
    void bildSpeichern();
    QAction* aktion(const QString& name) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void menuesAnlegen();
    void Beschriftungen();
    void datenquellen(bool neu);
    void verwerfen();

    MDI& mdi_;
    int16_t slot_;
    tavrochart::Diagram* chart_ = nullptr;
    QMdiSubWindow* unterfenster_ = nullptr;
    QList<QMenu*> menues_;
    std::array<QAction*, 5> letzte_ {};
    bool geschlossen_ = false;
};

// Registers the diagram windows and the data-source dialog with the shell.
void diagrammAnbinden();

} // namespace ardanis
