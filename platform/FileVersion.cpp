/*
 * Builds, finds and reads the 20-byte version record described in FileVersion.h, and keeps the
 * running program's own version. FileVersionRecordBytes lays a record out. FindFileVersionRecord
 * scans bytes for the magic and accepts the first hit whose check matches; ReadFileVersion feeds
 * it a whole file, mapped where possible. RegisterOwnFileVersion stores the version given at
 * startup, which OwnFileVersion and AppVersionText read back.
 */
#include "platform/FileVersion.h"

#include <QFile>
#include <array>

namespace korvane {

namespace {

constexpr int kMagicSize = 8;

// The magic is put together at run time from a masked copy, so the reader's own
// search key never stands in a file as a record of its own.
QByteArray RecordMagic() {
    static const std::array<unsigned char, kMagicSize> masked = {
        'K' ^ 0x5A, 'v' ^ 0x5A, 'F' ^ 0x5A,  'V' ^ 0x5A,
        'e' ^ 0x5A, 'r' ^ 0x5A, 0x1B ^ 0x5A, 0x01 ^ 0x5A};
    // Reading the mask through volatile keeps the compiler from folding the XOR into a constant,
    // which would put the plain magic into the binary.
    static volatile unsigned char mask = 0x5A;
    QByteArray magic(kMagicSize, '\0');
    for (int i = 0; i < kMagicSize; ++i) magic[i] = static_cast<char>(masked[i] ^ mask);
    return magic;
}

uint32_t RecordCheck(const unsigned char* record) {
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 16; ++i) hash = (hash ^ record[i]) * 16777619u;
    return hash;
}

uint16_t Word16(const unsigned char* p) {
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Word32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::optional<TFileVersion>& RegisteredVersion() {
    // A function-local static exists whenever the startup initializer of EmbedFileVersion.h runs,
    // whatever order the sources' static initializers take.
    static std::optional<TFileVersion> version;
    return version;
}

}  // namespace

QByteArray FileVersionRecordBytes(const TFileVersion& version) {
    QByteArray bytes = RecordMagic();
    for (uint16_t part : {version.Major, version.Minor, version.Release, version.Build}) {
        bytes.append(static_cast<char>(part & 0xFF));
        bytes.append(static_cast<char>(part >> 8));
    }
    const uint32_t check = RecordCheck(reinterpret_cast<const unsigned char*>(bytes.constData()));
    for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((check >> (8 * i)) & 0xFF));
    return bytes;
}

std::optional<TFileVersion> FindFileVersionRecord(QByteArrayView bytes) {
    const QByteArray magic = RecordMagic();
    // Each later search starts one byte past the last hit, so a hit with a bad check does not hide
    // a valid record after it.
    for (qsizetype at = bytes.indexOf(magic); at >= 0; at = bytes.indexOf(magic, at + 1)) {
        // Fewer than 20 bytes remain, and every later hit lies even closer to the end, so none of
        // them can hold a record.
        if (bytes.size() - at < kFileVersionRecordSize) break;
        const auto* r = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        if (Word32(r + 16) != RecordCheck(r)) continue;
        return TFileVersion{Word16(r + 8), Word16(r + 10), Word16(r + 12), Word16(r + 14)};
    }
    return std::nullopt;
}

std::optional<TFileVersion> ReadFileVersion(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    if (size <= 0) return std::nullopt;
    if (uchar* mapped = file.map(0, size)) {
        auto found = FindFileVersionRecord(
            QByteArrayView(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(size)));
        // The version numbers were already copied out of the mapping, so releasing it here leaves
        // the result intact.
        file.unmap(mapped);
        return found;
    }
    return FindFileVersionRecord(file.readAll());  // a pipe or a file that cannot be mapped
}

bool RegisterOwnFileVersion(const TFileVersion& version) {
    RegisteredVersion() = version;
    // Returns a value only so that it can initialize a static bool at startup; a second call
    // replaces the first version.
    return true;
}

std::optional<TFileVersion> OwnFileVersion() {
    return RegisteredVersion();
}

QString AppVersionText() {
    const auto version = OwnFileVersion();
    if (!version) return QStringLiteral("0.0");
    return QStringLiteral("%1.%2").arg(version->Major).arg(version->Minor);
}

}  // namespace korvane
