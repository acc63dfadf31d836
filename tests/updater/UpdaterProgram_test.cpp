// The KorvaneUpdater program itself, run as pkexec runs it.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstddef>
#include <cstring>

#include "platform/Process.h"
#include "tests/platform/ElevatedRun.h"
#include "tests/platform/LoopbackListener.h"

namespace korvane {
namespace {

const QString kUpdater = QStringLiteral(KORVANE_UPDATER_PROGRAM);

using UpdaterProgramTest = test::ElevatedRunTest;

// A local socket of the test's that is never answered: a file in a folder, or an
// abstract name (one that begins with a zero byte), as X servers also listen.
class TUnixListener {
  public:
    explicit TUnixListener(const QByteArray& address) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (address.size() >= qsizetype(sizeof a.sun_path)) return;
        std::memcpy(a.sun_path, address.constData(), static_cast<size_t>(address.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), length) == 0 && listen(fd, 8) == 0)
            fFd = fd;
        else
            close(fd);
    }
    ~TUnixListener() {
        if (fFd >= 0) close(fFd);
    }
    TUnixListener(const TUnixListener&) = delete;
    TUnixListener& operator=(const TUnixListener&) = delete;
    bool Valid() const { return fFd >= 0; }
    bool Connected() const { return test::AnyoneConnected(fFd); }

  private:
    int fFd = -1;
};

// Qt's own options would have root load code from a folder the caller chose; any
// other argument is refused alike, before Qt sees anything.
TEST_F(UpdaterProgramTest, ElevatedItRefusesEveryArgumentAndLoadsNothingFromTheCallersFolder) {
    QTemporaryDir plugins;
    QDir(plugins.path()).mkpath("platforms");
    const QStringList rows[] = {
        {"-platformpluginpath", plugins.path()},
        {"-plugin", plugins.filePath("platforms")},
        {"-platform", "offscreen:" + plugins.path()},
        {"anything"},
    };
    for (const QStringList& arguments : rows) {
        const test::TProgramRun run = test::RunElevated(kUpdater, arguments);
        const std::string row = arguments.join(' ').toStdString();
        EXPECT_FALSE(run.Crashed) << row;
        EXPECT_EQ(run.ExitCode, 77) << row;
        EXPECT_TRUE(run.StandardError.startsWith("KorvaneUpdater: not started as root"))
            << row << ": " << run.StandardError.toStdString();
        EXPECT_FALSE(run.StandardError.contains(QFile::encodeName(plugins.path()))) << row;
    }
}

const QByteArray kElevatedRefusal =
    "KorvaneUpdater: not started as root: run it as the planner who updates Korvane (an "
    "administrator at root's own console runs korvane-install-update instead)\n";

// The updater's environment for a run on the test's own display, without what
// pkexec and sudo leave.
QProcessEnvironment OnDisplay(const test::TLoopbackListener& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("PKEXEC_UID");
    env.remove("SUDO_UID");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromLatin1(display.Display()));
    return env;
}

// Runs program (with arguments) in env; false when it did not end.
bool RunToEnd(QProcess& process, const QProcessEnvironment& env, const QString& program,
              const QStringList& arguments) {
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (process.waitForFinished(30000)) return true;
    process.kill();
    process.waitForFinished();
    return false;
}

// Run with administrator rights, the updater refuses before it connects to any
// display: the one it is given here is the test's own, which sees no connection.
TEST_F(UpdaterProgramTest, ElevatedItRefusesToRunBeforeItOpensADisplay) {
    test::TLoopbackListener display(6050);
    ASSERT_TRUE(display.Valid());
    QProcess process;
    QProcessEnvironment env = OnDisplay(display);
    env.insert("PKEXEC_UID", QString::number(test::NobodysUid()));
    ASSERT_TRUE(RunToEnd(process, env, kUpdater, {}));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 77);
    EXPECT_EQ(process.readAllStandardError(), kElevatedRefusal);
    EXPECT_FALSE(display.Connected());
}

// Root reached from another user's login by su, doas or an edited environment
// keeps that login's uid: refused like pkexec, with nothing in the environment
// to say so.
TEST_F(UpdaterProgramTest, RootFromAnotherUsersLoginIsRefusedBeforeItOpensADisplay) {
    const QString nobody = QString::number(test::NobodysUid());
    const QString asLogin = QStringLiteral("echo \"$1\" > /proc/self/loginuid && exec \"$0\"");
    QProcess probe;
    if (!RunToEnd(probe, QProcessEnvironment::systemEnvironment(), "/bin/sh",
                  {"-c", asLogin, "/bin/true", nobody}) ||
        probe.exitCode() != 0)
        GTEST_SKIP() << "cannot set the login uid here";
    test::TLoopbackListener display(6050);
    ASSERT_TRUE(display.Valid());
    QProcess process;
    ASSERT_TRUE(
        RunToEnd(process, OnDisplay(display), "/bin/sh", {"-c", asLogin, kUpdater, nobody}));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 77);
    EXPECT_EQ(process.readAllStandardError(), kElevatedRefusal);
    EXPECT_FALSE(display.Connected());
}

// Root with nothing to tell it from its own login (the login uid unset, as here,
// no PKEXEC_UID or SUDO_UID) on a display of any name: ended by its uid alone, it
// reaches no X server, no Wayland compositor and no bus, and says how to update.
TEST(UpdaterAsRootTest, ItEndsBeforeAnyDisplayBusOrSocketConnection) {
    if (getuid() != 0) GTEST_SKIP() << "needs root";
    QTemporaryDir runtime;
    const QByteArray folder = QFile::encodeName(runtime.path());
    const TUnixListener wayland(folder + "/wayland-7");
    const TUnixListener bus(folder + "/bus");
    test::TLoopbackListener tcp(6050);
    // No such X socket file: an X server that listens on its abstract name alone.
    const int n = 50000 + static_cast<int>(getpid() % 5000);
    const QByteArray abstractX = QByteArray(1, '\0') + "/tmp/.X11-unix/X" + QByteArray::number(n);
    const TUnixListener x(abstractX);
    ASSERT_TRUE(wayland.Valid() && bus.Valid() && tcp.Valid() && x.Valid());
    const struct {
        const char* Name;
        QByteArray Display;  // empty: none
    } rows[] = {
        {"unix/:N", "unix/:" + QByteArray::number(n)},
        {"localhost:N", "localhost:" + QByteArray::number(tcp.Port() - 6000)},
        {":N, abstract only", ":" + QByteArray::number(n)},
        {"no display", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A compositor's socket handed over as WAYLAND_SOCKET: its other end would
        // receive the first request.
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PKEXEC_UID", "SUDO_UID", "DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        if (!row.Display.isEmpty()) {
            env.insert("DISPLAY", QString::fromLatin1(row.Display));
            env.insert("QT_QPA_PLATFORM", "xcb");
        }
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("WAYLAND_DISPLAY", "wayland-7");
        env.insert("WAYLAND_SOCKET", "3");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime.path() + "/bus");
        QProcess process;
        const int handed = pair[1];
        process.setChildProcessModifier([handed] { dup2(handed, 3); });
        const bool ended = RunToEnd(process, env, kUpdater, {});
        close(pair[1]);
        EXPECT_TRUE(ended);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 77);
        EXPECT_EQ(process.readAllStandardError(), kElevatedRefusal);
        EXPECT_FALSE(x.Connected());
        EXPECT_FALSE(tcp.Connected());
        EXPECT_FALSE(wayland.Connected());
        EXPECT_FALSE(bus.Connected());
        char byte = 0;
        EXPECT_LE(recv(pair[0], &byte, 1, MSG_DONTWAIT), 0);
        close(pair[0]);
    }
}

// An updater that cannot open its window (here: no platform to show it on) must not
// count as started, or the main program would end with nothing running.
TEST(UpdaterStartTest, AnUpdaterThatFailsBeforeItsWindowIsShownIsNotStarted) {
    const QByteArray oldPlatform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "no-such-platform");
    TSystemProcessLauncher launcher;
    launcher.StartWaitMs = 20000;
    const bool started = launcher.StartAnnounced(kUpdater, {});
    qputenv("QT_QPA_PLATFORM", oldPlatform);
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace korvane
