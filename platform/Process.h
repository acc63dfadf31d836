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
#include <functional>
#include <optional>

namespace korvane {

// On whose behalf this process runs.
enum class TPrivilege {
    prUser,             // as the user who started it
    prElevatedForUser,  // as root for an invoking user; started programs run as that user
    prElevated,         // with rights the user who started it lacks, the user unknown
};

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // Starts program (a path) with the arguments in folder; 0 when it started,
    // otherwise the system error code (errno) of the failed start.
    virtual int StartDetached(const QString& program, const QStringList& arguments,
                              const QString& folder) = 0;
    // Starts program directly when targetFolder is writable for this process, else
    // through pkexec; true only once the program said that it runs (AnnounceStarted),
    // false when the elevation was refused or the program did not start.
    virtual bool StartElevated(const QString& program, const QStringList& arguments,
                               const QString& targetFolder) = 0;
    // A program running elevated trusts nothing that the invoking user can write.
    virtual TPrivilege Privilege() const = 0;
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
    TPrivilege Privilege() const override { return ProcessPrivilege(); }

    // How long StartElevated waits for the program to say that it runs; the
    // elevation prompt is answered within it.
    int StartWaitMs = 60000;
    // Whether this process can change a folder itself (tests running as root say no).
    std::function<bool(const QString& folder)> CanWrite;

    static TPrivilege ProcessPrivilege();
};

// What a program that StartElevated starts writes to its standard output once it runs.
inline constexpr char kStartedAnnouncement[] = "korvane-started\n";

// Called by a program that StartElevated starts, as soon as it runs: tells the
// waiting starter (through its standard output, when that is a pipe) and then
// detaches the standard output from it.
void AnnounceStarted();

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
