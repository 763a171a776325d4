#include "Reports.h"

#include "Anzeigezone.h"
#include "Diagram.h"
#include "DruckLayout.h"
#include "Pfade.h"
#include "Sonderwert.h"
#include "TabellenText.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QImage>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <array>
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
    if (!an || pfad.isEmpty() || !regulaereDatei(pfad))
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

// The cells of a table row as one run of glyphs, looked up once for each
// character: no text shaping for tens of thousands of rows. A text with a
// character the font lacks or that needs shaping (marks, other scripts) is
// left to the painter's own text drawing.
class Zeilenschrift {
public:
    explicit Zeilenschrift(QPainter& p)
        : schrift_(QRawFont::fromFont(QFont(p.font(), p.device()))), font_(p.font()), geraet_(p.device())
    {
    }

    // Width in device pixels.
    double breite(const QString& t)
    {
        double w = 0;
        for (QChar c : t) {
            const Glyph* g = glyph(c);
            if (!g)
                return QFontMetricsF(font_, geraet_).horizontalAdvance(t);
            w += g->vorschub;
        }
        return w;
    }
    // Adds a text to the row, beginning at x or (rechts) ending there, in
    // device pixels; false: draw it as text.
    bool anhaengen(const QString& t, double x, bool rechts)
    {
        const qsizetype anfang = indizes_.size();
        double vorschub = 0;
        for (QChar c : t) {
            const Glyph* g = glyph(c);
            if (!g) {
                indizes_.resize(anfang);
                positionen_.resize(anfang);
                return false;
            }
            indizes_.append(g->index);
            positionen_.append(QPointF(x + vorschub, 0));
            vorschub += g->vorschub;
        }
        if (rechts)
            for (qsizetype i = anfang; i < positionen_.size(); ++i)
                positionen_[i].rx() -= vorschub;
        return true;
    }
    // Draws the row's glyphs on the baseline y and starts a new row.
    void zeichnen(QPainter& p, double y)
    {
        if (indizes_.isEmpty())
            return;
        QGlyphRun lauf;
        lauf.setRawFont(schrift_);
        lauf.setGlyphIndexes(indizes_);
        lauf.setPositions(positionen_);
        p.drawGlyphRun(QPointF(0, y), lauf);
        indizes_.clear();
        positionen_.clear();
    }
private:
    struct Glyph {
        quint32 index = 0;
        double vorschub = 0;
    };
    const Glyph* glyph(QChar c)
    {
        const char16_t u = c.unicode();
        // Latin, Greek and Cyrillic letters, digits and signs without marks.
        if (u >= 0x0530 || c.isSurrogate() || c.isMark() || !schrift_.isValid())
            return nullptr;
        Glyph& g = tabelle_[u];
        if (!geladen_[u]) {
            geladen_[u] = true;
            quint32 index = 0;
            int n = 1;
            if (schrift_.glyphIndexesForChars(&c, 1, &index, &n) && n == 1 && index != 0) {
                QPointF vorschub;
                schrift_.advancesForGlyphIndexes(&index, &vorschub, 1);
                g = {index, vorschub.x()};
            }
        }
        return g.index != 0 ? &g : nullptr;
    }
    QRawFont schrift_;
    QFont font_;
    const QPaintDevice* geraet_ = nullptr;
    std::array<Glyph, 0x0530> tabelle_ {};
    std::array<bool, 0x0530> geladen_ {};
    QList<quint32> indizes_;
    QList<QPointF> positionen_;
};

} // namespace

bool druckBildLesbar(const QString& pfad)
{
    return regulaereDatei(pfad) && !QImage(pfad).isNull();
}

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
    ZeitTexte zeiten(loc);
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
    // Times on the display zone's clock, its name under the time column.
    const Anzeigeuhr uhr = Anzeigeuhr::fuer(d, false);
    const auto zeile = [&](int32_t i, QStringList& z) {
        const double t = uhr(d.Zeit[std::size_t(i - 1)]);
        z.clear();
        z << zeiten.datum(t) << zeiten.zeit(t, mitMs);
        for (int c = 0; c < kanaele; ++c) {
            const double w = d.Werte[std::size_t(c)][std::size_t(i - 1)];
            z << (istSonderwert(w) ? sonderText(w) : wertText(w, d.datenKanaele[std::size_t(c)].Format, loc));
        }
    };
    QStringList kopf1 {texte.datum, texte.zeit}, kopf2 {QString(), anzeigezone().angabe()};
    for (const DatenKanal& k : d.datenKanaele) {
        kopf1 << k.Messart;
        kopf2 << QStringLiteral("[") + k.Einheit + u']';
    }

    s.schrift(8, false);
    const double zeilenHoehe = QFontMetricsF(p.font(), p.device()).boundingRect(QStringLiteral("8")).height() / s.pxMm() + 1;
    Rahmen r = header(s, a, q.name, q.kommentar, 1, texte);
    s.schrift(8, false);
    Zeilenschrift schrift(p);
    TabellenRahmen tr;
    tr.randLinks = a.RandLinks;
    tr.druckbreite = s.Druckbreite;
    tr.zeilenProBlock = int(std::nearbyint((r.footerAnfangY - r.headerEndeY) / zeilenHoehe));
    // The rows of the block being planned: each row is formatted and
    // measured once, also when its block moves on to the next page.
    struct Block {
        int32_t von = 0, bis = -1;
        std::vector<QStringList> zeilen;
        std::vector<double> breiten;
    } block;
    const auto breiten = [&](int32_t von, int32_t bis) {
        if (von == block.von && bis == block.bis && !block.breiten.empty())
            return block.breiten;
        block.von = von;
        block.bis = bis;
        block.zeilen.resize(std::size_t(std::max(0, bis - von + 1)));
        std::vector<double> b(std::size_t(kanaele + 2), 0.0);
        for (int c = 0; c < kanaele + 2; ++c)
            b[std::size_t(c)] = std::max(s.breite(kopf1[c]), s.breite(kopf2[c]));
        for (int32_t i = von; i <= bis; ++i) {
            QStringList& z = block.zeilen[std::size_t(i - von)];
            zeile(i, z);
            for (int c = 0; c < z.size(); ++c)
                b[std::size_t(c)] = std::max(b[std::size_t(c)], schrift.breite(z[c]) / s.pxMm());
        }
        block.breiten = b;
        return b;
    };
    TabellenPlaner planer(start, stop, tr, breiten);
    int seite = 1;
    const int32_t anzahl = std::max(1, stop - start + 1);
    const double ascent = QFontMetricsF(p.font(), p.device()).ascent();
    for (TabellenBlock b; planer.naechster(b);) {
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
        const auto rechtsKante = [&](int spalte) {
            return std::size_t(spalte) + 1 < links.size() ? links[std::size_t(spalte) + 1] : ende;
        };
        s.linie(a.RandLinks, r.headerEndeY, ende + 2, r.headerEndeY, 1);
        int zeileNr = 1;
        const auto kopfZeichnen = [&](const QStringList& z) {
            const double y = r.headerEndeY + (zeileNr - 1) * zeilenHoehe + 0.5;
            for (int c = 0; c < z.size(); ++c) {
                if (c < 2)
                    s.text(links[std::size_t(c)] + 2, y, z[c]);
                else
                    s.textRechts(rechtsKante(c), y, z[c]);
            }
            if (zeileNr != 1)
                s.linie(b.x0, y - 0.5 + zeilenHoehe, ende + 2, y - 0.5 + zeilenHoehe, 1);
            ++zeileNr;
        };
        kopfZeichnen(kopf1);
        kopfZeichnen(kopf2);
        for (int32_t i = b.von; i <= b.bis; ++i) {
            const QStringList& z = block.zeilen[std::size_t(i - block.von)];
            const double oben = r.headerEndeY + (zeileNr - 1) * zeilenHoehe;
            // One run of glyphs a row; a cell the run cannot take is drawn as text.
            for (int c = 0; c < z.size(); ++c) {
                const bool rechts = c >= 2; // values end at their column's right edge
                const double x = rechts ? rechtsKante(c) : links[std::size_t(c)] + 2;
                if (schrift.anhaengen(z[c], x * s.pxMm(), rechts))
                    continue;
                if (rechts)
                    s.textRechts(x, oben + 0.5, z[c]);
                else
                    s.text(x, oben + 0.5, z[c]);
            }
            schrift.zeichnen(p, (oben + 0.5) * s.pxMm() + ascent);
            s.linie(b.x0, oben + zeilenHoehe, ende + 2, oben + zeilenHoehe, 1);
            ++zeileNr;
            if (fortschritt && (i - start) % 256 == 0 && !fortschritt(int((i - start) * 100LL / anzahl))) {
                if (abbruch)
                    abbruch();
                if (p.isActive())
                    p.end();
                return false;
            }
        }
        // The block's outer rules, from its head to its last row.
        const double unten = r.headerEndeY + (zeileNr - 1) * zeilenHoehe;
        s.linie(b.x0, r.headerEndeY, b.x0, unten, 1);
        s.linie(ende + 2, r.headerEndeY, ende + 2, unten, 1);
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
