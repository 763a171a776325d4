/*
 * Opens a named output in one of two ways and sends every write through one checking device.
 * oeffnen refuses an output that is one of the inputs. It writes the process's own descriptors and
 * existing terminals or FIFOs in place through a QFile, and anything else through a QSaveFile; in
 * each case a Durchreiche wraps the file and remembers the first failed write. fehlerMerken turns
 * the first failure into an AusgabeFehler, and abschliessen flushes, then commits or discards.
 * Once fehler_ is set, later writes and the final step return false.
 */
#include "Ausgabedatei.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace ardanis {

namespace {

// The descriptor a path names when it is one of the process's own streams.
int eigenerStrom(const QString& pfad)
{
    // /dev/stdout and /dev/stderr give 1 and 2, and /dev/fd/N or /proc/self/fd/N give N (e.g.
    // /dev/fd/3 gives 3). Anything else gives -1, and oeffnen then treats the path as an ordinary
    // one.
    if (pfad == u"/dev/stdout")
        return 1;
    if (pfad == u"/dev/stderr")
        return 2;
    static const QRegularExpression fd(QStringLiteral(R"(^/(?:dev|proc/self)/fd/(\d{1,9})$)"));
    const auto m = fd.match(pfad);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A full disk is recognised either by the error number or by the system's own message for ENOSPC
// or EDQUOT appearing in Qt's error text.
bool voll(int fehler, const QString& text)
{
    if (fehler == ENOSPC || fehler == EDQUOT)
        return true;
    return text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))) || text.contains(QString::fromLocal8Bit(std::strerror(EDQUOT)));
}

} // namespace

// A path that cannot be stat'ed, such as an output not yet created, is never the same file as
// anything.
bool gleicheDatei(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

AusgabeFehler zielPruefen(const QString& pfad, const QStringList& eingaben)
{
    for (const QString& e : eingaben)
        if (gleicheDatei(pfad, e))
            return AusgabeFehler::GleicheDatei;
    struct stat s {};
    // A missing target passes, since stat fails and the file will be created.
    if (::stat(QFile::encodeName(pfad).constData(), &s) == 0 && !S_ISREG(s.st_mode))
        return AusgabeFehler::KeineDatei;
    return AusgabeFehler::Keiner;
}

namespace {
// What writers (images, SVG, PDF, text streams) write goes through here: a
// short write is written on until all is out or the file refuses, and the
// first failure is kept. Qt's file may take part of a block and report no
// error (a size limit, a disk that fills up), which writers then lose.
class Durchreiche : public QIODevice {
public:
    explicit Durchreiche(QIODevice& ziel) : ziel_(ziel) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool fehlgeschlagen() const { return fehlgeschlagen_; }
    int systemFehler() const { return errno_; }
    QString fehlerText() const { return fehlerText_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* daten, qint64 n) override
    {
        // After the first failure every further write is refused, so nothing lands after a gap in
        // the output.
        if (fehlgeschlagen_)
            return -1;
        qint64 geschrieben = 0;
        while (geschrieben < n) {
            // errno is cleared so that a failure which sets none is recorded as 0 rather than a
            // stale value.
            errno = 0;
            const qint64 r = ziel_.write(daten + geschrieben, n - geschrieben);
            // Zero counts as failure too; otherwise the loop would spin forever on a device that
            // accepts nothing.
            if (r <= 0) {
                fehlgeschlagen_ = true;
                errno_ = errno;
                fehlerText_ = ziel_.errorString();
                return -1;
            }
            geschrieben += r;
        }
        return n;
    }

private:
    QIODevice& ziel_;
    bool fehlgeschlagen_ = false;
    int errno_ = 0;
    QString fehlerText_;
};
} // namespace

struct Ausgabedatei::Umsetzung {
    std::unique_ptr<QSaveFile> atomar;
    std::unique_ptr<QFile> direkt;
    std::unique_ptr<Durchreiche> durch;
    // This is the QSaveFile when writing atomically, else the direct QFile; it is null when
    // neither was created.
    QFileDevice* datei() const { return atomar ? static_cast<QFileDevice*>(atomar.get()) : direkt.get(); }
};

Ausgabedatei::Ausgabedatei(const QString& pfad, const QStringList& eingaben)
    : pfad_(pfad), eingaben_(eingaben), d_(std::make_unique<Umsetzung>())
{
}

Ausgabedatei::~Ausgabedatei()
{
    // Cancelling drops the temporary file, so a target that was never committed stays untouched.
    if (d_->atomar)
        d_->atomar->cancelWriting();
}

bool Ausgabedatei::oeffnen()
{
    for (const QString& e : eingaben_)
        if (gleicheDatei(pfad_, e)) {
            fehler_ = AusgabeFehler::GleicheDatei;
            return false;
        }
    if (const int fd = eigenerStrom(pfad_); fd >= 0) {
        // The descriptor must be open in this process, and fcntl(F_GETFD) fails on a closed one.
        if (::fcntl(fd, F_GETFD) == -1) {
            fehler_ = AusgabeFehler::Oeffnen;
            return false;
        }
        d_->direkt = std::make_unique<QFile>();
        // DontCloseHandle leaves the process's stream open after this object is gone.
        if (!d_->direkt->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
            fehler_ = AusgabeFehler::Oeffnen;
            return false;
        }
        d_->durch = std::make_unique<Durchreiche>(*d_->direkt);
        return true;
    }
    struct stat s {};
    const bool da = ::stat(QFile::encodeName(pfad_).constData(), &s) == 0;
    if (da && !S_ISREG(s.st_mode)) {
        if (!S_ISCHR(s.st_mode) && !S_ISFIFO(s.st_mode)) {
            fehler_ = AusgabeFehler::KeineDatei;
            return false;
        }
        // A terminal, a FIFO, /dev/null: written where it is, never replaced.
        d_->direkt = std::make_unique<QFile>(pfad_);
        if (!d_->direkt->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            fehler_ = AusgabeFehler::Oeffnen;
            return false;
        }
        d_->durch = std::make_unique<Durchreiche>(*d_->direkt);
        return true;
    }
    d_->atomar = std::make_unique<QSaveFile>(pfad_);
    if (!d_->atomar->open(QIODevice::WriteOnly)) {
        // errno is classified here, before reset() runs, so it belongs to the failed open.
        fehler_ = voll(errno, d_->atomar->errorString()) ? AusgabeFehler::Voll : AusgabeFehler::Oeffnen;
        d_->atomar.reset();
        return false;
    }
    d_->durch = std::make_unique<Durchreiche>(*d_->atomar);
    return true;
}

QIODevice& Ausgabedatei::geraet()
{
    return *d_->durch;
}

void Ausgabedatei::fehlerMerken()
{
    // Only the first error is kept; a later one never replaces it.
    if (fehler_ != AusgabeFehler::Keiner)
        return;
    int e = errno;
    QString text;
    // The wrapper holds the errno and text taken at the failed write; without that record, the
    // current errno and the file's error text are used.
    if (d_->durch && d_->durch->fehlgeschlagen()) {
        e = d_->durch->systemFehler();
        text = d_->durch->fehlerText();
    } else if (QFileDevice* f = d_->datei()) {
        text = f->errorString();
    }
    fehler_ = voll(e, text) ? AusgabeFehler::Voll : AusgabeFehler::Schreiben;
}

bool Ausgabedatei::schreiben(const char* daten, qint64 n)
{
    if (!d_->durch || fehler_ != AusgabeFehler::Keiner)
        return false;
    // Zero bytes succeed without touching the file.
    if (n > 0 && d_->durch->write(daten, n) != n) {
        fehlerMerken();
        return false;
    }
    return true;
}

bool Ausgabedatei::abschliessen()
{
    QFileDevice* f = d_->datei();
    // If the file was never opened, or an error is already kept, the temporary file is discarded
    // and the target stays as it was.
    if (!f || fehler_ != AusgabeFehler::Keiner) {
        if (d_->atomar)
            d_->atomar->cancelWriting();
        return false;
    }
    // Whatever a caller wrote through geraet() failed there if it failed at
    // all; the flush finds the rest.
    if (d_->durch->fehlgeschlagen() || f->error() != QFileDevice::NoError || !f->flush()) {
        fehlerMerken();
        if (d_->atomar)
            d_->atomar->cancelWriting();
        return false;
    }
    if (d_->atomar) {
        // commit() puts the finished file in place of the target; if it fails, the old file
        // remains.
        if (!d_->atomar->commit()) {
            fehlerMerken();
            d_->atomar.reset();
            return false;
        }
        d_->atomar.reset();
        return true;
    }
    // For a standard stream the descriptor stays open here because of DontCloseHandle.
    d_->direkt->close();
    return true;
}

} // namespace ardanis
