/*
 * Tests a named lock kept in a lock file, as seen through Held, AlreadyExisted and Exists, across
 * exclusive and shared modes and across processes. They also check where LockFilePath puts the
 * file, how FileIdentity treats links to one file, and which folder is used when XDG_RUNTIME_DIR
 * is unset. The fixture points XDG_RUNTIME_DIR at a fresh temporary folder before each test and
 * puts the old value back afterwards. The two plain TESTs set up and restore their own
 * environment.
 */
#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/platform/LockHolderProcess.h"

namespace korvane {
namespace {

using test::ChildHolder;

// Every test gets its own runtime folder, so no lock of a real session is touched.
class NamedMutexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fRuntime.isValid());
        // The old value is saved before it is overwritten so that TearDown can restore it.
        fOldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", fRuntime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", fOldRuntime); }

    // Each test gets a new QTemporaryDir, which removes its lock files when the fixture is
    // destroyed.
    QTemporaryDir fRuntime;
    QByteArray fOldRuntime;
};

TEST_F(NamedMutexTest, ExclusiveNameRefusesASecondHolderInThisProcessUntilReleased) {
    const QString name = QStringLiteral("Local\\Korvane_File_abc");
    {
        NamedMutex first(name, NamedMutex::TMode::mmExclusive);
        EXPECT_TRUE(first.Held());
        EXPECT_FALSE(first.AlreadyExisted());
        // A second holder in the same process is refused, so the exclusive lock belongs to each
        // holder and not to the process.
        NamedMutex second(name, NamedMutex::TMode::mmExclusive);
        EXPECT_FALSE(second.Held());
        EXPECT_TRUE(second.AlreadyExisted());
        EXPECT_TRUE(NamedMutex::Exists(name));
    }
    // Leaving the scope destroys both holders, and that releases the name.
    EXPECT_FALSE(NamedMutex::Exists(name));
    NamedMutex again(name, NamedMutex::TMode::mmExclusive);
    EXPECT_TRUE(again.Held());
    // Exists gave false while this file was still on disk, so Exists asks whether the lock is held
    // and not whether the file exists.
    EXPECT_TRUE(QFileInfo::exists(NamedMutex::LockFilePath(name)));  // never unlinked
}

TEST_F(NamedMutexTest, SharedHoldersBothGoOnAndTheSecondSeesTheFirst) {
    const QString name = QStringLiteral("Local\\Korvane_MainInstance");
    EXPECT_FALSE(NamedMutex::Exists(name));
    NamedMutex first(name, NamedMutex::TMode::mmShared);
    // Shared holders do not refuse each other, but the second one still sees AlreadyExisted.
    NamedMutex second(name, NamedMutex::TMode::mmShared);
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(first.AlreadyExisted());
    EXPECT_TRUE(second.Held());
    EXPECT_TRUE(second.AlreadyExisted());
    EXPECT_TRUE(NamedMutex::Exists(name));
}

TEST_F(NamedMutexTest, AnotherProcessHoldsTheNameUntilItEnds) {
    const QString name = QStringLiteral("Korvane_File_0123");
    // The child takes the lock and reports over a pipe whether it got it; Held here returns that
    // answer.
    ChildHolder child(name, NamedMutex::TMode::mmExclusive);
    ASSERT_TRUE(child.Held());
    EXPECT_TRUE(NamedMutex::Exists(name));
    {
        NamedMutex refused(name, NamedMutex::TMode::mmExclusive);
        EXPECT_FALSE(refused.Held());
        EXPECT_TRUE(refused.AlreadyExisted());
    }
    // End closes the release pipe and waits for the child, so the child has exited and dropped the
    // lock before Exists is checked.
    child.End();
    EXPECT_FALSE(NamedMutex::Exists(name));
    NamedMutex taken(name, NamedMutex::TMode::mmExclusive);
    EXPECT_TRUE(taken.Held());
}

TEST(NamedMutexFileIdentity, EveryHardLinkOfAFileHasItsIdentityAndNoOtherFileHas) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.korvane");
    const QString other = dir.filePath("b.korvane");
    for (const QString& path : {file, other}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString hardLink = dir.filePath("hard.korvane");
    const QString symLink = dir.filePath("sym.korvane");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()), 0);
    ASSERT_TRUE(QFile::link(file, symLink));
    const QString identity = NamedMutex::FileIdentity(file);
    EXPECT_FALSE(identity.isEmpty());
    EXPECT_EQ(NamedMutex::FileIdentity(hardLink), identity);
    // A symbolic link resolves to the file it points to, so it gets the same identity as a hard
    // link.
    EXPECT_EQ(NamedMutex::FileIdentity(symLink), identity);
    EXPECT_NE(NamedMutex::FileIdentity(other), identity);
    // A missing file and an empty path both give an empty identity and not an error.
    EXPECT_EQ(NamedMutex::FileIdentity(dir.filePath("missing.korvane")), "");
    EXPECT_EQ(NamedMutex::FileIdentity(""), "");
    // It stands in a lock's name as it is.
    EXPECT_EQ(QFileInfo(NamedMutex::LockFilePath("Korvane_FileId_" + identity)).fileName(),
              "Korvane_FileId_" + identity + ".lock");
}

TEST_F(NamedMutexTest, LockFileLiesInTheRuntimeFolderWithoutTheLocalPrefix) {
    EXPECT_EQ(NamedMutex::LockFilePath(QStringLiteral("Local\\Korvane_MainInstance")),
              fRuntime.path() + "/Korvane_MainInstance.lock");
    // A name never reaches another folder.
    EXPECT_EQ(NamedMutex::LockFilePath(QStringLiteral("../x/y")),
              fRuntime.path() + "/_.._x_y.lock");
}

TEST_F(NamedMutexTest, WithoutRuntimeFolderUsesAPrivateFolderThatMustBeOurs) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // With XDG_RUNTIME_DIR unset, the lock folder is TMPDIR/korvane-locks-<uid>.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    const QString folder = tmp.path() + QStringLiteral("/korvane-locks-%1").arg(::getuid());
    {
        NamedMutex held(QStringLiteral("Korvane_MainInstance"), NamedMutex::TMode::mmShared);
        EXPECT_TRUE(held.Held());
        struct stat st {};
        ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &st), 0);
        // The folder is created with only the owner's read, write and search bits.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // Opened up to others, the folder is no longer trusted: no lock, no file in it.
    ::chmod(folder.toLocal8Bit().constData(), 0777);
    NamedMutex refused(QStringLiteral("Korvane_File_x"), NamedMutex::TMode::mmExclusive);
    EXPECT_FALSE(refused.Held());
    EXPECT_FALSE(QFileInfo::exists(folder + "/Korvane_File_x.lock"));
    ::chmod(folder.toLocal8Bit().constData(), 0700);
    qputenv("TMPDIR", oldTmp);
}

// Only the user's own process waits for the main program, so a lock is looked for
// in our own folder alone: whatever PKEXEC_UID names, another user's lock folder is
// never looked into.
TEST(NamedMutexOwnLocksTest, OnlyOurOwnLocksCountWhateverPkexecLeft) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // This test does not use the fixture, so it saves and clears XDG_RUNTIME_DIR itself.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    qunsetenv("XDG_RUNTIME_DIR");
    constexpr uid_t kUser = 64999;
    qputenv("PKEXEC_UID", QByteArray::number(kUser));
    const QString name = QStringLiteral("Local\\Korvane_MainInstance");
    const QString theirs = tmp.path() + QStringLiteral("/korvane-locks-%1").arg(kUser);
    // Another user's folder is built with a shared flock on a lock file of the same name, so any
    // lookup in that folder would find a held lock.
    ASSERT_EQ(::mkdir(QFile::encodeName(theirs).constData(), 0700), 0);
    const int fd = ::open(QFile::encodeName(theirs + "/Korvane_MainInstance.lock").constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    // That lock is not seen, so PKEXEC_UID does not change which folder Exists looks in.
    EXPECT_FALSE(NamedMutex::Exists(name));
    {
        const NamedMutex ours(name, NamedMutex::TMode::mmShared);
        ASSERT_TRUE(ours.Held());
        EXPECT_TRUE(NamedMutex::Exists(name));
        // The lock that is really taken lies under the folder of the test's own uid.
        EXPECT_TRUE(ours.LockFilePath(name).startsWith(
            tmp.path() + QStringLiteral("/korvane-locks-%1/").arg(::getuid())));
    }
    EXPECT_FALSE(NamedMutex::Exists(name));
    ::close(fd);
    qunsetenv("PKEXEC_UID");
    qputenv("TMPDIR", oldTmp);
    // The runtime variable is set again only if it had a value before; otherwise it stays unset.
    if (!oldRuntime.isEmpty()) qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

}  // namespace
}  // namespace korvane
