#pragma once
// The program's version as a record embedded in each executable (from the CMake
// project version), found again by scanning the file, so that the updater reads
// the installed program's version without running it.

#include <QString>

#include <cstdint>
#include <optional>

namespace korvane {

struct TFileVersion {
    uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
    friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};

// The record of an executable file; nothing when the file has none or cannot be read.
std::optional<TFileVersion> ReadFileVersion(const QString& path);
// The running program's own record.
std::optional<TFileVersion> OwnFileVersion();
// "Major.Minor" of the running program ("1.0"), "0.0" without a record.
QString AppVersionText();

}  // namespace korvane
