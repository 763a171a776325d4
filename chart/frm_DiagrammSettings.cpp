/*
 * Builds a three-page settings dialog (manual zoom, grid, line styles), fills it from the caller's
 * SettingsWerte and the shared Gemeinsam instance, and writes results back. Line styles go to
 * Gemeinsam as soon as a style widget is edited, through stilSpeichern. The fuellt_ flag keeps the
 * programmatic filling in fuellen and kurveZeigen from triggering those writes. OK collects the
 * raw texts with eingaben and lets settingsPruefen validate them. It then stores grid settings in
 * Gemeinsam and zoom plus time range in w_, sets w_.ok and accepts; Cancel leaves w_.ok false.
 */
#include "frm_DiagrammSettings.h"

#include "Arithmetik.h"
#include "Datum.h"
#include "Gemeinsam.h"
#include "Prompts.h"
#include "Zeitzone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tavrochart {

namespace {
// Formats with the user's locale but without group separators and with up to 15 significant
// digits, so 1234.5 shows as "1234.5", or "1234,5" in a comma locale.
QString zahlText(double v)
{
    QLocale l = QLocale();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

// Adds four entries whose index 0 to 3 is the unit index kept in T_Range_Unit and T_Grid_Unit;
// okKlick turns range index 0, 1, 2 and 3 into 1/1440, 1/24, 1 and 30 time units.
void einheitenFuellen(QComboBox* c)
{
    for (int n : {410, 411, 412, 413})
        c->addItem(Text(n));
}

// Entry index is pattern number minus one, because patterns are numbered from 1.
void musterFuellen(QComboBox* c)
{
    for (int m = 1; m <= plot::kLinienMuster; ++m)
        c->addItem(LinePatternName(m));
}
} // namespace

// The object name matters: okKlick finds the field that settingsPruefen reports with findChild to
// focus it, so names must match what settingsPruefen names.
QLineEdit* frm_DiagrammSettings::feld(const QString& name, QWidget* eltern)
{
    auto* f = new QLineEdit(eltern);
    f->setObjectName(name);
    return f;
}

// The colour is not shown as text; setzeFarbe keeps it in a dynamic property and paints the fixed
// 40×20 button with it.
QPushButton* frm_DiagrammSettings::farbBox(const QString& name, QWidget* eltern)
{
    auto* b = new QPushButton(eltern);
    b->setObjectName(name);
    b->setFixedSize(40, 20);
    b->setToolTip(Text(417));
    return b;
}

// Reads back the colour stored by setzeFarbe; a button never passed through setzeFarbe yields an
// invalid QColor.
QColor frm_DiagrammSettings::farbeVon(const QPushButton* b)
{
    return b->property("farbe").value<QColor>();
}

// Keeps value and look in step: the property is what okKlick and stilSpeichern read, the style
// sheet only shows it.
void frm_DiagrammSettings::setzeFarbe(QPushButton* b, const QColor& c)
{
    b->setProperty("farbe", c);
    b->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name()));
}

frm_DiagrammSettings::frm_DiagrammSettings(SettingsWerte& w, QWidget* eltern)
    : QDialog(eltern, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), w_(w)
{
    setObjectName(QStringLiteral("frm_DiagrammSettings"));
    setWindowTitle(Text(202));
    // Set while widgets are built and filled, so that change signals which also fire on
    // programmatic changes do not make stilSpeichern store half-filled widgets.
    fuellt_ = true;
    // Stays false unless okKlick gets through validation, so closing by any other path reports no
    // change to the caller.
    w_.ok = false;
    auto* haupt = new QVBoxLayout(this);
    seiten_ = new QTabWidget(this);
    seiten_->setObjectName(QStringLiteral("Seiten"));
    haupt->addWidget(seiten_);

    // Page 0: manual zoom.
    auto* s0 = new QWidget;
    auto* l0 = new QVBoxLayout(s0);
    // Builds one value-axis box with its Ymin/Ymax fields and unit labels; the field names carry
    // the axis number for the focus lookup in okKlick.
    const auto yRahmen = [&](int text, QLineEdit*& mn, QLineEdit*& mx, int nr, const QString& unit) {
        auto* r = new QGroupBox(Text(text), s0);
        auto* f = new QFormLayout(r);
        mn = feld(QStringLiteral("txb_Ymin%1").arg(nr), r);
        mx = feld(QStringLiteral("txb_Ymax%1").arg(nr), r);
        auto zeile = [&](QLineEdit* e) {
            auto* h = new QHBoxLayout;
            h->addWidget(e);
            h->addWidget(new QLabel(unit, r));
            return h;
        };
        f->addRow(QStringLiteral("Ymin"), zeile(mn));
        f->addRow(QStringLiteral("Ymax"), zeile(mx));
        l0->addWidget(r);
        return r;
    };
    yRahmen(403, ymin1_, ymax1_, 1, w_.unit1);
    rahmenY2_ = yRahmen(404, ymin2_, ymax2_, 2, w_.unit2);
    // Without curves on the right axis the box is only hidden; its fields are still filled and
    // read back in okKlick.
    rahmenY2_->setVisible(w_.kurven2 > 0);
    auto* rt = new QGroupBox(Text(400), s0);
    auto* gt = new QGridLayout(rt);
    alle_ = new QRadioButton(Text(446), rt);
    alle_->setObjectName(QStringLiteral("opt_Alle"));
    vonBis_ = new QRadioButton(Text(409), rt);
    vonBis_->setObjectName(QStringLiteral("opt_VonBis"));
    fest_ = new QRadioButton(Text(408), rt);
    fest_->setObjectName(QStringLiteral("opt_Fest"));
    gt->addWidget(alle_, 0, 0);
    gt->addWidget(vonBis_, 0, 1);
    gt->addWidget(fest_, 0, 2);
    auto* lv = new QLabel(Text(401), rt);
    auto* lb = new QLabel(Text(402), rt);
    datumVon_ = feld(QStringLiteral("txb_DatumVon"), rt);
    zeitVon_ = feld(QStringLiteral("txb_ZeitVon"), rt);
    datumBis_ = feld(QStringLiteral("txb_DatumBis"), rt);
    zeitBis_ = feld(QStringLiteral("txb_ZeitBis"), rt);
    gt->addWidget(lv, 1, 0);
    gt->addWidget(datumVon_, 1, 1);
    gt->addWidget(zeitVon_, 1, 2);
    gt->addWidget(lb, 2, 0);
    gt->addWidget(datumBis_, 2, 1);
    gt->addWidget(zeitBis_, 2, 2);
    anzahl_ = feld(QStringLiteral("txb_Anzahl"), rt);
    einheit_ = new QComboBox(rt);
    einheit_->setObjectName(QStringLiteral("cmb_Einheit"));
    einheitenFuellen(einheit_);
    gt->addWidget(anzahl_, 3, 1);
    gt->addWidget(einheit_, 3, 2);
    // These lists let zeitWahl show the from/to fields only for the from-to choice and count plus
    // unit only for the fixed-period choice.
    vonBisFelder_ = {lv, lb, datumVon_, zeitVon_, datumBis_, zeitBis_};
    festFelder_ = {anzahl_, einheit_};
    l0->addWidget(rt);
    l0->addStretch();
    seiten_->addTab(s0, Text(429));
    // Each toggle, including the one that unchecks the previous button, recomputes visibility from
    // the checked states.
    for (QRadioButton* r : {alle_, vonBis_, fest_})
        connect(r, &QRadioButton::toggled, this, [this]() { zeitWahl(); });

    // Page 1: grid.
    auto* s1 = new QWidget;
    auto* l1 = new QVBoxLayout(s1);
    // Returns box and grid so the caller can add per-axis rows; the spacing field sits in row 1,
    // column 1, with column 2 free for a unit.
    const auto gitterRahmen = [&](int text, QCheckBox*& autom, QLineEdit*& abstand, const QString& nr) {
        auto* r = new QGroupBox(Text(text), s1);
        auto* g = new QGridLayout(r);
        autom = new QCheckBox(Text(405), r);
        autom->setObjectName(QStringLiteral("chk_Auto") + nr);
        abstand = feld(QStringLiteral("txb_Abstand") + nr, r);
        g->addWidget(autom, 0, 0);
        g->addWidget(new QLabel(Text(416), r), 1, 0);
        g->addWidget(abstand, 1, 1);
        l1->addWidget(r);
        return std::pair(r, g);
    };
    auto [ry1, gy1] = gitterRahmen(403, autoY1_, abstandY1_, QStringLiteral("Y1"));
    gy1->addWidget(new QLabel(w_.unit1, ry1), 1, 2);
    musterY_ = new QComboBox(ry1);
    musterY_->setObjectName(QStringLiteral("cmb_MusterY"));
    musterFuellen(musterY_);
    breiteY_ = feld(QStringLiteral("txb_BreiteY"), ry1);
    farbeY_ = farbBox(QStringLiteral("btn_FarbeY"), ry1);
    gy1->addWidget(new QLabel(Text(415), ry1), 2, 0);
    gy1->addWidget(musterY_, 2, 1);
    gy1->addWidget(new QLabel(Text(418), ry1), 3, 0);
    gy1->addWidget(breiteY_, 3, 1);
    gy1->addWidget(new QLabel(Text(417), ry1), 4, 0);
    gy1->addWidget(farbeY_, 4, 1);
    auto [ry2, gy2] = gitterRahmen(404, autoY2_, abstandY2_, QStringLiteral("Y2"));
    gy2->addWidget(new QLabel(w_.unit2, ry2), 1, 2);
    gitterY2_ = ry2;
    // Only the left axis and the time axis get pattern, width and colour rows; the right-axis grid
    // box holds just its auto switch and spacing and is hidden without right-axis curves.
    gitterY2_->setVisible(w_.kurven2 > 0);
    auto [rtg, gtg] = gitterRahmen(400, autoT_, abstandT_, QStringLiteral("T"));
    einheitT_ = new QComboBox(rtg);
    einheitT_->setObjectName(QStringLiteral("cmb_EinheitT"));
    einheitenFuellen(einheitT_);
    gtg->addWidget(einheitT_, 1, 2);
    musterT_ = new QComboBox(rtg);
    musterT_->setObjectName(QStringLiteral("cmb_MusterT"));
    musterFuellen(musterT_);
    breiteT_ = feld(QStringLiteral("txb_BreiteT"), rtg);
    farbeT_ = farbBox(QStringLiteral("btn_FarbeT"), rtg);
    gtg->addWidget(new QLabel(Text(415), rtg), 2, 0);
    gtg->addWidget(musterT_, 2, 1);
    gtg->addWidget(new QLabel(Text(418), rtg), 3, 0);
    gtg->addWidget(breiteT_, 3, 1);
    gtg->addWidget(new QLabel(Text(417), rtg), 4, 0);
    gtg->addWidget(farbeT_, 4, 1);
    l1->addStretch();
    seiten_->addTab(s1, Text(406));
    connect(autoT_, &QCheckBox::toggled, this, [this](bool an) {
        abstandT_->setEnabled(!an);
        einheitT_->setEnabled(!an);
    });
    connect(autoY1_, &QCheckBox::toggled, abstandY1_, [this](bool an) { abstandY1_->setEnabled(!an); });
    connect(autoY2_, &QCheckBox::toggled, abstandY2_, [this](bool an) { abstandY2_->setEnabled(!an); });
    for (QPushButton* b : {farbeT_, farbeY_})
        connect(b, &QPushButton::clicked, this, [this, b]() {
            // The colour picker can run a nested event loop; if the dialog is deleted meanwhile,
            // selbst turns null and the result is dropped, and an empty result leaves the colour
            // as it was.
            QPointer<frm_DiagrammSettings> selbst(this);
            const auto c = dienst().farbe(farbeVon(b), this);
            if (selbst && c)
                setzeFarbe(b, *c);
        });

    // Page 2: line styles.
    auto* s2 = new QWidget;
    auto* l2 = new QHBoxLayout(s2);
    for (int a = 0; a < 2; ++a) {
        // Axis index a (0 left, 1 right) becomes group a + 1 in Gemeinsam::stil; curve entries are
        // numbered from 1, so entry index is curve number minus one.
        auto* r = new QGroupBox(Text(a == 0 ? 403 : 404), s2);
        auto* g = new QGridLayout(r);
        const QString nr = QString::number(a + 1);
        kurve_[std::size_t(a)] = new QComboBox(r);
        kurve_[std::size_t(a)]->setObjectName(QStringLiteral("cmb_Kurve") + nr);
        for (int s = 1; s <= plot::kKurvenProGruppe; ++s)
            kurve_[std::size_t(a)]->addItem(QString::number(s));
        linie_[std::size_t(a)] = new QComboBox(r);
        linie_[std::size_t(a)]->setObjectName(QStringLiteral("cmb_Linie") + nr);
        musterFuellen(linie_[std::size_t(a)]);
        linienbreite_[std::size_t(a)] = feld(QStringLiteral("txb_Linienbreite") + nr, r);
        linienfarbe_[std::size_t(a)] = farbBox(QStringLiteral("btn_Linienfarbe") + nr, r);
        symbol_[std::size_t(a)] = new QComboBox(r);
        symbol_[std::size_t(a)]->setObjectName(QStringLiteral("cmb_Symbol") + nr);
        // Shapes are listed from 2, so entry index is shape minus two; shape 1 is not offered
        // here.
        for (int f = 2; f <= plot::kSymbolFormen; ++f)
            symbol_[std::size_t(a)]->addItem(SymbolShapeName(f));
        symbolgroesse_[std::size_t(a)] = feld(QStringLiteral("txb_Symbolgroesse") + nr, r);
        symbolfarbe_[std::size_t(a)] = farbBox(QStringLiteral("btn_Symbolfarbe") + nr, r);
        int z = 0;
        g->addWidget(new QLabel(Text(428), r), z, 0);
        g->addWidget(kurve_[std::size_t(a)], z++, 1);
        g->addWidget(new QLabel(Text(415), r), z, 0);
        g->addWidget(linie_[std::size_t(a)], z++, 1);
        g->addWidget(new QLabel(Text(418), r), z, 0);
        g->addWidget(linienbreite_[std::size_t(a)], z++, 1);
        g->addWidget(new QLabel(Text(417), r), z, 0);
        g->addWidget(linienfarbe_[std::size_t(a)], z++, 1);
        g->addWidget(new QLabel(Text(420), r), z, 0);
        g->addWidget(symbol_[std::size_t(a)], z++, 1);
        g->addWidget(new QLabel(Text(419), r), z, 0);
        g->addWidget(symbolgroesse_[std::size_t(a)], z++, 1);
        g->addWidget(new QLabel(Text(417), r), z, 0);
        g->addWidget(symbolfarbe_[std::size_t(a)], z++, 1);
        l2->addWidget(r);
        // Changing the curve reloads its style, the other widgets save on each change. textEdited
        // fires only on typing, not on setText in kurveZeigen, while currentIndexChanged also
        // fires on programmatic changes and is held off by fuellt_.
        connect(kurve_[std::size_t(a)], &QComboBox::currentIndexChanged, this, [this, a]() { kurveZeigen(a); });
        connect(linie_[std::size_t(a)], &QComboBox::currentIndexChanged, this, [this, a]() { stilSpeichern(a); });
        connect(symbol_[std::size_t(a)], &QComboBox::currentIndexChanged, this, [this, a]() { stilSpeichern(a); });
        connect(linienbreite_[std::size_t(a)], &QLineEdit::textEdited, this, [this, a]() { stilSpeichern(a); });
        connect(symbolgroesse_[std::size_t(a)], &QLineEdit::textEdited, this, [this, a]() { stilSpeichern(a); });
        for (QPushButton* b : {linienfarbe_[std::size_t(a)], symbolfarbe_[std::size_t(a)]})
            connect(b, &QPushButton::clicked, this, [this, b, a]() {
                QPointer<frm_DiagrammSettings> selbst(this);
                const auto c = dienst().farbe(farbeVon(b), this);
                if (!selbst || !c)
                    return;
                setzeFarbe(b, *c);
                // A colour change emits none of the signals watched above, so the style is saved
                // here explicitly.
                stilSpeichern(a);
            });
    }
    seiten_->addTab(s2, Text(414));

    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    auto* ok = new QPushButton(Text(300), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* abbrechen = new QPushButton(Text(301), this);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));
    knoepfe->addWidget(ok);
    knoepfe->addWidget(abbrechen);
    haupt->addLayout(knoepfe);
    connect(ok, &QPushButton::clicked, this, [this]() { okKlick(); });
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // Filling runs with fuellt_ still true; clearing it afterwards lets edits be saved from then
    // on.
    fuellen();
    fuellt_ = false;
    adjustSize();
    // Centres the sized dialog on the usable area of its screen.
    if (const QScreen* sc = screen())
        move(sc->availableGeometry().center() - rect().center());
}

void frm_DiagrammSettings::fuellen()
{
    const Gemeinsam& gm = Gemeinsam::instanz();
    // Shows limits rounded to six decimals, e.g. 0.12345678 as 0.123457; magnitudes of 1e290 and
    // more are left alone because multiplying by 1e6 could overflow.
    const auto r6 = [](double v) { return std::fabs(v) < 1e290 ? std::nearbyint(v * 1e6) / 1e6 : v; };
    ymin1_->setText(zahlText(r6(w_.Ymin1)));
    ymax1_->setText(zahlText(r6(w_.Ymax1)));
    ymin2_->setText(zahlText(r6(w_.Ymin2)));
    ymax2_->setText(zahlText(r6(w_.Ymax2)));
    const QLocale l = QLocale();
    // Converts a stored time to local time for display; an invalid date-time leaves both fields
    // empty.
    const auto zeigen = [&](double t, QLineEdit* datum, QLineEdit* zeit) {
        const QDateTime d = ardanis::dateTimeAusDatum(Zeitzone::ToLocalTime(t));
        datum->setText(d.isValid() ? l.toString(d.date(), QLocale::ShortFormat) : QString());
        zeit->setText(d.isValid() ? d.time().toString(QStringLiteral("HH:mm:ss")) : QString());
    };
    zeigen(w_.Tmin, datumVon_, zeitVon_);
    zeigen(w_.Tmax, datumBis_, zeitBis_);
    // The choice is derived: a view equal to the full data range means 'all', otherwise
    // FixedPeriod picks fixed over from-to.
    if (w_.Tmin == w_.DataTmin && w_.Tmax == w_.DataTmax)
        alle_->setChecked(true);
    else if (w_.FixedPeriod)
        fest_->setChecked(true);
    else
        vonBis_->setChecked(true);
    anzahl_->setText(QString::number(w_.T_Range_Count));
    // An out-of-range unit selects nothing (index -1) rather than a wrong unit.
    einheit_->setCurrentIndex(w_.T_Range_Unit >= 0 && w_.T_Range_Unit <= 3 ? w_.T_Range_Unit : -1);
    // Called directly so visibility matches the checked button even when no toggle fired.
    zeitWahl();

    autoT_->setChecked(gm.Grid_Tauto);
    autoY1_->setChecked(gm.Grid_Y1auto);
    autoY2_->setChecked(gm.Grid_Y2auto);
    // Set directly because setChecked emits toggled only when the state changes, so the handlers
    // may not have run.
    abstandT_->setEnabled(!gm.Grid_Tauto);
    einheitT_->setEnabled(!gm.Grid_Tauto);
    abstandY1_->setEnabled(!gm.Grid_Y1auto);
    abstandY2_->setEnabled(!gm.Grid_Y2auto);
    abstandT_->setText(zahlText(gm.T_Grid_Count));
    // Grid units are clamped to 0–3, so this combo always has a selection, unlike the range unit
    // above.
    einheitT_->setCurrentIndex(std::clamp(gm.T_Grid_Unit, 0, 3));
    abstandY1_->setText(zahlText(gm.Y1_Grid_Count));
    abstandY2_->setText(zahlText(gm.Y2_Grid_Count));
    musterT_->setCurrentIndex(gm.gitterX.muster - 1);
    breiteT_->setText(QString::number(gm.gitterX.breite));
    setzeFarbe(farbeT_, gm.gitterX.farbe);
    musterY_->setCurrentIndex(gm.gitterY.muster - 1);
    breiteY_->setText(QString::number(gm.gitterY.breite));
    setzeFarbe(farbeY_, gm.gitterY.farbe);
    // setCurrentIndex(0) emits nothing when the index already is 0, so curve 1's style is loaded
    // explicitly for each axis.
    for (int a = 0; a < 2; ++a) {
        kurve_[std::size_t(a)]->setCurrentIndex(0);
        kurveZeigen(a);
    }
}

void frm_DiagrammSettings::zeitWahl()
{
    for (QWidget* f : vonBisFelder_)
        f->setVisible(vonBis_->isChecked());
    for (QWidget* f : festFelder_)
        f->setVisible(fest_->isChecked());
}

void frm_DiagrammSettings::kurveZeigen(int a)
{
    // The previous fuellt_ is restored, not cleared, so a call from fuellen keeps suppression on;
    // otherwise the index changes below would make stilSpeichern store a mix of the old and new
    // curve's values.
    const bool alt = fuellt_;
    fuellt_ = true;
    const int s = kurve_[std::size_t(a)]->currentIndex() + 1;
    // With no entry selected the index is -1, so s is 0 and curve 1 is shown.
    const KurvenStil& k = Gemeinsam::instanz().stil(a + 1, std::max(s, 1));
    linie_[std::size_t(a)]->setCurrentIndex(k.linienMuster - 1);
    setzeFarbe(linienfarbe_[std::size_t(a)], k.linienFarbe);
    linienbreite_[std::size_t(a)]->setText(QString::number(k.linienBreite));
    // Combo indices are shape minus two, as for pattern minus one above, matching how the lists
    // were filled.
    symbol_[std::size_t(a)]->setCurrentIndex(k.symbolForm - 2);
    setzeFarbe(symbolfarbe_[std::size_t(a)], k.symbolFarbe);
    symbolgroesse_[std::size_t(a)]->setText(QString::number(k.symbolGroesse));
    fuellt_ = alt;
}

void frm_DiagrammSettings::stilSpeichern(int a)
{
    // Writes the axis widgets into the Gemeinsam style of the selected curve at once; nothing here
    // undoes that on Cancel.
    if (fuellt_)
        return;
    const std::size_t i = std::size_t(a);
    const QLocale l = QLocale();
    const auto breite = zahlAus(linienbreite_[i]->text(), l);
    const auto groesse = zahlAus(symbolgroesse_[i]->text(), l);
    // Checks pattern, line width and symbol size in that order; only the first bad widget gets
    // focus and the warning, and nothing is stored.
    QWidget* falsch = linie_[i]->currentIndex() < 0 ? static_cast<QWidget*>(linie_[i])
                    : !breite                        ? static_cast<QWidget*>(linienbreite_[i])
                    : !groesse                       ? static_cast<QWidget*>(symbolgroesse_[i])
                                                     : nullptr;
    if (falsch) {
        falsch->setFocus();
        dienst().meldung({Text(505), windowTitle(), ardanis::Symbol::Warnung, ardanis::Knoepfe::Ok}, this);
        return;
    }
    KurvenStil& k = Gemeinsam::instanz().stil(a + 1, kurve_[i]->currentIndex() + 1);
    k.linienMuster = linie_[i]->currentIndex() + 1;
    // Sizes are rounded to whole numbers and clamped to 0–100, e.g. 2.6 gives 3 and 250 gives 100.
    k.linienBreite = int(std::clamp(std::nearbyint(*breite), 0.0, 100.0));
    k.symbolGroesse = int(std::clamp(std::nearbyint(*groesse), 0.0, 100.0));
    // Clamped so that index -1 still stores shape 2.
    k.symbolForm = std::clamp(symbol_[i]->currentIndex() + 2, 2, plot::kSymbolFormen);
    k.linienFarbe = farbeVon(linienfarbe_[i]);
    k.symbolFarbe = farbeVon(symbolfarbe_[i]);
}

SettingsEingaben frm_DiagrammSettings::eingaben() const
{
    // A raw snapshot of texts and indices for settingsPruefen; nothing is parsed here.
    SettingsEingaben e;
    e.ymin1 = ymin1_->text();
    e.ymax1 = ymax1_->text();
    e.ymin2 = ymin2_->text();
    e.ymax2 = ymax2_->text();
    e.zeitVon = zeitVon_->text();
    e.zeitBis = zeitBis_->text();
    e.datumVon = datumVon_->text();
    e.datumBis = datumBis_->text();
    e.anzahl = anzahl_->text();
    e.einheit = einheit_->currentIndex();
    e.abstandT = abstandT_->text();
    e.einheitT = einheitT_->currentIndex();
    e.musterT = musterT_->currentIndex();
    e.breiteT = breiteT_->text();
    e.musterY = musterY_->currentIndex();
    e.breiteY = breiteY_->text();
    e.autoY1 = autoY1_->isChecked();
    e.abstandY1 = abstandY1_->text();
    e.autoY2 = autoY2_->isChecked();
    e.abstandY2 = abstandY2_->text();
    for (std::size_t a = 0; a < 2; ++a) {
        e.linienbreite[a] = linienbreite_[a]->text();
        e.linie[a] = linie_[a]->currentIndex();
        e.symbolgroesse[a] = symbolgroesse_[a]->text();
        e.symbol[a] = symbol_[a]->currentIndex();
    }
    return e;
}

void frm_DiagrammSettings::okKlick()
{
    const QLocale l = QLocale();
    const SettingsEingaben e = eingaben();
    // On a reported error the page of the bad field is shown, the field found by object name gets
    // focus, and the dialog stays open.
    if (const auto f = settingsPruefen(e, l)) {
        seiten_->setCurrentIndex(f->seite);
        if (QWidget* w = findChild<QWidget*>(f->feld))
            w->setFocus();
        dienst().meldung({Text(f->text), windowTitle(), ardanis::Symbol::Warnung, ardanis::Knoepfe::Ok}, this);
        return;
    }
    Gemeinsam& gm = Gemeinsam::instanz();
    // Dereferences without a check: every text parsed with it must be one settingsPruefen
    // accepted, so a new field read here needs a matching check there.
    const auto zahl = [&](const QString& t) { return *zahlAus(t, l); };
    gm.gitterX = {farbeVon(farbeT_), musterT_->currentIndex() + 1, int(std::clamp(std::nearbyint(zahl(e.breiteT)), 0.0, 100.0))};
    gm.gitterY = {farbeVon(farbeY_), musterY_->currentIndex() + 1, int(std::clamp(std::nearbyint(zahl(e.breiteY)), 0.0, 100.0))};
    const bool alt = fuellt_;
    // Stores the style shown for each axis, so the final state of the style widgets reaches
    // Gemeinsam even if no edit signal carried it.
    stilSpeichern(0);
    stilSpeichern(1);
    fuellt_ = alt;
    gm.Grid_Tauto = autoT_->isChecked();
    gm.Grid_Y1auto = autoY1_->isChecked();
    gm.Grid_Y2auto = autoY2_->isChecked();
    gm.T_Grid_Unit = einheitT_->currentIndex();
    gm.T_Grid_Count = std::nearbyint(zahl(e.abstandT));
    gm.Y1_Grid_Count = zahl(e.abstandY1);
    gm.Y2_Grid_Count = zahl(e.abstandY2);
    const double y1a = runden8(zahl(e.ymin1)), y1b = runden8(zahl(e.ymax1));
    const double y2a = runden8(zahl(e.ymin2)), y2b = runden8(zahl(e.ymax2));
    // Limits typed in reverse are swapped, e.g. Ymin 10 and Ymax 2 give 2 and 10.
    w_.Ymin1 = std::min(y1a, y1b);
    w_.Ymax1 = std::max(y1a, y1b);
    w_.Ymin2 = std::min(y2a, y2b);
    w_.Ymax2 = std::max(y2a, y2b);
    // Date and time are parsed separately and added; their results are dereferenced on the
    // strength of settingsPruefen, even when 'all' is chosen and the sum is not used.
    const double erster = *datumAus(e.datumVon, l) + *zeitAus(e.zeitVon, l);
    const double letzter = *datumAus(e.datumBis, l) + *zeitAus(e.zeitBis, l);
    double start = std::min(erster, letzter), ende = std::max(erster, letzter);
    w_.FixedPeriod = fest_->isChecked();
    w_.T_Range_Unit = einheit_->currentIndex();
    w_.T_Range_Count = int(std::nearbyint(zahl(e.anzahl)));
    // A fixed period ends at the later typed time and reaches back count units, e.g. count 3 with
    // unit 1 starts 3/24 before the end.
    if (w_.FixedPeriod) {
        const double einheit = w_.T_Range_Unit == 0 ? 1.0 / 1440 : w_.T_Range_Unit == 1 ? 1.0 / 24 : w_.T_Range_Unit == 2 ? 1.0 : 30.0;
        start = ende - w_.T_Range_Count * einheit;
    }
    if (alle_->isChecked()) {
        w_.Tmin = w_.DataTmin;
        w_.Tmax = w_.DataTmax;
    } else {
        // Typed times are local; ToStandardTime is the counterpart of the ToLocalTime used in
        // fuellen.
        w_.Tmin = Zeitzone::ToStandardTime(start);
        w_.Tmax = Zeitzone::ToStandardTime(ende);
    }
    w_.ok = true;
    accept();
}

} // namespace tavrochart
