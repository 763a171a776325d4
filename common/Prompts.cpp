/*
 * Every prompt goes through prompts(), which returns the installed service or else one
 * function-local QtPrompts instance. QtPrompts builds a Qt dialog from the plain request structs,
 * applies the configured button texts, runs it modally and maps Qt's result back to an Antwort, or
 * to an empty optional on cancel. Opening and saving share one file-dialog builder, whose
 * "desc|patterns" filter is converted by qtFilter. setPrompts swaps the service at run time
 * without taking ownership, so a test service must stay alive while it is installed.
 */
#include "Prompts.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QRegularExpression>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ardanis {

namespace {
// Null selects the interactive instance from qtPrompts().
PromptService* g_service = nullptr;

QMessageBox::Icon qtSymbol(Symbol s)
{
    switch (s) {
    case Symbol::Information: return QMessageBox::Information;
    case Symbol::Warnung: return QMessageBox::Warning;
    case Symbol::Fehler: return QMessageBox::Critical;
    case Symbol::Frage: return QMessageBox::Question;
    case Symbol::Keins: break;
    }
    return QMessageBox::NoIcon;
}

void knopfText(QMessageBox& box, QMessageBox::StandardButton b, const QString& text)
{
    // A button missing from the box's current set, or an empty configured text, leaves the box
    // unchanged, so callers may pass all four buttons without checking.
    if (QAbstractButton* k = box.button(b); k && !text.isEmpty())
        k->setText(text);
}

QFileDialog* dateiDialogBauen(const DateiDialog& d, QWidget* eltern, bool speichern)
{
    // The dialog is created on the heap with a parent and deleted right after exec in
    // dateiDialogZeigen, so it does not linger as a child of eltern.
    auto* dlg = new QFileDialog(eltern, d.titel, d.ordner);
    dlg->setAcceptMode(speichern ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg->setFileMode(speichern ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!d.filter.isEmpty())
        dlg->setNameFilter(qtFilter(d.filter));
    if (!d.standardEndung.isEmpty()) {
        dlg->setDefaultSuffix(d.standardEndung);
        // A name typed without an ending gets the one of the chosen file
        // type; "all files" keeps the default.
        QObject::connect(dlg, &QFileDialog::filterSelected, dlg, [dlg, vorgabe = d.standardEndung](const QString& filter) {
            // Example: the filter "Text (*.txt *.csv)" sets the suffix "txt" from its first
            // pattern; "All (*)" has no "*.x" pattern and falls back to standardEndung.
            static const QRegularExpression endung(QStringLiteral("\\*\\.(\\w+)"));
            const QRegularExpressionMatch m = endung.match(filter);
            dlg->setDefaultSuffix(m.hasMatch() ? m.captured(1) : vorgabe);
        });
    }
    if (!d.dateiname.isEmpty())
        dlg->selectFile(d.dateiname);
    // Qt asks before overwriting by default, so the option is switched off unless the caller asks
    // for the question.
    dlg->setOption(QFileDialog::DontConfirmOverwrite, !d.ueberschreibenFragen);
    return dlg;
}

std::optional<QString> dateiDialogZeigen(const DateiDialog& d, QWidget* eltern, bool speichern)
{
    QFileDialog* dlg = dateiDialogBauen(d, eltern, speichern);
    std::optional<QString> ergebnis;
    // A dialog accepted with no selection also yields an empty optional.
    if (dlg->exec() == QDialog::Accepted && !dlg->selectedFiles().isEmpty())
        ergebnis = dlg->selectedFiles().first();
    delete dlg;
    return ergebnis;
}

} // namespace

QString qtFilter(const QString& filter)
{
    // Parts are taken in pairs; an odd trailing description without patterns is dropped. Example:
    // "Texte|*.txt;*.tsv|Alle|*.*" gives "Texte (*.txt *.tsv);;Alle (*)".
    const QStringList teile = filter.split(u'|');
    QStringList ergebnis;
    for (qsizetype i = 0; i + 1 < teile.size(); i += 2) {
        QString muster = teile[i + 1];
        muster.replace(u';', u' ');
        QStringList einzelne = muster.split(u' ', Qt::SkipEmptyParts);
        for (QString& m : einzelne)
            if (m == QStringLiteral("*.*"))
                m = QStringLiteral("*");
        QString name = teile[i];
        // The description usually names its patterns in brackets already;
        // Qt takes the patterns from the last pair of brackets.
        const qsizetype klammer = name.lastIndexOf(u'(');
        // A description such as "Texte (*.txt)" is cut to "Texte" before the converted patterns
        // are appended, so the brackets do not appear twice.
        if (klammer >= 0)
            name = name.left(klammer).trimmed();
        ergebnis.append(name + QStringLiteral(" (") + einzelne.join(u' ') + u')');
    }
    return ergebnis.join(QStringLiteral(";;"));
}

Antwort QtPrompts::meldung(const Meldung& m, QWidget* eltern)
{
    QMessageBox box(qtSymbol(m.symbol), m.titel, m.text, QMessageBox::NoButton, eltern);
    // A message may name a path or a command to copy.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    switch (m.knoepfe) {
    case Knoepfe::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Knoepfe::OkAbbrechen: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Knoepfe::JaNein: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Knoepfe::JaNeinAbbrechen:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // The texts are set after setStandardButtons, because box.button finds a button only once it
    // exists.
    knopfText(box, QMessageBox::Ok, knoepfe_.ok);
    knopfText(box, QMessageBox::Cancel, knoepfe_.abbrechen);
    knopfText(box, QMessageBox::Yes, knoepfe_.ja);
    knopfText(box, QMessageBox::No, knoepfe_.nein);
    // exec returns the StandardButton that was pressed; Cancel and a closed window fall through to
    // the default.
    switch (box.exec()) {
    case QMessageBox::Ok: return Antwort::Ok;
    case QMessageBox::Yes: return Antwort::Ja;
    case QMessageBox::No: return Antwort::Nein;
    default: break;
    }
    // Closing the box with Escape or the window frame: the answer that
    // changes nothing.
    return m.knoepfe == Knoepfe::Ok ? Antwort::Ok
         : m.knoepfe == Knoepfe::JaNein ? Antwort::Nein
                                        : Antwort::Abbrechen;
}

std::optional<QString> QtPrompts::eingabe(const QString& text, const QString& titel,
                                          const QString& vorgabe, QWidget* eltern)
{
    QInputDialog dlg(eltern);
    dlg.setWindowTitle(titel);
    dlg.setLabelText(text);
    dlg.setTextValue(vorgabe);
    if (!knoepfe_.ok.isEmpty())
        dlg.setOkButtonText(knoepfe_.ok);
    if (!knoepfe_.abbrechen.isEmpty())
        dlg.setCancelButtonText(knoepfe_.abbrechen);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

std::optional<QString> QtPrompts::dateiOeffnen(const DateiDialog& d, QWidget* eltern)
{
    return dateiDialogZeigen(d, eltern, false);
}

std::optional<QString> QtPrompts::dateiSpeichern(const DateiDialog& d, QWidget* eltern)
{
    return dateiDialogZeigen(d, eltern, true);
}

std::optional<QColor> QtPrompts::farbe(const QColor& start, QWidget* eltern)
{
    // QColorDialog returns an invalid colour when the user cancels.
    const QColor c = QColorDialog::getColor(start, eltern);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

int QtPrompts::dialog(QDialog& d)
{
    return d.exec();
}

QtPrompts& qtPrompts()
{
    // Constructed on first use, so its button texts persist for the rest of the run.
    static QtPrompts instanz;
    return instanz;
}

PromptService& prompts()
{
    return g_service ? *g_service : qtPrompts();
}

void meldungZeigen(const QString& text, const QString& titel, Symbol symbol, QWidget* eltern)
{
    Meldung m;
    m.text = text;
    m.titel = titel;
    m.symbol = symbol;
    prompts().meldung(m, eltern);
}

void setPrompts(PromptService* service)
{
    g_service = service;
}

} // namespace ardanis
