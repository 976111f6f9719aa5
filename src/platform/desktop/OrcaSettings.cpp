/*
 * Works out Orca's speech rate from its JSON settings and converts it to speech-dispatcher's
 * scale. speechRate() finds the file and caches the result by path and modification time, while
 * speechRateIn() parses the text.
 */
#include "platform/desktop/OrcaSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace OrcaSettings {

namespace {

// Orca's own default voice rate, on its scale of 0 to 99.
constexpr double orcaDefaultRate = 50;

// Missing levels turn into empty objects, so an absent key anywhere on the way ends as nullopt. A
// rate stored as a string counts as absent too.
std::optional<double> rateOf(const QJsonObject& settings) {
    const QJsonValue rate = settings.value("voices").toObject().value("default").toObject().value("rate");
    return rate.isDouble() ? std::optional<double>(rate.toDouble()) : std::nullopt;
}

} // namespace

std::optional<int> speechRateIn(const std::string& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    const QJsonObject general = root.value("general").toObject();
    QString profile = QStringLiteral("default");
    // The profile's key is the second element; a shorter array or a non-string element leaves
    // "default".
    if (const QJsonArray active = general.value("activeProfile").toArray(); active.size() >= 2)
        profile = active.at(1).toString(profile);
    // A profile keeps what differs from the general settings.
    const auto rate = rateOf(root.value("profiles").toObject().value(profile).toObject())
                          .value_or(rateOf(general).value_or(orcaDefaultRate));
    // As Orca hands its rate to speech-dispatcher.
    const double value = 2 * std::clamp(rate, 0.0, 99.0) - 98;
    // The default rate 50 gives 2 * 50 - 98 = 2; the ends 0 and 99 give -98 and 100.
    return static_cast<int>(std::lround(value));
}

std::optional<int> speechRate() {
    static QString cachedPath;
    static QDateTime cachedTime;
    static std::optional<int> cached;
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                             .filePath("orca/user-settings.conf");
    const QFileInfo info(path);
    // A missing file is read as an empty object and so yields the default rate, whereas a file
    // that cannot be opened yields nothing.
    if (!info.exists())
        return speechRateIn("{}");
    if (path == cachedPath && info.lastModified() == cachedTime)
        return cached;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The cache key is set only once the file is open, so a failed open is tried again on the next
    // call.
    cachedPath = path;
    cachedTime = info.lastModified();
    cached = speechRateIn(file.readAll().toStdString());
    return cached;
}

} // namespace OrcaSettings
