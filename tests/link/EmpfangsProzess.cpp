// A recording received in a process of its own, so that a test can stop and
// continue it (SIGSTOP, SIGCONT) the way a machine that freezes for a while
// does: sets up the recording over the bus, receives it with the program's
// receiver into a temporary data file and says on standard output what it
// got: the gaps filled and the records whose time could not be proven.
// Usage: empfangs_prozess PORT CYCLE_MS SECONDS FILE

#include "AufnahmeEmpfaenger.h"
#include "KOMNET_Deklarationen.h"
#include "TAVRO_Deklarationen.h"
#include "UmdDatei.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>

using namespace ardanis;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const int16_t port = int16_t(std::atoi(argv[1]));
    const int32_t zyklus = std::atoi(argv[2]);
    const int32_t sekunden = std::atoi(argv[3]);
    if (!busBibliothekLaden() || !linkBibliothekLaden())
        return 3;

    Datensatz kopf;
    kopf.geraeteKanaele.resize(4);
    for (GeraeteKanal& k : kopf.geraeteKanaele) {
        k.EinheitCode = 1;
        k.Dezimalstellen = 1;
    }
    kopf.Zyklisch = true;
    kopf.pDaten_Zykluszeit = zyklus;
    QFile datei(QString::fromLocal8Bit(argv[4]));
    const QByteArray k = umdAufnahmeKopf(kopf, UmdOptionen {});
    if (!datei.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered) || datei.write(k) != k.size())
        return 4;

    if (KNOpenCom(port, 4800, 8) != 0)
        return 5;
    const std::pair<int16_t, int32_t> parameter[] = {{101, zyklus}, {102, 0}, {103, 1 << 4}, {108, sekunden}, {100, 1}};
    for (auto [n, w] : parameter) {
        int32_t nr = w;
        if (ParameterSchreiben(1, n, nr) != 0)
            return 6;
    }
    KNCloseCom();

    AufnahmeEmpfaenger empfaenger;
    AufnahmeEmpfaenger::Auftrag a;
    a.port = port;
    a.zykluszeitMs = zyklus;
    a.stoppBedingung = 1;
    a.datei = datei.handle();
    empfaenger.starten(a, {});
    const AufnahmeEmpfaenger::Ergebnis e = empfaenger.warten();
    int64_t gefuellt = 0;
    for (const Luecke& l : e.luecken)
        gefuellt += l.zyklen;
    std::printf("ende %d datensaetze %d luecken %zu gefuellt %lld", int(e.ende), e.stand.datensaetze, e.luecken.size(),
                (long long)gefuellt);
    for (const Luecke& l : e.luecken)
        std::printf(" %lld+%lld", (long long)l.ab, (long long)l.zyklen);
    std::printf(" unsicher");
    for (const Unsicher& u : e.unsicher)
        std::printf(" %lld-%lld", (long long)u.ab, (long long)u.bis);
    std::printf("\n");
    return e.ende == AufnahmeEmpfaenger::Ende::Fertig ? 0 : 1;
}
