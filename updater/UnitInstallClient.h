#pragma once
// The window's side of korvane-install-update: the helper is started through pkexec
// and each step of the window waits for the helper's report of it, turning the
// helper's codes into the engine's texts. Waiting for the main program and
// restarting it stay here, in the user's process; the helper is only told to go on,
// to stop (its input closed), and whether the new program started.

#include <optional>
#include <vector>

#include "platform/Process.h"
#include "updater/UnitInstallProtocol.h"
#include "updater/UnitUpdateRun.h"

namespace korvane {

class TInstallHelperRun : public TUpdateRun {
  public:
    // Starts the helper program through pkexec; the install folder is the helper's.
    explicit TInstallHelperRun(const QString& helperProgram);
    // Closes the helper's input (it stops at once where it may) and waits for it.
    ~TInstallHelperRun() override;

    // Waits for the helper to say that it runs: false when pkexec found no
    // authorisation (the prompt dismissed, the action refused) or did not start.
    bool AwaitStart();
    pid_t HelperPid() const { return fChild.Pid(); }
    // Reaps a helper that has ended while nothing reads its output (a box is open).
    void ReapIfEnded() { fChild.ReapIfEnded(); }

    bool FetchManifest() override;
    QString NewVersionText() const override;
    int64_t PackageSize() const override { return fSize; }
    bool NeedsUpdate(uint32_t& currentVer) override;
    bool WaitMainAppExit(uint32_t timeoutMs) override;
    bool DownloadPackage() override;
    bool Aborted() const override { return fAbort; }
    bool VerifyChecksum() override;
    bool InstallAtomic() override;
    // The helper has put the old program back itself (R), or said why not.
    void Rollback() override {}
    bool Restored() const override { return fRestored; }
    bool LaunchMainApp(const QString& executeParam) override;
    void RequestAbort() override;

  private:
    // The next message; nothing once the helper ended or said what the protocol
    // does not hold. While it waits, OnWaiting runs between short slices.
    std::optional<TProtocolMessage> Next();
    // Reads what the helper says next, waiting one short slice; false once it has
    // ended.
    bool ReadMore();
    // Reads on until the helper has ended, and is reaped.
    void ReadUntilEnded();
    // Handles the reports until the mark comes (true) or the helper ends (false);
    // a helper that ends without a word of why is reported as such.
    bool Await(char mark);
    void Report(const TProtocolMessage& message);
    void Send(const char* command);
    bool AbortedMeanwhile();

    TElevatedChild fChild;
    QString fInstallFolder;
    QByteArray fBuffer;
    bool fEnded = false;
    bool fAbort = false;
    bool fToldWhy = false;  // an error or the abort was reported
    bool fInstalled = false;
    bool fInstallAsked = false;  // told to install: from now on no failure is an abort's
    bool fRestored = false;  // the helper said R
    uint32_t fVersion = 0;
    int64_t fSize = 0;
    uint32_t fInstalledVersion = 0;
};

}  // namespace korvane
