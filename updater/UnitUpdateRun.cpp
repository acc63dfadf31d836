#include "updater/UnitUpdateRun.h"

#include <optional>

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

void TUpdateRun::Deliver(const TUpdaterFailure& failure) {
    const std::optional<TUpdaterMessage> own = OwnMessage(failure.Kind);
    if (own && OnMessage)
        OnMessage(*own);
    else if (OnError)
        OnError(FailureText(failure));
}

TLocalUpdateRun::TLocalUpdateRun(const QString& installPath) : fEngine(installPath) {
    fEngine.OnStatus = [this](TUpdaterEngine&, const QString& s) {
        if (OnStatus) OnStatus(s);
    };
    fEngine.OnProgress = [this](TUpdaterEngine&, int64_t current, int64_t total) {
        if (OnProgress) OnProgress(current, total);
    };
    fEngine.OnFailure = [this](const TUpdaterFailure& f) { Deliver(f); };
    fEngine.OnWaiting = [this](TUpdaterEngine&) {
        if (OnWaiting) OnWaiting();
    };
}

}  // namespace korvane
