#pragma once
// The steps of one update as the window drives them, run either by the window's own
// engine (an install folder the user may write) or by korvane-install-update through
// pkexec (one the user may not), so that the window shows the same sequence either
// way. The reports arrive as texts for the window; the steps run on its thread.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "updater/UnitUpdaterCore.h"
#include "updater/UnitUpdaterTranslate.h"

namespace korvane {

// Which way the update of an install folder goes.
enum class TInstallWay {
    iwOwn,      // the user's own folder: the window's engine, as the user
    iwHelper,   // one the user may not write: korvane-install-update through pkexec
    iwRefused,  // one the user may write but others may change too: no update at all
};
// Decided by the folder itself, not by whether the user may write it: hers (her
// effective uid) and writable by no group, no one else and not sticky is hers to
// update; any other she may write is refused, as the helper refuses such a folder;
// the rest goes to the helper.
TInstallWay InstallWayOf(const QString& folder);

class TUpdateRun {
  public:
    virtual ~TUpdateRun() = default;

    virtual bool FetchManifest() = 0;
    // The new version as the new-version line shows it, and the package size.
    virtual QString NewVersionText() const = 0;
    virtual int64_t PackageSize() const = 0;
    virtual bool NeedsUpdate(uint32_t& currentVer) = 0;
    virtual bool WaitMainAppExit(uint32_t timeoutMs) = 0;
    virtual bool DownloadPackage() = 0;
    virtual bool Aborted() const = 0;
    virtual bool VerifyChecksum() = 0;
    virtual bool InstallAtomic() = 0;
    virtual void Rollback() = 0;
    // Whether the old program was put back after the last failed step.
    virtual bool Restored() const = 0;
    virtual bool LaunchMainApp(const QString& executeParam) = 0;
    virtual void RequestAbort() = 0;

    std::function<void(const QString& status)> OnStatus;
    std::function<void(int64_t currentBytes, int64_t totalBytes)> OnProgress;
    std::function<void(const QString& errorMsg)> OnError;
    // A failure the window tells in a message of its own, in the planner's language.
    std::function<void(TUpdaterMessage message)> OnMessage;
    std::function<void()> OnWaiting;

    // From now on failures are kept, not told, until ReleaseFailures hands them over:
    // the window tells a failed step and what became of the program in one box.
    void HoldFailures();
    std::vector<TUpdaterFailure> ReleaseFailures();

  protected:
    // A failure to OnMessage when it has a message of its own, else to OnError;
    // kept while held.
    void Deliver(const TUpdaterFailure& failure);

  private:
    bool fHolding = false;
    std::vector<TUpdaterFailure> fHeld;
};

// Every step in this process, by the engine.
class TLocalUpdateRun : public TUpdateRun {
  public:
    // A refused folder fails the first step with fkFolderUnsafe before any request.
    explicit TLocalUpdateRun(const QString& installPath, bool folderRefused = false);

    TUpdaterEngine& Engine() { return fEngine; }

    bool FetchManifest() override;
    QString NewVersionText() const override { return fEngine.Manifest().Version; }
    int64_t PackageSize() const override { return fEngine.Manifest().SizeBytes; }
    bool NeedsUpdate(uint32_t& currentVer) override { return fEngine.NeedsUpdate(currentVer); }
    bool WaitMainAppExit(uint32_t timeoutMs) override { return fEngine.WaitMainAppExit(timeoutMs); }
    bool DownloadPackage() override { return fEngine.DownloadPackage(); }
    bool Aborted() const override { return fEngine.Aborted(); }
    bool VerifyChecksum() override { return fEngine.VerifyChecksum(); }
    bool InstallAtomic() override { return fEngine.InstallAtomic(); }
    // A backup that could not be put back is told through OnMessage.
    void Rollback() override { fRestored = fEngine.Rollback(); }
    bool Restored() const override { return fRestored; }
    bool LaunchMainApp(const QString& executeParam) override {
        return fEngine.LaunchMainApp(executeParam);
    }
    void RequestAbort() override { fEngine.RequestAbort(); }

  private:
    TUpdaterEngine fEngine;
    bool fFolderRefused;
    bool fRestored = false;
};

}  // namespace korvane
