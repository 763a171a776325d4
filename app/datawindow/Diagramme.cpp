// The data window's side of the diagrams: its channels as curves of a chart,
// new data after a readout, and its curves removed when it closes.

#include "Anzeigezone.h"
#include "Diagram.h"
#include "FensterTabellen.h"
#include "Global.h"
#include "Kindfenster.h"
#include "MDI.h"
#include "Sonderwert.h"
#include "frm_TAVRO.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>

#include <cstring>

namespace ardanis {

namespace {
tavrochart::Diagram* chartIn(MDI& mdi, int16_t index)
{
    auto& t = mdi.tabellen();
    if (index < 1 || !t.diagrammSlotBelegt(index) || !t.DiagrammFenster[std::size_t(index)])
        return nullptr;
    return t.DiagrammFenster[std::size_t(index)]->Diagram1();
}
} // namespace

QStringList frm_TAVRO::diagrammKurven() const
{
    const auto text = [this](int k) { return DatenMessart(int16_t(k)) + QStringLiteral(" [") + DatenEinheit(int16_t(k)) + u']'; };
    QStringList kurven;
    if (daten_.pDaten_Zykluszeit < 5) {
        // A fast recording: the channel that holds data, the last valid one.
        int k = 0;
        for (int i = 1; i <= daten_.DatenKanalzahl() && i <= int(daten_.KanalGueltig.size()); ++i)
            if (daten_.KanalGueltig[std::size_t(i - 1)])
                k = i;
        if (k > 0)
            kurven << text(k);
        return kurven;
    }
    for (int k = 1; k <= daten_.DatenKanalzahl(); ++k)
        kurven << text(k);
    return kurven;
}

std::shared_ptr<const tavrochart::plot::ZeitReihe> frm_TAVRO::diagrammZeiten()
{
    // While a recording comes in, the stamps its curves grow with: the data
    // set's own list grows too, and a list that is shared is copied first.
    if (aufnahmeZeiten_)
        return aufnahmeZeiten_;
    // The data set's own time stamps, shared: the curves of all its channels
    // hold them once, and a data set read anew leaves them to the curves.
    const std::size_t n = std::min(std::size_t(std::max(daten_.Datensaetze, 0)), daten_.Zeit.size());
    if (!anzeigezone().lokal()) {
        // Another zone than the recording's: the curves get converted times
        // of their own, made once for all channels.
        if (!diagrammZeiten_ || diagrammZeiten_->size() != n || diagrammZone_ != anzeigezone()) {
            diagrammZeiten_ = std::make_shared<const tavrochart::plot::ZeitReihe>(
                Anzeigeuhr::fuer(daten_, true).umgerechnet(daten_.Zeit.data(), n));
            diagrammZone_ = anzeigezone();
        }
        return diagrammZeiten_;
    }
    const std::shared_ptr<const Werteliste> eigen = daten_.Zeit.geteilt();
    const auto& z = diagrammZeiten_;
    if (!z || z->size() != n || z->data() != (eigen ? eigen->data() : nullptr))
        diagrammZeiten_ = std::make_shared<const tavrochart::plot::ZeitReihe>(eigen ? eigen->data() : nullptr, n, eigen);
    return diagrammZeiten_;
}

void frm_TAVRO::ZeigeDiagramm(int16_t index, int16_t kurve)
{
    QPointer<frm_TAVRO> selbst(this);
    tavrochart::Diagram* chart = chartIn(mdi_, index);
    if (!chart)
        return;
    const bool batch = chart->IsBatched();
    chart->setIsBatched(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int32_t n = daten_.Datensaetze;
    int c = 0;
    if (daten_.pDaten_Zykluszeit > 4) {
        if (kurve >= 1 && kurve <= daten_.DatenKanalzahl())
            c = kurve;
    } else if (kurve == 1) {
        c = daten_.TAVRO_ValidData + 1;
    }
    if (c >= 1 && c <= daten_.DatenKanalzahl() && n > 0) {
        // The values as they are: the chart takes markers of a data set as gaps.
        const Werteliste& werte = daten_.Werte[std::size_t(c - 1)];
        const std::span<const double> y(werte.data(), std::min(werte.size(), std::size_t(n)));
        formateSichern(daten_);
        chart->SeriesAdd(unterfenster_->windowTitle(), 0, slot_, int16_t(c), n, diagrammZeiten(), y, DatenEinheit(int16_t(c)),
                         DatenMessart(int16_t(c)), false, 0, 0,
                         int16_t(nachkommastellen(daten_.datenKanaele[std::size_t(c - 1)].Format)));
        // A refusal was a message box: the windows may have gone meanwhile.
        if (!selbst || !(chart = chartIn(mdi_, index))) {
            QApplication::restoreOverrideCursor();
            return;
        }
        if (daten_.FileTimebase > 0)
            chart->setTimebase(int16_t(daten_.FileTimebase));
    }
    if (QMdiSubWindow* w = mdi_.tabellen().DiagrammFenster[std::size_t(index)]->unterfenster())
        w->show();
    chart->ZoomAll();
    chart->setIsBatched(batch);
    QApplication::restoreOverrideCursor();
}

void frm_TAVRO::DiagrammeAktualisieren()
{
    const int32_t n = daten_.Datensaetze;
    std::vector<std::span<const double>> tabelle;
    for (const Werteliste& w : daten_.Werte)
        tabelle.emplace_back(w.data(), std::min<std::size_t>(w.size(), std::size_t(std::max(n, 0))));
    std::span<const double> zeiten(daten_.Zeit.data(), std::min<std::size_t>(daten_.Zeit.size(), std::size_t(std::max(n, 0))));
    std::vector<double> umgerechnet;
    if (!anzeigezone().lokal()) {
        umgerechnet = Anzeigeuhr::fuer(daten_, true).umgerechnet(zeiten.data(), zeiten.size());
        zeiten = umgerechnet;
    }
    auto& t = mdi_.tabellen();
    for (int i = 1; i <= t.letzterDiagrammSlot(); ++i) {
        tavrochart::Diagram* chart = chartIn(mdi_, int16_t(i));
        if (!chart)
            continue;
        for (int j = 1; j <= daten_.GeraeteKanalzahl(); ++j)
            chart->SeriesUpdate(0, slot_, int16_t(j), n, zeiten, tabelle);
    }
}

void frm_TAVRO::DiagrammeAnhaengen()
{
    // A running recording's new records, appended to this window's curves
    // in every diagram.
    if (!aufnahmeZeiten_)
        return;
    std::vector<std::span<const double>> tabelle;
    for (const Werteliste& w : daten_.Werte)
        tabelle.emplace_back(w.data(), std::min<std::size_t>(w.size(), std::size_t(std::max(daten_.Datensaetze, 0))));
    const tavrochart::plot::Zeiten zeiten = aufnahmeZeiten_;
    auto& t = mdi_.tabellen();
    for (int i = 1; i <= t.letzterDiagrammSlot(); ++i)
        if (tavrochart::Diagram* chart = chartIn(mdi_, int16_t(i)))
            for (int j = 1; j <= int(tabelle.size()); ++j)
                chart->SeriesAppend(0, slot_, int16_t(j), zeiten, tabelle);
}

void frm_TAVRO::kurvenAusDiagrammenEntfernen()
{
    QPointer<frm_TAVRO> selbst(this);
    auto& t = mdi_.tabellen();
    for (int i = 1; i <= t.letzterDiagrammSlot(); ++i) {
        // One curve at a time: a removal renumbers the rest and may move the
        // right axis's curves to the left one.
        for (;;) {
            tavrochart::Diagram* chart = chartIn(mdi_, int16_t(i));
            if (!chart)
                break;
            int16_t gruppe = 0, kurve = 0;
            for (int16_t g = 1; g <= 2 && !gruppe; ++g)
                for (int16_t s = 1; s <= chart->NumSeries(g).value_or(0); ++s)
                    if (chart->QuellFormart(g, s) == 0 && chart->QuellModul(g, s) == slot_) {
                        gruppe = g;
                        kurve = s;
                        break;
                    }
            if (!gruppe)
                break;
            const int32_t vorher = chart->NumSeries(1).value_or(0) + chart->NumSeries(2).value_or(0);
            QPointer<tavrochart::Diagram> c(chart);
            const bool uebrig = chart->SeriesDelete(gruppe, kurve);
            if (!selbst)
                return;
            // Cancel at the question about data labels keeps the curves; they
            // keep their data and leave this window's slot to the next one.
            if (uebrig && c && c->NumSeries(1).value_or(0) + c->NumSeries(2).value_or(0) == vorher) {
                c->QuelleLoesen(0, slot_);
                break;
            }
            if (!uebrig) {
                if (DiagrammFensterIf* d = t.DiagrammFenster[std::size_t(i)]; d && t.diagrammSlotBelegt(i))
                    d->schliessenOhneFrage();
                break;
            }
        }
    }
}

} // namespace ardanis
