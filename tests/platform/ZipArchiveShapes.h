#pragma once
// Archives of the shapes that try how a reader finds its end record and walks its
// directory, made from a small workbook by rewriting its tail: a directory whose
// last header runs past its stated size, copies of the end record after the
// archive, end records whose comments run past the file, counts past the cap,
// ZIP64 locators that lead nowhere, end records quoted in comments.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <stdexcept>
#include <vector>

#include "platform/Zip.h"
#include "tests/platform/WorkbookFixture.h"

namespace korvane::test {

// Where the central directory of an archive without a comment lies, by its end record.
struct TDirectorySpan {
    qsizetype EndRecordAt = 0;
    qsizetype At = 0;
    qsizetype Size = 0;
};

inline TDirectorySpan DirectoryOf(const QByteArray& archive) {
    const qsizetype end = archive.size() - kEndRecordSize;
    if (end < 0 || !archive.mid(end).startsWith("PK\x05\x06"))
        throw std::runtime_error("DirectoryOf: no end record at the end");
    return {end, static_cast<qsizetype>(GetLittle(archive, end + 16, 4)),
            static_cast<qsizetype>(GetLittle(archive, end + 12, 4))};
}

// The central headers of the directory, each whole (name, extra field, comment).
inline std::vector<QByteArray> CentralHeadersOf(const QByteArray& archive) {
    const TDirectorySpan span = DirectoryOf(archive);
    std::vector<QByteArray> headers;
    for (qsizetype at = span.At; at < span.At + span.Size;) {
        const qsizetype length = 46 + GetLittle(archive, at + 28, 2) + GetLittle(archive, at + 30, 2) +
                                 GetLittle(archive, at + 32, 2);
        headers.push_back(archive.mid(at, length));
        at += length;
    }
    return headers;
}

// A school of one class, subject, teacher and load on the sheets named, with
// extraEntries empty entries after its parts, as written (no comment).
inline QByteArray SchoolArchive(const QStringList& sheetNames, int extraEntries = 0,
                                const TZipWriteOptions& options = {}) {
    TWorkbookFixture fixture;
    for (const QString& name : sheetNames)
        fixture.Sheets.push_back({name, SheetXml({{"Name"}, {"x", "x", "x", 1}})});
    std::vector<TZipFixtureEntry> entries = WorkbookEntries(fixture);
    for (int i = 0; i < extraEntries; ++i) entries.push_back({QStringLiteral("xl/p/%1").arg(i), {}, false});
    return ZipBytes(entries, options);
}

// The end record counts the headers it did, but states a directory one byte short
// of them; copies more of its last header follow before it.
inline QByteArray LastHeaderPastTheStatedSize(const QByteArray& archive, int copies) {
    const TDirectorySpan span = DirectoryOf(archive);
    QByteArray record = archive.mid(span.EndRecordAt);
    PutLittle32(record, 12, static_cast<std::uint32_t>(span.Size - 1));
    return archive.left(span.EndRecordAt) + CentralHeadersOf(archive).back().repeated(copies) + record;
}

// Copies of the archive's end record after it, the last ending the file.
inline QByteArray EndRecordCopiesAfter(const QByteArray& archive, int copies) {
    return archive + archive.mid(DirectoryOf(archive).EndRecordAt).repeated(copies);
}

// Copies of the end record after the archive, each declaring a comment that runs
// past the end of the file, so that none of them, nor the archive's own, ends it.
inline QByteArray EndRecordsWithCommentsPastTheFile(const QByteArray& archive, int copies) {
    QByteArray record = archive.mid(DirectoryOf(archive).EndRecordAt);
    PutLittle16(record, 20, 0xFFFF);
    return archive + record.repeated(copies);
}

// The end record counts this many entries (each of its two counts), whatever the
// directory holds.
inline QByteArray WithEndRecordCount(QByteArray archive, std::uint16_t count) {
    const TDirectorySpan span = DirectoryOf(archive);
    PutLittle16(archive, span.EndRecordAt + 8, count);
    PutLittle16(archive, span.EndRecordAt + 10, count);
    return archive;
}

// A ZIP64 locator before the end record, leading to recordAt, and an end record
// that leaves its counts, size and place to the ZIP64 record.
inline QByteArray WithZip64Locator(const QByteArray& archive, std::uint64_t recordAt) {
    const TDirectorySpan span = DirectoryOf(archive);
    QByteArray record = archive.mid(span.EndRecordAt);
    PutLittle16(record, 8, 0xFFFF);
    PutLittle16(record, 10, 0xFFFF);
    PutLittle32(record, 12, 0xFFFFFFFF);
    PutLittle32(record, 16, 0xFFFFFFFF);
    QByteArray locator("PK\x06\x07", 4);
    AppendLittle(locator, 0, 4);
    AppendLittle(locator, recordAt, 8);
    AppendLittle(locator, 1, 4);
    return archive.left(span.EndRecordAt) + locator + record;
}

// Bytes between the directory and the end record.
inline QByteArray WithJunkBeforeTheEndRecord(const QByteArray& archive, qsizetype bytes) {
    const TDirectorySpan span = DirectoryOf(archive);
    return archive.left(span.EndRecordAt) + QByteArray(bytes, 'j') + archive.mid(span.EndRecordAt);
}

// The end record says the directory starts on another disk.
inline QByteArray WithDirectoryOnDisk(QByteArray archive, std::uint16_t disk) {
    const TDirectorySpan span = DirectoryOf(archive);
    PutLittle16(archive, span.EndRecordAt + 4, disk);
    PutLittle16(archive, span.EndRecordAt + 6, disk);
    return archive;
}

inline QByteArray WithComment(QByteArray archive, const QByteArray& comment) {
    SetArchiveComment(archive, comment);
    return archive;
}

// An archive of a table of shapes, with what a reader capped at kArchiveCap
// entries makes of it: opened with its entries, or refused; and how many central
// headers it reads on the way.
inline constexpr int kArchiveCap = 10000;

struct TArchiveCase {
    std::string Name;
    std::function<QByteArray()> Make;
    std::optional<TZipFailure> Failure;  // none: it opens
    std::size_t Entries = 0;             // of one that opens
    std::size_t HeadersRead = 0;
};

// Every shape at the sizes that matter: the school's parts alone, and beside
// entries up to the cap; copies of records by the one, hundred and thousand.
inline std::vector<TArchiveCase> ArchiveCases(const QStringList& sheetNames) {
    const auto school = [sheetNames](int entries = 0, const TZipWriteOptions& options = {}) {
        return SchoolArchive(sheetNames, entries - static_cast<int>(sheetNames.size()) - 3, options);
    };
    const auto parts = static_cast<std::size_t>(sheetNames.size()) + 3;
    const std::size_t cap = kArchiveCap;
    using F = TZipFailure;
    std::vector<TArchiveCase> cases;
    for (const int copies : {0, 1000, 65536, 655360})
        cases.push_back({"last header past the stated size, " + std::to_string(copies) + " copies after",
                         [=] { return LastHeaderPastTheStatedSize(school(), copies); }, F::zfNotZip, 0,
                         parts});
    for (const int entries : {0, 9782, 10000})
        for (const int copies : {1, 100, 2980}) {
            const std::size_t all = entries == 0 ? parts : static_cast<std::size_t>(entries);
            cases.push_back({std::to_string(all) + " entries, " + std::to_string(copies) + " end records after",
                             [=] { return EndRecordCopiesAfter(school(static_cast<int>(all)), copies); },
                             std::nullopt, all, all});
        }
    for (const int copies : {1, 10, 1000})
        cases.push_back({"9012 headers, " + std::to_string(copies) + " end records with comments past the file",
                         [=] { return EndRecordsWithCommentsPastTheFile(school(9012), copies); }, F::zfNotZip,
                         0, 0});
    for (const int count : {10001, 0xFFFF})
        cases.push_back({"count " + std::to_string(count) + " over a small directory",
                         [=] { return WithEndRecordCount(school(), static_cast<std::uint16_t>(count)); },
                         F::zfTooManyEntries, 0, 0});
    cases.push_back({"count one short of the directory", [=] {
                         return WithEndRecordCount(school(), static_cast<std::uint16_t>(parts - 1));
                     }, F::zfNotZip, 0, parts});
    const struct {
        const char* Name;
        std::uint64_t RecordAt;
    } locators[] = {{"ZIP64 locator past 2^63", (1ULL << 63) + 5}, {"ZIP64 locator past the file", 1ULL << 40},
                    {"ZIP64 locator at a local header", 0}};
    for (const auto& locator : locators)
        cases.push_back({locator.Name, [=] { return WithZip64Locator(school(), locator.RecordAt); }, F::zfDamaged,
                         0, 0});
    cases.push_back({"end record quoted inside the comment",
                     [=] { return WithComment(school(), "made by " + QuotedEndRecord() + " and more"); },
                     std::nullopt, parts, parts});
    // The quote ends the file as the archive's own record does, inside its comment.
    cases.push_back({"end record quoted at the end of the comment",
                     [=] { return WithComment(school(), "made by " + QuotedEndRecord()); }, std::nullopt,
                     parts, parts});
    cases.push_back({"end record quoted as the whole comment",
                     [=] { return WithComment(school(), QuotedEndRecord()); }, std::nullopt, parts, parts});
    cases.push_back({"comment reaching one byte past the file", [=] {
                         QByteArray archive = WithComment(school(), "made by us");
                         archive.chop(1);
                         return archive;
                     }, F::zfNotZip, 0, 0});
    cases.push_back({"honest ZIP64", [=] { return school(0, {true}); }, std::nullopt, parts, parts});
    cases.push_back({"honest ZIP64 of the cap", [=] { return school(static_cast<int>(cap), {true}); },
                     std::nullopt, cap, cap});
    cases.push_back({"honest ZIP64 past the cap", [=] { return school(static_cast<int>(cap) + 1, {true}); },
                     F::zfTooManyEntries, 0, 0});
    cases.push_back({"70000 entries", [=] { return school(70000); }, F::zfTooManyEntries, 0, 0});
    for (const int blocks : {1, 10})
        cases.push_back({"count wrapped " + std::to_string(blocks) + " x 65536", [=] {
                             QByteArray archive = school();
                             AppendCentralHeaders(archive, blocks * kWrappedBlock);
                             return archive;
                         }, F::zfTooManyEntries, 0, cap + 1});
    cases.push_back({"junk before the end record", [=] { return WithJunkBeforeTheEndRecord(school(), 100); },
                     std::nullopt, parts, parts});
    cases.push_back({"directory on another disk", [=] { return WithDirectoryOnDisk(school(), 1); }, F::zfNotZip, 0,
                     0});
    cases.push_back({"end record alone", [] { return ZipBytes({}); }, std::nullopt, 0, 0});
    cases.push_back({"empty file", [] { return QByteArray(); }, F::zfNotZip, 0, 0});
    return cases;
}

// How a test reports a case, and the test name it gets.
inline void PrintTo(const TArchiveCase& c, std::ostream* os) {
    *os << c.Name;
}

struct TArchiveCaseName {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        std::string name;
        for (const char c : info.param.Name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    }
};

}  // namespace korvane::test
