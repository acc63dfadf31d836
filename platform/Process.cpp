#include "platform/Process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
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

// The password entry of uid with the groups of its name; nothing when either lookup
// fails, so that nobody is started with a guessed identity.
std::optional<TUserAccount> AccountOf(uid_t uid) {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    int error;
    while ((error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (size_t{1} << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found) return std::nullopt;
    TUserAccount user{uid, entry.pw_gid, {}, entry.pw_name, QFile::decodeName(entry.pw_dir)};
    int count = 64;
    user.Groups.resize(static_cast<size_t>(count));
    if (getgrouplist(entry.pw_name, entry.pw_gid, user.Groups.data(), &count) < 0) {
        if (count <= 0) return std::nullopt;
        user.Groups.resize(static_cast<size_t>(count));
        if (getgrouplist(entry.pw_name, entry.pw_gid, user.Groups.data(), &count) < 0)
            return std::nullopt;
    }
    user.Groups.resize(static_cast<size_t>(count));
    return user;
}

// The environment of the started program: ours, with the user's own names and home
// when it drops back to that user.
std::vector<std::string> ChildEnvironment(const TUserAccount* user) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        if (user && (entry.rfind("HOME=", 0) == 0 || entry.rfind("USER=", 0) == 0 ||
                     entry.rfind("LOGNAME=", 0) == 0))
            continue;
        env.push_back(entry);
    }
    if (user) {
        env.push_back("HOME=" + QFile::encodeName(user->Home).toStdString());
        env.push_back("USER=" + user->Name);
        env.push_back("LOGNAME=" + user->Name);
    }
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// In the forked child: becomes exactly the user (groups, group, user; real,
// effective and saved ids), each step checked; 0 or the error.
int DropTo(const TUserAccount& user) {
    if (setgroups(user.Groups.size(), user.Groups.data()) != 0) return errno;
    if (setresgid(user.Gid, user.Gid, user.Gid) != 0) return errno;
    if (setresuid(user.Uid, user.Uid, user.Uid) != 0) return errno;
    uid_t ruid, euid, suid;
    gid_t rgid, egid, sgid;
    if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0) return errno;
    const bool exact = ruid == user.Uid && euid == user.Uid && suid == user.Uid &&
                       rgid == user.Gid && egid == user.Gid && sgid == user.Gid &&
                       getgroups(0, nullptr) == static_cast<int>(user.Groups.size());
    return exact ? 0 : EPERM;
}

// How a started program hangs together with us.
enum class TStartKind {
    skDetached,  // a grandchild in its own session: nothing of it is left to us
    skChild,     // our own child in its own session, to be reaped by us
};

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(int reportFd, int stdoutFd, const char* folder, char** argv,
                            char** envp, const TUserAccount* user, TStartKind kind) {
    setsid();
    if (kind == TStartKind::skDetached) {
        const pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    }
    int error = 0;
    if (stdoutFd >= 0 && dup2(stdoutFd, STDOUT_FILENO) < 0) error = errno;
    if (error == 0 && user) error = DropTo(*user);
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

// Starts program; stdoutFd (when not negative) becomes its standard output. Elevated
// for a user, the program runs as that user or, when that user cannot be resolved,
// not at all (EPERM).
TStarted StartProcess(const QString& program, const QStringList& arguments,
                      const QString& folder, int stdoutFd, TStartKind kind) {
    std::optional<TUserAccount> user;
    if (const std::optional<uid_t> uid = InvokingUserId()) {
        user = AccountOf(*uid);
        if (!user) return {EPERM};
    }
    std::vector<std::string> args{QFile::encodeName(program).toStdString()};
    for (const QString& a : arguments) args.push_back(a.toStdString());
    std::vector<std::string> env = ChildEnvironment(user ? &*user : nullptr);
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
        ExecChild(fds[1], stdoutFd, dir.c_str(), argv.data(), envp.data(),
                  user ? &*user : nullptr, kind);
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

bool FolderWritable(const QString& folder) {
    return access(QFile::encodeName(folder).constData(), W_OK) == 0;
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
    return StartProcess(program, arguments, folder, -1, TStartKind::skDetached).Error;
}

// pkexec ends at once with 126 or 127 when the elevation is refused; once granted it
// becomes the program. Only the program's own announcement tells the two apart.
// pkexec asks polkit about its parent process and refuses an orphan, so it is our own
// child, and we stay until the program announced itself or pkexec ended.
bool TSystemProcessLauncher::StartElevated(const QString& program, const QStringList& arguments,
                                           const QString& targetFolder) {
    const QString folder = QFileInfo(program).absolutePath();
    const bool writable = CanWrite ? CanWrite(targetFolder) : FolderWritable(targetFolder);
    QString command = program;
    QStringList commandArguments = arguments;
    if (!writable) {
        command = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (command.isEmpty()) return false;
        commandArguments.prepend(program);
    }
    int announce[2];
    if (pipe2(announce, O_CLOEXEC) != 0) return false;
    const TStarted started =
        StartProcess(command, commandArguments, folder, announce[1], TStartKind::skChild);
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

std::optional<TUserAccount> TSystemProcessLauncher::InvokingUser() const {
    if (ProcessPrivilege() != TPrivilege::prElevatedForUser) return std::nullopt;
    const std::optional<uid_t> uid = InvokingUserId();
    return uid ? AccountOf(*uid) : std::nullopt;
}

TPrivilege TSystemProcessLauncher::ProcessPrivilege() {
    if (geteuid() != getuid()) return TPrivilege::prElevated;
    if (geteuid() != 0) return TPrivilege::prUser;
    if (InvokingUserId()) return TPrivilege::prElevatedForUser;
    bool ok = false;
    const uint sudoUid = qEnvironmentVariable("SUDO_UID").toUInt(&ok);
    return ok && sudoUid != 0 ? TPrivilege::prElevated : TPrivilege::prUser;
}

void AnnounceStarted() {
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    const size_t size = std::strlen(kStartedAnnouncement);
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, kStartedAnnouncement, size);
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

std::optional<uid_t> InvokingUserId() {
    if (geteuid() != 0) return std::nullopt;
    bool ok = false;
    const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
    if (!ok || uid == 0) return std::nullopt;
    return static_cast<uid_t>(uid);
}

}  // namespace korvane
