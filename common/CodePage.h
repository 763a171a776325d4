#pragma once
// Single-byte Windows code pages for texts inside data files, so that files
// move between this program and systems that write them in those pages:
// 1250 (Central European, for Czech) and 1252 (Western, all other languages).

#include <QByteArray>
#include <QString>

namespace ardanis {

enum class CodePage { Cp1250, Cp1252 };

// The code page for a language base: 1250 for Czech (3000), else 1252.
CodePage codePageFuer(int sprachOffset);

QString ausCodePage(const char* daten, qsizetype n, CodePage cp);
inline QString ausCodePage(const QByteArray& b, CodePage cp) { return ausCodePage(b.constData(), b.size(), cp); }
// Characters the page cannot hold become '?'.
QByteArray inCodePage(const QString& text, CodePage cp);

} // namespace ardanis
