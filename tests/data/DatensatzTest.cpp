#include "CodePage.h"
#include "Datensatz.h"
#include "Datum.h"

#include <gtest/gtest.h>

using namespace ardanis;

TEST(Datensatz, DecimalFormatFromTheValuesItNeeds)
{
    const struct {
        Werteliste werte;
        const char* format;
    } faelle[] = {
        {{1, 2.5, 3.125}, "0.000"},
        {{1, 2}, "0"},
        {{0.123456}, "0"},          // more than 4 decimals leaves d unchanged
        {{0.1, 0.123456}, "0.0"},
        {{1013.25, 100000013.0}, "0.00"}, // the marker is a whole number
        {{-0.0001}, "0.0000"},
        {{2.0000001}, "0"},         // rounded to 6 decimals first
        {{}, "0"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(dezimalFormat(f.werte), f.format) << f.werte.size();

    Datensatz d;
    d.datenKanaele.resize(2);
    d.Datensaetze = 0;
    DezimalFormatErmitteln(d);
    EXPECT_EQ(d.datenKanaele[0].Format, "0");
    d.Datensaetze = 2;
    d.Werte = {{1.5, 2}, {3, 4.25}};
    DezimalFormatErmitteln(d);
    EXPECT_EQ(d.datenKanaele[0].Format, "0.0");
    EXPECT_EQ(d.datenKanaele[1].Format, "0.00");
}

TEST(Datensatz, SharedTimeStampsStayAsTheyWereWhileTheDataSetChanges)
{
    Datensatz d;
    d.Zeit.resize(3);
    for (std::size_t i = 0; i < 3; ++i)
        d.Zeit[i] = 10.0 + double(i);
    const std::shared_ptr<const Werteliste> geteilt = d.Zeit.geteilt();
    ASSERT_TRUE(geteilt);
    EXPECT_EQ(geteilt->data(), d.Zeit.data()); // no copy while nothing changes
    // A new size: the data set gets a list of its own, the reader keeps the old.
    d.Zeit.resize(5);
    d.Zeit[4] = 99;
    EXPECT_NE(geteilt->data(), d.Zeit.data());
    ASSERT_EQ(geteilt->size(), 3u);
    EXPECT_EQ((*geteilt)[2], 12.0);
    EXPECT_EQ(d.Zeit[2], 12.0);
    // A copy of a data set is a copy; a data set read anew leaves the old list to its reader.
    Datensatz kopie = d;
    kopie.Zeit[0] = -1;
    EXPECT_EQ(d.Zeit[0], 10.0);
    const auto zweiter = d.Zeit.geteilt();
    d = Datensatz {};
    EXPECT_EQ(d.Zeit.size(), 0u);
    ASSERT_EQ(zweiter->size(), 5u);
    EXPECT_EQ((*zweiter)[4], 99.0);
}

TEST(Datensatz, CyclicTimeStamps)
{
    const double start = datumAusDateTime(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
    EXPECT_EQ(dateTimeAusDatum(zyklischerZeitstempel(start, 500, 3, 2)), QDateTime(QDate(2010, 1, 1), QTime(0, 0, 1)));
    EXPECT_EQ(dateTimeAusDatum(zyklischerZeitstempel(start, 2, 0, 3)), QDateTime(QDate(2010, 1, 1), QTime(0, 0, 6)));
    EXPECT_EQ(zyklischerZeitstempel(start, 500, 3, 0), start);
}

TEST(Datensatz, ValidChannelsOfFastRecordings)
{
    Datensatz d;
    d.datenKanaele.resize(4);
    d.Datensaetze = 1;
    d.pDaten_Zykluszeit = 1;
    d.Werte = {{kFehlwert}, {kFehlwert}, {5.0}, {kFehlwert}};
    gueltigeKanaeleBestimmen(d);
    EXPECT_EQ(d.TAVRO_ValidData, 2);
    EXPECT_EQ(d.TAVRO_AusgabeSignal, 2);
    EXPECT_FALSE(d.KanalGueltig[0]);
    EXPECT_TRUE(d.KanalGueltig[2]);
    EXPECT_TRUE(d.KanalGueltig[4]); // beyond the channels: true
    // No valid channel: the count stops at the last one.
    d.Werte = {{kFehlwert}, {kFehlwert}, {kFehlwert}, {kFehlwert}};
    gueltigeKanaeleBestimmen(d);
    EXPECT_EQ(d.TAVRO_ValidData, 3);
    // Slow recordings keep 0.
    d.pDaten_Zykluszeit = 5;
    d.TAVRO_AusgabeSignal = 9;
    gueltigeKanaeleBestimmen(d);
    EXPECT_EQ(d.TAVRO_ValidData, 0);
    EXPECT_EQ(d.TAVRO_AusgabeSignal, 9);
}

TEST(Datensatz, RoundingAndTrailingBlanks)
{
    EXPECT_EQ(aufSechsStellen(1.23456789), 1.234568);
    EXPECT_EQ(aufSechsStellen(0.0000005), 0.0);      // half to even
    EXPECT_EQ(aufSechsStellen(0.0000015), 0.000002);
    EXPECT_EQ(aufSechsStellen(100000013.0), 100000013.0);
    EXPECT_EQ(aufSechsStellen(1e300), 1e300);
    EXPECT_TRUE(std::isnan(aufSechsStellen(NAN)));
    EXPECT_EQ(ohneEndLeerzeichen("Zeile 1\r\nZeile 2  \r\n  "), "Zeile 1\r\nZeile 2  \r\n");
    EXPECT_EQ(ohneEndLeerzeichen("   "), "");
}

TEST(CodePage, TextsMoveBetweenThePages)
{
    const QString tschechisch = QString::fromUtf8("Měření tlaku, šíře ŽŮ");
    const QByteArray b = inCodePage(tschechisch, CodePage::Cp1250);
    EXPECT_EQ(b.size(), tschechisch.size());
    EXPECT_EQ(ausCodePage(b, CodePage::Cp1250), tschechisch);
    EXPECT_EQ(static_cast<unsigned char>(inCodePage(QString::fromUtf8("š"), CodePage::Cp1250)[0]), 0x9A);
    const QString deutsch = QString::fromUtf8("Prüfling Größe €");
    EXPECT_EQ(ausCodePage(inCodePage(deutsch, CodePage::Cp1252), CodePage::Cp1252), deutsch);
    EXPECT_EQ(static_cast<unsigned char>(inCodePage(QString::fromUtf8("€"), CodePage::Cp1252)[0]), 0x80);
    // What a page cannot hold becomes '?'.
    EXPECT_EQ(inCodePage(QString::fromUtf8("ě漢"), CodePage::Cp1252), QByteArray("??"));
    EXPECT_EQ(codePageFuer(3000), CodePage::Cp1250);
    EXPECT_EQ(codePageFuer(1000), CodePage::Cp1252);
}
