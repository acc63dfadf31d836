#pragma once
// Include this in exactly one source of an executable (its main.cpp) to embed the
// file-version record of FileVersion.h and make it the program's own version.

#include <array>
#include <cstdint>

#include "platform/FileVersion.h"

#ifndef KORVANE_VERSION_MAJOR
#error "KORVANE_VERSION_MAJOR comes from korvane_platform's compile definitions"
#endif

namespace korvane::embedded_version {

using TRecord = std::array<unsigned char, kFileVersionRecordSize>;

constexpr TRecord MakeRecord(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
    TRecord r{'K', 'v', 'F', 'V', 'e', 'r', 0x1B, 0x01};
    const uint16_t parts[4] = {major, minor, release, build};
    for (int i = 0; i < 4; ++i) {
        r[8 + 2 * i] = static_cast<unsigned char>(parts[i] & 0xFF);
        r[9 + 2 * i] = static_cast<unsigned char>(parts[i] >> 8);
    }
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 16; ++i) hash = (hash ^ r[i]) * 16777619u;
    for (int i = 0; i < 4; ++i) r[16 + i] = static_cast<unsigned char>(hash >> (8 * i));
    return r;
}

// Kept by the compiler and the linker although nothing reads it in memory.
[[gnu::used, gnu::retain]] static const TRecord kRecord = MakeRecord(
    KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH, KORVANE_VERSION_TWEAK);

[[maybe_unused]] static const bool kRegistered = RegisterOwnFileVersion(
    {KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH, KORVANE_VERSION_TWEAK});

}  // namespace korvane::embedded_version
