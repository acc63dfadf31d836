#include "platform/Process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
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

// The identity a started program takes when this process runs elevated for a user.
struct TTargetUser {
    uid_t Uid = 0;
    gid_t Gid = 0;
    std::vector<gid_t> Groups;
    std::string Home, Name;
};

std::optional<TTargetUser> TargetUser() {
    const std::optional<uid_t> uid = InvokingUserId();
    if (!uid) return std::nullopt;
    const passwd* pw = getpwuid(*uid);
    if (!pw) return std::nullopt;
    TTargetUser user{*uid, pw->pw_gid, {}, pw->pw_dir, pw->pw_name};
    int count = 64;
    user.Groups.resize(static_cast<size_t>(count));
    if (getgrouplist(pw->pw_name, pw->pw_gid, user.Groups.data(), &count) < 0) {
        user.Groups.resize(static_cast<size_t>(count));
        getgrouplist(pw->pw_name, pw->pw_gid, user.Groups.data(), &count);
    }
    user.Groups.resize(static_cast<size_t>(count));
    return user;
}

// The environment of the started program: ours, with the user's own names and home
// when it drops back to that user.
std::vector<std::string> ChildEnvironment(const std::optional<TTargetUser>& user) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        if (user && (entry.rfind("HOME=", 0) == 0 || entry.rfind("USER=", 0) == 0 ||
                     entry.rfind("LOGNAME=", 0) == 0))
            continue;
        env.push_back(entry);
    }
    if (user) {
        env.push_back("HOME=" + user->Home);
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

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(int reportFd, int stdoutFd, const char* folder, char** argv,
                            char** envp, const std::optional<TTargetUser>& user) {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    int error = 0;
    if (stdoutFd >= 0 && dup2(stdoutFd, STDOUT_FILENO) < 0) error = errno;
    if (user && (setgroups(user->Groups.size(), user->Groups.data()) != 0 ||
                 setgid(user->Gid) != 0 || setuid(user->Uid) != 0))
        error = errno;
    if (error == 0 && chdir(folder) != 0) error = errno;
    if (error == 0) {
        execve(argv[0], argv, envp);
        error = errno;
    }
    [[maybe_unused]] const ssize_t written = write(reportFd, &error, sizeof error);
    _exit(127);
}

// Starts program detached; stdoutFd (when not negative) becomes its standard output.
int StartProcess(const QString& program, const QStringList& arguments, const QString& folder,
                 int stdoutFd) {
    std::vector<std::string> args{QFile::encodeName(program).toStdString()};
    for (const QString& a : arguments) args.push_back(a.toStdString());
    const std::optional<TTargetUser> user = TargetUser();
    std::vector<std::string> env = ChildEnvironment(user);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const std::string dir =
        QFile::encodeName(folder.isEmpty() ? QDir::currentPath() : folder).toStdString();

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        return error;
    }
    if (child == 0) {
        close(fds[0]);
        ExecChild(fds[1], stdoutFd, dir.c_str(), argv.data(), envp.data(), user);
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; otherwise it carries the error.
    int error = 0;
    ssize_t got;
    while ((got = read(fds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    if (got == static_cast<ssize_t>(sizeof error)) return error;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return ECHILD;
    return 0;
}

// Reads what the started program writes until it announces itself (true), or the
// pipe closes without that (the program or pkexec ended), or time is up (false).
bool AwaitAnnouncement(int fd, int waitMs) {
    using TClock = std::chrono::steady_clock;
    const auto deadline = TClock::now() + std::chrono::milliseconds(waitMs);
    std::string received;
    const std::string wanted(kStartedAnnouncement);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        received.append(buffer, static_cast<size_t>(n));
        if (received.find(wanted) != std::string::npos) return true;
        if (received.size() > 4096) received.erase(0, received.size() - wanted.size());
    }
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
    return StartProcess(program, arguments, folder, -1);
}

// pkexec ends at once with 126 or 127 when the elevation is refused; once granted it
// becomes the program. Only the program's own announcement tells the two apart.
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
    const int error = StartProcess(command, commandArguments, folder, announce[1]);
    close(announce[1]);
    const bool started = error == 0 && AwaitAnnouncement(announce[0], StartWaitMs);
    close(announce[0]);
    return started;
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

void AdoptInvokingUserEnvironment() {
    const std::optional<uid_t> uid = InvokingUserId();
    if (!uid) return;
    if (const passwd* pw = getpwuid(*uid); pw && !qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        qputenv("XDG_CONFIG_HOME", QByteArray(pw->pw_dir) + "/.config");
    const QByteArray runtime = "/run/user/" + QByteArray::number(*uid);
    struct stat st {};
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && stat(runtime.constData(), &st) == 0 &&
        S_ISDIR(st.st_mode))
        qputenv("XDG_RUNTIME_DIR", runtime);
}

}  // namespace korvane
