#pragma once
// Every message box, input box, file and colour dialog, and every modal run of
// a dialog goes through one service. The program installs the interactive
// implementation; GUI tests install a scripted one that answers and records.

#include <QColor>
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace ardanis {

enum class Symbol { Keins, Information, Warnung, Fehler, Frage };
enum class Knoepfe { Ok, OkAbbrechen, JaNein, JaNeinAbbrechen };
enum class Antwort { Ok, Abbrechen, Ja, Nein };

struct Meldung {
    QString text;
    QString titel;
    Symbol symbol = Symbol::Keins;
    Knoepfe knoepfe = Knoepfe::Ok;
};

struct DateiDialog {
    QString titel;
    QString ordner;
    QString dateiname;
    // Filter in the form "description|patterns|description|patterns".
    QString filter;
    QString standardEndung;
    bool ueberschreibenFragen = false;
};

class PromptService {
public:
    virtual ~PromptService() = default;
    virtual Antwort meldung(const Meldung& m, QWidget* eltern) = 0;
    virtual std::optional<QString> eingabe(const QString& text, const QString& titel,
                                           const QString& vorgabe, QWidget* eltern) = 0;
    virtual std::optional<QString> dateiOeffnen(const DateiDialog& d, QWidget* eltern) = 0;
    virtual std::optional<QString> dateiSpeichern(const DateiDialog& d, QWidget* eltern) = 0;
    virtual std::optional<QColor> farbe(const QColor& start, QWidget* eltern) = 0;
    // Runs a dialog modally; returns its result code (QDialog::Accepted ...).
    virtual int dialog(QDialog& d) = 0;
};

// Texts of the buttons of message boxes, in the program's language.
struct KnopfTexte {
    QString ok, abbrechen, ja, nein;
};

// The interactive implementation on top of Qt's dialogs.
class QtPrompts : public PromptService {
public:
    Antwort meldung(const Meldung& m, QWidget* eltern) override;
    std::optional<QString> eingabe(const QString& text, const QString& titel,
                                   const QString& vorgabe, QWidget* eltern) override;
    std::optional<QString> dateiOeffnen(const DateiDialog& d, QWidget* eltern) override;
    std::optional<QString> dateiSpeichern(const DateiDialog& d, QWidget* eltern) override;
    std::optional<QColor> farbe(const QColor& start, QWidget* eltern) override;
    int dialog(QDialog& d) override;

    void setKnopfTexte(const KnopfTexte& t) { knoepfe_ = t; }

private:
    KnopfTexte knoepfe_;
};

// A message box with an OK button through the service in use.
void meldungZeigen(const QString& text, const QString& titel, Symbol symbol, QWidget* eltern);

// The service in use. Without an installed one a QtPrompts instance serves.
PromptService& prompts();
// Installs a service (not owned); nullptr returns to the interactive one.
void setPrompts(PromptService* service);
// The interactive instance, to set its button texts.
QtPrompts& qtPrompts();

// Converts "desc|*.a;*.b|desc2|*.*" into Qt's "desc (*.a *.b);;desc2 (*)".
QString qtFilter(const QString& filter);

} // namespace ardanis
