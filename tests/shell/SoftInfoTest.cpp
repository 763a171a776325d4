/*
 * Checks the software information dialog: the text helpers for library and program versions, the
 * layout computed from measured part sizes, and the dialog built from the bus and link library
 * versions and the stored delay for the current port.
 */
#include "ShellTest.h"
#include "SoftInfoLayout.h"
#include "frm_SoftInfo.h"

#include <QLabel>
#include <QPushButton>

using namespace ardanis;
using namespace ardanis::test;

TEST(SoftInfo, VersionNumbersAndLabels)
{
    // High byte, a dot, then the low byte as two hex digits: 0x1AFF gives 1A.FF.
    EXPECT_EQ(versionsNummerText(0x0162), "1.62");
    EXPECT_EQ(versionsNummerText(0x0180), "1.80");
    EXPECT_EQ(versionsNummerText(0x0205), "2.05");
    EXPECT_EQ(versionsNummerText(0x1AFF), "1A.FF");
    EXPECT_EQ(VersionsText(0x0162, 0x0180, 0), "libKOMNET32E.so V1.62 libtavrolink.so V1.80");
    // The delay is appended only when positive, so 0 and -3 leave it out; a missing bus version
    // prints V?.
    EXPECT_EQ(VersionsText(0x0162, 0x0180, 25), "libKOMNET32E.so V1.62 libtavrolink.so V1.80 AdditonalDelay 25");
    EXPECT_EQ(VersionsText(std::nullopt, 0x0100, -3), "libKOMNET32E.so V? libtavrolink.so V1.00");

    EXPECT_EQ(programmLabelText("Ardanis 300", 1, 4, 0), "Ardanis 300 V1.4");
    // The revision appears only when it is not 0.
    EXPECT_EQ(programmLabelText("Ardanis 300", 1, 4, 2), "Ardanis 300 V1.4.2");
    EXPECT_FALSE(vorabVersion(1, 0));
    // A pre-release is a major version of 0 or any non-zero revision.
    EXPECT_TRUE(vorabVersion(0, 0)); // 0.9
    EXPECT_TRUE(vorabVersion(1, 2)); // 1.4.2
}

TEST(SoftInfo, LayoutStacksLabelsBelowTheTallerPictureAndFitsTheWidest)
{
    SoftInfoMasse m;
    m.programm = {3000, 500};
    m.logo = {900, 900};
    m.marker = {400, 1200}; // taller than the logo
    m.beschreibung = {5200, 450};
    m.version = {3500, 200};
    m.ok = {1100, 375};
    m.markerSichtbar = true;
    SoftInfoLayout l = softInfoLayout(m);
    // The frame starts at (150,100). The description sits 200 below the taller of logo and marker,
    // the version label 300 below that, and the frame ends 50 below the version label.
    EXPECT_EQ(l.rahmen.topLeft(), QPoint(150, 100));
    EXPECT_EQ(l.beschreibung.top(), l.marker.bottom() + 1 + 200);
    EXPECT_EQ(l.version.top(), l.beschreibung.bottom() + 1 + 300);
    EXPECT_EQ(l.rahmen.height(), l.version.bottom() + 1 + 50);
    EXPECT_EQ(l.dialog.height(), l.rahmen.height() + 350);
    EXPECT_EQ(l.marker.right(), l.logo.right());
    EXPECT_GE(l.dialog.width(), l.beschreibung.right() + 1 + 500);
    // OK sits 100 inside the frame's bottom-right corner and overlaps neither label.
    EXPECT_EQ(l.ok.right() + 1, l.rahmen.width() - 100);
    EXPECT_EQ(l.ok.bottom() + 1, l.rahmen.height() - 100);
    EXPECT_FALSE(l.ok.intersects(l.version));
    EXPECT_FALSE(l.ok.intersects(l.beschreibung));

    // Without the marker only the logo counts.
    m.markerSichtbar = false;
    l = softInfoLayout(m);
    EXPECT_EQ(l.beschreibung.top(), l.logo.bottom() + 1 + 200);
    // A wide program label decides the width.
    m.programm = {9000, 500};
    l = softInfoLayout(m);
    // With the wide label, the expected width depends only on the logo's right edge plus 500 and
    // 150.
    EXPECT_EQ(l.dialog.width(), l.logo.right() + 1 + 500 + 150);
}

using SoftInfoDialogTest = ShellTest;

TEST_F(SoftInfoDialogTest, ShowsLibraryVersionsAndTheDelayOfTheCurrentPort)
{
    anbindungen().busVersion = [] { return std::optional<int16_t>(0x0162); };
    anbindungen().linkVersion = [] { return std::optional<int16_t>(0x0180); };
    // Port 3 makes the dialog read AdditionalDelay3; with no such setting, no delay is shown.
    ComPort = 3;
    {
        frm_SoftInfo dlg;
        EXPECT_EQ(dlg.versionLabel()->text(), "libKOMNET32E.so V1.62 libtavrolink.so V1.80");
        const ProgrammVersion v = programmVersion();
        EXPECT_EQ(dlg.programmLabel()->text(), programmLabelText("Ardanis 300", v.major, v.minor, v.revision));
        EXPECT_EQ(dlg.marker()->isHidden(), !vorabVersion(v.major, v.revision));
        EXPECT_EQ(dlg.beschreibungLabel()->text(), "Control software for USB measuring adapters\n ");
        EXPECT_EQ(dlg.okKnopf()->text(), "&Ok");
        EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(0, 0, 128));
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
        // Every part lies inside the dialog.
        for (QWidget* w : {static_cast<QWidget*>(dlg.versionLabel()), static_cast<QWidget*>(dlg.okKnopf()),
                           static_cast<QWidget*>(dlg.beschreibungLabel())})
            EXPECT_TRUE(dlg.rect().contains(QRect(w->mapTo(&dlg, QPoint(0, 0)), w->size()))) << w->metaObject()->className();
    }
    // The first dialog was destroyed at the end of its block, so a new one reads the delay written
    // here.
    einstellungen().write("Interface", "AdditionalDelay3", "25");
    frm_SoftInfo dlg;
    EXPECT_EQ(dlg.versionLabel()->text(), "libKOMNET32E.so V1.62 libtavrolink.so V1.80 AdditonalDelay 25");
}
