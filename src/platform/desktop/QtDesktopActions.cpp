/*
 * Hands URLs and folders to the desktop and reports through the return value whether the request
 * was accepted.
 */
#include "platform/desktop/QtDesktopActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace platform {

bool QtDesktopActions::openURL(const std::string& url) {
    // Strict parsing rejects malformed text instead of repairing it. The scheme check is still
    // needed, because a bare word such as "help" is a valid relative URL.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(parsed);
}

bool QtDesktopActions::showFolder(const std::string& folder, const std::string& selectItem) {
    const QString dir = QString::fromStdString(folder);
    if (!QDir(dir).exists())
        return false;
    if (!selectItem.empty()) {
        // The freedesktop file-manager interface can select the file; not every desktop offers it.
        const QString item = QDir(dir).absoluteFilePath(QString::fromStdString(selectItem));
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                           "org.freedesktop.FileManager1", "ShowItems");
        // ShowItems takes a list of file URIs and a startup id, which is left empty.
        call << QStringList{QUrl::fromLocalFile(item).toString()} << QString();
        // Waits up to 3 seconds; an error or timeout falls through to opening the folder without a
        // selection.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

} // namespace platform
