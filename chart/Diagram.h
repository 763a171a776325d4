#pragma once
// The chart control: measurement curves over a common time axis with a left
// and a right value axis, zoom stack, scroll bars, cursor read-out, legend,
// symbols, data labels, settings dialog and printing.

#include "Arithmetik.h"
#include "Einstellungen.h"
#include "Ausgabedatei.h"
#include "TavrochartExport.h"
#include "plot/Plot.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class QAction;
class QLabel;
class QScrollBar;
class QToolBar;

namespace ardanis {
class PromptService;
}

namespace tavrochart {

class ChartFlaeche;

// What the chart needs of the window that holds it. Without a host the
// chart's top-level window serves.
class DiagramHost {
public:
    virtual ~DiagramHost() = default;
    virtual QString hostCaption() const = 0;
    virtual void hostToFront() = 0;
    virtual void hostClose() = 0;
};

struct CurveRecord {
    QString QuellModulCaption;
    int16_t QuellFormart = 0;
    int16_t QuellModul = 0;
    int16_t QuellKanal = 0;
    QString Messart;
    QString LegendText;
    // Decimal places of the read-out; -1: as many as the value needs.
    int16_t Nachkommastellen = -1;
    bool Alarm = false;
    double AlarmMin = 0;
    double AlarmMax = 0;
};

// Installs the prompt service every chart asks (the host's).
TAVROCHART_EXPORT void setPromptQuelle(ardanis::PromptService& (*quelle)());

class TAVROCHART_EXPORT Diagram : public QWidget {
    Q_OBJECT
public:
    explicit Diagram(QWidget* parent = nullptr);
    ~Diagram() override;

    void setHost(DiagramHost* host) { host_ = host; }

    // ---- the interface, in its order
    bool LabelAdd(int16_t group, int16_t series, int32_t Point, const QString& Text);
    int16_t LabelCount() const;
    QString LabelText(int16_t index) const;
    int16_t LabelGroup(int16_t index) const;
    int16_t LabelSeries(int16_t index) const;
    int32_t LabelPoint(int16_t index) const;
    void SetSymbole(bool State);
    bool Grid_Tauto() const;
    void setGrid_Tauto(bool v);
    bool Grid_Y1auto() const;
    void setGrid_Y1auto(bool v);
    int16_t Timebase() const { return timebase_; }
    void setTimebase(int16_t v);
    bool Grid_Y2auto() const;
    void setGrid_Y2auto(bool v);
    std::optional<int16_t> QuellModul(int16_t Gruppe, int16_t Kurve) const;
    std::optional<int16_t> QuellKanal(int16_t Gruppe, int16_t Kurve) const;
    std::optional<int16_t> QuellFormart(int16_t Gruppe, int16_t Kurve) const;
    std::optional<double> DatenTmax() const;
    std::optional<double> AnsichtTmin() const;
    std::optional<double> AnsichtTmax() const;
    std::optional<double> DatenYmax(int16_t Axis) const;
    std::optional<double> DatenTmin() const;
    std::optional<double> DatenYmin(int16_t Axis) const;
    std::optional<double> AnsichtYmin(int16_t Axis) const;
    std::optional<double> AnsichtYmax(int16_t Axis) const;
    bool ZoomedX() const;
    // X: Datensaetze time stamps; ypuffer: Datensaetze values, 1e308 for none.
    bool SeriesAdd(const QString& QuellModulCaption, int16_t QuellModulFormart, int16_t QuellModulIndex,
                   int16_t QuellKanal, int32_t Datensaetze, std::span<const double> X,
                   std::span<const double> ypuffer, const QString& Unit, const QString& Messart, bool Alarm,
                   double AlarmMin, double AlarmMax, int16_t Nachkommastellen = -1);
    // The same with time stamps shared with other curves of the source.
    bool SeriesAdd(const QString& QuellModulCaption, int16_t QuellModulFormart, int16_t QuellModulIndex,
                   int16_t QuellKanal, int32_t Datensaetze, const plot::Zeiten& X,
                   std::span<const double> ypuffer, const QString& Unit, const QString& Messart, bool Alarm,
                   double AlarmMin, double AlarmMax, int16_t Nachkommastellen = -1);
    int16_t NumGroups() const;
    bool DialogSettings();
    bool TimeZoneDeactivated() const;
    void setTimeZoneDeactivated(bool v);
    bool ZoomExplizit(int16_t Axis, double& Tmin, double& Tmax, double Ymin, double Ymax);
    bool ZoomExplizitErweitert(int16_t Axis, double& Tmin, double& Tmax, double Ymin, double Ymax);
    std::optional<bool> Ladefehler() const { return ladefehler_; }
    void SetLanguage(int16_t LanCode);
    QString Titel() const;
    void setTitel(const QString& t);
    void ToggleCursor();
    void ToggleLegende();
    void ToggleSymbole();
    bool ZoomAll();
    bool pSetZoom(int16_t Axis, int32_t level);
    bool ZoomZurueck();
    void Delete();
    void Rename();
    bool SeriesDelete(int16_t KurvenGruppe, int16_t KurvenIndex);
    std::optional<int32_t> NumSeries(int16_t index) const;
    // The curves of a source that goes away keep their data and no longer
    // follow the source's module number, which a later source may take.
    void QuelleLoesen(int16_t QuellFormart, int16_t QuellModul);
    // Y: the source's value table, Y[channel - 1][record - 1].
    bool SeriesUpdate(int16_t QuellFormart, int16_t QuellModul, int16_t QuellIndex, int32_t Datensaetze,
                      std::span<const double> X, std::span<const std::span<const double>> Y);
    // The records of a running source so far: X its time stamps (a series
    // that grows, see plot::ZeitReihe::wachsend), Y its value table. Curves of
    // channel QuellIndex that follow X already get only the values they lack,
    // at a cost that follows their number; any other curve of the channel is
    // made anew over X. The view follows the newest records as after
    // SeriesUpdate, unless the user zoomed or scrolled (Zoom All follows
    // again): all of it, or its last minutes (folgeMinutenSetzen). True when
    // a curve of the channel is in this chart.
    bool SeriesAppend(int16_t QuellFormart, int16_t QuellModul, int16_t QuellIndex, const plot::Zeiten& X,
                      std::span<const std::span<const double>> Y);
    // The time stamps of a running source: made empty, growing at their end.
    static std::shared_ptr<plot::ZeitReihe> wachsendeZeiten();
    static void zeitenAnhaengen(plot::ZeitReihe& zeiten, const double* t, std::size_t n);
    // Draws into a painter's device: X0, Y0 the top left corner, x1, y1 the
    // size, all in millimetres. Result false, as the interface has it.
    bool PrintToDestination(QPainter& destination, double X0, double Y0, double x1, double y1);
    bool IsBatched() const { return plot_.gebuendelt; }
    void setIsBatched(bool v);
    int16_t CurrentZoomLevel(int16_t group = 0) const;
    bool IsShowingLegend() const;
    bool IsShowingCursor() const;
    bool IsShowingSymbols() const;
    QString VersionString() const;
    void LabelRemove();
    void LabelAddManually();
    bool HasLabels() const { return LabelCount() > 0; }
    bool ShowToolbar() const { return showToolbar_; }
    void setShowToolbar(bool v);
    void ZoomXall();
    void ShowMinMax() {}

    // ---- beyond the interface
    // The zone the time stamps are on the clock of, named at the right end
    // of the time axis ("" names none).
    void setZeitzonenName(const QString& name);
    QString ZeitzonenName() const { return plot_.x.zusatz; }
    // False: the chart leaves the settings store as it is when it ends (a
    // picture drawn by a command-line tool).
    void setEinstellungenSichern(bool an) { sichern_ = an; }
    // The chart as it is shown, into any painter (image files, reports).
    void bildZeichnen(QPainter& p, const QRectF& ziel);
    QImage bild(QSize groesse);
    // Writes the chart to a PNG, SVG or PDF file (by the extension) at the
    // given size (empty: the size shown); refused onto one of `eingaben`.
    // False when it could not be written whole (the old file stays), and
    // `fehler` says why.
    bool bildSchreiben(const QString& pfad, QSize groesse = {}, const QStringList& eingaben = {},
                       ardanis::AusgabeFehler* fehler = nullptr);
    const plot::Plot& plot() const { return plot_; }
    const CurveRecord& kurve(int g, int s) const { return kurven_[g == 2 ? 1 : 0][std::size_t(s - 1)]; }
    QString achsenEinheit(int g) const { return axisUnit_[g == 2 ? 1 : 0]; }
    // Plot area in pixels of the chart surface.
    QRectF PlotRect() const { return plotRect_; }
    QWidget* flaeche() const;
    QScrollBar* leiste(int welche) const; // 0 time, 1 left, 2 right
    QAction* knopf(const QString& key) const;
    QString statusText(int panel) const;
    const ZoomStack& zoomStack() const { return stack_; }
    double margin(int achse, bool oben) const { return oben ? randOben_[achse == 2 ? 1 : 0] : randUnten_[achse == 2 ? 1 : 0]; }
    bool labelModus() const { return labelMode_; }
    bool fixedPeriod() const { return fixedPeriod_; }
    void setFixedPeriod(bool an, int unit, int count);
    // Following a running source: whether the view moves with its newest
    // records, and how much it shows then (minutes, 0 all of it; remembered
    // in the settings store).
    bool folgt() const { return folgt_; }
    void folgenSetzen(bool an);
    int folgeMinuten() const { return folgeMinuten_; }
    void folgeMinutenSetzen(int minuten);
    // The choices the tool bar offers, minutes (0: all).
    static const std::array<int, 6>& folgeWahlen();

signals:
    void AddSeriesButton();
    void LabelsChanged();
    void CursorChanged();
    void SymbolsChanged();
    void LegendChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class ChartFlaeche;
    friend class frm_DiagrammSettings;

    // start-up and settings
    void startup();
    void stileAnwenden();
    void einstellungenSpeichern();
    // series
    bool kurveHinzufuegen(const QString& caption, int16_t formart, int16_t index, int16_t kanal, int32_t n,
                          plot::Zeiten x, std::span<const double> y, const QString& unit, const QString& messart,
                          bool alarm, double amin, double amax, int16_t nachkomma);
    void kurveVerschieben(int g, int von, int nach);
    // axes and zoom
    bool SetViewWindow(int16_t axis, double Tmin, double Tmax, double Ymin, double Ymax);
    bool SetY2Grid();
    bool SetTimeLabels();
    bool zoomExplizitIntern(int16_t Axis, double& Tmin, double& Tmax, double Ymin, double Ymax, bool erweitert);
    void scrollT(int v);
    void scrollY(int achse, int v);
    void plotRectNeu();
    // layout, tool bar
    void layoutNeu();
    void legendenTexte();
    void toolbarBauen();
    void toolbarKlick(const QString& key);
    void labelModeBeenden();
    void zeigerAktualisieren();
    // mouse
    void mausDruck(QMouseEvent* e);
    void mausBewegung(QMouseEvent* e);
    void mausLos(QMouseEvent* e);
    void cursorAnzeige(QPointF pos);
    void labelPlatzieren(QPointF pos);
    void zoomGrenzeMelden();
    struct Wahl {
        int gruppe = 0;
        plot::Treffer treffer;
    };
    Wahl naechsterPunkt(QPointF pos) const;
    // boxes
    QString caption() const;
    void neuZeichnen();
    void inZwischenablage();

    DiagramHost* host_ = nullptr;
    plot::Plot plot_;
    std::array<std::array<CurveRecord, plot::kKurvenProGruppe>, 2> kurven_ {};
    std::array<QString, 2> axisUnit_;
    ZoomStack stack_;
    void ansichtNachfuehren();
    // The view of a following chart after an append.
    void laufendNachfuehren();
    // The follow button is usable while a curve grows (folgenSetzen keeps
    // it checked while following).
    void folgenKnopfAktualisieren();
    void nutzerZoom() { folgenSetzen(false); }
    // Calls `tun` for each curve of channel `kanal` of a source; true when
    // there was one.
    bool kurvenDerQuelle(int16_t formart, int16_t modul, int16_t kanal,
                         const std::function<void(std::shared_ptr<plot::Kurve>&)>& tun);
    int16_t level_ = 0;
    std::array<double, 2> randUnten_ {1, 1};
    std::array<double, 2> randOben_ {1, 1};
    std::array<double, 3> scrollStep_ {1, 1, 1};
    std::array<int, 3> grosseAenderung_ {1, 1, 1};
    bool scrollSuppress_ = false;
    QRectF plotRect_;
    struct { int sx = -1, sy = -1, ex = -1, ey = -1; } rubberBand_;
    bool cursorOn_ = false;
    bool symbolsOn_ = false;
    bool zoomOnY2_ = false;
    bool labelMode_ = false;
    bool fixedPeriod_ = false;
    bool folgt_ = true;
    int folgeMinuten_ = 0;
    int16_t tRangeUnit_ = 0;
    int16_t tRangeCount_ = 1;
    int16_t timebase_ = 0;
    bool showToolbar_ = true;
    bool ladefehler_ = false;
    bool sichern_ = true;
    std::array<std::array<int, plot::kKurvenProGruppe>, 2> gemerkt_ {};
    std::array<QString, 5> status_;

    QToolBar* toolbar_ = nullptr;
    ChartFlaeche* chart_ = nullptr;
    QScrollBar* scrT_ = nullptr;
    QScrollBar* scrY1_ = nullptr;
    QScrollBar* scrY2_ = nullptr;
    QWidget* statusBar_ = nullptr;
    std::array<QLabel*, 5> panels_ {};
};

} // namespace tavrochart
