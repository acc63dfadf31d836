/*
 * Opens a ZIP archive through a TZipSource (a file, a duplicated descriptor or bytes in memory),
 * finds its end record and any ZIP64 records it leads to, and reads the central directory once
 * into fEntries and fStored, kept index for index. The constructor does all of that, so a
 * TZipReader either lists every entry or has thrown. TZipEntryStream then checks one entry's local
 * header against the directory's start and reads its stored or raw-deflated bytes in chunks. Each
 * chunk is counted against the caller's cap and fed into a running CRC. Finish, reached on the
 * first empty read, compares the total size and the CRC with what the directory declared, and
 * every failure raises EZip with a TZipFailure.
 */
#include "platform/Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/OwnedFd.h"

namespace korvane {

namespace {

// Each compressed read and each inflate call covers at most this many bytes; Read's stack buffer
// has the same size.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::uint64_t kEndRecordBytes = 22;
// The comment length is a 16-bit field, so the end record lies within the last 22 + 65,535 bytes.
constexpr std::uint64_t kMaxCommentBytes = 0xFFFF;
constexpr std::uint64_t kZip64LocatorBytes = 20;
constexpr std::uint64_t kZip64RecordBytes = 56;
constexpr std::uint64_t kLocalHeaderBytes = 30;
constexpr std::uint32_t kUnset32 = 0xFFFFFFFF;  // the value is in the ZIP64 extra field
constexpr std::uint16_t kZip64ExtraId = 0x0001;
// Compared with the high byte of the header's "version made by" field, read as byte 5 of the
// central header.
constexpr int kMadeOnUnix = 3;
constexpr std::uint16_t kEncrypted = 0x0001;
constexpr std::uint16_t kUtf8Names = 0x0800;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// Builds the value from the last byte down, so the first byte ends up least significant: bytes
// 0x34 0x12 with size 2 give 0x1234. size must be 8 or less and the bytes must be readable.
std::uint64_t Little(const char* bytes, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Always compares four bytes, so the caller must have four bytes readable at bytes.
bool HasSignature(const char* bytes, const char* signature) {
    return std::memcmp(bytes, signature, 4) == 0;
}

[[noreturn]] void Raise(TZipFailure failure, const QString& message, const QString& entryName = {}) {
    throw EZip(failure, entryName, message);
}

[[noreturn]] void RaiseInconsistent() {
    Raise(TZipFailure::zfNotZip, QStringLiteral("Zip archive inconsistent"));
}

class TFileSource : public TZipSource {
  public:
    // Takes fd over.
    explicit TFileSource(int fd) : fFd(fd) {
        // The size is taken once, here; a file that later shrinks shows up as short reads, not as
        // a new Size.
        struct stat info {};
        if (fstat(fFd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
            Raise(TZipFailure::zfCannotOpen, QStringLiteral("Can't open file"));
        fSize = static_cast<std::uint64_t>(info.st_size);
    }
    std::uint64_t Size() const override { return fSize; }
    std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size) const override {
        std::size_t done = 0;
        // pread may return fewer bytes than asked, so the loop asks again for the rest. EINTR
        // retries, any other error raises, and 0 (end of file) returns the short count, which
        // ReadExactly turns into an inconsistent archive.
        while (done < size) {
            const ssize_t got = pread(fFd.Get(), data + done, size - done,
                                      static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0)
                Raise(TZipFailure::zfCannotOpen,
                      QStringLiteral("Read error: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

  private:
    TOwnedFd fFd;
    std::uint64_t fSize = 0;
};

class TMemorySource : public TZipSource {
  public:
    explicit TMemorySource(QByteArray bytes) : fBytes(std::move(bytes)) {}
    std::uint64_t Size() const override { return static_cast<std::uint64_t>(fBytes.size()); }
    std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size) const override {
        // Offsets at or past the end give 0. Otherwise the copy is cut at the end: with 100 bytes,
        // offset 90 and 64 asked, 10 are copied.
        if (offset >= Size()) return 0;
        const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(size, Size() - offset));
        std::memcpy(data, fBytes.constData() + offset, got);
        return got;
    }

  private:
    QByteArray fBytes;
};

std::unique_ptr<TZipSource> OpenFile(const QString& fileName) {
    const int fd = open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Raise(TZipFailure::zfCannotOpen,
              errno == ENOENT ? QStringLiteral("No such file") : QStringLiteral("Can't open file"));
    return std::make_unique<TFileSource>(fd);
}

std::unique_ptr<TZipSource> OpenDuplicate(int fd) {
    // The copy gets its own close-on-exec flag and is closed by TFileSource's TOwnedFd, so the
    // caller's descriptor stays open.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) Raise(TZipFailure::zfCannotOpen, QStringLiteral("Can't open file"));
    return std::make_unique<TFileSource>(copy);
}

// Exactly size bytes at offset; a source that gives fewer (a file cut short while
// it is read) leaves the archive inconsistent.
QByteArray ReadExactly(const TZipSource& source, std::uint64_t offset, std::uint64_t size) {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (source.ReadAt(offset, bytes.data(), bytes.size()) != size) RaiseInconsistent();
    return bytes;
}

// Names are UTF-8 when their flag says so or when they read as UTF-8; otherwise
// code page 437, as the first writers stored them.
QString NameOf(const QByteArray& bytes, std::uint16_t flags) {
    // The flag is bit 11 of the general-purpose flags; when set, the bytes are taken as UTF-8
    // without a check.
    if ((flags & kUtf8Names) != 0) return QString::fromUtf8(bytes);
    // Stateless, so each name is decoded on its own, and hasError reports any invalid sequence in
    // it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(bytes);
    if (!utf8.hasError()) return name;
    static const char16_t kUpperCodePage437[] =
        u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
        u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
    name.clear();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80 keep their value as a code point; every other byte indexes the table at
        // byte - 0x80, which covers all 128 of them.
        name += byte < 0x80 ? QChar(byte) : QChar(kUpperCodePage437[byte - 0x80]);
    }
    return name;
}

// The end record of the archive: one whose comment reaches the end of the file.
// Where there are more, each later one lies inside the comment of the first,
// quoted there: the first is the archive's own. Any other (a copy after the
// archive, one quoted in its comment, one whose comment runs past the file) is
// never read.
struct TEndRecord {
    std::uint64_t At = 0;
    std::uint64_t DirectoryLimit = 0;  // the directory lies before it
    bool Zip64 = false;
    std::uint64_t Disk = 0;
    std::uint64_t DirectoryDisk = 0;
    std::uint64_t EntriesOnDisk = 0;
    std::uint64_t Entries = 0;
    std::uint64_t DirectorySize = 0;
    std::uint64_t DirectoryAt = 0;
};

// Scans the tail from its earliest byte forward, so the first candidate whose stated comment ends
// exactly at the file's end wins. For a 1,000-byte file the whole file is the tail, and a record
// at offset 978 with comment length 0 matches, since 978 + 22 + 0 = 1000.
TEndRecord FindEndRecord(const TZipSource& source) {
    const std::uint64_t size = source.Size();
    if (size < kEndRecordBytes) Raise(TZipFailure::zfNotZip, QStringLiteral("Not a zip archive"));
    const std::uint64_t tailBytes = std::min(size, kEndRecordBytes + kMaxCommentBytes);
    const QByteArray tail = ReadExactly(source, size - tailBytes, tailBytes);
    const auto tailSize = static_cast<qsizetype>(tailBytes);
    for (qsizetype at = 0; at + static_cast<qsizetype>(kEndRecordBytes) <= tailSize; ++at) {
        const char* record = tail.constData() + at;
        if (!HasSignature(record, "PK\x05\x06")) continue;
        // The comment length stands at offset 20 of the record; a candidate whose comment stops
        // short of the end, or runs past it, is passed over.
        if (at + static_cast<qsizetype>(kEndRecordBytes + Little(record + 20, 2)) != tailSize) continue;
        TEndRecord end;
        end.At = size - tailBytes + static_cast<std::uint64_t>(at);
        end.DirectoryLimit = end.At;
        end.Disk = Little(record + 4, 2);
        end.DirectoryDisk = Little(record + 6, 2);
        end.EntriesOnDisk = Little(record + 8, 2);
        end.Entries = Little(record + 10, 2);
        end.DirectorySize = Little(record + 12, 4);
        end.DirectoryAt = Little(record + 16, 4);
        return end;
    }
    // Reached when no candidate in the tail fits, including a tail with no signature at all.
    Raise(TZipFailure::zfNotZip, QStringLiteral("Not a zip archive"));
}

[[noreturn]] void RaiseNoZip64Record() {
    Raise(TZipFailure::zfDamaged,
          QStringLiteral("Zip archive inconsistent: no ZIP64 end record where its locator points"));
}

// A ZIP64 locator just before the end record leads to the ZIP64 end record, which
// then holds the directory's place, size and counts.
void ReadZip64Records(const TZipSource& source, TEndRecord& end) {
    // The locator must sit directly before the end record; without room for one, or without its
    // signature, the archive is taken as not ZIP64.
    if (end.At < kZip64LocatorBytes) return;
    const std::uint64_t locatorAt = end.At - kZip64LocatorBytes;
    const QByteArray locator = ReadExactly(source, locatorAt, kZip64LocatorBytes);
    if (!HasSignature(locator.constData(), "PK\x06\x07")) return;
    end.Zip64 = true;
    // Offset 4 is the disk that holds the ZIP64 record and offset 16 the total number of disks;
    // only disk 0 of a single disk is accepted.
    if (Little(locator.constData() + 4, 4) != 0 || Little(locator.constData() + 16, 4) > 1)
        Raise(TZipFailure::zfNotZip, QStringLiteral("Multi-disk zip archives not supported"));
    const std::uint64_t recordAt = Little(locator.constData() + 8, 8);
    // The ZIP64 record must end at or before the locator. The test is written as a subtraction
    // after the first comparison so that nothing wraps.
    if (recordAt > locatorAt || locatorAt - recordAt < kZip64RecordBytes) RaiseNoZip64Record();
    const QByteArray record = ReadExactly(source, recordAt, kZip64RecordBytes);
    const char* r = record.constData();
    if (!HasSignature(r, "PK\x06\x06")) RaiseNoZip64Record();
    // From here on the directory must end before the ZIP64 record, not merely before the end
    // record.
    end.DirectoryLimit = recordAt;
    end.Disk = Little(r + 16, 4);
    end.DirectoryDisk = Little(r + 20, 4);
    end.EntriesOnDisk = Little(r + 24, 8);
    end.Entries = Little(r + 32, 8);
    end.DirectorySize = Little(r + 40, 8);
    end.DirectoryAt = Little(r + 48, 8);
}

// The values of a central header that its ZIP64 extra field holds, in the order
// they stand there: each one only where the header's own field is all ones.
void ReadZip64Extra(const QByteArray& extra, std::uint64_t& size, std::uint64_t& compressed,
                    std::uint64_t& localAt) {
    // The order matches the fields' order in the extra block, and only the values still all ones
    // take 8 bytes each. When only localAt is all ones, the block's first 8 bytes go to localAt.
    std::uint64_t* const wanted[] = {&size, &compressed, &localAt};
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const std::uint64_t id = Little(extra.constData() + at, 2);
        const auto length = static_cast<qsizetype>(Little(extra.constData() + at + 2, 2));
        const qsizetype data = at + 4;
        // A block whose stated length runs past the extra data stops the scan; the check below
        // then catches any value still unset.
        if (data + length > extra.size()) break;
        if (id == kZip64ExtraId) {
            qsizetype field = data;
            for (std::uint64_t* value : wanted) {
                if (*value != kUnset32) continue;
                if (field + 8 > data + length) RaiseInconsistent();
                *value = Little(extra.constData() + field, 8);
                field += 8;
            }
            // Only the first ZIP64 block is used. Every wanted value was filled from it, since a
            // block too short for them raised.
            return;
        }
        at = data + length;
    }
    // Without a ZIP64 block, any field still all ones leaves the archive inconsistent.
    for (const std::uint64_t* value : wanted)
        if (*value == kUnset32) RaiseInconsistent();
}

}  // namespace

struct TZipInflate {
    TZipInflate() {
        // Negative window bits select raw deflate, with no zlib header or trailer, which is how
        // ZIP stores its data. A failed init is reported as bad_alloc.
        if (inflateInit2(&Stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~TZipInflate() { inflateEnd(&Stream); }
    TZipInflate(const TZipInflate&) = delete;
    TZipInflate& operator=(const TZipInflate&) = delete;

    z_stream Stream{};
    std::vector<char> Input = std::vector<char>(kReadChunk);
    // Set once inflate returns Z_STREAM_END; after that, ReadDeflated returns 0 without calling
    // zlib.
    bool Ended = false;
};

EZip::EZip(TZipFailure failure, const QString& entryName, const QString& message)
    : std::runtime_error(message.toStdString()), fFailure(failure), fEntryName(entryName) {}

TZipReader::TZipReader(const QString& fileName, std::int64_t maxEntries)
    : TZipReader(OpenFile(fileName), maxEntries) {}

TZipReader::TZipReader(int fd) : TZipReader(OpenDuplicate(fd), -1) {}

TZipReader::TZipReader(QByteArray bytes)
    : TZipReader(std::make_unique<TMemorySource>(std::move(bytes)), -1) {}

// Every other constructor delegates here, and Open runs before the constructor returns.
TZipReader::TZipReader(std::unique_ptr<TZipSource> source, std::int64_t maxEntries)
    : fSource(std::move(source)) {
    Open(maxEntries);
}

TZipReader::~TZipReader() = default;

QString TZipReader::DirectoryTooLargeText(std::int64_t maxEntries) {
    return QStringLiteral("the central directory holds more than %1 entries").arg(maxEntries);
}

// The directory is read once, header by header, within its stated size; under a
// cap, the header past it is the last one read.
void TZipReader::Open(std::int64_t maxEntries) {
    TEndRecord end = FindEndRecord(*fSource);
    ReadZip64Records(*fSource, end);
    // Checked only after ReadZip64Records, so the ZIP64 values, where present, are the ones
    // compared.
    if (end.Disk != 0 || end.DirectoryDisk != 0 || end.EntriesOnDisk != end.Entries)
        Raise(TZipFailure::zfNotZip, QStringLiteral("Multi-disk zip archives not supported"));
    // The directory must end at or before DirectoryLimit. The test is written so that nothing
    // overflows, which also keeps directoryEnd below from wrapping.
    if (end.DirectoryAt > end.DirectoryLimit || end.DirectorySize > end.DirectoryLimit - end.DirectoryAt)
        RaiseInconsistent();
    const bool capped = maxEntries >= 0;
    // A negative maxEntries wraps to a huge value here, but cap is used only when capped is true.
    const auto cap = static_cast<std::uint64_t>(maxEntries);
    // Rejects the archive from its declared count before any header is read.
    if (capped && end.Entries > cap)
        Raise(TZipFailure::zfTooManyEntries, DirectoryTooLargeText(maxEntries));
    fDirectoryAt = end.DirectoryAt;

    const std::uint64_t directoryEnd = end.DirectoryAt + end.DirectorySize;
    char header[kCentralHeaderBytes];
    for (std::uint64_t at = end.DirectoryAt; at < directoryEnd;) {
        // Each header needs 46 bytes of room left in the directory, a full read and the central
        // header signature.
        if (directoryEnd - at < kCentralHeaderBytes ||
            fSource->ReadAt(at, header, kCentralHeaderBytes) != kCentralHeaderBytes ||
            !HasSignature(header, "PK\x01\x02"))
            RaiseInconsistent();
        const std::uint64_t nameBytes = Little(header + 28, 2);
        const std::uint64_t extraBytes = Little(header + 30, 2);
        // The whole header is 46 fixed bytes plus the name, extra and comment lengths at offsets
        // 28, 30 and 32.
        const std::uint64_t length = kCentralHeaderBytes + nameBytes + extraBytes + Little(header + 32, 2);
        if (length > directoryEnd - at) RaiseInconsistent();
        // With cap entries already kept, this next header is refused, so at most cap + 1 headers
        // are read.
        if (capped && fEntries.size() == cap)
            Raise(TZipFailure::zfTooManyEntries, DirectoryTooLargeText(maxEntries));
        // Only the name and the extra field are read; the comment is stepped over through length.
        const QByteArray variable = ReadExactly(*fSource, at + kCentralHeaderBytes, nameBytes + extraBytes);

        TStored stored;
        stored.Flags = static_cast<std::uint16_t>(Little(header + 8, 2));
        stored.Method = static_cast<std::uint16_t>(Little(header + 10, 2));
        stored.Crc = static_cast<std::uint32_t>(Little(header + 16, 4));
        stored.CompressedSize = Little(header + 20, 4);
        std::uint64_t size = Little(header + 24, 4);
        stored.LocalHeaderAt = Little(header + 42, 4);
        // The extra field is parsed only when at least one of the three 32-bit fields is all ones.
        if (size == kUnset32 || stored.CompressedSize == kUnset32 || stored.LocalHeaderAt == kUnset32)
            ReadZip64Extra(variable.mid(static_cast<qsizetype>(nameBytes)), size,
                           stored.CompressedSize, stored.LocalHeaderAt);

        TZipEntry entry;
        entry.Index = static_cast<std::int64_t>(fEntries.size());
        entry.Name = NameOf(variable.left(static_cast<qsizetype>(nameBytes)), stored.Flags);
        entry.DeclaredSize = size;
        // On Unix the upper 16 bits of the external attributes at offset 38 hold the file type and
        // permissions.
        if (static_cast<int>(Little(header + 5, 1)) == kMadeOnUnix)
            entry.UnixMode = static_cast<std::uint32_t>(Little(header + 38, 4) >> 16);
        fEntries.push_back(std::move(entry));
        fStored.push_back(stored);
        at += length;
    }
    // Without ZIP64 the count is kept modulo 65,536, as writers past 65,535 entries
    // without it leave it.
    const std::uint64_t read = fEntries.size();
    // Example: 70,000 headers without ZIP64 must match a stated count of 70,000 & 0xFFFF = 4,464.
    if ((end.Zip64 ? read : read & 0xFFFF) != end.Entries) RaiseInconsistent();
}

std::int64_t TZipReader::IndexOf(const QString& name) const {
    // A linear scan in directory order, so among duplicate names the earliest entry's index is
    // returned.
    for (const TZipEntry& entry : fEntries) {
        if (entry.Name == name) return entry.Index;
    }
    return -1;
}

const TZipEntry& TZipReader::EntryAt(std::int64_t index) const {
    if (index < 0 || static_cast<std::uint64_t>(index) >= fEntries.size())
        Raise(TZipFailure::zfDamaged, QStringLiteral("no entry %1").arg(index));
    return fEntries[static_cast<std::size_t>(index)];
}

QByteArray TZipReader::Read(std::int64_t index, std::int64_t maxBytes) const {
    TZipEntryStream stream(*this, index, maxBytes);
    QByteArray data;
    char buffer[kReadChunk];
    // Loops until the stream returns 0. That last call runs Finish, so a truncated entry or a CRC
    // mismatch throws instead of returning partial data.
    for (;;) {
        const std::size_t got = stream.Read(buffer, sizeof buffer);
        if (got == 0) break;
        data.append(buffer, static_cast<qsizetype>(got));
    }
    return data;
}

// The local header is checked here, where the entry is read: it must stand where
// the directory says, and the data it leads to must end before the directory.
TZipEntryStream::TZipEntryStream(const TZipReader& zip, std::int64_t index, std::int64_t maxBytes)
    : fSource(*zip.fSource), fName(zip.EntryAt(index).Name), fMaxBytes(maxBytes) {
    const TZipReader::TStored& stored = zip.fStored[static_cast<std::size_t>(index)];
    fDeclaredSize = zip.fEntries[static_cast<std::size_t>(index)].DeclaredSize;
    fDeclaredCrc = stored.Crc;
    if ((stored.Flags & kEncrypted) != 0)
        Raise(TZipFailure::zfDamaged, QStringLiteral("Encryption not supported"), fName);
    if (stored.Method != kStored && stored.Method != kDeflated)
        Raise(TZipFailure::zfDamaged, QStringLiteral("Compression method not supported"), fName);
    const std::uint64_t limit = zip.fDirectoryAt;
    const std::uint64_t localAt = stored.LocalHeaderAt;
    char local[kLocalHeaderBytes];
    // The local header must lie wholly before the directory's start and carry its own signature.
    if (localAt > limit || limit - localAt < kLocalHeaderBytes ||
        fSource.ReadAt(localAt, local, kLocalHeaderBytes) != kLocalHeaderBytes ||
        !HasSignature(local, "PK\x03\x04"))
        Raise(TZipFailure::zfDamaged, QStringLiteral("Zip archive inconsistent: no local header"), fName);
    // The data begins after the local header's own name and extra lengths (offsets 26 and 28),
    // which can differ from the central header's.
    fDataAt = localAt + kLocalHeaderBytes + Little(local + 26, 2) + Little(local + 28, 2);
    fDataLeft = stored.CompressedSize;
    // Compressed data must end at or before the directory; written as a subtraction so it cannot
    // wrap.
    if (fDataAt > limit || fDataLeft > limit - fDataAt)
        Raise(TZipFailure::zfDamaged, QStringLiteral("Zip archive inconsistent: data past its room"),
              fName);
    fDeflated = stored.Method == kDeflated;
    // Stored entries never allocate an inflater; fInflate stays null for them.
    if (fDeflated) fInflate = std::make_unique<TZipInflate>();
}

TZipEntryStream::~TZipEntryStream() = default;

std::size_t TZipEntryStream::Read(char* data, std::size_t size) {
    // Once the stream has ended, every later call returns 0. A size of 0 returns 0 without
    // reaching Finish.
    if (fEnded || size == 0) return 0;
    const std::size_t got = Fill(data, size);
    if (got == 0) {
        Finish();
        return 0;
    }
    // The cap is checked after the chunk is written but before it is counted. With fMaxBytes 100,
    // fRead 90 and got 20, 20 > 10 raises.
    if (static_cast<std::int64_t>(got) > fMaxBytes - fRead) {
        throw EZip(TZipFailure::zfTooLarge, fName,
                   QStringLiteral("%1 inflates past %2 bytes").arg(fName).arg(fMaxBytes));
    }
    fRead += static_cast<std::int64_t>(got);
    // fCrc starts at 0, zlib's initial value, so the running crc32 over every chunk equals the CRC
    // of the whole output.
    fCrc = static_cast<std::uint32_t>(
        crc32(fCrc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(got)));
    return got;
}

std::size_t TZipEntryStream::Fill(char* data, std::size_t size) {
    return fDeflated ? ReadDeflated(data, size) : ReadStored(data, size);
}

std::size_t TZipEntryStream::ReadStored(char* data, std::size_t size) {
    // Takes the smaller of what was asked and what is left; at 0 the data is used up and Read
    // calls Finish.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, fDataLeft));
    if (wanted == 0) return 0;
    if (fSource.ReadAt(fDataAt, data, wanted) != wanted)
        Raise(TZipFailure::zfDamaged, QStringLiteral("Read error: the entry is cut short"), fName);
    fDataAt += wanted;
    fDataLeft -= wanted;
    return wanted;
}

std::size_t TZipEntryStream::ReadDeflated(char* data, std::size_t size) {
    if (fInflate->Ended) return 0;
    z_stream& stream = fInflate->Stream;
    // Output per call is capped at kReadChunk, which also keeps it within zlib's uInt.
    const auto outBytes = static_cast<uInt>(std::min<std::size_t>(size, kReadChunk));
    for (;;) {
        // New input is read only after zlib has consumed the previous chunk.
        if (stream.avail_in == 0 && fDataLeft > 0) {
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, fDataLeft));
            if (fSource.ReadAt(fDataAt, fInflate->Input.data(), wanted) != wanted)
                Raise(TZipFailure::zfDamaged, QStringLiteral("Read error: the entry is cut short"), fName);
            fDataAt += wanted;
            fDataLeft -= wanted;
            stream.next_in = reinterpret_cast<Bytef*>(fInflate->Input.data());
            stream.avail_in = static_cast<uInt>(wanted);
        }
        stream.next_out = reinterpret_cast<Bytef*>(data);
        stream.avail_out = outBytes;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = outBytes - stream.avail_out;
        if (result == Z_STREAM_END) {
            fInflate->Ended = true;
            // The chunk that ends the stream is returned with its bytes, and the next call returns
            // 0.
            return produced;
        }
        // Z_BUF_ERROR means no progress could be made with the input at hand; it is tolerated so
        // the loop can feed more.
        if (result != Z_OK && result != Z_BUF_ERROR)
            Raise(TZipFailure::zfDamaged, QStringLiteral("Compression error"), fName);
        // When nothing came out, the loop goes on to read more input rather than return 0, which
        // Read would take for the end.
        if (produced > 0) return produced;
        // All the compressed data has been consumed, yet the stream neither ended nor produced
        // output.
        if (stream.avail_in == 0 && fDataLeft == 0)
            Raise(TZipFailure::zfDamaged, QStringLiteral("Compression error: the data ends early"), fName);
    }
}

// Whatever came out must be what the directory declares, to its CRC.
void TZipEntryStream::Finish() {
    fEnded = true;
    // A deflated entry must have reached its stream end; for stored entries only the size and CRC
    // are checked.
    if (fDeflated && !fInflate->Ended)
        Raise(TZipFailure::zfDamaged, QStringLiteral("Compression error: the data ends early"), fName);
    if (static_cast<std::uint64_t>(fRead) != fDeclaredSize || fCrc != fDeclaredCrc)
        Raise(TZipFailure::zfDamaged, QStringLiteral("CRC error"), fName);
}

}  // namespace korvane
