#pragma once
// The program's version as a record embedded in each executable (from the CMake
// project version), found again by scanning the file, so that the updater reads
// the installed program's version without running it.
//
// An executable embeds its record with one line in its main.cpp:
//
//   #include "platform/EmbedFileVersion.h"
//
// (the numbers come from the CMake project version through korvane_platform's
// compile definitions). The record must sit in the executable's own sources: an
// unreferenced object of a static library is dropped by the linker.
//
// The record: 8 magic bytes, then Major, Minor, Release and Build as 16-bit
// little-endian numbers, then a 32-bit little-endian check (FNV-1a of the 16
// bytes before it), 20 bytes in all.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace korvane {

struct TFileVersion {
    uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
    friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};

inline constexpr int kFileVersionRecordSize = 20;

// The record of an executable file; nothing when the file has none or cannot be read.
std::optional<TFileVersion> ReadFileVersion(const QString& path);
// The running program's own record.
std::optional<TFileVersion> OwnFileVersion();
// "Major.Minor" of the running program ("1.0"), "0.0" without a record.
QString AppVersionText();

// The 20 bytes of a record, as EmbedFileVersion.h lays them out (for tests and tools).
QByteArray FileVersionRecordBytes(const TFileVersion& version);
// The first valid record in some bytes.
std::optional<TFileVersion> FindFileVersionRecord(QByteArrayView bytes);
// Called by EmbedFileVersion.h while the program starts.
bool RegisterOwnFileVersion(const TFileVersion& version);

}  // namespace korvane
