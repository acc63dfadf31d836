#pragma once
// korvane-install-update: the only part of an update that runs with administrator
// rights, started through pkexec by the user's updater window where the install
// folder is not the user's to write. It fetches the manifest from the system-wide
// server itself, downloads into its own private folder, checks the package and the
// new program, installs it with a backup in the folder beside itself and rolls
// back; it reports on its standard output and takes only the three commands of
// UnitInstallProtocol.h on its standard input. It reads nothing of any user's,
// starts no program and never opens a display or a bus: the window waits for the
// main program and restarts it, as the user.

#include <QString>

namespace korvane {

inline const QString kInstallHelperName = QStringLiteral("korvane-install-update");

struct TInstallHelperSetup {
    QString InstallFolder;      // the folder beside the helper itself
    bool LoopbackHttp = false;  // a local plain-http server (the test build only)
};

// The whole run over input and output; the exit code of the program.
int RunInstallHelper(const TInstallHelperSetup& setup, int input, int output);

}  // namespace korvane
