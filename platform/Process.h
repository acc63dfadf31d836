#pragma once
// Starting other programs: detached (the started program outlives us, inherits no
// handle and runs in its own session), and with administrator rights through
// pkexec when the folder it has to change is not writable for us.
//
// Every start goes through one process-wide service, so that tests can record the
// starts instead of running programs (SetAppProcesses).
//
// A program that pkexec started runs as root with a cleaned environment; it finds
// the invoking user (PKEXEC_UID) again for the user's settings and locks, and the
// programs it starts run as that user, never elevated.

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // Starts program (a path) with the arguments in folder; 0 when it started,
    // otherwise the system error code (errno) of the failed start.
    virtual int StartDetached(const QString& program, const QStringList& arguments,
                              const QString& folder) = 0;
    // Starts program directly when targetFolder is writable for this process, else
    // through pkexec; false when neither is possible or the start failed.
    virtual bool StartElevated(const QString& program, const QStringList& arguments,
                               const QString& targetFolder) = 0;
};

// The real starts, or the stand-in a test installed.
ProcessLauncher& AppProcesses();
// Installs a replacement (not owned); nullptr brings the real one back.
void SetAppProcesses(ProcessLauncher* launcher);

// The POSIX implementation behind AppProcesses().
class TSystemProcessLauncher : public ProcessLauncher {
  public:
    int StartDetached(const QString& program, const QStringList& arguments,
                      const QString& folder) override;
    bool StartElevated(const QString& program, const QStringList& arguments,
                       const QString& targetFolder) override;
};

// One command-line text for a list of arguments, and back, exactly: arguments are
// joined by single blanks; one that is empty or holds white space or a quote is
// enclosed in double quotes, a quote inside it written as three quotes (the rules
// of QProcess::splitCommand, which SplitCommandLine follows, keeping empty ones).
QString JoinCommandLine(const QStringList& arguments);
QStringList SplitCommandLine(const QString& commandLine);

// The user who ran pkexec, while this process runs as root on that user's behalf.
std::optional<uid_t> InvokingUserId();
// Points XDG_CONFIG_HOME and XDG_RUNTIME_DIR at the invoking user's folders when
// pkexec started this process (they are not set then); nothing otherwise.
void AdoptInvokingUserEnvironment();

}  // namespace korvane
