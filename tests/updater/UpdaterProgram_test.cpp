// The KorvaneUpdater program itself, run as pkexec runs it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/Process.h"
#include "tests/platform/ElevatedRun.h"
#include "tests/platform/LoopbackListener.h"

namespace korvane {
namespace {

const QString kUpdater = QStringLiteral(KORVANE_UPDATER_PROGRAM);

using UpdaterProgramTest = test::ElevatedRunTest;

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
        EXPECT_EQ(run.ExitCode, kElevatedArgumentsExitCode) << row;
        EXPECT_TRUE(run.StandardError.contains(
            "KorvaneUpdater: not started: with administrator rights it takes no command-line "
            "arguments"))
            << row << ": " << run.StandardError.toStdString();
        EXPECT_FALSE(run.StandardError.contains(QFile::encodeName(plugins.path()))) << row;
    }
}

const QByteArray kElevatedRefusal =
    "KorvaneUpdater: not started: it runs as the user who updates, never with "
    "administrator rights\n";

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
