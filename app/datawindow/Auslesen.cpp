// The data window's side of a recording: the temporary file, starting the
// receiver and waiting for it while events run, the stop command, and what
// the window shows and says when the stream has ended.

#include "frm_TAVRO.h"

#include "Anzeigezone.h"
#include "AufnahmeEmpfaenger.h"
#include "AufnahmeStart.h"
#include "DatenTabelle.h"
#include "Diagram.h"
#include "Datum.h"
#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "LaufzeitFehler.h"
#include "LinkFormat.h"
#include "MDI.h"
#include "Prompts.h"
#include "Sprache.h"
#include "TAVRO_Deklarationen.h"
#include "TabellenText.h"
#include "UmdDatei.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace ardanis {

bool frm_TAVRO::DateiSpeichernTAVRO()
{
    aufnahmedateiSchliessen(aufnahmedatei_, false);
    daten_.FileTimebase = 3;
    // The header describes the channels as the adapter has them now (a unit
    // may have changed since the window connected).
    Datensatz kopf;
    kopf.geraeteKanaele = geraet_.kanaele;
    kopf.LoggerTypCode = geraet_.LoggerTypCode;
    kopf.Zyklisch = daten_.Zyklisch;
    kopf.pDaten_Zykluszeit = daten_.pDaten_Zykluszeit;
    aufnahmedatei_ = aufnahmedateiAnlegen(TempDateiPfad, kopf, leseOptionen());
    tempPfad_ = aufnahmedatei_.pfad;
    if (!aufnahmedatei_.ok()) {
        tempPfad_.clear();
        meldungZeigen(aufnahmedateiFehlerText(aufnahmedatei_), LadeText(6), Symbol::Fehler, this);
        return false;
    }
    setTAVRO_Recording(true);
    return true;
}

int16_t frm_TAVRO::TAVRO_Stoppen()
{
    if (empfaenger_ && empfaenger_->laeuft()) {
        // The receiver owns the link: it sends the command between two frames.
        empfaenger_->stoppen();
        zustand_.StoppGesendet = true;
        ZeigeTAVROZustand();
        return WAHR;
    }
    double werte[5] = {};
    int32_t dezimalen = 0;
    const int16_t r = TAVRO_Transmit(3, werte, dezimalen);
    if (r < 0) {
        meldungZeigen(FehlerText(r), unterfenster_->windowTitle() + QStringLiteral(" _manuell Stopp"), Symbol::Fehler, this);
        setTAVRO_Recording(false);
        zustand_.StoppGesendet = false;
        ZeigeTAVROZustand();
        return 0;
    }
    zustand_.StoppGesendet = true;
    ZeigeTAVROZustand();
    return WAHR;
}

void frm_TAVRO::aufnahmeBlockUebernehmen()
{
    if (!empfaenger_)
        return;
    empfaenger_->neueSaetze(aufnahmePuffer_);
    const std::size_t n = aufnahmePuffer_.size() / 4;
    if (n == 0)
        return;
    const bool erste = !aufnahmeSichtbar_;
    if (erste) {
        // The first records: the recording's data set takes the place of
        // what the window showed.
        aufnahmeKopf_.pDaten_SZ_Startzeit = empfaenger_->stand().startzeit;
        aufnahmeKopf_.Basisadresse = geraet_.Basisadresse;
        aufnahmeKopf_.Filename.clear();
        daten_ = std::move(aufnahmeKopf_);
        aufnahmeKopf_ = Datensatz {};
        aufnahmeZeiten_ = tavrochart::Diagram::wachsendeZeiten();
        diagrammZeiten_.reset();
        aufnahmeSichtbar_ = true;
    }
    const std::size_t alt = std::size_t(daten_.Datensaetze);
    aufnahmeAnhaengen(daten_, aufnahmePuffer_.data(), n, 4);
    if (anzeigezone().lokal()) {
        tavrochart::Diagram::zeitenAnhaengen(*aufnahmeZeiten_, daten_.Zeit.data() + alt, n);
    } else {
        const std::vector<double> t = Anzeigeuhr::fuer(daten_, false).umgerechnet(daten_.Zeit.data() + alt, n);
        tavrochart::Diagram::zeitenAnhaengen(*aufnahmeZeiten_, t.data(), n);
    }
    if (erste) {
        tabelle_->setDatensatz(&daten_);
        tabelle_->TabelleAufbauen();
        // Like a log: the newest records in view until the user scrolls away.
        tabelle_->folgen(true);
        tabelle_->zeigeAb(daten_.Datensaetze);
        if (mdi_.aktivesKind() == this)
            mdi_.toolbarKnopf(3)->setEnabled(true);
    } else {
        tabelle_->datensaetzeHinzu();
    }
    kopfwerteZeigen(daten_.Zeit[std::size_t(daten_.Datensaetze - 1)]);
    DiagrammeAnhaengen();
}

void frm_TAVRO::empfangUebernehmen()
{
    if (!empfaenger_)
        return;
    const EmpfangsStand s = empfaenger_->stand();
    zustand_.Info_Datensaetze = s.datensaetze;
    std::copy(s.echtzeit.begin(), s.echtzeit.end(), zustand_.Echtzeitwerte);
    if (s.startzeitDa)
        zustand_.pDaten_SZ_Startzeit = s.startzeit;
    zustand_.StoppZeitLaeuft = s.stoppZeitLaeuft;
    zustand_.StoppZeitBeginn = s.stoppZeitBeginn;
    zustand_.fehlendeZyklen = s.verluste.fehlendeZyklen;
    // Values that stopped coming are no longer shown as current.
    const auto alter = std::chrono::steady_clock::now() - s.letzterRahmen;
    zustand_.werteVeraltet = alter > std::chrono::milliseconds(zustand_.pDaten_Zykluszeit) + std::chrono::milliseconds(1500);
}

int16_t frm_TAVRO::auslesenAbbrechen(int fehlerNummer)
{
    aufnahmedateiSchliessen(aufnahmedatei_, false);
    if (!zustand_.StoppGesendet)
        TAVRO_Stoppen();
    setTAVRO_Recording(false);
    AusleseLaeuft = FALSCH;
    // The bus port was closed for the fast link: it is opened again so the
    // adapter can still be reached.
    SchnittstelleOeffnen(ComPort);
    meldungZeigen(FehlerPrefix + QString::number(fehlerNummer) + QStringLiteral(": ") + (fehlerNummer ? fehlerBeschreibung(fehlerNummer) : QString()),
            LadeText(6), Symbol::Fehler, this);
    return 0;
}

int16_t frm_TAVRO::TAVRO_Datenlesen()
{
    using Ende = AufnahmeEmpfaenger::Ende;
    zustand_.StoppZeitLaeuft = false;
    zustand_.StoppGesendet = false;
    zustand_.fehlendeZyklen = 0;
    zustand_.werteVeraltet = false;
    zustand1_->clear();
    zustand2_->clear();
    const QString titel = unterfenster_->windowTitle();

    if (const Uebergabe u = linkUebergeben(geraet_.Basisadresse); u.text != 0) {
        meldungZeigen(LadeText(u.text) + QString::number(u.bus), titel, Symbol::Warnung, this);
        return auslesenAbbrechen(0);
    }

    // The receiver opens the link and reads it on its own thread; this
    // thread keeps serving events until it is done.
    AusleseLaeuft = WAHR;
    zustand_.Info_Datensaetze = 0;
    AufnahmeEmpfaenger::Auftrag auftrag;
    auftrag.port = ComPort;
    auftrag.zykluszeitMs = zustand_.pDaten_Zykluszeit;
    auftrag.ausgabeSignal = zustand_.TAVRO_AusgabeSignal;
    auftrag.stoppBedingung = zustand_.TAVRO_StoppBedingung;
    auftrag.datei = aufnahmedatei_.fd;
    auftrag.sichern = std::chrono::milliseconds(AufnahmeSichernMs);
    // The records are shown as they come: the data set starts from the
    // file's header (its channels as the reader gives them), and the
    // records join it in blocks several times a second.
    aufnahmeKopf_ = Datensatz {};
    aufnahmeKopf_.FileTimebase = daten_.FileTimebase;
    aufnahmeSichtbar_ = false;
    auftrag.weiterreichen = umdLesen(tempPfad_, aufnahmeKopf_, leseOptionen()).ergebnis == UmdLesen::Ergebnis::Gelesen
                         && aufnahmeKopf_.Datensaetze == 0;
    empfaenger_ = std::make_unique<AufnahmeEmpfaenger>();
    if (!aufnahmeTakt_) {
        aufnahmeTakt_ = new QTimer(this);
        aufnahmeTakt_->setInterval(200);
        connect(aufnahmeTakt_, &QTimer::timeout, this, [this] {
            try {
                aufnahmeBlockUebernehmen();
            } catch (...) {
                // The next block tries again; the file holds every record.
            }
        });
    }
    if (auftrag.weiterreichen)
        aufnahmeTakt_->start();
    {
        QEventLoop schleife;
        empfaenger_->starten(auftrag, [&schleife] { QMetaObject::invokeMethod(&schleife, &QEventLoop::quit, Qt::QueuedConnection); });
        schleife.exec();
        // The program is ending: the adapter is not waited for.
        if (empfaenger_->laeuft())
            empfaenger_->abbrechen();
    }
    aufnahmeTakt_->stop();
    const AufnahmeEmpfaenger::Ergebnis e = empfaenger_->warten();
    if (auftrag.weiterreichen)
        aufnahmeBlockUebernehmen();
    aufnahmeZeiten_.reset();
    // The records shown are the recording's when they are all there and the
    // file took them all; otherwise the file tells.
    const bool gezeigtGanz = aufnahmeSichtbar_ && daten_.Datensaetze == e.stand.datensaetze
                          && e.ende != Ende::DatentraegerVoll && e.ende != Ende::Schreibfehler;
    aufnahmeSichtbar_ = false;
    empfangUebernehmen();
    // While the end is reported the panel shows the final count.
    aufnahmeFortschrittZeigen();
    ZeigeTAVROZustand();
    empfangsRechenzeit_ = empfaenger_->rechenzeit();
    empfaenger_.reset();
    zustand_.StoppGesendet = e.stand.stoppGesendet;

    const bool gestartet = e.stand.startzeitDa;
    if (e.ende == Ende::EndeVorStartzeit || gestartet) {
        mdi_.toolbarKnopf(8)->setEnabled(false);
        aktion(QStringLiteral("mnu_MStop"))->setEnabled(false);
    }
    if (e.ende == Ende::EndeVorStartzeit)
        setTAVRO_Recording(false);

    if (e.oeffnen < 0)
        meldungZeigen(QString::number(e.oeffnen), titel, Symbol::Warnung, this);
    if (e.schliessen < 0) {
        meldungZeigen(LadeText(874) + QString::number(e.schliessen), titel, Symbol::Warnung, this);
        return auslesenAbbrechen(0);
    }
    AusleseLaeuft = FALSCH;
    // The polling timer keeps off the bus until the data are loaded; it
    // could otherwise close this window in the middle of it.
    DatenFensterLaedt = WAHR;
    const QPointer<frm_TAVRO> selbst(this);
    const int16_t bus = SchnittstelleOeffnen(ComPort);

    // What the window says about the end, in one list: a line that died
    // mid-stream is one message, not one per step that noticed it.
    const bool ohneFrist = e.ende == Ende::KeinStart || e.ende == Ende::KeineDaten || e.ende == Ende::StilleNachStopp;
    verbindungVerloren_ = ohneFrist && (e.stoppFehler < 0 || bus < 0);
    const int32_t empfangen = zustand_.Info_Datensaetze;
    QList<Meldung> meldungen;
    const auto sagen = [&](const QString& text, Symbol s) { meldungen.append(Meldung {text, titel, s, Knoepfe::Ok}); };
    if (e.ende == Ende::KeinStart && !verbindungVerloren_)
        sagen(LadeText(870), Symbol::Warnung);
    if (e.ende == Ende::KeineStartzeit)
        sagen(LadeText(733), Symbol::Information);
    if (e.ende == Ende::KeineDaten && !verbindungVerloren_)
        sagen(LadeText(871), Symbol::Warnung);
    if (verbindungVerloren_) {
        const int erste = e.ende == Ende::KeinStart ? 870 : 871;
        // When the line went: the adapter's time of the last record it sent.
        QString zuletzt = QStringLiteral("-");
        if (empfangen > 0 && zustand_.pDaten_SZ_Startzeit > 0) {
            const double t = zyklischerZeitstempel(zustand_.pDaten_SZ_Startzeit, zustand_.pDaten_Zykluszeit, 3, empfangen - 1);
            zuletzt = datumZeitText(t, QLocale());
        }
        sagen(LadeText(erste) + QStringLiteral("\n\n") + LadeText(891).arg(empfangen).arg(zuletzt), Symbol::Warnung);
    } else if (e.stoppFehler < 0) {
        meldungen.append(Meldung {FehlerText(e.stoppFehler), titel + QStringLiteral(" _manuell Stopp"), Symbol::Fehler, Knoepfe::Ok});
    }
    if (e.maximum)
        sagen(LadeText(734) + QString::number(AufnahmeEmpfaenger::kHoechstzahl) + LadeText(735), Symbol::Information);
    if (e.ende == Ende::DatentraegerVoll)
        sagen(LadeText(737), Symbol::Fehler);
    if (bus < 0 && !verbindungVerloren_)
        sagen(LadeText(875) + QString::number(bus), Symbol::Warnung);
    if (!e.luecken.empty() || !e.unsicher.empty()) {
        const QString hinweis = verlustBericht(e.luecken, e.unsicher, zustand_.pDaten_SZ_Startzeit, zustand_.pDaten_Zykluszeit);
        if (meldungen.isEmpty())
            sagen(hinweis, Symbol::Information);
        else
            meldungen.last().text += QStringLiteral("\n\n") + hinweis;
    }
    aufnahmedateiSchliessen(aufnahmedatei_, false);
    for (const Meldung& m : meldungen) {
        prompts().meldung(m, selbst);
        if (!selbst)
            return 0;
    }
    if (e.ende == Ende::Schreibfehler) {
        DatenFensterLaedt = FALSCH;
        return auslesenAbbrechen(e.fehlerNummer);
    }

    setTAVRO_Recording(false);
    if (empfangen > 0 || e.ende == Ende::DatentraegerVoll) {
        try {
            bool gelesen = false;
            if (gezeigtGanz) {
                aufnahmeAbschliessen(daten_);
                datensatzZeigen(ungueltigeZeitenZaehlen(daten_), tempPfad_);
                gelesen = true;
            } else {
                gelesen = DateiLesen(tempPfad_);
            }
            if (gelesen) {
                setUngespeichert(true);
                // New data have no file yet: Save asks for one.
                daten_.Filename.clear();
                seiten_->setCurrentIndex(1);
                DiagrammeAktualisieren();
            }
        } catch (const LaufzeitFehler& f) {
            meldungZeigen(fehlerMeldung(f.nummer()), titel, Symbol::Fehler, this);
        }
    }
    zustand_.Info_Datensaetze = 0;
    aufnahmeFeldZeigen();
    kommentar_->show();
    vorlageLaden_->show();
    vorlageNachAuslesen();
    DatenFensterLaedt = FALSCH;
    if (verbindungVerloren_ && daten_.Datensaetze > 0)
        vomAdapterGetrennt();
    aktivieren();
    return e.ende == Ende::DatentraegerVoll ? int16_t(0) : WAHR;
}

void frm_TAVRO::vomAdapterGetrennt()
{
    wiederkehrAdresse_ = geraet_.Basisadresse;
    wiederkehrId_ = geraet_.LoggerTypCode;
    // From now on a window of data like one read from a file: the main
    // window's polling leaves it alone, and the bus closes when no adapter
    // window is left.
    geraet_.Basisadresse = 0;
    daten_.Basisadresse = 0;
    mdi_.tabellen().DatenFensterStatus[std::size_t(slot_)].Basisadresse = 0;
    verbindungVerloren_ = false;
    seiten_->setTabVisible(3, false);
    // Told apart from the adapter's own window when it is connected again:
    // the caption names the recording's start (it holds records).
    unterfenster_->setWindowTitle(unterfenster_->windowTitle() + QStringLiteral(" \u2013 ") + datumZeitText(daten_.Zeit[0], QLocale()));
    if (wiederkehrId_ == 0)
        return;
    if (!wiederkehr_) {
        wiederkehr_ = new QTimer(this);
        wiederkehr_->setInterval(2000);
        connect(wiederkehr_, &QTimer::timeout, this, [this] {
            try {
                wiederkehrPruefen();
            } catch (...) {
                // The next look tries again.
            }
        });
    }
    wiederkehr_->start();
}

bool frm_TAVRO::wiederkehrPruefen()
{
    // Not while the bus serves a readout or the connect dialog.
    if (wiederkehrId_ == 0 || geschlossen_ || AusleseLaeuft || VerbindenDialogOffen || DatenFensterLaedt)
        return false;
    MDI* h = &mdi_;
    const bool warOffen = AdapterVerbunden;
    if (!warOffen && SchnittstelleOeffnen(ComPort) < 0)
        return false;
    const int16_t adresse = wiederkehrAdresse_;
    double w = 0;
    int32_t id = 0;
    const int16_t r = KNTransmit(adresse, 12, w, id);
    if (r < 0 || id != wiederkehrId_) {
        if (!warOffen)
            h->CheckSchnittstelle();
        return false;
    }
    // Offered once; connecting again is the user's choice, and the
    // recording is not started again on its own.
    wiederkehr_->stop();
    wiederkehrId_ = 0;
    AdapterVerbunden = WAHR;
    Meldung m;
    m.text = LadeText(973).arg(AdapterText(id));
    m.titel = unterfenster_->windowTitle();
    m.symbol = Symbol::Frage;
    m.knoepfe = Knoepfe::JaNein;
    const Antwort a = prompts().meldung(m, this);
    if (a == Antwort::Ja)
        h->NeuesDatenFenster(AdapterText(id), adresse);
    h->CheckSchnittstelle();
    return true;
}

} // namespace ardanis
