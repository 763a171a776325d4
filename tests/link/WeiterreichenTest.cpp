// The records a running recording hands on for its view are exactly the
// records its file receives, in order, also where lost bytes made the
// receiver hold records back and fill cycles.

#include "AufnahmeEmpfaenger.h"
#include "AufnahmeStart.h"
#include "LinkTest.h"
#include "UmdDatei.h"

#include <QFile>
#include <QTemporaryDir>
#include <thread>

namespace ardanis::test {
namespace {

using WeiterreichenTest = LinkTest;

TEST_F(WeiterreichenTest, TheRecordsHandedOnAreTheFilesRecords)
{
    sim::Simulator::Optionen o;
    o.signal = ardanis::sim::Signal::Zaehler;
    using Art = sim::Simulator::Stoerung::Art;
    // Three faults at different moments of the recording make the receiver hold records back and
    // fill cycles, which the check on e.luecken below requires.
    o.stoerungen = {{Art::Auslassen, 0.5, 7}, {Art::Anhalten, 1.0, 300}, {Art::Einfuegen, 1.6, 5}};
    simulatorStarten(o);
    ASSERT_EQ(KNOpenCom(kPort, 4800, 8), 0);
    AufnahmeWahl w;
    w.zyklusMs = 2;
    w.stoppBedingung = 1;
    w.stoppZeit = 3;
    ASSERT_TRUE(aufnahmeEinstellen(1, 1, w).ok());
    QTemporaryDir ordner;
    Datensatz kopf;
    // Four channels make each record four doubles, which is why the count of records handed on is
    // alle.size() / 4.
    kopf.geraeteKanaele.resize(4);
    kopf.Zyklisch = true;
    kopf.pDaten_Zykluszeit = w.zyklusMs;
    Aufnahmedatei datei = aufnahmedateiAnlegen(ordner.filePath("aufnahme.tmp"), kopf, UmdOptionen {});
    ASSERT_TRUE(datei.ok()) << datei.fehlerNummer;
    ASSERT_EQ(linkUebergeben(1).text, 0);

    AufnahmeEmpfaenger empfaenger;
    AufnahmeEmpfaenger::Auftrag a;
    a.port = kPort;
    a.zykluszeitMs = w.zyklusMs;
    a.stoppBedingung = 1;
    a.datei = datei.fd;
    // Without weiterreichen, neueSaetze would have nothing to compare with the file.
    a.weiterreichen = true;
    std::atomic<bool> fertig {false};
    empfaenger.starten(a, [&fertig] { fertig = true; });
    // Taken in blocks while it runs, as a window's timer takes them.
    std::vector<double> alle, block;
    int bloecke = 0;
    // The loop polls every 40 ms until the finish callback sets fertig; more than 20 non-empty
    // blocks show records were handed on during the run, not only at its end.
    while (!fertig) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        empfaenger.neueSaetze(block);
        alle.insert(alle.end(), block.begin(), block.end());
        bloecke += !block.empty();
    }
    const AufnahmeEmpfaenger::Ergebnis e = empfaenger.warten();
    // The records that arrived after the last poll are taken once the receiver has ended.
    empfaenger.neueSaetze(block);
    alle.insert(alle.end(), block.begin(), block.end());
    aufnahmedateiSchliessen(datei, false);

    EXPECT_EQ(e.ende, AufnahmeEmpfaenger::Ende::Fertig);
    EXPECT_GT(bloecke, 20);
    EXPECT_FALSE(e.luecken.empty()) << "the faults cost no cycle";
    QFile f(datei.pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Everything after the header at kOffsetDaten must equal the handed-on doubles byte for byte,
    // so the size and the memcmp are checked together.
    const QByteArray daten = f.readAll().mid(int(kOffsetDaten));
    ASSERT_EQ(qsizetype(alle.size() * sizeof(double)), daten.size());
    EXPECT_EQ(qsizetype(alle.size() / 4), qsizetype(e.stand.datensaetze));
    EXPECT_EQ(std::memcmp(alle.data(), daten.constData(), std::size_t(daten.size())), 0);
    aufnahmedateiSchliessen(datei, true);
}

} // namespace
} // namespace ardanis::test
