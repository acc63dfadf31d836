#pragma once
// Starting other programs: detached (the started program outlives us, inherits no
// handle and runs in its own session), and with administrator rights through
// pkexec when the folder it has to change is not writable for us.
//
// Every start goes through one process-wide service, so that tests can record the
// starts instead of running programs (SetAppProcesses).
//
// A program that pkexec started runs as root with a cleaned environment, which it
// leaves as it is; it finds the invoking user (PKEXEC_UID) in the password database
// for the one file of the user's it reads, and the programs it starts run as that
// user, never elevated: when that user cannot be resolved they are not started.

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// On whose behalf this process runs.
enum class TPrivilege {
    prUser,             // as the user who started it
    prElevatedForUser,  // as root for an invoking user; started programs run as that user
    prElevated,         // with rights the user who started it lacks, the user unknown
};

// The user an elevated process works for, as the password database has it.
struct TUserAccount {
    uid_t Uid = 0;
    gid_t Gid = 0;
    std::vector<gid_t> Groups;  // the supplementary groups, the primary one included
    std::string Name;
    QString Home;
    // The user's configuration folder (~/.config, from the home folder): root takes
    // no XDG_CONFIG_HOME from anyone.
    QString ConfigFolder() const { return Home + QStringLiteral("/.config"); }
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
    // The invoking user while Privilege() is prElevatedForUser; nothing otherwise or
    // when the password database does not know that user.
    virtual std::optional<TUserAccount> InvokingUser() const = 0;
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
    std::optional<TUserAccount> InvokingUser() const override;

    // How long StartElevated waits for the program to say that it runs; the
    // elevation prompt is answered within it.
    int StartWaitMs = 60000;
    // Whether this process can change a folder itself (tests running as root say no).
    std::function<bool(const QString& folder)> CanWrite;
    // Runs between the slices of that wait: by default the pending events other than
    // the user's input, so that the starter's windows keep painting meanwhile.
    std::function<void()> WhileWaiting;

    static TPrivilege ProcessPrivilege();
};

// What a program that StartElevated starts writes to its standard output once it runs.
inline constexpr char kStartedAnnouncement[] = "korvane-started\n";

// Called by a program that StartElevated starts once its window is shown: tells the
// waiting starter (through its standard output, when that is a pipe) and then
// detaches the standard output from it.
void AnnounceStarted();

// The exit code of a program that refused to run elevated with arguments (EX_USAGE).
inline constexpr int kElevatedArgumentsExitCode = 64;
// A program running elevated takes nothing from its caller's command line, Qt's own
// options (-platformpluginpath, -plugin, ...) least of all: true, after saying so on
// standard error under programName, when this process runs elevated and was given
// any argument; the program then ends with kElevatedArgumentsExitCode.
bool RefusesElevatedArguments(int argc, const char* programName);

// One command-line text for a list of arguments, and back, exactly: arguments are
// joined by single blanks; one that is empty or holds white space or a quote is
// enclosed in double quotes, a quote inside it written as three quotes (the rules
// of QProcess::splitCommand, which SplitCommandLine follows, keeping empty ones).
QString JoinCommandLine(const QStringList& arguments);
QStringList SplitCommandLine(const QString& commandLine);

// The user who ran pkexec, while this process runs as root on that user's behalf.
std::optional<uid_t> InvokingUserId();

}  // namespace korvane
