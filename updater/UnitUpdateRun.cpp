/*
 * Sends a run's failures to the window and picks how an install folder is updated. Between
 * HoldFailures and ReleaseFailures failures are kept; otherwise each goes to OnMessage when it
 * names an installation state, else as text to OnError. TLocalUpdateRun forwards its engine's
 * reports to the run's callbacks.
 */
#include "updater/UnitUpdateRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <optional>
#include <utility>

namespace korvane {

namespace {

// The failures that are not a step gone wrong but a state of the installation the
// planner must know about.
std::optional<TUpdaterMessage> OwnMessage(TUpdaterFailureKind kind) {
    switch (kind) {
        case TUpdaterFailureKind::fkInstallBusy:
            return umInstallBusy;
        case TUpdaterFailureKind::fkRestoreFailed:
            return umRestoreFailed;
        case TUpdaterFailureKind::fkNoBackup:
            return umNoBackup;
        default:
            return std::nullopt;
    }
}

}  // namespace

void TUpdateRun::HoldFailures() {
    fHolding = true;
    fHeld.clear();
}

std::vector<TUpdaterFailure> TUpdateRun::ReleaseFailures() {
    fHolding = false;
    // std::exchange leaves fHeld empty, so a second release returns nothing.
    return std::exchange(fHeld, {});
}

void TUpdateRun::Deliver(const TUpdaterFailure& failure) {
    if (fHolding) {
        fHeld.push_back(failure);
        return;
    }
    // An own-message kind with no OnMessage set falls back to OnError as text; with neither
    // callback set the failure is dropped.
    const std::optional<TUpdaterMessage> own = OwnMessage(failure.Kind);
    if (own && OnMessage)
        OnMessage(*own);
    else if (OnError)
        OnError(FailureText(failure));
}

TInstallWay InstallWayOf(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    // Example: owned by the effective uid with mode 0755 gives iwOwn; 0775 fails the mask and,
    // being writable, gives iwRefused.
    struct stat st {};
    if (stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & (S_IWGRP | S_IWOTH | S_ISVTX)) == 0)
        return TInstallWay::iwOwn;
    return access(native.constData(), W_OK) == 0 ? TInstallWay::iwRefused : TInstallWay::iwHelper;
}

TLocalUpdateRun::TLocalUpdateRun(const QString& installPath, bool folderRefused)
    : fEngine(installPath), fFolderRefused(folderRefused) {
    fEngine.OnStatus = [this](TUpdaterEngine&, const QString& s) {
        if (OnStatus) OnStatus(s);
    };
    fEngine.OnProgress = [this](TUpdaterEngine&, int64_t current, int64_t total) {
        if (OnProgress) OnProgress(current, total);
    };
    // Through Deliver, so a hold also keeps the engine's failures.
    fEngine.OnFailure = [this](const TUpdaterFailure& f) { Deliver(f); };
    fEngine.OnWaiting = [this](TUpdaterEngine&) {
        if (OnWaiting) OnWaiting();
    };
}

bool TLocalUpdateRun::FetchManifest() {
    if (!fFolderRefused) return fEngine.FetchManifest();
    // DoError reaches Deliver through OnFailure, so this refusal is held or told like any engine
    // failure.
    fEngine.DoError(
        TUpdaterFailure{TUpdaterFailureKind::fkFolderUnsafe, 0, 0, fEngine.InstallPath(), {}, {}});
    return false;
}

}  // namespace korvane
