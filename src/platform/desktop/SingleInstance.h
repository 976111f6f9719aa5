#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// Keeps the program to one running copy per user: the first copy answers on
// a local socket, and a later copy asks it to come to the front and leaves.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this build's identifier and the user id, in the user's
    // runtime folder when there is one.
    // One copy per user and data folder: two copies on one folder would
    // overwrite each other's files, copies on different folders cannot.
    static QString defaultName(const QString& bundleID, const QString& dataDir = {});

    // True when another copy runs: after waiting a moment in case it is just
    // ending, it was asked to come to the front. False when none answers and
    // this copy now answers for itself (or cannot, which only loses the check).
    bool claimOrRaiseOther(int graceMs = 500);

    // Called on the main thread when a later copy asks.
    std::function<void()> onRaise;

    const QString& name() const { return name_; }

private:
    bool askOtherToRaise(int graceMs);
    void listen();

    QString name_;
    QLocalServer* server_ = nullptr;
};
