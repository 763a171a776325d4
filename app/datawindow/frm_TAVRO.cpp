/*
 * Runs one data window of the MDI area. It holds a data set read from a file, from the archive or
 * from a recording's leftover file, or one that belongs to an adapter at a nonzero base address.
 * The set is shown on four pages: device channels with the recording panel, the data table, the
 * comment, and the adapter's channel settings. Each way a set arrives or is saved ends in
 * refreshing labels, menus and the MDI toolbar through aktivieren and CheckMenues, and the unsaved
 * flag lives in the MDI tables under the window's slot. Closing goes through schliessen, also from
 * the frame's close button via the event filter, and ends in verwerfen.
 */
#include "frm_TAVRO.h"

#include "Anzeigezone.h"
#include "Aufnahmedatei.h"
#include "Sonderwert.h"
#include "frm_Print.h"
#include "KindMenues.h"

#include "Anbindungen.h"
#include "Archivanbindung.h"
#include "ArchivVerbindung.h"
#include "Ausgabedatei.h"
#include "AufnahmeEmpfaenger.h"
#include "CodePage.h"
#include "Datum.h"
#include "DatenTabelle.h"
#include "EinstellungsSeite.h"
#include "Einstellungen.h"
#include "Fortschritt.h"
#include "Global.h"
#include "HdfExport.h"
#include "KOMNET_Deklarationen.h"
#include "TAVRO_Deklarationen.h"
#include "LaufzeitFehler.h"
#include "LinkFormat.h"
#include "MDI.h"
#include "Pfade.h"
#include "Prompts.h"
#include "Sprache.h"
#include "TabellenText.h"
#include "Kommentarvorlage.h"
#include "TextExport.h"
#include "UmdDatei.h"
#include "frm_ConfigExport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

namespace ardanis {

// Collects the callbacks the UMD reader and writer take: unit, measurement-kind and type texts in
// the current language, the language's code page, and a progress callback that sets the shared
// progress display and then calls its ereignisse step.
UmdOptionen leseOptionen()
{
    UmdOptionen o;
    o.codePage = codePageFuer(SprachOffset);
    o.einheitName = [](int32_t c) { return EinheitText(c); };
    o.messartName = [](int32_t c) { return MessartText(c); };
    o.typName = [](int32_t id) { return TypText(id); };
    o.fortschritt = [](int p) {
        fortschritt().setWert(p);
        fortschritt().ereignisse();
    };
    return o;
}

// The window adds itself to the MDI area here; the subwindow deletes it on close, and the event
// filter installed on it sends the frame's close requests through schliessen.
frm_TAVRO::frm_TAVRO(MDI& mdi, int16_t slot, const QString& datei, int16_t basisadresse)
    : mdi_(mdi), slot_(slot)
{
    setObjectName(QStringLiteral("frm_TAVRO"));
    daten_.Filename = datei;
    daten_.Basisadresse = basisadresse;
    // Both the set and the adapter object carry the base address; a nonzero value makes this an
    // adapter window in every later check.
    geraet_.Basisadresse = basisadresse;
    seitenAnlegen();
    menuesAnlegen();
    unterfenster_ = mdi.mdiBereich()->addSubWindow(this);
    unterfenster_->setAttribute(Qt::WA_DeleteOnClose);
    unterfenster_->installEventFilter(this);
    unterfenster_->setWindowIcon(QApplication::windowIcon());

    unterfenster_->resize(720, 480);
}

void frm_TAVRO::laden()
{
    // Both the normal path and the catch block below reset the flag before anything else runs.
    DatenFensterLaedt = WAHR;
    try {
        setUngespeichert(false);
        KommentarOptionenLesen();
        Beschriftungen();
        // The adapter settings page (index 3) is shown only for an adapter window.
        seiten_->setTabVisible(3, geraet_.Basisadresse != 0);
        if (geraet_.Basisadresse != 0)
            adapterVerbinden();
        daten_.Zyklisch = true;
        mdi_.LetzteDateienAnzeigen();
    } catch (...) {
        // A window that could not load goes again; the polling timer must
        // not stay off, and the caller reports the error.
        DatenFensterLaedt = FALSCH;
        verwerfen();
        throw;
    }
    DatenFensterLaedt = FALSCH;
    // Only a window that loaded takes over the toolbar and menus.
    aktivieren();
}

// Connects in three steps with progress at 33, 66 and 100: set the adapter's clock, read its
// channel count, identify it. A clock error is only warned about. ende() runs before each error
// message, so the progress display and wait cursor are gone while the message shows.
void frm_TAVRO::adapterVerbinden()
{
    Fortschritt& f = fortschritt();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    f.starten(LadeText(20) + QStringLiteral(": ") + LadeText(2) + u' ' + QString::number(geraet_.Basisadresse));
    const QString titel = unterfenster_->windowTitle() + QStringLiteral(", KRV_laden");
    const auto ende = [&] {
        f.beenden();
        QApplication::restoreOverrideCursor();
    };
    if (const int16_t r = geraet_.Clocksetzen(); r < 0)
        meldungZeigen(FehlerText(r), unterfenster_->windowTitle(), Symbol::Warnung, this);
    const int16_t r = geraet_.kanalzahlLesen();
    f.setWert(33);
    // Only these two codes stop here; any other result goes on to identification.
    if (r == -22 || r == -23) {
        ende();
        meldungZeigen(FehlerText(r), titel, Symbol::Fehler, this);
        return;
    }
    f.setWert(66);
    const AdapterGeraet::Fehler fehler = geraet_.Identifizieren();
    // A non-empty step name marks the failed identification step, and it is appended to the window
    // title in the message.
    if (!fehler.schritt.isEmpty()) {
        ende();
        meldungZeigen(FehlerText(fehler.ergebnis), unterfenster_->windowTitle() + fehler.schritt, Symbol::Information, this);
        return;
    }
    typLabel_->setText(geraet_.typText());
    // The channels are taken over before the live values, which fill column 2 of the rows
    // geraetelisteFuellen creates.
    geraetUebernehmen();
    echtzeitZeigen(geraet_.EchtzeitLesen(FehlerPrefix));
    einstellungen_->anzeigen();
    f.setWert(100);
    ZeigeTAVROZustand();
    setUngespeichert(false);
    ende();
}

void frm_TAVRO::geraetUebernehmen()
{
    // Data read out earlier keep the description they were recorded with.
    if (daten_.Datensaetze > 0)
        return;
    // Copies the adapter's channel description into the empty set and rebuilds the channel list;
    // this also runs whenever the settings page reports an identification.
    daten_.geraeteKanaele = geraet_.kanaele;
    daten_.LoggerTypCode = geraet_.LoggerTypCode;
    daten_.P_LoggerTyp = geraet_.P_LoggerTyp;
    geraetelisteFuellen();
}

// Fills column 2 of the channel list with one text per row; texts beyond the row count are
// dropped, rows without a text keep their old value, and missing items are created on first use.
void frm_TAVRO::echtzeitZeigen(const AdapterGeraet::Echtzeit& e)
{
    kanalListe_->setColumnHidden(2, false);
    for (int i = 0; i < e.texte.size() && i < kanalListe_->rowCount(); ++i) {
        if (QTableWidgetItem* z = kanalListe_->item(i, 2))
            z->setText(e.texte[i]);
        else
            kanalListe_->setItem(i, 2, new QTableWidgetItem(e.texte[i]));
    }
    kanalListe_->resizeColumnToContents(2);
}

// Refreshes the recording state from the receiver and takes decimals and unit from the first
// device channel before the status texts are built; CR LF in the condition text become LF for the
// label. Returns the record count the recording state reports.
int32_t frm_TAVRO::ZeigeTAVROZustand()
{
    empfangUebernehmen();
    if (!geraet_.kanaele.empty()) {
        zustand_.dezimalstellen = geraet_.kanaele.front().Dezimalstellen;
        zustand_.einheit = geraet_.kanaele.front().Einheit;
    }
    const ZustandsTexte t = zustandsTexte(zustand_, datumAusDateTime(QDateTime::currentDateTime()));
    zustand1_->setText(t.zustand);
    zustand2_->setText(QString(t.bedingung).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return zustand_.Info_Datensaetze;
}

void frm_TAVRO::setTAVRO_Recording(bool ja)
{
    // The settings page is told before the menus, and CheckMenues is skipped once verwerfen has
    // run, because by then the toolbar is no longer this window's.
    zustand_.TAVRO_Recording = ja;
    einstellungen_->setAufnahme(ja);
    // Start and stop buttons follow at once, not only at the next tick.
    if (!geschlossen_)
        CheckMenues();
}

void frm_TAVRO::LoggerStore()
{
    // Only an adapter window stores; a negative result is a warning and the window stays.
    if (geraet_.Basisadresse == 0)
        return;
    if (const int16_t r = geraet_.LoggerStore(); r < 0)
        meldungZeigen(FehlerText(r), unterfenster_->windowTitle(), Symbol::Warnung, this);
}

frm_TAVRO::~frm_TAVRO()
{
    // A file still open (the program ends mid-recording) stays for recovery.
    aufnahmedateiSchliessen(aufnahmedatei_, false);
}

// Looks an action up by object name among the menus menuesAnlegen created.
QAction* frm_TAVRO::aktion(const QString& name) const
{
    return KindMenues::aktion(menues_, name);
}

// Builds the header (type and archive labels) and the four tab pages. Caption labels go into
// beschriftungen_ in a fixed order: 0 the measurements caption, 1 to 3 the recording panel rows, 4
// to 6 the data page captions; Beschriftungen() fills them by these indices.
void frm_TAVRO::seitenAnlegen()
{
    auto* layout = new QVBoxLayout(this);
    typLabel_ = new QLabel(this);
    typLabel_->setObjectName(QStringLiteral("lbl_LoggerTyp"));
    archivLabel_ = new QLabel(this);
    archivLabel_->setObjectName(QStringLiteral("lbl_Archiv"));
    auto* kopf = new QHBoxLayout;
    kopf->addWidget(typLabel_, 1);
    kopf->addWidget(archivLabel_);
    layout->addLayout(kopf);
    seiten_ = new QTabWidget(this);
    seiten_->setObjectName(QStringLiteral("tab_Seiten"));
    layout->addWidget(seiten_);

    // Page 0: device channels and the recording panel.
    auto* geraet = new QWidget;
    auto* g = new QVBoxLayout(geraet);
    auto* messungen = new QLabel;
    beschriftungen_ << messungen;
    g->addWidget(messungen);
    // Three columns: channel number, measurement kind, and the live value, which stays hidden
    // until echtzeitZeigen first fills it.
    kanalListe_ = new QTableWidget(0, 3);
    kanalListe_->setObjectName(QStringLiteral("grd_Messungen"));
    kanalListe_->horizontalHeader()->hide();
    kanalListe_->verticalHeader()->hide();
    kanalListe_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kanalListe_->setColumnHidden(2, true);
    g->addWidget(kanalListe_);
    auto* aufnahme = new QGroupBox;
    aufnahme->setObjectName(QStringLiteral("frm_Aufnahme"));
    auto* a = new QVBoxLayout(aufnahme);
    zustand1_ = new QLabel;
    zustand1_->setObjectName(QStringLiteral("lbl_Zustand1"));
    zustand2_ = new QLabel;
    zustand2_->setObjectName(QStringLiteral("lbl_Zustand2"));
    a->addWidget(zustand1_);
    a->addWidget(zustand2_);
    auto* zahlen = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        auto* titel = new QLabel;
        beschriftungen_ << titel;
        aufnahmeLabels_[i] = new QLabel;
        aufnahmeLabels_[i]->setObjectName(QStringLiteral("lbl_Aufnahme%1").arg(i));
        zahlen->addWidget(titel, i, 0);
        zahlen->addWidget(aufnahmeLabels_[i], i, 1);
    }
    a->addLayout(zahlen);
    g->addWidget(aufnahme);
    g->addStretch();
    seiten_->addTab(geraet, QString());

    // Page 1: the data table with its labels.
    auto* datenSeite = new QWidget;
    auto* d = new QGridLayout(datenSeite);
    // Room between a value and the next caption ("... 12:00:00   last").
    d->setHorizontalSpacing(18);
    // Captions go to the even columns 0, 2 and 4, and the values to the odd columns 1, 3 and 5,
    // giving count, first time and last time in one row.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel;
        beschriftungen_ << l;
        d->addWidget(l, 0, 2 * i);
    }
    anzahlWert_ = new QLabel;
    ersterWert_ = new QLabel;
    letzterWert_ = new QLabel;
    anzahlWert_->setObjectName(QStringLiteral("lbl_Datensaetze"));
    ersterWert_->setObjectName(QStringLiteral("lbl_Erster"));
    letzterWert_->setObjectName(QStringLiteral("lbl_Letzter"));
    d->addWidget(anzahlWert_, 0, 1);
    d->addWidget(ersterWert_, 0, 3);
    d->addWidget(letzterWert_, 0, 5);
    tabelle_ = new DatenTabelle;
    tabelle_->setSonderText([](double v) { return WertText(v); });
    d->addWidget(tabelle_, 1, 0, 1, 6);
    d->setRowStretch(1, 1);
    seiten_->addTab(datenSeite, QString());
    // An edit in the table marks the window unsaved and updates Save at once.
    connect(tabelle_, &DatenTabelle::bearbeitet, this, [this] {
        setUngespeichert(true);
        CheckMenues();
    });
    // A key in the table makes this window the active one again for the toolbar and menus.
    connect(tabelle_, &DatenTabelle::tasteGedrueckt, this, &frm_TAVRO::aktivieren);

    // Page 2: comment template and comment.
    auto* kommentarSeite = new QWidget;
    auto* k = new QVBoxLayout(kommentarSeite);
    vorlageRahmen_ = new QGroupBox;
    auto* v = new QGridLayout(vorlageRahmen_);
    vorlagePfad_ = new QLineEdit;
    vorlagePfad_->setObjectName(QStringLiteral("txb_StandardKommentar"));
    vorlageAendern_ = new QPushButton;
    vorlageAendern_->setObjectName(QStringLiteral("btn_StandardKommentarChange"));
    vorlageLaden_ = new QPushButton;
    vorlageLaden_->setObjectName(QStringLiteral("btn_StandardKommentarLoad"));
    automatisch_ = new QCheckBox;
    automatisch_->setObjectName(QStringLiteral("chk_StandardKommentar"));
    ueberschreiben_ = new QCheckBox;
    ueberschreiben_->setObjectName(QStringLiteral("chk_Ueberschreiben"));
    v->addWidget(vorlagePfad_, 0, 0);
    v->addWidget(vorlageAendern_, 0, 1);
    v->addWidget(vorlageLaden_, 0, 2);
    v->addWidget(automatisch_, 1, 0);
    v->addWidget(ueberschreiben_, 2, 0);
    k->addWidget(vorlageRahmen_);
    // Enter in the path field takes the typed path as the template and stores it without loading
    // it.
    connect(vorlagePfad_, &QLineEdit::returnPressed, this, [this] {
        KommentarVorlage = vorlagePfad_->text();
        KommentarOptionenSpeichern();
    });
    connect(vorlageAendern_, &QPushButton::clicked, this, &frm_TAVRO::vorlageAendernGeklickt);
    connect(vorlageLaden_, &QPushButton::clicked, this, &frm_TAVRO::VorlageLaden);
    // The overwrite option is visible only while automatic loading is on and its own box is not
    // hidden, that is only in a window without a file name.
    connect(automatisch_, &QCheckBox::clicked, this, [this](bool an) {
        KommentarAutomatisch = an;
        ueberschreiben_->setVisible(an && !automatisch_->isHidden());
        KommentarOptionenSpeichern();
    });
    connect(ueberschreiben_, &QCheckBox::clicked, this, [](bool an) {
        KommentarUeberschreiben = an;
        KommentarOptionenSpeichern();
    });
    kommentar_ = new QPlainTextEdit;
    kommentar_->setObjectName(QStringLiteral("txb_Kommentar"));
    kommentar_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    kommentar_->setLineWrapMode(QPlainTextEdit::NoWrap);
    k->addWidget(kommentar_);
    connect(kommentar_, &QPlainTextEdit::textChanged, this, [this] {
        // The editor works with LF; files written on other systems use
        // CR LF, which an edited comment keeps (also a new one).
        QString text = kommentar_->toPlainText();
        // Example: with a comment that is empty or already holds CR LF, the typed "a\nb" is stored
        // as "a\r\nb"; a comment whose lines end in bare LF keeps LF.
        if (daten_.Kommentar.isEmpty() || daten_.Kommentar.contains(QStringLiteral("\r\n")))
            text.replace(u'\n', QStringLiteral("\r\n"));
        // An edit that leaves the stored text as it was does not mark the window unsaved.
        if (text == daten_.Kommentar)
            return;
        daten_.Kommentar = text;
        setUngespeichert(true);
        CheckMenues();
    });
    seiten_->addTab(kommentarSeite, QString());

    // Page 3: channel settings of an adapter.
    einstellungen_ = new EinstellungsSeite(geraet_, [this] { return unterfenster_->windowTitle(); });
    connect(einstellungen_, &EinstellungsSeite::identifiziert, this, &frm_TAVRO::geraetUebernehmen);
    seiten_->addTab(einstellungen_, QString());
}

// Creates the File, Instrument and Diagram menus, and k.gemeinsame adds the entries shared with
// the MDI window. Most file and instrument entries do nothing while a readout runs
// (AusleseLaeuft).
void frm_TAVRO::menuesAnlegen()
{
    KindMenues k(*this, menues_);
    const auto menu = [&k](const char* name) { return k.menu(name); };
    const auto eintrag = [&k](QMenu* m, const char* name, std::function<void()> aktion) { return k.eintrag(m, name, std::move(aktion)); };
    QMenu* datei = menu("mnu_Datei");
    eintrag(datei, "mnu_DOeffnen", [this] { mdi_.dateiOeffnenDialog(); })->setShortcut(QKeySequence::Open);
    QAction* ausArchiv = eintrag(datei, "mnu_DArchiv", [this] { mdi_.archivOeffnen(); });
    ausArchiv->setText(LadeText(112));
    ausArchiv->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    eintrag(datei, "mnu_DSpeichern", [this] { mnu_DSpeichern_Click(); })->setShortcut(QKeySequence::Save);
    eintrag(datei, "mnu_DSpeichernUnter", [this] {
        if (!AusleseLaeuft)
            DateiSpeichernUnter();
    })->setShortcut(QKeySequence::SaveAs);
    eintrag(datei, "mnu_DSchliessen", [this] {
        if (!AusleseLaeuft)
            schliessen();
    })->setShortcuts(QKeySequence::Close);
    datei->addSeparator();
    eintrag(datei, "mnu_DDrucken", [this] { mnu_DDrucken_Click(); })->setShortcut(QKeySequence::Print);
    eintrag(datei, "mnu_DExport", [this] {
        if (AusleseLaeuft)
            return;
        // The dialog runs its own event loop, in which this window can be closed and deleted; the
        // guarded pointer is checked before any member is used again.
        QPointer<frm_TAVRO> selbst(this);
        frm_ConfigExport dlg(unterfenster_->windowTitle() + QStringLiteral(": ") + LadeText(5), this, &daten_);
        prompts().dialog(dlg);
        if (!selbst || !DialogOk)
            return;
        // The narrowing lives only for this one export and is cleared right after it, so it never
        // carries over to a later one.
        exportTeil_.reset();
        if (!dlg.ganz())
            exportTeil_ = ExportTeil {dlg.start(), dlg.stop(), dlg.kanaele()};
        DateiExportieren();
        exportTeil_.reset();
    });
    // The separator before the recent-file entries stays hidden until letzteDateienZeigen gets at
    // least one path.
    letzte_[0] = datei->addSeparator();
    letzte_[0]->setVisible(false);
    for (int i = 1; i <= 4; ++i)
        letzte_[i] = mdi_.letzteDateiEintrag(datei, i);
    datei->addSeparator();
    eintrag(datei, "mnu_DEnde", [this] {
        if (!AusleseLaeuft)
            mdi_.close();
    });

    QMenu* geraet = menu("mnu_Messgeraet");
    eintrag(geraet, "mnu_MOeffnen", [this] { mdi_.verbinden(); });
    eintrag(geraet, "mnu_MStore", [this] {
        if (!AusleseLaeuft)
            LoggerStore();
    });
    eintrag(geraet, "mnu_MStart", [] {
        if (!AusleseLaeuft && anbindungen().aufnahmeDialog)
            anbindungen().aufnahmeDialog();
    });
    eintrag(geraet, "mnu_MStop", [] {
        if (anbindungen().stoppDialog)
            anbindungen().stoppDialog();
    });

    QMenu* diagramm = menu("mnu_Diagramm");
    // Also while a recording runs: its records are shown as they come.
    eintrag(diagramm, "mnu_DNeuesDiagramm", [] {
        if (anbindungen().datenquellenDialog)
            anbindungen().datenquellenDialog(true);
    });

    k.gemeinsame(mdi_);
}

QString frm_TAVRO::MyName() const
{
    return unterfenster_->windowTitle();
}

// Uses the first device channel's limits with up to 15 significant digits and no group separator;
// for example 0 and 1000 with unit mbar give ": 0 ... 1000 mbar" after the caption. Without
// channels only the caption and colon remain.
QString frm_TAVRO::DatenAnzeigebereich() const
{
    if (daten_.geraeteKanaele.empty() || daten_.datenKanaele.empty())
        return LadeText(951) + QStringLiteral(": ");
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator); // the shortest general form
    const GeraeteKanal& g = daten_.geraeteKanaele.front();
    return LadeText(951) + QStringLiteral(": ") + l.toString(g.AnzeigeMin, 'g', 15) + QStringLiteral(" ... ")
         + l.toString(g.AnzeigeMax, 'g', 15) + u' ' + daten_.datenKanaele.front().Einheit;
}

void frm_TAVRO::Beschriftungen()
{
    const struct {
        const char* name;
        int text;
    } texte[] = {
        {"mnu_DOeffnen", 102}, {"mnu_DSpeichern", 103}, {"mnu_DSpeichernUnter", 104}, {"mnu_DSchliessen", 105},
        {"mnu_DDrucken", 107}, {"mnu_DExport", 109}, {"mnu_DEnde", 106}, {"mnu_MOeffnen", 161},
        {"mnu_MStore", 165}, {"mnu_MStart", 163}, {"mnu_MStop", 164}, {"mnu_DNeuesDiagramm", 181},
        {"mnu_KSchnittstelle", 151}, {"mnu_KTemp", 152}, {"mnu_KSprache", 153}, {"mnu_AAnordnenV", 171},
        {"mnu_AAnordnenH", 172}, {"mnu_AAnordnenC", 173}, {"mnu_AAnordnenI", 174}, {"mnu_InfoAnzeigen", 199},
    };
    // Named actions this window lacks are skipped; menu titles are set by position, so the titel
    // order follows the order in which menues_ was filled.
    for (const auto& t : texte)
        if (QAction* a = aktion(QString::fromLatin1(t.name)))
            a->setText(LadeText(t.text));
    const int titel[] = {100, 160, 180, 150, 170, 199};
    for (int i = 0; i < menues_.size(); ++i)
        menues_[i]->setTitle(LadeText(titel[i]));
    const int seiten[] = {933, 931, 932, 935};
    for (int i = 0; i < 4; ++i)
        seiten_->setTabText(i, LadeText(seiten[i]));
    // Indices follow the order seitenAnlegen added the labels: 1 to 3 and 4 to 6 get the same
    // three texts.
    beschriftungen_[0]->setText(LadeText(900));
    beschriftungen_[1]->setText(LadeText(907));
    beschriftungen_[2]->setText(LadeText(904));
    beschriftungen_[3]->setText(LadeText(905));
    beschriftungen_[4]->setText(LadeText(907));
    beschriftungen_[5]->setText(LadeText(904));
    beschriftungen_[6]->setText(LadeText(905));
    if (auto* rahmen = findChild<QGroupBox*>(QStringLiteral("frm_Aufnahme")))
        rahmen->setTitle(LadeText(939));
    einstellungen_->Beschriftungen();
    vorlageRahmen_->setTitle(LadeText(604));
    vorlageAendern_->setText(LadeText(612));
    vorlageLaden_->setText(LadeText(608));
    automatisch_->setText(LadeText(605));
    automatisch_->setToolTip(LadeText(606));
    ueberschreiben_->setText(LadeText(607));
    vorlagePfad_->setText(KommentarVorlage);
    // The options are offered only in a window without a file name.
    const bool optionen = daten_.Filename.isEmpty();
    automatisch_->setVisible(optionen);
    automatisch_->setChecked(KommentarAutomatisch);
    ueberschreiben_->setChecked(KommentarUeberschreiben);
    ueberschreiben_->setVisible(optionen && KommentarAutomatisch);
    // An adapter window gets its comment with the readout.
    vorlageLaden_->setVisible(geraet_.Basisadresse == 0);
    // In an adapter window the comment editor stays hidden until the set holds records.
    kommentar_->setVisible(geraet_.Basisadresse == 0 || daten_.Datensaetze > 0);
}

bool frm_TAVRO::ungespeichert() const
{
    const auto& t = mdi_.tabellen();
    // A slot outside the table reads as saved, and setUngespeichert ignores it.
    return std::size_t(slot_) < t.DatenFensterStatus.size() && t.DatenFensterStatus[std::size_t(slot_)].Ungespeichert;
}

void frm_TAVRO::setUngespeichert(bool ja)
{
    auto& t = mdi_.tabellen();
    if (std::size_t(slot_) < t.DatenFensterStatus.size())
        t.DatenFensterStatus[std::size_t(slot_)].Ungespeichert = flag(ja);
}

void frm_TAVRO::letzteDateienZeigen(const QStringList& pfade)
{
    // Up to four entries; those beyond the given paths get an empty path.
    letzte_[0]->setVisible(!pfade.isEmpty());
    for (int k = 1; k <= 4; ++k)
        MDI::letzteDateiSetzen(letzte_[k], pfade.value(k - 1));
}

void frm_TAVRO::setSchnittstellenMenue(bool aktiv)
{
    if (QAction* a = aktion(QStringLiteral("mnu_KSchnittstelle")))
        a->setEnabled(aktiv);
}

void frm_TAVRO::CheckMenues()
{
    const int32_t N = daten_.Datensaetze;
    // Save needs unsaved changes and at least one record; Save As is also open for an empty set
    // when the window has no adapter.
    const bool speichern = ungespeichert() && N > 0;
    aktion(QStringLiteral("mnu_DSpeichern"))->setEnabled(speichern);
    mdi_.toolbarKnopf(2)->setEnabled(speichern);
    aktion(QStringLiteral("mnu_DDrucken"))->setEnabled(N > 0);
    aktion(QStringLiteral("mnu_DExport"))->setEnabled(N > 0);
    aktion(QStringLiteral("mnu_DSpeichernUnter"))->setEnabled(N > 0 || geraet_.Basisadresse == 0);
    mdi_.CheckMDIMenues();
    // These entries mirror toolbar buttons 12, 6, 7 and 8, so they are read only after
    // CheckMDIMenues has updated them.
    aktion(QStringLiteral("mnu_DNeuesDiagramm"))->setEnabled(mdi_.toolbarKnopf(12)->isEnabled());
    aktion(QStringLiteral("mnu_MStore"))->setVisible(mdi_.toolbarKnopf(6)->isVisible());
    aktion(QStringLiteral("mnu_MStart"))->setEnabled(mdi_.toolbarKnopf(7)->isEnabled());
    aktion(QStringLiteral("mnu_MStop"))->setEnabled(mdi_.toolbarKnopf(8)->isEnabled());
}

void frm_TAVRO::aktivieren()
{
    // An adapter window (positive base address) becomes the MDI's active adapter slot; any other
    // window turns the adapter buttons off.
    if (geraet_.Basisadresse <= 0)
        mdi_.KRVButtonsAus();
    else
        mdi_.KRV_Aktiv = slot_;
    mdi_.toolbarKnopf(3)->setEnabled(daten_.Datensaetze > 0);
    CheckMenues();
    mdi_.CheckSchnittstelle();
}

int16_t frm_TAVRO::LeseEchtzeit()
{
    // A window without an adapter has no live values and only refreshes the status.
    if (geraet_.Basisadresse == 0) {
        ZeigeTAVROZustand();
        return WAHR;
    }
    // Returns FALSCH only when the connection is lost; every other path returns WAHR.
    if (zustand_.TAVRO_Recording) {
        // While the recording streams the values come from its records.
        empfangUebernehmen();
        const int32_t n = zustand_.Info_Datensaetze;
        aufnahmeFortschrittZeigen();
        AdapterGeraet::Echtzeit e;
        // At most four channels show live values from the recording state. A stale state shows the
        // missing-value text for every channel; a missing value while records already exist shows
        // "---"; other special values show their own text.
        for (std::size_t i = 0; i < geraet_.kanaele.size() && i < 4; ++i) {
            const double v = zustand_.werteVeraltet ? kFehlwert : zustand_.Echtzeitwerte[i];
            if (!istSonderwert(v))
                e.texte << geraeteFormat(v, geraet_.kanaele[i].Dezimalstellen) + u' ' + geraet_.kanaele[i].Einheit;
            else if (v == kFehlwert && n > 0 && !zustand_.werteVeraltet)
                e.texte << QStringLiteral("---");
            else
                e.texte << WertText(v);
        }
        echtzeitZeigen(e);
        ZeigeTAVROZustand();
        return WAHR;
    }
    if (verbindungVerloren_) {
        // Reported with the end of the readout: the window closes without
        // saying it again, and shows no value as current meanwhile.
        AdapterGeraet::Echtzeit e;
        for (std::size_t i = 0; i < geraet_.kanaele.size(); ++i)
            e.texte << WertText(kFehlwert);
        echtzeitZeigen(e);
        ZeigeTAVROZustand();
        return FALSCH;
    }
    int16_t ergebnis = WAHR;
    // No adapter read while a readout runs, but the status is still refreshed.
    if (!AusleseLaeuft) {
        const AdapterGeraet::Echtzeit e = geraet_.EchtzeitLesen(FehlerPrefix);
        if (e.verloren != 0) {
            // Said once: the main window's timer closes this window next.
            meldungZeigen(LadeText(703), unterfenster_->windowTitle() + QStringLiteral(" ZM1 ") + QString::number(e.verloren),
                    Symbol::Information, this);
            ergebnis = FALSCH;
        } else {
            echtzeitZeigen(e);
        }
    }
    ZeigeTAVROZustand();
    return ergebnis;
}

void frm_TAVRO::setTAVRO_AusgabeSignal(int16_t signal)
{
    zustand_.TAVRO_AusgabeSignal = signal;
    // The valid-data signal reaches the set only when its cycle time is below 5; otherwise the set
    // gets 0.
    daten_.TAVRO_ValidData = daten_.pDaten_Zykluszeit < 5 ? signal : 0;
}

void frm_TAVRO::geraetelisteFuellen()
{
    kanalListe_->setRowCount(int(daten_.geraeteKanaele.size()));
    for (std::size_t i = 0; i < daten_.geraeteKanaele.size(); ++i) {
        kanalListe_->setItem(int(i), 0, new QTableWidgetItem(QString::number(i + 1)));
        kanalListe_->setItem(int(i), 1, new QTableWidgetItem(daten_.geraeteKanaele[i].Messart));
    }
    kanalListe_->resizeColumnsToContents();
}

void frm_TAVRO::aufnahmeFeldZeigen()
{
    // While no recording runs, the recording panel of the Instrument page
    // shows the window's data set.
    if (daten_.Datensaetze <= 0) {
        for (QLabel* l : aufnahmeLabels_)
            l->clear();
        return;
    }
    aufnahmeFeldSetzen(daten_.Datensaetze, daten_.pDaten_SZ_Startzeit, daten_.Stoppzeit);
}

void frm_TAVRO::aufnahmeFortschrittZeigen()
{
    const int32_t n = zustand_.Info_Datensaetze;
    if (n > 0) {
        const double start = zustand_.pDaten_SZ_Startzeit;
        // The last time is derived from the count in days: start + n × cycle / 86400 /
        // 10^FileTimebase. Example: 120 records, cycle 50 and FileTimebase 1 give 120 × 50 / 10 =
        // 600 s, about 0.00694 days after the start.
        aufnahmeFeldSetzen(n, start, start + n * double(zustand_.pDaten_Zykluszeit) / 86400.0 / std::pow(10.0, zustand_.FileTimebase));
    } else {
        // Before the first record only the count 0 is shown, with placeholders for both times.
        aufnahmeLabels_[0]->setText(QStringLiteral("0"));
        aufnahmeLabels_[1]->setText(QStringLiteral("---"));
        aufnahmeLabels_[2]->setText(QStringLiteral("---"));
    }
}

void frm_TAVRO::aufnahmeFeldSetzen(int32_t n, double erster, double letzter)
{
    const QLocale l = QLocale::system();
    // The adapter's times, on the display zone's clock as those of the table.
    const Anzeigeuhr uhr(UtcUhr::jeDatum());
    aufnahmeLabels_[0]->setText(QString::number(n));
    aufnahmeLabels_[1]->setText(datumZeitText(uhr(erster), l));
    aufnahmeLabels_[2]->setText(datumZeitText(uhr(letzter), l));
}

// The first time always comes from the set's start time; the caller passes the last one.
void frm_TAVRO::kopfwerteZeigen(double letzter)
{
    const QLocale l = QLocale::system();
    anzahlWert_->setText(QString::number(daten_.Datensaetze));
    const Anzeigeuhr uhr = Anzeigeuhr::fuer(daten_, false);
    const auto zeit = [&](double t) {
        t = uhr(t);
        return datumText(t, l) + QStringLiteral(", ") + zeitText(t, l);
    };
    ersterWert_->setText(zeit(daten_.pDaten_SZ_Startzeit));
    letzterWert_->setText(zeit(letzter));
}

void frm_TAVRO::zeitzoneGeaendert()
{
    tabelle_->TabelleFuellen();
    // The header, panel and curves are redone only for a set with records whose times do not come
    // from a running recording (aufnahmeZeiten_ unset).
    if (daten_.Datensaetze > 0 && !aufnahmeZeiten_) {
        kopfwerteZeigen(daten_.Stoppzeit);
        aufnahmeFeldZeigen();
        // The curves of this window take their times anew. (A running
        // recording's curves keep theirs until it ends and they are rebuilt.)
        diagrammZeiten_.reset();
        DiagrammeAktualisieren();
    }
}

void frm_TAVRO::datenZeigen()
{
    kopfwerteZeigen(daten_.Stoppzeit);
    aufnahmeFeldZeigen();
    kommentar_->show();
    {
        // The comment is set with signals blocked, so loading does not count as an edit.
        const QSignalBlocker stumm(kommentar_);
        kommentar_->setPlainText(daten_.Kommentar);
    }
    tabelle_->setDatensatz(&daten_);
    tabelle_->TabelleAufbauen();
}

// Reads a UMD file into a fresh set and replaces the window's set only on success, so a refused
// file leaves the shown data as they were. The Aufraeumen guard ends the progress and restores the
// cursor on every return, also when LaufzeitFehler is thrown.
bool frm_TAVRO::DateiLesen(const QString& pfad)
{
    Fortschritt& f = fortschritt();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    f.starten(LadeText(30) + QStringLiteral(": ") + pfad);
    struct Aufraeumen {
        ~Aufraeumen()
        {
            fortschritt().beenden();
            QApplication::restoreOverrideCursor();
        }
    } aufraeumen;

    if (!QFile::exists(pfad)) {
        meldungZeigen(fehlerMeldung(fehler::DateiNichtGefunden), LadeText(21), Symbol::Fehler, this);
        return false;
    }
    Datensatz neu;
    // Data read out of an adapter have no file until they are saved.
    neu.Filename = geraet_.Basisadresse != 0 ? QString() : pfad;
    neu.Basisadresse = geraet_.Basisadresse;
    neu.FileTimebase = daten_.FileTimebase;
    const UmdLesen e = umdLesen(pfad, neu, leseOptionen());
    if (e.ergebnis == UmdLesen::Ergebnis::Unbekannt) {
        // For an unknown format only the time base of the attempt is kept before the warning.
        daten_.FileTimebase = neu.FileTimebase;
        meldungZeigen(LadeText(724), LadeText(9), Symbol::Warnung, this);
        return false;
    }
    // A read error goes to the caller as LaufzeitFehler.
    if (e.ergebnis == UmdLesen::Ergebnis::Fehler)
        throw LaufzeitFehler(e.fehler);
    daten_ = std::move(neu);
    datensatzZeigen(e.ungueltigeZeiten, pfad);
    return true;
}

// The common end of every way a set arrives: type label, channel list, a note for an empty set or
// for invalid time stamps, then the table on page 1, saved state and activation.
void frm_TAVRO::datensatzZeigen(int32_t ungueltigeZeiten, const QString& quelle)
{
    // The old time stamps stay with the curves that use them, not here.
    diagrammZeiten_.reset();
    // An adapter window keeps naming its adapter with its program version.
    if (geraet_.Basisadresse != 0)
        typLabel_->setText(geraet_.typText());
    else
        typLabel_->setText(daten_.P_LoggerTyp + QStringLiteral(" #") + seriennummerText(daten_.LoggerTypCode));
    geraetelisteFuellen();
    if (daten_.Datensaetze < 1)
        meldungZeigen(LadeText(732), kProduktname, Symbol::Information, this);
    else if (ungueltigeZeiten > 0)
        meldungZeigen(LadeText(865).arg(ungueltigeZeiten), quelle, Symbol::Warnung, this);
    datenZeigen();
    seiten_->setCurrentIndex(1);
    setUngespeichert(false);
    aktivieren();
}

bool frm_TAVRO::AufnahmeWiederherstellen(const QString& pfad)
{
    // Recovers a recording's leftover file: after reading it the window has no file name and is
    // marked unsaved, so saving asks for a name and DateiSpeichern then deletes tempPfad_.
    if (!aufnahmeUebernehmen(pfad) || !DateiLesen(pfad))
        return false;
    tempPfad_ = pfad;
    daten_.Filename.clear();
    setUngespeichert(true);
    return true;
}

void frm_TAVRO::archivDatensatzZeigen(Datensatz&& d, const QString& titel)
{
    // The set is moved in, and without a file name or an adapter it becomes a plain unsaved
    // window; ausArchiv_ keeps DateiSpeichern from queuing it for the archive again.
    daten_ = std::move(d);
    // Saving proposes the name the file had when it was archived.
    archivQuelle_ = daten_.Filename;
    daten_.Filename.clear();
    daten_.Basisadresse = 0;
    ausArchiv_ = true;
    datensatzZeigen(ungueltigeZeitenZaehlen(daten_), titel);
    unterfenster_->setWindowTitle(titel);
    archivLabel_->setText(LadeText(378));
    CheckMenues();
}

void frm_TAVRO::archivZustandGeaendert(const QString& pfad)
{
    if (pfad == archivPfad_)
        archivZustandZeigen();
}

void frm_TAVRO::archivZustandZeigen()
{
    auto* q = archivWarteschlange(false);
    // Without a queue or a queued path the label stays as it is; any state other than archived,
    // waiting or refused clears it.
    if (!q || archivPfad_.isEmpty())
        return;
    using Z = archiv::ArchivWarteschlange::Zustand;
    const Z z = q->zustand(archivPfad_);
    const QString meldung = q->meldung(archivPfad_);
    archivLabel_->setText(z == Z::Archiviert ? LadeText(378)
                          : z == Z::Wartet   ? LadeText(379)
                          : z == Z::Abgelehnt ? LadeText(380).arg(meldung)
                                              : QString());
    // Why it waits (the server's words), or the id it has in the archive.
    archivLabel_->setToolTip(meldung);
}

// Returns 0 on success; on a write error it shows the message and returns the code, and the window
// stays unsaved with its old name.
int frm_TAVRO::DateiSpeichern(const QString& pfad)
{
    // Data that came from an adapter and have no file yet go to the archive
    // once saved, when the user wants that; an archived recording does not
    // go there again.
    const bool archivieren = daten_.Filename.isEmpty() && !ausArchiv_ && archiv::ArchivOptionenLesen().automatisch;
    Fortschritt& f = fortschritt();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    f.starten(LadeText(24));
    UmdOptionen o = leseOptionen();
    const int r = umdSchreiben(pfad, daten_, daten_.Kommentar, o);
    f.beenden();
    QApplication::restoreOverrideCursor();
    if (r != 0) {
        meldungZeigen(fehlerMeldung(r), LadeText(6), Symbol::Fehler, this);
        return r;
    }
    setUngespeichert(false);
    // From here on the window is a file window with this path, which Save uses next time.
    daten_.Filename = pfad;
    // The recording's own file has served once its data are saved: after a
    // crash or a kill from now on it must not come back as a recording that
    // did not end.
    if (!tempPfad_.isEmpty() && !zustand_.TAVRO_Recording) {
        aufnahmedateiSchliessen(aufnahmedatei_, false);
        QFile::remove(tempPfad_);
        aufnahmeFreigeben(tempPfad_);
        tempPfad_.clear();
    }
    geraetelisteFuellen();
    mdi_.LetzteDateiMerken(pfad);
    CheckMenues();
    if (archivieren) {
        auto* q = archivWarteschlange();
        archivPfad_ = QFileInfo(pfad).absoluteFilePath();
        // UniqueConnection keeps one connection per window across repeated saves;
        // archivZustandGeaendert keeps only signals for archivPfad_.
        connect(q, &archiv::ArchivWarteschlange::zustandGeaendert, this, &frm_TAVRO::archivZustandGeaendert,
                Qt::UniqueConnection);
        q->einreihen(pfad);
        archivZustandZeigen();
    }
    return 0;
}

// Returns 2 when the dialog is cancelled, otherwise DateiSpeichern's result. An adapter window
// proposes "*.umd"; a file window proposes its file or, for archive data, the archived name.
int frm_TAVRO::DateiSpeichernUnter()
{
    DateiDialog d;
    d.titel = LadeText(6);
    d.dateiname = geraet_.Basisadresse != 0 ? QStringLiteral("*.umd") : daten_.Filename.isEmpty() ? archivQuelle_ : daten_.Filename;
    d.filter = LadeText(403);
    d.standardEndung = QStringLiteral("umd");
    d.ueberschreibenFragen = true;
    while (true) {
        const std::optional<QString> pfad = prompts().dateiSpeichern(d, this);
        if (!pfad)
            return 2;
        // Another file window shows this file already.
        bool belegt = false;
        const auto& t = mdi_.tabellen();
        // Only windows without an adapter count; a path already shown in one of them is refused
        // and the dialog opens again.
        for (int i = 1; i <= t.letzterDatenSlot(); ++i) {
            auto* w = dynamic_cast<frm_TAVRO*>(t.DatenFenster[std::size_t(i)]);
            if (t.datenSlotBelegt(i) && w && w != this && w->Basisadresse() == 0 && w->Filename() == *pfad)
                belegt = true;
        }
        if (belegt) {
            meldungZeigen(LadeText(728), unterfenster_->windowTitle(), Symbol::Warnung, this);
            continue;
        }
        const int r = DateiSpeichern(*pfad);
        // An adapter window keeps its caption; a file window shows the new path, cut to 100
        // characters by PfadKuerzen.
        if (r == 0 && geraet_.Basisadresse == 0)
            unterfenster_->setWindowTitle(PfadKuerzen(*pfad, 100));
        return r;
    }
}

// Replaces the comment with the template named in the path field and marks the window unsaved; an
// empty, missing or unreadable path leaves the comment as it was.
void frm_TAVRO::VorlageLaden()
{
    KommentarVorlage = vorlagePfad_->text();
    if (KommentarVorlage.isEmpty() || !QFile::exists(KommentarVorlage))
        return;
    QFile f(KommentarVorlage);
    if (!f.open(QIODevice::ReadOnly))
        return; // an unreadable template changes nothing, as a missing one
    // The template's CR LF line ends stay as they are.
    daten_.Kommentar = kommentarAusEintraegen(vorlageEintraege(f.readAll(), codePageFuer(SprachOffset)));
    {
        const QSignalBlocker stumm(kommentar_);
        kommentar_->setPlainText(daten_.Kommentar);
    }
    setUngespeichert(true);
    CheckMenues();
}

void frm_TAVRO::vorlageNachAuslesen()
{
    // Loads the template only with automatic loading on, and then into an empty comment unless
    // overwriting is allowed.
    if (KommentarAutomatisch && (KommentarUeberschreiben || daten_.Kommentar.isEmpty()))
        VorlageLaden();
}

void frm_TAVRO::vorlageAendernGeklickt()
{
    DateiDialog d;
    d.titel = LadeText(604);
    d.dateiname = vorlagePfad_->text();
    d.ordner = OrdnerVon(vorlagePfad_->text());
    d.filter = LadeText(401);
    const std::optional<QString> pfad = prompts().dateiOeffnen(d, this);
    if (!pfad)
        return;
    // The chosen path is stored even when it cannot be opened; the comment is not changed here.
    KommentarVorlage = *pfad;
    vorlagePfad_->setText(*pfad);
    QFile f(*pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        meldungZeigen(fehlerMeldung(f.error() == QFileDevice::PermissionsError ? fehler::ZugriffVerweigert : fehler::DateiNichtGefunden),
                LadeText(6), Symbol::Warnung, this);
        return;
    }
    vorlageEintraege(f.readAll(), codePageFuer(SprachOffset));
    KommentarOptionenSpeichern();
}

// Asks for a target, then writes HDF when istHdfEndung accepts the name and text otherwise, using
// the stored export options. Errors are shown here, and the result is always 0.
int16_t frm_TAVRO::DateiExportieren()
{
    DateiDialog d;
    d.titel = unterfenster_->windowTitle();
    d.filter = LadeText(407);
    d.standardEndung = QStringLiteral("prn");
    d.ueberschreibenFragen = true;
    const std::optional<QString> pfad = prompts().dateiSpeichern(d, this);
    if (!pfad)
        return 0;
    Fortschritt& f = fortschritt();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    f.starten(LadeText(23));
    ExportOptionen o;
    o.spaltentrenner = ExportSpaltentrenner;
    o.dezimalpunkt = ExportDezimalpunkt;
    o.zeilenende = ExportZeilenende;
    o.datumsformat = ExportDatumsformat;
    ExportKontext k;
    k.produkt = kProduktname;
    k.progVersion = ProgVersion;
    k.fensterTitel = unterfenster_->windowTitle();
    k.codePage = codePageFuer(SprachOffset);
    k.sonderText = [](double v) { return WertText(v); };
    // Written beside the target, which it replaces only when whole; never
    // onto the window's own data file.
    Ausgabedatei datei(*pfad, daten_.Filename.isEmpty() ? QStringList() : QStringList {daten_.Filename});
    // When the target cannot be opened, r carries the error, so neither export runs and the
    // message below reports it.
    int r = datei.oeffnen() ? 0 : fehler::PfadZugriffsFehler;
    // Part of the data set when the export dialog narrowed it.
    std::optional<Datensatz> teil;
    if (exportTeil_)
        teil = ausschnitt(daten_, exportTeil_->start, exportTeil_->stop, exportTeil_->kanaele);
    // Without a narrowing the whole set is exported; otherwise teil is the part that the dialog's
    // range and channels select.
    const Datensatz& quelle = teil ? *teil : daten_;
    if (r == 0 && istHdfEndung(*pfad)) {
        HdfKontext h;
        h.produkt = kProduktname + u' ' + ProgVersion;
        h.quelle = daten_.Filename.isEmpty() ? unterfenster_->windowTitle() : daten_.Filename;
        r = hdfExportieren(quelle, h, datei.geraet());
    } else if (r == 0) {
        r = textExportieren(quelle, o, k, datei.geraet());
    }
    if (r == 0 && !datei.abschliessen())
        r = fehler::PfadZugriffsFehler;
    QApplication::restoreOverrideCursor();
    f.beenden();
    if (r != 0)
        meldungZeigen(ausgabeMeldung(datei.fehler(), *pfad, r), unterfenster_->windowTitle(), Symbol::Warnung, this);
    return 0;
}

void frm_TAVRO::mnu_DSpeichern_Click()
{
    if (AusleseLaeuft)
        return;
    // A file window saves to its file (the full path; the caption may be shortened).
    if (!daten_.Filename.isEmpty())
        DateiSpeichern(daten_.Filename);
    else
        DateiSpeichernUnter();
}

DruckQuelle frm_TAVRO::druckQuelle() const
{
    DruckQuelle q;
    // A set without a file is named by its window title.
    q.name = daten_.Filename.isEmpty() ? MyName() : daten_.Filename;
    q.typ = typLabel_->text();
    q.datei = P_DatenDatei();
    q.kommentar = daten_.Kommentar;
    q.anzeigebereich = DatenAnzeigebereich();
    q.daten = &daten_;
    return q;
}

void frm_TAVRO::mnu_DDrucken_Click()
{
    if (AusleseLaeuft || daten_.Datensaetze <= 0)
        return;
    const Anzeigeuhr uhr = Anzeigeuhr::fuer(daten_, false);
    // The print dialog gets the first and last record times on the display clock.
    frm_Print dlg(druckQuelle(), uhr(LoggerdatenStart()), uhr(daten_.Zeit[std::size_t(daten_.Datensaetze - 1)]),
                  unterfenster_->windowTitle() + QStringLiteral(": ") + LadeText(4), this);
    prompts().dialog(dlg);
}

// Returns true when the window is gone or already was. Returns false when it stays: during a
// recording, or when the user chose to save and saving failed or was cancelled. An adapter window
// always saves through Save As.
bool frm_TAVRO::schliessen()
{
    if (geschlossen_)
        return true;
    // A running recording writes into the temporary file: nothing of it is
    // touched, whatever else is asked.
    if (zustand_.TAVRO_Recording) {
        meldungZeigen(LadeText(736), unterfenster_->windowTitle(), Symbol::Warnung, this);
        return false;
    }
    if (ungespeichert()) {
        Meldung m;
        m.text = LadeText(722);
        m.titel = unterfenster_->windowTitle();
        m.symbol = Symbol::Frage;
        m.knoepfe = Knoepfe::JaNein;
        const Antwort a = prompts().meldung(m, this);
        if (a == Antwort::Ja) {
            const int r = geraet_.Basisadresse != 0 || daten_.Filename.isEmpty() ? DateiSpeichernUnter()
                                                                               : DateiSpeichern(daten_.Filename);
            // Not saved: the window stays, and so does the recording's file.
            if (r != 0)
                return false;
            geraet_.Basisadresse = 0;
        }
    }
    // Saved, or given up by the user: the recording's file has served.
    if (!tempPfad_.isEmpty()) {
        QFile::remove(tempPfad_);
        aufnahmeFreigeben(tempPfad_);
        tempPfad_.clear();
    }
    verwerfen();
    return true;
}

void frm_TAVRO::verwerfen()
{
    // geschlossen_ makes this run once, also when the subwindow's own close event comes back
    // through the event filter.
    if (geschlossen_)
        return;
    geschlossen_ = true;
    // Curves and MDI state are released before the subwindow closes, because with WA_DeleteOnClose
    // closing deletes this window.
    kurvenAusDiagrammenEntfernen();
    mdi_.KRV_Aktiv = 0;
    mdi_.DatenFensterGeschlossen(slot_);
    mdi_.toolbarKnopf(14)->setEnabled(true);
    mdi_.toolbarKnopf(3)->setEnabled(false);
    mdi_.toolbarKnopf(12)->setEnabled(false);
    mdi_.KRVButtonsAus();
    mdi_.CheckSchnittstelle();
    unterfenster_->close();
}

bool frm_TAVRO::eventFilter(QObject* o, QEvent* e)
{
    // The frame's close button runs the window's closing with its question.
    if (o == unterfenster_ && e->type() == QEvent::Close && !geschlossen_) {
        if (!schliessen())
            e->ignore();
        // Returning true swallows the close while the window stays; once verwerfen has run, the
        // event is passed on and the frame closes.
        return !geschlossen_;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace ardanis
