/*
 * Binds the fast-link library's exports through one Bibliothek and one table of function pointers,
 * both created on first use and shared by every wrapper. Each wrapper loads first and calls its
 * pointer only when loading succeeds, otherwise returning kLinkFehlt or no value. The frame-info
 * export is looked up on its own, once per library path, and may be absent.
 */
#include "TAVRO_Deklarationen.h"

#include "Bibliothek.h"

#include <chrono>

namespace ardanis {

namespace {

struct Funktionen {
    int16_t (*open)(int16_t) = nullptr;
    int16_t (*close)() = nullptr;
    int16_t (*transmit)(int16_t, double*, int32_t*) = nullptr;
    int16_t (*version)() = nullptr;
    int16_t (*ankunft)(double*, int32_t) = nullptr;
    bool ankunftGesucht = false;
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
    // A new path may hold another build, so the optional frame-info export is looked up again at
    // the next TAVRO_Ankunft.
    link().ankunft = nullptr;
    link().ankunftGesucht = false;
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

RahmenAnkunft TAVRO_Ankunft()
{
    Funktionen& f = link();
    if (!f.ankunftGesucht && linkBibliothekLaden()) {
        f.ankunft = reinterpret_cast<int16_t (*)(double*, int32_t)>(datei().optional("TAVRO_GetFrameInfo"));
        f.ankunftGesucht = true;
    }
    RahmenAnkunft a;
    double info[3] = {0, 0, 0};
    // The three report fields are used only when the export exists and returns 0.
    if (f.ankunft && f.ankunft(info, 3) == 0) {
        a.zeit = info[0];
        a.stoss = info[1];
        a.uebersprungen = info[2];
    } else {
        // Seconds of steady_clock since its epoch, so both branches give monotonic seconds.
        a.zeit = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    return a;
}

} // namespace ardanis
