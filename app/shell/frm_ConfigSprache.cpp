/*
 * Language dialog built from the main table's entries 0 to 7, read without the language offset so
 * that every language's line shows whatever the current choice. waehlen maps a button to a base
 * and stores it. At the first start the new base stays in SprachOffset; later the old one is
 * restored after storing, so the running program keeps its language until the next start.
 */
#include "frm_ConfigSprache.h"

#include "Einstellungen.h"
#include "Global.h"
#include "Prompts.h"
#include "Sprache.h"
#include "StringTabelle.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace ardanis {

// Example: button 1, or any index other than 0, 2 and 3, gives 2000.
int16_t sprachOffsetFuerKnopf(int i)
{
    switch (i) {
    case 0: return 1000;
    case 2: return 3000;
    case 3: return 4000;
    default: return 2000;
    }
}

frm_ConfigSprache::frm_ConfigSprache(QWidget* eltern)
    : QDialog(eltern, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frm_ConfigSprache"));
    setWindowTitle(kProduktname);
    auto* layout = new QGridLayout(this);
    const StringTabelle& t = hauptTabelle();
    // t.text instead of LadeText: entries 0 to 3 are the button captions, the same in every
    // language.
    for (int i = 0; i < 4; ++i) {
        // Entries 4 to 7 are the query lines, one per language.
        auto* frage = new QLabel(t.text(4 + i), this);
        layout->addWidget(frage, i, 0);
        knoepfe_[i] = new QPushButton(t.text(i), this);
        knoepfe_[i]->setObjectName(QStringLiteral("btn_Sprache%1").arg(i));
        knoepfe_[i]->setAutoDefault(false);
        layout->addWidget(knoepfe_[i], i, 1);
        connect(knoepfe_[i], &QPushButton::clicked, this, [this, i] { waehlen(i); });
    }
    adjustSize();
    // The fixed size also keeps the dialog from being resized.
    setFixedSize(sizeHint());
}

void frm_ConfigSprache::showEvent(QShowEvent* e)
{
    // Centred on its own screen, or on the primary screen when it has none yet.
    if (const QScreen* s = screen() ? screen() : QApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    QDialog::showEvent(e);
}

void frm_ConfigSprache::reject()
{
    // No close box and no Escape: a language has to be chosen.
}

void frm_ConfigSprache::waehlen(int i)
{
    const int16_t alt = SprachOffset;
    const int16_t neu = sprachOffsetFuerKnopf(i);
    // SprachOffset holds the new base while SpracheSpeichern runs.
    SprachOffset = neu;
    // At the first start the choice is stored even if unchanged; later, choosing the current
    // language stores nothing and shows no message.
    if (neu != alt || ErsterStart) {
        SpracheSpeichern();
        if (!ErsterStart) {
            // The message comes in the language that stays in effect.
            SprachOffset = alt;
            Meldung m;
            m.text = LadeText(700);
            m.titel = kProduktname;
            m.symbol = Symbol::Information;
            prompts().meldung(m, this);
        }
    }
    // Example: running in German (1000), pressing Spanish stores 4000, shows the message in German
    // and leaves SprachOffset at 1000.
    if (!ErsterStart)
        SprachOffset = alt;
    // Cleared so that later calls take the restoring path.
    ErsterStart = FALSCH;
    accept();
}

} // namespace ardanis
