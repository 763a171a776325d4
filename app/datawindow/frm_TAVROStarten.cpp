/*
 * Builds the start dialog, fills it from the bus and the remembered settings, and sends the chosen
 * recording setup to each checked adapter. The constructor opens the bus when no adapter is
 * connected, lists one check box per occupied data slot that has a base address, and restores the
 * last cycle time, start word, stop word, thresholds and times from globals. startAktualisieren
 * and stoppAktualisieren show or hide fields and relabel the condition options after each change
 * of cycle, condition or signal, then shrink the dialog. okGeklickt checks the inputs, hides the
 * dialog, and sets up and starts each adapter in turn, remembering what the adapter took; on a
 * failure fehlerEnde shows the dialog again. Message boxes let events run, so windows are looked
 * up again by slot and held in QPointer.
 */
#include "frm_TAVROStarten.h"

#include "Aufnahmedatei.h"

#include "AufnahmeStart.h"
#include "AufnahmeZustand.h"
#include "Datum.h"
#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"
#include "frm_TAVRO.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QCheckBox>
#include <QDateTime>
#include <QMdiSubWindow>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace ardanis {

namespace {

// Returns the slot's data window as a frm_TAVRO, or null when there is no main window, the slot is
// free or its window is of another type; okGeklickt calls it again after each event-running step
// to learn whether the window has gone.
frm_TAVRO* fensterIn(int16_t slot)
{
    MDI* h = hauptfenster();
    if (!h || !h->tabellen().datenSlotBelegt(slot))
        return nullptr;
    return dynamic_cast<frm_TAVRO*>(h->tabellen().DatenFenster[std::size_t(slot)]);
}

} // namespace

frm_TAVROStarten::frm_TAVROStarten(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("frm_TAVROStarten"));
    DialogOk = FALSCH;
    setWindowTitle(LadeText(16));
    auto* layout = new QVBoxLayout(this);

    // Adapters.
    auto* adapterRahmen = new QGroupBox(this);
    adapterRahmen->setObjectName(QStringLiteral("frm_KRV"));
    auto* adapterListe = new QVBoxLayout(adapterRahmen);
    layout->addWidget(adapterRahmen);

    // Output: cycle time and signal.
    auto* ausgabe = new QGroupBox(LadeText(341), this);
    auto* a = new QGridLayout(ausgabe);
    a->addWidget(new QLabel(LadeText(344)), 0, 0);
    zyklus_ = new QLineEdit;
    zyklus_->setObjectName(QStringLiteral("txb_Zykluszeit"));
    a->addWidget(zyklus_, 0, 1);
    a->addWidget(new QLabel(LadeText(876)), 0, 2);
    // Indexed by signal number, and only signals 0, 2 and 3 get an output option, so the entry at
    // index 1 is never read and optSignal_[1] and chkSignal_[1] stay null.
    const int signalTexte[4] = {349, 0, 342, 343};
    for (int i : {0, 2, 3}) {
        optSignal_[i] = new QRadioButton(LadeText(signalTexte[i]));
        chkSignal_[i] = new QCheckBox(LadeText(signalTexte[i]));
        chkSignal_[i]->setChecked(true);
        chkSignal_[i]->setEnabled(false);
        a->addWidget(optSignal_[i], 1 + i, 0);
        a->addWidget(chkSignal_[i], 1 + i, 1);
        // Both updates run because, with a fast cycle, the stop texts also take their signal names
        // from the output choice.
        connect(optSignal_[i], &QRadioButton::clicked, this, [this] {
            startAktualisieren();
            stoppAktualisieren();
        });
    }
    layout->addWidget(ausgabe);

    // Start.
    auto* start = new QGroupBox(LadeText(345) + QStringLiteral(": ") + LadeText(346), this);
    auto* s = new QGridLayout(start);
    for (int i = 0; i < 5; ++i) {
        optStart_[i] = new QRadioButton;
        s->addWidget(optStart_[i], i, 0, 1, 3);
        connect(optStart_[i], &QRadioButton::clicked, this, [this] { startAktualisieren(); });
    }
    triggerStart_ = new QGroupBox(LadeText(348));
    auto* ts = new QVBoxLayout(triggerStart_);
    const int startSignale[3] = {349, 350, 351};
    for (int i = 0; i < 3; ++i) {
        optStartSignal_[i] = new QRadioButton(LadeText(startSignale[i]));
        ts->addWidget(optStartSignal_[i]);
        connect(optStartSignal_[i], &QRadioButton::clicked, this, [this] { startAktualisieren(); });
    }
    // The trigger-signal frame spans the five condition rows in column 3.
    s->addWidget(triggerStart_, 0, 3, 5, 1);
    const int schwellenTexte[4] = {353, 354, 363, 364};
    for (int i = 0; i < 4; ++i) {
        schwelle_[i] = new QLineEdit;
        schwelle_[i]->setObjectName(QStringLiteral("txb_Schwelle%1").arg(i + 1));
        schwelleLabel_[i] = new QLabel(LadeText(schwellenTexte[i]));
    }
    // Thresholds 1 and 2 belong to the start frame; thresholds 3 and 4 are placed in the stop
    // frame below.
    s->addWidget(schwelleLabel_[0], 5, 0);
    s->addWidget(schwelle_[0], 5, 1);
    s->addWidget(schwelleLabel_[1], 6, 0);
    s->addWidget(schwelle_[1], 6, 1);
    pretrigger_ = new QCheckBox(LadeText(352));
    s->addWidget(pretrigger_, 7, 0);
    layout->addWidget(start);

    // Stop.
    auto* stopp = new QGroupBox(LadeText(355) + QStringLiteral(": ") + LadeText(359), this);
    auto* p = new QGridLayout(stopp);
    for (int i = 0; i < 6; ++i) {
        optStopp_[i] = new QRadioButton;
        p->addWidget(optStopp_[i], i, 0);
        connect(optStopp_[i], &QRadioButton::clicked, this, [this] { stoppAktualisieren(); });
    }
    stoppZeit_[0] = new QLineEdit;
    stoppZeit_[0]->setObjectName(QStringLiteral("txb_TriggerStoppZeit0"));
    stoppZeit_[0]->installEventFilter(this);
    p->addWidget(stoppZeit_[0], 1, 1);
    p->addWidget(new QLabel(LadeText(358)), 1, 2);
    triggerStopp_ = new QGroupBox(LadeText(360));
    auto* tp = new QVBoxLayout(triggerStopp_);
    for (int i = 0; i < 3; ++i) {
        optStoppSignal_[i] = new QRadioButton(LadeText(startSignale[i]));
        tp->addWidget(optStoppSignal_[i]);
        connect(optStoppSignal_[i], &QRadioButton::clicked, this, [this] { stoppAktualisieren(); });
    }
    p->addWidget(triggerStopp_, 0, 3, 6, 1);
    p->addWidget(schwelleLabel_[2], 6, 0);
    p->addWidget(schwelle_[2], 6, 1);
    p->addWidget(schwelleLabel_[3], 7, 0);
    p->addWidget(schwelle_[3], 7, 1);
    stoppZeit_[1] = new QLineEdit;
    stoppZeit_[1]->setObjectName(QStringLiteral("txb_TriggerStoppZeit1"));
    verzoegerungLabel_ = new QLabel(LadeText(361));
    p->addWidget(verzoegerungLabel_, 8, 0);
    p->addWidget(stoppZeit_[1], 8, 1);
    verzoegerungEinheit_ = new QLabel(LadeText(358));
    p->addWidget(verzoegerungEinheit_, 8, 2);
    layout->addWidget(stopp);
    // textEdited fires only on user edits, so loading the remembered stop time with setText does
    // not select option 1.
    connect(stoppZeit_[0], &QLineEdit::textEdited, this, [this] {
        // Typing a stop time chooses "stop after".
        optStopp_[1]->setChecked(true);
        stoppAktualisieren();
    });

    auto* knoepfe = new QHBoxLayout;
    ok_ = new QPushButton(LadeText(204));
    auto* abbrechen = new QPushButton(LadeText(201));
    knoepfe->addStretch();
    knoepfe->addWidget(ok_);
    knoepfe->addWidget(abbrechen);
    layout->addLayout(knoepfe);
    connect(ok_, &QPushButton::clicked, this, &frm_TAVROStarten::okGeklickt);
    connect(abbrechen, &QPushButton::clicked, this, [this] {
        DialogOk = FALSCH;
        reject();
    });
    connect(zyklus_, &QLineEdit::textEdited, this, [this] {
        startAktualisieren();
        stoppAktualisieren();
    });

    // Load: the bus, one box per connected adapter, the remembered settings.
    if (!AdapterVerbunden) {
        const int16_t r = SchnittstelleOeffnen(ComPort);
        if (r < 0) {
            meldungZeigen(OeffnenFehlerText(ComPort, r), windowTitle(), Symbol::Fehler, this);
            ok_->setEnabled(false);
            return;
        }
    }
    if (MDI* h = hauptfenster()) {
        const auto& t = h->tabellen();
        // Slots run from 1 through letzterDatenSlot; adapter_ and fenster_ grow together, so index
        // j in one belongs to index j in the other.
        for (int i = 1; i <= t.letzterDatenSlot(); ++i) {
            if (!t.datenSlotBelegt(i) || t.DatenFensterStatus[std::size_t(i)].Basisadresse == 0 || !t.DatenFenster[std::size_t(i)])
                continue;
            auto* k = new QCheckBox(t.DatenFenster[std::size_t(i)]->unterfenster()->windowTitle());
            k->setChecked(true);
            adapterListe->addWidget(k);
            adapter_ << k;
            fenster_ << int16_t(i);
        }
    }
    // With a single adapter the frame is disabled, so that adapter cannot be unchecked.
    adapterRahmen->setEnabled(adapter_.size() > 1);
    zyklus_->setText(QString::number(LetzteZykluszeit));
    // The start word holds the start condition in bits 4 to 7, the signal in bits 0 to 3 and the
    // pre-trigger in bit 8; 274 (0x112) gives condition 1, signal 2, pre-trigger on. Clamping
    // keeps larger fields inside the option arrays, so condition 7 selects option 4.
    const int startBed = (LetztesStartwort / 16) & 15;
    optStart_[std::clamp(startBed, 0, 4)]->setChecked(true);
    const int signal = LetztesStartwort & 15;
    optStartSignal_[std::clamp(signal, 0, 2)]->setChecked(true);
    // Signal 1 has no output option and falls back to 0, while the start-signal choice above
    // clamps signal 3 to option 2.
    optSignal_[(signal == 2 || signal == 3) ? signal : 0]->setChecked(true);
    pretrigger_->setChecked((LetztesStartwort >> 8) & 1);
    // The stop word uses the same layout: stop condition in bits 4 to 7, stop signal in bits 0 to
    // 3.
    optStopp_[std::clamp((LetztesStoppwort / 16) & 15, 0, 5)]->setChecked(true);
    optStoppSignal_[std::clamp(LetztesStoppwort & 15, 0, 2)]->setChecked(true);
    // Thresholds are shown with the decimal places of the first listed adapter's first channel, or
    // with 1 when there is none.
    int stellen = 1;
    if (!fenster_.isEmpty())
        if (frm_TAVRO* f = fensterIn(fenster_.first()); f && !f->geraet().kanaele.empty())
            stellen = f->geraet().kanaele.front().Dezimalstellen;
    const double schwellen[4] = {LetzteSchwelle1, LetzteSchwelle2, LetzteSchwelle3, LetzteSchwelle4};
    for (int i = 0; i < 4; ++i)
        schwelle_[i]->setText(geraeteFormat(schwellen[i], stellen));
    stoppZeit_[0]->setText(QString::number(LetzteStoppzeit));
    stoppZeit_[1]->setText(QString::number(LetzteStoppverzoegerung));
    ok_->setEnabled(!adapter_.isEmpty());
    startAktualisieren();
    stoppAktualisieren();
}

void frm_TAVROStarten::zeigen()
{
    frm_TAVROStarten dlg(hauptfenster());
    prompts().dialog(dlg);
}

// Writes the parsed value even when parsing fails, in which case QString::toInt yields 0; returns
// true only for an integer that zyklusZulaessig accepts. Surrounding blanks are ignored.
bool frm_TAVROStarten::zyklusGueltig(int* wert) const
{
    bool ok = false;
    const int w = zyklus_->text().trimmed().toInt(&ok);
    if (wert)
        *wert = w;
    return ok && zyklusZulaessig(w);
}

// Index of the first checked start condition, 0 when none is checked; the next two functions work
// the same way on their own options.
int frm_TAVROStarten::startBedingungsWahl() const
{
    for (int i = 0; i < 5; ++i)
        if (optStart_[i]->isChecked())
            return i;
    return 0;
}

int frm_TAVROStarten::stoppBedingungsWahl() const
{
    for (int i = 0; i < 6; ++i)
        if (optStopp_[i]->isChecked())
            return i;
    return 0;
}

int frm_TAVROStarten::stoppSignalWahl() const
{
    for (int i = 0; i < 3; ++i)
        if (optStoppSignal_[i]->isChecked())
            return i;
    return 0;
}

// The signal comes from the output options (0, 2 or 3) when the cycle is valid and fast, otherwise
// from the start-signal options (0 to 2), so the same checked option can mean another signal once
// the cycle time changes.
int frm_TAVROStarten::signalWahl() const
{
    int zyklus = 0;
    const bool schnell = zyklusGueltig(&zyklus) && schnellerZyklus(zyklus);
    if (schnell) {
        for (int i : {0, 2, 3})
            if (optSignal_[i]->isChecked())
                return i;
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        if (optStartSignal_[i]->isChecked())
            return i;
    return 0;
}

// Per signal, either the output radio or the check box is visible: radios for a fast cycle, check
// boxes for a slow one, neither for an invalid one. An invalid cycle also raises warning 714 each
// time this runs, including on each edit of the cycle field.
void frm_TAVROStarten::startAktualisieren()
{
    int zyklus = 0;
    const bool gueltig = zyklusGueltig(&zyklus);
    const bool schnell = gueltig && schnellerZyklus(zyklus);
    for (int i : {0, 2, 3}) {
        optSignal_[i]->setVisible(gueltig && schnell);
        chkSignal_[i]->setVisible(gueltig && !schnell);
    }
    if (!gueltig) {
        meldungZeigen(LadeText(714), windowTitle(), Symbol::Warnung, this);
        zyklus_->setFocus();
    }
    const int bedingung = startBedingungsWahl();
    // The start trigger frame shows only for a valid slow cycle and a condition other than 0.
    triggerStart_->setVisible(gueltig && !schnell && bedingung != 0);
    // Threshold 1 is used by conditions 1, 3 and 4, threshold 2 by conditions 2, 3 and 4; each
    // label follows its field.
    schwelle_[0]->setVisible(bedingung == 1 || bedingung >= 3);
    // isVisibleTo(this) reports the field's own setting even while the dialog itself is hidden, as
    // during construction.
    schwelleLabel_[0]->setVisible(schwelle_[0]->isVisibleTo(this));
    schwelle_[1]->setVisible(bedingung >= 2);
    schwelleLabel_[1]->setVisible(schwelle_[1]->isVisibleTo(this));
    const SignalNamen n = signalNamen(int16_t(signalWahl()), schnell);
    const QString wenn = LadeText(368) + u' ';
    // Condition 1 tests the upper signal against threshold 1, condition 2 the lower signal against
    // threshold 2, and conditions 3 and 4 combine both with opposite comparisons.
    optStart_[0]->setText(LadeText(347));
    optStart_[1]->setText(wenn + n.oben + QStringLiteral(" >= ") + LadeText(353));
    optStart_[2]->setText(wenn + n.unten + QStringLiteral(" <= ") + LadeText(354));
    optStart_[3]->setText(wenn + n.oben + QStringLiteral(" >= ") + LadeText(353) + u' ' + LadeText(366) + u' ' + n.unten + QStringLiteral(" <= ") + LadeText(354));
    optStart_[4]->setText(wenn + n.oben + QStringLiteral(" <= ") + LadeText(353) + u' ' + LadeText(365) + u' ' + n.unten + QStringLiteral(" >= ") + LadeText(354));
    groesseAnpassen();
}

void frm_TAVROStarten::groesseAnpassen()
{
    // Hidden fields give their room back: the dialog shrinks again.
    // The frames' own layouts learn of hidden fields through posted layout
    // requests: they are handled first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    adjustSize();
}

void frm_TAVROStarten::stoppAktualisieren()
{
    int zyklus = 0;
    const bool gueltig = zyklusGueltig(&zyklus);
    const bool schnell = gueltig && schnellerZyklus(zyklus);
    const int bedingung = stoppBedingungsWahl();
    // The stop trigger frame shows for a valid slow cycle and stop condition 2 or higher;
    // threshold 3 serves conditions 2, 4 and 5, threshold 4 conditions 3, 4 and 5, and the delay
    // field with its labels every condition from 2 up.
    triggerStopp_->setVisible(gueltig && !schnell && bedingung >= 2);
    schwelle_[2]->setVisible(bedingung == 2 || bedingung >= 4);
    schwelle_[3]->setVisible(bedingung == 3 || bedingung >= 4);
    stoppZeit_[1]->setVisible(bedingung >= 2);
    schwelleLabel_[2]->setVisible(schwelle_[2]->isVisibleTo(this));
    schwelleLabel_[3]->setVisible(schwelle_[3]->isVisibleTo(this));
    verzoegerungLabel_->setVisible(bedingung >= 2);
    verzoegerungEinheit_->setVisible(bedingung >= 2);
    const int stoppSignal = stoppSignalWahl();
    // For a fast cycle the stop texts name the output signal, for a slow one the chosen stop
    // signal, as okGeklickt stores in TAVRO_StoppSignal.
    const SignalNamen n = signalNamen(int16_t(schnell ? signalWahl() : stoppSignal), schnell);
    const QString wenn = LadeText(369) + u' ';
    optStopp_[0]->setText(LadeText(356));
    optStopp_[1]->setText(LadeText(357));
    optStopp_[2]->setText(wenn + n.oben + QStringLiteral(" >= ") + LadeText(363));
    optStopp_[3]->setText(wenn + n.unten + QStringLiteral(" <= ") + LadeText(364));
    optStopp_[4]->setText(wenn + n.oben + QStringLiteral(" >= ") + LadeText(363) + u' ' + LadeText(366) + u' ' + n.unten + QStringLiteral(" <= ") + LadeText(364));
    optStopp_[5]->setText(wenn + n.oben + QStringLiteral(" <= ") + LadeText(363) + u' ' + LadeText(365) + u' ' + n.unten + QStringLiteral(" >= ") + LadeText(364));
    groesseAnpassen();
}

// Shows the dialog again, since okGeklickt hides it before the adapters are set up, and reports
// the bus result and error number; the description is added only for a nonzero error number.
void frm_TAVROStarten::fehlerEnde(int16_t busErgebnis, int fehlerNummer)
{
    show();
    meldungZeigen(LadeText(885) + QString::number(busErgebnis) + QStringLiteral(", err") + QString::number(fehlerNummer) + u' '
                + (fehlerNummer ? fehlerBeschreibung(fehlerNummer) : QString()),
            LadeText(886), Symbol::Fehler, this);
}

void frm_TAVROStarten::okGeklickt()
{
    // The adapters' windows close when their adapters are lost: with none
    // left there is nothing to start, and the user is told so.
    bool einer = false;
    // Stops at the first listed window that still exists.
    for (int j = 0; j < fenster_.size() && !einer; ++j)
        einer = fensterIn(fenster_[j]) != nullptr;
    if (!einer) {
        // The message box runs events, during which the dialog may be destroyed; the QPointer lets
        // reject run only if it still exists.
        QPointer<frm_TAVROStarten> selbst(this);
        meldungZeigen(LadeText(703), windowTitle(), Symbol::Warnung, this);
        if (selbst)
            reject();
        return;
    }
    // 1. Cycle time, stop time and delay are numbers; times not negative.
    for (QLineEdit* e : {zyklus_, stoppZeit_[0], stoppZeit_[1]}) {
        const std::optional<double> z = eingabeZahl(e->text());
        if (!z || (e != zyklus_ && *z < 0)) {
            meldungZeigen(LadeText(714), windowTitle(), Symbol::Warnung, this);
            e->setFocus();
            fehlerEnde(0, 0);
            return;
        }
    }
    int zyklus = 0;
    if (!zyklusGueltig(&zyklus)) {
        meldungZeigen(LadeText(716), windowTitle(), Symbol::Warnung, this);
        zyklus_->setFocus();
        DialogOk = WAHR;
        accept();
        return;
    }
    // Nothing is set up on an adapter while its recording could not be kept.
    if (const int f = aufnahmeOrtPruefen(TempDateiPfad); f != 0) {
        meldungZeigen(aufnahmeOrtFehlerText(QFileInfo(TempDateiPfad).absolutePath(), f), windowTitle(), Symbol::Fehler, this);
        return;
    }
    // All choices are read once, before the dialog is hidden, and every adapter gets the same
    // values.
    const bool schnell = schnellerZyklus(zyklus);
    const int startBed = startBedingungsWahl();
    const int stoppBed = stoppBedingungsWahl();
    const int signal = signalWahl();
    const int stoppSignal = stoppSignalWahl();
    // Hiding and then processing events lets the screen update before the bus work starts.
    hide();
    QApplication::processEvents();

    // Windows may close while a readout lets events run.
    QList<QPointer<frm_TAVRO>> gestartet;
    int16_t letztes = 0;
    // Each adapter's window is looked up by its slot in fenster_; a window gone meanwhile is
    // skipped.
    for (int j = 0; j < adapter_.size(); ++j) {
        // A question lets events run: the window may close meanwhile (its
        // adapter lost), and is then left out.
        const QPointer<frm_TAVRO> f = fensterIn(fenster_[j]);
        if (!f)
            continue;
        // a. The adapter answers; unsaved data may be saved first.
        if (adapter_[j]->isChecked()) {
            double w = 0;
            int32_t n = 0;
            // An adapter that does not answer is left out (a special value is an answer).
            if (const int16_t r = KNTransmit(f->Basisadresse(), 0, w, n); r < 0 && r != -36) {
                adapter_[j]->setChecked(false);
            } else if (f->ungespeichert()) {
                Meldung m;
                m.text = LadeText(722);
                m.titel = f->unterfenster()->windowTitle();
                m.symbol = Symbol::Frage;
                m.knoepfe = Knoepfe::JaNeinAbbrechen;
                const Antwort a = prompts().meldung(m, this);
                // Closed meanwhile (its adapter lost): left out.
                if (fensterIn(fenster_[j]) != f)
                    continue;
                // Yes with a failed save, or Cancel, leaves only this adapter out; No starts it
                // without saving.
                if (a == Antwort::Ja && f->DateiSpeichernUnter() != 0)
                    adapter_[j]->setChecked(false);
                else if (a == Antwort::Abbrechen)
                    adapter_[j]->setChecked(false);
            }
        }
        // Skips the adapter when its window was replaced or closed during the question, or when it
        // was unchecked or left out above.
        if (fensterIn(fenster_[j]) != f || !adapter_[j]->isChecked())
            continue;
        // b. The window's settings; thresholds that are needed must be numbers.
        AufnahmeZustand& z = f->aufnahmeZustand();
        z.pDaten_Zykluszeit = zyklus;
        z.TAVRO_Start = int16_t(startBed);
        // With a fast cycle the signal becomes the output signal and also the stored stop signal;
        // otherwise it is the start signal.
        if (schnell)
            f->setTAVRO_AusgabeSignal(int16_t(signal));
        else
            z.TAVRO_StartSignal = int16_t(signal);
        z.TAVRO_StoppBedingung = int16_t(stoppBed);
        z.TAVRO_StoppSignal = int16_t(schnell ? signal : stoppSignal);
        const std::array<bool, 4> noetig = schwellenNoetig(int16_t(startBed), int16_t(stoppBed));
        double schwellen[4] = {};
        // Empty thresholds are written back as 0. A non-number ends the run only when
        // schwellenNoetig marks that threshold as needed, otherwise 0 is used; adapters handled
        // earlier in the loop stay set up and started.
        for (int i = 0; i < 4; ++i) {
            if (schwelle_[i]->text().trimmed().isEmpty())
                schwelle_[i]->setText(QStringLiteral("0"));
            const std::optional<double> s = eingabeZahl(schwelle_[i]->text());
            if (!s && noetig[std::size_t(i)]) {
                meldungZeigen(LadeText(714), windowTitle(), Symbol::Warnung, this);
                schwelle_[i]->setFocus();
                fehlerEnde(letztes, 0);
                return;
            }
            schwellen[i] = s.value_or(0);
        }
        // c. The parameters, in order.
        AufnahmeWahl wahl;
        wahl.zyklusMs = zyklus;
        wahl.startBedingung = int16_t(startBed);
        wahl.signal = int16_t(signal);
        wahl.pretrigger = pretrigger_->isChecked();
        wahl.stoppBedingung = int16_t(stoppBed);
        wahl.stoppSignal = int16_t(stoppSignal);
        std::copy(std::begin(schwellen), std::end(schwellen), wahl.schwellen.begin());
        // Stop condition 1 sends the stop-time field as the stop time; every other condition sends
        // the delay field. The number is truncated, so 2.7 becomes 2.
        const int box = stoppBed == 1 ? 0 : 1;
        (box == 0 ? wahl.stoppZeit : wahl.verzoegerung) = int32_t(eingabeZahl(stoppZeit_[box]->text()).value_or(0));
        const int stellen = f->geraet().kanaele.empty() ? 1 : f->geraet().kanaele.front().Dezimalstellen;
        const AufnahmeEinstellung e = aufnahmeEinstellen(f->Basisadresse(), stellen, wahl);
        letztes = e.bus;
        // What the adapter took is remembered, as far as it got.
        const AufnahmeWahl& g = e.genommen;
        // e.gesendet counts the steps the adapter took: 1 cycle time, 2 start word, 3 stop word,
        // then the thresholds. Only taken values are remembered, so a break midway keeps the
        // earlier remembered settings.
        if (e.gesendet >= 1) {
            z.pDaten_Zykluszeit = g.zyklusMs;
            LetzteZykluszeit = int16_t(g.zyklusMs);
        }
        // The start and stop words are built from the requested choices, not from e.genommen.
        if (e.gesendet >= 2)
            LetztesStartwort = int16_t(startwort(wahl));
        if (e.gesendet >= 3)
            LetztesStoppwort = int16_t(stoppwort(wahl));
        double* gemerkt[4] = {&LetzteSchwelle1, &LetzteSchwelle2, &LetzteSchwelle3, &LetzteSchwelle4};
        // With stop condition 1, threshold 3 is skipped and uses no step. Example: stop condition
        // 1 and gesendet 5 store thresholds 1 and 2 (5 > 3, 5 > 4) but not threshold 4 (5 > 5
        // fails).
        for (int i = 0, schritt = 3; i < 4; ++i) {
            if (i == 2 && stoppBed == 1)
                continue;
            if (e.gesendet > schritt++) {
                *gemerkt[i] = g.schwellen[std::size_t(i)];
                z.TAVRO_Schwelle[i] = g.schwellen[std::size_t(i)];
            }
        }
        // Stop time or delay is remembered only when the setup ended without an error and without
        // an adjusted value.
        if (e.fehlerText == 0 && e.angepasst < 0) {
            (box == 0 ? z.TAVRO_StoppZeit0 : z.TAVRO_StoppZeit1) = box == 0 ? g.stoppZeit : g.verzoegerung;
            (box == 0 ? LetzteStoppzeit : LetzteStoppverzoegerung) = box == 0 ? g.stoppZeit : g.verzoegerung;
        }
        if (e.fehlerText != 0) {
            meldungZeigen(LadeText(e.fehlerText), windowTitle(), Symbol::Warnung, this);
            fehlerEnde(letztes, 0);
            return;
        }
        // An adjusted value is reported and the run ends so the user can confirm again: index 0 to
        // 3 names a threshold, written back in the device's format; any higher index means the
        // stop time or delay, which is stored at once.
        if (e.angepasst >= 0) {
            meldungZeigen(LadeText(704), windowTitle(), Symbol::Information, this);
            if (e.angepasst < 4) {
                schwelle_[e.angepasst]->setText(geraeteFormat(g.schwellen[std::size_t(e.angepasst)], stellen));
                schwelle_[e.angepasst]->setFocus();
            } else {
                const int32_t n = box == 0 ? g.stoppZeit : g.verzoegerung;
                (box == 0 ? z.TAVRO_StoppZeit0 : z.TAVRO_StoppZeit1) = n;
                (box == 0 ? LetzteStoppzeit : LetzteStoppverzoegerung) = n;
                stoppZeit_[box]->setText(QString::number(n));
            }
            fehlerEnde(letztes, 0);
            return;
        }
        // d. Start time and clock; e. the readout.
        z.pDaten_SZ_Startzeit = datumAusDateTime(QDateTime::currentDateTime());
        f->geraet().Clocksetzen();
        f->datensatz().pDaten_Zykluszeit = zyklus;
        f->datensatz().Zyklisch = true;
        gestartet << f;
        // The readout runs only when DateiSpeichernTAVRO returns true; one beep marks its end and
        // a second one a result other than WAHR.
        if (f->DateiSpeichernTAVRO()) {
            f->seiten()->setCurrentIndex(0);
            QApplication::processEvents();
            const int16_t r = f->TAVRO_Datenlesen();
            QApplication::beep();
            if (r != WAHR)
                QApplication::beep();
        }
    }
    // Status is shown after all adapters are done, and only for windows still alive.
    for (const QPointer<frm_TAVRO>& f : gestartet)
        if (f)
            f->ZeigeTAVROZustand();
    DialogOk = WAHR;
    accept();
}

} // namespace ardanis
