/*
 * Talks to an adapter over the instrument bus via KNTransmit, which takes a function number, a
 * double and an int that carry values both ways, and returns a result code, zero on success and
 * negative on failure. kanalzahlLesen sizes kanaele, Identifizieren fills each channel and the
 * device-wide settings, and EchtzeitLesen and Messbereich then rely on those channel entries, so
 * the count and identification come before readings. The free functions format readings with a
 * restricted set of decimal places, parse typed numbers and classify an ID by its top byte.
 */
#include "AdapterGeraet.h"

#include "Datum.h"
#include "KOMNET_Deklarationen.h"
#include "Sonderwert.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace ardanis {

namespace {
// The bus results the code tells apart; each step accepts only some of them.
constexpr int16_t kKeineAntwort = -23, kGestoert = -22, kSonderwert = -36, kNichtUnterstuetzt = -38;
}

int geraeteStellen(int32_t dezimalen)
{
    // Decimals 0, 2, 3 and 4 are kept; anything else, including 1, 5 or a negative value, gives 1
    // place, so 7 shows as one decimal.
    return (dezimalen == 0 || (dezimalen >= 2 && dezimalen <= 4)) ? int(dezimalen) : 1;
}

QString geraeteFormat(double wert, int32_t dezimalen)
{
    QLocale l = QLocale::system();
    // No grouping, so 1234.5 with one place reads "1234.5" or "1234,5", never with a thousands
    // mark.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(wert, 'f', geraeteStellen(dezimalen));
}

std::optional<double> eingabeZahl(const QString& text)
{
    bool ok = false;
    double w = QLocale::system().toDouble(text.trimmed(), &ok);
    // When the system locale rejects the text, the C locale is tried, so a point is accepted as
    // the decimal mark as well.
    if (!ok)
        w = QLocale::c().toDouble(text.trimmed(), &ok);
    // Infinite or NaN results and anything outside ±32767 give nothing, like unparseable text.
    if (!ok || !std::isfinite(w) || w < -32767 || w > 32767)
        return std::nullopt;
    return w;
}

bool istAdapter(int32_t id)
{
    // Only the top byte is compared: 0x38000001 gives 0x38 and counts as an adapter, 0x39000001
    // does not.
    const auto familie = (uint32_t(id) >> 24) & 0xFF;
    return familie == 0x38 || familie == 0x48 || familie == 0x98;
}

int16_t AdapterGeraet::kanalzahlLesen()
{
    double w = 0;
    int32_t n = 0;
    const int16_t r = KNTransmit(Basisadresse, 208, w, n);
    // On these two results the channel count and kanaele stay as they were; any other result, even
    // a negative one, sets the count from n.
    if (r == kKeineAntwort || r == kGestoert)
        return r;
    // A count of 0 or below becomes 1, and kanaele is reset to that many default channels.
    GeraeteKanalzahl = n <= 0 ? 1 : n;
    kanaele.assign(std::size_t(GeraeteKanalzahl), GeraeteKanal{});
    return r;
}

AdapterGeraet::Fehler AdapterGeraet::Identifizieren()
{
    // The flag is set for the whole identification; fehlschlag clears it on every early return, so
    // it never stays set after a failure.
    IdentifikationLaeuft = true;
    const auto fehlschlag = [this](const QString& schritt, int16_t r) {
        IdentifikationLaeuft = false;
        return Fehler{schritt, r};
    };
    double w = 0;
    int32_t n = 0;
    int16_t r = KNTransmit(Basisadresse, 254, w, n);
    if (r < 0)
        return fehlschlag(QStringLiteral("Func 254"), r);
    P_ProgVersion = w;
    // When kanaele does not match the count, for instance because kanalzahlLesen was not called,
    // it is rebuilt with at least one channel.
    if (kanaele.size() != std::size_t(GeraeteKanalzahl))
        kanaele.assign(std::size_t(std::max(1, GeraeteKanalzahl)), GeraeteKanal{});
    for (std::size_t i = 0; i < kanaele.size(); ++i) {
        // Each channel has its own address, base plus index: base 10 with three channels asks 10,
        // 11 and 12.
        const int16_t a = int16_t(Basisadresse + int(i));
        const QString adr = QString::number(a);
        GeraeteKanal& k = kanaele[i];
        // w and n are cleared before a call so an unsupported function leaves 0 rather than the
        // previous channel's value.
        w = 0;
        n = 0;
        if ((r = KNTransmit(a, 204, w, n)) != 0)
            return fehlschlag(adr + QStringLiteral(" KN_DEZIMALPUNKT"), r);
        k.Dezimalstellen = n;
        w = 0;
        r = KNTransmit(a, 200, w, n);
        // The display minimum and maximum accept kSonderwert and kNichtUnterstuetzt and store w as
        // returned; the decimal point needs exactly 0, and unit and measurement type accept only
        // kNichtUnterstuetzt.
        if (r != 0 && r != kSonderwert && r != kNichtUnterstuetzt)
            return fehlschlag(adr + QStringLiteral(" KN_MINANZEIGE"), r);
        k.AnzeigeMin = w;
        w = 0;
        r = KNTransmit(a, 201, w, n);
        if (r != 0 && r != kSonderwert && r != kNichtUnterstuetzt)
            return fehlschlag(adr + QStringLiteral(" KN_MAXANZEIGE"), r);
        k.AnzeigeMax = w;
        n = 0;
        r = KNTransmit(a, 202, w, n);
        if (r != 0 && r != kNichtUnterstuetzt)
            return fehlschlag(adr + QStringLiteral(" KN_EINHEIT"), r);
        k.EinheitCode = n;
        n = 0;
        r = KNTransmit(a, 199, w, n);
        if (r != 0 && r != kNichtUnterstuetzt)
            return fehlschlag(adr + QStringLiteral(" KN_MESSART"), r);
        k.MessartCode = n;
        k.Einheit = EinheitText(k.EinheitCode);
        k.Messart = MessartText(k.MessartCode);
    }
    n = 0;
    if ((r = KNTransmit(Basisadresse, 12, w, n)) != 0)
        return fehlschlag(QStringLiteral("KN_GETID"), r);
    LoggerTypCode = n;
    P_LoggerTyp = TypText(n);

    n = 0;
    r = KNTransmit(Basisadresse, 202, w, n);
    if (r != 0 && r != kNichtUnterstuetzt)
        return fehlschlag(QStringLiteral("KN_EINHEIT"), r);
    AktuelleEinheit = n;

    w = 32;
    n = 0;
    r = KNTransmit(Basisadresse, 32, w, n);
    // Set before the failure check: any result other than kNichtUnterstuetzt marks the height
    // correction as present.
    hoehenkorrekturDa = r != kNichtUnterstuetzt;
    if (r != 0 && r != kNichtUnterstuetzt)
        return fehlschlag(QStringLiteral("KN_KonfigFlagLesen"), r);
    // The stored height is read only when the flag call succeeded and returned a nonzero n;
    // otherwise GemerkteHoehe keeps its previous value.
    meeresniveau = r == 0 && n != 0;
    if (meeresniveau) {
        n = 0;
        if ((r = KNTransmit(Basisadresse, 220, w, n)) != 0)
            return fehlschlag(QStringLiteral("KN_KonfigFlagLesen"), r);
        GemerkteHoehe = n;
    }

    w = 0;
    n = 0;
    r = KNTransmit(Basisadresse, 216, w, n);
    // For offset and scaling, kSonderwert counts as unsupported: the correction is marked absent
    // and the step does not fail.
    if (r == kSonderwert)
        r = kNichtUnterstuetzt;
    offsetDa = r == 0;
    if (r == 0) {
        GemerkterOffset = w;
        offsetDezimalen = n;
    } else if (r != kNichtUnterstuetzt) {
        return fehlschlag(QStringLiteral("OffsetKorrLesen"), r);
    }
    w = 0;
    r = KNTransmit(Basisadresse, 214, w, n);
    if (r == kSonderwert)
        r = kNichtUnterstuetzt;
    skalierungDa = r == 0;
    if (r == 0)
        GemerkteSkalierung = w;
    else if (r != kNichtUnterstuetzt)
        return fehlschlag(QStringLiteral("ScaleCorrLesen"), r);

    n = 0;
    r = ParameterLesen(Basisadresse, 90, n);
    if (r != 0 && r != kNichtUnterstuetzt)
        return fehlschlag(QStringLiteral("Zyklus"), r);
    GemerkterTiefpass = n;
    // Success returns a Fehler with an empty step name.
    IdentifikationLaeuft = false;
    return {};
}

AdapterGeraet::Echtzeit AdapterGeraet::EchtzeitLesen(const QString& fehlerPrefix) const
{
    Echtzeit e;
    for (std::size_t i = 0; i < kanaele.size(); ++i) {
        double w = 0;
        int32_t n = 0;
        const int16_t r = KNTransmit(int16_t(Basisadresse + int(i)), 0, w, n);
        // A lost connection returns at once; werte, dezimalen and texte then hold only the
        // channels read before it.
        if (r == kKeineAntwort || r == kGestoert) {
            e.verloren = r;
            return e;
        }
        e.werte.push_back(w);
        e.dezimalen.push_back(n);
        // Other negative results still keep the value and show the prefix with the code; a
        // kSonderwert result shows WertText only when istSonderwert holds, otherwise the formatted
        // value with its unit.
        if (r < 0 && r != kSonderwert)
            e.texte << fehlerPrefix + QStringLiteral(" ZM2 ") + QString::number(r);
        else if (r == kSonderwert && istSonderwert(w))
            e.texte << WertText(w);
        else
            e.texte << geraeteFormat(w, n) + u' ' + kanaele[i].Einheit;
    }
    return e;
}

int16_t AdapterGeraet::Clocksetzen() const
{
    double w = datumAusDateTime(QDateTime::currentDateTime());
    int32_t n = 0;
    return KNTransmit(Basisadresse, 234, w, n);
}

int16_t AdapterGeraet::LoggerStore() const
{
    double w = 0;
    int32_t n = 6;
    return KNTransmit(Basisadresse, 227, w, n);
}

QString AdapterGeraet::typText() const
{
    // The version keeps its integer part and splits the last digit off: 23.7 becomes 23 and reads
    // "V2.3".
    const int version = int(P_ProgVersion);
    return P_LoggerTyp + QStringLiteral(" #") + seriennummerText(LoggerTypCode)
         + QStringLiteral(" V%1.%2").arg(version / 10).arg(version % 10);
}

QString AdapterGeraet::Messbereich(int kanal) const
{
    // Channels are counted from 1, so channel 1 uses kanaele[0].
    const GeraeteKanal& k = kanaele[std::size_t(kanal - 1)];
    return geraeteFormat(k.AnzeigeMin, k.Dezimalstellen) + QStringLiteral("...") + geraeteFormat(k.AnzeigeMax, k.Dezimalstellen)
         + u' ' + k.Einheit;
}

} // namespace ardanis
