#pragma once
// Prompt service for GUI tests: answers from a script, records what was shown.

#include "Prompts.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <variant>

namespace ardanis::test {

struct Gezeigt {
    QString art;   // "meldung", "eingabe", "oeffnen", "speichern", "farbe", "dialog"
    QString titel; // title, or the dialog's object name
    QString text;
    Symbol symbol = Symbol::Keins;
    DateiDialog datei;
    QString vorgabe; // default text of an input box
};

class ScriptedPrompts : public PromptService {
public:
    using DialogHandler = std::function<int(QDialog&)>;
    using Antwortwert = std::variant<Antwort, std::optional<QString>, std::optional<QColor>>;

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Next answers, in order; a prompt without a scripted answer fails the test.
    void antworte(Antwort a) { antworten_.append(a); }
    void antworteText(std::optional<QString> t) { antworten_.append(t); }
    void antworteFarbe(std::optional<QColor> c) { antworten_.append(c); }
    // How to run a dialog with the given object name.
    void beiDialog(const QString& objektName, DialogHandler h) { dialoge_.insert(objektName, std::move(h)); }
    // Called for every message box, e.g. to record the state at that moment.
    std::function<void(const Gezeigt&)> beobachter;

    const QList<Gezeigt>& gezeigt() const { return gezeigt_; }
    QList<Gezeigt> meldungen() const;
    void leeren() { gezeigt_.clear(); }
    bool alleAntwortenVerbraucht() const { return antworten_.isEmpty(); }

    Antwort meldung(const Meldung& m, QWidget* eltern) override;
    std::optional<QString> eingabe(const QString& text, const QString& titel, const QString& vorgabe, QWidget* eltern) override;
    std::optional<QString> dateiOeffnen(const DateiDialog& d, QWidget* eltern) override;
    std::optional<QString> dateiSpeichern(const DateiDialog& d, QWidget* eltern) override;
    std::optional<QColor> farbe(const QColor& start, QWidget* eltern) override;
    int dialog(QDialog& d) override;

private:
    Antwortwert naechste(const QString& art);
    template <typename T>
    T antwortAls(const Gezeigt& g);
    QList<Antwortwert> antworten_;
    QHash<QString, DialogHandler> dialoge_;
    QList<Gezeigt> gezeigt_;
};

} // namespace ardanis::test
