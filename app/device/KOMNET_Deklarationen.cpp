/*
 * Wraps libKOMNET32E.so. One static Bibliothek loads it on demand and fills one static Funktionen
 * table, and each wrapper first calls busBibliothekLaden, returning kBibliothekFehlt when that
 * fails. Text calls pass a code shifted by the language offset together with a zeroed 256-byte
 * buffer. Opening a port first sets a per-port delay taken from a replaceable source. For refused
 * or busy ports, the error text adds advice from the device's access check. Parameters are read
 * and written through transmit function 248.
 */
#include "KOMNET_Deklarationen.h"

#include "Bibliothek.h"
#include "Ergebnisse.h"
#include "Global.h"
#include "Ports.h"
#include "Sprache.h"
#include "Zugang.h"

#include <cstring>

namespace ardanis {

namespace {

using FnOpen = int16_t (*)(int16_t, int32_t, int16_t);
using FnClose = int16_t (*)();
using FnTransmit = int16_t (*)(int16_t, int16_t, int16_t*, double*, int32_t*);
using FnText16 = int16_t (*)(int16_t, char*);
using FnTextDouble = int16_t (*)(double, char*);
using FnText32 = int16_t (*)(int32_t, char*);
using FnVersion = int16_t (*)();
using FnPorts = int16_t (*)(int16_t*, int16_t*);
using FnDelay = int16_t (*)(int16_t);

struct Funktionen {
    FnOpen open = nullptr;
    FnClose close = nullptr;
    FnTransmit transmit = nullptr;
    FnText16 unit = nullptr, measurement = nullptr, errorRet = nullptr;
    FnTextDouble errorFl = nullptr;
    FnText32 type = nullptr;
    FnVersion version = nullptr;
    FnPorts ports = nullptr;
    FnDelay delay = nullptr;
};

// Function-local statics are built on first use and shared by every wrapper.
Funktionen& bib()
{
    static Funktionen f;
    return f;
}

Bibliothek& datei()
{
    static Bibliothek b(QStringLiteral("libKOMNET32E.so"));
    return b;
}

std::function<int16_t(int16_t)>& verzoegerungsQuelle()
{
    static std::function<int16_t(int16_t)> q;
    return q;
}

QString text256(const char* puffer)
{
    // strnlen stops at 256, so a buffer the library left without a terminator is never read past
    // its end.
    return QString::fromUtf8(puffer, qsizetype(::strnlen(puffer, 256)));
}

// One of the library's text calls: fills a 256-byte buffer for a code;
// empty when the library is missing.
template <typename Fn, typename Code>
QString bibliotheksText(Fn Funktionen::*fn, Code code)
{
    if (!busBibliothekLaden())
        return QString();
    // The buffer is zeroed, so a call that writes nothing gives an empty text.
    char puffer[256] = {};
    (bib().*fn)(code, puffer);
    return text256(puffer);
}

} // namespace

void busBibliothekPfadSetzen(const QString& pfad)
{
    datei().zuruecksetzen(pfad);
}

bool busBibliothekLaden()
{
    Funktionen& f = bib();
    // Only the first call binds anything; later calls get the cached outcome, which keeps this
    // check cheap in every wrapper.
    return datei().laden({symbol("KNOpenCom", f.open), symbol("KNCloseCom", f.close),
                          symbol("KNTransmit", f.transmit), symbol("GetUnit", f.unit),
                          symbol("GetMeasurement", f.measurement), symbol("GetErrorMessageRet", f.errorRet),
                          symbol("GetErrorMessageFL", f.errorFl), symbol("GetType", f.type),
                          symbol("GetVersionNumber", f.version), symbol("SearchForComPorts", f.ports),
                          symbol("SetAdditionalDelay", f.delay)});
}

QString busLadeFehler()
{
    // The library is loaded first, so the message reflects a real attempt rather than the empty
    // "not tried" state.
    busBibliothekLaden();
    return datei().fehler();
}

int16_t KNOpenCom(int16_t port, int32_t baud, int16_t mode)
{
    return busBibliothekLaden() ? bib().open(port, baud, mode) : kBibliothekFehlt;
}

int16_t KNCloseCom()
{
    return busBibliothekLaden() ? bib().close() : kBibliothekFehlt;
}

int16_t KNTransmit(int16_t adresse, int16_t funktion, int16_t& flags, double& wert, int32_t& nummer)
{
    return busBibliothekLaden() ? bib().transmit(adresse, funktion, &flags, &wert, &nummer) : kBibliothekFehlt;
}

int16_t KNTransmit(int16_t adresse, int16_t funktion, double& wert, int32_t& nummer)
{
    int16_t flags = 0;
    return KNTransmit(adresse, funktion, flags, wert, nummer);
}

int16_t SetAdditionalDelay(int16_t ms)
{
    return busBibliothekLaden() ? bib().delay(ms) : kBibliothekFehlt;
}

std::optional<int16_t> GetVersionNumber()
{
    if (!busBibliothekLaden())
        return std::nullopt;
    return bib().version();
}

QList<int16_t> SearchForComPorts()
{
    QList<int16_t> liste;
    if (!busBibliothekLaden())
        return liste;
    int16_t ports[256] = {};
    int16_t anzahl = 0;
    if (bib().ports(ports, &anzahl) < 0)
        return liste;
    // The count is clamped to 0..256, so a negative or oversized count from the library cannot
    // read outside ports.
    for (int i = 0; i < qBound<int>(0, anzahl, 256); ++i)
        liste.append(ports[i]);
    return liste;
}

void verzoegerungsQuelleSetzen(std::function<int16_t(int16_t)> quelle)
{
    verzoegerungsQuelle() = std::move(quelle);
}

int16_t SchnittstelleOeffnen(int16_t port)
{
    const auto& quelle = verzoegerungsQuelle();
    // The result of setting the delay is ignored; the port is opened either way.
    SetAdditionalDelay(quelle ? quelle(port) : int16_t(0));
    return KNOpenCom(port, 4800, 8);
}

QString FehlerText(int16_t ergebnis)
{
    // Without a FehlerPrefix, text 702 and a space lead the message.
    const QString prefix = FehlerPrefix.isEmpty() ? LadeText(702) + u' ' : FehlerPrefix;
    // The library's own text is used only when it is loaded and the result is not
    // kBibliothekFehlt; otherwise text 860 is used. The result is shifted by BusSprachOffset to
    // pick the language.
    const QString beschreibung = (ergebnis == kBibliothekFehlt || !busBibliothekLaden())
        ? LadeText(860)
        : bibliotheksText(&Funktionen::errorRet, int16_t(ergebnis + BusSprachOffset));
    return prefix + QString::number(ergebnis) + QStringLiteral(": ") + beschreibung;
}

QString ZugangsHinweis(int16_t ergebnis, const seriell::Zugang& z)
{
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    // Without a device path there is nothing to advise.
    if (z.geraet.empty())
        return {};
    QStringList teile;
    // For a refused port that is not readable and writable, the advice goes from the most basic
    // cause to the least: no owning group, then a user not in the group, then group membership not
    // yet active in the session.
    if (ergebnis == bus::ergebnis::PortVerweigert && !z.lesenSchreiben) {
        teile << LadeText(750).arg(q(z.geraet));
        if (z.gruppe.empty())
            teile << LadeText(754).arg(q(z.geraet));
        else if (!z.inGruppe)
            teile << LadeText(751).arg(q(z.gruppe), q(z.benutzer))
                  << QStringLiteral("    sudo usermod -aG %1 %2").arg(q(z.gruppe), q(z.benutzer)) << LadeText(752);
        else if (!z.inSitzung)
            teile << LadeText(753).arg(q(z.gruppe), q(z.benutzer));
    } else if (ergebnis == bus::ergebnis::PortBelegt && z.usbSeriell) {
        // A busy port gets advice only when it is a USB serial device.
        teile << LadeText(755).arg(q(z.geraet));
    }
    return teile.join(u'\n');
}

QString OeffnenFehlerText(int16_t port, int16_t ergebnis)
{
    QString text = LadeText(718) + QStringLiteral(": ") + FehlerText(ergebnis);
    if (ergebnis == bus::ergebnis::PortVerweigert || ergebnis == bus::ergebnis::PortBelegt) {
        const QString hinweis = ZugangsHinweis(ergebnis, seriell::zugangPruefen(seriell::portPfad(port)));
        if (!hinweis.isEmpty())
            text += QStringLiteral("\n\n") + hinweis;
    }
    return text;
}

QString WertText(double wert)
{
    return bibliotheksText(&Funktionen::errorFl, wert + BusSprachOffset);
}

QString TypText(int32_t id)
{
    return bibliotheksText(&Funktionen::type, id);
}

QString AdapterText(int32_t id)
{
    // The ID is printed as 8 uppercase hex digits, cast to unsigned first, so −1 shows as
    // FFFFFFFF.
    return QStringLiteral("%1").arg(uint32_t(id), 8, 16, QChar(u'0')).toUpper() + u' ' + TypText(id);
}

QString EinheitText(int32_t code)
{
    return bibliotheksText(&Funktionen::unit, int16_t(code + BusSprachOffset));
}

QString MessartText(int32_t code)
{
    return bibliotheksText(&Funktionen::measurement, int16_t(code + BusSprachOffset));
}

int16_t ParameterLesen(int16_t adresse, int16_t n, int32_t& nummer)
{
    // Reading sends the parameter number itself as the value; the answer comes back in nummer.
    double wert = n;
    return KNTransmit(adresse, 248, wert, nummer);
}

int16_t ParameterSchreiben(int16_t adresse, int16_t n, int32_t& nummer)
{
    // Writing adds 256 to the number, so writing parameter 101 sends 357, with the new value in
    // nummer.
    double wert = n + 256;
    return KNTransmit(adresse, 248, wert, nummer);
}

} // namespace ardanis
