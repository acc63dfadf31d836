/*
 * Builds a small tree in a temporary folder and checks ReadTrustedFile and OpenTrustedFolder on
 * it. A file is read only by an absolute path, within a size limit, through links whether relative
 * or absolute, and only when it is a regular file. A folder writable by others is refused unless
 * it is sticky, and a group-writable file is refused in any folder.
 */
#include "platform/TrustedPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korvane {
namespace {

// A tree of root's (or this user's) own below the sticky temporary folder:
// top/a/b/file.ini, folders 0755, the file 0644.
class TrustedPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fTop.isValid());
        ASSERT_TRUE(QDir().mkpath(Path("a/b")));
        // Modes are set outright, "" being the top folder itself, so the test does not rest on the
        // umask or the temporary folder's own mode.
        for (const char* folder : {"", "a", "a/b"}) Mode(Path(folder), 0755);
        QFile file(Path("a/b/file.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Update]\n");
        file.close();
        Mode(file.fileName(), 0644);
    }
    QString Path(const QString& relative) const { return fTop.filePath(relative); }
    static void Mode(const QString& path, mode_t mode) {
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    }
    static void Link(const QString& target, const QString& link) {
        ASSERT_EQ(
            symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    }
    static bool OpensFolder(const QString& path) {
        const int fd = OpenTrustedFolder(path);
        // The descriptor is closed so that only success is reported.
        if (fd >= 0) close(fd);
        return fd >= 0;
    }

    QTemporaryDir fTop;
};

TEST_F(TrustedPathTest, ReadsTheFileAlongLinksOfOurOwnAndRefusesAnyOtherWay) {
    // The file holds 9 bytes, within the limit of 100 here; the limit of 5 below refuses it.
    EXPECT_EQ(ReadTrustedFile(Path("a/b/file.ini"), 100), QByteArray("[Update]\n"));
    EXPECT_EQ(ReadTrustedFile(Path("a/./b//file.ini"), 100), QByteArray("[Update]\n"));
    Link("../a/b/file.ini", Path("a/relative.ini"));  // ".." from where the link stands
    EXPECT_EQ(ReadTrustedFile(Path("a/relative.ini"), 100), QByteArray("[Update]\n"));
    Link(Path("a"), Path("absolute"));
    EXPECT_EQ(ReadTrustedFile(Path("absolute/b/file.ini"), 100), QByteArray("[Update]\n"));

    // Two links naming each other form a loop that must end in nothing.
    Link("loop2", Path("loop1"));
    Link("loop1", Path("loop2"));
    EXPECT_EQ(ReadTrustedFile(Path("loop1"), 100), std::nullopt);
    EXPECT_EQ(ReadTrustedFile("a/b/file.ini", 100), std::nullopt);      // not from "/"
    EXPECT_EQ(ReadTrustedFile(Path("a/b/file.ini"), 5), std::nullopt);  // too large
    EXPECT_EQ(ReadTrustedFile(Path("a/b"), 100), std::nullopt);         // a folder
    EXPECT_EQ(ReadTrustedFile(Path("a/b/missing.ini"), 100), std::nullopt);
}

TEST_F(TrustedPathTest, AFolderOthersCanWriteIsRefusedUnlessItIsSticky) {
    EXPECT_TRUE(OpensFolder(Path("a/b")));
    EXPECT_TRUE(OpensFolder("/"));
    // A parent writable by all refuses every path through it.
    Mode(Path("a"), 0777);
    EXPECT_FALSE(OpensFolder(Path("a/b")));
    EXPECT_EQ(ReadTrustedFile(Path("a/b/file.ini"), 100), std::nullopt);
    // The sticky bit on the same mode lets the folder pass again.
    Mode(Path("a"), 01777);
    EXPECT_TRUE(OpensFolder(Path("a/b")));
    EXPECT_TRUE(ReadTrustedFile(Path("a/b/file.ini"), 100).has_value());
    // A group-writable file is refused even in an accepted folder.
    Mode(Path("a/b/file.ini"), 0664);
    EXPECT_EQ(ReadTrustedFile(Path("a/b/file.ini"), 100), std::nullopt);
    EXPECT_FALSE(OpensFolder(Path("a/b/file.ini")));  // a file is no folder
}

}  // namespace
}  // namespace korvane
