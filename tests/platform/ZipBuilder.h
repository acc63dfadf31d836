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

}  // namespace korvane::test
