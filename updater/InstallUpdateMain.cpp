// korvane-install-update: the privileged steps of an update, started through pkexec
// by KorvaneUpdater (see updater/UnitInstallHelper.h). It takes nothing from whoever
// starts it: no argument, no environment, no limit, no scheduling, no signal
// setting, no terminal, no folder, no file of a user's, and of the descriptors it
// is given only its input and output, through descriptions of its own.

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/EmbedFileVersion.h"
#include "platform/OwnedFd.h"
#include "platform/Http.h"
#include "platform/Process.h"
#include "platform/UpdateManifest.h"
#include "updater/UnitInstallHelper.h"

namespace {

constexpr rlim_t kStackBytes = rlim_t{8} * 1024 * 1024;

// Limits of our own, whatever the caller's were: none that a download, a check or
// the writing of the new program could reach, and no core file of root's memory.
// Without the rights to raise a hard limit (a run for the tests), the soft one goes
// as near as the hard one allows.
void SetOwnLimits() {
    const struct {
        int Resource;
        rlim_t Soft, Hard;
    } limits[] = {
        {RLIMIT_FSIZE, RLIM_INFINITY, RLIM_INFINITY},  {RLIMIT_CPU, RLIM_INFINITY, RLIM_INFINITY},
        {RLIMIT_CORE, 0, 0},                           {RLIMIT_NOFILE, 4096, 4096},
        {RLIMIT_AS, RLIM_INFINITY, RLIM_INFINITY},     {RLIMIT_DATA, RLIM_INFINITY, RLIM_INFINITY},
        {RLIMIT_STACK, kStackBytes, RLIM_INFINITY},    {RLIMIT_NPROC, RLIM_INFINITY, RLIM_INFINITY},
        {RLIMIT_RTTIME, RLIM_INFINITY, RLIM_INFINITY}, {RLIMIT_LOCKS, RLIM_INFINITY, RLIM_INFINITY},
    };
    for (const auto& l : limits) {
        rlimit own{l.Soft, l.Hard};
        if (setrlimit(l.Resource, &own) == 0) continue;
        rlimit held{};
        if (getrlimit(l.Resource, &held) != 0) continue;
        own.rlim_max = held.rlim_max;
        own.rlim_cur = held.rlim_max == RLIM_INFINITY ? l.Soft : std::min(l.Soft, held.rlim_max);
        setrlimit(l.Resource, &own);
    }
    // Threads that libraries start take their stack size from the limit the
    // program began with.
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) == 0) {
        pthread_attr_setstacksize(&attr, kStackBytes);
        pthread_setattr_default_np(&attr);
        pthread_attr_destroy(&attr);
    }
}

// The signals a terminal, or its hanging up, sends to whoever it controls.
void IgnoreTerminalSignals() {
    for (const int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
        signal(sig, SIG_IGN);
}

// Signal settings survive exec: every signal back to its default but the
// terminal's, and then none blocked. One the caller left pending ends us here,
// before anything is done.
void ResetSignals() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    IgnoreTerminalSignals();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The timer slack, the scheduling class, the nice value and the I/O class are the
// caller's too: a slack of minutes would stretch every bounded wait, an idle class
// could starve the install. The slack is set outright: the one a reset would give
// back is the caller's too. A control group of the caller's (which she may freeze
// or cap) is left for the root group where we may.
void ResetScheduling() {
    constexpr unsigned long kTimerSlackNs = 50000;  // the kernel's own
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0UL, 0UL, 0UL);
    sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER, &normal);
    setpriority(PRIO_PROCESS, 0, 0);
    constexpr int kIoprioWhoProcess = 1;
    syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, 0);
    const int group = open("/sys/fs/cgroup/cgroup.procs", O_WRONLY | O_CLOEXEC);
    if (group >= 0) {
        [[maybe_unused]] const ssize_t moved = write(group, "0", 1);
        close(group);
    }
}

// Nothing of the caller's stays open but what we talk through, and no name is
// looked up from the folder she started us in.
void DropTheCallersFiles() {
    close_range(STDERR_FILENO + 1, ~0U, 0);
    if (chdir("/") != 0) _exit(1);
}

void PointAtNull(std::initializer_list<int> fds) {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    for (const int fd : fds) dup2(null, fd);
    close(null);
}

// Standard error is the caller's alone and may never be read: one try, without
// waiting, and then it is closed for good, so that no library's warning waits on it.
void SayAndCloseStandardError(const char* text) {
    if (text) {
        const korvane::TPrivateStream error(STDERR_FILENO,
                                            korvane::TPrivateStream::TDirection::sdWrite);
        if (error.Valid()) [[maybe_unused]] const ssize_t n = error.Write(text, std::strlen(text));
    }
    PointAtNull({STDERR_FILENO});
}

// A session of our own, with no controlling terminal: no key pressed in the caller's
// terminal stops, continues or ends us at a moment of its choosing. A process that
// leads its group (as a shell starts a job, as the window starts pkexec) cannot
// begin a session: it then waits, deaf to the terminal, for a child that does, and
// ends with it; the child ends with it too, should it be killed.
void LeaveTheCallersSession() {
    if (setsid() >= 0) return;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) _exit(1);
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent || setsid() < 0) _exit(1);
        return;
    }
    // Only the child talks to the window.
    PointAtNull({STDIN_FILENO, STDOUT_FILENO});
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

int main(int argc, char**) {
    SetOwnLimits();
    ResetSignals();
    ResetScheduling();
    DropTheCallersFiles();
    LeaveTheCallersSession();
    if (argc > 1) {
        SayAndCloseStandardError("korvane-install-update: not started: it takes no arguments\n");
        return korvane::kElevatedArgumentsExitCode;
    }
    SayAndCloseStandardError(nullptr);
    // Whatever the caller's environment held (a display, a bus, a temporary folder,
    // library settings) is gone before any library looks at it.
    clearenv();
    setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
    umask(022);
    korvane::TInstallHelperSetup setup;
    setup.InstallFolder = korvane::OwnExecutableFolder();
#ifdef KORVANE_INSTALL_HELPER_FOR_TESTS
    // The build for the tests only: its system file lies beside it, and it may
    // fetch from the tests' plain-http server on this machine.
    korvane::SetSystemSettingsFileName(setup.InstallFolder + QStringLiteral("test-system.ini"));
    korvane::AllowLoopbackHttpForTests(true);
    setup.LoopbackHttp = true;
#endif
    return korvane::RunInstallHelper(setup, STDIN_FILENO, STDOUT_FILENO);
}
