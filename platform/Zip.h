#pragma once
// Reading ZIP archives (workbooks, update packages) that come from outside: the
// entries are listed from the central directory, and an entry is read with a cap
// on the bytes it inflates to, counted while inflating, because the sizes an
// archive declares in its headers may lie.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

struct zip;
struct zip_file;

namespace korvane {

enum class TZipFailure {
    zfCannotOpen,  // the file could not be opened or read at all
    zfNotZip,      // no ZIP archive (no end of central directory, inconsistent directory)
    zfDamaged,     // an entry that cannot be inflated (bad data, CRC, unsupported method)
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

class TZipReader;

// One entry read in pieces, under a cap on the bytes it inflates to.
class TZipEntryStream {
  public:
    // Raises EZip zfDamaged when the entry cannot be opened.
    TZipEntryStream(const TZipReader& zip, std::int64_t index, std::int64_t maxBytes);
    ~TZipEntryStream();
    TZipEntryStream(const TZipEntryStream&) = delete;
    TZipEntryStream& operator=(const TZipEntryStream&) = delete;

    // Up to size bytes, 0 at the end; raises EZip zfTooLarge as soon as more than
    // maxBytes came out, zfDamaged when the entry cannot be inflated or fails its CRC.
    std::size_t Read(char* data, std::size_t size);
    std::int64_t BytesRead() const { return fRead; }

  private:
    zip_file* fFile = nullptr;
    QString fName;
    std::int64_t fMaxBytes;
    std::int64_t fRead = 0;
};

class TZipReader {
  public:
    // Opens an archive file; raises EZip (zfCannotOpen or zfNotZip, or
    // zfTooManyEntries when it has more than maxEntries, if that is not negative:
    // found before libzip reads its directory, with DirectoryTooLargeText, so that
    // a directory of millions of entries costs nothing, whatever its end record
    // counts).
    explicit TZipReader(const QString& fileName, std::int64_t maxEntries = -1);
    // Opens the archive a descriptor of ours reads (a duplicate is used from its
    // start; ours stays open), so that what is read is the file that was written.
    explicit TZipReader(int fd);
    // Opens an archive held in memory (kept by the reader).
    explicit TZipReader(QByteArray bytes);
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    // The message of an archive refused before its directory was read.
    static QString DirectoryTooLargeText(std::int64_t maxEntries);

    // Every entry in directory order.
    const std::vector<TZipEntry>& Entries() const { return fEntries; }
    // The index of the entry with exactly this name, -1 when there is none.
    std::int64_t IndexOf(const QString& name) const;
    // The inflated bytes of an entry; raises EZip zfTooLarge as soon as more than
    // maxBytes came out, zfDamaged when the entry cannot be inflated or fails its CRC.
    QByteArray Read(std::int64_t index, std::int64_t maxBytes) const;

  private:
    friend class TZipEntryStream;
    void ListEntries();
    const TZipEntry& EntryAt(std::int64_t index) const;

    QByteArray fBytes;  // the archive when opened from memory
    zip* fArchive = nullptr;
    std::vector<TZipEntry> fEntries;
};

}  // namespace korvane
