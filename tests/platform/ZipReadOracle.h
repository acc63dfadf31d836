#pragma once
// Opens an archive through a source that counts the central headers the reader
// reads (a read of a header's fixed part where the bytes hold a header's
// signature), reads every entry, and says where the reader went past its
// promise: more than cap + 1 headers, or a header read twice (the directory
// walked again).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "platform/Zip.h"

namespace korvane::test {

struct THeaderCount {
    std::size_t Reads = 0;
    bool Twice = false;
    std::set<std::uint64_t> Offsets;
};

class TCountingSource : public TZipSource {
  public:
    TCountingSource(QByteArray bytes, THeaderCount& count) : fBytes(std::move(bytes)), fCount(count) {}
    std::uint64_t Size() const override { return static_cast<std::uint64_t>(fBytes.size()); }
    std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size) const override {
        if (offset >= Size()) return 0;
        const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(size, Size() - offset));
        std::memcpy(data, fBytes.constData() + offset, got);
        if (size == TZipReader::kCentralHeaderBytes && got >= 4 && std::memcmp(data, "PK\x01\x02", 4) == 0) {
            ++fCount.Reads;
            if (!fCount.Offsets.insert(offset).second) fCount.Twice = true;
        }
        return got;
    }

  private:
    QByteArray fBytes;
    THeaderCount& fCount;
};

struct TZipReadOutcome {
    std::optional<TZipFailure> Failure;  // of the opening; none: opened
    std::size_t Entries = 0;
    std::size_t HeadersRead = 0;
    bool ReadTwice = false;
};

// Each entry is read under this cap, so that no archive costs more than its count
// of entries of it.
inline constexpr std::int64_t kOracleEntryBytes = 1 << 20;

// The headers are counted while the archive is opened and while its entries are
// read, all of them, whatever each one's outcome (entry data lies before the
// directory, so it is never taken for a header read again).
inline TZipReadOutcome ReadCounted(const QByteArray& bytes, std::int64_t cap) {
    THeaderCount count;
    TZipReadOutcome outcome;
    try {
        const TZipReader reader(std::make_unique<TCountingSource>(bytes, count), cap);
        outcome.Entries = reader.Entries().size();
        for (const TZipEntry& entry : reader.Entries()) {
            try {
                reader.Read(entry.Index, kOracleEntryBytes);
            } catch (const EZip&) {
            }
        }
    } catch (const EZip& e) {
        outcome.Failure = e.Failure();
    }
    outcome.HeadersRead = count.Reads;
    outcome.ReadTwice = count.Twice;
    return outcome;
}

// Empty when the reader kept its promise on these bytes under this cap (negative:
// none, when no header may be read twice nor more than the file can hold).
inline QString PromiseBroken(const QByteArray& bytes, std::int64_t cap) {
    const TZipReadOutcome outcome = ReadCounted(bytes, cap);
    const std::size_t most = cap >= 0 ? static_cast<std::size_t>(cap) + 1
                                      : static_cast<std::size_t>(bytes.size()) / TZipReader::kCentralHeaderBytes;
    if (outcome.ReadTwice) return QStringLiteral("a central header was read twice");
    if (outcome.HeadersRead > most)
        return QStringLiteral("%1 central headers read, at most %2 allowed").arg(outcome.HeadersRead).arg(most);
    if (cap >= 0 && outcome.Entries > static_cast<std::size_t>(cap))
        return QStringLiteral("%1 entries listed past the cap of %2").arg(outcome.Entries).arg(cap);
    return {};
}

// The promise under the workbook reader's cap, under a cap that small archives
// reach, and under none; empty when it held under all three.
inline QString PromiseBrokenUnderEveryCap(const QByteArray& bytes, std::int64_t workbookCap) {
    for (const std::int64_t cap : {workbookCap, std::int64_t{2}, std::int64_t{-1}}) {
        const QString broken = PromiseBroken(bytes, cap);
        if (!broken.isEmpty()) return QStringLiteral("cap %1: %2").arg(cap).arg(broken);
    }
    return {};
}

}  // namespace korvane::test
