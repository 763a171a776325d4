/*
 * Opens measurement data in data windows of the main window. DateiOeffnen checks the file, brings
 * forward a window that already shows the path, and otherwise creates a window in a new slot and
 * lets it read the file. Recordings and archive data sets go through inNeuemFenster, which creates
 * a window and fills it through a callback. A run-time error during creation or filling discards
 * the half-made window and is shown as a warning unless its number marks a cancellation.
 * datenfensterAnbinden publishes these entry points and the window factory through the Anbindungen
 * table.
 */
#include "KNM_Datenformat.h"

#include "Anbindungen.h"
#include "Archivanbindung.h"
#include "Global.h"
#include "LaufzeitFehler.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"
#include "frm_TAVRO.h"
#include "frm_TAVROStarten.h"
#include "frm_Wiederherstellen.h"

#include <QFileInfo>
#include <functional>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace ardanis {

namespace {

void warnung(const QString& text, int titel)
{
    Meldung m;
    m.text = text;
    m.titel = LadeText(titel);
    m.symbol = Symbol::Warnung;
    prompts().meldung(m, hauptfenster());
}

} // namespace

int DateiOeffnen(const QString& pfad)
{
    MDI* mdi = hauptfenster();
    // Without a main window there is nowhere to put a window, so the path-access error number is
    // returned.
    if (!mdi)
        return fehler::PfadZugriffsFehler;
    if (!QFileInfo::exists(pfad)) {
        warnung(LadeText(719), 310);
        return -1;
    }
    const auto& t = mdi->tabellen();
    // Slots run from 1 up to letzterDatenSlot inclusive. A slot matches only when it is occupied,
    // holds a frm_TAVRO, and that window's file name equals the path as text.
    for (int i = 1; i <= t.letzterDatenSlot(); ++i) {
        auto* w = dynamic_cast<frm_TAVRO*>(t.DatenFenster[std::size_t(i)]);
        if (t.datenSlotBelegt(i) && w && w->Filename() == pfad) {
            mdi->mdiBereich()->setActiveSubWindow(w->unterfenster());
            return 0;
        }
    }
    frm_TAVRO* fenster = nullptr;
    try {
        const int16_t slot = mdi->NeuesDatenFenster(pfad, 0);
        fenster = dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[std::size_t(slot)]);
        // When DateiLesen returns false the window is discarded without a warning, and the
        // function still goes on to remember the path and return 0.
        if (fenster && !fenster->DateiLesen(pfad))
            fenster->verwerfen();
    } catch (const LaufzeitFehler& e) {
        if (fenster)
            fenster->verwerfen();
        // The path goes into the recent-files list even though opening failed, before the error is
        // reported.
        mdi->LetzteDateiMerken(pfad);
        if (e.nummer() != fehler::Abgebrochen)
            warnung(fehlerMeldung(e.nummer()), 310);
        return e.nummer();
    }
    mdi->LetzteDateiMerken(pfad);
    return 0;
}

namespace {

// A new data window under `titel`, filled by `fuellen`; the window goes
// again when that fails (false or a run-time error, which is shown).
int inNeuemFenster(const QString& titel, const std::function<bool(frm_TAVRO&)>& fuellen)
{
    MDI* mdi = hauptfenster();
    if (!mdi)
        return fehler::PfadZugriffsFehler;
    frm_TAVRO* fenster = nullptr;
    try {
        const int16_t slot = mdi->NeuesDatenFenster(titel, 0);
        fenster = dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[std::size_t(slot)]);
        // A false return from the callback discards the window and gives the path-access error
        // number, with no message.
        if (fenster && !fuellen(*fenster)) {
            fenster->verwerfen();
            return fehler::PfadZugriffsFehler;
        }
    } catch (const LaufzeitFehler& e) {
        if (fenster)
            fenster->verwerfen();
        if (e.nummer() != fehler::Abgebrochen)
            warnung(fehlerMeldung(e.nummer()), 310);
        return e.nummer();
    }
    return 0;
}

} // namespace

int AufnahmeOeffnen(const QString& pfad)
{
    return inNeuemFenster(pfad, [&](frm_TAVRO& f) { return f.AufnahmeWiederherstellen(pfad); });
}

int ArchivDatensatzOeffnen(Datensatz&& d, const QString& titel)
{
    return inNeuemFenster(titel, [&](frm_TAVRO& f) {
        // The lambda captures d by reference, which stays valid because inNeuemFenster calls it
        // before returning; the data set is moved into the window.
        f.archivDatensatzZeigen(std::move(d), titel);
        return true;
    });
}

int DateiOeffnenDialog()
{
    DateiDialog d;
    d.titel = LadeText(9);
    d.filter = LadeText(403);
    d.standardEndung = QStringLiteral("umd");
    const std::optional<QString> pfad = prompts().dateiOeffnen(d, hauptfenster());
    // Cancelling the file chooser returns fehler::Abgebrochen, the same number for which the open
    // paths show no warning.
    if (!pfad)
        return fehler::Abgebrochen;
    return DateiOeffnen(*pfad);
}

void datenfensterAnbinden()
{
    Anbindungen& a = anbindungen();
    a.dateiOeffnen = [](const QString& p) { DateiOeffnen(p); };
    a.dateiOeffnenDialog = [] { DateiOeffnenDialog(); };
    a.aufnahmeDialog = [] { frm_TAVROStarten::zeigen(); };
    a.wiederherstellenDialog = [] { frm_Wiederherstellen::anbieten(); };
    archivAnbinden();
    // The main window calls this factory with its own slot, file and address to create each data
    // window.
    a.datenFensterErzeugen = [](MDI& mdi, int16_t slot, const QString& datei, int16_t adresse) -> DatenFensterIf* {
        return new frm_TAVRO(mdi, slot, datei, adresse);
    };
}

} // namespace ardanis
