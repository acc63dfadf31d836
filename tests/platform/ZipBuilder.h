#pragma once
// Writes small ZIP archives for tests (stored or deflated entries, ZIP64 end
// records past 65,535 entries or when asked) and patches their bytes to make
// damaged or lying ones.

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace korvane::test {

struct TZipFixtureEntry {
    QString Name;
    QByteArray Bytes;
    bool Deflate = true;
    uint32_t UnixMode = 0;  // file type and permissions (S_IFLNK | 0777 for a link); 0: none
};

inline QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("ReadAll: cannot open");
    return file.readAll();
}

inline void WriteAll(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("WriteAll: cannot write");
}

struct TZipWriteOptions {
    // ZIP64 extra fields in every header and ZIP64 end records, whatever the sizes.
    bool Zip64 = false;
};

inline void AppendLittle(QByteArray& bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline QByteArray RawDeflated(const QByteArray& bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("RawDeflated: no deflate");
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("RawDeflated: deflate failed");
    return out;
}

// The archive of the entries in order, without a comment.
inline QByteArray ZipBytes(const std::vector<TZipFixtureEntry>& entries, const TZipWriteOptions& options = {}) {
    constexpr std::uint32_t kUnset = 0xFFFFFFFF;
    const bool zip64 = options.Zip64 || entries.size() > 0xFFFF;
    QByteArray archive;
    QByteArray directory;
    for (const TZipFixtureEntry& entry : entries) {
        const QByteArray name = entry.Name.toUtf8();
        const QByteArray data = entry.Deflate ? RawDeflated(entry.Bytes) : entry.Bytes;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.Bytes.constData()), static_cast<uInt>(entry.Bytes.size())));
        const std::uint16_t flags = name.size() != entry.Name.size() ? 0x0800 : 0;  // UTF-8 names
        const auto localAt = static_cast<std::uint64_t>(archive.size());
        const auto common = [&](QByteArray& header, std::uint64_t extraBytes) {
            AppendLittle(header, options.Zip64 ? 45 : 20, 2);  // version needed
            AppendLittle(header, flags, 2);
            AppendLittle(header, entry.Deflate ? 8 : 0, 2);
            AppendLittle(header, 0, 2);       // 00:00:00
            AppendLittle(header, 0x0021, 2);  // 1 January 1980
            AppendLittle(header, crc, 4);
            AppendLittle(header, options.Zip64 ? kUnset : static_cast<std::uint64_t>(data.size()), 4);
            AppendLittle(header, options.Zip64 ? kUnset : static_cast<std::uint64_t>(entry.Bytes.size()), 4);
            AppendLittle(header, static_cast<std::uint64_t>(name.size()), 2);
            AppendLittle(header, extraBytes, 2);
        };
        QByteArray local("PK\x03\x04", 4);
        common(local, options.Zip64 ? 20 : 0);
        local += name;
        if (options.Zip64) {
            AppendLittle(local, 0x0001, 2);
            AppendLittle(local, 16, 2);
            AppendLittle(local, static_cast<std::uint64_t>(entry.Bytes.size()), 8);
            AppendLittle(local, static_cast<std::uint64_t>(data.size()), 8);
        }
        archive += local + data;

        QByteArray central("PK\x01\x02", 4);
        AppendLittle(central, entry.UnixMode != 0 ? (3 << 8) | 20 : 20, 2);  // made by (Unix: 3)
        common(central, options.Zip64 ? 28 : 0);
        AppendLittle(central, 0, 2);  // comment
        AppendLittle(central, 0, 2);  // disk
        AppendLittle(central, 0, 2);  // internal attributes
        AppendLittle(central, static_cast<std::uint64_t>(entry.UnixMode) << 16, 4);
        AppendLittle(central, options.Zip64 ? kUnset : localAt, 4);
        central += name;
        if (options.Zip64) {
            AppendLittle(central, 0x0001, 2);
            AppendLittle(central, 24, 2);
            AppendLittle(central, static_cast<std::uint64_t>(entry.Bytes.size()), 8);
            AppendLittle(central, static_cast<std::uint64_t>(data.size()), 8);
            AppendLittle(central, localAt, 8);
        }
        directory += central;
    }
    const auto directoryAt = static_cast<std::uint64_t>(archive.size());
    const auto directoryBytes = static_cast<std::uint64_t>(directory.size());
    const std::uint64_t count = entries.size();
    archive += directory;
    if (zip64) {
        const auto recordAt = static_cast<std::uint64_t>(archive.size());
        archive += QByteArray("PK\x06\x06", 4);
        AppendLittle(archive, 44, 8);  // the record's bytes after this field
        AppendLittle(archive, 45, 2);
        AppendLittle(archive, 45, 2);
        AppendLittle(archive, 0, 4);
        AppendLittle(archive, 0, 4);
        AppendLittle(archive, count, 8);
        AppendLittle(archive, count, 8);
        AppendLittle(archive, directoryBytes, 8);
        AppendLittle(archive, directoryAt, 8);
        archive += QByteArray("PK\x06\x07", 4);
        AppendLittle(archive, 0, 4);
        AppendLittle(archive, recordAt, 8);
        AppendLittle(archive, 1, 4);
    }
    archive += QByteArray("PK\x05\x06", 4);
    AppendLittle(archive, 0, 2);
    AppendLittle(archive, 0, 2);
    AppendLittle(archive, zip64 ? 0xFFFF : count, 2);
    AppendLittle(archive, zip64 ? 0xFFFF : count, 2);
    AppendLittle(archive, zip64 ? kUnset : directoryBytes, 4);
    AppendLittle(archive, zip64 ? kUnset : directoryAt, 4);
    AppendLittle(archive, 0, 2);
    return archive;
}

// Writes the entries in order into a new archive at fileName.
inline void WriteZip(const QString& fileName, const std::vector<TZipFixtureEntry>& entries,
                     const TZipWriteOptions& options = {}) {
    WriteAll(fileName, ZipBytes(entries, options));
}

inline void PutLittle32(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Makes every local and central header of the archive declare this inflated size.
inline void DeclareUncompressedSize(QByteArray& archive, std::uint32_t size) {
    const QByteArray local("PK\x03\x04", 4);
    const QByteArray central("PK\x01\x02", 4);
    for (qsizetype at = archive.indexOf(local); at >= 0; at = archive.indexOf(local, at + 4))
        PutLittle32(archive, at + 22, size);
    for (qsizetype at = archive.indexOf(central); at >= 0; at = archive.indexOf(central, at + 4))
        PutLittle32(archive, at + 24, size);
}

inline std::uint32_t GetLittle(const QByteArray& bytes, qsizetype at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline void PutLittle16(QByteArray& bytes, qsizetype at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// The end of central directory record of an archive without a comment.
inline constexpr qsizetype kEndRecordSize = 22;

// Adds count empty stored entries ("extra/0", "extra/1", ...) to the end of the
// central directory of an archive without a comment or ZIP64 record, and has the
// end record declare what writers past 65,535 entries without ZIP64 declare: the
// entry count modulo 65,536, with the directory's true size.
inline constexpr int kWrappedBlock = 65536;
inline void AppendCentralHeaders(QByteArray& archive, int count) {
    const qsizetype end = archive.size() - kEndRecordSize;
    if (end < 0 || !archive.mid(end).startsWith("PK\x05\x06"))
        throw std::runtime_error("AppendCentralHeaders: no end record at the end");
    QByteArray record = archive.mid(end);
    QByteArray headers;
    headers.reserve(static_cast<qsizetype>(count) * 56);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "extra/" + QByteArray::number(i);
        QByteArray header(46, '\0');
        header.replace(0, 4, "PK\x01\x02");
        PutLittle16(header, 4, 20);  // made by, needed: 2.0
        PutLittle16(header, 6, 20);
        PutLittle16(header, 28, static_cast<std::uint16_t>(name.size()));
        headers += header + name;  // local header offset 0: the archive's first entry
    }
    archive.truncate(end);
    archive += headers;
    const std::uint32_t entries = GetLittle(record, 10, 2) + static_cast<std::uint32_t>(count);
    PutLittle16(record, 8, static_cast<std::uint16_t>(entries & 0xFFFF));
    PutLittle16(record, 10, static_cast<std::uint16_t>(entries & 0xFFFF));
    PutLittle32(record, 12, GetLittle(record, 12, 4) + static_cast<std::uint32_t>(headers.size()));
    archive += record;
}

// Gives an archive without a comment this one.
inline void SetArchiveComment(QByteArray& archive, const QByteArray& comment) {
    PutLittle16(archive, archive.size() - 2, static_cast<std::uint16_t>(comment.size()));
    archive += comment;
}

// An end record as a comment may quote one: it declares 65,535 entries of a
// directory of no bytes at the start of the file.
inline QByteArray QuotedEndRecord() {
    QByteArray record(kEndRecordSize, '\0');
    record.replace(0, 4, "PK\x05\x06");
    PutLittle16(record, 8, 0xFFFF);
    PutLittle16(record, 10, 0xFFFF);
    return record;
}

}  // namespace korvane::test

