#include "AufnahmeStart.h"

#include "Aufnahmedatei.h"
#include "KOMNET_Deklarationen.h"
#include "LaufzeitFehler.h"
#include "Sprache.h"
#include "UmdDatei.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace ardanis {

std::array<bool, 4> schwellenNoetig(int16_t start, int16_t stopp)
{
    return {start == 1 || start == 3 || start == 4, start >= 2, stopp == 2 || stopp >= 4, stopp == 3 || stopp >= 4};
}

int32_t startwort(const AufnahmeWahl& w)
{
    return (w.pretrigger ? 256 : 0) + w.startBedingung * 16 + w.signal;
}

int32_t stoppwort(const AufnahmeWahl& w)
{
    return w.stoppBedingung * 16 + (schnellerZyklus(w.zyklusMs) ? w.signal : w.stoppSignal);
}

AufnahmeEinstellung aufnahmeEinstellen(int16_t adresse, int32_t dezimalen, const AufnahmeWahl& w)
{
    AufnahmeEinstellung e;
    e.genommen = w;
    const double p = std::pow(10.0, dezimalen);
    // One parameter; the adapter may answer with the value it took. -44 on
    // a threshold or the stop time: it kept a setting of its own.
    const auto senden = [&](int16_t nr, int32_t wert, int fehlerText, int32_t& genommen) {
        genommen = wert;
        e.bus = ParameterSchreiben(adresse, nr, genommen);
        if (e.bus < 0 && !(e.bus == -44 && nr >= 104)) {
            e.fehlerText = fehlerText;
            return false;
        }
        ++e.gesendet;
        return true;
    };
    const auto alsInt16 = [](int32_t n) { return n > 32767 ? n - 65536 : n; };
    int32_t n = 0;
    if (!senden(101, w.zyklusMs, 877, n))
        return e;
    e.genommen.zyklusMs = n;
    if (!senden(102, startwort(w), 878, n) || !senden(103, stoppwort(w), 879, n))
        return e;
    for (int i = 0; i < 4; ++i) {
        if (i == 2 && w.stoppBedingung == 1)
            continue; // no threshold 3 for "stop after"
        const int32_t wert = int32_t(std::nearbyint(w.schwellen[std::size_t(i)] * p + 0.49));
        if (!senden(int16_t(104 + i), wert, 880 + i, n))
            return e;
        e.genommen.schwellen[std::size_t(i)] = alsInt16(n) / p;
        if (e.bus == -44) {
            e.angepasst = i;
            return e;
        }
    }
    const bool nachZeit = w.stoppBedingung == 1;
    if (!senden(108, nachZeit ? w.stoppZeit : w.verzoegerung, 882, n))
        return e;
    (nachZeit ? e.genommen.stoppZeit : e.genommen.verzoegerung) = n;
    if (e.bus == -44)
        e.angepasst = 4;
    return e;
}

Aufnahmedatei aufnahmedateiAnlegen(const QString& vorlage, const Datensatz& kopf, const UmdOptionen& o)
{
    Aufnahmedatei d;
    // A file of its own for every recording: one left by a crash, or held
    // unsaved by a window, stays for recovery.
    d.pfad = neueAufnahmedatei(vorlage, &d.systemFehler);
    if (d.pfad.isEmpty()) {
        d.fehlerNummer = fehler::PfadZugriffsFehler;
        d.ordner = QFileInfo(vorlage).absolutePath();
        return d;
    }
    const QByteArray k = umdAufnahmeKopf(kopf, o);
    // Unbuffered: a full disk shows at the write that hit it. The lock and
    // the owner file first: from its first byte on the file belongs to this
    // process, and after a crash to the recovery.
    d.fd = ::open(QFile::encodeName(d.pfad).constData(), O_RDWR | O_CLOEXEC);
    if (d.fd < 0 || !aufnahmeBelegen(d.fd, d.pfad))
        d.fehlerNummer = fehler::PfadZugriffsFehler;
    else
        d.fehlerNummer = aufnahmeSchreiben(d.fd, k.constData(), std::size_t(k.size()), 0);
    if (d.fehlerNummer != 0)
        aufnahmedateiSchliessen(d, true);
    return d;
}

QString aufnahmedateiFehlerText(const Aufnahmedatei& d)
{
    return d.systemFehler != 0 ? aufnahmeOrtFehlerText(d.ordner, d.systemFehler) : fehlerMeldung(d.fehlerNummer);
}

int aufnahmeFehlerVon(int systemFehler)
{
    const bool voll = systemFehler == ENOSPC || systemFehler == EFBIG || systemFehler == EDQUOT;
    return voll ? fehler::DatentraegerVoll : fehler::PfadZugriffsFehler;
}

int aufnahmeSchreiben(int fd, const void* daten, std::size_t n, long long offset)
{
    const auto* p = static_cast<const char*>(daten);
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, offset);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            // Nothing written without an error: the file took no more.
            return aufnahmeFehlerVon(w < 0 ? errno : ENOSPC);
        }
        p += w;
        n -= std::size_t(w);
        offset += w;
    }
    return 0;
}

void aufnahmedateiSchliessen(Aufnahmedatei& d, bool entfernen)
{
    if (d.fd >= 0)
        ::close(d.fd);
    d.fd = -1;
    if (entfernen && !d.pfad.isEmpty()) {
        QFile::remove(d.pfad);
        aufnahmeFreigeben(d.pfad);
    }
}

Uebergabe linkUebergeben(int16_t adresse)
{
    int32_t eins = 1;
    if (const int16_t r = ParameterSchreiben(adresse, 100, eins); r < 0)
        return {872, r};
    if (const int16_t r = KNCloseCom(); r < 0)
        return {873, r};
    return {};
}

} // namespace ardanis
