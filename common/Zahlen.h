#pragma once
// Strict conversions of stored texts to numbers and plain number texts.
// A text that is not a number throws LaufzeitFehler(13); a number outside the
// target's range throws LaufzeitFehler(6).

#include <QString>
#include <cstdint>

namespace ardanis {

// Accepts surrounding blanks, a sign, digits and an optional fraction with a
// point ("12", "-3", " 4.5 "). Integers are rounded halves to even.
double zahlStreng(const QString& text);
int16_t zahl16(const QString& text);
int32_t zahl32(const QString& text);
float zahlSingle(const QString& text);

// The leading number of a text, 0 when it does not start with one ("-1x" -> -1).
double fuehrendeZahl(const QString& text);

// Plain decimal text without blanks and without exponent, shortest form that
// reads back to the same single-precision value.
QString singleText(float wert);

// Booleans are stored as "True"/"False"; numbers are accepted too.
bool wahrheitswert(const QString& text);
inline QString wahrheitsText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace ardanis
