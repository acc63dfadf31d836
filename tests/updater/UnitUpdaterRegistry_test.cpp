/*
 * Tests that TKorvaneUpdaterRegistry reads the install folder, launch arguments and language index
 * from the settings in a temporary config home. With no settings it falls back to the test
 * program's own folder, empty arguments and language 0. The ini text is written by hand, as the
 * main program would leave it.
 */
#include "updater/UnitUpdaterRegistry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <future>

#include "tests/platform/RecordingProcesses.h"
#include "tests/platform/TempConfigHome.h"

namespace korvane {
namespace {

using UpdaterRegistryTest = test::TempConfigHomeTest;

// The folder of the running test binary, with a trailing slash: /proc/self/exe is resolved to its
// real path, then its parent folder is taken.
QString TestProgramFolder() {
    return QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).path() + "/";
}

// With no ini written, the registry defaults to the updater's own folder, which here is the test
// binary's folder.
TEST_F(UpdaterRegistryTest, WithoutSettingsTheProgramIsBesideTheUpdaterWithNoArguments) {
    const TKorvaneUpdaterRegistry registry;
    EXPECT_EQ(registry.InstallPath(), TestProgramFolder());
    EXPECT_EQ(registry.ExecuteParam(), "");
    EXPECT_EQ(registry.LanguageIndex(), 0);
}

TEST_F(UpdaterRegistryTest, TheInstallPathAlwaysEndsInASlash) {
    TKorvaneUpdaterRegistry registry;
    // Each pair is the stored value and the expected read. An empty read stands for the default,
    // so the empty stored path must fall back to TestProgramFolder().
    for (const auto& [stored, read] :
         {std::pair{"/opt/korvane", "/opt/korvane/"}, std::pair{"/opt/korvane/", "/opt/korvane/"},
          std::pair{"", ""}}) {
        registry.SetInstallPath(stored);
        // Streaming the stored value labels a failing row with its input.
        EXPECT_EQ(registry.InstallPath(), *read ? QString(read) : TestProgramFolder()) << stored;
    }
}

TEST_F(UpdaterRegistryTest, ReadsWhatTheMainProgramLeft) {
    // The nested escaping makes the stored value a quoted ini string, so the embedded quotes and
    // the space in "/a b.korvane" survive the read intact.
    WriteIni(
        "[Update]\nInstallPath=/opt/k\nExecuteParam=\"\\\"/a b.korvane\\\" x\"\n"
        "[Interface]\nLanguageIndex=2\n");
    const TKorvaneUpdaterRegistry registry;
    EXPECT_EQ(registry.InstallPath(), "/opt/k/");
    EXPECT_EQ(registry.ExecuteParam(), "\"/a b.korvane\" x");
    EXPECT_EQ(registry.LanguageIndex(), 2);
}

TEST_F(UpdaterRegistryTest, AnUnknownLanguageIsEnglish) {
    // Out-of-range numbers and non-numbers all read as 0, while 3 is kept. So the accepted indexes
    // here run from 0 to 3.
    for (const char* value : {"7", "-1", "4", "Russian"}) {
        WriteIni(QByteArray("[Interface]\nLanguageIndex=") + value + "\n");
        EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 0) << value;
    }
    WriteIni("[Interface]\nLanguageIndex=3\n");
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 3);
}

}  // namespace
}  // namespace korvane
