#include "Reports.h"

#include "Diagram.h"
#include "DruckLayout.h"
#include "Pfade.h"
#include "Sonderwert.h"
#include "TabellenText.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace ardanis {

namespace {

// A page of a report: millimetres to device pixels, fonts, text metrics.
class Seite {
public:
    Seite(QPainter& p, QPagedPaintDevice& d, const DruckAuswahl& a) : p_(p), a_(a)
    {
        pxMm_ = d.logicalDpiX() / 25.4;
        const QRectF r = d.pageLayout().paintRect(QPageLayout::Millimeter);
        breite_ = r.width();
        hoehe_ = r.height();
        Druckbreite = breite_ - a.RandLinks - a.RandRechts;
        Druckhoehe = hoehe_ - a.RandOben - a.RandUnten;
    }

    double Druckbreite = 0, Druckhoehe = 0;

    void schrift(int punkte, bool fett)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(punkte);
        f.setBold(fett);
        p_.setFont(f);
    }
    // Width and height of a text in millimetres in the current font.
    double breite(const QString& t) const { return QFontMetricsF(p_.font(), p_.device()).horizontalAdvance(t) / pxMm_; }
    double th() const { return QFontMetricsF(p_.font(), p_.device()).height() / pxMm_; }
    // Text with its top left corner at (x, y).
    void text(double x, double y, const QString& t)
    {
        const QFontMetricsF fm(p_.font(), p_.device());
        p_.drawText(QPointF(x * pxMm_, y * pxMm_ + fm.ascent()), t);
    }
    void textRechts(double xRechts, double y, const QString& t) { text(xRechts - breite(t), y, t); }
    void linie(double x0, double y0, double x1, double y1, double staerke)
    {
        p_.setPen(QPen(Qt::black, staerke * 0.1 * pxMm_));
        p_.drawLine(QPointF(x0 * pxMm_, y0 * pxMm_), QPointF(x1 * pxMm_, y1 * pxMm_));
    }
    // A picture at its own size; returns its height in millimetres.
    double bild(const QImage& img, double xRechts, double y)
    {
        const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 3780;
        const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 3780;
        const double w = img.width() * 1000.0 / dpmX, h = img.height() * 1000.0 / dpmY;
        p_.drawImage(QRectF((xRechts - w) * pxMm_, y * pxMm_, w * pxMm_, h * pxMm_), img);
        return h;
    }
    QPainter& maler() { return p_; }
    double pxMm() const { return pxMm_; }

private:
    QPainter& p_;
    const DruckAuswahl& a_;
    double pxMm_ = 1;
    double breite_ = 0, hoehe_ = 0;
};

QImage bildLaden(bool an, const QString& pfad)
{
    if (!an || pfad.isEmpty() || !QFileInfo::exists(pfad))
        return {};
    return QImage(pfad);
}

struct Rahmen {
    double headerEndeY = 0;
    double footerAnfangY = 0;
};

// Header and footer of a page.
Rahmen header(Seite& s, const DruckAuswahl& a, const QString& name, const QString& kommentar, int seite,
              const DruckTexte& texte)
{
    const double randL = a.RandLinks;
    double y = a.RandOben;
    if (const QImage kopf = bildLaden(a.kopfbild, a.kopfbildPfad); !kopf.isNull())
        y += s.bild(kopf, randL + s.Druckbreite, y);
    s.schrift(12, true);
    QString titel = name;
    if (a.pfad) {
        // Wider than the line: folders in the middle give way to "..." until
        // the path fits (or nothing more can be left out).
        for (int grenze = int(titel.size()) - 2; s.breite(titel) > s.Druckbreite && grenze > 0; grenze -= 2) {
            const QString kuerzer = PfadKuerzen(name, grenze);
            if (kuerzer.size() < titel.size())
                titel = kuerzer;
        }
    } else {
        titel = titel.mid(titel.lastIndexOf(u'/') + 1);
    }
    s.text(randL, y, titel);
    y += 1.1 * s.th();
    if (seite == 1 && a.kommentar) {
        s.schrift(8, false);
        QString k = kommentar;
        while (k.endsWith(u' '))
            k.chop(1);
        if (!k.isEmpty()) {
            const QStringList zeilen = Umbrechen(k, s.Druckbreite, [&](const QString& t) { return s.breite(t); });
            for (const QString& z : zeilen) {
                s.text(randL, y, z);
                y += s.th();
            }
        }
    }
    s.schrift(8, false);
    y += 0.5 * s.th();
    s.linie(randL, y, randL + s.Druckbreite, y, 2);
    Rahmen r;
    r.headerEndeY = y + 0.01;
    // The footer stands on the bottom margin, within the same edges.
    y = a.RandOben + s.Druckhoehe - 1;
    if (a.druckdatum) {
        y -= 2 * s.th();
        s.textRechts(randL + s.Druckbreite, y,
                     texte.druckdatum + QStringLiteral(": ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        y -= 0.4 * s.th();
        s.linie(randL, y, randL + s.Druckbreite, y, 2);
    }
    if (const QImage fuss = bildLaden(a.fussbild, a.fussbildPfad); !fuss.isNull()) {
        const double dpmY = fuss.dotsPerMeterY() > 0 ? fuss.dotsPerMeterY() : 3780;
        y -= fuss.height() * 1000.0 / dpmY;
        s.bild(fuss, randL + s.Druckbreite, y);
    }
    r.footerAnfangY = y;
    return r;
}

void seitenzahl(Seite& s, const DruckAuswahl& a, int seite, const DruckTexte& texte)
{
    s.schrift(8, false);
    const QString t = texte.seite + QStringLiteral("  ") + QString::number(seite);
    s.textRechts(a.RandLinks + s.Druckbreite, s.Druckhoehe + a.RandOben - s.th(), t);
}

} // namespace

bool ReportTabelle(QPagedPaintDevice& ziel, const DruckAuswahl& a, const DruckQuelle& q, int32_t start, int32_t stop,
                   const std::function<QString(double)>& sonderText, const DruckTexte& texte, const DruckFortschritt& fortschritt,
                   const std::function<void()>& abbruch)
{
    if (!q.daten)
        return false;
    const Datensatz& d = *q.daten;
    QPainter p;
    if (!p.begin(&ziel))
        return false;
    Seite s(p, ziel, a);
    const int kanaele = d.DatenKanalzahl();
    start = std::max(start, 1);
    stop = std::min(stop, d.Datensaetze);
    const QLocale loc;
    // Records less than a second apart print their milliseconds: a thousand
    // rows of one second tell nothing.
    bool mitMs = false;
    if (d.Zyklisch && d.pDaten_Zykluszeit > 0)
        mitMs = double(d.pDaten_Zykluszeit) < std::pow(10.0, std::clamp(d.FileTimebase, 0, 3));
    else
        for (int32_t i = start; i <= stop && !mitMs; ++i)
            mitMs = millisekunden(d.Zeit[std::size_t(i - 1)]) != 0;
    // The texts of one row: date, time and one value per channel; a special
    // value is a device marker and printed as its text.
    const auto zeile = [&](int32_t i) {
        const double t = d.Zeit[std::size_t(i - 1)];
        QStringList z {datumText(t, loc), mitMs ? tabellenZeitText(t, 3, loc) : zeitText(t, loc)};
        for (int c = 0; c < kanaele; ++c) {
            const double w = d.Werte[std::size_t(c)][std::size_t(i - 1)];
            z << (istSonderwert(w) ? sonderText(w) : wertText(w, d.datenKanaele[std::size_t(c)].Format, loc));
        }
        return z;
    };
    QStringList kopf1 {texte.datum, texte.zeit}, kopf2 {QString(), QString()};
    for (const DatenKanal& k : d.datenKanaele) {
        kopf1 << k.Messart;
        kopf2 << QStringLiteral("[") + k.Einheit + u']';
    }

    s.schrift(8, false);
    const double zeilenHoehe = QFontMetricsF(p.font(), p.device()).boundingRect(QStringLiteral("8")).height() / s.pxMm() + 1;
    Rahmen r = header(s, a, q.name, q.kommentar, 1, texte);
    s.schrift(8, false);
    TabellenRahmen tr;
    tr.randLinks = a.RandLinks;
    tr.druckbreite = s.Druckbreite;
    tr.zeilenProBlock = int(std::nearbyint((r.footerAnfangY - r.headerEndeY) / zeilenHoehe));
    const auto breiten = [&](int32_t von, int32_t bis) {
        std::vector<double> b(std::size_t(kanaele + 2), 0.0);
        for (int c = 0; c < kanaele + 2; ++c)
            b[std::size_t(c)] = std::max(s.breite(kopf1[c]), s.breite(kopf2[c]));
        for (int32_t i = von; i <= bis; ++i) {
            const QStringList z = zeile(i);
            for (int c = 0; c < z.size(); ++c)
                b[std::size_t(c)] = std::max(b[std::size_t(c)], s.breite(z[c]));
        }
        return b;
    };
    const std::vector<TabellenBlock> plan = tabellenPlan(start, stop, tr, breiten);
    int seite = 1;
    const int32_t anzahl = std::max(1, stop - start + 1);
    for (const TabellenBlock& b : plan) {
        if (b.seite != seite) {
            seitenzahl(s, a, seite, texte);
            ziel.newPage();
            seite = b.seite;
            r = header(s, a, q.name, q.kommentar, seite, texte);
            s.schrift(8, false);
        }
        // Column edges; values end at the next column's left edge.
        std::vector<double> links {b.x0};
        for (std::size_t c = 0; c + 1 < b.breiten.size(); ++c)
            links.push_back(links.back() + 2 + b.breiten[c]);
        const double ende = b.x0 + b.gesamt;
        const auto zelle = [&](int zeileNr, int spalte, const QString& t) {
            const double y = r.headerEndeY + (zeileNr - 1) * zeilenHoehe + 0.5;
            if (spalte < 2)
                s.text(links[std::size_t(spalte)] + 2, y, t);
            else
                s.textRechts(std::size_t(spalte) + 1 < links.size() ? links[std::size_t(spalte) + 1] : ende, y, t);
        };
        s.linie(a.RandLinks, r.headerEndeY, ende + 2, r.headerEndeY, 1);
        int zeileNr = 1;
        const auto zeileZeichnen = [&](const QStringList& z) {
            for (int c = 0; c < z.size(); ++c)
                zelle(zeileNr, c, z[c]);
            const double oben = r.headerEndeY + (zeileNr - 1) * zeilenHoehe, unten = oben + zeilenHoehe;
            if (zeileNr != 1)
                s.linie(b.x0, unten, ende + 2, unten, 1);
            s.linie(b.x0, oben, b.x0, unten, 1);
            s.linie(ende + 2, oben, ende + 2, unten, 1);
            ++zeileNr;
        };
        zeileZeichnen(kopf1);
        zeileZeichnen(kopf2);
        for (int32_t i = b.von; i <= b.bis; ++i) {
            zeileZeichnen(zeile(i));
            if (fortschritt && (i - start) % 256 == 0 && !fortschritt(int((i - start) * 100LL / anzahl))) {
                if (abbruch)
                    abbruch();
                if (p.isActive())
                    p.end();
                return false;
            }
        }
    }
    seitenzahl(s, a, seite, texte);
    if (fortschritt)
        fortschritt(100);
    return p.end();
}

bool ReportDiagramm(QPagedPaintDevice& ziel, const DruckAuswahl& a, const QString& name, const QList<DruckQuelle>& quellen,
                    tavrochart::Diagram& chart, const DruckTexte& texte)
{
    QPainter p;
    if (!p.begin(&ziel))
        return false;
    Seite s(p, ziel, a);
    DruckAuswahl ohneKommentar = a;
    ohneKommentar.kommentar = false; // a diagram has no comment of its own
    const Rahmen r = header(s, ohneKommentar, name, QString(), 1, texte);
    double y = r.headerEndeY;
    const auto breite = [&](const QString& t) { return s.breite(t); };
    for (const DruckQuelle& q : quellen) {
        if (y > r.footerAnfangY - 100)
            break;
        s.schrift(8, false);
        QString kommentar = q.kommentar;
        while (kommentar.endsWith(u' '))
            kommentar.chop(1);
        const bool block = a.about || (a.kommentar && !kommentar.isEmpty());
        if (block) {
            y += 0.5 * s.th();
            if (q.datei) {
                s.text(a.RandLinks, y, q.name);
                y += 1.1 * s.th();
            }
            s.text(a.RandLinks, y, q.typ);
            y += 1.1 * s.th();
        }
        if (a.about) {
            QString bereich = q.anzeigebereich;
            while (bereich.endsWith(u' '))
                bereich.chop(1);
            const QStringList zeilen = Umbrechen(bereich, s.Druckbreite, breite);
            for (const QString& z : zeilen) {
                s.text(a.RandLinks, y, z);
                y += s.th();
            }
            y += 0.1 * s.th();
        }
        if (a.kommentar) {
            const QStringList zeilen = kommentar.isEmpty() ? QStringList() : Umbrechen(kommentar, s.Druckbreite, breite);
            for (const QString& z : zeilen) {
                s.text(a.RandLinks, y, z);
                y += s.th();
            }
            y += 0.1 * s.th();
        }
        if (block)
            s.linie(a.RandLinks, y, a.RandLinks + s.Druckbreite, y, 2);
    }
    // The chart in the rest of the page, without its title.
    const QString titel = chart.Titel();
    chart.setTitel(QString());
    chart.PrintToDestination(p, a.RandLinks, y, s.Druckbreite, r.footerAnfangY - y);
    chart.setTitel(titel);
    return p.end();
}

} // namespace ardanis
