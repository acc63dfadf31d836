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
// The system-wide settings of an administrator, which only root can write.
inline constexpr char kSystemSettingsFile[] = "/etc/xdg/Tolvern/Korvane.ini";
inline constexpr char kManifestPath[] = "/korvane/version.json";
// A manifest is a few hundred bytes; anything this large is not one.
inline constexpr int64_t kMaxManifestBytes = 1024 * 1024;

// Where the system-wide settings are; tests put another file in their place
// (an empty name brings the real one back).
QString SystemSettingsFileName();
void SetSystemSettingsFileName(const QString& fileName);

// True when only root (or this process's own user) can change the file: it, every
// folder above it and every link on the way belong to one of them and no one
// else may write them (a sticky folder such as /tmp excepted, where others cannot
// replace what is ours). See platform/TrustedPath.h.
bool OnlyRootCanChange(const QString& path);

// What an administrator set in section [Update] of the system file, trimmed;
// empty where nothing is set.
struct TSystemUpdateSettings {
    QString ServerURL;
    QString Proxy;  // for the install helper's requests, in libcurl's form
};
// Read from the bytes of the file it checked when only root can change that file
// (and as the settings store reads any file); empty settings when there is no
// such file. Nothing when the file was checked but could not be read whole (it
// holds more than an administrator's few lines, or a read failed) or its text not:
// the caller then refuses rather than ask another server than the administrator's.
// Every reader of the system file reads it here.
std::optional<TSystemUpdateSettings> TrustedSystemUpdateSettings();
// The server address without a trailing slash. A program running as its user
// takes the user's ServerURL, else the system-wide one, else the maker's server.
// An elevated program (AppProcesses().Privilege()) never reads the user's
// settings: the system-wide one, else the maker's server. Nothing when the
// system file was needed and could not be read.
std::optional<QString> UpdateServerURL();
// The server address + "/korvane/version.json".
std::optional<QString> UpdateManifestURL();
// The manifest on the system-wide server, else the maker's, whoever runs us: for
// the install helper, which takes nothing of the user's.
QString SystemUpdateManifestURL(const TSystemUpdateSettings& settings);
std::optional<QString> SystemUpdateManifestURL();

// A key that is missing or null reads as the default (empty, 0); a key of another
// type, a number that is not whole or out of range reads as nothing.
std::optional<QString> ManifestString(const QJsonObject& manifest, const char* key);
std::optional<uint32_t> ManifestUInt32(const QJsonObject& manifest, const char* key);
// Not negative.
std::optional<int64_t> ManifestSize(const QJsonObject& manifest, const char* key);

}  // namespace korvane
