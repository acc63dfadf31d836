#include "platform/Process.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>

namespace korvane {
namespace {

TEST(CommandLineTest, JoinsAsTheStoredArgumentsAreWritten) {
    EXPECT_EQ(JoinCommandLine({"C:\\My Files\\a.korvane"}), "\"C:\\My Files\\a.korvane\"");
    EXPECT_EQ(JoinCommandLine({"a.korvane", "b.korvane"}), "a.korvane b.korvane");
    EXPECT_EQ(JoinCommandLine({}), "");
}

TEST(CommandLineTest, EveryArgumentComesBackExactly) {
    const QList<QStringList> rows = {
        {"plain"},
        {"/home/me/My Files/a.korvane", "second"},
        {"say \"hi\""},
        {"\"", "\"\"", "a\"b", "\"start", "end\""},
        {"", "x", ""},
        {"tab\there", "  two  blanks  "},
        {"ünï cødé", "русский"},
    };
    for (const QStringList& args : rows) {
        const QString line = JoinCommandLine(args);
        EXPECT_EQ(SplitCommandLine(line), args) << line.toStdString();
    }
}

TEST(CommandLineTest, SplitsLikeQtsSplitCommandWhereThatKeepsEveryArgument) {
    for (const QString line : {"a b  c", "\"a b\" c", "x\"\"\"y", "\"one \"\"\"quoted\"\"\" arg\""})
        EXPECT_EQ(SplitCommandLine(line), QProcess::splitCommand(line)) << line.toStdString();
}

// Waits a bounded time for a file that a started program writes.
QByteArray ReadWhenWritten(const QString& path) {
    for (int i = 0; i < 100; ++i) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            if (content.endsWith("END\n")) return content;
        }
        QThread::msleep(50);
    }
    return {};
}

const char* kRecorder =
    "printf '%s|' \"$@\" > out.txt; pwd >> out.txt; id -u >> out.txt; echo END >> out.txt";

TEST(ProcessTest, StartsDetachedWithItsArgumentsInItsFolder) {
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    ASSERT_EQ(
        launcher.StartDetached("/bin/sh", {"-c", kRecorder, "sh", "one", "two words"}, dir.path()),
        0);
    const QByteArray out = ReadWhenWritten(dir.filePath("out.txt"));
    EXPECT_EQ(out, "one|two words|" + QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()) +
                       "\n" + QByteArray::number(geteuid()) + "\nEND\n");
}

TEST(ProcessTest, AFailedStartGivesTheSystemErrorCode) {
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    EXPECT_EQ(launcher.StartDetached(dir.filePath("missing"), {}, dir.path()), ENOENT);
    EXPECT_EQ(launcher.StartDetached("/bin/sh", {}, dir.filePath("no-folder")), ENOENT);
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(launcher.StartDetached(dir.filePath("plain"), {}, dir.path()), EACCES);
}

TEST(ProcessTest, StartsDirectlyWhenTheTargetFolderIsWritable) {
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    const QString script = dir.filePath("run.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n") + kRecorder + "\n");
    file.close();
    ASSERT_EQ(chmod(QFile::encodeName(script).constData(), 0755), 0);
    ASSERT_TRUE(launcher.StartElevated(script, {"arg"}, dir.path()));
    EXPECT_TRUE(ReadWhenWritten(dir.filePath("out.txt")).startsWith("arg|"));
}

// PATH holding only a folder of ours for one test.
class PkexecPathTest : public ::testing::Test {
  protected:
    void SetUp() override { fOldPath = qgetenv("PATH"); }
    void TearDown() override { qputenv("PATH", fOldPath); }
    QByteArray fOldPath;
};

TEST_F(PkexecPathTest, AFolderWeCannotWriteGoesThroughPkexecOrNowhere) {
    QTemporaryDir dir;
    const QString unwritable = dir.filePath("not-there");  // not writable for anyone
    TSystemProcessLauncher launcher;
    qputenv("PATH", QFile::encodeName(dir.path()));
    EXPECT_FALSE(launcher.StartElevated("/bin/true", {}, unwritable));

    QFile pkexec(dir.filePath("pkexec"));
    ASSERT_TRUE(pkexec.open(QIODevice::WriteOnly));
    pkexec.write(QByteArray("#!/bin/sh\nprintf '%s|' \"$@\" > '") + QFile::encodeName(dir.path()) +
                 "/pkexec.txt'\necho END >> '" + QFile::encodeName(dir.path()) + "/pkexec.txt'\n");
    pkexec.close();
    ASSERT_EQ(chmod(QFile::encodeName(pkexec.fileName()).constData(), 0755), 0);
    const QString updater = dir.filePath("KorvaneUpdater");
    ASSERT_TRUE(launcher.StartElevated(updater, {"a b"}, unwritable));
    EXPECT_EQ(ReadWhenWritten(dir.filePath("pkexec.txt")),
              QFile::encodeName(updater) + "|a b|END\n");
}

// Sets PKEXEC_UID for one test, as pkexec leaves it for the program it starts.
class InvokingUserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root, as under pkexec";
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody";
        fUid = nobody->pw_uid;
        fHome = QFile::decodeName(nobody->pw_dir);
        qputenv("PKEXEC_UID", QByteArray::number(fUid));
        fOldConfig = qgetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        qunsetenv("PKEXEC_UID");
        if (fOldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", fOldConfig);
    }
    uid_t fUid = 0;
    QString fHome;
    QByteArray fOldConfig;
};

TEST_F(InvokingUserTest, FindsTheInvokingUsersSettingsFolder) {
    ASSERT_EQ(InvokingUserId(), fUid);
    AdoptInvokingUserEnvironment();
    EXPECT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME"), fHome + "/.config");
}

TEST_F(InvokingUserTest, StartedProgramsRunAsTheInvokingUser) {
    QTemporaryDir dir;
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    TSystemProcessLauncher launcher;
    ASSERT_EQ(launcher.StartDetached("/bin/sh", {"-c", kRecorder, "sh"}, dir.path()), 0);
    const QByteArray out = ReadWhenWritten(dir.filePath("out.txt"));
    EXPECT_TRUE(out.endsWith("\n" + QByteArray::number(fUid) + "\nEND\n")) << out.toStdString();
}

TEST(InvokingUserIdTest, NothingWithoutPkexec) {
    qunsetenv("PKEXEC_UID");
    EXPECT_EQ(InvokingUserId(), std::nullopt);
}

}  // namespace
}  // namespace korvane
