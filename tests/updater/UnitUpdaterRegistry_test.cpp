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

// Root for a user (fakely): the user's own settings file sits in the configuration
// folder of the user's password entry, apart from the one XDG_CONFIG_HOME names.
class ElevatedRegistryTest : public UpdaterRegistryTest {
  protected:
    void SetUp() override {
        UpdaterRegistryTest::SetUp();
        WriteIni("[Interface]\nLanguageIndex=1\n");  // root's own: never the one read
        fProcesses.PrivilegeResult = TPrivilege::prElevatedForUser;
        fProcesses.InvokingUserResult = TUserAccount{getuid(), getgid(), {}, "me", fHome.path()};
        fUserFile = TSettingsStore::UserFileNameIn(fHome.path() + "/.config");
        QDir().mkpath(QFileInfo(fUserFile).path());
        WriteFile(fUserFile, kUsersValues);
    }
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Moves the user's file out of its place; where it is now.
    QString MoveAway() const {
        const QString elsewhere = fHome.filePath("elsewhere.ini");
        EXPECT_TRUE(QFile::rename(fUserFile, elsewhere));
        return elsewhere;
    }

    static constexpr char kUsersValues[] = "[Update]\nExecuteParam=x.korvane\n[Interface]\nLanguageIndex=2\n";
    QTemporaryDir fHome;
    QString fUserFile;
    test::TRecordingProcesses fProcesses;
};

TEST_F(ElevatedRegistryTest, ReadsTheUsersOwnPlainFileFromThePasswordEntrysFolder) {
    EXPECT_EQ(TKorvaneUpdaterRegistry().ExecuteParam(), "x.korvane");
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 2);
    EXPECT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME"), FDir.path());
}

// A link in the user's place would have root read a file the user may not; a FIFO
// would hold root until someone writes to it; a file of another owner or an unknown
// user give nothing either.
TEST_F(ElevatedRegistryTest, NothingButTheUsersOwnPlainFileIsRead) {
    const QString elsewhere = MoveAway();
    ASSERT_TRUE(QFile::link(elsewhere, fUserFile));
    EXPECT_EQ(TKorvaneUpdaterRegistry().ExecuteParam(), "");
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 0);

    ASSERT_TRUE(QFile::remove(fUserFile));
    ASSERT_EQ(mkfifo(QFile::encodeName(fUserFile).constData(), 0600), 0);
    auto read = std::async(std::launch::async, [] { return TKorvaneUpdaterRegistry().LanguageIndex(); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked reader go, or the test could not end.
        const int writer = open(QFile::encodeName(fUserFile).constData(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "the read waits on a FIFO";
        read.wait();
        if (writer >= 0) close(writer);
    }
    EXPECT_EQ(read.get(), 0);

    ASSERT_TRUE(QFile::remove(fUserFile) && QFile::rename(elsewhere, fUserFile));
    fProcesses.InvokingUserResult->Uid = getuid() + 1;  // the file is not the user's
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 0);
    fProcesses.InvokingUserResult.reset();  // no password entry
    EXPECT_EQ(TKorvaneUpdaterRegistry().ExecuteParam(), "");
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 0);
    fProcesses.PrivilegeResult = TPrivilege::prElevated;  // root for a user it does not know
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 0);
    fProcesses.PrivilegeResult = TPrivilege::prUser;  // the user himself reads his own file
    EXPECT_EQ(TKorvaneUpdaterRegistry().LanguageIndex(), 1);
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
