#pragma once
// What the main window asks of its child windows. Data windows and diagram
// windows implement these; the main window calls them on the active child or
// on every window in its tables.

#include <QList>
#include <QStringList>
#include <cstdint>

class QMenu;
class QMdiSubWindow;
class QWidget;

namespace tavrochart {
class Diagram;
}

namespace ardanis {

class KindFenster {
public:
    virtual ~KindFenster() = default;
    // The sub-window that holds the child in the main window's MDI area.
    virtual QMdiSubWindow* unterfenster() = 0;
    // Menus shown in the main window's menu bar while this child is active.
    virtual QList<QMenu*> menues() = 0;
    virtual void CheckMenues() = 0;
    // The activation step: the child became the active window (toolbar and
    // menu states follow it).
    virtual void aktivieren() {}
    virtual void mnu_DSpeichern_Click() = 0;
    virtual void mnu_DDrucken_Click() = 0;
    // Shows the recent-files list (newest first) in the child's File menu.
    virtual void letzteDateienZeigen(const QStringList& pfade) = 0;
    // Enables the child's Interface menu item.
    virtual void setSchnittstellenMenue(bool aktiv) = 0;
    // The child's normal close; false when it refused (unsaved data kept,
    // a recording runs). A closed child has told the main window already.
    virtual bool schliessen() = 0;
};

class DatenFensterIf : public KindFenster {
public:
    // The load step, once the main window has entered the window in its
    // table and given it its caption.
    virtual void laden() {}
    virtual void LoggerStore() = 0;
    // Live readings; true (-1) when the adapter answered.
    virtual int16_t LeseEchtzeit() = 0;
    virtual bool TAVRO_Recording() const = 0;
    // Sends the stop command on the fast link; -1 when it went out, else 0.
    virtual int16_t TAVRO_Stoppen() { return 0; }
    virtual int32_t Datensaetze() const = 0;
    // Curves a diagram can take from this window, one text ("kind [unit]")
    // each; a fast recording offers its recorded channel only.
    virtual QStringList diagrammKurven() const { return {}; }
    // Hands curve `kurve` (from 1) to the chart of diagram window `index`.
    virtual void ZeigeDiagramm(int16_t index, int16_t kurve)
    {
        (void)index;
        (void)kurve;
    }
    // The display zone changed: table, header times and curves anew.
    virtual void zeitzoneGeaendert() {}
};

class DiagrammFensterIf : public KindFenster {
public:
    // Title of the chart shown in the window.
    virtual void setDiagrammTitel(const QString& titel) = 0;
    // The chart control that fills the window.
    virtual tavrochart::Diagram* Diagram1() = 0;
    // Closes the window without a question (its last curve is gone).
    virtual void schliessenOhneFrage() { schliessen(); }
    // The display zone changed: the time axis names it.
    virtual void zeitzoneGeaendert() {}
};

} // namespace ardanis
