// korvane-install-update: the privileged steps of an update, started through pkexec
// by KorvaneUpdater (see updater/UnitInstallHelper.h). It takes nothing from whoever
// starts it: no argument, no environment, no file of a user's.

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/EmbedFileVersion.h"
#include "platform/Http.h"
#include "platform/Process.h"
#include "platform/UpdateManifest.h"
#include "updater/UnitInstallHelper.h"

int main(int argc, char**) {
    if (argc > 1) {
        std::fprintf(stderr, "korvane-install-update: not started: it takes no arguments\n");
        return korvane::kElevatedArgumentsExitCode;
    }
    // Whatever the caller's environment held (a display, a bus, a temporary folder,
    // library settings) is gone before any library looks at it.
    clearenv();
    setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
    umask(022);
    // A window that went away must not end us in the middle of an install.
    signal(SIGPIPE, SIG_IGN);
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
