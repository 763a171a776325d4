/*
 * Opens a shared library with dlopen on the first laden call and writes each requested symbol into
 * the caller's pointer. Later calls only repeat that first outcome until zuruecksetzen closes the
 * handle and sets a new path.
 */
#include "Bibliothek.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <dlfcn.h>

namespace ardanis {

bool Bibliothek::laden(std::initializer_list<Symbol> symbole)
{
    // There is one attempt until zuruecksetzen, so a failure is not retried on every call.
    if (versucht_)
        return handle_ != nullptr;
    versucht_ = true;
    const QStringList kandidaten = pfad_.isEmpty()
        ? QStringList{QCoreApplication::applicationDirPath() + u'/' + dateiname_, dateiname_}
        : QStringList{pfad_};
    for (const QString& k : kandidaten) {
        handle_ = ::dlopen(QFile::encodeName(k).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            break;
        // Only the error of the last candidate tried is kept.
        fehler_ = QString::fromLocal8Bit(::dlerror());
    }
    if (!handle_)
        return false;
    for (const Symbol& s : symbole) {
        *s.ziel = ::dlsym(handle_, s.name);
        if (!*s.ziel) {
            fehler_ = dateiname_ + QStringLiteral(": ") + QString::fromLatin1(s.name);
            ::dlclose(handle_);
            handle_ = nullptr;
            // All or nothing: pointers that were already bound are cleared, so none points into
            // the closed library.
            for (const Symbol& t : symbole)
                *t.ziel = nullptr;
            return false;
        }
    }
    fehler_.clear();
    return true;
}

void* Bibliothek::optional(const char* name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

void Bibliothek::zuruecksetzen(const QString& pfad)
{
    if (handle_)
        ::dlclose(handle_);
    handle_ = nullptr;
    versucht_ = false;
    fehler_.clear();
    pfad_ = pfad;
}

} // namespace ardanis
