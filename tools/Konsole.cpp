#include "Konsole.h"

#include <cstdio>

namespace ardanis {

namespace {
class KonsolenPrompts : public PromptService {
public:
    Antwort meldung(const Meldung& m, QWidget*) override
    {
        std::fprintf(stderr, "ardanis-umd: %s\n", qPrintable(m.text));
        return m.knoepfe == Knoepfe::JaNein || m.knoepfe == Knoepfe::JaNeinAbbrechen ? Antwort::Nein : Antwort::Ok;
    }
    std::optional<QString> eingabe(const QString&, const QString&, const QString&, QWidget*) override { return std::nullopt; }
    std::optional<QString> dateiOeffnen(const DateiDialog&, QWidget*) override { return std::nullopt; }
    std::optional<QString> dateiSpeichern(const DateiDialog&, QWidget*) override { return std::nullopt; }
    std::optional<QColor> farbe(const QColor&, QWidget*) override { return std::nullopt; }
    int dialog(QDialog&) override { return 0; }
};
} // namespace

PromptService& konsolenPrompts()
{
    static KonsolenPrompts k;
    return k;
}

} // namespace ardanis
