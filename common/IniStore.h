#pragma once
// Per-user settings store: one INI file per application name under the
// user's configuration folder ($XDG_CONFIG_HOME, default ~/.config).
//
//   <config>/<application>/<application>.conf
//
// Sections and keys are matched without regard to case and keep the spelling
// and the order in which they were first created. Every write replaces the
// whole file atomically, so a crash never leaves half a file behind.

#include <QList>
#include <QPair>
#include <QString>

namespace ardanis {

class IniStore {
public:
    using Eintrag = QPair<QString, QString>;

    explicit IniStore(QString application);

    const QString& application() const { return application_; }

    // Full path of the file behind this store.
    QString filePath() const;

    // The stored text, or the default when the key is absent.
    QString read(const QString& section, const QString& key, const QString& fallback = {}) const;

    // True when the key exists in the section.
    bool contains(const QString& section, const QString& key) const;

    // Creates section and key as needed. Returns false when the file could not
    // be written; the store is then unchanged on disk.
    bool write(const QString& section, const QString& key, const QString& value);

    // Several keys in one replacement of the file.
    struct Wert {
        QString section, key, value;
    };
    bool writeAll(const QList<Wert>& werte);

    // All pairs of a section in creation order.
    QList<Eintrag> list(const QString& section) const;

    // Folder that holds the configuration of all applications.
    static QString configRoot();

private:
    struct Section {
        QString name;
        QList<Eintrag> entries;
    };
    QList<Section> load() const;
    bool save(const QList<Section>& sections) const;

    QString application_;
};

// Escaping used in the file so that any text round-trips (exposed for tests).
QString iniEscape(const QString& text, bool isKey);
QString iniUnescape(const QString& text);

} // namespace ardanis
