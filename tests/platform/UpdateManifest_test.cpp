#include "platform/UpdateManifest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/SettingsStore.h"
#include "tests/platform/FilesCannotGrow.h"
#include "tests/platform/RecordingProcesses.h"
#include "tests/platform/TempConfigHome.h"

namespace korvane {
namespace {

// The user's settings in a temporary folder and a system-wide file in another,
// written as an administrator would: folders 0755, the file 0644.
class UpdateServerTest : public test::TempConfigHomeTest {
  protected:
    void SetUp() override {
        TempConfigHomeTest::SetUp();
        ASSERT_TRUE(fSystem.isValid());
        fSystemFile = fSystem.filePath("etc/xdg/Tolvern/Korvane.ini");
        QDir().mkpath(QFileInfo(fSystemFile).path());
        for (const QString& folder : {fSystem.path(), fSystem.filePath("etc"),
                                      fSystem.filePath("etc/xdg"), QFileInfo(fSystemFile).path()})
            Mode(folder, 0755);
        SetSystemSettingsFileName(fSystemFile);
    }
    void TearDown() override {
        SetSystemSettingsFileName({});
        TempConfigHomeTest::TearDown();
    }

    static void Mode(const QString& path, mode_t mode) {
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    }
    void WriteSystemServer(const QString& url) const {
        ASSERT_TRUE(TSettingsStore(fSystemFile).WriteString("Update", "ServerURL", url));
        Mode(fSystemFile, 0644);
    }
    static void WriteUserServer(const QString& url) {
        ASSERT_TRUE(TSettingsStore().WriteString("Update", "ServerURL", url));
    }

    QTemporaryDir fSystem;
    QString fSystemFile;
};

const QString kDefault = QString::fromLatin1(kDefaultUpdateServerURL);

TEST_F(UpdateServerTest, TheUserTakesHisOwnServerThenTheSystemOneThenTheMakers) {
    EXPECT_EQ(UpdateServerURL(), kDefault);
    WriteSystemServer("https://system.example/");
    EXPECT_EQ(UpdateServerURL(), "https://system.example");
    WriteUserServer("https://user.example//");
    EXPECT_EQ(UpdateServerURL(), "https://user.example");
    EXPECT_EQ(UpdateManifestURL(), "https://user.example/korvane/version.json");
}

TEST_F(UpdateServerTest, AnElevatedRunNeverReadsTheUsersServer) {
    WriteUserServer("http://127.0.0.1:8080");
    test::TRecordingProcesses processes;
    processes.PrivilegeResult = TPrivilege::prElevated;
    QFile::remove(fSystemFile);
    EXPECT_EQ(UpdateServerURL(), kDefault);
    WriteSystemServer("https://system.example");
    EXPECT_EQ(UpdateServerURL(), "https://system.example");
    EXPECT_EQ(UpdateManifestURL(), "https://system.example/korvane/version.json");
    processes.PrivilegeResult = TPrivilege::prUser;
    EXPECT_EQ(UpdateServerURL(), "http://127.0.0.1:8080");
    // The install helper's manifest never comes from the user's server, whoever runs it.
    EXPECT_EQ(SystemUpdateManifestURL(), "https://system.example/korvane/version.json");
}

// What an administrator writes in the system file, as the version check (the user's
// process, without a server of the user's) and the install helper read it: both ask
// the same server, the one the settings store reads.
TEST_F(UpdateServerTest, TheCheckAndTheInstallHelperReadTheSystemFileAlike) {
    const struct {
        QByteArray Text;
        const char* Server;
    } cases[] = {
        {"[Update]\nServerURL=https://a ; note\n", "https://a"},
        {"[Update]\nServerURL=\"https://a ; b\"\n", "https://a ; b"},
        {"[Update]\nServerURL=https://a\\x2f\n", "https://a"},
        {"[Update]\nServerURL=https://a\\x2fb\n", "https://a\xcb\xbb"},
        {"[Update]\nServerURL=https://a\\\n/b\n", "https://a/b"},
        {"[Update]\nServerURL = https://a\t\n", "https://a"},
        {"[General]\n[Update]\nServerURL=https://a\n[Update]\nServerURL=https://c\n", "https://c"},
        {"[update]\nServerURL=https://a\n", kDefaultUpdateServerURL},
        {"[Update]\nServerURL=https://a, https://b\n", kDefaultUpdateServerURL},
    };
    for (const auto& c : cases) {
        QFile file(fSystemFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Text);
        file.close();
        Mode(fSystemFile, 0644);
        const std::string row = c.Text.toStdString();
        const QString manifest = QString::fromUtf8(c.Server) + "/korvane/version.json";
        EXPECT_EQ(UpdateManifestURL(), manifest) << row;
        EXPECT_EQ(SystemUpdateManifestURL(), manifest) << row;
    }
}

// A system file that someone else could have written is not the administrator's.
TEST_F(UpdateServerTest, AnElevatedRunIgnoresASystemFileOthersCanChange) {
    WriteSystemServer("https://system.example");
    const QString folder = QFileInfo(fSystemFile).path();
    const struct {
        const char* Name;
        QString Path;
        mode_t Mode, Restore;
    } cases[] = {
        {"file writable by all", fSystemFile, 0666, 0644},
        {"file writable by its group", fSystemFile, 0664, 0644},
        {"folder writable by all", folder, 0777, 0755},
        {"folder above writable by its group", fSystem.filePath("etc"), 0775, 0755},
    };
    test::TRecordingProcesses processes;
    processes.PrivilegeResult = TPrivilege::prElevated;
    for (const auto& c : cases) {
        Mode(c.Path, c.Mode);
        EXPECT_FALSE(OnlyRootCanChange(fSystemFile)) << c.Name;
        EXPECT_EQ(UpdateServerURL(), kDefault) << c.Name;
        Mode(c.Path, c.Restore);
        EXPECT_TRUE(OnlyRootCanChange(fSystemFile)) << c.Name;
    }
    // A sticky folder (the temporary folder above) lets nobody replace what is ours.
    EXPECT_NE(QFileInfo(QDir::tempPath()).permissions() & QFileDevice::WriteOther, 0);
}

TEST_F(UpdateServerTest, ALinkCountsByWhatItLeadsTo) {
    WriteSystemServer("https://system.example");
    const QString link = fSystem.filePath("etc/xdg/Tolvern/link.ini");
    ASSERT_TRUE(QFile::link(fSystemFile, link));
    EXPECT_TRUE(OnlyRootCanChange(link));
    Mode(fSystemFile, 0666);
    EXPECT_FALSE(OnlyRootCanChange(link));
    EXPECT_FALSE(OnlyRootCanChange(fSystem.filePath("missing.ini")));
    EXPECT_FALSE(OnlyRootCanChange(fSystem.path()));  // a folder is no settings file
}

// Someone other than root and this process: the user an elevated run works for.
// Only root can give files away, so these cases run only as root.
constexpr uid_t kOtherUser = 65534;

void GiveAway(const QString& path) {
    ASSERT_EQ(lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0)
        << path.toStdString();
}

// The administrator's path passes a link or a folder that the user could swap:
// what is reached through it is not the administrator's, whatever it is now.
TEST_F(UpdateServerTest, AnElevatedRunRefusesASystemFileReachedThroughTheUsersLinkOrFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    WriteSystemServer("https://system.example");
    test::TRecordingProcesses processes;
    processes.PrivilegeResult = TPrivilege::prElevated;
    const QString tolvern = QFileInfo(fSystemFile).path();
    const QString usersFolder = fSystem.filePath("home");
    ASSERT_TRUE(QDir().mkpath(usersFolder));
    Mode(usersFolder, 0755);
    const QString usersFile = usersFolder + "/Korvane.ini";
    ASSERT_TRUE(QFile::copy(fSystemFile, usersFile));
    Mode(usersFile, 0644);
    const auto expectRefused = [](const QString& path) {
        SCOPED_TRACE(path.toStdString());
        SetSystemSettingsFileName(path);
        EXPECT_FALSE(OnlyRootCanChange(path));
        EXPECT_EQ(UpdateServerURL(), kDefault);
    };

    // The administrator's own link to his own file passes.
    const QString rootLink = tolvern + "/root-link.ini";
    ASSERT_TRUE(QFile::link(fSystemFile, rootLink));
    SetSystemSettingsFileName(rootLink);
    EXPECT_EQ(UpdateServerURL(), "https://system.example");

    // A root link whose way leads through the user's folder.
    const QString throughUsersFolder = tolvern + "/through-home.ini";
    ASSERT_TRUE(QFile::link(usersFile, throughUsersFolder));
    GiveAway(usersFolder);
    expectRefused(throughUsersFolder);

    // A link that is the user's own, to the administrator's file.
    const QString usersLink = tolvern + "/users-link.ini";
    ASSERT_TRUE(QFile::link(fSystemFile, usersLink));
    GiveAway(usersLink);
    expectRefused(usersLink);

    // A root link inside the user's folder.
    const QString linkInUsersFolder = usersFolder + "/root-link.ini";
    ASSERT_TRUE(QFile::link(fSystemFile, linkInUsersFolder));
    EXPECT_FALSE(OnlyRootCanChange(linkInUsersFolder));

    // The file itself in place, but a folder above it the user's.
    SetSystemSettingsFileName(fSystemFile);
    EXPECT_EQ(UpdateServerURL(), "https://system.example");
    GiveAway(fSystem.filePath("etc"));
    expectRefused(fSystemFile);
}

TEST_F(UpdateServerTest, AFifoInPlaceOfTheSystemFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(QFile::encodeName(fSystemFile).constData(), 0644), 0);
    test::TRecordingProcesses processes;
    processes.PrivilegeResult = TPrivilege::prElevated;
    EXPECT_FALSE(OnlyRootCanChange(fSystemFile));
    EXPECT_EQ(UpdateServerURL(), kDefault);
}

// A temporary folder that cannot take a file (a full /tmp) does not turn the
// administrator's server into the maker's.
TEST_F(UpdateServerTest, AFullTemporaryFolderDoesNotChangeTheServerAsked) {
    WriteSystemServer("https://system.example");
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(fSystem.filePath("no-such-folder")));
    test::TRecordingProcesses processes;
    processes.PrivilegeResult = TPrivilege::prElevated;
    EXPECT_EQ(SystemUpdateManifestURL(), "https://system.example/korvane/version.json");
    EXPECT_EQ(UpdateServerURL(), "https://system.example");
    processes.PrivilegeResult = TPrivilege::prUser;
    EXPECT_EQ(UpdateServerURL(), "https://system.example");
    qputenv("TMPDIR", before);
}

// The administrator's file is there and is his, but its text cannot be read:
// no server is named rather than the maker's. A user's own server needs no file.
TEST_F(UpdateServerTest, ASystemFileWhoseTextCannotBeReadNamesNoServer) {
    WriteSystemServer("https://system.example");
    test::TRecordingProcesses processes;
    std::optional<QString> elevated, system, user, own;
    {
        test::TFilesCannotGrow full;
        ASSERT_TRUE(full.Active());
        processes.PrivilegeResult = TPrivilege::prElevated;
        elevated = UpdateServerURL();
        system = SystemUpdateManifestURL();
        processes.PrivilegeResult = TPrivilege::prUser;
        user = UpdateServerURL();
    }
    EXPECT_EQ(elevated, std::nullopt);
    EXPECT_EQ(system, std::nullopt);
    EXPECT_EQ(user, std::nullopt);
    WriteUserServer("https://user.example");
    {
        test::TFilesCannotGrow full;
        own = UpdateServerURL();
    }
    EXPECT_EQ(own, "https://user.example");
}

// An administrator's file larger than any of his few lines could make is not
// taken for no file (which would ask the maker's server): it names no server.
TEST_F(UpdateServerTest, ASystemFileOverItsCapNamesNoServer) {
    WriteSystemServer("https://system.example");
    constexpr qint64 kCap = 1024 * 1024;
    QFile file(fSystemFile);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One byte over the cap, in a comment.
    const QByteArray comment = "; " + QByteArray(kCap + 1 - file.size() - 3, 'x') + "\n";
    ASSERT_EQ(file.write(comment), comment.size());
    file.close();
    ASSERT_EQ(file.size(), kCap + 1);
    test::TRecordingProcesses processes;
    processes.PrivilegeResult = TPrivilege::prElevated;
    EXPECT_EQ(TrustedSystemUpdateSettings(), std::nullopt);
    EXPECT_EQ(UpdateServerURL(), std::nullopt);
    EXPECT_EQ(SystemUpdateManifestURL(), std::nullopt);
    // At the cap it is read.
    ASSERT_TRUE(file.resize(kCap));
    EXPECT_EQ(UpdateServerURL(), "https://system.example");
}

// The proxy stands beside the server in the administrator's file, and counts only
// where the server does.
TEST_F(UpdateServerTest, TheProxyComesFromTheSystemFileBesideTheServer) {
    WriteSystemServer("https://system.example");
    ASSERT_TRUE(
        TSettingsStore(fSystemFile).WriteString("Update", "Proxy", " http://proxy.example:3128 "));
    Mode(fSystemFile, 0644);
    std::optional<TSystemUpdateSettings> settings = TrustedSystemUpdateSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->ServerURL, "https://system.example");
    EXPECT_EQ(settings->Proxy, "http://proxy.example:3128");
    Mode(fSystemFile, 0666);
    settings = TrustedSystemUpdateSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->ServerURL, "");
    EXPECT_EQ(settings->Proxy, "");
    QFile::remove(fSystemFile);
    settings = TrustedSystemUpdateSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->Proxy, "");
}

TEST(SystemSettingsTest, TheRealFileIsTheAdministratorsUnderEtc) {
    SetSystemSettingsFileName({});
    EXPECT_EQ(SystemSettingsFileName(), "/etc/xdg/Tolvern/Korvane.ini");
}

}  // namespace
}  // namespace korvane
