#pragma once
// The data window: one measurement data set in four pages (instrument,
// data table, comment, adapter settings), with its own menus. A file window
// shows a data set read from a file; an adapter window belongs to a
// connected adapter.

#include "AdapterGeraet.h"
#include "Anzeigezone.h"
#include "AufnahmeStart.h"
#include "AufnahmeZustand.h"
#include "Datensatz.h"
#include "Reports.h"
#include "Kindfenster.h"
#include "UmdDatei.h"

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tavrochart::plot {
class ZeitReihe;
}

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QTableWidget;

namespace ardanis {

class AufnahmeEmpfaenger;
class DatenTabelle;
class EinstellungsSeite;
class MDI;

// Options of the program's .umd reads and writes: texts in the code page of
// the language, names from the bus library, progress in the progress window.
UmdOptionen leseOptionen();

class frm_TAVRO : public QWidget, public DatenFensterIf {
    Q_OBJECT
public:
    frm_TAVRO(MDI& mdi, int16_t slot, const QString& datei, int16_t basisadresse);
    ~frm_TAVRO() override;

    // KindFenster
    QMdiSubWindow* unterfenster() override { return unterfenster_; }
    QList<QMenu*> menues() override { return menues_; }
    void CheckMenues() override;
    void mnu_DSpeichern_Click() override;
    void mnu_DDrucken_Click() override;
    void letzteDateienZeigen(const QStringList& pfade) override;
    void setSchnittstellenMenue(bool aktiv) override;
    bool schliessen() override;

    // DatenFensterIf
    void laden() override;
    void LoggerStore() override;
    int16_t TAVRO_Stoppen() override;
    bool StoppGesendet() const { return zustand_.StoppGesendet; }
    // Recording settings and state of an adapter window.
    AufnahmeZustand& aufnahmeZustand() { return zustand_; }
    QLabel* zustandLabel(int i) const { return i == 1 ? zustand1_ : zustand2_; }
    QLabel* aufnahmeLabel(int i) const { return aufnahmeLabels_[i]; }

    // Device properties read by other windows.
    bool IsTAVRO() const { return true; }
    bool LoggerHasData() const { return zustand_.Info_Datensaetze != 0; }
    QString Messbereich(int kanal) const { return geraet_.Messbereich(kanal); }
    int16_t TAVRO_AusgabeSignal() const { return zustand_.TAVRO_AusgabeSignal; }
    // Also sets TAVRO_ValidData: the signal for fast recordings, else 0.
    void setTAVRO_AusgabeSignal(int16_t signal);
    int16_t LeseEchtzeit() override;
    bool TAVRO_Recording() const override { return zustand_.TAVRO_Recording; }
    int32_t Datensaetze() const override { return daten_.Datensaetze; }

    // Diagrams: the curves offered, one curve handed to a diagram window,
    // new data to every diagram after a readout, curves removed on closing.
    QStringList diagrammKurven() const override;
    // What a printed report reads of this window.
    DruckQuelle druckQuelle() const;
    void ZeigeDiagramm(int16_t index, int16_t kurve) override;
    void zeitzoneGeaendert() override;
    void DiagrammeAktualisieren();

    // Reads a file into the data set; false when nothing was read. A read
    // error other than an unknown format throws LaufzeitFehler.
    bool DateiLesen(const QString& pfad);
    // Shows a recording that did not end, read from the file it left: the
    // window holds it unsaved (Save asks for a name), and the file goes when
    // the data are saved or given up. False when it cannot be read or
    // another process took it meanwhile.
    bool AufnahmeWiederherstellen(const QString& pfad);
    // A recording from the archive: shown like a file without a path; it is
    // not sent to the archive again when saved.
    void archivDatensatzZeigen(Datensatz&& d, const QString& titel);
    // The line to the adapter was lost: the window keeps its data as a
    // window of its own (no adapter), and watches for the same adapter to
    // come back, then offers to connect to it again.
    void vomAdapterGetrennt();
    // One look for the adapter that was lost; true when it was offered.
    bool wiederkehrPruefen();
    bool wartetAufAdapter() const { return wiederkehrId_ != 0; }
    // Writes the data set; 0 or an error number.
    int DateiSpeichern(const QString& pfad);
    // Save-as flow: 0, 2 when cancelled, or an error number.
    int DateiSpeichernUnter();
    // Creates the temporary file of a recording at the TempPath setting and
    // writes its header from the device's channels; the file stays open for
    // the readout (tempDatei()). Marks the window as recording.
    bool DateiSpeichernTAVRO();
    const Aufnahmedatei& aufnahmedatei() const { return aufnahmedatei_; }
    const QString& TempPfad() const { return tempPfad_; }
    // Setting it enables the channel settings exactly when no recording runs.
    void setTAVRO_Recording(bool ja);

    // Replaces the comment by the template named in the path field.
    void VorlageLaden();
    // After a readout: loads the template when the options ask for it.
    void vorlageNachAuslesen();
    QLineEdit* vorlagePfad() const { return vorlagePfad_; }
    QPushButton* vorlageAendern() const { return vorlageAendern_; }
    QPushButton* vorlageLaden() const { return vorlageLaden_; }
    QCheckBox* automatisch() const { return automatisch_; }
    QCheckBox* ueberschreiben() const { return ueberschreiben_; }

    // Text export: asks for the file and writes it with the stored options.
    int16_t DateiExportieren();

    // Receives a started recording over the fast link into the temporary
    // file and loads it: -1 when the stream was received and loaded (also
    // after a start time-out), 0 after an abort. The link is read by a
    // receiver thread; events keep running meanwhile.
    int16_t TAVRO_Datenlesen();
    // CPU time of the last readout's reception thread (for measurements).
    std::chrono::nanoseconds empfangsRechenzeit() const { return empfangsRechenzeit_; }

    // Closes without asking (a window whose file could not be read).
    void verwerfen();
    // The activation step.
    void aktivieren() override;

    // Accessors of the data set for other windows (1-based, unchecked).
    int32_t P_Daten_Datensaetze() const { return daten_.Datensaetze; }
    int16_t DatenKanalzahl() const { return daten_.DatenKanalzahl(); }
    double Daten_T(int32_t index) const { return daten_.Zeit[std::size_t(index - 1)]; }
    double Daten_Y(int series, int32_t index) const { return daten_.Werte[std::size_t(series - 1)][std::size_t(index - 1)]; }
    QString DatenEinheit(int16_t kanal) const { return daten_.datenKanaele[std::size_t(kanal - 1)].Einheit; }
    QString DatenMessart(int16_t kanal) const { return daten_.datenKanaele[std::size_t(kanal - 1)].Messart; }
    QString Dezimalpunkt(int16_t kanal) const { return QString::number(daten_.geraeteKanaele[std::size_t(kanal - 1)].Dezimalstellen); }
    QString DezimalFormat(int16_t kanal) const { return daten_.datenKanaele[std::size_t(kanal - 1)].Format; }
    QString DatenAnzeigebereich() const;
    QString DatenKommentar() const { return ohneEndLeerzeichen(daten_.Kommentar); }
    QString MyName() const;
    bool P_DatenDatei() const { return !daten_.Filename.isEmpty(); }
    double LoggerdatenStart() const { return daten_.pDaten_SZ_Startzeit; }
    double LoggerdatenStopp() const { return daten_.Stoppzeit; }
    bool TAVRO_ValidKanal(int16_t kanal) const { return daten_.KanalGueltig[std::size_t(kanal - 1)]; }
    bool LoggerZyklisch() const { return daten_.LoggerZyklisch; }
    int32_t LoggerZykluszeit() const { return daten_.LoggerZykluszeit; }
    const QString& P_LoggerTyp() const { return daten_.P_LoggerTyp; }

    int16_t MyIndex() const { return slot_; }
    int16_t Basisadresse() const { return geraet_.Basisadresse; }
    const QString& Filename() const { return daten_.Filename; }
    Datensatz& datensatz() { return daten_; }
    AdapterGeraet& geraet() { return geraet_; }
    QTableWidget* kanalListe() const { return kanalListe_; }
    EinstellungsSeite* einstellungen() const { return einstellungen_; }
    // Refreshes the state labels; returns the records of a running recording.
    int32_t ZeigeTAVROZustand();
    bool ungespeichert() const;
    QTabWidget* seiten() const { return seiten_; }
    DatenTabelle* tabelle() const { return tabelle_; }
    QPlainTextEdit* kommentarText() const { return kommentar_; }
    QAction* aktion(const QString& name) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void seitenAnlegen();
    void menuesAnlegen();
    void Beschriftungen();
    void setUngespeichert(bool ja);
    void datenZeigen();
    void aufnahmeFeldZeigen();
    // Count, first and last record of the recording panel.
    void aufnahmeFeldSetzen(int32_t n, double erster, double letzter);
    // The panel from the running recording's progress: records, first and last time.
    void aufnahmeFortschrittZeigen();
    void geraetelisteFuellen();
    // Takes the adapter's channel description into a window without data.
    void geraetUebernehmen();
    void adapterVerbinden();
    void echtzeitZeigen(const AdapterGeraet::Echtzeit& e);
    int16_t auslesenAbbrechen(int fehlerNummer);
    // Copies the receiver's progress into the recording state.
    void empfangUebernehmen();
    // The records the receiver handed on since the last look: into the data
    // set, the table and the diagrams.
    void aufnahmeBlockUebernehmen();
    void DiagrammeAnhaengen();
    // Count, first and last time above the table.
    void kopfwerteZeigen(double letzter);
    // What the window shows of a data set it now holds (read or recorded).
    void datensatzZeigen(int32_t ungueltigeZeiten, const QString& quelle);
    void vorlageAendernGeklickt();
    void kurvenAusDiagrammenEntfernen();
    // The archive's word on the file this window saved last.
    void archivZustandZeigen();
    void archivZustandGeaendert(const QString& pfad);
    // The time stamps as the charts share them (made once per data set).
    std::shared_ptr<const tavrochart::plot::ZeitReihe> diagrammZeiten();

    MDI& mdi_;
    int16_t slot_;
    Datensatz daten_;
    AdapterGeraet geraet_;
    AufnahmeZustand zustand_;
    QLabel* zustand1_ = nullptr;
    QLabel* zustand2_ = nullptr;
    QLabel* aufnahmeLabels_[3] = {}; // records, first, last
    bool geschlossen_ = false;
    std::shared_ptr<const tavrochart::plot::ZeitReihe> diagrammZeiten_;
    Anzeigezone diagrammZone_; // the zone diagrammZeiten_ were converted for
    // The records and channels the export dialog chose, for the export it starts.
    struct ExportTeil {
        int32_t start, stop;
        std::vector<int> kanaele;
    };
    std::optional<ExportTeil> exportTeil_;
    // A running recording as it comes: its file's header until the first
    // records, then the window's data set; the curves' growing time stamps.
    Datensatz aufnahmeKopf_;
    QLabel* archivLabel_ = nullptr;
    bool ausArchiv_ = false;
    QString archivQuelle_;
    QString archivPfad_; // the saved file the archive was given
    bool aufnahmeSichtbar_ = false;
    std::shared_ptr<tavrochart::plot::ZeitReihe> aufnahmeZeiten_;
    std::vector<double> aufnahmePuffer_;
    QTimer* aufnahmeTakt_ = nullptr;
    QString tempPfad_;
    Aufnahmedatei aufnahmedatei_;
    std::unique_ptr<AufnahmeEmpfaenger> empfaenger_;
    bool verbindungVerloren_ = false;
    // After a lost line: the adapter (address, identity) whose return is
    // watched, and the watch.
    int16_t wiederkehrAdresse_ = 0;
    int32_t wiederkehrId_ = 0;
    QTimer* wiederkehr_ = nullptr;
    std::chrono::nanoseconds empfangsRechenzeit_ {0};
    QMdiSubWindow* unterfenster_ = nullptr;
    QLabel* typLabel_ = nullptr;
    QTabWidget* seiten_ = nullptr;
    QTableWidget* kanalListe_ = nullptr;
    QLabel* anzahlWert_ = nullptr;
    QLabel* ersterWert_ = nullptr;
    QLabel* letzterWert_ = nullptr;
    QList<QLabel*> beschriftungen_;
    DatenTabelle* tabelle_ = nullptr;
    EinstellungsSeite* einstellungen_ = nullptr;
    QPlainTextEdit* kommentar_ = nullptr;
    QLineEdit* vorlagePfad_ = nullptr;
    QPushButton* vorlageAendern_ = nullptr;
    QPushButton* vorlageLaden_ = nullptr;
    QCheckBox* automatisch_ = nullptr;
    QCheckBox* ueberschreiben_ = nullptr;
    QGroupBox* vorlageRahmen_ = nullptr;
    QList<QMenu*> menues_;
    QAction* letzte_[5] = {};
};

} // namespace ardanis
