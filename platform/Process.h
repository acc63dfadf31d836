#pragma once
// Starting other programs: detached (the started program outlives us, inherits no
// handle and runs in its own session), as a child that says when it runs, and, for
// the one program that works with administrator rights (korvane-install-update),
// through pkexec with pipes to talk to it.
//
// Every start but the last goes through one process-wide service, so that tests can
// record the starts instead of running programs (SetAppProcesses). Every program is
// started as the user we are, with our own environment: no window ever runs as root.

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// With what rights this process runs.
enum class TPrivilege {
    prUser,      // as the user who started it
    prElevated,  // with rights that user lacks (pkexec, sudo, su, doas, a set-user-id file)
};

// What tells root in its own login from root that another user's login reached.
struct TPrivilegeFacts {
    uid_t RealUid = 0;
    uid_t EffectiveUid = 0;
    // The user whose login this process comes from (kept across su, sudo and doas);
    // none where nobody logged in, as for a build machine's jobs.
    std::optional<uid_t> LoginUid;
    // The users that PKEXEC_UID and SUDO_UID name.
    std::vector<uid_t> InvokingUids;
    // The owners of the local display sockets that DISPLAY and WAYLAND_DISPLAY name.
    std::vector<uid_t> DisplayOwners;
};

// Root is elevated when any of the facts names a user other than root.
TPrivilege PrivilegeOf(const TPrivilegeFacts& facts);

// Where the facts are read; tests point them at files of their own.
struct TPrivilegeSources {
    QString LoginUidFile = QStringLiteral("/proc/self/loginuid");
    QString X11SocketFolder = QStringLiteral("/tmp/.X11-unix");
};
// The facts of this process, with the display variables of its environment.
TPrivilegeFacts ReadPrivilegeFacts(const TPrivilegeSources& sources = {});

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // Starts program (a path) with the arguments in folder; 0 when it started,
    // otherwise the system error code (errno) of the failed start.
    virtual int StartDetached(const QString& program, const QStringList& arguments,
                              const QString& folder) = 0;
    // Starts program as our own child, as the user we are; true only once the program
    // said that it runs (AnnounceStarted), false when it did not start or ended or
    // hung without saying so.
    virtual bool StartAnnounced(const QString& program, const QStringList& arguments) = 0;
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
    bool StartAnnounced(const QString& program, const QStringList& arguments) override;
    TPrivilege Privilege() const override { return ProcessPrivilege(); }

    // How long StartAnnounced waits for the program to say that it runs; an
    // elevation prompt that the program shows first is answered within it.
    int StartWaitMs = 60000;
    // Runs between the slices of that wait: by default the pending events other than
    // the user's input, so that the starter's windows keep painting meanwhile.
    std::function<void()> WhileWaiting;

    static TPrivilege ProcessPrivilege();
};

// What a program that StartAnnounced starts writes to its standard output once it runs.
inline constexpr char kStartedAnnouncement[] = "korvane-started\n";

// Called by a program that StartAnnounced starts once its window is shown: tells the
// waiting starter (through its standard output, when that is a pipe) and then
// detaches the standard output from it. A starter that stopped waiting long ago
// (the pipe closed) does not end this program.
void AnnounceStarted();

// A program started through pkexec as our own child, with a pipe to its standard
// input and one from its standard output (the rest of its output goes where ours
// does). pkexec refuses an orphan: we stay its parent until it has ended.
class TElevatedChild {
  public:
    // Starts "pkexec program" (pkexec as PATH finds it); Started() says false when
    // there is no pkexec or the start failed.
    explicit TElevatedChild(const QString& program);
    // Closes both pipes and waits for the child to end.
    ~TElevatedChild();
    TElevatedChild(const TElevatedChild&) = delete;
    TElevatedChild& operator=(const TElevatedChild&) = delete;

    bool Started() const { return fPid > 0; }
    int Input() const { return fInput; }
    int Output() const { return fOutput; }
    pid_t Pid() const { return fPid; }
    // Closes the child's standard input: the only way to tell it to stop.
    void CloseInput();
    // Waits for the child to end (its output has closed) and reaps it.
    void Reap();
    // Reaps the child if it has ended, without waiting: no zombie stays beside a
    // question that keeps us from reading its output.
    void ReapIfEnded();

  private:
    pid_t fPid = -1;
    bool fReaped = false;
    int fInput = -1;
    int fOutput = -1;
};

// The exit code of a program that refused to run elevated with arguments (EX_USAGE).
inline constexpr int kElevatedArgumentsExitCode = 64;
// A program running elevated takes nothing from its caller's command line, Qt's own
// options (-platformpluginpath, -plugin, ...) least of all: true, after saying so on
// standard error under programName, when this process runs elevated and was given
// any argument; the program then ends with kElevatedArgumentsExitCode.
bool RefusesElevatedArguments(int argc, const char* programName);

// The real folder of the running executable (links resolved), with a trailing "/".
QString OwnExecutableFolder();

// One command-line text for a list of arguments, and back, exactly: arguments are
// joined by single blanks; one that is empty or holds white space or a quote is
// enclosed in double quotes, a quote inside it written as three quotes (the rules
// of QProcess::splitCommand, which SplitCommandLine follows, keeping empty ones).
QString JoinCommandLine(const QStringList& arguments);
QStringList SplitCommandLine(const QString& commandLine);

}  // namespace korvane
