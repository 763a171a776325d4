// libFuzzer target for the chart: a hand-edited settings file read at
// start-up, and curves of arbitrary time stamps and values (NaN, infinities,
// unsorted, holes) drawn whole and zoomed, with the nearest point searched.

#include "Einstellungen.h"
#include "LaufzeitFehler.h"
#include "plot/Plot.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
QGuiApplication* anwendung()
{
    static int argc = 1;
    static char name[] = "chart_fuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static const QString ordner = QDir::tempPath() + QStringLiteral("/chart_fuzz_config");
    setenv("XDG_CONFIG_HOME", qPrintable(ordner), 1);
    QDir().mkpath(ordner + QStringLiteral("/tavrochart"));
    static QGuiApplication app(argc, argv);
    return &app;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t n)
{
    anwendung();
    if (n == 0)
        return 0;
    using namespace tavrochart;
    if (daten[0] & 1) {
        QFile f(QDir::tempPath() + QStringLiteral("/chart_fuzz_config/tavrochart/tavrochart.conf"));
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(daten + 1), qint64(n - 1));
        f.close();
        ChartWerte w;
        try {
            LoadChartSettings(w);
        } catch (const ardanis::LaufzeitFehler&) {
        }
        return 0;
    }
    // Pairs of doubles: time stamp and value.
    const std::size_t punkte = (n - 1) / 16;
    if (punkte == 0)
        return 0;
    std::vector<double> t(punkte), y(punkte);
    for (std::size_t i = 0; i < punkte; ++i) {
        std::memcpy(&t[i], daten + 1 + 16 * i, 8);
        std::memcpy(&y[i], daten + 9 + 16 * i, 8);
    }
    plot::Plot p;
    auto x = plot::zeitenAus(t);
    p.gruppe(1).kurven.push_back(std::make_shared<const plot::Kurve>(x, y.data(), punkte));
    const plot::Kurve& k = *p.gruppe(1).kurven[0];
    p.gruppe(1).symbole[0].form = 1 + daten[0] % 16;
    const plot::MinMax w = k.werte(), z = k.zeitBereich();
    p.x.ansichtMin = z.leer() ? 0 : z.min;
    p.x.ansichtMax = z.leer() ? 1 : z.max;
    p.y.ansichtMin = w.leer() ? 0 : w.min;
    p.y.ansichtMax = w.leer() ? 1 : w.max;
    QImage img(64, 48, QImage::Format_RGB32);
    QPainter maler(&img);
    p.draw(&maler, QRectF(0, 0, 64, 48));
    p.naechsterPunkt(1, QPointF(30, 20), p.plotRect(QRectF(0, 0, 64, 48)));
    // A window of a tenth of the range.
    p.x.ansichtMax = p.x.ansichtMin + (p.x.ansichtMax - p.x.ansichtMin) / 10;
    p.draw(&maler, QRectF(0, 0, 64, 48));
    return 0;
}
