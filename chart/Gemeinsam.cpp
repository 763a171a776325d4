/*
 * Holds the process-wide shared settings, created on first use with each curve's line pattern and
 * both colours from the plot defaults. Text looks strings up in a table loaded once from a
 * resource, offset by the shared language code, and the two name helpers map shape and pattern
 * codes onto it. Colours pack as red + 256·green + 65536·blue, and dienst returns the prompt
 * service set by setPromptQuelle or the default one.
 */
#include "Gemeinsam.h"

#include "Diagram.h"

#include "Prompts.h"
#include "StringTabelle.h"

#include <QLocale>

namespace tavrochart {

namespace {
ardanis::PromptService& (*g_quelle)() = nullptr;

Gemeinsam neu()
{
    Gemeinsam g;
    for (int gr = 1; gr <= 2; ++gr)
        for (int s = 1; s <= plot::kKurvenProGruppe; ++s) {
            KurvenStil& k = g.stil(gr, s);
            k.linienMuster = plot::standardMuster(gr);
            k.linienFarbe = plot::standardFarbe(gr, s);
            k.symbolFarbe = plot::standardFarbe(gr, s);
        }
    return g;
}

const ardanis::StringTabelle& tabelle()
{
    static const ardanis::StringTabelle t = ardanis::StringTabelle::ausDatei(QStringLiteral(":/tavrochart/strings.tsv"));
    return t;
}
} // namespace

Gemeinsam& Gemeinsam::instanz()
{
    static Gemeinsam g = neu();
    return g;
}

QString Text(int n)
{
    return tabelle().text(Gemeinsam::instanz().LanCode + n);
}

QString SymbolShapeName(int code)
{
    // Codes outside 1..17 give an empty string.
    if (code < 1 || code > 17)
        return {};
    return Text(code == 17 ? 446 : 429 + code);
}

QString LinePatternName(int code)
{
    if (code < 1 || code > 7)
        return {};
    return Text(420 + code);
}

QColor farbeAus(long long w)
{
    // Bits above the low 24 are ignored: 0x010203 gives red 3, green 2, blue 1.
    return QColor(int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF));
}

long long farbWert(const QColor& c)
{
    return c.red() + 256LL * c.green() + 65536LL * c.blue();
}

ardanis::PromptService& dienst()
{
    return g_quelle ? g_quelle() : ardanis::prompts();
}

void setPromptQuelle(ardanis::PromptService& (*quelle)())
{
    g_quelle = quelle;
}

} // namespace tavrochart
