/*
 * Tests TZipReader on archives that the test builder writes into a temporary folder, opened either
 * from a path or from the bytes in memory. The fixture owns that folder. Write builds an archive
 * in it and returns the path, and FailureOpening gives the failure category of an open that is
 * refused. The cases cover the listing order and exact names, and the entry cap, which is checked
 * from the end record before the directory is walked. They also cover read caps that hold whatever
 * sizes the headers declare, CRC damage, telling a non-archive from a missing file, archives
 * written by Python's zipfile, and names in the old code page.
 */
#include "platform/Zip.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "tests/platform/QStringPrinter.h"
#include "tests/platform/ZipBuilder.h"

namespace korvane {
namespace {

using test::TZipFixtureEntry;

// Used both as an entry size (2 MiB of zeros) and as a read cap well above the small entries.
constexpr std::int64_t kMiB = 1024 * 1024;

// The archive opens with all its entries when refused is false; otherwise it is
// refused as holding more than the cap.
void ExpectOpenedOrRefusedForItsCount(const QString& path, std::int64_t maxEntries,
                                      int entries, bool refused) {
    // The constructor applies the cap, so exactly one branch runs: reaching 199 means it opened,
    // and the catch means it threw while opening.
    try {
        // A negative cap, as in the {3, -1} case below, refuses nothing.
        TZipReader reader(path, maxEntries);
        EXPECT_FALSE(refused);
        EXPECT_EQ(reader.Entries().size(), static_cast<std::size_t>(entries));
    } catch (const EZip& e) {
        EXPECT_TRUE(refused) << e.what();
        EXPECT_EQ(e.Failure(), TZipFailure::zfTooManyEntries);
        // The message must equal the text built for the same cap, so the words a user sees and the
        // ones DirectoryTooLargeText builds cannot drift apart.
        EXPECT_EQ(QString::fromUtf8(e.what()), TZipReader::DirectoryTooLargeText(maxEntries));
    }
}

// Each test gets a fresh QTemporaryDir, removed when the fixture is destroyed, so archive names
// only need to be unique within one test.
class ZipReaderTest : public ::testing::Test {
  protected:
    QString PathOf(const QString& name) const { return fDir.filePath(name); }

    QString Write(const QString& name, const std::vector<TZipFixtureEntry>& entries) const {
        const QString path = PathOf(name);
        test::WriteZip(path, entries);
        return path;
    }

    // If the archive opens, the test is failed through ADD_FAILURE, and zfDamaged is returned only
    // so the caller still has a value to compare.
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

// One archive is checked through both sources with identical assertions. The order of the entries
// follows the order in which they were written, not the names: "[Content_Types].xml" stays second.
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
        // DeclaredSize counts UTF-8 bytes, not characters: "çəş" is 3 characters of 2 bytes each,
        // so 6.
        EXPECT_EQ(reader->Entries()[2].DeclaredSize, QByteArray("çəş").size());
        // The second argument of Read is the cap on inflated bytes, and 100 is above every entry
        // here.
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
        // The file is named by its entry count, so both 70,000 rows share n70000.zip and the large
        // archive is written only once.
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
        // The appended headers come in whole multiples of test::kWrappedBlock, so a 16-bit count
        // in the end record still reads as Entries.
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
        // rightJustified pads on the left with 'n', so with NameLength 1000 the entry "7" becomes
        // 999 'n' characters followed by "7". That gives 11 entries about 11,000 bytes of names.
        for (int i = 0; i < c.Entries; ++i)
            entries.push_back({QString::number(i).rightJustified(c.NameLength, u'n'), "x", false});
        const QString path = Write(QStringLiteral("%1.zip").arg(c.Name), entries);
        if (c.WrappedBlocks > 0) {
            QByteArray bytes = test::ReadAll(path);
            test::AppendCentralHeaders(bytes, c.WrappedBlocks * test::kWrappedBlock);
            // The end record is 22 bytes when there is no comment, and its total-entries field
            // sits 10 bytes in, which is size - 12. This checks that the appended headers left the
            // stated count at Entries, for example 3.
            ASSERT_EQ(test::GetLittle(bytes, bytes.size() - 12, 2), static_cast<std::uint32_t>(c.Entries));
            test::WriteAll(path, bytes);
        }
        ExpectOpenedOrRefusedForItsCount(path, c.MaxEntries, c.Entries, c.Refused);
    }
}

// The comment may quote any bytes, an end record among them.
TEST_F(ZipReaderTest, AnEndRecordQuotedInTheCommentLeavesTheCountToTheArchive) {
    // Two entries with cap 2: the archive opens only if the reader takes the real end record and
    // not the one quoted in the comment.
    const QString path = Write("quoted.zip", {{"a.txt", "a", false}, {"b.txt", "b", false}});
    QByteArray bytes = test::ReadAll(path);
    test::SetArchiveComment(bytes, "made by " + test::QuotedEndRecord() + " and more");
    test::WriteAll(path, bytes);
    TZipReader reader(path, 2);
    ASSERT_EQ(reader.Entries().size(), 2u);
    EXPECT_EQ(reader.Read(reader.IndexOf("b.txt"), 10), "b");
}

// The cap is inclusive: a cap of exactly 2 MiB returns the whole entry, and 2 MiB - 1 throws
// zfTooLarge naming the entry.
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

// The local and central headers claim 10 bytes while the deflated data still holds 2 MiB. The
// reader reports the claim but must still stop at the 1 MiB cap and throw.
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
    // The entry is stored uncompressed, which is why its 1000 'a' bytes can be found in the raw
    // archive just below. Changing byte 500 keeps the length the same, so only the CRC check can
    // catch it.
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
    // Half of an archive loses its end record, which lies at the end of the file, so it counts as
    // no archive rather than as damage.
    test::WriteAll(PathOf("truncated.zip"), bytes.left(bytes.size() / 2));
    test::WriteAll(PathOf("plain.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not a zip"));

    EXPECT_EQ(FailureOpening(PathOf("truncated.zip")), TZipFailure::zfNotZip);
    EXPECT_EQ(FailureOpening(PathOf("plain.xls")), TZipFailure::zfNotZip);
    EXPECT_EQ(FailureOpening(PathOf("missing.zip")), TZipFailure::zfCannotOpen);
    // Ten bytes that begin with the end-record signature but are shorter than the 22-byte record
    // must still throw rather than be read past.
    EXPECT_THROW(TZipReader(QByteArray("PK\x05\x06 short", 10)), EZip);
}

// Archives of another writer: a ZIP64 local header whatever the size, and entries
// streamed with their sizes and CRC in data descriptors after the data.
TEST_F(ZipReaderTest, ReadsArchivesOfAnotherWriter) {
    // The first archive forces a ZIP64 local header on a small entry. The second is written to a
    // non-seekable stream, so zipfile must put the sizes and CRC in data descriptors after the
    // data.
    const QString script = QStringLiteral(
        "import io,sys,zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    with z.open('a.txt', 'w', force_zip64=True) as f: f.write(b'a' * 5000)\n"
        "    z.writestr('d\u00fcr/b.txt', b'bee', zipfile.ZIP_STORED)\n"
        "class Stream(io.RawIOBase):\n"
        "    def __init__(self): self.data = bytearray()\n"
        "    def writable(self): return True\n"
        "    def write(self, b): self.data += b; return len(b)\n"
        "s = Stream()\n"
        "with zipfile.ZipFile(s, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    with z.open('a.txt', 'w') as f: f.write(b'a' * 5000)\n"
        "    with z.open('d\u00fcr/b.txt', 'w') as f: f.write(b'bee')\n"
        "open(sys.argv[2], 'wb').write(s.data)\n");
    const QString zip64 = PathOf("zip64.zip");
    const QString streamed = PathOf("streamed.zip");
    // This depends on /usr/bin/python3 being present. A non-zero exit stops the test before
    // anything is read.
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", {"-c", script, zip64, streamed}), 0);
    // Finding the data-descriptor signature shows that the streamed archive really took the
    // descriptor path.
    ASSERT_NE(test::ReadAll(streamed).indexOf("PK\x07\x08"), -1);  // the descriptors
    for (const QString& path : {zip64, streamed}) {
        SCOPED_TRACE(path.toStdString());
        // A cap of 2 equals the entry count, so it also checks that neither writer's records
        // inflate the count.
        TZipReader reader(path, 2);
        ASSERT_EQ(reader.Entries().size(), 2u);
        EXPECT_EQ(reader.Read(reader.IndexOf("a.txt"), 10000), QByteArray(5000, 'a'));
        EXPECT_EQ(reader.Read(reader.IndexOf(QStringLiteral("d\u00fcr/b.txt")), 10), "bee");
    }
}

// Names without the UTF-8 flag that are no UTF-8 are code page 437.
TEST_F(ZipReaderTest, ReadsNamesOfTheOldCodePage) {
    QByteArray bytes = test::ZipBytes({{"n\xC3\xBC.txt", "x", false}});
    // The name's UTF-8 bytes become the old code page's for "\u00e9": 0x82, and its flag goes.
    for (qsizetype at = bytes.indexOf("n\xC3\xBC"); at >= 0; at = bytes.indexOf("n\xC3\xBC", at + 1))
        bytes.replace(at, 3, QByteArray("n\x82\x82", 3));
    // The general-purpose flags sit 6 bytes into a local header and 8 bytes into a central header.
    // Writing 0 clears the UTF-8 flag, so the reader must fall back to the old code page.
    for (const char* header : {"PK\x03\x04", "PK\x01\x02"}) {
        const qsizetype at = bytes.indexOf(header);
        test::PutLittle16(bytes, at + (header[2] == '\x03' ? 6 : 8), 0);
    }
    TZipReader reader(bytes);
    ASSERT_EQ(reader.Entries().size(), 1u);
    EXPECT_EQ(reader.Entries()[0].Name, QStringLiteral("n\u00e9\u00e9.txt"));
    EXPECT_EQ(reader.Read(0, 10), "x");
}

}  // namespace
}  // namespace korvane
