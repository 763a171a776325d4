#pragma once
// The program's application object: events are dispatched inside one
// handler for run-time errors, so that a failing command ends in an error
// message and the program goes on, instead of the error leaving the event
// loop and ending the program with its unsaved data.

#include <QApplication>
#include <functional>

namespace ardanis {

class Anwendung : public QApplication {
public:
    Anwendung(int& argc, char** argv);

    bool notify(QObject* empfaenger, QEvent* ereignis) override;

    // The text of the message for a run-time error number; set by the
    // program once its texts are loaded.
    static void setFehlerText(std::function<QString(int)> text);
    // Shows the message of run-time error `nummer` (the handler's own path,
    // also for callers that catch an error themselves).
    static void fehlerMelden(int nummer);
};

} // namespace ardanis
