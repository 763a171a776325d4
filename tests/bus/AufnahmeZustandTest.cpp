/*
 * Checks zustandsTexte(), which turns an AufnahmeZustand and a current date into a state text and
 * a condition text. It goes through the waiting, recording and stopping cases, including
 * countdowns and lost cycles.
 */
#include "AufnahmeZustand.h"
#include "Global.h"

#include <gtest/gtest.h>

using namespace ardanis;

TEST(AufnahmeZustand, StateAndConditionTexts)
{
    SprachOffset = 2000;
    AufnahmeZustand z;
    z.einheit = "hPa";
    z.dezimalstellen = 1;
    // Thresholds are shown with one decimal, so 1013.25 becomes 1013.3.
    z.TAVRO_Schwelle[0] = 1013.25;
    z.TAVRO_Schwelle[1] = 1000;
    z.TAVRO_Schwelle[2] = 1020;
    z.TAVRO_Schwelle[3] = 990;
    EXPECT_EQ(zustandsTexte(z, 0).zustand, "not active");
    EXPECT_TRUE(zustandsTexte(z, 0).bedingung.isEmpty());

    z.TAVRO_Recording = true;
    const struct {
        int16_t start, signal;
        int32_t zyklus;
        const char* text;
    } warten[] = {
        {0, 0, 1000, "immediately"},
        {1, 0, 1000, "start if measured value >= 1013.3 hPa"},
        {2, 1, 1000, "start if average <= 1000.0 hPa"},
        {3, 2, 1000, "start if max peak >= 1013.3 hPa or min peak <= 1000.0 hPa"},
        {4, 2, 1000, "start if max peak <= 1013.3 hPa and min peak >= 1000.0 hPa"},
        {1, 2, 4, "start if min peak >= 1013.3 hPa"}, // fast: the output signal names both
        {1, 1, 2, "start if  >= 1013.3 hPa"},         // fast signal 1 has no name
    };
    // Start and output signal are set alike. With no records yet, the state stays "waits for
    // data".
    for (const auto& w : warten) {
        z.TAVRO_Start = w.start;
        z.TAVRO_StartSignal = w.signal;
        z.TAVRO_AusgabeSignal = w.signal;
        z.pDaten_Zykluszeit = w.zyklus;
        const ZustandsTexte t = zustandsTexte(z, 0);
        EXPECT_EQ(t.zustand, "waits for data");
        EXPECT_EQ(t.bedingung, w.text);
    }

    z.pDaten_Zykluszeit = 1000;
    z.Info_Datensaetze = 5;
    z.TAVRO_StoppBedingung = 0;
    EXPECT_EQ(zustandsTexte(z, 0).zustand, "recording");
    // Once there are records the state reads recording, and the stop line ends in CR LF.
    EXPECT_EQ(zustandsTexte(z, 0).bedingung, "stop manually\r\n");
    z.TAVRO_StoppBedingung = 3;
    z.TAVRO_StoppSignal = 0;
    EXPECT_EQ(zustandsTexte(z, 0).bedingung, "stop if measured value <= 990.0 hPa\r\n");

    // Stop condition 1 with 30 s, 12.34 s after the countdown began.
    z.TAVRO_StoppBedingung = 1;
    z.TAVRO_StoppZeit0 = 30;
    z.StoppZeitLaeuft = true;
    z.StoppZeitBeginn = 46000.5;
    // Dates count in days, so 12.34/86400 is 12.34 s after the begin. That leaves 30 − 12.34 =
    // 17.66 s, shown as 17.6.
    EXPECT_EQ(zustandsTexte(z, 46000.5 + 12.34 / 86400).bedingung, "stop after 17.6 seconds");
    // Past the stop time nothing is appended.
    EXPECT_EQ(zustandsTexte(z, 46000.5 + 31.0 / 86400).bedingung, "");
    // A stop condition with delay counts down from the delay.
    z.TAVRO_StoppBedingung = 2;
    z.TAVRO_StoppZeit1 = 5;
    // Condition 2 counts down from TAVRO_StoppZeit1: 5 − 1.55 = 3.45 s, shown as 3.4. It comes
    // after the threshold line, which uses TAVRO_Schwelle[2] with >=.
    EXPECT_EQ(zustandsTexte(z, 46000.5 + 1.55 / 86400).bedingung,
              "stop if measured value >= 1020.0 hPa\r\nstop after 3.4 seconds");

    // Lost cycles of the stream are part of the state while it runs.
    z.fehlendeZyklen = 3;
    EXPECT_EQ(zustandsTexte(z, 0).zustand, "recording, 3 cycles lost");
    z.Info_Datensaetze = 0;
    // Lost cycles are appended in both active states, but not when recording is off.
    EXPECT_EQ(zustandsTexte(z, 0).zustand, "waits for data, 3 cycles lost");
    z.TAVRO_Recording = false;
    EXPECT_EQ(zustandsTexte(z, 0).zustand, "not active");
}
