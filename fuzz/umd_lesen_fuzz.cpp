// libFuzzer target: any bytes as a measurement data file through the reader.

#include "UmdDatei.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t n)
{
    // In the temporary folder the run was given (TMPDIR), one file per process.
    static const QString pfad = QDir::tempPath() + QStringLiteral("/umd_lesen_fuzz_%1.umd").arg(::getpid());
    {
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(daten), qint64(n));
    }
    ardanis::Datensatz d;
    ardanis::UmdOptionen o;
    const auto e = ardanis::umdLesen(pfad, d, o);
    if (e.ergebnis == ardanis::UmdLesen::Ergebnis::Gelesen) {
        // What was read is consistent with itself.
        if (d.Zeit.size() != std::size_t(d.Datensaetze) && d.Datensaetze > 0)
            __builtin_trap();
        for (const auto& w : d.Werte)
            if (w.size() != std::size_t(d.Datensaetze))
                __builtin_trap();
        ardanis::DezimalFormatErmitteln(d);
    }
    return 0;
}
