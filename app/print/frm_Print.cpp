/*
 * Runs the print dialog for one of two reports: a table report of one data source (Report 1), or a
 * diagram report of several sources with a chart (Report 2). aufbauen builds the widgets, puts a
 * PDF entry last in the printer list and loads the saved options. On OK, okKlick checks the
 * margins, the record range (tables only) and the pictures, hides the dialog and calls drucken.
 * drucken sets up a QPrinter and hands the collected options to ReportTabelle or ReportDiagramm.
 * The checks store the rounded margins, the page size and the record indices in members that
 * drucken reads, so they must run first.
 */
#include "frm_Print.h"

#include "Ausgabedatei.h"

#include "Datum.h"
#include "Diagram.h"
#include "DruckLayout.h"
#include "Einstellungen.h"
#include "Fortschritt.h"
#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "Prompts.h"
#include "Sprache.h"
#include "TabellenText.h"
#include "LaufzeitFehler.h"
#include "Zahlen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace ardanis {

namespace {
// BereichPruefen refuses start and stop dates earlier than this.
constexpr double kFruehestesDatum = 32874; // 1 January 1990

// Date texts in the order and with the separator of the system's short date.
QString datumsText(double t)
{
    const QDate d = dateTimeAusDatum(t).date();
    const QString tag = QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
    const QString monat = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    const QString jahr = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    const QString s = Datumstrenner;
    // Datumsformat 1 puts the day first, 0 the month first, and any other value the year first.
    // Day and month are padded to two digits, the year to four.
    if (Datumsformat == 1)
        return tag + s + monat + s + jahr;
    if (Datumsformat == 0)
        return monat + s + tag + s + jahr;
    return jahr + s + monat + s + tag;
}

std::optional<double> datumAus(const QString& text)
{
    const QString t = text.trimmed();
    const QString s = Datumstrenner;
    const QString muster = Datumsformat == 1 ? QStringLiteral("dd%1MM%1yyyy") : Datumsformat == 0 ? QStringLiteral("MM%1dd%1yyyy")
                                                                                                : QStringLiteral("yyyy%1MM%1dd");
    // Tries four formats in turn, and the first valid date wins: the padded system order, the same
    // order with one-digit day and month allowed, the locale's short format, and ISO
    // year-month-day.
    for (const QString& f : {muster.arg(s), QString(muster.arg(s)).replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M")),
                             QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(t, f);
        if (d.isValid())
            return datumAusDatum(d);
    }
    return std::nullopt;
}

std::optional<double> zeitAus(const QString& text)
{
    const QString t = text.trimmed();
    // A long time with seconds is tried first, then H:mm:ss, then H:mm without seconds.
    for (const QString& f : {langeZeitFormat(QLocale()), QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime z = QTime::fromString(t, f);
        if (z.isValid())
            return zeitAusUhrzeit(z);
    }
    return std::nullopt;
}

QLineEdit* neuesFeld(const char* name, QWidget* eltern)
{
    auto* f = new QLineEdit(eltern);
    // The object name is what feld() looks the field up by.
    f->setObjectName(QLatin1String(name));
    return f;
}
} // namespace

QString frm_Print::pdfDrucker()
{
    // RaenderPruefen compares against this text and the entry's last position, so a system printer
    // with the same name is not taken for the PDF file.
    return LadeText(898);
}

frm_Print::frm_Print(const DruckQuelle& quelle, double start, double stopp, const QString& titel, QWidget* eltern)
    : QDialog(eltern), quelle_(quelle), start_(start), stopp_(stopp)
{
    // Report selects the table branch in aufbauen, BereichPruefen, drucken and okKlick.
    Report = 1;
    setWindowTitle(titel);
    aufbauen();
}

frm_Print::frm_Print(const QString& name, const QList<DruckQuelle>& quellen, tavrochart::Diagram* chart, const QString& titel,
                     QWidget* eltern)
    : QDialog(eltern), quellen_(quellen), name_(name), chart_(chart)
{
    // A diagram report has no record range: chart_ must stay valid until the dialog is done, and
    // drucken prints nothing without it.
    Report = 2;
    setWindowTitle(titel);
    aufbauen();
}

QLineEdit* frm_Print::feld(const QString& name) const
{
    // Returns nullptr when no line edit has that object name.
    return findChild<QLineEdit*>(name);
}

void frm_Print::aufbauen()
{
    setObjectName(QStringLiteral("frm_Print"));
    // The wait cursor stands only while the widgets are built and is restored after the buttons
    // are connected.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* haupt = new QVBoxLayout(this);
    auto* zeile = new QHBoxLayout;
    druckerLabel_ = new QLabel(LadeText(945), this);
    drucker_ = new QComboBox(this);
    drucker_->setObjectName(QStringLiteral("cmb_Drucker"));
    // The system's printers and always a PDF file.
    const QStringList namen = QPrinterInfo::availablePrinterNames();
    drucker_->addItems(namen);
    drucker_->addItem(pdfDrucker());
    const QString standard = QPrinterInfo::defaultPrinterName();
    // The system's default printer is preselected when it is in the list; otherwise the PDF entry,
    // which is always last.
    drucker_->setCurrentIndex(standard.isEmpty() || !namen.contains(standard) ? drucker_->count() - 1 : int(namen.indexOf(standard)));
    zeile->addWidget(druckerLabel_);
    zeile->addWidget(drucker_, 1);
    haupt->addLayout(zeile);

    auto* raender = new QGroupBox(LadeText(940), this);
    auto* r = new QGridLayout(raender);
    oben_ = neuesFeld("txb_RandOben", raender);
    unten_ = neuesFeld("txb_RandUnten", raender);
    links_ = neuesFeld("txb_RandLinks", raender);
    rechts_ = neuesFeld("txb_RandRechts", raender);
    const std::pair<QLineEdit*, int> rand[] = {{oben_, 941}, {unten_, 942}, {links_, 943}, {rechts_, 944}};
    for (int i = 0; i < 4; ++i) {
        r->addWidget(new QLabel(LadeText(rand[i].second), raender), i, 0);
        r->addWidget(rand[i].first, i, 1);
        r->addWidget(new QLabel(QStringLiteral("mm"), raender), i, 2);
    }
    auto* standardKnopf = new QPushButton(LadeText(211), raender);
    standardKnopf->setObjectName(QStringLiteral("btn_Standard"));
    r->addWidget(standardKnopf, 4, 1);
    connect(standardKnopf, &QPushButton::clicked, this, &frm_Print::standardRaender);

    auto* optionen = new QGroupBox(LadeText(946), this);
    auto* o = new QVBoxLayout(optionen);
    druckdatum_ = new QCheckBox(LadeText(947), optionen);
    kommentar_ = new QCheckBox(LadeText(932), optionen);
    pfad_ = new QCheckBox(LadeText(955), optionen);
    info_ = new QCheckBox(LadeText(315), optionen);
    druckdatum_->setObjectName(QStringLiteral("chk_Druckdatum"));
    kommentar_->setObjectName(QStringLiteral("chk_Kommentar"));
    pfad_->setObjectName(QStringLiteral("chk_Pfad"));
    info_->setObjectName(QStringLiteral("chk_Info"));
    for (QCheckBox* c : {druckdatum_, kommentar_, pfad_, info_})
        o->addWidget(c);
    auto* ausrichtung = new QGroupBox(LadeText(952), this);
    auto* a = new QVBoxLayout(ausrichtung);
    hoch_ = new QRadioButton(LadeText(953), ausrichtung);
    quer_ = new QRadioButton(LadeText(954), ausrichtung);
    hoch_->setObjectName(QStringLiteral("opt_Hoch"));
    quer_->setObjectName(QStringLiteral("opt_Quer"));
    a->addWidget(hoch_);
    a->addWidget(quer_);
    auto* mitte = new QHBoxLayout;
    mitte->addWidget(raender);
    mitte->addWidget(optionen);
    mitte->addWidget(ausrichtung);
    haupt->addLayout(mitte);

    auto* bilder = new QGroupBox(LadeText(609), this);
    auto* b = new QGridLayout(bilder);
    kopfbild_ = new QCheckBox(LadeText(610), bilder);
    fussbild_ = new QCheckBox(LadeText(611), bilder);
    kopfbild_->setObjectName(QStringLiteral("chk_Kopfbild"));
    fussbild_->setObjectName(QStringLiteral("chk_Fussbild"));
    kopfbildPfad_ = neuesFeld("txb_Kopfbild", bilder);
    fussbildPfad_ = neuesFeld("txb_Fussbild", bilder);
    auto* kopfAendern = new QPushButton(LadeText(612), bilder);
    auto* fussAendern = new QPushButton(LadeText(612), bilder);
    kopfAendern->setObjectName(QStringLiteral("btn_Kopfbild"));
    fussAendern->setObjectName(QStringLiteral("btn_Fussbild"));
    b->addWidget(kopfbild_, 0, 0);
    b->addWidget(kopfbildPfad_, 0, 1);
    b->addWidget(kopfAendern, 0, 2);
    b->addWidget(fussbild_, 1, 0);
    b->addWidget(fussbildPfad_, 1, 1);
    b->addWidget(fussAendern, 1, 2);
    connect(kopfAendern, &QPushButton::clicked, this, [this] { bildWaehlen(true); });
    connect(fussAendern, &QPushButton::clicked, this, [this] { bildWaehlen(false); });
    haupt->addWidget(bilder);

    daten_ = new QGroupBox(LadeText(931), this);
    auto* d = new QGridLayout(daten_);
    startDatum_ = neuesFeld("txb_StartDatum", daten_);
    startZeit_ = neuesFeld("txb_StartZeit", daten_);
    stopDatum_ = neuesFeld("txb_StopDatum", daten_);
    stopZeit_ = neuesFeld("txb_StopZeit", daten_);
    for (QLineEdit* f : {startDatum_, startZeit_, stopDatum_, stopZeit_})
        connect(f, &QLineEdit::textChanged, this, [this] { alleDaten_ = false; });
    d->addWidget(new QLabel(LadeText(904), daten_), 0, 0);
    d->addWidget(startDatum_, 0, 1);
    d->addWidget(startZeit_, 0, 2);
    d->addWidget(new QLabel(LadeText(905), daten_), 1, 0);
    d->addWidget(stopDatum_, 1, 1);
    d->addWidget(stopZeit_, 1, 2);
    auto* alle = new QPushButton(LadeText(212), daten_);
    alle->setObjectName(QStringLiteral("btn_Alle"));
    d->addWidget(alle, 0, 3);
    connect(alle, &QPushButton::clicked, this, &frm_Print::alleDaten);
    haupt->addWidget(daten_);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    ok_ = new QPushButton(LadeText(200), this);
    ok_->setObjectName(QStringLiteral("btn_Ok"));
    ok_->setDefault(true);
    auto* abbrechen = new QPushButton(LadeText(201), this);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));
    knoepfe->addWidget(ok_);
    knoepfe->addWidget(abbrechen);
    haupt->addLayout(knoepfe);
    connect(ok_, &QPushButton::clicked, this, &frm_Print::okKlick);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    QApplication::restoreOverrideCursor();

    if (Report == 1) {
        // The table report starts with the data's whole time span in the fields; the diagram
        // report hides the range and the path option.
        alleDaten();
    } else {
        daten_->hide();
        pfad_->hide();
    }
    // Unreadable saved options are reported as a warning and the dialog keeps its empty fields.
    try {
        felderSetzen(DruckOptionenLesen());
    } catch (const LaufzeitFehler& f) {
        meldungZeigen(fehlerMeldung(f.nummer()), windowTitle(), Symbol::Warnung, this);
    }
}

void frm_Print::felderSetzen(const DruckOptionen& o)
{
    oben_->setText(o.randOben);
    unten_->setText(o.randUnten);
    links_->setText(o.randLinks);
    rechts_->setText(o.randRechts);
    druckdatum_->setChecked(o.druckdatum);
    pfad_->setChecked(o.pfad);
    info_->setChecked(o.info);
    kommentar_->setChecked(o.bemerkung);
    (o.ausrichtung == 2 ? quer_ : hoch_)->setChecked(true);
    kopfbild_->setChecked(o.kopfbild);
    fussbild_->setChecked(o.fussbild);
    kopfbildPfad_->setText(o.kopfbildDatei);
    fussbildPfad_->setText(o.fussbildDatei);
}

DruckOptionen frm_Print::felder() const
{
    DruckOptionen o;
    o.randOben = oben_->text();
    o.randUnten = unten_->text();
    o.randLinks = links_->text();
    o.randRechts = rechts_->text();
    o.druckdatum = druckdatum_->isChecked();
    o.pfad = pfad_->isChecked();
    o.info = info_->isChecked();
    o.bemerkung = kommentar_->isChecked();
    // Written back as 1 or 2, the values felderSetzen reads.
    o.ausrichtung = hoch_->isChecked() ? 1 : 2;
    o.kopfbild = kopfbild_->isChecked();
    o.fussbild = fussbild_->isChecked();
    o.kopfbildDatei = kopfbildPfad_->text();
    o.fussbildDatei = fussbildPfad_->text();
    return o;
}

void frm_Print::standardRaender()
{
    // The same values as DruckAuswahl's defaults: 5, 5, 15 and 5 mm.
    oben_->setText(QStringLiteral("5"));
    unten_->setText(QStringLiteral("5"));
    links_->setText(QStringLiteral("15"));
    rechts_->setText(QStringLiteral("5"));
}

void frm_Print::alleDaten()
{
    const QLocale l;
    startDatum_->setText(datumsText(start_));
    startZeit_->setText(zeitText(start_, l));
    stopDatum_->setText(datumsText(stopp_));
    stopZeit_->setText(zeitText(stopp_, l));
    // Set last: each setText above fires textChanged, which clears the flag.
    alleDaten_ = true;
}

void frm_Print::bildWaehlen(bool kopf)
{
    QLineEdit* ziel = kopf ? kopfbildPfad_ : fussbildPfad_;
    DateiDialog d;
    d.titel = LadeText(kopf ? 610 : 611);
    d.dateiname = ziel->text();
    d.filter = LadeText(406);
    // The file dialog runs its own event loop. When the dialog is destroyed meanwhile, or the
    // choice is cancelled, nothing is touched.
    QPointer<frm_Print> selbst(this);
    const auto pfad = prompts().dateiOeffnen(d, this);
    if (!selbst || !pfad)
        return;
    ziel->setText(*pfad);
    // A new picture path is saved at once, without waiting for OK.
    DruckOptionenSpeichern(felder());
}

bool frm_Print::RaenderPruefen()
{
    const QLocale l;
    std::array<double, 4> werte {};
    const std::array<QLineEdit*, 4> felder {oben_, unten_, links_, rechts_};
    for (std::size_t i = 0; i < 4; ++i) {
        bool ok = false;
        werte[i] = l.toDouble(felder[i]->text().trimmed(), &ok);
        // !(x >= 0) refuses negative values and NaN alike. The first bad field gets the focus and
        // the message.
        if (!ok || !(werte[i] >= 0)) {
            felder[i]->setFocus();
            meldungZeigen(LadeText(711), windowTitle(), Symbol::Information, this);
            return false;
        }
    }
    // The margins as whole millimetres from the leading numbers.
    const auto ganz = [](const QLineEdit* f) { return int32_t(std::nearbyint(fuehrendeZahl(QString(f->text()).replace(u',', u'.')))); };
    auswahl_.RandOben = ganz(oben_);
    auswahl_.RandUnten = ganz(unten_);
    auswahl_.RandLinks = ganz(links_);
    auswahl_.RandRechts = ganz(rechts_);
    // The printable page of the chosen printer.
    const bool pdf = drucker_->currentText() == pdfDrucker() && drucker_->currentIndex() == drucker_->count() - 1;
    // The PDF file uses A4, which drucken prints as a full page without printer margins. A printer
    // gives its own printable rectangle.
    QSizeF seite = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    if (!pdf) {
        QPrinter p(QPrinterInfo::printerInfo(drucker_->currentText()));
        seite = p.pageLayout().paintRect(QPageLayout::Millimeter).size();
    }
    // For landscape, width and height swap before the margin test.
    if (quer_->isChecked())
        seite.transpose();
    seitenBreite_ = seite.width();
    seitenHoehe_ = seite.height();
    // The same single-precision test as randPruefung. On a page 210 mm wide, left + right must
    // stay below 200.
    if (float(werte[2]) + float(werte[3]) >= float(seitenBreite_) - 10) {
        rechts_->setFocus();
        meldungZeigen(LadeText(712), windowTitle(), Symbol::Information, this);
        return false;
    }
    if (float(werte[0]) + float(werte[1]) >= float(seitenHoehe_) - 10) {
        oben_->setFocus();
        meldungZeigen(LadeText(712), windowTitle(), Symbol::Information, this);
        return false;
    }
    return true;
}

bool frm_Print::BereichPruefen()
{
    const auto fehler = [this](QLineEdit* f, const QString& text, Symbol s) {
        if (f)
            f->setFocus();
        meldungZeigen(text, windowTitle(), s, this);
        return false;
    };
    const auto z0 = zeitAus(startZeit_->text());
    // A time above 1 is refused like an unreadable one.
    if (!z0 || *z0 > 1)
        return fehler(startZeit_, LadeText(716), Symbol::Warnung);
    const auto z1 = zeitAus(stopZeit_->text());
    if (!z1 || *z1 > 1)
        return fehler(stopZeit_, LadeText(716), Symbol::Warnung);
    const auto d0 = datumAus(startDatum_->text());
    if (!d0 || *d0 < 1)
        return fehler(startDatum_, LadeText(715), Symbol::Warnung);
    const auto d1 = datumAus(stopDatum_->text());
    if (!d1 || *d1 < 1)
        return fehler(stopDatum_, LadeText(715), Symbol::Warnung);
    // The message names the refused date in the locale's short format.
    for (const auto& [wert, f] : {std::pair(*d0, startDatum_), std::pair(*d1, stopDatum_)})
        if (wert < kFruehestesDatum)
            return fehler(f, QLocale().toString(dateTimeAusDatum(wert).date(), QLocale::ShortFormat) + QStringLiteral(": ") + LadeText(717),
                          Symbol::Warnung);
    // Each bound is its date plus its time of day.
    const double start = *d0 + *z0, stop = *d1 + *z1;
    if (stop < start)
        return fehler(nullptr, LadeText(713), Symbol::Information);
    const Datensatz* d = quelle_.daten;
    // The fields show the display zone's clock, as the table does.
    TabellenBereich b = d ? tabellenBereich(*d, start, stop) : tabellenBereich(nullptr, 0, start, stop);
    if (alleDaten_ && d)
        b = {1, d->Datensaetze}; // every record, whatever the fields' seconds say
    if (b.stop < b.start)
        return fehler(nullptr, LadeText(889), Symbol::Information); // before the first or after the last record
    // drucken passes these 1-based indices to ReportTabelle.
    TabellenStartIndex = b.start;
    TabellenStopIndex = b.stop;
    return true;
}

// Returns true whenever the user cancels or the PDF target is refused, so okKlick shows no print
// error then. It returns false only when a report could not be drawn.
bool frm_Print::drucken()
{
    const DruckOptionen o = felder();
    auswahl_.druckdatum = o.druckdatum;
    auswahl_.kommentar = o.bemerkung;
    auswahl_.pfad = o.pfad;
    auswahl_.about = o.info;
    auswahl_.kopfbild = o.kopfbild;
    auswahl_.kopfbildPfad = o.kopfbildDatei;
    auswahl_.fussbild = o.fussbild;
    auswahl_.fussbildPfad = o.fussbildDatei;
    const bool pdf = drucker_->currentIndex() == drucker_->count() - 1;
    std::unique_ptr<QPrinter> drucker;
    QString pdfPfad;
    if (pdf) {
        // The PDF file printer asks where the report goes; Cancel is silent.
        DateiDialog d;
        d.titel = LadeText(4);
        d.filter = LadeText(899);
        d.standardEndung = QStringLiteral("pdf");
        // The table report suggests the source's last path segment up to its first dot, so
        // "a/b.c.dat" gives "b.pdf". The diagram report suggests name_.
        d.dateiname = (Report == 1 ? quelle_.name.section(u'/', -1).section(u'.', 0, 0) : name_) + QStringLiteral(".pdf");
        d.ueberschreibenFragen = true;
        QPointer<frm_Print> selbst(this);
        const auto pfad = prompts().dateiSpeichern(d, this);
        if (!selbst || !pfad)
            return true;
        pdfPfad = *pfad;
        // Never onto what the report reads: its data files and pictures.
        QStringList eingaben;
        // Both a file source's data file name and its caption are listed.
        for (const DruckQuelle& q : Report == 1 ? QList<DruckQuelle> {quelle_} : quellen_)
            if (q.datei && q.daten)
                eingaben << q.daten->Filename << q.name;
        if (auswahl_.kopfbild)
            eingaben << auswahl_.kopfbildPfad;
        if (auswahl_.fussbild)
            eingaben << auswahl_.fussbildPfad;
        if (const AusgabeFehler g = zielPruefen(pdfPfad, eingaben); g != AusgabeFehler::Keiner) {
            // A refused target is reported here and counts as handled.
            meldungZeigen(ausgabeFehlerText(g, pdfPfad), windowTitle(), Symbol::Warnung, this);
            return true;
        }
        drucker = std::make_unique<QPrinter>(QPrinter::HighResolution);
        drucker->setOutputFormat(QPrinter::PdfFormat);
        drucker->setOutputFileName(pdfPfad);
        // A full page with zero margins makes the report's own margins count from the paper's
        // edge.
        drucker->setFullPage(true);
        drucker->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    } else {
        drucker = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(drucker_->currentText()), QPrinter::HighResolution);
    }
    // The orientation is applied after the page layout, so it holds for the PDF file and for
    // printers alike.
    drucker->setPageOrientation(quer_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    drucker->setDocName(windowTitle());
    // In DruckTexte order: print date, page, date and time.
    const DruckTexte texte {LadeText(947), LadeText(948), LadeText(909), LadeText(910)};
    Fortschritt& f = fortschritt();
    bool ok = false;
    if (Report == 1) {
        f.starten(LadeText(28), true);
        bool abgebrochen = false;
        // The progress callback processes events, so the progress window's cancel can be seen. The
        // abort callback drops the printer job while it is still open.
        ok = ReportTabelle(*drucker, auswahl_, quelle_, TabellenStartIndex, TabellenStopIndex, [](double w) { return WertText(w); },
                           texte,
                           [&](int prozent) {
                               f.setWert(prozent);
                               f.ereignisse();
                               abgebrochen = f.abgebrochen();
                               return !abgebrochen;
                           },
                           [&] { drucker->abort(); });
        f.beenden();
        if (abgebrochen) {
            // A cancelled job leaves nothing behind.
            if (!pdfPfad.isEmpty())
                QFile::remove(pdfPfad);
            return true;
        }
    } else if (chart_) {
        f.starten(LadeText(29));
        f.setWert(10);
        ok = ReportDiagramm(*drucker, auswahl_, name_, quellen_, *chart_, texte);
        f.setWert(100);
        f.beenden();
    }
    return ok;
}

void frm_Print::okKlick()
{
    QPointer<frm_Print> selbst(this);
    // The checks run in this order because RaenderPruefen fills the margins and BereichPruefen the
    // indices that drucken uses.
    if (!RaenderPruefen())
        return;
    if (Report == 1 && !BereichPruefen())
        return;
    // A picture that is asked for and cannot be loaded stops the print.
    for (const auto& [an, feld] : {std::pair(kopfbild_, kopfbildPfad_), std::pair(fussbild_, fussbildPfad_)})
        if (an->isChecked() && !feld->text().isEmpty() && !druckBildLesbar(feld->text())) {
            feld->setFocus();
            meldungZeigen(feld->text() + QStringLiteral(": ") + LadeText(719), windowTitle(), Symbol::Warnung, this);
            return;
        }
    hide();
    // Lets the hidden dialog vanish from the screen before the long print starts.
    QCoreApplication::processEvents();
    const bool ok = drucken();
    // Printing and the error message both run event loops, so the dialog may be gone after either.
    if (!selbst)
        return;
    if (!ok)
        meldungZeigen(LadeText(Report == 1 ? 726 : 725), windowTitle(), Symbol::Warnung, this);
    if (!selbst)
        return;
    // Options are saved and the dialog accepted even after a failed print, once the message has
    // been shown.
    DruckOptionenSpeichern(felder());
    accept();
}

} // namespace ardanis
