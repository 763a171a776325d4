#pragma once
// Detects another running copy of the program for the same user and
// configuration folder. The first copy listens on a local socket (only this
// user may connect); a second copy asks it to come to the front, hands over
// the files it was given, and ends.

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;

namespace ardanis {

class Einzelinstanz : public QObject {
    Q_OBJECT
public:
    explicit Einzelinstanz(QObject* eltern = nullptr);
    ~Einzelinstanz() override;

    // True for the first copy, which then serves requests; false when another
    // copy runs (it has been asked to come to the front and to open
    // `dateien`, absolute paths).
    bool erste(const QStringList& dateien = {});

    // Name of the local socket (depends on the user and configuration folder).
    static QString serverName();

signals:
    void nachVorneGewuenscht();
    // A second copy was started with this file.
    void dateiGewuenscht(const QString& pfad);

private:
    std::unique_ptr<QLockFile> sperre_;
    QLocalServer* server_ = nullptr;
};

} // namespace ardanis
