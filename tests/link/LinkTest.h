/*
 * Test fixture that clears the configuration and loads the link and bus libraries before each
 * test, failing with each library's load error text. Tests start the simulator on kPort and read
 * through empfangen, which fills the shared werte and dezimalen fields. TearDown closes the link
 * and bus ports, then stops the simulator.
 */
#pragma once
// Fixture: the simulated adapter on a pseudo-terminal as COM5 and the real
// fast-link and bus libraries, loaded by name.

#include "Global.h"
#include "KOMNET_Deklarationen.h"
#include "LinkFormat.h"
#include "Simulator.h"
#include "TAVRO_Deklarationen.h"
#include "TestUmgebung.h"

#include <QCoreApplication>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace ardanis::test {

class LinkTest : public ::testing::Test {
protected:
    static constexpr int16_t kPort = 5;

    void SetUp() override
    {
        konfigurationLeeren();
        ASSERT_TRUE(linkBibliothekLaden()) << linkLadeFehler().toStdString();
        ASSERT_TRUE(busBibliothekLaden()) << busLadeFehler().toStdString();
    }
    void TearDown() override
    {
        TAVRO_CloseCom();
        KNCloseCom();
        sim.beenden();
    }
    void simulatorStarten(sim::Simulator::Optionen o = {})
    {
        // The port is always overwritten, so any port set in the passed options is ignored.
        o.port = kPort;
        std::string fehler;
        ASSERT_TRUE(sim.starten(o, &fehler)) << fehler;
    }
    // An export that the program does not bind.
    static int32_t letzterFehler()
    {
        // RTLD_NOLOAD returns a handle only to a library that is already loaded and loads nothing
        // itself.
        void* h = ::dlopen(qPrintable(QCoreApplication::applicationDirPath() + "/libtavrolink.so"), RTLD_NOW | RTLD_NOLOAD);
        auto f = reinterpret_cast<int32_t (*)()>(::dlsym(h, "Get_ErrorNumber"));
        const int32_t r = f();
        ::dlclose(h);
        return r;
    }
    int16_t empfangen(int16_t modus)
    {
        return TAVRO_Transmit(modus, werte, dezimalen);
    }

    sim::Simulator sim;
    double werte[5] = {0, 0, 0, 0, 0};
    int32_t dezimalen = 0;
};

inline std::vector<std::uint8_t> bytesVon(std::initializer_list<std::array<std::uint8_t, 6>> rahmen)
{
    std::vector<std::uint8_t> v;
    for (const auto& r : rahmen)
        v.insert(v.end(), r.begin(), r.end());
    return v;
}

inline std::array<std::uint8_t, 6> wertRahmen(double w, int k)
{
    std::uint32_t wort = 0;
    // Values of 100000000 and above go through the special-value encoding, which takes no
    // decimals; smaller ones are encoded with k decimals.
    if (w >= 100000000.0)
        link::sonderKodieren(w, &wort);
    else
        link::wertKodieren(w, k, &wort);
    return link::rahmen(wort);
}

} // namespace ardanis::test
