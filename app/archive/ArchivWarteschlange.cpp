/*
 * Sends saved recordings to the archive, one at a time, on a thread of its own. The constructor
 * loads the queue file and starts that thread. Callers only change the shared list, states and
 * flags under m_ and wake wecker_; the thread takes the first path, connects when needed, reads
 * and sends the file, then reports through setzen. setzen removes each file that no longer waits
 * and rewrites the file. Failed connects and sends retry after a wait that doubles each time; the
 * destructor sets ende_, cancels the live connection and joins the thread.
 */
#include "ArchivWarteschlange.h"

#include "ArchivSenden.h"
#include "ArchivVerbindung.h"
#include "Datensatz.h"
#include "Sprache.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>

namespace ardanis::archiv {

ArchivWarteschlange::ArchivWarteschlange(Einrichtung e, QObject* eltern) : QObject(eltern), e_(std::move(e))
{
    QFile f(e_.warteschlangenDatei);
    if (f.open(QIODevice::ReadOnly)) {
        // A missing or unreadable queue file leaves the queue empty; repeated lines are taken
        // once.
        for (const QByteArray& zeile : f.readAll().split('\n')) {
            const QString pfad = QString::fromUtf8(zeile);
            if (!pfad.isEmpty() && !schlange_.contains(pfad)) {
                schlange_ << pfad;
                zustaende_.insert(pfad, Zustand::Wartet);
            }
        }
    }
    // Started last, so the thread sees a filled queue and a fully set up Einrichtung.
    faden_ = std::thread([this] { laufen(); });
}

ArchivWarteschlange::~ArchivWarteschlange()
{
    {
        std::lock_guard l(m_);
        ende_ = true;
        abbruch_ = true;
        // Under m_, because laufen clears aktiv_ under the same lock before it frees the
        // connection. abbruch_ also stops a connect that is still under way in
        // Verbindung::oeffnen.
        if (aktiv_)
            aktiv_->abbrechen();
    }
    wecker_.notify_all();
    // A send in progress ends with its transaction; what it did not finish
    // stays in the queue's file for the next start.
    faden_.join();
    std::lock_guard l(m_);
    aktiv_ = nullptr;
}

void ArchivWarteschlange::einreihen(const QString& pfad)
{
    // Absolute, so that zustand() and meldung() find the file under the same key, however the
    // caller wrote the path.
    const QString absolut = QFileInfo(pfad).absoluteFilePath();
    {
        std::lock_guard l(m_);
        if (!schlange_.contains(absolut))
            schlange_ << absolut;
        // Queueing a file again, even one that was archived or rejected, sets it back to waiting
        // and drops its old message.
        zustaende_.insert(absolut, Zustand::Wartet);
        meldungen_.remove(absolut);
        // Makes the thread try at once, even during a wait after a failure.
        jetzt_ = true;
        speichern();
    }
    wecker_.notify_all();
    emit zustandGeaendert(absolut);
}

void ArchivWarteschlange::jetztVersuchen()
{
    {
        std::lock_guard l(m_);
        jetzt_ = true;
    }
    wecker_.notify_all();
}

ArchivWarteschlange::Zustand ArchivWarteschlange::zustand(const QString& pfad) const
{
    std::lock_guard l(m_);
    return zustaende_.value(QFileInfo(pfad).absoluteFilePath(), Zustand::Keiner);
}

QString ArchivWarteschlange::meldung(const QString& pfad) const
{
    std::lock_guard l(m_);
    return meldungen_.value(QFileInfo(pfad).absoluteFilePath());
}

QStringList ArchivWarteschlange::wartende() const
{
    std::lock_guard l(m_);
    return schlange_;
}

// QSaveFile replaces the file only on commit, so a failed write keeps the previous queue file.
void ArchivWarteschlange::speichern()
{
    // A queue that cannot be kept still works for this session.
    QSaveFile f(e_.warteschlangenDatei);
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const QString& pfad : schlange_)
        f.write(pfad.toUtf8() + '\n');
    f.commit();
}

void ArchivWarteschlange::setzen(const QString& pfad, Zustand z, const QString& meldung)
{
    {
        std::lock_guard l(m_);
        // Ending: what did not finish stays queued, as it was.
        if (ende_)
            return;
        zustaende_.insert(pfad, z);
        meldungen_.insert(pfad, meldung);
        if (z != Zustand::Wartet) {
            schlange_.removeAll(pfad);
            speichern();
        }
    }
    emit zustandGeaendert(pfad);
}

void ArchivWarteschlange::laufen()
{
    using Uhr = std::chrono::steady_clock;
    std::unique_ptr<Verbindung> v;
    QString verbundenMit;
    // With the defaults, failures wait 5, 10, 20, 40, 80 and 160 s, then 300 s each time, since
    // 320000 is capped at 300000.
    int warten = e_.ersteWartezeitMs;
    Uhr::time_point naechster = Uhr::now();
    for (;;) {
        QString pfad;
        {
            std::unique_lock l(m_);
            for (;;) {
                if (ende_) {
                    aktiv_ = nullptr;
                    return;
                }
                if (jetzt_) {
                    jetzt_ = false;
                    naechster = Uhr::now();
                }
                // The thread leaves this loop only when a file is queued and its turn has come. An
                // empty queue waits with no deadline, and every wake checks the conditions again.
                if (!schlange_.isEmpty() && Uhr::now() >= naechster)
                    break;
                if (schlange_.isEmpty())
                    wecker_.wait(l);
                else
                    wecker_.wait_until(l, naechster);
            }
            // The path stays in the list until setzen removes it, so after a failed send the same
            // file is tried first next time.
            pfad = schlange_.first();
        }
        const auto spaeter = [&](const QString& meldung) {
            // Every waiting file says why it waits.
            for (const QString& p : wartende())
                setzen(p, Zustand::Wartet, meldung);
            naechster = Uhr::now() + std::chrono::milliseconds(warten);
            warten = std::min(warten * 2, e_.laengsteWartezeitMs);
        };

        const auto trennen = [&] {
            // aktiv_ is cleared under the lock before the connection is freed, so the destructor
            // never cancels a freed connection.
            std::lock_guard l(m_);
            aktiv_ = nullptr;
            v.reset();
        };
        // Read again on each try, so a changed setting drops the old connection and connects with
        // the new text.
        const QString text = e_.verbindung ? e_.verbindung() : QString();
        if (v && text != verbundenMit)
            trennen();
        QString fehler;
        if (!v) {
            // Outside the lock, because a connect can block until its timeout; abbruch_ lets
            // shutdown end it early.
            auto neu = Verbindung::oeffnen(text, fehler, &abbruch_);
            {
                std::lock_guard l(m_);
                v = std::move(neu);
                aktiv_ = v.get();
                // If shutdown began during the connect, the destructor found aktiv_ null and
                // cancelled nothing, so the new connection is cancelled here.
                if (v && ende_)
                    v->abbrechen();
            }
            if (v && schemaAnlegen(*v, fehler) < 0)
                trennen();
            if (!v) {
                spaeter(fehler);
                continue;
            }
            verbundenMit = text;
        }

        // A file that is gone is rejected for good, without a retry.
        if (!QFileInfo::exists(pfad)) {
            setzen(pfad, Zustand::Abgelehnt, fehlerMeldung(53));
            continue;
        }
        const QString id = archivIdDerDatei(pfad);
        Datensatz d;
        // The file is read only when it has an archive id.
        const UmdLesen gelesen = id.isEmpty() ? UmdLesen {} : umdLesen(pfad, d, e_.leseOptionen ? e_.leseOptionen() : UmdOptionen {});
        if (id.isEmpty() || gelesen.ergebnis != UmdLesen::Ergebnis::Gelesen) {
            setzen(pfad, Zustand::Abgelehnt,
                   gelesen.ergebnis == UmdLesen::Ergebnis::Unbekannt ? LadeText(724) : fehlerMeldung(id.isEmpty() ? 53 : gelesen.fehler));
            continue;
        }
        const Senden s = senden(*v, d, id, QFileInfo(pfad).fileName());
        switch (s.ergebnis) {
        case Senden::Ergebnis::Gesendet:
        case Senden::Ergebnis::Vorhanden:
            // A success resets the wait, and its message is the archive id. A file already in the
            // archive also counts as archived.
            warten = e_.ersteWartezeitMs;
            setzen(pfad, Zustand::Archiviert, id);
            break;
        case Senden::Ergebnis::UngueltigeZeit:
            setzen(pfad, Zustand::Abgelehnt, LadeText(980).arg(QFileInfo(pfad).fileName()));
            break;
        // The file stays first in the queue, and every waiting file gets the server's message.
        case Senden::Ergebnis::Fehler:
            // The connection may be gone; the next try makes a new one.
            trennen();
            spaeter(s.fehler);
            break;
        }
    }
}

} // namespace ardanis::archiv
