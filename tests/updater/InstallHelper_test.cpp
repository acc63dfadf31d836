// korvane-install-update itself: what it links, what it connects to, what it says,
// and what a kill at any step leaves behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <future>
#include <iterator>
#include <random>

#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/UpdateManifest.h"
#include "tests/platform/LoopbackListener.h"
#include "tests/platform/QStringPrinter.h"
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
    // The window's every answer in its step (from the manifest's line on, or, with
    // manifestRead, after it), up to the new program's start and the helper's end:
    // the new program is installed.
    void InstallThroughEveryStep(const QByteArray& program = kNewProgram,
                                 bool manifestRead = false) {
        if (!manifestRead) {
            ASSERT_TRUE(ReadUntil('M')) << fLines.join('|').toStdString();
        }
        Tell(kCommandGo);
        ASSERT_TRUE(ReadUntil('V')) << fLines.join('|').toStdString();
        Tell(kCommandInstall);
        ASSERT_TRUE(ReadUntil('I')) << fLines.join('|').toStdString();
        Tell(kCommandStarted);
        ASSERT_TRUE(ReadUntil('B'));
        ASSERT_TRUE(Ended());
        EXPECT_EQ(fHelper.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(fHelper.exitCode(), 0);
        EXPECT_TRUE(FileBytes(InstalledPath()) == program);
    }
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
    InstallThroughEveryStep();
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
    InstallThroughEveryStep();
    EXPECT_EQ(fServer->Requests(), QStringList({unreachable + "/files/korvane/version.json",
                                                unreachable + "/files/Korvane_2_6.zip?from=test"}));
}

TEST_F(InstallHelperRunTest, TheNewProgramNotStartingPutsTheOldOneBack) {
    Start();
    ASSERT_TRUE(ReadUntil('M'));
    Tell(kCommandGo);
    ASSERT_TRUE(ReadUntil('V'));
    Tell(kCommandInstall);
    ASSERT_TRUE(ReadUntil('I'));
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    Tell(kCommandFailed);
    ASSERT_TRUE(ReadUntil('R'));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_EQ(Entries(), QStringList({"Korvane", "korvane-install-update", "test-system.ini"}));
}

// The caller's limits are not the helper's: started under a file-size limit of
// 1 MB (and a CPU limit of a second), it writes a 40 MB program whole.
TEST_F(InstallHelperRunTest, InstallsAProgramFarLargerThanTheFileSizeLimitItWasStartedUnder) {
    const QByteArray large = test::NewProgram(40 * 1024 * 1024);
    ServePackage({{"Korvane", large}}, 131078);
    fHelper.setChildProcessModifier([] {
        for (const auto& [resource, limit] : {std::pair{RLIMIT_FSIZE, rlim_t{1024 * 1024}},
                                              std::pair{RLIMIT_CPU, rlim_t{1}}}) {
            rlimit held{};
            getrlimit(resource, &held);
            held.rlim_cur = limit;
            setrlimit(resource, &held);
        }
    });
    Start();
    InstallThroughEveryStep(large);
}

// The numbers of a line "Name: <hex>" of /proc/<pid>/status.
uint64_t StatusMask(const QByteArray& status, const QByteArray& name) {
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(name + ":")) return line.mid(name.size() + 1).trimmed().toULongLong(nullptr, 16);
    return ~uint64_t{0};
}

// The soft value of a limit in /proc/<pid>/limits, as written there.
QByteArray SoftLimit(const QByteArray& limits, const QByteArray& name) {
    for (const QByteArray& line : limits.split('\n'))
        if (line.startsWith(name)) return line.mid(name.size()).simplified().split(' ').first();
    return {};
}

// The helper takes nothing of its caller's process but its input and output: not
// her limits, her blocked or ignored signals, her scheduling class, her folder or
// any other descriptor she left open.
TEST_F(InstallHelperRunTest, TakesNoLimitSignalSettingSchedulingFolderOrDescriptorOfTheCallers) {
    const QString marker = fInstall.filePath("left-open");
    test::WriteAll(marker, "");
    const QByteArray markerName = QFile::encodeName(marker);
    const QByteArray folder = QFile::encodeName(fInstall.path());
    fHelper.setChildProcessModifier([&markerName, &folder] {
        for (const auto& [resource, limit] : {std::pair{RLIMIT_FSIZE, rlim_t{4096}},
                                              std::pair{RLIMIT_CPU, rlim_t{5}},
                                              std::pair{RLIMIT_NOFILE, rlim_t{64}}}) {
            rlimit held{};
            getrlimit(resource, &held);
            held.rlim_cur = limit;
            setrlimit(resource, &held);
        }
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        for (const int sig : {SIGCHLD, SIGTERM, SIGUSR1}) signal(sig, SIG_IGN);
        sched_param idle{};
        sched_setscheduler(0, SCHED_IDLE, &idle);
        if (chdir(folder.constData()) != 0) _exit(126);
        const int fd = open(markerName.constData(), O_RDONLY);  // inherited
        if (fd < 0 || dup2(fd, 50) != 50) _exit(126);
    });
    Start();
    ASSERT_TRUE(ReadUntil('M')) << fLines.join('|').toStdString();
    const QString proc = "/proc/" + QString::number(fHelper.processId());
    const QByteArray status = FileBytes(proc + "/status");
    EXPECT_EQ(StatusMask(status, "SigBlk"), 0u);
    uint64_t terminal = 0;
    for (const int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
        terminal |= uint64_t{1} << (sig - 1);
    EXPECT_EQ(StatusMask(status, "SigIgn"), terminal);
    const QByteArray limits = FileBytes(proc + "/limits");
    EXPECT_EQ(SoftLimit(limits, "Max file size"), "unlimited");
    EXPECT_EQ(SoftLimit(limits, "Max cpu time"), "unlimited");
    EXPECT_EQ(SoftLimit(limits, "Max core file size"), "0");
    EXPECT_NE(SoftLimit(limits, "Max open files"), "64");
    EXPECT_EQ(sched_getscheduler(fHelper.processId()), SCHED_OTHER);
    EXPECT_EQ(QFileInfo(proc + "/cwd").symLinkTarget(), "/");
    const QFileInfoList fds =
        QDir(proc + "/fd").entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_GE(fds.size(), 3);
    for (const QFileInfo& fd : fds)
        EXPECT_NE(fd.symLinkTarget(), marker) << fd.fileName().toStdString();
    InstallThroughEveryStep(kNewProgram, true);
}

// A kill of the helper, or a window that goes away (the helper's input closed), at
// every step of the run: the old program or the new one is there, whole.
TEST_F(InstallHelperRunTest, AKillOrAVanishedWindowAtAnyStepLeavesARunnableProgram) {
    // The line the helper is stopped after, whether the window has said go and
    // install by then, and what a window gone at that moment leaves: nothing is
    // installed before the window says install; once installed, the new program stays.
    enum TLeft { lOld, lNew };
    const struct {
        char Mark;
        bool SaidGo;
        bool SaidInstall;
        TLeft WindowGone;
    } steps[] = {{'H', false, false, lOld}, {'M', false, false, lOld}, {'S', true, false, lOld},
                 {'D', true, false, lOld},  {'V', true, false, lOld},  {'I', true, true, lNew}};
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
            if (step.SaidInstall) {
                ASSERT_TRUE(ReadUntil('V'));
                Tell(kCommandInstall);
            }
            ASSERT_TRUE(ReadUntil(step.Mark));
            if (kill)
                fHelper.kill();
            else
                fHelper.closeWriteChannel();
            ASSERT_TRUE(Ended());
            const QByteArray program = FileBytes(InstalledPath());
            EXPECT_TRUE(program == kOldProgram || program == kNewProgram);
            if (!kill) {
                EXPECT_EQ(program, step.WindowGone == lNew ? kNewProgram : kOldProgram);
            }
        }
    }
}

// A process's state, session and controlling terminal, from /proc/<pid>/stat.
struct TProcessStat {
    char State = '?';
    long Session = -1;
    long Terminal = -1;
};
std::optional<TProcessStat> ReadProcessStat(pid_t pid) {
    const QByteArray stat = FileBytes("/proc/" + QString::number(pid) + "/stat");
    const qsizetype name = stat.lastIndexOf(')');
    if (name < 0) return std::nullopt;
    const QList<QByteArray> fields = stat.mid(name + 2).split(' ');
    if (fields.size() < 5) return std::nullopt;
    return TProcessStat{fields[0].at(0), fields[3].toLong(), fields[4].toLong()};
}

// Started by hand from a terminal, which it has as its controlling terminal: the
// process that does the work runs in a session of its own without one, and the
// terminal's keys for stop and interrupt reach neither it nor what waits for it.
TEST_F(InstallHelperRunTest, LeavesTheTerminalItWasStartedFrom) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QByteArray slave = ptsname(master);
    const QByteArray program = QFile::encodeName(fWorld->HelperProgram());
    char* const argv[] = {const_cast<char*>(program.constData()), nullptr};
    char* const envp[] = {nullptr};
    const pid_t helper = fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        // As a login shell's job would: the terminal becomes the controlling one.
        setsid();
        const int tty = open(slave.constData(), O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    // Its lines, as the terminal shows them, up to the manifest's.
    QByteArray shown;
    while (!shown.contains("\nM ")) {
        pollfd p{master, POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 20000), 0) << shown.toStdString();
        char block[256];
        const ssize_t n = read(master, block, sizeof block);
        ASSERT_GT(n, 0);
        shown.append(block, n);
    }
    const QList<QByteArray> children =
        FileBytes(QString("/proc/%1/task/%1/children").arg(helper)).trimmed().split(' ');
    ASSERT_EQ(children.size(), 1);
    const pid_t worker = children[0].toInt();
    const std::optional<TProcessStat> own = ReadProcessStat(worker);
    ASSERT_TRUE(own.has_value());
    EXPECT_NE(ReadProcessStat(helper)->Terminal, 0);  // the terminal was its own
    EXPECT_EQ(own->Terminal, 0);
    EXPECT_EQ(own->Session, worker);
    // ^Z and ^C typed in the terminal; then the terminal goes away.
    ASSERT_EQ(write(master, "\x1a\x03", 2), 2);
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(helper, &status, 0), helper);
    EXPECT_TRUE(WIFEXITED(status)) << status;  // not stopped, not killed by ^C
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
}

// The helper's run in this process over pipes, with short bounds: what it does
// with a window that stays silent, speaks out of turn, goes, or never reads.
class HelperRunInProcessTest : public test::UpdaterFixture {
  protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(fSystem.isValid());
        const QString system = fSystem.filePath("Korvane.ini");
        TSettingsStore(system).WriteString("Update", "ServerURL", fServer->URL("/files"));
        chmod(QFile::encodeName(system).constData(), 0644);
        SetSystemSettingsFileName(system);
        InstallProgram(kOldProgram);
        fManifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
        fSetup.InstallFolder = fInstall.path() + "/";
        fSetup.LoopbackHttp = true;
        fSetup.Bounds = {100, 100, 100, 2000, 100};
        // The helper's download folder lies here, where the test sees all of it.
        ASSERT_TRUE(fTemp.isValid());
        fOldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(fTemp.path()));
    }
    void TearDown() override {
        // A helper still writing has its pipe's reader gone, and ends.
        CloseEnd(fInput);
        CloseEnd(fFiller);
        CloseEnd(fOutput);
        if (fRun.valid()) fRun.wait();
        SetSystemSettingsFileName({});
        qputenv("TMPDIR", fOldTemp);
        UpdaterFixture::TearDown();
    }
    // With socketInput, the helper's input is a local socket in place of a pipe.
    void Start(bool socketInput = false) {
        int toHelper[2], fromHelper[2];
        if (socketInput)
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toHelper), 0);
        else
            ASSERT_EQ(pipe2(toHelper, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(fromHelper, O_CLOEXEC), 0);
        fHelperInput = toHelper[0];
        fInput = toHelper[1];
        fOutput = fromHelper[0];
        fFiller = fcntl(fromHelper[1], F_DUPFD_CLOEXEC, 0);
        fRequestsBefore = fServer->Requests().size();
        fRun = std::async(std::launch::async, [this, in = toHelper[0], out = fromHelper[1]] {
            const int code = RunInstallHelper(fSetup, in, out);
            close(in);
            close(out);
            return code;
        });
    }
    // The helper's lines up to and with the one that begins with mark; false when it
    // ended first.
    bool ReadUntil(char mark) {
        for (;;) {
            const qsizetype end = fReceived.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = fReceived.left(end);
                fReceived.remove(0, end + 1);
                fLines << line;
                if (line.startsWith(mark)) return true;
                continue;
            }
            pollfd p{fOutput, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) return false;
            char block[512];
            const ssize_t n = read(fOutput, block, sizeof block);
            if (n <= 0) return false;
            fReceived.append(block, n);
        }
    }
    void Tell(const QByteArray& bytes) const {
        ASSERT_EQ(write(fInput, bytes.constData(), bytes.size()), bytes.size());
    }
    // What a caller who kept a copy of the helper's output can do: the pipe filled
    // to its last byte through a description of the test's own, then O_NONBLOCK
    // cleared on the description the helper was handed, through the copy.
    void FillOutputAndMakeItBlock() const {
        const std::string name = "/proc/self/fd/" + std::to_string(fFiller);
        const int own = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(own, 0);
        const QByteArray block(4096, 'x');
        while (write(own, block.constData(), block.size()) > 0) {
        }
        EXPECT_EQ(write(own, "x", 1), -1);  // not a byte more
        close(own);
        ASSERT_EQ(fcntl(fFiller, F_SETFL, fcntl(fFiller, F_GETFL) & ~O_NONBLOCK), 0);
    }
    // A run of its own: the old program alone installed, the package announced at
    // packageURL (the fixture's by default), the helper started.
    void StartRun(const QString& packageURL = {}) {
        InstallProgram(kOldProgram);
        QFile::remove(InstalledPath("Korvane.bak"));
        QJsonObject manifest = fManifest;
        if (!packageURL.isEmpty()) manifest["url"] = packageURL;
        WriteManifest(manifest);
        fLines.clear();
        fReceived.clear();
        Start();
    }
    // What a run left: the new program or the old, its backup or none, and no
    // download folder; then the run's ends are closed.
    void ExpectLeft(bool installed, bool backup) {
        EXPECT_EQ(FileBytes(InstalledPath()), installed ? kNewProgram : kOldProgram);
        EXPECT_EQ(Entries(),
                  backup ? QStringList({"Korvane", "Korvane.bak"}) : QStringList({"Korvane"}));
        EXPECT_TRUE(NoDownloadFolderLeft());
        CloseEnd(fInput);
        CloseEnd(fOutput);
    }
    // Nothing of the helper's download folder is left.
    bool NoDownloadFolderLeft() const {
        return QDir(fTemp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            .isEmpty();
    }
    // The exit code once the helper has ended by itself; -1 when it has not (the
    // guard is far beyond every bound given to it).
    int Ended() {
        if (fRun.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return -1;
        const int code = fRun.get();
        CloseEnd(fFiller);
        ReadUntil('\0');  // the rest, up to its end
        return code;
    }
    static void CloseEnd(int& fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    bool PackageRequested() const {
        return fServer->Requests().mid(fRequestsBefore).join(" ").contains("Korvane_2_6.zip");
    }
    QStringList Entries() const {
        return QDir(fInstall.path()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir fSystem, fTemp;
    QByteArray fOldTemp;
    QJsonObject fManifest;
    TInstallHelperSetup fSetup;
    int fInput = -1, fOutput = -1, fFiller = -1;
    int fHelperInput = -1;  // the helper's end of its input, until it ends
    qsizetype fRequestsBefore = 0;
    std::future<int> fRun;
    QByteArray fReceived;
    QByteArrayList fLines;
};

// What the window says after which line: each word counts only as the answer to
// the line before it, alone, and within its bound; the helper ends by itself
// whatever else happens, the old program kept unless the new one was installed.
TEST_F(HelperRunInProcessTest, TakesEachWordOnlyInItsStepAndWithinItsBound) {
    const struct {
        const char* Name;
        std::vector<std::pair<char, QByteArray>> Window;  // after the line, these bytes
        bool Hang;                                        // the package never comes
        bool Downloads;                                   // the package was asked for
        bool Installed;  // the new program stays, with the old one as its backup
        const char* LastLine;
    } cases[] = {
        {"silent after M", {}, false, false, false, "M 131078"},
        {"silent after V", {{'M', "go\n"}}, false, true, false, "V"},
        {"silent after I", {{'M', "go\n"}, {'V', "install\n"}}, false, true, true, "I"},
        {"go and started in one write", {{'M', "go\nstarted\n"}}, false, false, false, "M 131078"},
        {"started in place of go", {{'M', "started\n"}}, false, false, false, "M 131078"},
        {"install in place of go", {{'M', "install\n"}}, false, false, false, "M 131078"},
        {"a line without end", {{'M', QByteArray(2000, 'g')}}, false, false, false, "M 131078"},
        {"started during the download",
         {{'M', "go\n"}, {'S', "started\n"}},
         true,
         true,
         false,
         "S 4"},
        {"started before install", {{'M', "go\n"}, {'V', "started\n"}}, false, true, false, "V"},
        {"install and started in one write",
         {{'M', "go\n"}, {'V', "install\nstarted\n"}},
         false,
         true,
         false,
         "V"},
        {"input closed at the hold", {{'M', "go\n"}, {'V', ""}}, false, true, false, "S 4"},
        {"a wrong word after I",
         {{'M', "go\n"}, {'V', "install\n"}, {'I', "go\n"}},
         false,
         true,
         false,
         "R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartRun(c.Hang ? fServer->URL("/hang/Korvane_2_6.zip") : QString());
        for (const auto& [mark, bytes] : c.Window) {
            // After go, S is "S 1": the download has begun.
            ASSERT_TRUE(ReadUntil(mark)) << fLines.join('|').toStdString();
            if (c.Hang && mark == 'S') {  // the package asked for, and waited on
                ASSERT_TRUE(QTest::qWaitFor([this] { return PackageRequested(); }, 20000));
            }
            if (bytes.isEmpty())
                CloseEnd(fInput);
            else
                Tell(bytes);
        }
        EXPECT_EQ(Ended(), 1) << fLines.join('|').toStdString();
        ASSERT_FALSE(fLines.isEmpty());
        EXPECT_TRUE(fLines.last().startsWith(c.LastLine)) << fLines.join('|').toStdString();
        EXPECT_EQ(PackageRequested(), c.Downloads) << fServer->Requests().join(" ").toStdString();
        ExpectLeft(c.Installed, c.Installed);
    }
}

// A window that never reads, and whose side has made the helper's output blocking
// again: at every step, once a line cannot go within its bound the helper takes
// the window for gone and ends, the program whole, the lock released, its download
// folder gone. Before the install nothing is installed; once the window has said
// install, the new program stays as when the window goes.
TEST_F(HelperRunInProcessTest, AWindowThatNeverReadsEndsTheHelperWithinItsBoundAtEveryStep) {
    fSetup.Bounds.OutputMs = 100;
    const struct {
        const char* Name;
        std::vector<std::pair<char, QByteArray>> Before;  // after the line, these words
        char FillAt;                                      // then the pipe filled after this line
        QByteArray After;                                 // and then this word
        bool Trickle;                                     // the package comes a byte at a time
        int Code;
        bool Installed;
        bool Backup;
    } cases[] = {
        {"at M", {}, 'M', "go\n", false, 1, false, false},
        {"during the download", {{'M', "go\n"}}, 'P', "", true, 1, false, false},
        {"at the install", {{'M', "go\n"}}, 'V', "install\n", false, 0, true, true},
        {"at I, started", {{'M', "go\n"}, {'V', "install\n"}}, 'I', "started\n", false, 0, true,
         false},
        {"at I, failed", {{'M', "go\n"}, {'V', "install\n"}}, 'I', "failed\n", false, 1, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartRun(c.Trickle ? fServer->URL("/trickle/600/2/Korvane_2_6.zip") : QString());
        for (const auto& [mark, word] : c.Before) {
            ASSERT_TRUE(ReadUntil(mark)) << fLines.join('|').toStdString();
            Tell(word);
        }
        ASSERT_TRUE(ReadUntil(c.FillAt)) << fLines.join('|').toStdString();
        FillOutputAndMakeItBlock();
        if (!c.After.isEmpty()) Tell(c.After);
        EXPECT_EQ(Ended(), c.Code) << fLines.join('|').toStdString();
        ExpectLeft(c.Installed, c.Backup);
    }
}

// What a window does at one of the helper's questions (M, V, I).
enum class TWindowAct {
    waAnswer,           // the word asked for (at I: started)
    waOtherAnswer,      // at I only: failed
    waWrong,            // anything else, or more
    waClose,            // closes the helper's input
    waSilent,           // says nothing
    waFillThenAnswer,   // makes the output block, fills it, then answers
    waFillThenOther,    // at I only: the same, then failed
};
const char* ActName(TWindowAct act) {
    static const char* const names[] = {"answer", "other answer", "wrong", "close",
                                        "silent", "fill, answer", "fill, other answer"};
    return names[static_cast<int>(act)];
}

// What the helper must leave after a window's acts: exit code, new program, backup.
struct TLeft {
    int Code;
    bool Installed;
    bool Backup;
};
TLeft Expected(const std::vector<TWindowAct>& acts) {
    using A = TWindowAct;
    const TLeft old{1, false, false};
    if (acts.empty()) return old;
    const A m = acts[0];
    if (m != A::waAnswer || acts.size() < 2) return old;
    const A v = acts[1];
    if (v == A::waFillThenAnswer) return {0, true, true};  // installed, then told nothing
    if (v != A::waAnswer || acts.size() < 3) return old;
    switch (acts[2]) {
        case A::waAnswer:
        case A::waFillThenAnswer:
            return {0, true, false};
        case A::waClose:
            return {0, true, true};
        case A::waSilent:
            return {1, true, true};
        default:  // failed, or a wrong word: the old program back
            return old;
    }
}

// The promise at every step, over sequences of what a window may do at each
// question: the helper ends within its bounds by itself, the program is whole at
// every moment, and at its end the lock is released and its download folder gone;
// the program left is the one the acts ask for. Sequences that once failed stay as
// fixed rows; then seeded ones.
TEST_F(HelperRunInProcessTest, EndsWithAWholeProgramAndNothingHeldWhateverTheWindowDoes) {
    fSetup.Bounds.OutputMs = 100;
    using A = TWindowAct;
    std::vector<std::vector<A>> sequences = {
        {A::waFillThenAnswer},
        {A::waAnswer, A::waFillThenAnswer},
        {A::waAnswer, A::waAnswer, A::waWrong},
        {A::waAnswer, A::waAnswer, A::waFillThenOther},
    };
    const unsigned seed = 20261217;
    std::mt19937 random(seed);
    const auto pick = [&random](int count) {
        return static_cast<int>(std::uniform_int_distribution<int>(0, count - 1)(random));
    };
    // The question at which the window stops answering as asked, and what it does
    // there (at I, any of its acts ends the run).
    for (int i = 0; i < 18; ++i) {
        const int last = pick(3);
        std::vector<A> acts(static_cast<size_t>(last), A::waAnswer);
        const std::vector<A> ends =
            last < 2 ? std::vector<A>{A::waWrong, A::waClose, A::waSilent, A::waFillThenAnswer}
                     : std::vector<A>{A::waAnswer,         A::waOtherAnswer, A::waWrong,
                                      A::waClose,          A::waSilent,      A::waFillThenAnswer,
                                      A::waFillThenOther};
        acts.push_back(ends[static_cast<size_t>(pick(static_cast<int>(ends.size())))]);
        sequences.push_back(acts);
    }
    const QByteArray wrongWords[] = {"go\n",    "install\n", "started\n",  "failed\n",
                                     "\n",      "Go\n",      "install \n", QByteArray(600, 'i'),
                                     "go\ngo\n", "started\nfailed\n"};
    const char marks[] = {'M', 'V', 'I'};
    const QByteArray answers[] = {"go\n", "install\n", "started\n"};
    for (size_t n = 0; n < sequences.size(); ++n) {
        const std::vector<A>& acts = sequences[n];
        std::string trace = "seed " + std::to_string(seed) + ", sequence " + std::to_string(n) + ":";
        StartRun();
        for (size_t step = 0; step < acts.size(); ++step) {
            trace += std::string(" ") + marks[step] + " " + ActName(acts[step]) + ";";
            SCOPED_TRACE(trace);
            ASSERT_TRUE(ReadUntil(marks[step])) << fLines.join('|').toStdString();
            const QByteArray other = step == 2 ? QByteArray("failed\n") : answers[step];
            QByteArray wrong;
            do {
                wrong = wrongWords[pick(std::size(wrongWords))];
            } while (wrong == answers[step] || (step == 2 && wrong == other));
            switch (acts[step]) {
                case A::waAnswer:
                    Tell(answers[step]);
                    break;
                case A::waOtherAnswer:
                    Tell(other);
                    break;
                case A::waWrong:
                    trace += " (" + wrong.left(12).replace('\n', "\\n").toStdString() + ")";
                    Tell(wrong);
                    break;
                case A::waClose:
                    CloseEnd(fInput);
                    break;
                case A::waSilent:
                    break;
                case A::waFillThenAnswer:
                    FillOutputAndMakeItBlock();
                    Tell(answers[step]);
                    break;
                case A::waFillThenOther:
                    FillOutputAndMakeItBlock();
                    Tell(other);
                    break;
            }
            const QByteArray program = FileBytes(InstalledPath());
            EXPECT_TRUE(program == kOldProgram || program == kNewProgram);
        }
        SCOPED_TRACE(trace);
        const TLeft left = Expected(acts);
        EXPECT_EQ(Ended(), left.Code) << fLines.join('|').toStdString();
        ExpectLeft(left.Installed, left.Backup);
        if (HasFailure()) break;
    }
}

// An input socket whose low-water mark the caller raised: poll may call it
// readable for fewer bytes than the mark, and the helper takes what is there
// without waiting for the rest.
TEST_F(HelperRunInProcessTest, AnInputSocketWithARaisedLowWaterMarkHoldsNothingUp) {
    Start(true);
    const int mark = 4096;
    ASSERT_EQ(setsockopt(fHelperInput, SOL_SOCKET, SO_RCVLOWAT, &mark, sizeof mark), 0);
    ASSERT_TRUE(ReadUntil('M'));
    Tell("go\n");
    ASSERT_TRUE(ReadUntil('V')) << fLines.join('|').toStdString();
    Tell("install\n");
    ASSERT_TRUE(ReadUntil('I')) << fLines.join('|').toStdString();
    Tell("started\n");
    EXPECT_EQ(Ended(), 0) << fLines.join('|').toStdString();
    EXPECT_EQ(fLines.last(), "B");
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    EXPECT_EQ(Entries(), QStringList{"Korvane"});
    EXPECT_TRUE(NoDownloadFolderLeft());
}

// An administrator's file too large to be his few lines stops the helper with the
// failure of a system file that cannot be read, before any request.
TEST_F(HelperRunInProcessTest, ASystemFileOverItsCapStopsTheHelperWithItsFailure) {
    QFile system(fSystem.filePath("Korvane.ini"));
    ASSERT_TRUE(system.open(QIODevice::Append));
    ASSERT_TRUE(system.write("; " + QByteArray(1024 * 1024, 'x') + "\n") > 0);
    system.close();
    Start();
    EXPECT_EQ(Ended(), 1);
    ASSERT_EQ(fLines.size(), 3) << fLines.join('|').toStdString();
    const std::optional<TProtocolMessage> refusal = ParseProtocolLine(fLines[2]);
    ASSERT_TRUE(refusal && FailureOf(*refusal));
    EXPECT_EQ(FailureOf(*refusal)->Kind, TUpdaterFailureKind::fkSystemSettings);
    EXPECT_TRUE(fServer->Requests().isEmpty()) << fServer->Requests().join(" ").toStdString();
}

// A folder that others can change is refused before the manifest is even asked for.
TEST_F(HelperRunInProcessTest, AnUnsafeInstallFolderIsRefusedBeforeAnyDownload) {
    chmod(QFile::encodeName(fInstall.path()).constData(), 0777);
    Start();
    EXPECT_EQ(Ended(), 1);
    chmod(QFile::encodeName(fInstall.path()).constData(), 0700);
    ASSERT_EQ(fLines.size(), 2) << fLines.join('|').toStdString();
    const std::optional<TProtocolMessage> refusal = ParseProtocolLine(fLines[1]);
    ASSERT_TRUE(refusal && FailureOf(*refusal));
    EXPECT_EQ(FailureOf(*refusal)->Kind, TUpdaterFailureKind::fkFolderUnsafe);
    EXPECT_TRUE(fServer->Requests().isEmpty()) << fServer->Requests().join(" ").toStdString();
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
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
