/*
 * Gives each chart test a shown 800 by 600 Diagram, built after the settings store is emptied,
 * with language 2000 and empty time-zone data; TearDown destroys it. Reihe builds evenly spaced
 * series in day units. add feeds a Reihe through SeriesAdd and gives each new caption the next
 * module number. The mouse helpers turn data coordinates into pixels through the plot rectangle
 * and send press, drag and move events to the drawing surface.
 */
#pragma once
// A chart on its own window with scripted prompts and a fresh settings store.

#include "Diagram.h"
#include "Gemeinsam.h"
#include "ScriptedPrompts.h"
#include "TestUmgebung.h"
#include "Zeitzone.h"

#include <QMap>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tavrochart::test {

// n points one second apart from 1 January 2010 12:00, values f(i).
struct Reihe {
    std::vector<double> x, y;
    template <typename F>
    Reihe(int n, F f, double start = 40179.5)
    {
        for (int i = 0; i < n; ++i) {
            // x is in days, so i / 86400.0 steps one second: i = 10 gives 40179.5 + 10/86400.
            x.push_back(start + i / 86400.0);
            y.push_back(f(i));
        }
    }
};

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is emptied before the Diagram is built, because the constructor reads it and
        // would otherwise see what an earlier test saved.
        ardanis::test::konfigurationLeeren();
        d = std::make_unique<Diagram>();
        d->SetLanguage(2000);
        d->resize(800, 600);
        d->show();
        Zeitzone::setzeDaten({});
    }
    // Destroys the chart while the scripted prompts still exist.
    void TearDown() override { d.reset(); }

    bool add(const QString& caption, const QString& messart, const QString& unit, const Reihe& r, int16_t kanal = 1)
    {
        // One source per caption, numbered as they come.
        const int16_t modul = quellen.contains(caption) ? quellen.value(caption) : int16_t(quellen.size() + 1);
        quellen.insert(caption, modul);
        return d->SeriesAdd(caption, 0, modul, kanal, int32_t(r.x.size()), r.x, r.y, unit, messart, false, 0, 0);
    }
    QPoint punkt(double t, double v, int g = 1) const
    {
        const QRectF r = d->PlotRect();
        // Data time and value on axis group g become a rounded widget pixel, so the chart must be
        // sized and laid out first.
        return QPoint(int(std::round(d->plot().pixelAusX(t, r))), int(std::round(d->plot().pixelAusY(g, v, r))));
    }
    void druecken(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(d->flaeche(), b, {}, p); }
    void ziehen(QPoint von, QPoint bis)
    {
        QTest::mousePress(d->flaeche(), Qt::LeftButton, {}, von);
        // The move has no button of its own but reports the left button held, so the chart sees a
        // drag before the release.
        QMouseEvent bewegung(QEvent::MouseMove, QPointF(bis), d->flaeche()->mapToGlobal(QPointF(bis)), Qt::NoButton,
                             Qt::LeftButton, {});
        QCoreApplication::sendEvent(d->flaeche(), &bewegung);
        QTest::mouseRelease(d->flaeche(), Qt::LeftButton, {}, bis);
    }
    void bewegen(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), d->flaeche()->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(d->flaeche(), &e);
    }

    // Declared before d so it outlives the chart; it answers and records the chart's messages,
    // text inputs and dialogs.
    ardanis::test::ScriptedPrompts prompts;
    std::unique_ptr<Diagram> d;
    QMap<QString, int16_t> quellen;
};

} // namespace tavrochart::test
