#include "platform/UpdateManifest.h"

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

}  // namespace

QString UpdateServerURL() {
    QString url = TSettingsStore()
                      .ReadString(QStringLiteral("Update"), QStringLiteral("ServerURL"))
                      .value_or(QString());
    if (url.trimmed().isEmpty()) url = QString::fromLatin1(kDefaultUpdateServerURL);
    while (url.endsWith(u'/')) url.chop(1);
    return url;
}

QString UpdateManifestURL() {
    return UpdateServerURL() + QLatin1String(kManifestPath);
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
