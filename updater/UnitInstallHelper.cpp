#include "updater/UnitInstallHelper.h"

#include <poll.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <optional>

#include "updater/UnitInstallProtocol.h"
#include "updater/UnitUpdaterCore.h"

namespace korvane {

namespace {

// The window's side: its commands, one a line, and whether it has closed.
class TWindowLink {
  public:
    TWindowLink(int input, int output) : fInput(input), fOutput(output) {}

    // False once the window is gone: what it no longer reads is of no use.
    bool Send(const QByteArray& line) {
        const char* data = line.constData();
        qsizetype left = line.size();
        while (left > 0 && !fDeaf) {
            const ssize_t n = write(fOutput, data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fDeaf = true;
            data += n > 0 ? n : 0;
            left -= n > 0 ? n : 0;
        }
        return !fDeaf;
    }

    // True once the window closed our input or no longer reads, without waiting.
    bool Closed() {
        if (!fGone) Fill(0);
        return fGone || fDeaf;
    }

    // The next command; nothing once the window closed our input.
    std::optional<QByteArray> NextCommand() {
        for (;;) {
            const qsizetype end = fBuffer.indexOf('\n');
            if (end >= 0) {
                const QByteArray command = fBuffer.left(end);
                fBuffer.remove(0, end + 1);
                return command;
            }
            if (fGone || fDeaf || fBuffer.size() > kMaxProtocolLine) return std::nullopt;
            Fill(-1);
        }
    }

  private:
    // Reads what is there, waiting at most waitMs (-1: until something comes).
    void Fill(int waitMs) {
        pollfd p{fInput, POLLIN, 0};
        const int ready = poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR) return;
        if (ready <= 0) {
            if (ready < 0) fGone = true;
            return;
        }
        char block[256];
        const ssize_t n = read(fInput, block, sizeof block);
        if (n < 0 && errno == EINTR) return;
        if (n <= 0) {
            fGone = true;
            return;
        }
        fBuffer.append(block, n);
    }

    int fInput;
    int fOutput;
    QByteArray fBuffer;
    bool fGone = false;  // our input closed: the window said stop, or went
    bool fDeaf = false;  // our output broken: the window reads no more
};

constexpr int kFailed = 1;

}  // namespace

int RunInstallHelper(const TInstallHelperSetup& setup, int input, int output) {
    TWindowLink window(input, output);
    if (!window.Send(HelloLine())) return kFailed;
    TUpdaterEngine engine(setup.InstallFolder, TEngineRights::erAdministrator);
    engine.Http().SetLoopbackHttpAllowed(setup.LoopbackHttp);
    engine.OnStatusCode = [&](TUpdaterStatus s) { window.Send(StatusLine(s)); };
    engine.OnFailure = [&](const TUpdaterFailure& f) { window.Send(FailureLine(f)); };
    // Until the download is over, a window that is gone stops everything at once.
    engine.OnWaiting = [&](TUpdaterEngine& e) {
        if (window.Closed()) e.RequestAbort();
    };
    engine.OnProgress = [&](TUpdaterEngine& e, int64_t received, int64_t announced) {
        if (!window.Send(ProgressLine(received, announced)) || window.Closed()) e.RequestAbort();
    };

    if (!engine.FetchManifest()) return kFailed;
    uint32_t installed = 0;
    const bool needed = engine.NeedsUpdate(installed);
    window.Send(ManifestLine(engine.Manifest().VersionNum, engine.Manifest().SizeBytes, installed));
    if (!needed) return 0;
    if (window.NextCommand() != QByteArray(kCommandGo)) return kFailed;
    if (!engine.DownloadPackage()) return kFailed;
    window.Send(MarkLine('D'));
    // From here on the install runs to its end whatever the window does: it is
    // atomic, and the old or the new program is there at every moment.
    engine.OnWaiting = nullptr;
    engine.OnProgress = nullptr;
    if (!engine.VerifyChecksum()) return kFailed;
    window.Send(MarkLine('V'));
    if (!engine.InstallAtomic()) {
        engine.Rollback();
        window.Send(MarkLine('R'));
        return kFailed;
    }
    window.Send(MarkLine('I'));
    const std::optional<QByteArray> outcome = window.NextCommand();
    if (outcome == QByteArray(kCommandStarted)) {
        engine.RemoveBackup();
        window.Send(MarkLine('B'));
        return 0;
    }
    if (outcome == QByteArray(kCommandFailed)) {
        engine.Rollback();
        window.Send(MarkLine('R'));
        return kFailed;
    }
    // The window went away after the install: the new program stays, and so does
    // its backup.
    return 0;
}

}  // namespace korvane
