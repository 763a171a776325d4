/*
 * Strict text-to-number conversions that throw LaufzeitFehler. zahlStreng checks the whole text
 * against a pattern before converting, and the integer and single variants reuse it, rounding and
 * range-checking afterwards. fuehrendeZahl is the lenient counterpart, singleText formats a float
 * in its shortest round-tripping decimal form, and wahrheitswert accepts "True"/"False" before
 * falling back to the strict number rules.
 */
#include "Zahlen.h"

#include "LaufzeitFehler.h"
#include "Runden.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace ardanis {

namespace {

const QRegularExpression& zahlMuster()
{
    // An exponent is accepted in addition to the forms listed in the header; anything else, such
    // as "1,5" or "0x10", fails the pattern and throws 13.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return re;
}

template <typename T>
T ganzzahl(const QString& text)
{
    // Rounding comes before the range check. Example: "2.5" gives 2, while "32767.5" rounds to
    // 32768 and throws 6 for int16_t.
    const double w = rundenGerade(zahlStreng(text));
    if (w < double(std::numeric_limits<T>::min()) || w > double(std::numeric_limits<T>::max()))
        throw LaufzeitFehler(fehler::Ueberlauf);
    return T(w);
}

} // namespace

double zahlStreng(const QString& text)
{
    if (!zahlMuster().match(text).hasMatch())
        throw LaufzeitFehler(fehler::Typenkonflikt);
    bool ok = false;
    const double w = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(w))
        throw LaufzeitFehler(fehler::Ueberlauf);
    return w;
}

int16_t zahl16(const QString& text) { return ganzzahl<int16_t>(text); }
int32_t zahl32(const QString& text) { return ganzzahl<int32_t>(text); }

float zahlSingle(const QString& text)
{
    const double w = zahlStreng(text);
    if (std::fabs(w) > double(std::numeric_limits<float>::max()))
        throw LaufzeitFehler(fehler::Ueberlauf);
    return float(w);
}

double fuehrendeZahl(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+))"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0.0;
    return m.captured(0).trimmed().toDouble();
}

QString singleText(float wert)
{
    // Tries 0 to 9 decimals and returns the first that reads back exactly. Example: 0.1f fails
    // with "0" and succeeds with "0.1".
    for (int stellen = 0; stellen <= 9; ++stellen) {
        QString t = QString::number(double(wert), 'f', stellen);
        if (t.toFloat() == wert) {
            if (t == QStringLiteral("-0"))
                t = QStringLiteral("0");
            return t;
        }
    }
    return QString::number(double(wert), 'f', 9);
}

bool wahrheitswert(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Example: "2" gives true, "0" false, and "yes" throws 13.
    return zahlStreng(t) != 0.0;
}

} // namespace ardanis
