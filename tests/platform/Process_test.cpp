#include "platform/Process.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cerrno>

#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    file.write(QByteArray("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n") + kRecorder + "\nprintf '" +
               QByteArray(kStartedAnnouncement).trimmed() + "\\n'\n");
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

// An executable shell script in dir.
QString WriteScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    EXPECT_EQ(chmod(QFile::encodeName(path).constData(), 0755), 0);
    return path;
}

// A stand-in updater that records its arguments, then says that it runs and stays a while.
QString AnnouncingProgram(const QTemporaryDir& dir) {
    return WriteScript(dir, "KorvaneUpdater",
                       "printf '%s|' \"$@\" > '" + QFile::encodeName(dir.path()) +
                           "/updater.txt'; echo END >> '" + QFile::encodeName(dir.path()) +
                           "/updater.txt'; printf '" + QByteArray(kStartedAnnouncement).trimmed() +
                           "\\n'; sleep 1");
}

TEST_F(PkexecPathTest, AFolderWeCannotWriteGoesThroughPkexecOrNowhere) {
    QTemporaryDir dir;
    const QString unwritable = dir.filePath("not-there");  // not writable for anyone
    TSystemProcessLauncher launcher;
    qputenv("PATH", QFile::encodeName(dir.path()));
    EXPECT_FALSE(launcher.StartElevated("/bin/true", {}, unwritable));

    // A granted elevation: pkexec becomes the program.
    WriteScript(
        dir, "pkexec",
        "printf '%s|' \"$@\" > '" + QFile::encodeName(dir.path()) + "/pkexec.txt'; exec \"$@\"");
    const QString updater = AnnouncingProgram(dir);
    ASSERT_TRUE(launcher.StartElevated(updater, {"a b"}, unwritable));
    EXPECT_EQ(FileBytes(dir.filePath("pkexec.txt")), QFile::encodeName(updater) + "|a b|");
    EXPECT_EQ(ReadWhenWritten(dir.filePath("updater.txt")), "a b|END\n");
}

// The start counts only once the program said that it runs: pkexec refusing the
// elevation (126: the prompt dismissed, 127: not authorised) or a program that ends
// or hangs without a word is no start.
TEST_F(PkexecPathTest, ARefusedElevationOrASilentProgramIsNoStart) {
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    launcher.StartWaitMs = 500;
    launcher.CanWrite = [](const QString&) { return false; };
    qputenv("PATH", QFile::encodeName(dir.path()));
    const QString announcing = AnnouncingProgram(dir);
    const QString silent = WriteScript(dir, "silent", "exit 0");
    const QString hanging = WriteScript(dir, "hanging", "sleep 5");
    const struct {
        const char* Name;
        QByteArray Pkexec;
        QString Program;
        bool Started;
    } cases[] = {
        {"prompt dismissed", "exit 126", announcing, false},
        {"not authorised", "exit 127", announcing, false},
        {"granted, ends silently", "exec \"$@\"", silent, false},
        {"granted, hangs silently", "exec \"$@\"", hanging, false},
        {"granted, announces", "exec \"$@\"", announcing, true},
    };
    for (const auto& c : cases) {
        WriteScript(dir, "pkexec", c.Pkexec);
        EXPECT_EQ(launcher.StartElevated(c.Program, {}, dir.path()), c.Started) << c.Name;
    }
}

// Whether a process of ours has gone entirely: ended and reaped, no zombie left.
bool GoneWithin(const QByteArray& pid, int ms) {
    return QTest::qWaitFor([&] { return !QFileInfo::exists("/proc/" + pid.trimmed()); }, ms);
}

// pkexec asks polkit about its parent and, as Debian's does, refuses when that is init
// ("Refusing to render service to dead parents."); this one refuses any parent but
// the starter. Both it and the program it becomes are reaped once they end.
TEST_F(PkexecPathTest, PkexecIsTheStartersOwnChildAndIsReaped) {
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    launcher.CanWrite = [](const QString&) { return false; };
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + fOldPath);
    const QByteArray folder = QFile::encodeName(dir.path());
    WriteScript(dir, "pkexec",
                "echo $$ > '" + folder + "/pkexec.pid'\n"
                "if [ \"$PPID\" = 1 ] || [ \"$PPID\" != " + QByteArray::number(getpid()) +
                    " ]; then\n"
                "  echo 'Refusing to render service to dead parents.' >&2; exit 127\nfi\n"
                "exec \"$@\"");
    const QString updater = AnnouncingProgram(dir);
    ASSERT_TRUE(launcher.StartElevated(updater, {}, dir.path()));
    EXPECT_EQ(ReadWhenWritten(dir.filePath("updater.txt")), "|END\n");
    EXPECT_TRUE(GoneWithin(FileBytes(dir.filePath("pkexec.pid")), 10000));

    WriteScript(dir, "pkexec", "echo $$ > '" + folder + "/pkexec.pid'; exit 126");
    EXPECT_FALSE(launcher.StartElevated(updater, {}, dir.path()));
    EXPECT_TRUE(GoneWithin(FileBytes(dir.filePath("pkexec.pid")), 10000));
}

// Counts its paintings.
class TPaintCounter : public QWidget {
  public:
    int Paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

// The elevation prompt may stay up for a minute: the starter's windows paint meanwhile.
TEST_F(PkexecPathTest, TheStartersWindowsPaintWhileItWaitsForTheProgram) {
    test::WidgetApp();
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    launcher.CanWrite = [](const QString&) { return false; };
    launcher.StartWaitMs = 20000;
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + fOldPath);
    WriteScript(dir, "pkexec", "exec \"$@\"");
    const QString gate = dir.filePath("gate");
    // The program announces itself only once the window has painted during the wait.
    const QString program = WriteScript(dir, "KorvaneUpdater",
                                        "while [ ! -e '" + QFile::encodeName(gate) +
                                            "' ]; do sleep 0.02; done; printf '" +
                                            QByteArray(kStartedAnnouncement).trimmed() + "\\n'");
    TPaintCounter window;
    window.resize(80, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    int paintsBefore = -1;
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &window, [&] {
        if (paintsBefore < 0) paintsBefore = window.Paints;
        if (window.Paints > paintsBefore) QFile(gate).open(QIODevice::WriteOnly);
        window.update();
    });
    repaint.start(20);
    EXPECT_TRUE(launcher.StartElevated(program, {}, dir.path()));
    EXPECT_GT(window.Paints, paintsBefore);
    EXPECT_TRUE(QFileInfo::exists(gate));
}

TEST(AnnounceStartedTest, TellsTheStarterOnceAndThenWritesNothingMoreToIt) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        AnnounceStarted();
        const ssize_t later = write(STDOUT_FILENO, "later\n", 6);
        _exit(later == 6 ? 0 : 1);
    }
    close(fds[1]);
    QByteArray received;
    char buffer[64];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(received, kStartedAnnouncement);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

// All a root process takes of the invoking user comes from the password database:
// the environment it found stays exactly as it was.
TEST_F(InvokingUserTest, TheInvokingUserComesFromThePasswordEntryAndTheEnvironmentStays) {
    const QStringList before = QProcess::systemEnvironment();
    const std::optional<TUserAccount> user = TSystemProcessLauncher().InvokingUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->Uid, fUid);
    EXPECT_EQ(user->Home, fHome);
    EXPECT_EQ(user->ConfigFolder(), fHome + "/.config");
    EXPECT_FALSE(user->Groups.empty());
    EXPECT_EQ(QProcess::systemEnvironment(), before);
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
}

TEST_F(InvokingUserTest, StartedProgramsRunAsTheInvokingUser) {
    QTemporaryDir dir;
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    TSystemProcessLauncher launcher;
    ASSERT_EQ(launcher.StartDetached("/bin/sh", {"-c", kRecorder, "sh"}, dir.path()), 0);
    const QByteArray out = ReadWhenWritten(dir.filePath("out.txt"));
    EXPECT_TRUE(out.endsWith("\n" + QByteArray::number(fUid) + "\nEND\n")) << out.toStdString();
}

TEST_F(InvokingUserTest, RunsElevatedForTheInvokingUser) {
    EXPECT_EQ(TSystemProcessLauncher::ProcessPrivilege(), TPrivilege::prElevatedForUser);
}

// Root for a user the password database does not know: no program starts at all,
// rather than one running as root.
TEST_F(InvokingUserTest, AnUnresolvableInvokingUserStartsNoProgram) {
    uid_t unknown = 54321;
    while (getpwuid(unknown)) ++unknown;
    qputenv("PKEXEC_UID", QByteArray::number(unknown));
    ASSERT_EQ(TSystemProcessLauncher::ProcessPrivilege(), TPrivilege::prElevatedForUser);
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    EXPECT_FALSE(launcher.InvokingUser().has_value());
    EXPECT_EQ(launcher.StartDetached("/bin/sh", {"-c", kRecorder, "sh"}, dir.path()), EPERM);
    const QString script = WriteScript(dir, "announcing", QByteArray(kRecorder) + "; printf '" +
                                                              QByteArray(kStartedAnnouncement).trimmed() + "\\n'");
    EXPECT_FALSE(launcher.StartElevated(script, {}, dir.path()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.txt")));  // nothing was forked
}

TEST(InvokingUserIdTest, NothingWithoutPkexec) {
    qunsetenv("PKEXEC_UID");
    EXPECT_EQ(InvokingUserId(), std::nullopt);
}

// Root by sudo, for a user we cannot drop back to: elevated, the user unknown;
// root in its own session: a plain user.
TEST(PrivilegeTest, RootWithoutAnInvokingUserIsElevatedOnlyUnderSudo) {
    if (geteuid() != 0 || getuid() != 0) GTEST_SKIP() << "needs root";
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_UID");
    EXPECT_EQ(TSystemProcessLauncher::ProcessPrivilege(), TPrivilege::prUser);
    qputenv("SUDO_UID", "1000");
    EXPECT_EQ(TSystemProcessLauncher::ProcessPrivilege(), TPrivilege::prElevated);
    qunsetenv("SUDO_UID");
}

}  // namespace
}  // namespace korvane
