/*
 * Tests reading a version record out of a file's bytes. FileVersionRecordBytes builds a record,
 * ReadFileVersion scans a file for the first valid one, and OwnFileVersion and AppVersionText use
 * this executable's own record. That record is present because this test includes
 * EmbedFileVersion.h.
 */
#include "platform/FileVersion.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/EmbedFileVersion.h"

namespace korvane {
namespace {

class FileVersionTest : public ::testing::Test {
  protected:
    QString WriteFile(const QByteArray& bytes) {
        // The counter gives each file in a test its own name, so no file overwrites another; fDir
        // is removed with the fixture.
        const QString path = fDir.filePath(QStringLiteral("file%1.bin").arg(fCount++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir fDir;
    int fCount = 0;
};

TEST_F(FileVersionTest, FindsARecordAtAnOddOffset) {
    const TFileVersion version{2, 5, 3, 1234};
    // 1001 filler bytes put the record at an odd offset, so the reader must scan byte by byte
    // rather than at aligned positions.
    const QByteArray bytes =
        QByteArray(1001, '\x7f') + FileVersionRecordBytes(version) + QByteArray(33, '\0');
    EXPECT_EQ(ReadFileVersion(WriteFile(bytes)), version);
}

TEST_F(FileVersionTest, FileWithoutARecordOrMissingHasNone) {
    EXPECT_EQ(ReadFileVersion(WriteFile(QByteArray(4096, 'K'))), std::nullopt);
    EXPECT_EQ(ReadFileVersion(WriteFile(QByteArray())), std::nullopt);
    EXPECT_EQ(ReadFileVersion(fDir.filePath("missing")), std::nullopt);
}

TEST_F(FileVersionTest, DamagedOrCutRecordIsSkippedForALaterGoodOne) {
    QByteArray damaged = FileVersionRecordBytes({9, 9, 9, 9});
    // Changing byte 10 makes the record fail its check; the reader must move past it and find the
    // good record two bytes later.
    damaged[10] = '\x01';  // a number no longer matches the check
    const QByteArray good = FileVersionRecordBytes({1, 2, 0, 0});
    EXPECT_EQ(ReadFileVersion(WriteFile(damaged + "xx" + good)), (TFileVersion{1, 2, 0, 0}));
    // A record one byte short of kFileVersionRecordSize is not read as a version.
    EXPECT_EQ(ReadFileVersion(WriteFile(good.left(kFileVersionRecordSize - 1))), std::nullopt);
}

TEST_F(FileVersionTest, OwnExecutableCarriesTheProjectVersion) {
    const TFileVersion project{KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH,
                               KORVANE_VERSION_TWEAK};
    EXPECT_EQ(ReadFileVersion(QStringLiteral("/proc/self/exe")), project);
    EXPECT_EQ(OwnFileVersion(), project);
    EXPECT_EQ(AppVersionText(),
              QStringLiteral("%1.%2").arg(KORVANE_VERSION_MAJOR).arg(KORVANE_VERSION_MINOR));
}

TEST_F(FileVersionTest, ProjectVersionIsOnePointZero) {
    EXPECT_EQ(AppVersionText(), "1.0");
}

}  // namespace
}  // namespace korvane
