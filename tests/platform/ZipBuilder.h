#pragma once
// Writes small ZIP archives for tests (libzip's writer) and patches their bytes
// to make damaged or lying ones.

#include <zip.h>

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

// Writes the entries in order into a new archive at fileName.
inline void WriteZip(const QString& fileName, const std::vector<TZipFixtureEntry>& entries) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) throw std::runtime_error("WriteZip: cannot create the archive");
    for (const TZipFixtureEntry& entry : entries) {
        // libzip reads the buffer when the archive is closed, so it copies it here; an
        // empty buffer it would not take over, so an empty entry gets none.
        void* copy = nullptr;
        if (!entry.Bytes.isEmpty()) {
            copy = std::malloc(static_cast<std::size_t>(entry.Bytes.size()));
            std::memcpy(copy, entry.Bytes.constData(), static_cast<std::size_t>(entry.Bytes.size()));
        }
        zip_source_t* source = zip_source_buffer(
            archive, copy, static_cast<zip_uint64_t>(entry.Bytes.size()), copy != nullptr);
        const zip_int64_t index =
            zip_file_add(archive, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("WriteZip: cannot add an entry");
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (entry.UnixMode != 0)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, entry.UnixMode << 16);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("WriteZip: cannot write the archive");
    }
}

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
