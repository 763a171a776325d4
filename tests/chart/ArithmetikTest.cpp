// Axis choice, scroll-bar numbers, right-axis spacing, legend shortening and
// the checks of the settings dialog: plain functions, no widget.

#include "Arithmetik.h"
#include "SettingsPruefung.h"

#include <gtest/gtest.h>

using namespace tavrochart;

TEST(Achsenwahl, FollowsTheUnitTable)
{
    struct Fall {
        int numGroups;
        const char* unit;
        int ziel;
    } faelle[] = {
        {0, "bar", 1},    // empty chart: left, whatever the unit
        {1, "hPa", 1},    // same unit as the left axis
        {1, "bar", 2},    // another unit: right axis
        {2, "bar", 2},    // the right axis's unit
        {2, "hPa", 1},    // the left axis's unit only
        {2, "°C", 0},     // a third unit: refused
        {1, "HPA", 2},    // units compare case-sensitively
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(zielGruppe(f.numGroups, QString::fromUtf8(f.unit), QStringLiteral("hPa"), QStringLiteral("bar")), f.ziel)
            << f.numGroups << " " << f.unit;
    // Both axes with the same unit: the right one wins.
    EXPECT_EQ(zielGruppe(2, QStringLiteral("hPa"), QStringLiteral("hPa"), QStringLiteral("hPa")), 2);
}

TEST(Y2Abstand, WorkedValues)
{
    // Left axis 0..100 with spacing 20: five intervals.
    EXPECT_EQ(y2Abstand(100, 20, 7), std::make_pair(1.0, 0));
    const auto [s, p] = y2Abstand(100, 20, 0.35);
    EXPECT_DOUBLE_EQ(s, 0.05);
    EXPECT_EQ(p, 2);
    // No span, or no left spacing at all.
    EXPECT_EQ(y2Abstand(100, 20, 0), std::make_pair(0.0, 0));
    EXPECT_EQ(y2Abstand(100, 0, 7).first, 5.0); // n = 1: raw 7 -> 5
}

TEST(Praezision, SmallestDecimalsThatKeepTheSpacing)
{
    EXPECT_EQ(praezisionFuer(5), 0);
    EXPECT_EQ(praezisionFuer(0.25), 2);
    EXPECT_EQ(praezisionFuer(0.000001), 6);
    EXPECT_EQ(praezisionFuer(1e-8), 7);
    EXPECT_DOUBLE_EQ(runden8(0.123456785), 0.12345678); // half to even
}

TEST(ZoomAllRand, FivePercentOrOne)
{
    EXPECT_DOUBLE_EQ(zoomAllRand(0, 100), 5);
    EXPECT_DOUBLE_EQ(zoomAllRand(5, 5), 1);
}

TEST(ZeitLeiste, WindowInsideTheData)
{
    // Data 0..30000 days (one per step), window 1000..4000.
    const ZeitLeiste z = zeitLeiste(1000, 4000, 0, 30000);
    EXPECT_DOUBLE_EQ(z.schritt, 1);
    EXPECT_EQ(z.max, 27000);
    EXPECT_EQ(z.wert, 1000);
    EXPECT_EQ(z.gross, 3000);
    EXPECT_EQ(z.klein, 600);
    // All data: the thumb fills the bar.
    const ZeitLeiste alles = zeitLeiste(0, 30000, 0, 30000);
    EXPECT_EQ(alles.max, 0);
    EXPECT_EQ(alles.wert, 0);
    // No time span: step 1, no width.
    const ZeitLeiste punkt = zeitLeiste(5, 5, 5, 5);
    EXPECT_DOUBLE_EQ(punkt.schritt, 1);
    EXPECT_EQ(punkt.max, 30000);
    // Tiny windows still give a large change of at least 1 and small change 1.
    const ZeitLeiste klein = zeitLeiste(0, 0.1, 0, 30000);
    EXPECT_EQ(klein.gross, 1);
    EXPECT_EQ(klein.klein, 1);
}

TEST(WertLeiste, VerticalBarCoversDataAndMargins)
{
    // Data 0..100 with margins 5: 110 over 30000 steps; window 20..40.
    const WertLeiste l = wertLeiste(20, 40, 0, 100, 5, 5);
    ASSERT_TRUE(l.gesetzt);
    EXPECT_TRUE(l.aktiv);
    EXPECT_EQ(l.max, 0);
    EXPECT_EQ(l.min, int(std::nearbyint(30000 - 20 / (110.0 / 30000))));
    EXPECT_EQ(l.wert, int(std::nearbyint(25 / (110.0 / 30000))));
    // No span at all: disabled, the whole range.
    const WertLeiste leer = wertLeiste(0, 0, 3, 3, 0, 0);
    EXPECT_FALSE(leer.aktiv);
    EXPECT_EQ(leer.gross, 30000);
}

TEST(Legende, ShortensPathsOnlyWhenTooWide)
{
    const QString t = QStringLiteral("/a/b/c/d/x.umd: T [°C]");
    EXPECT_EQ(legendenText(t, 500, 400), QStringLiteral("/a/.../x.umd: T [°C]"));
    EXPECT_EQ(legendenText(t, 300, 400), t);
    // Without separators nothing can be left out, however long.
    const QString ohne = QString(200, u'x') + QStringLiteral(": T [°C]");
    EXPECT_EQ(legendenText(ohne, 5000, 100), ohne);
}

namespace {
SettingsEingaben gute()
{
    SettingsEingaben e;
    e.ymin1 = e.ymin2 = QStringLiteral("0");
    e.ymax1 = e.ymax2 = QStringLiteral("10");
    e.zeitVon = QStringLiteral("12:00:00");
    e.zeitBis = QStringLiteral("13:00:00");
    e.datumVon = QStringLiteral("10.01.2024");
    e.datumBis = QStringLiteral("10.01.2024");
    e.anzahl = QStringLiteral("2");
    e.einheit = 2;
    e.abstandT = QStringLiteral("1");
    e.einheitT = 0;
    e.musterT = 1;
    e.breiteT = QStringLiteral("1");
    e.musterY = 1;
    e.breiteY = QStringLiteral("1");
    e.abstandY1 = e.abstandY2 = QStringLiteral("1");
    e.linienbreite = {QStringLiteral("1"), QStringLiteral("1")};
    e.linie = {1, 1};
    e.symbolgroesse = {QStringLiteral("5"), QStringLiteral("5")};
    e.symbol = {0, 0};
    return e;
}
} // namespace

TEST(SettingsPruefung, RefusesInTheDialogsOrder)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_FALSE(settingsPruefen(gute(), de).has_value());
    struct Fall {
        std::function<void(SettingsEingaben&)> aendern;
        int seite;
        const char* feld;
        int text;
    } faelle[] = {
        {[](auto& e) { e.ymax1 = QStringLiteral("x"); }, 0, "txb_Ymax1", 505},
        {[](auto& e) { e.zeitVon = QStringLiteral("10.01.2024 12:00:00"); }, 0, "txb_ZeitVon", 507},
        {[](auto& e) { e.zeitBis = QStringLiteral("25:00:00"); }, 0, "txb_ZeitBis", 507},
        {[](auto& e) { e.datumVon = QStringLiteral("31.12.1989"); }, 0, "txb_DatumVon", 506},
        {[](auto& e) { e.anzahl = QStringLiteral("10000"); }, 0, "txb_Anzahl", 505},
        {[](auto& e) { e.anzahl = QStringLiteral("0"); }, 0, "txb_Anzahl", 505},
        {[](auto& e) { e.abstandT = QStringLiteral("0,2"); }, 1, "txb_AbstandT", 505},
        {[](auto& e) { e.musterT = -1; }, 1, "cmb_MusterT", 505},
        {[](auto& e) { e.autoY1 = false; e.abstandY1 = QStringLiteral("0"); }, 1, "txb_AbstandY1", 505},
        {[](auto& e) { e.linienbreite[1] = QString(); }, 2, "txb_Linienbreite2", 505},
        {[](auto& e) { e.symbol[0] = -1; }, 2, "cmb_Symbol1", 505},
        // The first failure in the order wins.
        {[](auto& e) { e.symbol[0] = -1; e.datumBis = QStringLiteral("1.1.1980"); }, 0, "txb_DatumBis", 506},
    };
    for (const Fall& f : faelle) {
        SettingsEingaben e = gute();
        f.aendern(e);
        const auto r = settingsPruefen(e, de);
        ASSERT_TRUE(r.has_value()) << f.feld;
        EXPECT_EQ(r->seite, f.seite) << f.feld;
        EXPECT_EQ(r->feld, QLatin1String(f.feld));
        EXPECT_EQ(r->text, f.text) << f.feld;
    }
    // With automatic spacing the left distance need not be above 0.
    SettingsEingaben e = gute();
    e.abstandY1 = QStringLiteral("0");
    EXPECT_FALSE(settingsPruefen(e, de).has_value());
}
