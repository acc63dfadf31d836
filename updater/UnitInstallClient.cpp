#include "updater/UnitInstallClient.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

constexpr int kWaitSliceMs = 25;
// What a helper says after a failure, and more, is never this long.
constexpr qsizetype kMaxHelperOutput = 64 * kMaxProtocolLine;

}  // namespace

TInstallHelperRun::TInstallHelperRun(const QString& helperProgram)
    : fChild(helperProgram), fInstallFolder(QFileInfo(helperProgram).absolutePath() + u'/') {
    fEnded = !fChild.Started();
}

TInstallHelperRun::~TInstallHelperRun() = default;

std::optional<TProtocolMessage> TInstallHelperRun::Next() {
    for (;;) {
        const qsizetype end = fBuffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = fBuffer.left(end);
            fBuffer.remove(0, end + 1);
            std::optional<TProtocolMessage> message = ParseProtocolLine(line);
            if (!message) fEnded = true;
            // A failure is the helper's last word but for what it puts back: it has
            // ended, and is reaped, before the failure's box shows.
            if (message && message->Code == 'E') ReadUntilEnded();
            return message;
        }
        if (fEnded || fBuffer.size() > kMaxProtocolLine) {
            fEnded = true;
            return std::nullopt;
        }
        ReadMore();
    }
}

bool TInstallHelperRun::ReadMore() {
    if (fEnded || fBuffer.size() > kMaxHelperOutput) return false;
    pollfd p{fChild.Output(), POLLIN, 0};
    const int ready = poll(&p, 1, kWaitSliceMs);
    if (ready < 0 && errno != EINTR) fEnded = true;
    if (ready == 0 && OnWaiting) OnWaiting();
    if (ready <= 0) return !fEnded;
    char block[512];
    const ssize_t n = read(fChild.Output(), block, sizeof block);
    if (n < 0 && errno == EINTR) return true;
    if (n > 0) {
        fBuffer.append(block, n);
        return true;
    }
    // Its output closes as it ends: reaped now, no box ever shows beside a zombie.
    fEnded = true;
    fChild.Reap();
    return false;
}

void TInstallHelperRun::ReadUntilEnded() {
    while (ReadMore()) {
    }
}

bool TInstallHelperRun::AwaitStart() {
    const std::optional<TProtocolMessage> hello = Next();
    return hello && hello->Code == 'H' && hello->Numbers.front() == kInstallProtocolVersion;
}

void TInstallHelperRun::Report(const TProtocolMessage& message) {
    if (const std::optional<TUpdaterStatus> status = StatusOf(message)) {
        if (*status == TUpdaterStatus::usAborted) fToldWhy = true;
        if (OnStatus) OnStatus(StatusText(*status));
    } else if (message.Code == 'P') {
        if (OnProgress) OnProgress(message.Numbers[0], message.Numbers[1]);
    } else if (const std::optional<TUpdaterFailure> failure = FailureOf(message)) {
        fToldWhy = true;
        // What ended the step while the planner confirmed her abort (a stalled
        // download timing out) is not hers to read: she aborted.
        if (fAbort && !fInstallAsked) {
            if (OnStatus) OnStatus(StatusText(TUpdaterStatus::usAborted));
            return;
        }
        TUpdaterFailure f = *failure;
        // The folder is not a number: the window knows it.
        if (f.Kind == TUpdaterFailureKind::fkFolderUnsafe ||
            f.Kind == TUpdaterFailureKind::fkFolderOpen)
            f.Detail = fInstallFolder;
        Deliver(f);
    }
}

bool TInstallHelperRun::Await(char mark) {
    while (const std::optional<TProtocolMessage> message = Next()) {
        if (message->Code == 'M') {
            fVersion = static_cast<uint32_t>(message->Numbers[0]);
            fSize = message->Numbers[1];
            fInstalledVersion = static_cast<uint32_t>(message->Numbers[2]);
        }
        if (message->Code == 'R') fRestored = true;
        if (message->Code == mark) return true;
        Report(*message);
    }
    if (!fToldWhy && !fAbort)
        Deliver(TUpdaterFailure{TUpdaterFailureKind::fkHelperEnded, 0, 0, {}, {}, {}});
    fToldWhy = true;
    return false;
}

void TInstallHelperRun::Send(const char* command) {
    if (fChild.Input() < 0) return;
    const QByteArray line = QByteArray(command) + '\n';
    // A helper that has already ended must not end us.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    [[maybe_unused]] const ssize_t n = write(fChild.Input(), line.constData(), line.size());
    sigaction(SIGPIPE, &before, nullptr);
}

bool TInstallHelperRun::FetchManifest() {
    return Await('M');
}

QString TInstallHelperRun::NewVersionText() const {
    return TUpdaterEngine::FormatVersionNum(fVersion);
}

bool TInstallHelperRun::NeedsUpdate(uint32_t& currentVer) {
    currentVer = fInstalledVersion;
    return fVersion > fInstalledVersion;
}

bool TInstallHelperRun::WaitMainAppExit(uint32_t timeoutMs) {
    if (!WaitForMainProgramExit(timeoutMs)) return false;
    Send(kCommandGo);
    return true;
}

// An abort confirmed after the helper's last report still stops it: it installs
// nothing before it is told to.
bool TInstallHelperRun::DownloadPackage() {
    const bool downloaded = Await('D');
    return downloaded && !AbortedMeanwhile();
}

bool TInstallHelperRun::VerifyChecksum() {
    return Await('V');
}

bool TInstallHelperRun::InstallAtomic() {
    if (AbortedMeanwhile()) return false;
    fInstallAsked = true;
    Send(kCommandInstall);
    fInstalled = Await('I');
    return fInstalled;
}

// The helper, its input closed, says that it stopped and ends.
bool TInstallHelperRun::AbortedMeanwhile() {
    if (!fAbort) return false;
    Await('\0');
    return true;
}

// The helper hears the outcome at once, before any box, and has ended when the boxes
// show; what it could not put back is among the failures the window holds.
bool TInstallHelperRun::LaunchMainApp(const QString& executeParam) {
    const int err = StartMainProgram(fInstallFolder, executeParam);
    if (fInstalled) {
        Send(err == 0 ? kCommandStarted : kCommandFailed);
        Await(err == 0 ? 'B' : 'R');
        ReadUntilEnded();
    }
    if (err != 0) Deliver(TUpdaterFailure{TUpdaterFailureKind::fkLaunch, err, 0, {}, {}, {}});
    return err == 0;
}

void TInstallHelperRun::RequestAbort() {
    fAbort = true;
    fChild.CloseInput();
}

}  // namespace korvane
