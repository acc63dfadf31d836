#pragma once
// Where both programs find the update manifest, and the typed reading of its keys
// that the updater and the main program's version check share.

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace korvane {

// The maker's server; the setting ServerURL of section Update takes its place.
inline constexpr char kDefaultUpdateServerURL[] = "https://updates.tolvern.invalid";
inline constexpr char kManifestPath[] = "/korvane/version.json";
// A manifest is a few hundred bytes; anything this large is not one.
inline constexpr int64_t kMaxManifestBytes = 1024 * 1024;

// The server address (setting or default) without a trailing slash.
QString UpdateServerURL();
// The server address + "/korvane/version.json".
QString UpdateManifestURL();

// A key that is missing or null reads as the default (empty, 0); a key of another
// type, a number that is not whole or out of range reads as nothing.
std::optional<QString> ManifestString(const QJsonObject& manifest, const char* key);
std::optional<uint32_t> ManifestUInt32(const QJsonObject& manifest, const char* key);
// Not negative.
std::optional<int64_t> ManifestSize(const QJsonObject& manifest, const char* key);

}  // namespace korvane
