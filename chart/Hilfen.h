#pragma once
// Small guards used by the chart's members: busy pointer and suspended
// drawing, each restored when the guard ends.

#include <QApplication>

namespace tavrochart {

class Beschaeftigt {
public:
    Beschaeftigt() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Beschaeftigt() { QApplication::restoreOverrideCursor(); }
    Beschaeftigt(const Beschaeftigt&) = delete;
    Beschaeftigt& operator=(const Beschaeftigt&) = delete;
};

// Saves the batching state, suspends drawing and restores the state at the end.
template <typename D>
class Gebuendelt {
public:
    explicit Gebuendelt(D& d) : d_(d), alt_(d.IsBatched()) { d_.setIsBatched(true); }
    ~Gebuendelt() { d_.setIsBatched(alt_); }
    Gebuendelt(const Gebuendelt&) = delete;
    Gebuendelt& operator=(const Gebuendelt&) = delete;

private:
    D& d_;
    bool alt_;
};

} // namespace tavrochart
