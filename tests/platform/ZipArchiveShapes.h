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
#include <cstdint>
#include <stdexcept>
#include <vector>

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

}  // namespace korvane::test
