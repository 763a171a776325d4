#pragma once
// A numbered string table in four languages, read from a tab-separated data
// file that is compiled into the binary as a Qt resource.
//
// File format (UTF-8):
//   # comment
//   @n<TAB>text                        entry n, the same in every language
//   n<TAB>German<TAB>English<TAB>Czech<TAB>Spanish
// The language entries get the numbers 1000+n, 2000+n, 3000+n and 4000+n.
// A field may be enclosed in double quotes (a doubled quote stands for one),
// which keeps leading and trailing blanks. An empty unquoted field means the
// entry does not exist in that language.

#include <QHash>
#include <QString>
#include <QStringList>

namespace ardanis {

class StringTabelle {
public:
    // Parses the text of a table file. Lines that do not parse are reported
    // in fehler() with their line number.
    static StringTabelle ausText(const QString& text);
    // Reads a file (or a resource path such as ":/texte/strings.tsv").
    static StringTabelle ausDatei(const QString& pfad);

    bool enthaelt(int nummer) const { return texte_.contains(nummer); }
    // The entry, or an empty text when it does not exist.
    QString text(int nummer) const { return texte_.value(nummer); }
    const QHash<int, QString>& alle() const { return texte_; }
    const QStringList& fehler() const { return fehler_; }

    static constexpr int kSprachBasen[4] = {1000, 2000, 3000, 4000};

private:
    QHash<int, QString> texte_;
    QStringList fehler_;
};

// Splits one line on TABs, honouring double-quoted fields. A field that was
// quoted is marked so that an empty quoted field differs from a missing one.
struct TabellenFeld {
    QString text;
    bool vorhanden = false;
};
QList<TabellenFeld> tabellenZeileTeilen(const QString& zeile);

} // namespace ardanis
