#include "updater/UnitUpdateRun.h"

namespace korvane {

TLocalUpdateRun::TLocalUpdateRun(const QString& installPath) : fEngine(installPath) {
    fEngine.OnStatus = [this](TUpdaterEngine&, const QString& s) {
        if (OnStatus) OnStatus(s);
    };
    fEngine.OnProgress = [this](TUpdaterEngine&, int64_t current, int64_t total) {
        if (OnProgress) OnProgress(current, total);
    };
    fEngine.OnError = [this](TUpdaterEngine&, const QString& m) {
        if (OnError) OnError(m);
    };
    fEngine.OnWaiting = [this](TUpdaterEngine&) {
        if (OnWaiting) OnWaiting();
    };
}

}  // namespace korvane
