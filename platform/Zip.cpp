#include "platform/Zip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <QFile>
#include <algorithm>
#include <memory>

namespace korvane {

namespace {

constexpr std::int64_t kReadChunk = 64 * 1024;

QString ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

TZipFailure OpenFailureOf(int code) {
    switch (code) {
        case ZIP_ER_NOENT:
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL:
        case ZIP_ER_MEMORY:
            return TZipFailure::zfCannotOpen;
        default:
            return TZipFailure::zfNotZip;
    }
}

[[noreturn]] void RaiseOpenFailure(int code) {
    throw EZip(OpenFailureOf(code), QString(), ZipErrorText(code));
}

}  // namespace

EZip::EZip(TZipFailure failure, const QString& entryName, const QString& message)
    : std::runtime_error(message.toStdString()), fFailure(failure), fEntryName(entryName) {}

TZipReader::TZipReader(const QString& fileName) {
    int code = ZIP_ER_OK;
    fArchive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (fArchive == nullptr) RaiseOpenFailure(code);
    ListEntries();
}

TZipReader::TZipReader(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0 || lseek(copy, 0, SEEK_SET) != 0) {
        if (copy >= 0) close(copy);
        RaiseOpenFailure(ZIP_ER_OPEN);
    }
    int code = ZIP_ER_OK;
    fArchive = zip_fdopen(copy, 0, &code);  // owns the copy from here on
    if (fArchive == nullptr) {
        close(copy);
        RaiseOpenFailure(code);
    }
    ListEntries();
}

TZipReader::TZipReader(QByteArray bytes) : fBytes(std::move(bytes)) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(
        fBytes.constData(), static_cast<zip_uint64_t>(fBytes.size()), 0, &error);
    if (source != nullptr) fArchive = zip_open_from_source(source, ZIP_RDONLY, &error);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (fArchive == nullptr) {
        if (source != nullptr) zip_source_free(source);
        RaiseOpenFailure(code);
    }
    ListEntries();
}

TZipReader::~TZipReader() {
    if (fArchive != nullptr) zip_discard(fArchive);
}

void TZipReader::ListEntries() {
    const zip_int64_t count = zip_get_num_entries(fArchive, 0);
    fEntries.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(fArchive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &stat) != 0 ||
            (stat.valid & ZIP_STAT_NAME) == 0) {
            continue;
        }
        TZipEntry entry;
        entry.Index = i;
        entry.Name = QString::fromUtf8(stat.name);
        if ((stat.valid & ZIP_STAT_SIZE) != 0) entry.DeclaredSize = stat.size;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(fArchive, static_cast<zip_uint64_t>(i), 0, &system,
                                             &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX)
            entry.UnixMode = attributes >> 16;
        fEntries.push_back(std::move(entry));
    }
}

std::int64_t TZipReader::IndexOf(const QString& name) const {
    for (const TZipEntry& entry : fEntries) {
        if (entry.Name == name) return entry.Index;
    }
    return -1;
}

const TZipEntry& TZipReader::EntryAt(std::int64_t index) const {
    for (const TZipEntry& entry : fEntries) {
        if (entry.Index == index) return entry;
    }
    throw EZip(TZipFailure::zfDamaged, QString(), QStringLiteral("no entry %1").arg(index));
}

QByteArray TZipReader::Read(std::int64_t index, std::int64_t maxBytes) const {
    TZipEntryStream stream(*this, index, maxBytes);
    QByteArray data;
    char buffer[kReadChunk];
    for (;;) {
        const std::size_t got = stream.Read(buffer, sizeof buffer);
        if (got == 0) break;
        data.append(buffer, static_cast<qsizetype>(got));
    }
    return data;
}

TZipEntryStream::TZipEntryStream(const TZipReader& zip, std::int64_t index, std::int64_t maxBytes)
    : fName(zip.EntryAt(index).Name), fMaxBytes(maxBytes) {
    fFile = zip_fopen_index(zip.fArchive, static_cast<zip_uint64_t>(index), 0);
    if (fFile == nullptr)
        throw EZip(TZipFailure::zfDamaged, fName, QString::fromUtf8(zip_strerror(zip.fArchive)));
}

TZipEntryStream::~TZipEntryStream() {
    if (fFile != nullptr) zip_fclose(fFile);
}

std::size_t TZipEntryStream::Read(char* data, std::size_t size) {
    const zip_int64_t got = zip_fread(fFile, data, size);
    if (got < 0)
        throw EZip(TZipFailure::zfDamaged, fName, QString::fromUtf8(zip_file_strerror(fFile)));
    if (got > fMaxBytes - fRead) {
        throw EZip(TZipFailure::zfTooLarge, fName,
                   QStringLiteral("%1 inflates past %2 bytes").arg(fName).arg(fMaxBytes));
    }
    fRead += got;
    return static_cast<std::size_t>(got);
}

}  // namespace korvane
