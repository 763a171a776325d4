/*
 * Keeps one program's settings in an INI file under the user's generic config directory, at
 * <root>/<application>/<application>.conf. Every query or change parses the whole file afresh with
 * load(), so nothing is cached between calls. write and writeAll change the parsed sections, and
 * save() writes all of them back through a QSaveFile only when something changed. Section and key
 * names match case-insensitively. iniEscape and iniUnescape let keys and values carry line breaks,
 * edge spaces and characters that the file syntax would otherwise misread.
 */
#include "IniStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace ardanis {

namespace {

// Linear search where the first match wins; -1 when absent.
int findSection(const auto& sections, const QString& name)
{
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int findKey(const QList<IniStore::Eintrag>& entries, const QString& key)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString iniEscape(const QString& text, bool isKey)
{
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only leading and trailing spaces are escaped, because load() trims those away; for
        // example " a" is written as "\sa".
        const bool edge = (i == 0 || i == text.size() - 1);
        // In keys, '=' would end the key early, and a leading '[', ';' or '#' would read as a
        // section or a comment, so these become \x with two hex digits ('=' gives \x3d). Values
        // keep '=', since load() splits each line at the first one.
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u' ' && edge)
            out += QStringLiteral("\\s");
        else if (isKey && (c == u'=' || (i == 0 && (c == u'[' || c == u';' || c == u'#'))))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

QString iniUnescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end of the text is kept as it is.
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        switch (n.unicode()) {
        case u'\\': out += u'\\'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u's': out += u' '; break;
        case u'x': {
            bool ok = false;
            const int code = text.mid(i + 1, 2).toInt(&ok, 16);
            // i + 2 < size checks that both hex digits exist; otherwise "\x" is copied and the
            // following characters are read as plain text.
            if (ok && i + 2 < text.size()) {
                out += QChar(code);
                i += 2;
            } else {
                out += QStringLiteral("\\x");
            }
            break;
        }
        // Unknown escapes keep their backslash and stay as written.
        default:
            out += u'\\';
            out += n;
        }
    }
    return out;
}

IniStore::IniStore(QString application) : application_(std::move(application)) {}

QString IniStore::configRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString IniStore::filePath() const
{
    return configRoot() + u'/' + application_ + u'/' + application_ + QStringLiteral(".conf");
}

QList<IniStore::Section> IniStore::load() const
{
    QList<Section> sections;
    QFile file(filePath());
    // A missing or unreadable file reads as having no settings.
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    const QByteArray raw = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(raw);
    Section* current = nullptr;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        // A repeated section header continues the earlier section rather than adding a second one.
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QString name = iniUnescape(trimmed.mid(1, trimmed.size() - 2).toString());
            int idx = findSection(sections, name);
            if (idx < 0) {
                sections.append(Section{name, {}});
                idx = int(sections.size() - 1);
            }
            current = &sections[idx];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=' and entries before the first section are skipped, so the next save
        // drops them.
        if (eq < 0 || current == nullptr)
            continue;
        // Key and value are trimmed before unescaping, which is why iniEscape protects edge spaces
        // as \s.
        const QString key = iniUnescape(line.left(eq).trimmed().toString());
        const QString value = iniUnescape(line.mid(eq + 1).trimmed().toString());
        // A repeated key keeps its first position and takes the last value.
        const int k = findKey(current->entries, key);
        if (k < 0)
            current->entries.append({key, value});
        else
            current->entries[k].second = value;
    }
    return sections;
}

bool IniStore::save(const QList<Section>& sections) const
{
    const QString path = filePath();
    // The per-application directory is created on the first save.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QString text;
    for (const Section& s : sections) {
        // A blank line separates consecutive sections.
        if (!text.isEmpty())
            text += u'\n';
        text += u'[' + iniEscape(s.name, true) + QStringLiteral("]\n");
        for (const Eintrag& e : s.entries)
            text += iniEscape(e.first, true) + u'=' + iniEscape(e.second, false) + u'\n';
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short write cancels, so the previous file stays in place.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // flush() first: a write that ended short leaves bytes in the buffer,
    // which commit() alone would not report.
    return file.flush() && file.commit();
}

QString IniStore::read(const QString& section, const QString& key, const QString& fallback) const
{
    // Each call loads and parses the whole file.
    const QList<Section> sections = load();
    const int s = findSection(sections, section);
    if (s < 0)
        return fallback;
    const int k = findKey(sections[s].entries, key);
    return k < 0 ? fallback : sections[s].entries[k].second;
}

bool IniStore::contains(const QString& section, const QString& key) const
{
    const QList<Section> sections = load();
    const int s = findSection(sections, section);
    return s >= 0 && findKey(sections[s].entries, key) >= 0;
}

bool IniStore::write(const QString& section, const QString& key, const QString& value)
{
    QList<Section> sections = load();
    int s = findSection(sections, section);
    if (s < 0) {
        sections.append(Section{section, {}});
        s = int(sections.size() - 1);
    }
    auto& entries = sections[s].entries;
    // An unchanged value returns true without rewriting the file.
    const int k = findKey(entries, key);
    if (k < 0)
        entries.append({key, value});
    else if (entries[k].second == value)
        return true;
    else
        entries[k].second = value;
    return save(sections);
}

bool IniStore::writeAll(const QList<Wert>& werte)
{
    QList<Section> sections = load();
    bool geaendert = false;
    for (const Wert& w : werte) {
        int s = findSection(sections, w.section);
        if (s < 0) {
            sections.append(Section{w.section, {}});
            s = int(sections.size() - 1);
        }
        auto& entries = sections[s].entries;
        const int k = findKey(entries, w.key);
        if (k < 0)
            entries.append({w.key, w.value});
        else if (entries[k].second != w.value)
            entries[k].second = w.value;
        else
            continue;
        geaendert = true;
    }
    // If nothing changed, this succeeds without a save; otherwise one save covers all the values.
    return !geaendert || save(sections);
}

QList<IniStore::Eintrag> IniStore::list(const QString& section) const
{
    const QList<Section> sections = load();
    const int s = findSection(sections, section);
    // An unknown section gives an empty list.
    return s < 0 ? QList<Eintrag>{} : sections[s].entries;
}

} // namespace ardanis
