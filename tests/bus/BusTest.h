#pragma once
// Fixture: a simulated adapter on a pseudo-terminal, registered as COM5 in
// the test's own ports folder, and the real bus library loaded by name.

#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "Simulator.h"
#include "TestUmgebung.h"

#include <gtest/gtest.h>

namespace ardanis::test {

class BusTest : public ::testing::Test {
protected:
    static constexpr int16_t kPort = 5;

    void SetUp() override
    {
        konfigurationLeeren();
        BusSprachOffset = 4096;
        FehlerPrefix = QStringLiteral("Error ");
        ASSERT_TRUE(busBibliothekLaden()) << busLadeFehler().toStdString();
        sim::Simulator::Optionen o;
        o.port = kPort;
        std::string fehler;
        ASSERT_TRUE(sim.starten(o, &fehler)) << fehler;
        SetAdditionalDelay(0);
    }
    void TearDown() override
    {
        KNCloseCom();
        sim.beenden();
    }

    int16_t oeffnen() { return KNOpenCom(kPort, 4800, 8); }

    // One call with the given inputs; the outputs land in wert and nummer.
    int16_t senden(int16_t adresse, int16_t funktion, double wert = 0, int32_t nummer = 0)
    {
        this->wert = wert;
        this->nummer = nummer;
        return KNTransmit(adresse, funktion, this->wert, this->nummer);
    }

    sim::Simulator sim;
    double wert = 0;
    int32_t nummer = 0;
};

} // namespace ardanis::test
