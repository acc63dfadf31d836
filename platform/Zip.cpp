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

std::uint64_t LittleEndian(const QByteArray& bytes, qsizetype at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

constexpr qsizetype kEndRecord = 22;
constexpr qsizetype kZip64Locator = 20;
constexpr qsizetype kZip64Record = 56;
constexpr std::uint64_t kCentralHeader = 46;

QByteArray ReadAt(QFile& file, std::uint64_t offset, qint64 size) {
    if (offset > static_cast<std::uint64_t>(file.size()) || !file.seek(static_cast<qint64>(offset)))
        return QByteArray();
    return file.read(size);
}

// Whether the central directory of size bytes at offset holds more than cap headers.
// Every header takes at least 46 bytes, so a directory of at most 46 × cap bytes
// cannot; a larger one is walked header by header, reading only the fixed part of
// each, until cap + 1 are counted or the directory ends.
bool DirectoryHoldsMore(QFile& file, std::uint64_t offset, std::uint64_t size, std::uint64_t cap) {
    if (size / kCentralHeader <= cap) return false;
    std::uint64_t headers = 0;
    std::uint64_t at = 0;
    while (headers <= cap && size - at >= kCentralHeader) {
        const QByteArray header = ReadAt(file, offset + at, kCentralHeader);
        if (header.size() != static_cast<qsizetype>(kCentralHeader) || !header.startsWith("PK\x01\x02"))
            break;
        ++headers;
        at += kCentralHeader + LittleEndian(header, 28, 2) + LittleEndian(header, 30, 2) +
              LittleEndian(header, 32, 2);
        if (at > size) break;
    }
    return headers > cap;
}

// Whether libzip, opening the file, may take on more than cap entries. It tries the
// directory of every end record it finds in the file's last bytes (one quoted in an
// archive comment too): for one led by a ZIP64 locator it sets aside the count the
// ZIP64 record declares; for any other it reads headers for the directory's whole
// size, whatever the count says, because writers without ZIP64 give the count modulo
// 65,536. An end record whose directory does not lie before it is refused by libzip
// unread, so it costs nothing here either.
bool MayHoldMoreEntries(const QString& fileName, std::uint64_t cap) {
    constexpr qsizetype kTail = kEndRecord + 0xFFFF + kZip64Locator;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 tailStart = std::max<qint64>(0, file.size() - kTail);
    const QByteArray tail = ReadAt(file, static_cast<std::uint64_t>(tailStart), kTail);
    for (qsizetype at = tail.lastIndexOf("PK\x05\x06"); at >= 0;
         at = at > 0 ? tail.lastIndexOf("PK\x05\x06", at - 1) : -1) {
        if (at + kEndRecord > tail.size()) continue;
        const qsizetype locator = at - kZip64Locator;
        if (locator >= 0 && tail.mid(locator, 4).startsWith("PK\x06\x07")) {
            const QByteArray record = ReadAt(file, LittleEndian(tail, locator + 8, 8), kZip64Record);
            if (record.size() == kZip64Record && record.startsWith("PK\x06\x06") &&
                LittleEndian(record, 32, 8) > cap)
                return true;
            continue;
        }
        const std::uint64_t size = LittleEndian(tail, at + 12, 4);
        const std::uint64_t offset = LittleEndian(tail, at + 16, 4);
        const std::uint64_t recordAt = static_cast<std::uint64_t>(tailStart + at);
        if (offset + size <= recordAt && DirectoryHoldsMore(file, offset, size, cap)) return true;
    }
    return false;
}

[[noreturn]] void RaiseTooManyEntries(std::uint64_t count, std::int64_t maxEntries) {
    throw EZip(TZipFailure::zfTooManyEntries, QString(),
               QStringLiteral("%1 entries, more than %2").arg(count).arg(maxEntries));
}

}  // namespace

EZip::EZip(TZipFailure failure, const QString& entryName, const QString& message)
    : std::runtime_error(message.toStdString()), fFailure(failure), fEntryName(entryName) {}

TZipReader::TZipReader(const QString& fileName, std::int64_t maxEntries) {
    if (maxEntries >= 0 && MayHoldMoreEntries(fileName, static_cast<std::uint64_t>(maxEntries)))
        throw EZip(TZipFailure::zfTooManyEntries, QString(),
                   TZipReader::DirectoryTooLargeText(maxEntries));
    int code = ZIP_ER_OK;
    fArchive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (fArchive == nullptr) RaiseOpenFailure(code);
    const zip_int64_t count = zip_get_num_entries(fArchive, 0);
    if (maxEntries >= 0 && count > maxEntries) {
        zip_discard(fArchive);
        fArchive = nullptr;
        RaiseTooManyEntries(static_cast<std::uint64_t>(count), maxEntries);
    }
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

QString TZipReader::DirectoryTooLargeText(std::int64_t maxEntries) {
    return QStringLiteral("the central directory holds more than %1 entries").arg(maxEntries);
}

TZipReader::~TZipReader() {
    if (fArchive != nullptr) zip_discard(fArchive);
}

void TZipReader::ListEntries() {
    const zip_int64_t count = zip_get_num_entries(fArchive, 0);
    fEntries.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(fArchive, index, ZIP_FL_ENC_GUESS);
        if (name == nullptr) continue;
        TZipEntry entry;
        entry.Index = i;
        entry.Name = QString::fromUtf8(name);
        // Only the size is wanted of what a stat gives.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(fArchive, index, ZIP_FL_ENC_GUESS, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0)
            entry.DeclaredSize = stat.size;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(fArchive, index, 0, &system,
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
