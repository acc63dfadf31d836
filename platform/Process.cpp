#include "platform/Process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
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
[[noreturn]] void ExecChild(int reportFd, const char* folder, char** argv, char** envp,
                            const std::optional<TTargetUser>& user) {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    int error = 0;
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
        ExecChild(fds[1], dir.c_str(), argv.data(), envp.data(), user);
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

bool TSystemProcessLauncher::StartElevated(const QString& program, const QStringList& arguments,
                                           const QString& targetFolder) {
    const QString folder = QFileInfo(program).absolutePath();
    if (access(QFile::encodeName(targetFolder).constData(), W_OK) == 0)
        return StartDetached(program, arguments, folder) == 0;
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) return false;
    return StartDetached(pkexec, QStringList{program} + arguments, folder) == 0;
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
