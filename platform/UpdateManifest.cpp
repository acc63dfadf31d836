/*
 * Finds the update server address and reads typed values from the update manifest. For a process
 * running at user privilege, the user's ServerURL comes first; otherwise, or when it is empty, the
 * system settings file is used, and the built-in default server is the last fallback. The system
 * file is read through ReadCheckedFile. A file that is absent or fails a check gives empty
 * settings. A file that passed but could not be read whole or parsed gives nothing, and that
 * nothing reaches every URL caller. The manifest readers treat a missing or null key as the
 * default and a wrong type as nothing.
 */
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
    // Missing or null keys read as 0. A string such as "5" fails isDouble. 3.5 fails the floor
    // test, and -1, NaN and infinity fail the range test.
    const QJsonValue v = manifest.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return 0.0;
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < 0 || d > max || std::floor(d) != d) return std::nullopt;
    return d;
}

// A function-local static, so it is built on first use whatever the order of initialisation. Empty
// selects kSystemSettingsFile.
QString& SystemSettingsOverride() {
    static QString fileName;
    return fileName;
}

// An administrator's settings file is a few lines.
constexpr int64_t kMaxSystemSettingsBytes = 1024 * 1024;

const QString kUpdateSection = QStringLiteral("Update");
const QString kServerKey = QStringLiteral("ServerURL");
const QString kProxyKey = QStringLiteral("Proxy");

// A missing key reads as empty, as does a value of only spaces after trimming, so UpdateServerURL
// falls through to the system setting.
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
std::optional<TSystemUpdateSettings> TrustedSystemUpdateSettings() {
    // Checked stays false both when the file is absent and when a check on it or its path fails.
    // Either case yields empty settings here.
    const TTrustedFileRead ini = ReadCheckedFile(SystemSettingsFileName(), kMaxSystemSettingsBytes);
    if (!ini.Checked) return TSystemUpdateSettings{};
    // Too large to be the administrator's few lines, or unreadable: refused, not
    // taken for no file.
    if (!ini.Bytes) return std::nullopt;
    // The two values are taken by the order of the key list, so at(0) is ServerURL and at(1) is
    // Proxy.
    const auto values = IniStrings(*ini.Bytes, kUpdateSection, {kServerKey, kProxyKey});
    if (!values) return std::nullopt;
    const auto trimmed = [](const std::optional<QString>& v) {
        return v.value_or(QString()).trimmed();
    };
    return TSystemUpdateSettings{trimmed(values->at(0)), trimmed(values->at(1))};
}

QString SystemSettingsFileName() {
    const QString& override = SystemSettingsOverride();
    return override.isEmpty() ? QString::fromLatin1(kSystemSettingsFile) : override;
}

void SetSystemSettingsFileName(const QString& fileName) {
    SystemSettingsOverride() = fileName;
}

// The content is read and discarded. A file over kMaxSystemSettingsBytes yields no bytes, so it
// reports false even when every ownership check passed.
bool OnlyRootCanChange(const QString& path) {
    return ReadTrustedFile(path, kMaxSystemSettingsBytes).has_value();
}

std::optional<QString> UpdateServerURL() {
    QString url;
    // Any privilege other than prUser leaves url empty, so an elevated program goes straight to
    // the system file.
    if (AppProcesses().Privilege() == TPrivilege::prUser) url = ServerSetting(TSettingsStore());
    // A non-empty user setting returns before the system file is read, so an unreadable system
    // file does not block it.
    if (!url.isEmpty()) return ServerOrMakers(url);
    const std::optional<TSystemUpdateSettings> system = TrustedSystemUpdateSettings();
    if (!system) return std::nullopt;
    return ServerOrMakers(system->ServerURL);
}

std::optional<QString> UpdateManifestURL() {
    const std::optional<QString> server = UpdateServerURL();
    if (!server) return std::nullopt;
    return *server + QLatin1String(kManifestPath);
}

QString SystemUpdateManifestURL(const TSystemUpdateSettings& settings) {
    return ServerOrMakers(settings.ServerURL) + QLatin1String(kManifestPath);
}

std::optional<QString> SystemUpdateManifestURL() {
    const std::optional<TSystemUpdateSettings> system = TrustedSystemUpdateSettings();
    if (!system) return std::nullopt;
    return SystemUpdateManifestURL(*system);
}

std::optional<QString> ManifestString(const QJsonObject& manifest, const char* key) {
    const QJsonValue v = manifest.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString();
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<uint32_t> ManifestUInt32(const QJsonObject& manifest, const char* key) {
    // 4294967295 is 2^32 - 1, so the cast below is exact for every accepted value.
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
