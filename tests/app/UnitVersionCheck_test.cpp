#include "app/UnitVersionCheck.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <chrono>
#include <optional>

#include "app/UnitMain.h"
#include "document/KorvaneClasses.h"
#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"
#include "platform/EmbedFileVersion.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/WidgetApp.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/RecordingProcesses.h"
#include "tests/platform/TempConfigHome.h"
#include "tests/platform/TestHttpServer.h"

namespace korvane {
namespace {

const QString kNotStarted =
    "The update could not be started: the administrator rights were not granted or the "
    "updater did not start. Korvane goes on without it.";

// The program's folder and arguments, settings in a temporary folder, and a local
// update server whose manifest each test writes.
class VersionCheckTest : public test::TempConfigHomeTest {
  protected:
    void SetUp() override {
        TempConfigHomeTest::SetUp();
        SetCurrentLanguage(0);
        QDir(fFiles.path()).mkpath("korvane");
        TSettingsStore().WriteString("Update", "ServerURL", fServer.URL("/files"));
        fSetup.ProgramFolder = fProgram.path() + "/";
        fSetup.Arguments = {"/home/me/My Files/a.korvane"};
        fSetup.ResponseTimeoutMs = 300;
    }

    void Announce(const QByteArray& json) const {
        QFile file(fFiles.filePath("korvane/version.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    void Announce(uint32_t versionNum, const QString& version = "9.9") const {
        Announce(
            QJsonDocument(QJsonObject{{"version", version}, {"version_num", double(versionNum)}})
                .toJson());
    }
    void PlaceUpdater() const {
        QFile file(fProgram.filePath("KorvaneUpdater"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Setting(const char* name) const {
        return TSettingsStore().ReadString("Update", name).value_or("<missing>");
    }

    QTemporaryDir fFiles, fProgram;
    test::TTestHttpServer fServer{fFiles.path()};
    TVersionCheckSetup fSetup;
    TScriptedDialogs fDialogs;
    test::TRecordingProcesses fProcesses;
};

TEST_F(VersionCheckTest, TheProgramKnowsItsOwnVersion) {
    EXPECT_EQ(GetOwnFileVersion(), uint32_t(KORVANE_VERSION_MAJOR) << 16 | KORVANE_VERSION_MINOR);
}

TEST_F(VersionCheckTest, ANewerVersionIsOfferedAndDecliningGoesOn) {
    Announce(GetOwnFileVersion() + 1);
    fDialogs.Answers.push_back(TDialogAnswer::daNo);
    EXPECT_FALSE(OfferUpdate(fSetup));
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Text, "A new version of Korvane (9.9) is available. Update now?");
    EXPECT_EQ(fDialogs.Boxes[0].Type, TBoxType::btYesNo);
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(Setting("InstallPath"), "<missing>");
}

TEST_F(VersionCheckTest, YesLeavesFolderAndArgumentsAndStartsTheUpdater) {
    Announce(GetOwnFileVersion() + 1);
    PlaceUpdater();
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    EXPECT_TRUE(OfferUpdate(fSetup));
    EXPECT_EQ(Setting("InstallPath"), fProgram.path() + "/");
    EXPECT_EQ(Setting("ExecuteParam"), "\"/home/me/My Files/a.korvane\"");
    ASSERT_EQ(fProcesses.Starts.size(), 1u);
    EXPECT_EQ(fProcesses.Starts[0].Program, fProgram.path() + "/KorvaneUpdater");
    EXPECT_EQ(fProcesses.Starts[0].Arguments, QStringList{});
    EXPECT_TRUE(fProcesses.Starts[0].Announced);
}

TEST_F(VersionCheckTest, TwoArgumentsWithoutBlanksAreStoredWithOneBlank) {
    fSetup.Arguments = {"a.korvane", "b.korvane"};
    PlaceUpdater();
    EXPECT_TRUE(LaunchUpdater(fSetup));
    EXPECT_EQ(Setting("ExecuteParam"), "a.korvane b.korvane");
}

TEST_F(VersionCheckTest, WithoutAStartedUpdaterTheProgramGoesOn) {
    Announce(GetOwnFileVersion() + 1);
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    EXPECT_FALSE(OfferUpdate(fSetup));  // no updater beside the program
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(Setting("InstallPath"), fProgram.path() + "/");

    EXPECT_EQ(fDialogs.Boxes.size(), 1u);  // the question, no message

    PlaceUpdater();
    fProcesses.AnnouncedResult = false;  // its install helper's elevation was refused
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    EXPECT_FALSE(OfferUpdate(fSetup));
    EXPECT_EQ(fProcesses.Starts.size(), 1u);
    ASSERT_EQ(fDialogs.Boxes.size(), 3u);  // the two questions and what came of the second
    EXPECT_EQ(fDialogs.Boxes[2].Text, kNotStarted);
    EXPECT_EQ(fDialogs.Boxes[2].Kind, TMsgKind::mkWarning);
}

// The real starts, with a pkexec of the test's own first in PATH that notes when it
// runs: the version check must never run it.
class RecordingPkexec {
  public:
    // body: what the stand-in does once it has noted that it ran.
    explicit RecordingPkexec(const QByteArray& body = "exec \"$@\"") {
        fOldPath = qgetenv("PATH");
        QFile file(fDir.filePath("pkexec"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch '" + QFile::encodeName(fDir.filePath("ran")) + "'\n" + body + "\n");
        file.close();
        chmod(QFile::encodeName(file.fileName()).constData(), 0755);
        qputenv("PATH", QFile::encodeName(fDir.path()) + ":" + fOldPath);
        fLauncher.StartWaitMs = 3000;
        SetAppProcesses(&fLauncher);
    }
    ~RecordingPkexec() {
        qputenv("PATH", fOldPath);
        SetAppProcesses(nullptr);
    }
    bool Ran() const { return QFileInfo::exists(fDir.filePath("ran")); }

  private:
    QTemporaryDir fDir;
    QByteArray fOldPath;
    TSystemProcessLauncher fLauncher;
};

void WriteProgram(const QString& path, const QByteArray& script) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script + "\n");
    file.close();
    chmod(QFile::encodeName(path).constData(), 0755);
}

// The updater runs as the user who runs Korvane, never through pkexec; one that ends
// without saying that it runs (its install helper's elevation refused) is no launch.
TEST_F(VersionCheckTest, TheUpdaterStartsAsTheUserAndCountsOnlyOnceItSaysSo) {
    const RecordingPkexec pkexec;
    WriteProgram(fProgram.filePath("KorvaneUpdater"), "id -u > \"$(dirname \"$0\")/ran\"; exit 1");
    EXPECT_FALSE(LaunchUpdater(fSetup));
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Text, kNotStarted);
    WriteProgram(fProgram.filePath("KorvaneUpdater"),
                 "id -u > \"$(dirname \"$0\")/ran\"; printf 'korvane-started\\n'");
    EXPECT_TRUE(LaunchUpdater(fSetup));
    EXPECT_EQ(fDialogs.Boxes.size(), 1u);
    QFile ran(fProgram.filePath("ran"));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll(), QByteArray::number(geteuid()) + "\n");
    EXPECT_FALSE(pkexec.Ran());
}

// Start-up may wait on this request: one byte every 200 ms must not hold it past
// the whole-request bound (shortened here from the program's ten seconds).
TEST_F(VersionCheckTest, ATricklingServerEndsTheCheckAtItsBound) {
    EXPECT_EQ(TVersionCheckSetup{}.ConnectTimeoutMs, 5000);
    EXPECT_EQ(TVersionCheckSetup{}.ResponseTimeoutMs, 10000);
    TSettingsStore().WriteString("Update", "ServerURL", fServer.URL("/trickle/273/200"));
    fSetup.ResponseTimeoutMs = 1000;
    QString version = "left over";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchLatestVersion(version, fSetup), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(version, "");
    EXPECT_EQ(fServer.Requests(), QStringList{"/trickle/273/200/korvane/version.json"});
}

TEST_F(VersionCheckTest, AManifestWithoutVersionTextShowsEmptyParentheses) {
    Announce(QJsonDocument(QJsonObject{{"version_num", double(GetOwnFileVersion() + 1)}}).toJson());
    EXPECT_FALSE(OfferUpdate(fSetup));
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Text, "A new version of Korvane () is available. Update now?");
}

// The version text is the server's: its markup shows as written in the question.
TEST_F(VersionCheckTest, TheServersVersionTextIsAskedAboutAsPlainText) {
    Announce(GetOwnFileVersion() + 1, "<a href=\"file:///etc\">9.9</a>");
    EXPECT_FALSE(OfferUpdate(fSetup));
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(
        fDialogs.Boxes[0].Text,
        "A new version of Korvane (<a href=\"file:///etc\">9.9</a>) is available. Update now?");
    EXPECT_EQ(fDialogs.Boxes[0].Format, Qt::PlainText);
}

TEST_F(VersionCheckTest, NothingIsOfferedWithoutANewerUsableManifest) {
    const uint32_t own = GetOwnFileVersion();
    const struct {
        const char* Name;
        QString Server;  // empty: the test server's manifest
        QByteArray Manifest;
        uint32_t Latest;
    } cases[] = {
        {"same version",
         {},
         QJsonDocument(QJsonObject{{"version_num", double(own)}}).toJson(),
         own},
        {"older",
         {},
         QJsonDocument(QJsonObject{{"version_num", double(own - 1)}}).toJson(),
         own - 1},
        {"no version_num", {}, R"({"version": "9.9"})", 0},
        {"version_num as text", {}, R"({"version_num": "999999"})", 0},
        {"an array", {}, "[1, 2]", 0},
        {"status 500", fServer.URL("/status/500"), {}, 0},
        {"a server that hangs", fServer.URL("/hang"), {}, 0},
        {"no server", "https://127.0.0.1:1", {}, 0},
    };
    for (const auto& c : cases) {
        TSettingsStore().WriteString("Update", "ServerURL",
                                     c.Server.isEmpty() ? fServer.URL("/files") : c.Server);
        if (!c.Manifest.isEmpty()) Announce(c.Manifest);
        QString version = "left over";
        EXPECT_EQ(FetchLatestVersion(version, fSetup), c.Latest) << c.Name;
        EXPECT_FALSE(OfferUpdate(fSetup)) << c.Name;
    }
    EXPECT_TRUE(fDialogs.Boxes.empty());
    EXPECT_TRUE(fProcesses.Starts.empty());
}

// The main window's first activation with the program's real folder, where a
// stand-in updater is placed for the test.
class VersionCheckStartUpTest : public VersionCheckTest {
  protected:
    void SetUp() override {
        test::WidgetApp();
        // The stand-in lies in the folder all test programs share, and ctest runs these
        // tests as processes side by side: one holds the folder at a time, so that no
        // test removes the stand-in another has just looked for.
        fFolderLock = ::open(QFile::encodeName(StandInUpdater() + ".test-lock").constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fFolderLock, 0);
        ASSERT_EQ(::flock(fFolderLock, LOCK_EX), 0);
        VersionCheckTest::SetUp();
        ASSERT_TRUE(fRuntime.isValid());
        fOldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", fRuntime.path().toUtf8());
        fProject = fFiles.filePath("My School.korvane");
        test::MakeSmallSchool()->SaveToFile(fProject);
        Announce(GetOwnFileVersion() + 1);
    }
    void TearDown() override {
        fWindow.reset();
        SetCurrentProject(nullptr);
        qputenv("XDG_RUNTIME_DIR", fOldRuntime);
        VersionCheckTest::TearDown();
        if (fFolderLock >= 0) ::close(fFolderLock);
    }

    static QString StandInUpdater() {
        return QCoreApplication::applicationDirPath() + "/KorvaneUpdater";
    }
    void StartWindow() {
        fWindow = std::make_unique<TFormMain>(QStringList{"Korvane", fProject});
        fWindow->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return fWindow->Initialized(); }, 5000));
    }

    int fFolderLock = -1;
    QTemporaryDir fRuntime;
    QByteArray fOldRuntime;
    QString fProject;
    std::unique_ptr<TFormMain> fWindow;
};

TEST_F(VersionCheckStartUpTest, AnAcceptedUpdateHandsOverBeforeTheProjectOpens) {
    QFile updater(StandInUpdater());
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.close();
    const std::unique_ptr<QFile, void (*)(QFile*)> removeUpdater(&updater,
                                                                 [](QFile* f) { f->remove(); });
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    StartWindow();
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Text, "A new version of Korvane (9.9) is available. Update now?");
    EXPECT_EQ(Setting("InstallPath"), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(Setting("ExecuteParam"), "\"" + fProject + "\"");
    ASSERT_EQ(fProcesses.Starts.size(), 1u);
    EXPECT_EQ(fProcesses.Starts[0].Program, StandInUpdater());
    EXPECT_EQ(CurrentProject(), nullptr);
}

// The program's folder is shared with the other test programs, so whether a
// stand-in updater lies there is not this test's to decide: a refused elevation
// and a missing updater both let the start-up go on.
TEST_F(VersionCheckStartUpTest, AnUpdaterThatDoesNotStartLetsStartUpGoOnAndOpenTheProject) {
    fProcesses.AnnouncedResult = false;
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    StartWindow();
    EXPECT_EQ(fDialogs.Boxes.size(), QFileInfo::exists(StandInUpdater()) ? 2u : 1u);
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(CurrentProject()->FileName(), fProject);
}

// A user who declines the elevation prompt, which the updater shows for its install
// helper before it says that it runs: the program goes on and opens its project.
TEST_F(VersionCheckStartUpTest, ADeclinedElevationLetsStartUpOpenTheProject) {
    // The folder is held by this test (see the fixture); what lay there comes back.
    struct TRestoreOnExit {
        QString Path;
        std::optional<QByteArray> Before;
        ~TRestoreOnExit() {
            QFile::remove(Path);
            if (Before) WriteProgram(Path, *Before);
        }
    } restore{StandInUpdater(), {}};
    QFile before(StandInUpdater());
    if (before.open(QIODevice::ReadOnly)) restore.Before = before.readAll().mid(10);  // past "#!/bin/sh\n"
    before.close();
    // Like the real updater: it announces itself only once pkexec granted its helper.
    QFile::remove(StandInUpdater());
    WriteProgram(StandInUpdater(), "pkexec /bin/true || exit 1\nprintf 'korvane-started\\n'");
    const RecordingPkexec declined("exit 126");
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    StartWindow();
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Text, kNotStarted);
    EXPECT_TRUE(declined.Ran());
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(CurrentProject()->FileName(), fProject);
}

}  // namespace
}  // namespace korvane
