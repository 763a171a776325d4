/*
 * Records every prompt in gezeigt_ and answers it from the front of the antworten_ queue. An empty
 * queue or an answer of the wrong type records a test failure, and the code under test gets
 * Abbrechen or an empty optional so it can go on. Dialogs take no queued answer; a handler
 * registered under the dialog's object name runs them instead. The constructor installs this
 * object as the prompt service, and the destructor resets the service to null even if another
 * instance was installed in between.
 */
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace ardanis::test {

ScriptedPrompts::ScriptedPrompts()
{
    setPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    setPrompts(nullptr);
}

QList<Gezeigt> ScriptedPrompts::meldungen() const
{
    QList<Gezeigt> m;
    for (const Gezeigt& g : gezeigt_)
        if (g.art == QStringLiteral("meldung"))
            m.append(g);
    return m;
}

ScriptedPrompts::Antwortwert ScriptedPrompts::naechste(const QString& art)
{
    // The prompt being answered was appended before this call, so the last shown text identifies
    // it in the failure message.
    if (antworten_.isEmpty()) {
        ADD_FAILURE() << "unexpected prompt: " << art.toStdString() << " "
                      << (gezeigt_.isEmpty() ? std::string() : gezeigt_.last().text.toStdString());
        return Antwort::Abbrechen;
    }
    return antworten_.takeFirst();
}

Antwort ScriptedPrompts::meldung(const Meldung& m, QWidget*)
{
    Gezeigt g{QStringLiteral("meldung"), m.titel, m.text, m.symbol, {}, {}};
    gezeigt_.append(g);
    // The observer runs only for message boxes, after the box is recorded and before any answer is
    // taken.
    if (beobachter)
        beobachter(g);
    // A box with only OK needs no script.
    if (m.knoepfe == Knoepfe::Ok && (antworten_.isEmpty() || !std::holds_alternative<Antwort>(antworten_.first())))
        return Antwort::Ok;
    // OK-only boxes reach this line only when an Antwort is at the front, and they consume it. A
    // text or colour answer at the front is left for the prompt it belongs to.
    const Antwortwert a = naechste(g.art);
    if (const Antwort* x = std::get_if<Antwort>(&a))
        return *x;
    ADD_FAILURE() << "scripted answer of the wrong kind for a message box";
    return Antwort::Abbrechen;
}

// Shared by the input, file and colour prompts. A mismatched answer yields T{}, which for these
// optionals means cancelled.
template <typename T>
T ScriptedPrompts::antwortAls(const Gezeigt& g)
{
    gezeigt_.append(g);
    const Antwortwert a = naechste(g.art);
    if (const auto* x = std::get_if<T>(&a))
        return *x;
    ADD_FAILURE() << "scripted answer of the wrong kind for " << g.art.toStdString();
    return T{};
}

std::optional<QString> ScriptedPrompts::eingabe(const QString& text, const QString& titel, const QString& vorgabe, QWidget*)
{
    return antwortAls<std::optional<QString>>({QStringLiteral("eingabe"), titel, text, Symbol::Keins, {}, vorgabe});
}

std::optional<QString> ScriptedPrompts::dateiOeffnen(const DateiDialog& d, QWidget*)
{
    return antwortAls<std::optional<QString>>({QStringLiteral("oeffnen"), d.titel, d.dateiname, Symbol::Keins, d, {}});
}

std::optional<QString> ScriptedPrompts::dateiSpeichern(const DateiDialog& d, QWidget*)
{
    return antwortAls<std::optional<QString>>({QStringLiteral("speichern"), d.titel, d.dateiname, Symbol::Keins, d, {}});
}

std::optional<QColor> ScriptedPrompts::farbe(const QColor&, QWidget*)
{
    return antwortAls<std::optional<QColor>>({QStringLiteral("farbe"), QString(), QString(), Symbol::Keins, {}, {}});
}

int ScriptedPrompts::dialog(QDialog& d)
{
    // Recorded with the object name as title, so tests can see which dialog appeared even when no
    // handler exists.
    gezeigt_.append({QStringLiteral("dialog"), d.objectName(), d.windowTitle(), Symbol::Keins, {}, {}});
    const auto it = dialoge_.find(d.objectName());
    if (it == dialoge_.end()) {
        ADD_FAILURE() << "no handler for dialog " << d.objectName().toStdString();
        return QDialog::Rejected;
    }
    // The dialog is shown before the handler runs, so handlers that check isVisible or click
    // buttons see a visible dialog.
    d.show();
    const int r = it.value()(d);
    d.hide();
    return r;
}

} // namespace ardanis::test
