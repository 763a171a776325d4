#pragma once
// Recordings on their way to the archive: a queue of saved files that a
// thread of its own sends one after the other. While the archive cannot be
// reached the files wait and are tried again later, also after a restart
// (the queue is kept in a file). Nothing here blocks the caller's thread.

#include "UmdDatei.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ardanis::archiv {

class Verbindung;

class ArchivWarteschlange : public QObject {
    Q_OBJECT
public:
    enum class Zustand {
        Keiner,     // not in the queue this session
        Wartet,     // in the queue; not yet sent (see meldung())
        Archiviert, // in the archive (sent now or before)
        Abgelehnt,  // cannot be sent (unreadable, no data file, invalid times): left out
    };

    struct Einrichtung {
        QString warteschlangenDatei;              // where the queue is kept
        std::function<QString()> verbindung;      // the connection text at the time of a try
        std::function<UmdOptionen()> leseOptionen; // how files are read
        int ersteWartezeitMs = 5000;              // before the second try; doubles up to ...
        int laengsteWartezeitMs = 300000;
    };

    explicit ArchivWarteschlange(Einrichtung e, QObject* eltern = nullptr);
    ~ArchivWarteschlange() override;

    // Puts a saved file in the queue (once) and wakes the sender.
    void einreihen(const QString& pfad);
    // Tries the waiting files now (after a changed setting, say).
    void jetztVersuchen();

    Zustand zustand(const QString& pfad) const;
    // Why a file waits or was left out (the server's or the reader's words).
    QString meldung(const QString& pfad) const;
    QStringList wartende() const;

signals:
    // From the sender's thread, delivered in the receiver's.
    void zustandGeaendert(const QString& pfad);

private:
    void laufen();
    void speichern(); // the queue to its file; under the lock
    void setzen(const QString& pfad, Zustand z, const QString& meldung);

    Einrichtung e_;
    mutable std::mutex m_;
    std::condition_variable wecker_;
    QStringList schlange_;
    QHash<QString, Zustand> zustaende_;
    QHash<QString, QString> meldungen_;
    bool ende_ = false;
    std::atomic<bool> abbruch_ {false};
    Verbindung* aktiv_ = nullptr; // the sender's connection, for a cancel
    bool jetzt_ = false;
    std::thread faden_;
};

} // namespace ardanis::archiv
