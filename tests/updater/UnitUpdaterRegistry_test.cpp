#include "updater/UnitUpdaterRegistry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "tests/platform/RecordingProcesses.h"
#include "tests/platform/TempConfigHome.h"

namespace korvane {
namespace {

using UpdaterRegistryTest = test::TempConfigHomeTest;

QString TestProgramFolder() {
    return QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).path() + "/";
}

TEST_F(UpdaterRegistryTest, WithoutSettingsTheProgramIsBesideTheUpdaterWithNoArguments) {
    const TKorvaneUpdaterRegistry registry;
    EXPECT_EQ(registry.InstallPath(), TestProgramFolder());
    EXPECT_EQ(registry.ExecuteParam(), "");
    EXPECT_EQ(registry.LanguageIndex(), 0);
}

TEST_F(UpdaterRegistryTest, TheInstallPathAlwaysEndsInASlash) {
    TKorvaneUpdaterRegistry registry;
    for (const auto& [stored, read] :
         {std::pair{"/opt/korvane", "/opt/korvane/"}, std::pair{"/opt/korvane/", "/opt/korvane/"},
          std::pair{"", ""}}) {
        registry.SetInstallPath(stored);
        EXPECT_EQ(registry.InstallPath(), *read ? QString(read) : TestProgramFolder()) << stored;
    }
}

TEST_F(UpdaterRegistryTest, ReadsWhatTheMainProgramLeft) {
    WriteIni(
        "[Update]\nInstallPath=/opt/k\nExecuteParam=\"\\\"/a b.korvane\\\" x\"\n"
        "[Interface]\nLanguageIndex=2\n");
    const TKorvaneUpdaterRegistry registry;
    EXPECT_EQ(registry.InstallPath(), "/opt/k/");
    EXPECT_EQ(registry.ExecuteParam(), "\"/a b.korvane\" x");
    EXPECT_EQ(registry.LanguageIndex(), 2);
}

// Root must not write a program wherever the user's file says.
TEST_F(UpdaterRegistryTest, ElevatedTheProgramIsAlwaysTheOneBesideTheUpdater) {
    WriteIni("[Update]\nInstallPath=/etc/cron.daily\nExecuteParam=x.korvane\n");
    test::TRecordingProcesses processes;
    for (const TPrivilege privilege : {TPrivilege::prElevatedForUser, TPrivilege::prElevated}) {
        processes.PrivilegeResult = privilege;
        const TKorvaneUpdaterRegistry registry;
        EXPECT_EQ(registry.InstallPath(), TestProgramFolder());
    }
    processes.PrivilegeResult = TPrivilege::prUser;
    EXPECT_EQ(TKorvaneUpdaterRegistry().InstallPath(), "/etc/cron.daily/");
}

// A link in the user's place would have root read a file the user may not.
TEST_F(UpdaterRegistryTest, ElevatedTheUsersFileIsReadOnlyWhenItIsHisOwnPlainFile) {
    WriteIni("[Update]\nExecuteParam=x.korvane\n[Interface]\nLanguageIndex=2\n");
    test::TRecordingProcesses processes;
    processes.PrivilegeResult = TPrivilege::prElevatedForUser;
    EXPECT_EQ(TKorvaneUpdaterRegistry().ExecuteParam(), "x.korvane");
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 2);

    const QString elsewhere = FDir.filePath("secret.ini");
    ASSERT_TRUE(QFile::rename(IniPath(), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, IniPath()));
    EXPECT_EQ(TKorvaneUpdaterRegistry().ExecuteParam(), "");
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 0);
    processes.PrivilegeResult = TPrivilege::prUser;
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 2);

    // Root for a user it does not know reads nothing of the file.
    ASSERT_TRUE(QFile::remove(IniPath()) && QFile::rename(elsewhere, IniPath()));
    processes.PrivilegeResult = TPrivilege::prElevated;
    EXPECT_EQ(TKorvaneUpdaterRegistry().ExecuteParam(), "");
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 0);
}

TEST_F(UpdaterRegistryTest, AnUnknownLanguageIsEnglish) {
    for (const char* value : {"7", "-1", "4", "Russian"}) {
        WriteIni(QByteArray("[Interface]\nLanguageIndex=") + value + "\n");
        EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 0) << value;
    }
    WriteIni("[Interface]\nLanguageIndex=3\n");
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 3);
}

}  // namespace
}  // namespace korvane
