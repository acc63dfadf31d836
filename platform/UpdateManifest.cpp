#include "platform/UpdateManifest.h"

#include <QJsonValue>
#include <cmath>

#include "platform/IniText.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/TrustedPath.h"

namespace korvane {

namespace {

// Whole numbers in [0, max] only: JSON numbers arrive as doubles.
std::optional<double> WholeNumber(const QJsonObject& manifest, const char* key, double max) {
    const QJsonValue v = manifest.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return 0.0;
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < 0 || d > max || std::floor(d) != d) return std::nullopt;
    return d;
}

QString& SystemSettingsOverride() {
    static QString fileName;
    return fileName;
}

// An administrator's settings file is a few lines.
constexpr int64_t kMaxSystemSettingsBytes = 1024 * 1024;

const QString kUpdateSection = QStringLiteral("Update");
const QString kServerKey = QStringLiteral("ServerURL");

QString ServerSetting(const TSettingsStore& settings) {
    return settings.ReadString(kUpdateSection, kServerKey).value_or(QString()).trimmed();
}

QString ServerOrMakers(QString url) {
    if (url.isEmpty()) url = QString::fromLatin1(kDefaultUpdateServerURL);
    while (url.endsWith(u'/')) url.chop(1);
    return url;
}

}  // namespace

// Read from the very file that was checked: the path is not looked up again, and
// the bytes are read as the settings store reads any file.
QString TrustedSystemServerSetting() {
    const std::optional<QByteArray> ini =
        ReadTrustedFile(SystemSettingsFileName(), kMaxSystemSettingsBytes);
    if (!ini) return {};
    return IniString(*ini, kUpdateSection, kServerKey).value_or(QString()).trimmed();
}

QString SystemSettingsFileName() {
    const QString& override = SystemSettingsOverride();
    return override.isEmpty() ? QString::fromLatin1(kSystemSettingsFile) : override;
}

void SetSystemSettingsFileName(const QString& fileName) {
    SystemSettingsOverride() = fileName;
}

bool OnlyRootCanChange(const QString& path) {
    return ReadTrustedFile(path, kMaxSystemSettingsBytes).has_value();
}

QString UpdateServerURL() {
    QString url;
    if (AppProcesses().Privilege() == TPrivilege::prUser) url = ServerSetting(TSettingsStore());
    if (url.isEmpty()) url = TrustedSystemServerSetting();
    return ServerOrMakers(url);
}

QString UpdateManifestURL() {
    return UpdateServerURL() + QLatin1String(kManifestPath);
}

QString SystemUpdateManifestURL() {
    return ServerOrMakers(TrustedSystemServerSetting()) + QLatin1String(kManifestPath);
}

std::optional<QString> ManifestString(const QJsonObject& manifest, const char* key) {
    const QJsonValue v = manifest.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString();
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<uint32_t> ManifestUInt32(const QJsonObject& manifest, const char* key) {
    const std::optional<double> d = WholeNumber(manifest, key, 4294967295.0);
    if (!d) return std::nullopt;
    return static_cast<uint32_t>(*d);
}

std::optional<int64_t> ManifestSize(const QJsonObject& manifest, const char* key) {
    // Doubles are exact up to 2^53, far past any package.
    const std::optional<double> d = WholeNumber(manifest, key, 9007199254740992.0);
    if (!d) return std::nullopt;
    return static_cast<int64_t>(*d);
}

}  // namespace korvane
