/*
 * Reads the numbered multilingual string table: tabellenZeileTeilen splits a line into TAB fields,
 * and ausText turns each valid line into map entries under the number, or under the number plus
 * each language base. Bad lines are collected as "line N" texts rather than stopping the parse; an
 * unreadable file yields an empty table whose only error entry is the path.
 */
#include "StringTabelle.h"

#include <QFile>

namespace ardanis {

QList<TabellenFeld> tabellenZeileTeilen(const QString& zeile)
{
    QList<TabellenFeld> felder;
    qsizetype i = 0;
    const qsizetype n = zeile.size();
    while (true) {
        TabellenFeld feld;
        // A quoted field runs to its closing quote; a doubled quote inside it adds one quote and
        // continues.
        if (i < n && zeile[i] == u'"') {
            ++i;
            while (i < n) {
                if (zeile[i] == u'"') {
                    if (i + 1 < n && zeile[i + 1] == u'"') {
                        feld.text += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                feld.text += zeile[i++];
            }
            feld.vorhanden = true;
            // Anything between the closing quote and the next TAB is ignored.
            while (i < n && zeile[i] != u'\t')
                ++i;
        } else {
            const qsizetype tab = zeile.indexOf(u'\t', i);
            const qsizetype ende = tab < 0 ? n : tab;
            feld.text = zeile.mid(i, ende - i);
            // An empty unquoted field counts as absent, unlike an empty quoted one.
            feld.vorhanden = !feld.text.isEmpty();
            i = ende;
        }
        felder.append(feld);
        if (i >= n)
            break;
        ++i; // skip the TAB
        // A TAB at the very end adds a final empty field. Example: "a\tb\t" gives three fields
        // "a", "b", "". An empty line still gives one field, so felder[0] always exists.
        if (i == n) {
            felder.append(TabellenFeld{});
            break;
        }
    }
    return felder;
}

StringTabelle StringTabelle::ausText(const QString& text)
{
    StringTabelle t;
    const QStringList zeilen = text.split(u'\n');
    for (qsizetype z = 0; z < zeilen.size(); ++z) {
        QString zeile = zeilen[z];
        if (zeile.endsWith(u'\r'))
            zeile.chop(1);
        // Blank and '#' lines are skipped but still counted, so the reported line numbers match
        // the file.
        if (zeile.trimmed().isEmpty() || zeile.startsWith(u'#'))
            continue;
        const auto felder = tabellenZeileTeilen(zeile);
        const QString kopf = felder[0].text;
        const bool absolut = kopf.startsWith(u'@');
        bool ok = false;
        const int nummer = (absolut ? kopf.mid(1) : kopf).toInt(&ok);
        // "@n" lines need exactly one text field; language lines need exactly four, absent ones
        // included.
        const qsizetype erwartet = absolut ? 2 : 5;
        if (!ok || nummer < 0 || nummer >= 1000 || felder.size() != erwartet) {
            t.fehler_.append(QStringLiteral("line %1").arg(z + 1));
            continue;
        }
        if (absolut) {
            t.texte_.insert(nummer, felder[1].text);
            continue;
        }
        // Only fields marked present are inserted. Example: n=5 with an empty English field fills
        // 1005, 3005 and 4005 but not 2005.
        for (int s = 0; s < 4; ++s)
            if (felder[s + 1].vorhanden)
                t.texte_.insert(kSprachBasen[s] + nummer, felder[s + 1].text);
    }
    return t;
}

StringTabelle StringTabelle::ausDatei(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        StringTabelle t;
        t.fehler_.append(pfad);
        return t;
    }
    return ausText(QString::fromUtf8(f.readAll()));
}

} // namespace ardanis
