/*
 * Edits an adapter's settings: unit, offset, scaling, low-pass and altitude correction. anzeigen
 * fills the widgets from the values kept in geraet_, and each field's handler sends a changed
 * value to the adapter at geraet_.Basisadresse through KNTransmit or ParameterSchreiben. A success
 * stores the value in geraet_ and shows it formatted; result -44 shows a hint and still keeps the
 * value, and other negative results restore the field or show the error text. darfAendern gates
 * the handlers, so nothing is sent while a recording or an identification runs or while anzeigen
 * refills the page.
 */
#include "EinstellungsSeite.h"

#include "AdapterGeraet.h"
#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "Prompts.h"
#include "Sprache.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <optional>

namespace ardanis {

namespace {

// The codes offered in the unit box, in list order: entry i of the box stands for kEinheiten[i].
constexpr int32_t kEinheiten[10] = {18, 19, 20, 21, 22, 24, 25, 27, 28, 71};

// Uses the system locale without group separators, so 1234.5 with 2 places shows as "1234.50" or
// "1234,50", never with a thousands mark.
QString format(double w, int stellen)
{
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(w, 'f', stellen);
}

} // namespace

// An index outside the list, such as -1 for a box without a current item, falls back to 21, the
// code that entry 3 holds.
int32_t einheitFuerEintrag(int eintrag)
{
    return (eintrag >= 0 && eintrag < 10) ? kEinheiten[eintrag] : 21;
}

// A code missing from the table selects entry 3, so the box always shows some entry.
int eintragFuerEinheit(int32_t code)
{
    for (int i = 0; i < 10; ++i)
        if (kEinheiten[i] == code)
            return i;
    return 3;
}

// Texts come later from Beschriftungen and values from anzeigen; the constructor only builds
// widgets and wires their signals.
EinstellungsSeite::EinstellungsSeite(AdapterGeraet& geraet, std::function<QString()> titel, QWidget* eltern)
    : QWidget(eltern), geraet_(geraet), titel_(std::move(titel))
{
    auto* g = new QGridLayout(this);
    const auto feld = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    lblEinheit_ = new QLabel(this);
    einheit_ = new QComboBox(this);
    einheit_->setObjectName(QStringLiteral("cmb_Einheit"));
    lblOffset_ = new QLabel(this);
    offset_ = feld("txb_Offset");
    offsetEinheit_ = new QLabel(this);
    offsetEinheit_->setObjectName(QStringLiteral("lbl_OffsetUnit"));
    lblSkalierung_ = new QLabel(this);
    skalierung_ = feld("txb_Scale");
    lblTiefpass_ = new QLabel(this);
    tiefpass_ = feld("txb_Tiefpass");
    lblBereich_ = new QLabel(this);
    g->addWidget(lblEinheit_, 0, 0);
    g->addWidget(einheit_, 0, 1);
    g->addWidget(lblOffset_, 1, 0);
    g->addWidget(offset_, 1, 1);
    g->addWidget(offsetEinheit_, 1, 2);
    g->addWidget(lblSkalierung_, 2, 0);
    g->addWidget(skalierung_, 2, 1);
    g->addWidget(lblTiefpass_, 3, 0);
    g->addWidget(tiefpass_, 3, 1);
    g->addWidget(lblBereich_, 3, 2);
    rahmen_ = new QGroupBox(this);
    rahmen_->setObjectName(QStringLiteral("frm_Sealevel"));
    auto* r = new QGridLayout(rahmen_);
    option0_ = new QRadioButton(rahmen_);
    option1_ = new QRadioButton(rahmen_);
    lblHoehe1_ = new QLabel(rahmen_);
    // feld parents the altitude field to the page; adding it to the group box's layout moves it
    // into rahmen_.
    hoehe_ = feld("txb_Sealevel");
    lblHoehe2_ = new QLabel(rahmen_);
    r->addWidget(option0_, 0, 0, 1, 3);
    r->addWidget(option1_, 1, 0, 1, 3);
    r->addWidget(lblHoehe1_, 2, 0);
    r->addWidget(hoehe_, 2, 1);
    r->addWidget(lblHoehe2_, 2, 2);
    g->addWidget(rahmen_, 4, 0, 1, 3);
    // The empty stretch row keeps the rows above it at the top of the page.
    g->setRowStretch(5, 1);

    // activated comes only from a user's choice, not from setCurrentIndex, so anzeigen selecting
    // an entry sends nothing.
    connect(einheit_, &QComboBox::activated, this, [this](int) { Edit_Einheit(); });
    // A choice made with the keyboard applies when the list loses the focus.
    einheit_->installEventFilter(this);
    connect(offset_, &QLineEdit::editingFinished, this, &EinstellungsSeite::offsetBestaetigt);
    connect(skalierung_, &QLineEdit::editingFinished, this, &EinstellungsSeite::skalierungBestaetigt);
    connect(tiefpass_, &QLineEdit::editingFinished, this, &EinstellungsSeite::tiefpassBestaetigt);
    connect(hoehe_, &QLineEdit::editingFinished, this, &EinstellungsSeite::hoeheBestaetigt);
    connect(option0_, &QRadioButton::clicked, this, [this] { hoehenOption(0); });
    connect(option1_, &QRadioButton::clicked, this, [this] { hoehenOption(1); });
}

void EinstellungsSeite::Beschriftungen()
{
    lblEinheit_->setText(LadeText(333));
    lblOffset_->setText(LadeText(334));
    lblSkalierung_->setText(LadeText(335));
    lblTiefpass_->setText(LadeText(336));
    lblBereich_->setText(LadeText(339));
    rahmen_->setTitle(LadeText(420));
    option0_->setText(LadeText(421));
    option1_->setText(LadeText(422));
    lblHoehe1_->setText(LadeText(423));
    lblHoehe2_->setText(LadeText(424));
}

// While anzeigen_ is true, darfAendern and Edit_Einheit refuse, so a handler reached during the
// refill sends nothing; Edit_Einheit also calls this method.
void EinstellungsSeite::anzeigen()
{
    anzeigen_ = true;
    // The unit names are added once; later calls only select the entry.
    if (einheit_->count() == 0)
        for (int i = 0; i < 10; ++i)
            einheit_->addItem(EinheitText(kEinheiten[i]));
    einheit_->setCurrentIndex(eintragFuerEinheit(geraet_.AktuelleEinheit));
    offsetEinheit_->setText(EinheitText(geraet_.AktuelleEinheit));
    // The offset uses the first channel's decimals, or 1 place when the adapter has no channels.
    const int stellen = geraet_.kanaele.empty() ? 1 : geraet_.kanaele.front().Dezimalstellen;
    offset_->setText(format(geraet_.GemerkterOffset, stellen));
    offset_->setVisible(geraet_.offsetDa);
    lblOffset_->setVisible(geraet_.offsetDa);
    offsetEinheit_->setVisible(geraet_.offsetDa);
    skalierung_->setText(format(geraet_.GemerkteSkalierung, 3));
    skalierung_->setVisible(geraet_.skalierungDa);
    lblSkalierung_->setVisible(geraet_.skalierungDa);
    // The low-pass value is kept in hundredths: 250 is shown as "2.50".
    tiefpass_->setText(format(geraet_.GemerkterTiefpass / 100.0, 2));
    rahmen_->setVisible(geraet_.hoehenkorrekturDa);
    (geraet_.meeresniveau ? option1_ : option0_)->setChecked(true);
    hoeheZeigen();
    anzeigen_ = false;
}

// The altitude field and its labels show only while the second option is checked.
void EinstellungsSeite::hoeheZeigen()
{
    hoehe_->setText(QString::number(geraet_.GemerkteHoehe));
    const bool sichtbar = option1_->isChecked();
    hoehe_->setVisible(sichtbar);
    lblHoehe1_->setVisible(sichtbar);
    lblHoehe2_->setVisible(sichtbar);
}

// Disabling the widgets stops new edits; aufnahme_ also makes darfAendern refuse a handler that
// still runs.
void EinstellungsSeite::setAufnahme(bool laeuft)
{
    aufnahme_ = laeuft;
    for (QWidget* w : std::initializer_list<QWidget*>{einheit_, offset_, skalierung_, tiefpass_, hoehe_, rahmen_})
        w->setEnabled(!laeuft);
}

bool EinstellungsSeite::eventFilter(QObject* o, QEvent* e)
{
    // A focus change to the box's own popup is ignored; only leaving the box with an entry that
    // differs from the current unit applies it.
    if (o == einheit_ && e->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason
        && einheit_->currentIndex() != eintragFuerEinheit(geraet_.AktuelleEinheit)) {
        // After the focus has moved: the answer may be a message box.
        QMetaObject::invokeMethod(this, [this] {
            // Checked again when the queued call runs, since the choice may have been applied or
            // reset meanwhile.
            if (einheit_->currentIndex() != eintragFuerEinheit(geraet_.AktuelleEinheit))
                Edit_Einheit();
        }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

bool EinstellungsSeite::darfAendern() const
{
    // Basisadresse 0 means no adapter is attached.
    return geraet_.Basisadresse != 0 && !aufnahme_ && !geraet_.IdentifikationLaeuft && !anzeigen_;
}

void EinstellungsSeite::hinweis(int text)
{
    Meldung m;
    m.text = LadeText(text);
    m.titel = titel_();
    // Only text 714 is shown with a warning symbol; the other hints are information.
    m.symbol = text == 714 ? Symbol::Warnung : Symbol::Information;
    prompts().meldung(m, this);
}

void EinstellungsSeite::warnung(const QString& text)
{
    Meldung m;
    m.text = text;
    m.titel = titel_();
    m.symbol = Symbol::Warnung;
    prompts().meldung(m, this);
}

void EinstellungsSeite::Edit_Einheit()
{
    // The same refusal as darfAendern, except that a running recording is not checked here.
    if (geraet_.Basisadresse == 0 || geraet_.IdentifikationLaeuft || anzeigen_)
        return;
    double w = 0;
    int32_t code = einheitFuerEintrag(einheit_->currentIndex());
    // The chosen code is sent with function 194; the result decides whether the box keeps it.
    const int16_t r = KNTransmit(geraet_.Basisadresse, 194, w, code);
    // A changed unit makes Identifizieren run before AktuelleEinheit is set, then anzeigen
    // refreshes every field; e.g. choosing entry 0 while the unit is 21 stores 18 and emits
    // identifiziert.
    const auto uebernehmen = [&](int32_t neu) {
        einheit_->setCurrentIndex(eintragFuerEinheit(neu));
        if (neu != geraet_.AktuelleEinheit) {
            // A new unit changes ranges, decimals and corrections: read them again.
            if (!geraet_.IdentifikationLaeuft)
                geraet_.Identifizieren();
            geraet_.AktuelleEinheit = neu;
            anzeigen();
            emit identifiziert();
        }
    };
    // Results -44 and -38 show hint 704 or 705 but still keep the chosen unit.
    if (r == -44 || r == -38) {
        hinweis(r == -44 ? 704 : 705);
        uebernehmen(code);
    } else if (r < 0) {
        // Any other failure returns the box to the unit in use without a message.
        einheit_->setCurrentIndex(eintragFuerEinheit(geraet_.AktuelleEinheit));
    } else {
        uebernehmen(code);
    }
    // Runs on every path, so the offset's unit label always matches the kept unit.
    offsetEinheit_->setText(EinheitText(geraet_.AktuelleEinheit));
}

void EinstellungsSeite::offsetBestaetigt()
{
    const int stellen = geraet_.kanaele.empty() ? 1 : geraet_.kanaele.front().Dezimalstellen;
    korrekturBestaetigen(offset_, 217, geraet_.GemerkterOffset, stellen);
}

void EinstellungsSeite::skalierungBestaetigt()
{
    korrekturBestaetigen(skalierung_, 215, geraet_.GemerkteSkalierung, 3);
}

// Shared by offset and scaling; gemerkt is the geraet_ value that the field mirrors.
void EinstellungsSeite::korrekturBestaetigen(QLineEdit* feld, int16_t funktion, double& gemerkt, int stellen)
{
    const auto wiederherstellen = [&] { feld->setText(format(gemerkt, stellen)); };
    if (!darfAendern()) {
        wiederherstellen();
        return;
    }
    // Input that is not a number restores the old value and returns the focus to the field for a
    // new try.
    const std::optional<double> z = eingabeZahl(feld->text());
    if (!z) {
        hinweis(714);
        wiederherstellen();
        feld->setFocus();
        return;
    }
    double w = *z;
    int32_t n = 0;
    // w goes to KNTransmit by reference and is stored afterwards, so the value kept is whatever w
    // holds after the call.
    const int16_t r = KNTransmit(geraet_.Basisadresse, funktion, w, n);
    if (r == -44) {
        hinweis(704);
    } else if (r < 0) {
        wiederherstellen();
        feld->setFocus();
        warnung(FehlerText(r));
        return;
    }
    gemerkt = w;
    wiederherstellen();
}

void EinstellungsSeite::tiefpassBestaetigt()
{
    const auto wiederherstellen = [&] { tiefpass_->setText(format(geraet_.GemerkterTiefpass / 100.0, 2)); };
    if (!darfAendern()) {
        wiederherstellen();
        return;
    }
    const std::optional<double> z = eingabeZahl(tiefpass_->text());
    if (!z) {
        hinweis(714);
        wiederherstellen();
        return;
    }
    // Rounding rather than truncating matters: 0.29 * 100 is 28.999999999999996 in double, and
    // nearbyint sends 29 where a cast would send 28.
    int32_t n = int32_t(std::nearbyint(*z * 100));
    // ParameterSchreiben with parameter 90 is used instead of KNTransmit.
    const int16_t r = ParameterSchreiben(geraet_.Basisadresse, 90, n);
    if (r == -44) {
        hinweis(704);
    } else if (r < 0) {
        warnung(FehlerText(r)); // the box keeps the typed text
        return;
    }
    geraet_.GemerkterTiefpass = n;
    wiederherstellen();
}

void EinstellungsSeite::hoeheBestaetigt()
{
    if (!darfAendern()) {
        hoehe_->setText(QString::number(geraet_.GemerkteHoehe));
        return;
    }
    const std::optional<double> z = eingabeZahl(hoehe_->text());
    if (!z) {
        hinweis(714);
        hoehe_->setText(QString::number(geraet_.GemerkteHoehe));
        return;
    }
    double w = 0;
    // The cast truncates toward zero: an entry of 123.9 sends 123.
    int32_t n = int32_t(*z);
    const int16_t r = KNTransmit(geraet_.Basisadresse, 221, w, n);
    if (r == -44) {
        hinweis(704);
    } else if (r < 0) {
        warnung(FehlerText(r));
        return;
    }
    geraet_.GemerkteHoehe = n;
    // The field shows the whole number that was stored, not the text that was typed.
    hoehe_->setText(QString::number(n));
}

void EinstellungsSeite::hoehenOption(int index)
{
    // Whatever happens, the buttons show the adapter's setting.
    const auto zeigen = [this] {
        (geraet_.meeresniveau ? option1_ : option0_)->setChecked(true);
        hoeheZeigen();
    };
    if (!darfAendern()) {
        zeigen();
        return;
    }
    // n goes in as the chosen option (0 or 1) and is read afterwards as the adapter's setting.
    double w = 32;
    int32_t n = index;
    const int16_t r = KNTransmit(geraet_.Basisadresse, 160, w, n);
    // Result -38 hides the whole altitude frame and leaves meeresniveau as it was.
    if (r == -38) {
        rahmen_->hide();
        zeigen();
        return;
    }
    if (r == -44) {
        hinweis(704); // the adapter kept a setting of its own: n holds it
    } else if (r != 0) {
        zeigen();
        warnung(FehlerText(r));
        return;
    }
    // A success or a -44 shows the frame again, in case an earlier -38 hid it.
    rahmen_->show();
    // When the correction is on, its altitude is read with function 220 and stored before
    // meeresniveau is set.
    if (n != 0) {
        double w2 = 0;
        int32_t hoehe = 0;
        if (const int16_t r2 = KNTransmit(geraet_.Basisadresse, 220, w2, hoehe); r2 != 0) {
            // Switched on, but its altitude unread: shown as on, with the last known altitude.
            geraet_.meeresniveau = true;
            zeigen();
            warnung(FehlerText(r2));
            return;
        }
        geraet_.GemerkteHoehe = hoehe;
        geraet_.meeresniveau = true;
    } else {
        // Switched off: the kept altitude stays in GemerkteHoehe but is hidden.
        geraet_.meeresniveau = false;
    }
    zeigen();
}

} // namespace ardanis
