/*
 * Connects the program to the shared archive. The queue's file sits beside the recording folder.
 * The queue is made at most once per application, lazily, and is owned by the application object.
 * Background work hands its answer back through the application's event loop. At start-up the two
 * archive dialogs are registered, and a queue whose file still holds data is started again.
 */
#include "Archivanbindung.h"

#include "Anbindungen.h"
#include "ArchivVerbindung.h"
#include "Aufnahmedatei.h"
#include "BusTexte.h"
#include "Global.h"
#include "MDI.h"
#include "Prompts.h"
#include "frm_ArchivOeffnen.h"
#include "frm_ConfigArchiv.h"
#include "frm_TAVRO.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace ardanis {

namespace {

QString warteschlangenDatei()
{
    // Without a recording folder the path is empty; otherwise the file lies in the folder's
    // parent, e.g. "/x/aufnahmen" gives "/x/archive-queue".
    const QString ordner = aufnahmeOrdner();
    return ordner.isEmpty() ? QString() : QFileInfo(ordner).path() + QStringLiteral("/archive-queue");
}

} // namespace

QString archivVerbindungsText()
{
    return archiv::verbindungsText(archiv::ArchivOptionenLesen().verbindung, QString());
}

archiv::ArchivWarteschlange* archivWarteschlange(bool anlegen)
{
    // The QPointer turns null once the application destroys the queue, and a new one is made only
    // while qApp exists and `anlegen` is true, so callers can get null.
    static QPointer<archiv::ArchivWarteschlange> q;
    if (!q && anlegen && qApp) {
        archiv::ArchivWarteschlange::Einrichtung e;
        e.warteschlangenDatei = warteschlangenDatei();
        e.verbindung = &archivVerbindungsText;
        e.leseOptionen = [] { return busLeseOptionen(codePageFuer(SprachOffset)); };
        // Ends with the application, before its thread pool is waited for.
        q = new archiv::ArchivWarteschlange(std::move(e), qApp);
    }
    return q;
}

void imHintergrund(std::function<QString()> arbeit, std::function<void(const QString&)> fertig)
{
    QThreadPool::globalInstance()->start([arbeit = std::move(arbeit), fertig = std::move(fertig)] {
        const QString antwort = arbeit();
        // If the application is already gone the answer is dropped and `fertig` never runs;
        // otherwise the queued call runs it in the GUI thread.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [fertig, antwort] { fertig(antwort); }, Qt::QueuedConnection);
    });
}

void archivAnbinden()
{
    Anbindungen& a = anbindungen();
    a.archivDialog = [] {
        frm_ConfigArchiv dlg(hauptfenster());
        prompts().dialog(dlg);
    };
    a.archivOeffnenDialog = [] { frm_ArchivOeffnen::zeigen(); };
    // Recordings that waited when the program last ended go on waiting.
    if (QFileInfo(warteschlangenDatei()).size() > 0)
        archivWarteschlange();
}

} // namespace ardanis
