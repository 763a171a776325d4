/*
 * Routes every event through QApplication::notify inside one try block. A LaufzeitFehler reports
 * its own number, while an allocation failure or any other std::exception reports a fixed number,
 * and the event counts as not handled.
 */
#include "Anwendung.h"

#include "LaufzeitFehler.h"
#include "Prompts.h"

#include <new>

namespace ardanis {

namespace {

std::function<QString(int)>& fehlerText()
{
    static std::function<QString(int)> text;
    return text;
}

} // namespace

Anwendung::Anwendung(int& argc, char** argv) : QApplication(argc, argv) {}

void Anwendung::setFehlerText(std::function<QString(int)> text)
{
    fehlerText() = std::move(text);
}

void Anwendung::fehlerMelden(int nummer)
{
    Meldung m;
    // Until setFehlerText has installed a text function, the bare error number is shown.
    m.text = fehlerText() ? fehlerText()(nummer) : QString::number(nummer);
    m.symbol = Symbol::Fehler;
    prompts().meldung(m, activeWindow());
}

bool Anwendung::notify(QObject* empfaenger, QEvent* ereignis)
{
    try {
        return QApplication::notify(empfaenger, ereignis);
    } catch (const LaufzeitFehler& e) {
        fehlerMelden(e.nummer());
    } catch (const std::bad_alloc&) {
        fehlerMelden(fehler::KeinSpeicher);
    } catch (const std::exception&) {
        fehlerMelden(fehler::Anwendungsfehler);
    }
    return false;
}

} // namespace ardanis
