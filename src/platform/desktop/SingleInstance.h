#pragma once

#include "platform/FolderLock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

// Keeps the program to one running copy per user and data folder: the first
// copy answers on a local socket, and a later copy of the same login asks it
// to come to the front and leaves. The data folder itself is held too, so a
// copy of another login or another computer that shares the folder (a home
// folder on NFS) finds it taken, even though it cannot reach the socket.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        ours,        // this copy runs
        raisedOther, // another copy of this login runs and was asked to come to the front
        folderInUse, // another copy elsewhere holds the data folder
    };

    // `dataFolder` empty: the socket alone decides.
    explicit SingleInstance(QString name, QObject* parent = nullptr, QString dataFolder = {});
    ~SingleInstance() override;

    // The socket of this build's identifier and the user id, in the user's
    // runtime folder when there is one.
    // One copy per user and data folder: two copies on one folder would
    // overwrite each other's files, copies on different folders cannot.
    static QString defaultName(const QString& bundleID, const QString& dataDir = {});

    // raisedOther when another copy answers on the socket: after waiting a
    // moment in case it is just ending, it was asked to come to the front.
    // folderInUse when nobody answers but the data folder is held. Otherwise
    // this copy holds the folder and answers for itself (or cannot, which only
    // loses the check: a start is never refused for it).
    Claim claimOrRaiseOther(int graceMs = 500);
    // Who holds the folder, when claimOrRaiseOther found it in use.
    std::optional<FolderLock::Holder> folderHolder() const;

    // Called on the main thread when a later copy asks.
    std::function<void()> onRaise;

    const QString& name() const { return name_; }

private:
    bool askOtherToRaise(int graceMs);
    void listen();

    QString name_;
    QLocalServer* server_ = nullptr;
    std::unique_ptr<FolderLock> folder_;
};
