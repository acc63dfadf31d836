#pragma once
// Reading ZIP archives (workbooks, update packages) that come from outside: the
// entries are listed from the central directory, and an entry is read with a cap
// on the bytes it inflates to, counted while inflating, because the sizes an
// archive declares in its headers may lie.
//
// An archive is opened by its own end record only, the one whose comment reaches
// the end of the file (the first of them: any later one is quoted in its comment),
// with the ZIP64 records it leads to. Its
// directory is then read once, one header at a time, never past its stated size,
// never past the end record and, under a cap, never more than cap + 1 headers.
// A local header is read only when its entry is.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace korvane {

enum class TZipFailure {
    zfCannotOpen,  // the file could not be opened or read at all
    zfNotZip,      // no ZIP archive (no end of central directory, inconsistent directory)
    zfDamaged,     // an entry that cannot be inflated (bad data, CRC, unsupported method),
                   // or ZIP64 end records that lead nowhere
    zfTooLarge,    // an entry inflating past the caller's cap
    zfTooManyEntries,  // more entries than the caller takes
};

class EZip : public std::runtime_error {
  public:
    EZip(TZipFailure failure, const QString& entryName, const QString& message);
    TZipFailure Failure() const { return fFailure; }
    // The entry concerned; empty for failures of the archive as a whole.
    const QString& EntryName() const { return fEntryName; }

  private:
    TZipFailure fFailure;
    QString fEntryName;
};

struct TZipEntry {
    std::int64_t Index = -1;
    QString Name;                    // as stored, folders separated by '/' (or '\')
    std::uint64_t DeclaredSize = 0;  // what the directory claims: a hint, never a limit
    std::uint32_t UnixMode = 0;      // file type and permissions when made on Unix, else 0
};

// The bytes of an archive, read at any offset: the reader's only way to them.
class TZipSource {
  public:
    virtual ~TZipSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Up to size bytes from offset on into data, fewer only at the end; raises EZip
    // zfCannotOpen when they cannot be read.
    virtual std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size) const = 0;
};

class TZipReader;
struct TZipInflate;

// One entry read in pieces, under a cap on the bytes it inflates to.
class TZipEntryStream {
  public:
    // Raises EZip zfDamaged when the entry cannot be opened (its local header
    // missing, or its data not where the archive has room for it).
    TZipEntryStream(const TZipReader& zip, std::int64_t index, std::int64_t maxBytes);
    ~TZipEntryStream();
    TZipEntryStream(const TZipEntryStream&) = delete;
    TZipEntryStream& operator=(const TZipEntryStream&) = delete;

    // Up to size bytes, 0 at the end; raises EZip zfTooLarge as soon as more than
    // maxBytes came out, zfDamaged when the entry cannot be inflated or fails its CRC.
    std::size_t Read(char* data, std::size_t size);
    std::int64_t BytesRead() const { return fRead; }

  private:
    std::size_t Fill(char* data, std::size_t size);
    std::size_t ReadStored(char* data, std::size_t size);
    std::size_t ReadDeflated(char* data, std::size_t size);
    void Finish();

    const TZipSource& fSource;
    QString fName;
    bool fDeflated;
    std::uint64_t fDataAt;     // where the entry's data starts
    std::uint64_t fDataLeft;   // compressed bytes not yet taken
    std::uint64_t fDeclaredSize;
    std::uint32_t fDeclaredCrc;
    std::uint32_t fCrc = 0;
    std::unique_ptr<TZipInflate> fInflate;
    bool fEnded = false;
    std::int64_t fMaxBytes;
    std::int64_t fRead = 0;
};

class TZipReader {
  public:
    // The fixed part of a central directory header, read in one piece per header.
    static constexpr std::size_t kCentralHeaderBytes = 46;

    // Opens an archive file; raises EZip (zfCannotOpen, zfNotZip, zfDamaged, or
    // zfTooManyEntries when it has more than maxEntries, if that is not negative:
    // found from its end record's count before any header is read, or at the
    // (maxEntries + 1)-th header, with DirectoryTooLargeText).
    explicit TZipReader(const QString& fileName, std::int64_t maxEntries = -1);
    // Opens the archive a descriptor of ours reads (a duplicate is used; ours
    // stays open), so that what is read is the file that was written.
    explicit TZipReader(int fd);
    // Opens an archive held in memory (kept by the reader).
    explicit TZipReader(QByteArray bytes);
    // Opens the archive a source gives.
    TZipReader(std::unique_ptr<TZipSource> source, std::int64_t maxEntries);
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    // The message of an archive refused for holding more entries than the caller takes.
    static QString DirectoryTooLargeText(std::int64_t maxEntries);

    // Every entry in directory order (an entry's Index is its place here).
    const std::vector<TZipEntry>& Entries() const { return fEntries; }
    // The index of the entry with exactly this name, -1 when there is none.
    std::int64_t IndexOf(const QString& name) const;
    // The inflated bytes of an entry; raises EZip zfTooLarge as soon as more than
    // maxBytes came out, zfDamaged when the entry cannot be inflated or fails its CRC.
    QByteArray Read(std::int64_t index, std::int64_t maxBytes) const;

    // What the directory says of where an entry lies and how it is stored.
    struct TStored {
        std::uint16_t Flags = 0;
        std::uint16_t Method = 0;
        std::uint32_t Crc = 0;
        std::uint64_t CompressedSize = 0;
        std::uint64_t LocalHeaderAt = 0;
    };

  private:
    friend class TZipEntryStream;
    void Open(std::int64_t maxEntries);
    const TZipEntry& EntryAt(std::int64_t index) const;

    std::unique_ptr<TZipSource> fSource;
    std::uint64_t fDirectoryAt = 0;  // entries' data lies before it
    std::vector<TZipEntry> fEntries;
    std::vector<TStored> fStored;  // beside fEntries
};

}  // namespace korvane
