#include "platform/UpdateManifest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <cmath>

#include "platform/SettingsStore.h"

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

bool SafeOwner(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

QString ServerSetting(const TSettingsStore& settings) {
    return settings.ReadString(QStringLiteral("Update"), QStringLiteral("ServerURL"))
        .value_or(QString())
        .trimmed();
}

}  // namespace

QString SystemSettingsFileName() {
    const QString& override = SystemSettingsOverride();
    return override.isEmpty() ? QString::fromLatin1(kSystemSettingsFile) : override;
}

void SetSystemSettingsFileName(const QString& fileName) {
    SystemSettingsOverride() = fileName;
}

bool OnlyRootCanChange(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) return false;
    struct stat st {};
    if (lstat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !SafeOwner(st.st_uid) || (st.st_mode & 022) != 0)
        return false;
    QString folder = QFileInfo(real).path();
    for (;;) {
        if (lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            !SafeOwner(st.st_uid))
            return false;
        if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0) return false;
        if (folder == u"/") return true;
        folder = QFileInfo(folder).path();
    }
}

QString UpdateServerURL(bool trustedOnly) {
    QString url;
    if (!trustedOnly) url = ServerSetting(TSettingsStore());
    const QString system = SystemSettingsFileName();
    if (url.isEmpty() && (!trustedOnly || OnlyRootCanChange(system)))
        url = ServerSetting(TSettingsStore(system));
    if (url.isEmpty()) url = QString::fromLatin1(kDefaultUpdateServerURL);
    while (url.endsWith(u'/')) url.chop(1);
    return url;
}

QString UpdateManifestURL(bool trustedOnly) {
    return UpdateServerURL(trustedOnly) + QLatin1String(kManifestPath);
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
