// korvane-install-update itself: what it links, what it connects to, what it says,
// and what a kill at any step leaves behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/Process.h"
#include "tests/platform/LoopbackListener.h"
#include "tests/updater/InstallHelperWorld.h"
#include "tests/updater/UpdaterPrograms.h"
#include "updater/UnitInstallHelper.h"
#include "updater/UnitInstallProtocol.h"

namespace korvane {
namespace {

using test::FileBytes;
using test::kOldProgram;

const QByteArray kNewProgram = test::NewProgram(200000);

// What the dynamic loader gives the program, by library file name.
QStringList LinkedLibraries(const QString& program) {
    QProcess ldd;
    ldd.start("ldd", {program});
    EXPECT_TRUE(ldd.waitForFinished(30000));
    QStringList names;
    for (const QByteArray& line : ldd.readAllStandardOutput().split('\n')) {
        const QByteArray name = line.trimmed().split(' ').first();
        if (!name.isEmpty()) names << QString::fromUtf8(name);
    }
    return names;
}

TEST(InstallHelperProgramTest, LinksNoGraphicalXOrBusLibrary) {
    const QStringList libraries = LinkedLibraries(QStringLiteral(KORVANE_INSTALL_HELPER));
    ASSERT_TRUE(libraries.contains("libQt6Core.so.6")) << libraries.join(' ').toStdString();
    for (const QString& library : libraries)
        for (const char* refused : {"libQt6Gui", "libQt6Widgets", "libQt6DBus", "libxcb", "libX11",
                                    "libdbus", "libxkbcommon-x11", "libEGL", "libGL"})
            EXPECT_FALSE(library.startsWith(refused)) << library.toStdString();
}

TEST(InstallHelperProgramTest, TakesNoArgument) {
    QProcess helper;
    helper.start(QStringLiteral(KORVANE_INSTALL_HELPER), {"--anything"});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), kElevatedArgumentsExitCode);
    EXPECT_TRUE(helper.readAllStandardError().contains("takes no arguments"));
    EXPECT_TRUE(helper.readAllStandardOutput().isEmpty());
}

// The test build of the helper in the fixture's install folder, run directly with
// pipes, as pkexec would leave it.
class InstallHelperRunTest : public test::UpdaterFixture {
  protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        fWorld =
            std::make_unique<test::TInstallHelperWorld>(fInstall.path(), fServer->URL("/files"));
        InstallProgram(kOldProgram);
        ServePackage({{"Korvane", kNewProgram}}, 131078);
    }
    void TearDown() override {
        if (fHelper.state() != QProcess::NotRunning) {
            fHelper.kill();
            fHelper.waitForFinished();
        }
        fWorld.reset();
        UpdaterFixture::TearDown();
    }
    void Start(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        fHelper.setProcessEnvironment(env);
        fHelper.start(fWorld->HelperProgram(), {});
        ASSERT_TRUE(fHelper.waitForStarted());
    }
    // The lines up to and with the one that begins with mark; false when the helper
    // ended first.
    bool ReadUntil(char mark) {
        for (;;) {
            while (fHelper.canReadLine()) {
                const QByteArray line = fHelper.readLine().trimmed();
                fLines << line;
                if (line.startsWith(mark)) return true;
            }
            if (!fHelper.waitForReadyRead(20000)) return false;
        }
    }
    void Tell(const char* command) { fHelper.write(QByteArray(command) + '\n'); }
    bool Ended() { return fHelper.waitForFinished(20000); }
    QStringList Entries() const { return QDir(fInstall.path()).entryList(QDir::Files); }

    std::unique_ptr<test::TInstallHelperWorld> fWorld;
    QProcess fHelper;
    QByteArrayList fLines;
};

// The helper's whole run while a display and a session bus of the test's own are
// named in its environment: it installs, and it never connects to either.
TEST_F(InstallHelperRunTest, ConnectsToNeitherTheDisplayNorTheBusItIsGiven) {
    test::TLoopbackListener display(6050), bus(24050);
    ASSERT_TRUE(display.Valid() && bus.Valid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(display.Display()));
    env.insert("XAUTHORITY", fInstall.filePath("no-such-file"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(bus.BusAddress()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    Start(env);
    ASSERT_TRUE(ReadUntil('M')) << fLines.join('|').toStdString();
    Tell(kCommandGo);
    ASSERT_TRUE(ReadUntil('I')) << fLines.join('|').toStdString();
    Tell(kCommandStarted);
    ASSERT_TRUE(ReadUntil('B'));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(fHelper.exitCode(), 0);
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    EXPECT_FALSE(display.Connected());
    EXPECT_FALSE(bus.Connected());
    // Every line it wrote is one of the protocol's: letters and numbers.
    for (const QByteArray& line : fLines)
        EXPECT_TRUE(ParseProtocolLine(line).has_value()) << line.toStdString();
}

// pkexec leaves no proxy of the caller's: the administrator's file names it, and
// both the manifest and the package come through it. The server named can be
// reached only through the proxy (nothing listens on its port).
TEST_F(InstallHelperRunTest, FetchesTheManifestAndThePackageThroughTheSystemFilesProxy) {
    const QString unreachable = "http://127.0.0.1:9";
    QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
    manifest["url"] = unreachable + "/files/Korvane_2_6.zip?from=test";
    WriteManifest(manifest);
    fWorld->SetSystemSetting("ServerURL", unreachable + "/files");
    fWorld->SetSystemSetting("Proxy", fServer->URL());
    Start();
    ASSERT_TRUE(ReadUntil('M')) << fLines.join('|').toStdString();
    Tell(kCommandGo);
    ASSERT_TRUE(ReadUntil('I')) << fLines.join('|').toStdString();
    Tell(kCommandStarted);
    ASSERT_TRUE(ReadUntil('B'));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(fHelper.exitCode(), 0);
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    EXPECT_EQ(fServer->Requests(), QStringList({unreachable + "/files/korvane/version.json",
                                                unreachable + "/files/Korvane_2_6.zip?from=test"}));
}

TEST_F(InstallHelperRunTest, TheNewProgramNotStartingPutsTheOldOneBack) {
    Start();
    ASSERT_TRUE(ReadUntil('M'));
    Tell(kCommandGo);
    ASSERT_TRUE(ReadUntil('I'));
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    Tell(kCommandFailed);
    ASSERT_TRUE(ReadUntil('R'));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_EQ(Entries(), QStringList({"Korvane", "korvane-install-update", "test-system.ini"}));
}

// A kill of the helper, or a window that goes away (the helper's input closed), at
// every step of the run: the old program or the new one is there, whole.
TEST_F(InstallHelperRunTest, AKillOrAVanishedWindowAtAnyStepLeavesARunnableProgram) {
    // The line the helper is stopped after, whether the window has said go by then,
    // and what a window gone at that moment leaves: nothing before go; the install,
    // once downloaded, runs to its end; during the download, either.
    enum TLeft { lOld, lNew, lEither };
    const struct {
        char Mark;
        bool SaidGo;
        TLeft WindowGone;
    } steps[] = {{'H', false, lOld}, {'M', false, lOld}, {'S', true, lEither},
                 {'D', true, lNew},  {'V', true, lNew},  {'I', true, lNew}};
    for (const auto& step : steps) {
        for (const bool kill : {true, false}) {
            SCOPED_TRACE(std::string(1, step.Mark) + (kill ? " killed" : " window gone"));
            InstallProgram(kOldProgram);
            fLines.clear();
            Start();
            if (step.SaidGo) {
                ASSERT_TRUE(ReadUntil('M'));
                Tell(kCommandGo);
            }
            ASSERT_TRUE(ReadUntil(step.Mark));
            if (kill)
                fHelper.kill();
            else
                fHelper.closeWriteChannel();
            ASSERT_TRUE(Ended());
            const QByteArray program = FileBytes(InstalledPath());
            EXPECT_TRUE(program == kOldProgram || program == kNewProgram);
            if (!kill && step.WindowGone != lEither)
                EXPECT_EQ(program, step.WindowGone == lNew ? kNewProgram : kOldProgram);
        }
    }
}

// Nothing a server or anyone else could put in a line passes for one.
TEST(InstallProtocolTest, OnlyLinesOfCodesAndNumbersAreRead) {
    const struct {
        QByteArray Line;
        bool Valid;
    } rows[] = {
        {"H 1", true},
        {"P 512 2048", true},
        {"M 131078 5000 131077", true},
        {"E 11 0 0 " + QByteArray(64, 'a') + " " + QByteArray(64, 'b'), true},
        {"E 11 0 0 - -", true},
        {"I", true},
        {"I 1", false},
        {"P 512", false},
        {"P 512 x", false},
        {"S 1 Downloading...", false},
        {"E 11 0 0 not-hex -", false},
        {"M 1 2 3\rI", false},
        {"Korvane", false},
        {"", false},
        {"P " + QByteArray(600, '1') + " 1", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ParseProtocolLine(row.Line).has_value(), row.Valid) << row.Line.toStdString();
}

TEST(InstallProtocolTest, AFailureReadsTheSameOnBothSides) {
    TUpdaterFailure sent{
        TUpdaterFailureKind::fkChecksum, 0, 0, {}, QString(64, 'A'), QString(64, 'b')};
    const QByteArray line = FailureLine(sent);
    ASSERT_TRUE(line.endsWith('\n'));
    const std::optional<TProtocolMessage> message = ParseProtocolLine(line.chopped(1));
    ASSERT_TRUE(message.has_value());
    const std::optional<TUpdaterFailure> got = FailureOf(*message);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(FailureText(*got), FailureText(sent));
    // A digest that is not one is not sent at all.
    sent.Expected = "AB12 \n I";
    const std::optional<TUpdaterFailure> blank =
        FailureOf(*ParseProtocolLine(FailureLine(sent).chopped(1)));
    ASSERT_TRUE(blank.has_value());
    EXPECT_TRUE(blank->Expected.isEmpty());
}

}  // namespace
}  // namespace korvane
