// korvane-install-update: the privileged steps of an update, started through pkexec
// by KorvaneUpdater (see updater/UnitInstallHelper.h). It takes nothing from whoever
// starts it: no argument, no environment, no terminal, no file of a user's.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/EmbedFileVersion.h"
#include "platform/Http.h"
#include "platform/Process.h"
#include "platform/UpdateManifest.h"
#include "updater/UnitInstallHelper.h"

namespace {

// The signals a terminal, or its hanging up, sends to whoever it controls.
void IgnoreTerminalSignals() {
    for (const int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
        signal(sig, SIG_IGN);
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
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

int main(int argc, char**) {
    IgnoreTerminalSignals();
    LeaveTheCallersSession();
    if (argc > 1) {
        std::fprintf(stderr, "korvane-install-update: not started: it takes no arguments\n");
        return korvane::kElevatedArgumentsExitCode;
    }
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
