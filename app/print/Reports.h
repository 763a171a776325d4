#pragma once
// The printed reports: the table report of a data set and the diagram report
// of a chart, drawn into any paged device (a printer or a PDF file) with one
// page frame of header and footer. Positions in millimetres of the printable
// area, origin at its top left corner.

#include "Datensatz.h"

#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace tavrochart {
class Diagram;
}

namespace ardanis {

struct DruckAuswahl {
    // Page margins in whole millimetres.
    int32_t RandOben = 5, RandUnten = 5, RandLinks = 15, RandRechts = 5;
    bool druckdatum = false;
    bool kommentar = false;
    bool pfad = false;
    bool about = false;
    bool kopfbild = false;
    QString kopfbildPfad;
    bool fussbild = false;
    QString fussbildPfad;
};

// What a report reads of a data window.
struct DruckQuelle {
    QString name;          // MyName: the caption (a file's path)
    QString typ;           // the type label of the window
    bool datei = false;    // the window shows a file
    QString kommentar;
    QString anzeigebereich;
    const Datensatz* daten = nullptr;
};

struct DruckTexte {
    QString druckdatum; // "Printdate"
    QString seite;      // "Page"
    QString datum;      // "Date"
    QString zeit;       // "Time"
};

// Progress 0..100; false when the user cancelled.
using DruckFortschritt = std::function<bool(int)>;

// The table report of records start..stop (1-based, stop < start: none).
// `wertText` gives the text of a special value. False when cancelled or the
// device could not be drawn on.
// `abbruch` runs while the job is still open when the user cancelled (a
// printer drops the job there).
bool ReportTabelle(QPagedPaintDevice& ziel, const DruckAuswahl& a, const DruckQuelle& q, int32_t start, int32_t stop,
                   const std::function<QString(double)>& wertText, const DruckTexte& texte,
                   const DruckFortschritt& fortschritt = {}, const std::function<void()>& abbruch = {});

// A header or footer picture that can be printed: a regular file (never a
// FIFO or device, which would block or never end) that loads as a picture.
bool druckBildLesbar(const QString& pfad);

// The diagram report: the descriptions of the sources in the order given,
// then the chart in the rest of the page. `name` heads the page.
bool ReportDiagramm(QPagedPaintDevice& ziel, const DruckAuswahl& a, const QString& name,
                    const QList<DruckQuelle>& quellen, tavrochart::Diagram& chart, const DruckTexte& texte);

} // namespace ardanis
