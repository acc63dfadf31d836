#pragma once
// korvane-install-update: the only part of an update that runs with administrator
// rights, started through pkexec by the user's updater window where the install
// folder is not the user's to write. It fetches the manifest from the system-wide
// server itself, downloads into its own private folder, checks the package and the
// new program, installs it with a backup in the folder beside itself and rolls
// back; it reports on its standard output and takes only the commands of
// UnitInstallProtocol.h on its standard input, each in its own step and within a
// bounded time; its output never holds it up for long, whatever the caller does with
// the descriptors it handed over (the helper reads and writes them only through
// open file descriptions of its own, which never wait). It reads nothing of any user's,
// starts no program and never opens a display or a bus: the window waits for the
// main program and restarts it, as the user.

#include <QString>

#include "updater/UnitUpdaterCore.h"

namespace korvane {

inline const QString kInstallHelperName = QStringLiteral("korvane-install-update");

// How long the helper waits for the window, in milliseconds; after that it stops
// (the old program kept) or, once the new program is in place, ends with it.
struct TInstallHelperBounds {
    int GoMs = 5 * 60 * 1000;                // after M: the window waits for the main program
    int InstallMs = 10 * 60 * 1000;          // after V: the Abort question may be open meanwhile
    int OutcomeMs = 60 * 1000;               // after I: the window starts the new program
    int OutputMs = 10 * 1000;                // for a line to be taken from the output
    int InstallLockMs = kInstallLockWaitMs;  // for another install into the folder
};

struct TInstallHelperSetup {
    QString InstallFolder;      // the folder beside the helper itself
    bool LoopbackHttp = false;  // a local plain-http server (the test build only)
    TInstallHelperBounds Bounds;
};

// The whole run over input and output (pipes, terminals or local sockets; anything
// else ends the run at once, before anything is done); the exit code of the program.
int RunInstallHelper(const TInstallHelperSetup& setup, int input, int output);

}  // namespace korvane
