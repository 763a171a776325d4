// The settings dialog run by the chart: fills the working values, shows the
// dialog and applies what was confirmed.

#include "Diagram.h"
#include "Gemeinsam.h"
#include "Prompts.h"
#include "frm_DiagrammSettings.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>

#include <cmath>

namespace tavrochart {

// Copies the current view into a SettingsWerte, runs the dialog until it is cancelled or every
// shown value axis has distinct bounds, then pushes the new view onto the zoom stack if it changed
// and applies the remaining choices. Always returns true, also when the diagram is destroyed while
// a dialog or message is open.
bool Diagram::DialogSettings()
{
    // The guarded pointer turns null if the modal dialog or message deletes this diagram; each
    // check after such a call returns at once without touching members.
    QPointer<Diagram> selbst(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setIsBatched(true);
    SettingsWerte w;
    w.kurven1 = int(plot_.gruppen[0].kurven.size());
    w.kurven2 = int(plot_.gruppen[1].kurven.size());
    w.unit1 = plot_.y.titel;
    w.unit2 = plot_.y2.titel;
    w.Ymin1 = plot_.y.ansichtMin;
    w.Ymax1 = plot_.y.ansichtMax;
    w.Ymin2 = plot_.y2.ansichtMin;
    w.Ymax2 = plot_.y2.ansichtMax;
    w.Tmin = plot_.x.ansichtMin;
    w.Tmax = plot_.x.ansichtMax;
    // Level 0 of the time stack holds the whole-data range the dialog shows.
    w.DataTmin = stack_.T[0][0];
    w.DataTmax = stack_.T[1][0];
    w.FixedPeriod = fixedPeriod_;
    w.T_Range_Count = tRangeCount_;
    w.T_Range_Unit = tRangeUnit_;
    QApplication::restoreOverrideCursor();
    // Each pass builds a fresh dialog from w, so values entered before a rejected pass reappear.
    for (;;) {
        frm_DiagrammSettings dlg(w, this);
        dienst().dialog(dlg);
        if (!selbst)
            return true;
        if (!w.ok) {
            setIsBatched(false);
            return true;
        }
        const auto [t0, t1] = plot_.datenX();
        // Clamps the time window into the data: data 10..20 and an entered 5..30 become 10..20.
        w.Tmin = std::max(w.Tmin, t0);
        w.Tmax = std::min(w.Tmax, t1);
        bool gleich = false;
        for (int g = 1; g <= 2; ++g) {
            if (g == 2 && NumGroups() != 2)
                continue;
            const double ymin = g == 1 ? w.Ymin1 : w.Ymin2, ymax = g == 1 ? w.Ymax1 : w.Ymax2;
            // Equal bounds on a shown group fail the pass; the warning is shown and the dialog
            // reopens with w.ok cleared.
            if (ymin == ymax) {
                gleich = true;
                continue;
            }
            const auto [lo, hi] = plot_.datenY(g);
            const std::size_t k = g == 2 ? 1 : 0;
            // An entered bound beyond the rounded data extent becomes the margin: data low 3 and
            // Ymin 1 give randUnten_ 2; a bound inside the data gives 0.
            randUnten_[k] = ymin < runden8(lo) ? lo - ymin : 0;
            randOben_[k] = ymax > runden8(hi) ? ymax - hi : 0;
        }
        if (!gleich)
            break;
        dienst().meldung({Text(503), caption(), ardanis::Symbol::Warnung, ardanis::Knoepfe::Ok}, this);
        if (!selbst)
            return true;
        w.ok = false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    stileAnwenden();
    const bool anders = w.Ymin1 != plot_.y.ansichtMin || w.Ymax1 != plot_.y.ansichtMax
                     || (NumGroups() == 2 && (w.Ymin2 != plot_.y2.ansichtMin || w.Ymax2 != plot_.y2.ansichtMax))
                     || w.Tmin != plot_.x.ansichtMin || w.Tmax != plot_.x.ansichtMax;
    if (anders) {
        nutzerZoom();
        // At the last level nothing is pushed; the limit message is shown and the other settings
        // are still applied at the current level.
        if (level_ < kMaxZoom) {
            ++level_;
            const std::size_t l = std::size_t(level_);
            stack_.T[0][l] = w.Tmin;
            stack_.T[1][l] = w.Tmax;
            stack_.Y1[0][l] = w.Ymin1;
            stack_.Y1[1][l] = w.Ymax1;
            if (NumGroups() == 2) {
                stack_.Y2[0][l] = w.Ymin2;
                stack_.Y2[1][l] = w.Ymax2;
            } else {
                // With one group the right-axis bounds carry over from the level below, so
                // stepping back later leaves that axis unchanged.
                stack_.Y2[0][l] = stack_.Y2[0][l - 1];
                stack_.Y2[1][l] = stack_.Y2[1][l - 1];
            }
        } else {
            QApplication::restoreOverrideCursor();
            zoomGrenzeMelden();
            if (!selbst)
                return true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    fixedPeriod_ = w.FixedPeriod;
    tRangeCount_ = int16_t(w.T_Range_Count);
    tRangeUnit_ = int16_t(w.T_Range_Unit);
    // Group 2 is applied before group 1, as ZoomZurueck and ZoomXall do.
    if (NumGroups() == 2)
        pSetZoom(2, level_);
    pSetZoom(1, level_);
    if (symbolsOn_) {
        for (int g = 1; g <= NumGroups(); ++g)
            for (std::size_t s = 0; s < plot_.gruppe(g).kurven.size(); ++s)
                plot_.gruppe(g).symbole[s].form = Gemeinsam::instanz().stil(g, int(s) + 1).symbolForm;
    } else {
        // With symbols off, every slot of both groups saves its shape in gemerkt_ and shows form 1
        // instead.
        for (int g = 1; g <= 2; ++g)
            for (std::size_t s = 0; s < std::size_t(plot::kKurvenProGruppe); ++s) {
                gemerkt_[g - 1][s] = plot_.gruppe(g).symbole[s].form;
                plot_.gruppe(g).symbole[s].form = 1;
            }
    }
    SetY2Grid();
    SetTimeLabels();
    scrY1_->setFocus();
    scrT_->setFocus();
    setIsBatched(false);
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace tavrochart
