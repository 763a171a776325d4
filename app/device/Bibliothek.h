#pragma once
// A shared library loaded by name at its first use: from the program's own
// folder first, then from the system's search path, or from a file set for
// tests. Symbols are bound once; a missing one makes the library unusable.

#include <QString>
#include <initializer_list>
#include <utility>

namespace ardanis {

class Bibliothek {
public:
    // The library stays loaded until the process ends.
    explicit Bibliothek(QString dateiname) : dateiname_(std::move(dateiname)) {}
    Bibliothek(const Bibliothek&) = delete;
    Bibliothek& operator=(const Bibliothek&) = delete;

    struct Symbol {
        const char* name;
        void** ziel;
    };

    // Loads once and binds every symbol; true when all are there.
    bool laden(std::initializer_list<Symbol> symbole);
    // A symbol that older builds of the library may lack: null then, or
    // while the library is not loaded.
    void* optional(const char* name) const;
    // Why loading failed ("" when loaded or not tried).
    const QString& fehler() const { return fehler_; }
    // Forgets the library (it is loaded again on next use), from this file.
    void zuruecksetzen(const QString& pfad);

private:
    QString dateiname_;
    QString pfad_;
    void* handle_ = nullptr;
    bool versucht_ = false;
    QString fehler_;
};

// Binds a function pointer of any type through Bibliothek::laden.
template <typename F>
Bibliothek::Symbol symbol(const char* name, F*& ziel)
{
    return {name, reinterpret_cast<void**>(&ziel)};
}

} // namespace ardanis
