/*
 * Decodes the bytes by code page, then scans the text once, splitting items at commas and line
 * ends and keeping quoted items whole. kommentarAusEintraegen joins the items back into CR LF
 * lines.
 */
#include "Kommentarvorlage.h"

namespace ardanis {

QStringList vorlageEintraege(const QByteArray& daten, CodePage cp)
{
    const QString text = ausCodePage(daten, cp);
    QStringList eintraege;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto zeilenende = [&](qsizetype p) { return text[p] == u'\r' || text[p] == u'\n'; };
    while (i < n) {
        // Blanks before an item; empty lines give nothing.
        while (i < n && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        if (i >= n)
            break;
        // CR LF counts as two line ends, each skipped, so no empty item arises.
        if (zeilenende(i)) {
            ++i;
            continue;
        }
        QString eintrag;
        if (text[i] == u'"') {
            // A quote left open runs to the end of the text, line ends included. Example: `  "a,b"
            // x, c` gives "a,b" and "c".
            const qsizetype ende = text.indexOf(u'"', i + 1);
            eintrag = text.mid(i + 1, (ende < 0 ? n : ende) - i - 1);
            i = ende < 0 ? n : ende + 1;
            // Whatever stands between the closing quote and the separator is dropped.
            while (i < n && text[i] != u',' && !zeilenende(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && !zeilenende(i))
                ++i;
            eintrag = text.mid(start, i - start);
            while (eintrag.endsWith(u' ') || eintrag.endsWith(u'\t'))
                eintrag.chop(1);
        }
        eintraege << eintrag;
        // Consumes the comma only, so a line end is handled on the next pass.
        if (i < n && text[i] == u',')
            ++i;
    }
    return eintraege;
}

QString kommentarAusEintraegen(const QStringList& eintraege)
{
    QString k;
    for (const QString& e : eintraege)
        k += e + QStringLiteral("\r\n");
    return k;
}

} // namespace ardanis
