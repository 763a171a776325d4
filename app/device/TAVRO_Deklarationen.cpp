#include "TAVRO_Deklarationen.h"

#include "Anbindungen.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <dlfcn.h>

namespace ardanis {

namespace {

struct Link {
    bool versucht = false;
    void* handle = nullptr;
    QString fehler;
    QString pfad;
    int16_t (*open)(int16_t) = nullptr;
    int16_t (*close)() = nullptr;
    int16_t (*transmit)(int16_t, double*, int32_t*) = nullptr;
    int16_t (*version)() = nullptr;
};

Link& link()
{
    static Link l;
    return l;
}

template <typename F>
bool binden(void* h, const char* name, F& ziel)
{
    ziel = reinterpret_cast<F>(::dlsym(h, name));
    return ziel != nullptr;
}

} // namespace

void linkBibliothekPfadSetzen(const QString& pfad)
{
    Link& l = link();
    if (l.handle)
        ::dlclose(l.handle);
    l = Link{};
    l.pfad = pfad;
}

bool linkBibliothekLaden()
{
    Link& l = link();
    if (l.versucht)
        return l.handle != nullptr;
    l.versucht = true;
    const QStringList kandidaten = l.pfad.isEmpty()
        ? QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/libtavrolink.so"), QStringLiteral("libtavrolink.so")}
        : QStringList{l.pfad};
    for (const QString& k : kandidaten) {
        l.handle = ::dlopen(QFile::encodeName(k).constData(), RTLD_NOW | RTLD_LOCAL);
        if (l.handle)
            break;
        l.fehler = QString::fromLocal8Bit(::dlerror());
    }
    if (!l.handle)
        return false;
    if (!(binden(l.handle, "TAVRO_OpenCom", l.open) && binden(l.handle, "TAVRO_CloseCom", l.close)
          && binden(l.handle, "TAVRO_Transmit", l.transmit) && binden(l.handle, "TAVRO_GetVersionNumber", l.version))) {
        l.fehler = QString::fromLocal8Bit(::dlerror());
        ::dlclose(l.handle);
        l.handle = nullptr;
        return false;
    }
    l.fehler.clear();
    return true;
}

QString linkLadeFehler()
{
    linkBibliothekLaden();
    return link().fehler;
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
