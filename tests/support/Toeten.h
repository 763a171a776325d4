#pragma once
// A process killed the way a crash kills it: SIGKILL at a chosen moment,
// with what had been sent a second before noted, since a recording must
// hold at least that much after the kill.

#include <QProcess>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace ardanis::test {

// Lets `p` run `nach` more (at least a second), notes `gesendet()` a second
// before the end, kills `p` and waits for it. Returns the count noted;
// false in `beendet` when the process did not end.
inline long sekundeVorherToeten(QProcess& p, std::chrono::milliseconds nach, const std::function<long()>& gesendet, bool& beendet)
{
    std::this_thread::sleep_for(nach - std::chrono::seconds(1));
    const long vorher = gesendet();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(pid_t(p.processId()), SIGKILL);
    beendet = p.waitForFinished(5000);
    return vorher;
}

} // namespace ardanis::test
