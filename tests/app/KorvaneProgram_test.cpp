// The Korvane program itself, run as pkexec would run it.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/Process.h"
#include "tests/platform/ElevatedRun.h"

namespace korvane {
namespace {

using KorvaneProgramTest = test::ElevatedRunTest;

// Not meant to run elevated at all: if it ever is, it takes no file and no Qt option
// from whoever started it.
TEST_F(KorvaneProgramTest, ElevatedItRefusesEveryArgument) {
    QTemporaryDir plugins;
    for (const QStringList& arguments :
         {QStringList{"-platformpluginpath", plugins.path()}, QStringList{"/tmp/a.korvane"}}) {
        const test::TProgramRun run = test::RunElevated(KORVANE_PROGRAM, arguments);
        const std::string row = arguments.join(' ').toStdString();
        EXPECT_EQ(run.ExitCode, kElevatedArgumentsExitCode) << row;
        EXPECT_TRUE(run.StandardError.startsWith(
            "Korvane: not started: with administrator rights it takes no command-line arguments"))
            << row << ": " << run.StandardError.toStdString();
        EXPECT_FALSE(run.StandardError.contains(QFile::encodeName(plugins.path()))) << row;
    }
}

}  // namespace
}  // namespace korvane
