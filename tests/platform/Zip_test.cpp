#include "platform/Zip.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/platform/QStringPrinter.h"
#include "tests/platform/ZipBuilder.h"

namespace korvane {
namespace {

using test::TZipFixtureEntry;

constexpr std::int64_t kMiB = 1024 * 1024;

// The archive opens with all its entries when refused is false; otherwise it is
// refused as holding more than the cap.
void ExpectOpenedOrRefusedForItsCount(const QString& path, std::int64_t maxEntries,
                                      int entries, bool refused) {
    try {
        TZipReader reader(path, maxEntries);
        EXPECT_FALSE(refused);
        EXPECT_EQ(reader.Entries().size(), static_cast<std::size_t>(entries));
    } catch (const EZip& e) {
        EXPECT_TRUE(refused) << e.what();
        EXPECT_EQ(e.Failure(), TZipFailure::zfTooManyEntries);
        EXPECT_EQ(QString::fromUtf8(e.what()), TZipReader::DirectoryTooLargeText(maxEntries));
    }
}

class ZipReaderTest : public ::testing::Test {
  protected:
    QString PathOf(const QString& name) const { return fDir.filePath(name); }

    QString Write(const QString& name, const std::vector<TZipFixtureEntry>& entries) const {
        const QString path = PathOf(name);
        test::WriteZip(path, entries);
        return path;
    }

    TZipFailure FailureOpening(const QString& path) const {
        try {
            TZipReader reader(path);
        } catch (const EZip& e) {
            return e.Failure();
        }
        ADD_FAILURE() << "opened " << path.toStdString();
        return TZipFailure::zfDamaged;
    }

    QTemporaryDir fDir;
};

TEST_F(ZipReaderTest, ListsEntriesInOrderAndReadsThemFromFileAndMemory) {
    const QString path = Write("a.zip", {{"xl/workbook.xml", "<workbook/>", true},
                                         {"[Content_Types].xml", "<Types/>", false},
                                         {"docs/Ünicode name.txt", "çəş", true}});
    TZipReader fromFile(path);
    TZipReader fromMemory(test::ReadAll(path));
    for (const TZipReader* reader : {&fromFile, &fromMemory}) {
        ASSERT_EQ(reader->Entries().size(), 3u);
        EXPECT_EQ(reader->Entries()[0].Name, "xl/workbook.xml");
        EXPECT_EQ(reader->Entries()[1].Name, "[Content_Types].xml");
        EXPECT_EQ(reader->Entries()[2].Name, QString("docs/Ünicode name.txt"));
        EXPECT_EQ(reader->Entries()[2].DeclaredSize, QByteArray("çəş").size());
        EXPECT_EQ(reader->Read(reader->IndexOf("xl/workbook.xml"), 100), "<workbook/>");
        EXPECT_EQ(reader->Read(reader->IndexOf("[Content_Types].xml"), 100), "<Types/>");
        EXPECT_EQ(reader->Read(reader->IndexOf("docs/Ünicode name.txt"), 100), QByteArray("çəş"));
        EXPECT_EQ(reader->IndexOf("xl/Workbook.xml"), -1);  // names are exact
    }
}

// The count is taken from the end of the directory (or the ZIP64 record past
// 65,535 entries) before the directory itself is read.
TEST_F(ZipReaderTest, RefusesMoreEntriesThanTheCallerTakes) {
    const struct {
        int Entries;
        std::int64_t MaxEntries;
        bool Refused;
    } cases[] = {{3, -1, false}, {3, 3, false}, {3, 2, true}, {70000, 70000, false}, {70000, 69999, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Entries) + " entries, at most " + std::to_string(c.MaxEntries));
        const QString path = PathOf(QStringLiteral("n%1.zip").arg(c.Entries));
        if (!QFile::exists(path)) {
            std::vector<TZipFixtureEntry> entries;
            for (int i = 0; i < c.Entries; ++i) entries.push_back({QString::number(i), {}, false});
            test::WriteZip(path, entries);
        }
        ExpectOpenedOrRefusedForItsCount(path, c.MaxEntries, c.Entries, c.Refused);
    }
}

// An end record without ZIP64 counts modulo 65,536, so its count says nothing past
// 65,535 entries; nor does the directory's size alone, since long names take room.
// Either way the header past the cap is the last one read.
TEST_F(ZipReaderTest, RefusesADirectoryPastTheCapWhateverItsEndRecordCounts) {
    const struct {
        const char* Name;
        int Entries;
        int NameLength;
        int WrappedBlocks;  // entries past the count, in 65,536s
        std::int64_t MaxEntries;
        bool Refused;
    } cases[] = {
        {"one block past the count", 3, 1, 1, 10000, true},
        {"ten blocks past the count", 3, 1, 10, 10000, true},
        {"long names, entries within the cap", 5, 1000, 0, 10, false},
        {"long names, one entry past the cap", 11, 1000, 0, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TZipFixtureEntry> entries;
        for (int i = 0; i < c.Entries; ++i)
            entries.push_back({QString::number(i).rightJustified(c.NameLength, u'n'), "x", false});
        const QString path = Write(QStringLiteral("%1.zip").arg(c.Name), entries);
        if (c.WrappedBlocks > 0) {
            QByteArray bytes = test::ReadAll(path);
            test::AppendCentralHeaders(bytes, c.WrappedBlocks * test::kWrappedBlock);
            ASSERT_EQ(test::GetLittle(bytes, bytes.size() - 12, 2), static_cast<std::uint32_t>(c.Entries));
            test::WriteAll(path, bytes);
        }
        ExpectOpenedOrRefusedForItsCount(path, c.MaxEntries, c.Entries, c.Refused);
    }
}

// The comment may quote any bytes, an end record among them.
TEST_F(ZipReaderTest, AnEndRecordQuotedInTheCommentLeavesTheCountToTheArchive) {
    const QString path = Write("quoted.zip", {{"a.txt", "a", false}, {"b.txt", "b", false}});
    QByteArray bytes = test::ReadAll(path);
    test::SetArchiveComment(bytes, "made by " + test::QuotedEndRecord() + " and more");
    test::WriteAll(path, bytes);
    TZipReader reader(path, 2);
    ASSERT_EQ(reader.Entries().size(), 2u);
    EXPECT_EQ(reader.Read(reader.IndexOf("b.txt"), 10), "b");
}

TEST_F(ZipReaderTest, CapsTheInflatedBytesExactly) {
    const QByteArray zeros(2 * kMiB, '\0');
    TZipReader reader(Write("zeros.zip", {{"zeros.bin", zeros, true}}));
    EXPECT_EQ(reader.Read(0, 2 * kMiB), zeros);
    try {
        reader.Read(0, 2 * kMiB - 1);
        FAIL() << "read past the cap";
    } catch (const EZip& e) {
        EXPECT_EQ(e.Failure(), TZipFailure::zfTooLarge);
        EXPECT_EQ(e.EntryName(), "zeros.bin");
    }
}

TEST_F(ZipReaderTest, HeadersThatUnderstateTheSizeDoNotLiftTheCap) {
    const QString path = Write("liar.zip", {{"zeros.bin", QByteArray(2 * kMiB, '\0'), true}});
    QByteArray bytes = test::ReadAll(path);
    test::DeclareUncompressedSize(bytes, 10);
    TZipReader reader(bytes);
    ASSERT_EQ(reader.Entries().at(0).DeclaredSize, 10u);
    try {
        const QByteArray data = reader.Read(0, kMiB);
        FAIL() << "read " << data.size() << " bytes of a lying entry";
    } catch (const EZip& e) {
        EXPECT_EQ(e.EntryName(), "zeros.bin");
    }
}

TEST_F(ZipReaderTest, CorruptedEntryDataIsDamaged) {
    const QString path = Write("crc.zip", {{"a.txt", QByteArray(1000, 'a'), false}});
    QByteArray bytes = test::ReadAll(path);
    const qsizetype at = bytes.indexOf(QByteArray(1000, 'a'));
    ASSERT_GE(at, 0);
    bytes[at + 500] = 'b';
    TZipReader reader(bytes);
    try {
        reader.Read(0, kMiB);
        FAIL() << "read an entry that fails its CRC";
    } catch (const EZip& e) {
        EXPECT_EQ(e.Failure(), TZipFailure::zfDamaged);
        EXPECT_EQ(e.EntryName(), "a.txt");
    }
}

TEST_F(ZipReaderTest, TellsNoArchiveFromNoFile) {
    const QString archive = Write("t.zip", {{"a.txt", QByteArray(5000, 'x'), true}});
    QByteArray bytes = test::ReadAll(archive);
    test::WriteAll(PathOf("truncated.zip"), bytes.left(bytes.size() / 2));
    test::WriteAll(PathOf("plain.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not a zip"));

    EXPECT_EQ(FailureOpening(PathOf("truncated.zip")), TZipFailure::zfNotZip);
    EXPECT_EQ(FailureOpening(PathOf("plain.xls")), TZipFailure::zfNotZip);
    EXPECT_EQ(FailureOpening(PathOf("missing.zip")), TZipFailure::zfCannotOpen);
    EXPECT_THROW(TZipReader(QByteArray("PK\x05\x06 short", 10)), EZip);
}

}  // namespace
}  // namespace korvane
