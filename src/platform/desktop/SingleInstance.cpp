#include "platform/desktop/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <filesystem>
#include <unistd.h>

namespace {
constexpr const char* raiseRequest = "raise\n";
constexpr const char* raiseAnswer = "ok\n";
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent, QString dataFolder)
    : QObject(parent)
    , name_(std::move(name)) {
    if (!dataFolder.isEmpty())
        folder_ = std::make_unique<FolderLock>(dataFolder.toStdString());
}

// The socket closes and the folder is let go together, so a copy started
// meanwhile finds either this one answering or the folder free.
SingleInstance::~SingleInstance() {
    delete server_;
    server_ = nullptr;
    folder_.reset();
}

QString SingleInstance::defaultName(const QString& bundleID, const QString& dataDir) {
    QString base = bundleID + QStringLiteral("-") + QString::number(getuid());
    if (!dataDir.isEmpty()) {
        // The folder itself, however it is reached: through a link, or with
        // "." and ".." in its path, it is still the same files.
        std::error_code ec;
        auto folder = std::filesystem::weakly_canonical(std::filesystem::path(dataDir.toStdString()), ec);
        if (ec)
            folder = QDir::cleanPath(dataDir).toStdString();
        std::string text = folder.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        const QByteArray digest =
            QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
        base += QStringLiteral("-") + QString::fromLatin1(digest.toHex().left(12));
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(base);
    return base;
}

SingleInstance::Claim SingleInstance::claimOrRaiseOther(int graceMs) {
    // Two copies started together must not both decide they are first.
    const QString lockPath = QFileInfo(name_).isAbsolute() ? name_ + QStringLiteral(".lock")
                                                           : QDir::temp().filePath(name_ + ".lock");
    QLockFile lock(lockPath);
    lock.setStaleLockTime(10000);
    lock.tryLock(3000);

    if (askOtherToRaise(graceMs))
        return Claim::raisedOther;
    // A copy of this login that is just ending may hold the folder a moment
    // longer; one of another login or computer keeps it.
    if (folder_ && folder_->acquire(1.5) == FolderLock::State::heldElsewhere)
        return Claim::folderInUse;
    listen();
    return Claim::ours;
}

std::optional<FolderLock::Holder> SingleInstance::folderHolder() const {
    return folder_ ? folder_->holder() : std::nullopt;
}

bool SingleInstance::askOtherToRaise(int graceMs) {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (!probe.waitForConnected(300))
        return false;
    probe.disconnectFromServer();

    // A copy that is just quitting does not block a new start.
    QThread::msleep(static_cast<unsigned long>(graceMs));
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(300))
        return false;
    socket.write(raiseRequest);
    socket.waitForBytesWritten(1000);
    // The answer only tells that the request arrived; a copy that ends meanwhile still counts as running.
    socket.waitForReadyRead(1000);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left by a copy that was killed: nobody answered on it, so it can go.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine())
                    return;
                if (client->readLine() == raiseRequest) {
                    client->write(raiseAnswer);
                    client->flush();
                    if (onRaise)
                        onRaise();
                }
            });
        }
    });
}
