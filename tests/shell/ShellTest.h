/*
 * Supplies the fixture shared by the shell tests and doubles for child windows. SetUp clears the
 * stored configuration, resets the globals the shell reads and replaces all hooks in
 * anbindungen(). TearDown empties the hooks again, so lambdas that capture test locals are not
 * called after the test. Fensterfabrik installs factory hooks that build TestDatenFenster and
 * TestDiagrammFenster inside the MDI area and keeps pointers to them. Each double counts the calls
 * the main window makes and reports back through DatenFensterGeschlossen or
 * DiagrammFensterGeschlossen when it closes.
 */
#pragma once
// Fixture and child-window doubles for tests of the application shell.

#include "Anbindungen.h"
#include "Global.h"
#include "IniStore.h"
#include "Kindfenster.h"
#include "MDI.h"
#include "ScriptedPrompts.h"
#include "TestUmgebung.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace ardanis::test {

inline void globaleZuruecksetzen()
{
    // Base 2000 is English; every test starts in English, with port 0 and no running readout or
    // open dialogs.
    SprachOffset = 2000;
    BusSprachOffset = 4096;
    ComPort = 0;
    ErsterStart = FALSCH;
    AusleseLaeuft = StoppDialogGeladen = StoppDialogAktiv = VerbindenDialogOffen = DatenFensterLaedt = FALSCH;
    FehlerPrefix.clear();
    ZusatzVerzoegerung = 0;
    TempDateiPfad.clear();
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        konfigurationLeeren();
        globaleZuruecksetzen();
        anbindungen() = Anbindungen{};
    }
    void TearDown() override { anbindungen() = Anbindungen{}; }

    // A user who has chosen language and port before.
    static void eingerichtet(const QString& sprache = QStringLiteral("ENG"), int port = 2)
    {
        // Writes to the store named after the product, which is where gespeichert reads from, so a
        // later starten() treats this user as already configured.
        IniStore s(kProduktname);
        s.write("International", "Language", sprache);
        s.write("Interface", "Port", QString::number(port));
    }
    static QString gespeichert(const QString& sektion, const QString& schluessel)
    {
        // Returns <absent> for a missing key, so tests can tell an unwritten setting from an empty
        // one.
        return IniStore(kProduktname).read(sektion, schluessel, QStringLiteral("<absent>"));
    }

    ScriptedPrompts prompts;
};

// Stands in for a data window: answers the main window's calls as told.
class TestDatenFenster : public QWidget, public DatenFensterIf {
public:
    TestDatenFenster(MDI& mdi, int16_t slot) : mdi_(mdi), slot_(slot)
    {
        sub_ = mdi.mdiBereich()->addSubWindow(this);
        // The subwindow is kept after closing, so tests can still read the counters through the
        // stored pointers.
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        menu_ = new QMenu(QStringLiteral("child"), this);
    }
    QMdiSubWindow* unterfenster() override { return sub_; }
    QList<QMenu*> menues() override { return {menu_}; }
    void CheckMenues() override { ++checkMenues; }
    void mnu_DSpeichern_Click() override { ++speichern; }
    void mnu_DDrucken_Click() override { ++drucken; }
    void letzteDateienZeigen(const QStringList& p) override { letzteDateien = p; }
    void setSchnittstellenMenue(bool a) override { schnittstellenMenue = a; }
    bool schliessen() override
    {
        ++schliessenVersuche;
        // A refusal returns before DatenFensterGeschlossen, so the slot stays taken.
        if (weigern)
            return false;
        // The slot is freed in the MDI before the subwindow closes.
        mdi_.DatenFensterGeschlossen(slot_);
        sub_->close();
        return true;
    }
    void LoggerStore() override { ++store; }
    int16_t LeseEchtzeit() override
    {
        ++abfragen;
        // FALSCH reports that the adapter stopped answering, and the main window's timer then
        // closes this window.
        return antwortet ? WAHR : FALSCH;
    }
    bool TAVRO_Recording() const override { return aufnahme; }
    int32_t Datensaetze() const override { return datensaetze; }

    bool weigern = false, antwortet = true, aufnahme = false;
    int32_t datensaetze = 0;
    int checkMenues = 0, speichern = 0, drucken = 0, store = 0, abfragen = 0, schliessenVersuche = 0;
    QStringList letzteDateien;
    bool schnittstellenMenue = true;

private:
    MDI& mdi_;
    int16_t slot_;
    QMdiSubWindow* sub_;
    QMenu* menu_;
};

class TestDiagrammFenster : public QWidget, public DiagrammFensterIf {
public:
    TestDiagrammFenster(MDI& mdi, int16_t slot) : mdi_(mdi), slot_(slot)
    {
        sub_ = mdi.mdiBereich()->addSubWindow(this);
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    QMdiSubWindow* unterfenster() override { return sub_; }
    QList<QMenu*> menues() override { return {}; }
    void CheckMenues() override { ++checkMenues; }
    void mnu_DSpeichern_Click() override {}
    void mnu_DDrucken_Click() override {}
    void letzteDateienZeigen(const QStringList& p) override { letzteDateien = p; }
    void setSchnittstellenMenue(bool a) override { schnittstellenMenue = a; }
    bool schliessen() override
    {
        ++schliessenVersuche;
        mdi_.DiagrammFensterGeschlossen(slot_);
        sub_->close();
        return true;
    }
    void setDiagrammTitel(const QString& t) override { titel = t; }
    tavrochart::Diagram* Diagram1() override { return nullptr; }

    QString titel;
    QStringList letzteDateien;
    bool schnittstellenMenue = true;
    int checkMenues = 0, schliessenVersuche = 0;

private:
    MDI& mdi_;
    int16_t slot_;
    QMdiSubWindow* sub_;
};

// Registers factories that create the doubles and keep them for inspection.
struct Fensterfabrik {
    std::vector<TestDatenFenster*> daten;
    std::vector<TestDiagrammFenster*> diagramme;
    void anmelden()
    {
        // Captures this, so the factory must outlive every window creation; tests declare it
        // before the MDI. The title and base address are ignored.
        anbindungen().datenFensterErzeugen = [this](MDI& m, int16_t slot, const QString&, int16_t) {
            auto* f = new TestDatenFenster(m, slot);
            daten.push_back(f);
            return static_cast<DatenFensterIf*>(f);
        };
        anbindungen().diagrammFensterErzeugen = [this](MDI& m, int16_t slot) {
            auto* f = new TestDiagrammFenster(m, slot);
            diagramme.push_back(f);
            return static_cast<DiagrammFensterIf*>(f);
        };
    }
};

} // namespace ardanis::test
