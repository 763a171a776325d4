// libFuzzer target: any bytes as a measurement data file, and what a read
// file then goes through: the text export in every option and the texts of
// the data table (dates, times with milliseconds, values, copied rows).

#include "TabellenText.h"
#include "TextExport.h"
#include "UmdDatei.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t n)
{
    using namespace ardanis;
    // In the temporary folder the run was given (TMPDIR), one file per process.
    static const QString pfad = QDir::tempPath() + QStringLiteral("/umd_export_fuzz_%1.umd").arg(::getpid());
    {
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(daten), qint64(n));
    }
    Datensatz d;
    if (umdLesen(pfad, d, UmdOptionen {}).ergebnis != UmdLesen::Ergebnis::Gelesen)
        return 0;
    // Exports of large claims take long without finding more: a few records do.
    if (d.Datensaetze > 64)
        return 0;
    DezimalFormatErmitteln(d);
    ExportKontext k;
    k.produkt = QStringLiteral("P");
    k.progVersion = QStringLiteral("1");
    k.fensterTitel = QStringLiteral("T");
    k.sonderText = [](double v) { return QString::number(v); };
    // The options from the input's last byte, so that every one is reached.
    const std::uint8_t w = n > 0 ? daten[n - 1] : 0;
    ExportOptionen o;
    o.spaltentrenner = int16_t(1 + w % 3);
    o.dezimalpunkt = int16_t(1 + (w >> 2) % 2);
    o.zeilenende = int16_t((w >> 3) % 4);
    o.datumsformat = (w >> 5) % 2 ? int16_t(0) : int16_t(-1);
    QBuffer puffer;
    puffer.open(QIODevice::WriteOnly);
    textExportieren(d, o, k, puffer);
    const QLocale l = QLocale::c();
    for (int32_t i = 0; i < d.Datensaetze; ++i) {
        const double t = d.Zeit[std::size_t(i)];
        datumText(t, l);
        tabellenZeitText(t, d.FileTimebase, l);
        for (std::size_t c = 0; c < d.Werte.size() && c < d.datenKanaele.size(); ++c)
            wertText(d.Werte[c][std::size_t(i)], d.datenKanaele[c].Format, l);
    }
    if (d.Datensaetze > 0)
        kopierText(d, {}, {}, 1, d.Datensaetze, l, nullptr, nullptr);
    return 0;
}
