/*
 * A single non-modal progress dialog shared through fortschritt(), created on first use and
 * destroyed by fortschrittEntladen(). starten resets the flag, caption, bar and button, centres
 * the window on the primary screen, and runs pending events once so the window appears. Callers
 * then alternate setWert, ereignisse and abgebrochen, and finish with beenden, which only hides
 * the window. Cancel and Escape only set abgebrochen_ and never close the window.
 */
#include "Fortschritt.h"

#include "Sprache.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ardanis {

namespace {
Fortschritt* g_fortschritt = nullptr;
}

Fortschritt::Fortschritt(QWidget* eltern)
    : QDialog(eltern, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frm_Fortschritt"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    balken_ = new QProgressBar(this);
    balken_->setRange(0, 100);
    balken_->setTextVisible(true);
    balken_->setMinimumWidth(320);
    abbrechen_ = new QPushButton(this);
    abbrechen_->setObjectName(QStringLiteral("btn_Abbrechen"));
    abbrechen_->setVisible(false);
    layout->addWidget(balken_);
    layout->addWidget(abbrechen_, 0, Qt::AlignRight);
    connect(abbrechen_, &QPushButton::clicked, this, [this] { abgebrochen_ = true; });
}

void Fortschritt::starten(const QString& titel, bool zeigen)
{
    abgebrochen_ = false;
    setWindowTitle(titel);
    // The button text is read again at each start, so a changed language shows.
    abbrechen_->setText(LadeText(201));
    abbrechen_->setVisible(zeigen);
    balken_->setValue(0);
    // The size is fitted first, so the centring below uses the new caption's width.
    adjustSize();
    if (const QScreen* s = QApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
    show();
    raise();
    // Lets the window paint before the caller's work takes over the thread.
    ereignisse();
}

void Fortschritt::setWert(int prozent)
{
    // Out-of-range values are clamped: 120 shows as 100 and -5 as 0.
    balken_->setValue(qBound(0, prozent, 100));
}

int Fortschritt::wert() const
{
    return balken_->value();
}

void Fortschritt::abbrechenZeigen(bool ja)
{
    abbrechen_->setVisible(ja);
}

bool Fortschritt::abbrechenSichtbar() const
{
    // isHidden reflects the button's own setting even while the dialog itself is hidden.
    return !abbrechen_->isHidden();
}

void Fortschritt::ereignisse()
{
    QApplication::processEvents();
}

void Fortschritt::beenden()
{
    hide();
}

// Does not call QDialog::reject, so Escape never hides the dialog.
void Fortschritt::reject()
{
    // Escape acts as Cancel while the button is shown; the window itself
    // stays until its caller ends the work.
    if (abbrechenSichtbar())
        abgebrochen_ = true;
}

Fortschritt& fortschritt()
{
    // Made without a parent, so only fortschrittEntladen deletes it.
    if (!g_fortschritt)
        g_fortschritt = new Fortschritt();
    return *g_fortschritt;
}

void fortschrittEntladen()
{
    delete g_fortschritt;
    g_fortschritt = nullptr;
}

} // namespace ardanis
