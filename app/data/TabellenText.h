#pragma once
// Texts of the data table and of copied rows, free of widgets.

#include "Datensatz.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <limits>

namespace ardanis {

// The locale's short date and long time formats (the long time without a
// time-zone field).
QString kurzesDatumFormat(const QLocale& l);
QString langeZeitFormat(const QLocale& l);

QString datumText(double t, const QLocale& l);
// Long time of the second a time stamp lies in (cut, after rounding to the
// millisecond).
QString zeitText(double t, const QLocale& l);
// Date and time with a space between; empty for a stamp that is no date.
QString datumZeitText(double t, const QLocale& l);
// Time column: with a time base above 0 the milliseconds follow ("12:22:23.000").
QString tabellenZeitText(double t, int32_t timebase, const QLocale& l);
// Milliseconds of a time stamp within its second (0..999), as tables and
// exports show them.
int millisekunden(double t);

// The same date and time texts for many records in a row (a printed table):
// the formats are looked up once, a day's date text is made once.
class ZeitTexte {
public:
    explicit ZeitTexte(const QLocale& l);
    QString datum(double t);
    // With milliseconds: as the table with a time base above 0.
    QString zeit(double t, bool mitMs) const;

private:
    QLocale locale_;
    QString datumFormat_, zeitFormat_;
    qint64 tag_ = std::numeric_limits<qint64>::min();
    QString datum_;
};

// A value in a number format "0", "0.0" ... "0.0000", with the locale's
// decimal separator.
QString wertText(double v, const QString& format, const QLocale& l);

// Text of a special value (from the bus library).
using SonderText = std::function<QString(double)>;

// The clipboard text of records von..bis (1-based, inclusive): two header
// lines (cells each followed by TAB), then per record CR + number, date,
// time and every channel, each followed by TAB. Special values (100000000
// and up) are given as their text. `abbrechen` is asked every 100 records.
QString kopierText(const Datensatz& d, const QStringList& kopfZeile0, const QStringList& kopfZeile1, int32_t von,
                   int32_t bis, const QLocale& l, const SonderText& sonder,
                   const std::function<bool(int prozent)>& weiter = {});

} // namespace ardanis
