#pragma once
// The time zone times are shown in. Records hold wall-clock times of the
// machine that recorded them, without a zone; shown in the local zone they
// stay exactly as recorded. In UTC or a named zone each record's time is
// taken as an instant (UtcUhr: cyclic records from their start on, so a
// clock change during the recording neither jumps nor repeats) and read off
// that zone's clock.

#include "Datum.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <vector>

namespace ardanis {

struct Datensatz;

class Anzeigezone {
public:
    enum class Art { Lokal, Utc, Benannt };
    Anzeigezone() = default;
    static Anzeigezone utc();
    // An IANA name ("Europe/Berlin"); nullopt-like invalid zone when unknown.
    static Anzeigezone benannt(const QByteArray& iana);
    // From the settings' text: "local", "UTC" or an IANA name. Unknown
    // names give the local zone (`gueltig` tells).
    static Anzeigezone ausText(const QString& text, bool* gueltig = nullptr);
    QString text() const;

    Art art() const { return art_; }
    bool lokal() const { return art_ == Art::Lokal; }
    QTimeZone zone() const;
    // As headers and axis titles name it: "UTC", "Europe/Berlin"; the local
    // zone by the machine's zone name.
    QString name() const;
    // The name where a table, an axis or a report says which clock its
    // times are on: none for the local clock, whose times are as recorded.
    QString angabe() const { return lokal() ? QString() : name(); }

    bool operator==(const Anzeigezone&) const = default;

private:
    Art art_ = Art::Lokal;
    QByteArray id_;
};

// The zone of this process (settings of the program, option of the tool).
const Anzeigezone& anzeigezone();
void setAnzeigezone(const Anzeigezone& z);

// A data set's dates turned into dates on the display zone's clock (days
// since 1899-12-30, the same number format, so all formatting stays as it
// is). The local zone leaves every date untouched.
class Anzeigeuhr {
public:
    // `uhr`: how the data set's dates become instants (utcUhr(d), or
    // UtcUhr::jeDatum() for a few dates of timed records).
    Anzeigeuhr(const UtcUhr& uhr, const Anzeigezone& zone = anzeigezone());
    // For the data set: utcUhr(d) when `ganz` (all records follow), else the
    // cheap form that looks each timed date up by itself.
    static Anzeigeuhr fuer(const Datensatz& d, bool ganz, const Anzeigezone& zone = anzeigezone());

    bool unveraendert() const { return lokal_; }
    double operator()(double datum) const
    {
        if (lokal_ || !gueltigesDatum(datum))
            return datum;
        return ausInstant(uhr_.us1970(datum));
    }
    // An instant (microseconds since 1970) on the display clock.
    double ausInstant(int64_t us1970) const;
    // n dates, each as operator() gives it.
    std::vector<double> umgerechnet(const double* daten, std::size_t n) const;

private:
    UtcUhr uhr_;
    QTimeZone zone_;
    bool lokal_ = true;
    bool fest_ = false; // a zone without transitions (UTC, fixed offsets)
    // The offset of the last instant looked up and the span it holds for.
    mutable int64_t von_ = 0, bis_ = -1, versatzUs_ = 0;
};

} // namespace ardanis
