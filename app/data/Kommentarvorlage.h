#pragma once
// Comment templates: plain 8-bit text files read as comma-separated items;
// every item becomes one comment line.

#include "CodePage.h"

#include <QByteArray>
#include <QStringList>

namespace ardanis {

// Items of a template: an item ends at a comma or a line end; blanks before
// it are skipped; a quoted item runs to the next quote, keeps its commas and
// loses the quotes. Trailing blanks of unquoted items are dropped, empty
// lines give no item, a last line without line end is read all the same.
QStringList vorlageEintraege(const QByteArray& daten, CodePage cp);

// The comment made of the items: each followed by CR LF.
QString kommentarAusEintraegen(const QStringList& eintraege);

} // namespace ardanis
