// The program's side of the archive, offscreen: its settings dialog, a
// saved recording that goes to the archive by itself, and File > Open from
// Archive, against the server that ArchivTest.cpp starts.

#include "ArchivTest.h"

#include "Archivanbindung.h"
#include "Datensaetze.h"
#include "MDI.h"
#include "ProgrammUmgebung.h"
#include "ScriptedPrompts.h"
#include "frm_ArchivOeffnen.h"
#include "frm_ConfigArchiv.h"
#include "frm_TAVRO.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <thread>

using namespace ardanis::test;

namespace {

// Runs events until `fertig` holds (at most 60 s).
bool warten(const std::function<bool()>& fertig)
{
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fertig() && std::chrono::steady_clock::now() < ende) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fertig();
}

} // namespace

TEST_F(ArchivTest, TheProgramArchivesASavedRecordingAndOpensItFromTheArchive)
{
    ScriptedPrompts prompts;
    auto mdi = programmStarten();
    QTemporaryDir ordner;

    // Configuration > Archive: a password is refused, the test answers
    // beside the dialog, the setting is kept.
    prompts.antworte(Antwort::Ok);
    prompts.beiDialog(QStringLiteral("frm_ConfigArchiv"), [&](QDialog& dlg) {
        auto& d = static_cast<frm_ConfigArchiv&>(dlg);
        d.verbindung()->setText(server_->verbindung() + QStringLiteral("&password=Geheim"));
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(prompts.meldungen().size(), 1);
        d.verbindung()->setText(server_->verbindung());
        d.testen()->click();
        EXPECT_TRUE(warten([&] { return d.ergebnis()->text().startsWith(QStringLiteral("Connected")); }))
            << d.ergebnis()->text().toStdString();
        d.automatisch()->setChecked(true);
        d.accept();
        return d.result();
    });
    mdi->aktion(QStringLiteral("mnu_KArchiv"))->trigger();
    EXPECT_EQ(archiv::ArchivOptionenLesen().verbindung, server_->verbindung());
    EXPECT_TRUE(archiv::ArchivOptionenLesen().automatisch);

    // Data that have no file yet (as after a recording), saved.
    const int16_t slot = mdi->NeuesDatenFenster(QString(), 0);
    auto* f = dynamic_cast<frm_TAVRO*>(mdi->tabellen().DatenFenster[std::size_t(slot)]);
    ASSERT_TRUE(f);
    Datensatz d = aufnahme(2500, QDateTime(QDate(2026, 9, 1), QTime(14, 0)), 3);
    d.LoggerTypCode = 0x38006666;
    d.Filename.clear();
    f->datensatz() = d;
    const QString pfad = ordner.filePath(QStringLiteral("line7.umd"));
    ASSERT_EQ(f->DateiSpeichern(pfad), 0);
    auto* zustand = f->findChild<QLabel*>(QStringLiteral("lbl_Archiv"));
    ASSERT_TRUE(zustand);
    EXPECT_TRUE(warten([&] { return zustand->text() == QStringLiteral("archived"); })) << zustand->text().toStdString();
    const QString id = archiv::archivIdDerDatei(pfad);
    EXPECT_EQ(zustand->toolTip(), id);

    // File > Open from Archive: the search runs when the dialog opens; the
    // chosen recording opens in a window of its own.
    prompts.beiDialog(QStringLiteral("frm_ArchivOeffnen"), [&](QDialog& dlg) {
        auto& a = static_cast<frm_ArchivOeffnen&>(dlg);
        a.adapter()->setText(QStringLiteral("38006666"));
        a.von()->setDateTime(QDateTime(QDate(2026, 9, 1), QTime(0, 0)));
        a.bis()->setDateTime(QDateTime(QDate(2026, 9, 2), QTime(0, 0)));
        a.suchen()->click();
        EXPECT_TRUE(warten([&] { return a.zustand()->text() == QStringLiteral("Recordings found: 1"); })) << a.zustand()->text().toStdString();
        EXPECT_EQ(a.liste()->item(0, 0)->toolTip(), id);
        EXPECT_EQ(a.liste()->item(0, 3)->text(), QStringLiteral("2500"));
        EXPECT_TRUE(a.oeffnen()->isEnabled());
        a.oeffnen()->click();
        EXPECT_TRUE(warten([&] { return a.result() == QDialog::Accepted; })) << a.zustand()->text().toStdString();
        return a.result();
    });
    const int vorher = int(mdi->mdiBereich()->subWindowList().size());
    mdi->aktion(QStringLiteral("mnu_DArchiv"))->trigger();
    ASSERT_EQ(int(mdi->mdiBereich()->subWindowList().size()), vorher + 1);
    auto* neu = dynamic_cast<frm_TAVRO*>(mdi->mdiBereich()->subWindowList().last()->widget());
    ASSERT_TRUE(neu);
    EXPECT_EQ(neu->unterfenster()->windowTitle(), QStringLiteral("archive: line7.umd (%1)").arg(id.left(12)));
    const Datensatz& g = neu->datensatz();
    ASSERT_EQ(g.Datensaetze, 2500);
    EXPECT_TRUE(g.Filename.isEmpty());
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(std::equal(d.Werte[k].begin(), d.Werte[k].end(), g.Werte[k].begin())) << k;
    EXPECT_EQ(g.Zeit[2499], d.Zeit[2499]);
    EXPECT_EQ(neu->findChild<QLabel*>(QStringLiteral("lbl_Archiv"))->text(), QStringLiteral("archived"));
    // Saved, it does not go to the archive a second time.
    const QString kopie = ordner.filePath(QStringLiteral("copy.umd"));
    ASSERT_EQ(neu->DateiSpeichern(kopie), 0);
    EXPECT_EQ(archivWarteschlange()->zustand(kopie), archiv::ArchivWarteschlange::Zustand::Keiner);
    EXPECT_TRUE(prompts.alleAntwortenVerbraucht());
    mdi.reset();
    anbindungen() = Anbindungen {};
}
