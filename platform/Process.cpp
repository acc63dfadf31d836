#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace korvane {

namespace {

ProcessLauncher*& InstalledLauncher() {
    static ProcessLauncher* launcher = nullptr;
    return launcher;
}

bool NeedsQuotes(const QString& argument) {
    if (argument.isEmpty()) return true;
    for (const QChar ch : argument)
        if (ch.isSpace() || ch == u'"') return true;
    return false;
}

std::vector<std::string> OwnEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// How a started program hangs together with us.
enum class TStartKind {
    skDetached,  // a grandchild in its own session: nothing of it is left to us
    skChild,     // our own child in its own session, to be reaped by us
};

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(int reportFd, int stdinFd, int stdoutFd, const char* folder,
                            char** argv, char** envp, TStartKind kind) {
    setsid();
    if (kind == TStartKind::skDetached) {
        const pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    }
    int error = 0;
    if (stdinFd >= 0 && dup2(stdinFd, STDIN_FILENO) < 0) error = errno;
    if (error == 0 && stdoutFd >= 0 && dup2(stdoutFd, STDOUT_FILENO) < 0) error = errno;
    if (error == 0 && chdir(folder) != 0) error = errno;
    if (error == 0) {
        execve(argv[0], argv, envp);
        error = errno;
    }
    [[maybe_unused]] const ssize_t written = write(reportFd, &error, sizeof error);
    _exit(127);
}

void WaitFor(pid_t child, int& status) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

struct TStarted {
    int Error = 0;     // 0, or the system error code of the failed start
    pid_t Child = -1;  // skChild: the running child
};

// Starts program; stdinFd and stdoutFd (when not negative) become its standard
// input and output.
TStarted StartProcess(const QString& program, const QStringList& arguments,
                      const QString& folder, int stdinFd, int stdoutFd, TStartKind kind) {
    std::vector<std::string> args{QFile::encodeName(program).toStdString()};
    for (const QString& a : arguments) args.push_back(a.toStdString());
    std::vector<std::string> env = OwnEnvironment();
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const std::string dir =
        QFile::encodeName(folder.isEmpty() ? QDir::currentPath() : folder).toStdString();

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {errno};
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        return {error};
    }
    if (child == 0) {
        close(fds[0]);
        ExecChild(fds[1], stdinFd, stdoutFd, dir.c_str(), argv.data(), envp.data(), kind);
    }
    close(fds[1]);
    // The pipe closes on a successful exec; otherwise it carries the error.
    int error = 0;
    ssize_t got;
    while ((got = read(fds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    const bool failed = got == static_cast<ssize_t>(sizeof error);
    int status = 0;
    if (kind == TStartKind::skDetached || failed) WaitFor(child, status);
    if (failed) return {error};
    if (kind == TStartKind::skChild) return {0, child};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {ECHILD};
    return {0};
}

bool Ended(pid_t child) {
    int status = 0;
    pid_t result;
    while ((result = waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return result != 0;
}

// A child that still runs is reaped whenever it ends, without holding us up.
void ReapWhenEnded(pid_t child) {
    if (Ended(child)) return;
    std::thread([child] {
        int status = 0;
        WaitFor(child, status);
    }).detach();
}

constexpr int kWaitSliceMs = 50;

// Reads what the started program writes until it announces itself (true), or the
// pipe closes without that, or the child (pkexec, or the program it became) ended
// without it, or time is up (false). Between slices of the wait, whileWaiting runs.
bool AwaitAnnouncement(int fd, pid_t child, int waitMs, const std::function<void()>& whileWaiting) {
    using TClock = std::chrono::steady_clock;
    const auto deadline = TClock::now() + std::chrono::milliseconds(waitMs);
    std::string received;
    const std::string wanted(kStartedAnnouncement);
    bool ended = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int slice = ended ? 0 : static_cast<int>(std::min<long long>(left.count(), kWaitSliceMs));
        const int ready = poll(&p, 1, slice);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) {
            // What an ended child wrote before it ended has been read by now.
            if (ended) return false;
            ended = Ended(child);
            if (whileWaiting) whileWaiting();
            continue;
        }
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        received.append(buffer, static_cast<size_t>(n));
        if (received.find(wanted) != std::string::npos) return true;
        if (received.size() > 4096) received.erase(0, received.size() - wanted.size());
    }
}

// The starter's windows keep painting while the elevation prompt is up; the user's
// input waits until the start is decided.
void ProcessNonInputEvents() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A uid written in decimal; "4294967295" (the kernel's "unset") and anything else
// is none.
std::optional<uid_t> UidText(const QByteArray& text) {
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok);
    if (!ok || value >= 4294967295ull) return std::nullopt;
    return static_cast<uid_t>(value);
}

std::optional<uid_t> LoginUidIn(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return UidText(f.read(32));
}

// ":1", ":1.0" and "unix:1" are the local socket X<n> in the socket folder; a
// display on another host or port has no socket here to tell its owner.
QString X11Socket(const QByteArray& display, const QString& folder) {
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) return {};
    const QByteArray host = display.left(colon);
    if (!host.isEmpty() && host != "unix") return {};
    const QByteArray number = display.mid(colon + 1).split('.').first();
    bool ok = false;
    number.toUInt(&ok);
    if (!ok) return {};
    return folder + QStringLiteral("/X") + QString::fromLatin1(number);
}

// WAYLAND_DISPLAY is a socket path, or a name in the runtime folder.
QString WaylandSocket(const QString& display, const QString& runtimeFolder) {
    if (display.isEmpty()) return {};
    if (display.startsWith(u'/')) return display;
    if (runtimeFolder.isEmpty()) return {};
    return runtimeFolder + u'/' + display;
}

}  // namespace

ProcessLauncher& AppProcesses() {
    static TSystemProcessLauncher system;
    ProcessLauncher* installed = InstalledLauncher();
    return installed ? *installed : system;
}

void SetAppProcesses(ProcessLauncher* launcher) {
    InstalledLauncher() = launcher;
}

int TSystemProcessLauncher::StartDetached(const QString& program, const QStringList& arguments,
                                          const QString& folder) {
    return StartProcess(program, arguments, folder, -1, -1, TStartKind::skDetached).Error;
}

// The program is our own child until it has announced itself or ended, so that a
// pkexec it runs first finds its parent alive.
bool TSystemProcessLauncher::StartAnnounced(const QString& program, const QStringList& arguments) {
    const QString folder = QFileInfo(program).absolutePath();
    int announce[2];
    if (pipe2(announce, O_CLOEXEC) != 0) return false;
    const TStarted started =
        StartProcess(program, arguments, folder, -1, announce[1], TStartKind::skChild);
    close(announce[1]);
    bool announced = false;
    if (started.Error == 0) {
        announced = AwaitAnnouncement(announce[0], started.Child, StartWaitMs,
                                      WhileWaiting ? WhileWaiting : ProcessNonInputEvents);
        ReapWhenEnded(started.Child);
    }
    close(announce[0]);
    return announced;
}

TPrivilege TSystemProcessLauncher::ProcessPrivilege() {
    return PrivilegeOf(ReadPrivilegeFacts());
}

// Root in its own login is that login's user. Root that another user's login
// reached, by whatever tool and with whatever environment it left, is not; nor is
// root that works on another user's display.
TPrivilege PrivilegeOf(const TPrivilegeFacts& facts) {
    if (facts.EffectiveUid != facts.RealUid) return TPrivilege::prElevated;
    if (facts.EffectiveUid != 0) return TPrivilege::prUser;
    const auto someoneElse = [](const std::vector<uid_t>& uids) {
        return std::any_of(uids.begin(), uids.end(), [](uid_t uid) { return uid != 0; });
    };
    if (someoneElse(facts.InvokingUids)) return TPrivilege::prElevated;
    if (facts.LoginUid && *facts.LoginUid != 0) return TPrivilege::prElevated;
    if (someoneElse(facts.DisplayOwners)) return TPrivilege::prElevated;
    return TPrivilege::prUser;
}

TPrivilegeFacts ReadPrivilegeFacts(const TPrivilegeSources& sources) {
    TPrivilegeFacts facts;
    facts.RealUid = getuid();
    facts.EffectiveUid = geteuid();
    facts.LoginUid = LoginUidIn(sources.LoginUidFile);
    for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
        if (const std::optional<uid_t> uid = UidText(qgetenv(name)))
            facts.InvokingUids.push_back(*uid);
    }
    for (const QString& socket : {X11Socket(qgetenv("DISPLAY"), sources.X11SocketFolder),
                                  WaylandSocket(qEnvironmentVariable("WAYLAND_DISPLAY"),
                                                qEnvironmentVariable("XDG_RUNTIME_DIR"))}) {
        struct stat st {};
        if (!socket.isEmpty() && stat(QFile::encodeName(socket).constData(), &st) == 0)
            facts.DisplayOwners.push_back(st.st_uid);
    }
    return facts;
}

TElevatedChild::TElevatedChild(const QString& program) {
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) return;
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    const TStarted started = StartProcess(pkexec, {program}, QFileInfo(program).absolutePath(),
                                          toChild[0], fromChild[1], TStartKind::skChild);
    close(toChild[0]);
    close(fromChild[1]);
    if (started.Error != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return;
    }
    fPid = started.Child;
    fInput = toChild[1];
    fOutput = fromChild[0];
}

void TElevatedChild::CloseInput() {
    if (fInput >= 0) close(fInput);
    fInput = -1;
}

void TElevatedChild::Reap() {
    if (fPid <= 0 || fReaped) return;
    int status = 0;
    WaitFor(fPid, status);
    fReaped = true;
}

void TElevatedChild::ReapIfEnded() {
    if (fPid <= 0 || fReaped) return;
    int status = 0;
    pid_t ended = -1;
    do {
        ended = waitpid(fPid, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == fPid || (ended < 0 && errno == ECHILD)) fReaped = true;
}

TElevatedChild::~TElevatedChild() {
    CloseInput();
    if (fOutput >= 0) close(fOutput);
    Reap();
}

void AnnounceStarted() {
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    const size_t size = std::strlen(kStartedAnnouncement);
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, kStartedAnnouncement, size);
    sigaction(SIGPIPE, &before, nullptr);
    // The starter stops reading: a later write there must not end this program.
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

bool RefusesElevatedArguments(int argc, const char* programName) {
    if (argc <= 1 || AppProcesses().Privilege() == TPrivilege::prUser) return false;
    std::fprintf(stderr,
                 "%s: not started: with administrator rights it takes no command-line "
                 "arguments (%d given)\n",
                 programName, argc - 1);
    return true;
}

QString OwnExecutableFolder() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString folder = QFileInfo(exe).path();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString JoinCommandLine(const QStringList& arguments) {
    QStringList parts;
    for (const QString& a : arguments) {
        if (!NeedsQuotes(a)) {
            parts << a;
            continue;
        }
        QString quoted = a;
        quoted.replace(u'"', QStringLiteral("\"\"\""));
        parts << u'"' + quoted + u'"';
    }
    return parts.join(u' ');
}

QStringList SplitCommandLine(const QString& commandLine) {
    QStringList args;
    QString current;
    bool inQuote = false;
    bool quoted = false;  // the current argument had quotes: kept even when empty
    int quoteCount = 0;
    for (const QChar ch : commandLine) {
        if (ch == u'"') {
            quoted = true;
            if (++quoteCount == 3) {
                quoteCount = 0;
                current += ch;
            }
            continue;
        }
        if (quoteCount == 1) inQuote = !inQuote;
        quoteCount = 0;
        if (!inQuote && ch.isSpace()) {
            if (!current.isEmpty() || quoted) args << current;
            current.clear();
            quoted = false;
        } else {
            current += ch;
        }
    }
    if (!current.isEmpty() || quoted) args << current;
    return args;
}

}  // namespace korvane
