#include "TAVRO_Deklarationen.h"

#include "Anbindungen.h"
#include "Bibliothek.h"

namespace ardanis {

namespace {

struct Funktionen {
    int16_t (*open)(int16_t) = nullptr;
    int16_t (*close)() = nullptr;
    int16_t (*transmit)(int16_t, double*, int32_t*) = nullptr;
    int16_t (*version)() = nullptr;
};

Funktionen& link()
{
    static Funktionen f;
    return f;
}

Bibliothek& datei()
{
    static Bibliothek b(QStringLiteral("libtavrolink.so"));
    return b;
}

} // namespace

void linkBibliothekPfadSetzen(const QString& pfad)
{
    datei().zuruecksetzen(pfad);
}

bool linkBibliothekLaden()
{
    Funktionen& f = link();
    return datei().laden({symbol("TAVRO_OpenCom", f.open), symbol("TAVRO_CloseCom", f.close),
                          symbol("TAVRO_Transmit", f.transmit), symbol("TAVRO_GetVersionNumber", f.version)});
}

QString linkLadeFehler()
{
    linkBibliothekLaden();
    return datei().fehler();
}

int16_t TAVRO_OpenCom(int16_t port)
{
    return linkBibliothekLaden() ? link().open(port) : kLinkFehlt;
}

int16_t TAVRO_CloseCom()
{
    return linkBibliothekLaden() ? link().close() : kLinkFehlt;
}

int16_t TAVRO_Transmit(int16_t mode, double* values, int32_t& decimals)
{
    return linkBibliothekLaden() ? link().transmit(mode, values, &decimals) : kLinkFehlt;
}

std::optional<int16_t> TAVRO_GetVersionNumber()
{
    if (!linkBibliothekLaden())
        return std::nullopt;
    return link().version();
}

void linkAnbinden()
{
    anbindungen().linkVersion = [] { return TAVRO_GetVersionNumber(); };
}

} // namespace ardanis
