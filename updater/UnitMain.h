#pragma once
// The updater's one window: it runs the whole update shortly after it opens,
// shows the versions, the package size and the download progress with an Abort
// button, and ends the program when the sequence is over (restarting the main
// program only when no update was needed or after a successful install).

#include <QWidget>
#include <functional>
#include <memory>

#include "updater/UnitUpdateRun.h"
#include "updater/UnitUpdaterCore.h"
#include "updater/UnitUpdaterRegistry.h"
#include "updater/UnitUpdaterTranslate.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvane {

class TInstallHelperRun;

// Where the window finds what it needs to decide how the update runs.
struct TUpdaterSetup {
    // Which way the update of the install folder goes; by default InstallWayOf.
    std::function<TInstallWay(const QString& folder)> Way;
    // The install helper; by default korvane-install-update beside the updater.
    QString HelperProgram;
};

class TFormMain : public QWidget {
    Q_OBJECT
  public:
    // Where the install folder is not the user's own, the install helper is
    // started through pkexec at once: Ready() then says whether it runs.
    explicit TFormMain(QWidget* parent = nullptr, TUpdaterSetup setup = {});
    ~TFormMain() override;

    // False when the install helper was needed and did not start (the elevation
    // refused): the program then ends without showing the window.
    bool Ready() const { return fReady; }
    // Whether the steps run in korvane-install-update.
    bool UsesInstallHelper() const { return fHelper != nullptr; }

    // Ends the program; tests put a recorder in its place.
    std::function<void()> OnTerminate;
    // How long the main program may take to close (10 s).
    void SetWaitTimeoutMs(uint32_t ms) { fWaitTimeoutMs = ms; }

    // The window's own engine, where it runs the steps itself.
    TUpdaterEngine& Engine() { return fLocal->Engine(); }
    int Language() const { return fLang; }

    void TimerStartTimer();
    void ButtonAbortClick();
    void RunUpdate();

    // "%.2f GB", "%.2f MB", "%d B" or "%.1f KB" with the separators of the locale.
    static QString FormatSize(int64_t bytes);
    // The error box's text: pattern with errorMsg in place of its "%s".
    static QString ErrorBoxText(const QString& pattern, const QString& errorMsg);
    // The format the error box reads that text in: rich only for the fixed-width
    // block, whose every word is escaped.
    static Qt::TextFormat ErrorBoxFormat(const QString& errorMsg);

  protected:
    // Closing the window while the sequence runs stops the download at its next
    // block, as Abort does, instead of letting it go on unseen.
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormCreate(TUpdaterSetup setup);
    void FormDestroy();
    void BuildControls();
    void ApplyLanguage();
    void EngineStatus(const QString& status);
    void EngineProgress(int64_t currentBytes, int64_t totalBytes);
    void EngineError(const QString& errorMsg);
    void ErrorBox(const QString& pattern, const QString& errorMsg);
    // One box for the failures held since HoldFailures: the failed step (pattern's
    // first line) and, on its second, what became of the program; untouched: the
    // step changed nothing when nothing says otherwise.
    void TellHeldFailures(TUpdaterMessage pattern, bool untouched);
    QString OutcomeLine(const std::vector<TUpdaterFailure>& held, bool untouched) const;
    void RunSequence();
    void InstallAndRestart();
    void End();
    QString Text(TUpdaterText row) const;
    QString Message(TUpdaterMessage row) const;

    QFrame* PanelTop = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelCurrentVer = nullptr;
    QLabel* LabelNewVer = nullptr;
    QLabel* LabelSize = nullptr;
    QFrame* PanelMid = nullptr;
    QLabel* LabelStatus = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QFrame* PanelBottom = nullptr;
    QPushButton* ButtonAbort = nullptr;
    QTimer* TimerStart = nullptr;
    QTimer* TimerReap = nullptr;  // an install helper that ended while a box is open

    std::unique_ptr<TUpdateRun> fRun;
    TLocalUpdateRun* fLocal = nullptr;     // fRun, when the window runs the steps
    TInstallHelperRun* fHelper = nullptr;  // fRun, when the helper does
    bool fReady = true;
    std::unique_ptr<TKorvaneUpdaterRegistry> fRegistry;
    int fLang = 0;
    uint32_t fWaitTimeoutMs = 10000;
    bool fRunning = false;
};

}  // namespace korvane
