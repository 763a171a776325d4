#pragma once
// Writing a file the user named, without destroying anything on the way:
//  - an output that is one of the command's inputs (the same file by device
//    and inode, whatever the names say) is refused before anything is written;
//  - a regular file, or a new one, is written beside the target and replaces
//    it only when whole (a failure leaves the old file as it was);
//  - a terminal, a FIFO, a character device or the process's own standard
//    streams (/dev/stdout, /dev/fd/N) are written in place, as asked;
//  - anything else (a directory, a socket, a block device) is refused.
// Every write, the flush and the final step are checked.

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace ardanis {

enum class AusgabeFehler {
    Keiner,
    GleicheDatei,   // the output is an input
    KeineDatei,     // a directory, socket or block device
    Oeffnen,        // cannot be created or opened
    Schreiben,      // a write, the flush or the replacement failed
    Voll,           // ... because the disk or the quota is full
};

class Ausgabedatei {
public:
    explicit Ausgabedatei(const QString& pfad, const QStringList& eingaben = {});
    ~Ausgabedatei(); // an unfinished regular file is discarded
    Ausgabedatei(const Ausgabedatei&) = delete;
    Ausgabedatei& operator=(const Ausgabedatei&) = delete;

    bool oeffnen();
    QIODevice& geraet();
    // Writes all of `daten`; false (and the error kept) when it could not.
    bool schreiben(const char* daten, qint64 n);
    // Flushes and, for a regular file, puts it in place of the target.
    bool abschliessen();

    AusgabeFehler fehler() const { return fehler_; }
    const QString& pfad() const { return pfad_; }

private:
    void fehlerMerken();
    struct Umsetzung;
    QString pfad_;
    QStringList eingaben_;
    AusgabeFehler fehler_ = AusgabeFehler::Keiner;
    std::unique_ptr<Umsetzung> d_;
};

// True when `a` and `b` name the same existing file (device and inode).
bool gleicheDatei(const QString& a, const QString& b);

// For writers that open the target themselves (a printer's PDF file): the
// output is one of `eingaben`, or exists and is no regular file.
AusgabeFehler zielPruefen(const QString& pfad, const QStringList& eingaben);

} // namespace ardanis
