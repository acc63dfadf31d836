#include "platform/Process.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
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

TEST(ProcessTest, AnAnnouncedStartRunsTheProgramAsWeAreAndWaitsForItsWord) {
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    const QString script = dir.filePath("run.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n") + kRecorder + "\nprintf '" +
               QByteArray(kStartedAnnouncement).trimmed() + "\\n'\n");
    file.close();
    ASSERT_EQ(chmod(QFile::encodeName(script).constData(), 0755), 0);
    ASSERT_TRUE(launcher.StartAnnounced(script, {"arg"}));
    EXPECT_EQ(ReadWhenWritten(dir.filePath("out.txt")),
              "arg|" + QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()) + "\n" +
                  QByteArray::number(geteuid()) + "\nEND\n");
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

// The start counts only once the program said that it runs: a program that ends or
// hangs without a word (an updater whose install helper was refused) is no start.
TEST(AnnouncedStartTest, ASilentProgramIsNoStart) {
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    launcher.StartWaitMs = 500;
    const struct {
        const char* Name;
        QString Program;
        bool Started;
    } cases[] = {
        {"ends silently", WriteScript(dir, "silent", "exit 1"), false},
        {"hangs silently", WriteScript(dir, "hanging", "sleep 5"), false},
        {"announces", AnnouncingProgram(dir), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher.StartAnnounced(c.Program, {}), c.Started) << c.Name;
}

// Whether a process of ours has gone entirely: ended and reaped, no zombie left.
bool GoneWithin(const QByteArray& pid, int ms) {
    return QTest::qWaitFor([&] { return !QFileInfo::exists("/proc/" + pid.trimmed()); }, ms);
}

// All the child says on its standard output, until it closes it.
QByteArray ReadToClose(int fd) {
    QByteArray received;
    char buffer[256];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) received.append(buffer, n);
    return received;
}

// pkexec asks polkit about its parent and, as Debian's does, refuses when that is init
// ("Refusing to render service to dead parents."); this one refuses any parent but
// the starter. It gets the program's path alone, becomes the program with our pipes
// as its input and output, and is reaped when the child is let go.
TEST_F(PkexecPathTest, TheHelperRunsThroughPkexecAsOurOwnChildWithOurPipes) {
    QTemporaryDir dir;
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + fOldPath);
    const QByteArray folder = QFile::encodeName(dir.path());
    WriteScript(dir, "pkexec",
                "echo $$ > '" + folder + "/pkexec.pid'\n"
                "printf '%s|' \"$@\" > '" + folder + "/pkexec.txt'\n"
                "if [ \"$PPID\" = 1 ] || [ \"$PPID\" != " + QByteArray::number(getpid()) +
                    " ]; then\n"
                "  echo 'Refusing to render service to dead parents.' >&2; exit 127\nfi\n"
                "exec \"$@\"");
    const QString helper = WriteScript(dir, "helper", "read line; echo \"got $line\"");
    {
        TElevatedChild child(helper);
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(write(child.Input(), "go\n", 3), 3);
        EXPECT_EQ(ReadToClose(child.Output()), "got go\n");
    }
    EXPECT_EQ(FileBytes(dir.filePath("pkexec.txt")), QFile::encodeName(helper) + "|");
    EXPECT_TRUE(GoneWithin(FileBytes(dir.filePath("pkexec.pid")), 10000));

    // Refused (126: the prompt dismissed): the output closes without a word.
    WriteScript(dir, "pkexec", "echo $$ > '" + folder + "/pkexec.pid'; exit 126");
    {
        TElevatedChild child(helper);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(ReadToClose(child.Output()), "");
    }
    EXPECT_TRUE(GoneWithin(FileBytes(dir.filePath("pkexec.pid")), 10000));

    qputenv("PATH", folder + "/none");
    EXPECT_FALSE(TElevatedChild(helper).Started());
}

// Counts its paintings.
class TPaintCounter : public QWidget {
  public:
    int Paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

// The updater's elevation prompt may stay up for a minute: the starter's windows paint
// meanwhile.
TEST(AnnouncedStartTest, TheStartersWindowsPaintWhileItWaitsForTheProgram) {
    test::WidgetApp();
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    launcher.StartWaitMs = 20000;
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
    EXPECT_TRUE(launcher.StartAnnounced(program, {}));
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

// Korvane stops waiting after a minute; an updater whose elevation prompt stayed up
// longer announces itself into a closed pipe, and goes on.
TEST(AnnounceStartedTest, ALateAnnouncementDoesNotEndTheProgram) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // the starter gave up
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        AnnounceStarted();
        _exit(7);
    }
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
}

// Whatever a pkexec would have left in our environment, a started program runs as we
// do, with the environment we have: nothing is ever started as another user.
TEST(StartedProgramTest, RunsAsWeDoWithOurEnvironment) {
    qputenv("PKEXEC_UID", "65534");
    qputenv("KORVANE_TEST_MARK", "ours");
    QTemporaryDir dir;
    TSystemProcessLauncher launcher;
    ASSERT_EQ(launcher.StartDetached("/bin/sh",
                                     {"-c", QByteArray(kRecorder) + "; echo $KORVANE_TEST_MARK >> out2.txt",
                                      "sh"},
                                     dir.path()),
              0);
    const QByteArray out = ReadWhenWritten(dir.filePath("out.txt"));
    EXPECT_TRUE(out.endsWith("\n" + QByteArray::number(geteuid()) + "\nEND\n")) << out.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return FileBytes(dir.filePath("out2.txt")) == "ours\n"; }, 5000));
    qunsetenv("PKEXEC_UID");
    qunsetenv("KORVANE_TEST_MARK");
}

// Root by pkexec or sudo has administrator rights; root in its own session is that
// session's user.
TEST(PrivilegeTest, RootIsElevatedOnlyUnderPkexecOrSudo) {
    if (geteuid() != 0 || getuid() != 0) GTEST_SKIP() << "needs root";
    if (ReadPrivilegeFacts().LoginUid.value_or(0) != 0) GTEST_SKIP() << "needs root's own login";
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_UID");
    EXPECT_EQ(TSystemProcessLauncher::ProcessPrivilege(), TPrivilege::prUser);
    qputenv("SUDO_UID", "1000");
    EXPECT_EQ(TSystemProcessLauncher::ProcessPrivilege(), TPrivilege::prElevated);
    qunsetenv("SUDO_UID");
    qputenv("PKEXEC_UID", "1000");
    EXPECT_EQ(TSystemProcessLauncher::ProcessPrivilege(), TPrivilege::prElevated);
    qunsetenv("PKEXEC_UID");
}

// However root was reached, and whatever environment the tool left, a sign of
// another user makes it elevated; root's own login and a machine without logins
// are not.
TEST(PrivilegeTest, AnySignOfAnotherUserMakesRootElevated) {
    const struct {
        const char* Name;
        TPrivilegeFacts Facts;
        TPrivilege Expected;
    } rows[] = {
        {"a user", {1000, 1000, 1000, {}, {1000}}, TPrivilege::prUser},
        {"a user under su to another user", {1001, 1001, 1000, {}, {1000}}, TPrivilege::prUser},
        {"a set-user-id program", {1000, 0, 1000, {}, {}}, TPrivilege::prElevated},
        {"root's own login", {0, 0, 0, {}, {0}}, TPrivilege::prUser},
        {"a machine without logins", {0, 0, std::nullopt, {}, {}}, TPrivilege::prUser},
        {"a machine without logins, root's display",
         {0, 0, std::nullopt, {}, {0}},
         TPrivilege::prUser},
        {"pkexec", {0, 0, 1000, {1000}, {}}, TPrivilege::prElevated},
        {"pkexec without a login", {0, 0, std::nullopt, {1000}, {}}, TPrivilege::prElevated},
        {"sudo env -u SUDO_UID", {0, 0, 1000, {}, {1000}}, TPrivilege::prElevated},
        {"su", {0, 0, 1000, {}, {1000}}, TPrivilege::prElevated},
        {"su - without a display", {0, 0, 1000, {}, {}}, TPrivilege::prElevated},
        {"doas", {0, 0, 1000, {}, {}}, TPrivilege::prElevated},
        {"machinectl shell on the user's display", {0, 0, 0, {}, {1000}}, TPrivilege::prElevated},
        {"a root job on the user's display",
         {0, 0, std::nullopt, {}, {0, 1000}},
         TPrivilege::prElevated},
        {"sudo from root's own login", {0, 0, 0, {0}, {0}}, TPrivilege::prUser},
    };
    for (const auto& row : rows) EXPECT_EQ(PrivilegeOf(row.Facts), row.Expected) << row.Name;
}

// The login uid and the owners of the display sockets the environment names are
// what the decision is made of; "unset" and a display elsewhere tell nothing.
TEST(PrivilegeTest, ReadsTheLoginUidAndTheDisplaySocketOwners) {
    QTemporaryDir dir;
    const QString loginUid = dir.filePath("loginuid");
    const QString sockets = dir.filePath("X11");
    const QString runtime = dir.filePath("runtime");
    ASSERT_TRUE(QDir(dir.path()).mkpath("X11") && QDir(dir.path()).mkpath("runtime"));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(sockets + "/X7", "");
    write(runtime + "/wayland-1", "");
    const bool asRoot = geteuid() == 0;
    const uid_t other = asRoot ? 65534 : geteuid();
    if (asRoot) {
        ASSERT_EQ(chown(QFile::encodeName(sockets + "/X7").constData(), other, 0), 0);
        ASSERT_EQ(chown(QFile::encodeName(runtime + "/wayland-1").constData(), other, 0), 0);
    }
    const struct {
        const char* Name;
        QByteArray LoginUid;  // empty: no file
        QByteArray Display;
        QByteArray Wayland;
        std::optional<uid_t> ExpectedLogin;
        std::vector<uid_t> ExpectedOwners;
    } rows[] = {
        {"unset login uid", "4294967295", "", "", std::nullopt, {}},
        {"no login uid file", "", "", "", std::nullopt, {}},
        {"root's login", "0\n", "", "", 0, {}},
        {"a user's login", "1000", "", "", 1000, {}},
        {"garbage", "abc", "", "", std::nullopt, {}},
        {"X display :7", "0", ":7", "", 0, {other}},
        {"X display :7.0", "0", ":7.0", "", 0, {other}},
        {"X display unix:7", "0", "unix:7", "", 0, {other}},
        {"X display on a host", "0", "host:7", "", 0, {}},
        {"X display without a socket", "0", ":8", "", 0, {}},
        {"Wayland by name", "0", "", "wayland-1", 0, {other}},
        {"Wayland by path", "0", "", QFile::encodeName(runtime + "/wayland-1"), 0, {other}},
        {"both", "0", ":7", "wayland-1", 0, {other, other}},
    };
    const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY"),
                     runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    for (const auto& row : rows) {
        QFile::remove(loginUid);
        if (!row.LoginUid.isEmpty()) write(loginUid, row.LoginUid);
        qputenv("DISPLAY", row.Display);
        qputenv("WAYLAND_DISPLAY", row.Wayland);
        const TPrivilegeFacts facts = ReadPrivilegeFacts({loginUid, sockets});
        EXPECT_EQ(facts.LoginUid, row.ExpectedLogin) << row.Name;
        EXPECT_EQ(facts.DisplayOwners, row.ExpectedOwners) << row.Name;
        EXPECT_EQ(facts.EffectiveUid, geteuid()) << row.Name;
    }
    qputenv("DISPLAY", display);
    qputenv("WAYLAND_DISPLAY", wayland);
    qputenv("XDG_RUNTIME_DIR", runtimeBefore);
}

}  // namespace
}  // namespace korvane
