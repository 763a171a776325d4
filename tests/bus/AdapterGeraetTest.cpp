/*
 * Checks AdapterGeraet against the simulated adapter of the BusTest fixture. It covers the adapter
 * family test and value formatting. A full identification takes its corrections, ranges and texts
 * from queued answers. A second identification tolerates a missing feature, but reports the
 * failing step and its code once the adapter falls silent.
 */
#include "AdapterGeraet.h"
#include "BusTest.h"
#include "Ergebnisse.h"

using namespace ardanis;
using namespace ardanis::test;

TEST(AdapterGeraet, FamilyTestAndValueFormats)
{
    // IDs starting with 38, 48 or 98 pass here, whatever the lower three bytes hold. 0x00000038
    // shows that 38 in the low byte does not count.
    for (int32_t id : {0x38000001, 0x48FFFFFF, int32_t(0x98000000)})
        EXPECT_TRUE(istAdapter(id)) << std::hex << id;
    for (int32_t id : {0x39000001, 0x00000038, int32_t(0xFF000000)})
        EXPECT_FALSE(istAdapter(id)) << std::hex << id;
    EXPECT_EQ(geraeteFormat(1013.25, 0), "1013");
    EXPECT_EQ(geraeteFormat(1013.25, 1), "1013.3");
    EXPECT_EQ(geraeteFormat(1013.25, 2), "1013.25");
    EXPECT_EQ(geraeteFormat(1.5, 4), "1.5000");
    EXPECT_EQ(geraeteFormat(1.5, 5), "1.5"); // any other count: one decimal
}

TEST_F(BusTest, IdentificationReadsChannelsRangesAndCorrections)
{
    ASSERT_EQ(oeffnen(), 0);
    sim.mitAdapter([](sim::Adapter& a) {
        a.beantworten({1, 217, 0, 2.5, 0});   // offset +2.5 hPa
        a.beantworten({1, 160, 0, 32, 1});    // altitude correction on
        a.beantworten({1, 221, 0, 0, 420});   // 420 m
        // The answer for function 248 carries 250, which reappears below as GemerkterTiefpass.
        a.beantworten({1, 248, 0, 256 + 90, 250});
    });
    AdapterGeraet g;
    g.Basisadresse = 1;
    // The simulated adapter reports four channels, and Identifizieren() then fills one entry of
    // kanaele per channel.
    ASSERT_EQ(g.kanalzahlLesen(), 0);
    EXPECT_EQ(g.GeraeteKanalzahl, 4);
    const AdapterGeraet::Fehler f = g.Identifizieren();
    // An empty schritt means every step succeeded. Otherwise it names the failing step, and
    // ergebnis holds that step's code.
    EXPECT_TRUE(f.schritt.isEmpty()) << f.schritt.toStdString() << " " << f.ergebnis;
    EXPECT_FALSE(g.IdentifikationLaeuft);
    ASSERT_EQ(g.kanaele.size(), 4u);
    EXPECT_EQ(g.kanaele[0].Dezimalstellen, 1);
    EXPECT_EQ(g.kanaele[3].AnzeigeMax, 2000.0);
    EXPECT_EQ(g.kanaele[2].Einheit, "hPa");
    EXPECT_EQ(g.kanaele[1].Messart, "Pressure average");
    EXPECT_EQ(g.typText(), "TAVRO-P USB pressure adapter #38001234 V2.3");
    EXPECT_EQ(g.AktuelleEinheit, 21);
    EXPECT_TRUE(g.hoehenkorrekturDa);
    EXPECT_TRUE(g.meeresniveau);
    EXPECT_EQ(g.GemerkteHoehe, 420);
    EXPECT_TRUE(g.offsetDa);
    EXPECT_EQ(g.GemerkterOffset, 2.5);
    EXPECT_EQ(g.offsetDezimalen, 1);
    EXPECT_EQ(g.GemerkteSkalierung, 1.0);
    EXPECT_EQ(g.GemerkterTiefpass, 250);
    // The channel range is shown with the channel's one decimal and its unit.
    EXPECT_EQ(g.Messbereich(1), "0.0...2000.0 hPa");

    const auto e = g.EchtzeitLesen("Error ");
    EXPECT_EQ(e.verloren, 0);
    ASSERT_EQ(e.texte.size(), 4);
    EXPECT_TRUE(e.texte[0].endsWith(" hPa")) << e.texte[0].toStdString();
    EXPECT_EQ(g.Clocksetzen(), 0);
    EXPECT_EQ(g.LoggerStore(), 0);
    // Only LoggerStore() counts as a store in the simulator; Clocksetzen() before it adds none.
    EXPECT_EQ(sim.mitAdapter([](sim::Adapter& a) { return a.speicherungen(); }), 1);
}

TEST_F(BusTest, IdentificationAcceptsMissingFeaturesAndReportsAFailingStep)
{
    // Replaces the running simulator with one whose adapter cannot do altitude correction.
    sim.beenden();
    sim::Simulator::Optionen o;
    o.port = kPort;
    o.adapter.hoehenkorrekturMoeglich = false;
    ASSERT_TRUE(sim.starten(o));
    ASSERT_EQ(oeffnen(), 0);
    // Channel 3 answers with the missing-value code, which EchtzeitLesen shows as "no value" in
    // its third text.
    sim.mitAdapter([](sim::Adapter& a) {
        a.setMinimumSonderwert(true);
        a.setSonderwert(3, bus::kSonderwertFehlt);
    });
    AdapterGeraet g;
    g.Basisadresse = 1;
    ASSERT_EQ(g.kanalzahlLesen(), 0);
    EXPECT_TRUE(g.Identifizieren().schritt.isEmpty());
    EXPECT_FALSE(g.hoehenkorrekturDa); // -38: the altitude frame goes, the rest goes on
    EXPECT_EQ(g.kanaele[0].AnzeigeMin, bus::kSonderwertBasis + 10); // -36 is accepted
    const auto e = g.EchtzeitLesen("Error ");
    EXPECT_EQ(e.texte[2], "no value");

    // The adapter falls silent: the first step fails with -23, by name.
    sim.setVerhalten(sim::Simulator::Verhalten::Stumm);
    const AdapterGeraet::Fehler f = g.Identifizieren();
    // Function 254 is the first step, so the silence is reported there.
    EXPECT_EQ(f.schritt, "Func 254");
    EXPECT_EQ(f.ergebnis, -23);
    EXPECT_FALSE(g.IdentifikationLaeuft);
    // Later reads fail with the same -23 while the adapter stays silent.
    EXPECT_EQ(g.EchtzeitLesen("Error ").verloren, -23);
    EXPECT_EQ(g.kanalzahlLesen(), -23);
}
