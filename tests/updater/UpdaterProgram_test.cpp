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

// Run with administrator rights, the updater refuses before it connects to any
// display: the one it is given here is the test's own, which sees no connection.
TEST_F(UpdaterProgramTest, ElevatedItRefusesToRunBeforeItOpensADisplay) {
    test::TLoopbackListener display(6050);
    ASSERT_TRUE(display.Valid());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PKEXEC_UID", QString::number(test::NobodysUid()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromLatin1(display.Display()));
    process.setProcessEnvironment(env);
    process.start(kUpdater, {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError(),
              "KorvaneUpdater: not started: it runs as the user who updates, never with "
              "administrator rights\n");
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
