#include "updater/UnitInstallHelper.h"

#include <poll.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "platform/OwnedFd.h"
#include "updater/UnitInstallProtocol.h"
#include "updater/UnitUpdaterCore.h"

namespace korvane {

namespace {

using TClock = std::chrono::steady_clock;

int MsLeft(TClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// What the window's side of the link has done since the helper last looked.
enum class TLinkState {
    lsQuiet,   // nothing
    lsClosed,  // it closed our input, or no longer takes our output: it has gone
    lsSpoke,   // it said something out of turn, or too much
};

// The window's side: its commands, one a line, each taken only as the answer the
// helper asks for, and our lines to it, none of which holds us up for long.
class TWindowLink {
  public:
    // The descriptors stay the caller's; the link reads and writes only through
    // descriptions of its own, which never wait.
    TWindowLink(int input, int output, const TInstallHelperBounds& bounds)
        : fInput(input, TPrivateStream::TDirection::sdRead),
          fOutput(output, TPrivateStream::TDirection::sdWrite),
          fBounds(bounds) {}
    TWindowLink(const TWindowLink&) = delete;
    TWindowLink& operator=(const TWindowLink&) = delete;

    // Both ways usable with every wait bounded.
    bool Valid() const { return fInput.Valid() && fOutput.Valid(); }

    // A line the window must have: false once it has not taken one within its bound.
    bool Send(const QByteArray& line) { return Write(line, false); }
    // A line the window may miss: dropped when it cannot go at once.
    void SendProgress(const QByteArray& line) { Write(line, true); }

    // Reads what has come without waiting.
    TLinkState State() {
        if (!fBuffer.isEmpty() || fSpoke) return TLinkState::lsSpoke;
        if (!fGone && !fDeaf) Fill(0);
        if (!fBuffer.isEmpty() || fSpoke) return TLinkState::lsSpoke;
        return fGone || fDeaf ? TLinkState::lsClosed : TLinkState::lsQuiet;
    }

    // Sends the line that asks for a word and waits up to waitMs for one of words,
    // alone; nothing when the window went, said anything else, or stayed silent.
    // Something said before the question is out of turn.
    std::optional<QByteArray> Ask(const QByteArray& question,
                                  std::initializer_list<const char*> words, int waitMs) {
        if (State() != TLinkState::lsQuiet || !Send(question)) return std::nullopt;
        const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            const qsizetype end = fBuffer.indexOf('\n');
            if (end >= 0) {
                const QByteArray word = fBuffer.left(end);
                fBuffer.remove(0, end + 1);
                if (!fBuffer.isEmpty()) return Refuse();  // a second word in the same breath
                for (const char* w : words)
                    if (word == w) return word;
                return Refuse();
            }
            if (fBuffer.size() > kMaxProtocolLine) return Refuse();
            if (fGone || fDeaf) return std::nullopt;
            const int left = MsLeft(deadline);
            if (left == 0) return std::nullopt;
            Fill(left);
        }
    }

  private:
    std::optional<QByteArray> Refuse() {
        fSpoke = true;
        return std::nullopt;
    }

    // Reads what is there, waiting at most waitMs; never more than a line's worth
    // beyond the longest line.
    void Fill(int waitMs) {
        pollfd p{fInput.Get(), POLLIN, 0};
        const int ready = poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR) return;
        if (ready <= 0) {
            if (ready < 0) fGone = true;
            return;
        }
        char block[256];
        // Only what is there: poll may say readable for less than a socket's low mark.
        const ssize_t n = fInput.Read(block, sizeof block);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            fGone = true;
            return;
        }
        fBuffer.append(block, n);
        if (fBuffer.size() > kMaxProtocolLine) fSpoke = true;
    }

    // A line is written whole or, droppable and not a byte of it able to go at
    // once, not at all; a window that takes nothing for the output bound is gone.
    bool Write(const QByteArray& line, bool droppable) {
        const TClock::time_point deadline =
            TClock::now() + std::chrono::milliseconds(fBounds.OutputMs);
        const char* data = line.constData();
        qsizetype left = line.size();
        bool begun = false;
        while (left > 0 && !fDeaf) {
            const ssize_t n = fOutput.Write(data, static_cast<size_t>(left));
            if (n > 0) {
                begun = true;
                data += n;
                left -= n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                fDeaf = true;
                break;
            }
            if (!begun && droppable) return false;
            pollfd p{fOutput.Get(), POLLOUT, 0};
            const int wait = MsLeft(deadline);
            if (wait == 0 || (poll(&p, 1, wait) == 0 && MsLeft(deadline) == 0)) fDeaf = true;
        }
        return !fDeaf;
    }

    TPrivateStream fInput;
    TPrivateStream fOutput;
    TInstallHelperBounds fBounds;
    QByteArray fBuffer;
    bool fGone = false;   // our input closed: the window said stop, or went
    bool fDeaf = false;   // our output not taken: the window reads no more
    bool fSpoke = false;  // a word out of turn, or too long a line
};

// Progress goes over when its share of the whole changes by a thousandth, or, when
// nothing is announced, at every mebibyte: a few thousand short lines at most, so
// that they never fill the window's pipe while it shows a box.
class TProgressThrottle {
  public:
    bool Due(int64_t received, int64_t announced) {
        constexpr int64_t kUnannouncedStep = 1024 * 1024;
        const int64_t step = announced > 0
                                 ? std::clamp<int64_t>(received * 1000 / announced, 0, 1000)
                                 : -1 - received / kUnannouncedStep;
        if (step == fLastStep) return false;
        fLastStep = step;
        return true;
    }

  private:
    int64_t fLastStep = INT64_MIN;
};

constexpr int kFailed = 1;

// After the install: the window said nothing, or went. The new program stays, with
// its backup, as after a restart that failed.
int KeepNewProgram(TLinkState state) {
    return state == TLinkState::lsClosed ? 0 : kFailed;
}

int PutOldProgramBack(TUpdaterEngine& engine, TWindowLink& window) {
    if (engine.Rollback()) window.Send(MarkLine('R'));
    return kFailed;
}

}  // namespace

int RunInstallHelper(const TInstallHelperSetup& setup, int input, int output) {
    TWindowLink window(input, output, setup.Bounds);
    if (!window.Valid() || !window.Send(HelloLine())) return kFailed;
    TUpdaterEngine engine(setup.InstallFolder, TEngineRights::erAdministrator);
    engine.Http().SetLoopbackHttpAllowed(setup.LoopbackHttp);
    engine.SetInstallLockWaitMs(setup.Bounds.InstallLockMs);
    engine.OnStatusCode = [&](TUpdaterStatus s) { window.Send(StatusLine(s)); };
    engine.OnFailure = [&](const TUpdaterFailure& f) { window.Send(FailureLine(f)); };
    // Until the download is over, a window that went or spoke out of turn stops it.
    engine.OnWaiting = [&](TUpdaterEngine& e) {
        if (window.State() != TLinkState::lsQuiet) e.RequestAbort();
    };
    TProgressThrottle throttle;
    engine.OnProgress = [&](TUpdaterEngine& e, int64_t received, int64_t announced) {
        if (throttle.Due(received, announced))
            window.SendProgress(ProgressLine(received, announced));
        if (window.State() != TLinkState::lsQuiet) e.RequestAbort();
    };

    // An install folder that others can change is refused before anything is fetched.
    if (!engine.OpenInstallFolder()) return kFailed;
    if (!engine.FetchManifest()) return kFailed;
    uint32_t installed = 0;
    const bool needed = engine.NeedsUpdate(installed);
    const QByteArray manifest =
        ManifestLine(engine.Manifest().VersionNum, engine.Manifest().SizeBytes, installed);
    if (!needed) return window.Send(manifest) ? 0 : kFailed;
    if (!window.Ask(manifest, {kCommandGo}, setup.Bounds.GoMs)) return kFailed;
    if (!engine.DownloadPackage()) return kFailed;
    engine.OnWaiting = nullptr;
    engine.OnProgress = nullptr;
    if (!window.Send(MarkLine('D'))) return kFailed;
    if (!engine.VerifyChecksum()) return kFailed;
    // Nothing is installed before the window says so: an Abort may be on its way.
    if (!window.Ask(MarkLine('V'), {kCommandInstall}, setup.Bounds.InstallMs)) {
        if (window.State() == TLinkState::lsClosed) engine.DoStatus(TUpdaterStatus::usAborted);
        return kFailed;
    }
    if (!engine.InstallAtomic()) return PutOldProgramBack(engine, window);
    // From here the window's going away keeps the new program; a word out of turn,
    // while it was installed or as the answer, puts the old one back.
    if (window.State() == TLinkState::lsSpoke) return PutOldProgramBack(engine, window);
    const std::optional<QByteArray> outcome =
        window.Ask(MarkLine('I'), {kCommandStarted, kCommandFailed}, setup.Bounds.OutcomeMs);
    if (outcome == QByteArray(kCommandStarted)) {
        engine.RemoveBackup();
        window.Send(MarkLine('B'));
        return 0;
    }
    if (outcome == QByteArray(kCommandFailed) || window.State() == TLinkState::lsSpoke)
        return PutOldProgramBack(engine, window);
    return KeepNewProgram(window.State());
}

}  // namespace korvane
