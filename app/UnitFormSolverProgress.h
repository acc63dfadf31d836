#pragma once
// A solver run: TSolverThread runs TScheduleBuilder::Build on a worker thread while
// the modal TFormSolverProgress shows the phase, a detail line, a phase bar and the
// elapsed time and lets the planner cancel. Around it, the steps of the Run command
// as functions a test calls without the main window: the gates before the run, the
// failure report, putting locked lessons back into their cells, and the outcome.
//
// Threads: the builder and its four events run on the worker only. The event
// handlers touch nothing but the pending fields, under fPendingLock; the 150 ms
// timer copies and clears them under the same lock and sets the labels from the
// copies, so widgets change only on the GUI thread. The worker's result is read only
// after its finished flag was seen and the thread joined. std::jthread and
// std::mutex (not Qt's) so that ThreadSanitizer sees every hand-off.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "document/KorvaneClasses.h"
#include "engine/UnitVyTableBuilder.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvane {

class Dialogs;
class TKorvane_Project;

// The worker: made suspended, started once, joined before its result is read and
// when it is destroyed.
class TSolverThread {
  public:
    // input may be nil: the worker then ends with the builder's error.
    TSolverThread(TScheduleBuilder& builder, const TScheduleInput* input);
    ~TSolverThread();
    TSolverThread(const TSolverThread&) = delete;
    TSolverThread& operator=(const TSolverThread&) = delete;

    void Start();
    // Set by the worker as its last step.
    bool Finished() const { return fFinished.load(std::memory_order_acquire); }
    // Joins the worker, then hands over what Build returned (nil after an error).
    std::unique_ptr<TScheduleResult> TakeResult();
    // Joins the worker; the message of what escaped Build, empty when nothing did.
    const std::string& Error();

  private:
    void Execute();
    void Join();

    TScheduleBuilder& fBuilder;
    const TScheduleInput* fInput;
    std::unique_ptr<TScheduleResult> fResult;
    std::string fError;
    std::atomic<bool> fFinished{false};
    std::jthread fThread;
};

// Rows 60 to 66 in the current language; "?" for another value.
QString PhaseText(TBuildPhase phase);
// "mm:ss" of a stopwatch reading; the minutes go on past 59.
QString ElapsedText(std::int64_t ms);

class TFormSolverProgress : public QDialog {
    Q_OBJECT

  public:
    // The texts are taken in the current language now.
    TFormSolverProgress();
    // Never frees a running worker: a run still going is cancelled and waited for.
    ~TFormSolverProgress() override;

    // Shows the dialog modally through AppDialogs() until the worker has ended;
    // QDialog::Accepted (mrOk) or QDialog::Rejected (mrCancel, the planner
    // cancelled). The builder must outlive the dialog.
    int RunSolver(TScheduleBuilder& builder, const TScheduleInput* input);
    // The result after RunSolver; nil when the run produced none.
    const TScheduleResult* SolverResult() const { return fResult.get(); }
    std::unique_ptr<TScheduleResult> TakeSolverResult() { return std::move(fResult); }
    // What escaped Build ("Unknown error" when it carried no message); empty otherwise.
    const QString& SolverError() const { return fError; }
    bool Cancelled() const { return fCancelled; }
    bool Running() const { return fThread && !fThread->Finished(); }

    // Components, by their objectName.
    QWidget* PanelTop = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelPhase = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* LabelDetail = nullptr;
    QLabel* LabelElapsed = nullptr;
    QWidget* PanelButtons = nullptr;
    QPushButton* BtnCancel = nullptr;
    QTimer* Timer = nullptr;

    // GUI thread.
    void FormShow();
    void TimerTick();
    void CancelRun();
    void BtnCancelClick();
    // True when the dialog may close now; otherwise the run is cancelled.
    bool FormCloseQuery();
    // True when the key was consumed (Esc cancels).
    bool FormKeyDown(int key);

    // The builder's events, on the worker: they only leave texts for the timer.
    void BuilderPhase(TScheduleBuilder* sender, TBuildPhase phase, TPhaseEventKind kind,
                      std::uint32_t elapsedMs, const std::string& info);
    void BuilderSolverProgress(TScheduleBuilder* sender, std::int32_t placedCount,
                               std::int32_t totalCount, std::int64_t backtrackSteps,
                               std::uint32_t elapsedMs);
    void BuilderMCProgress(TScheduleBuilder* sender, std::int32_t iteration, std::int32_t maxIter,
                           std::int32_t currentConflicts, std::int32_t bestConflicts,
                           std::uint32_t elapsedMs);
    void BuilderAnnealProgress(TScheduleBuilder* sender, std::int32_t iteration,
                               std::int32_t maxIter, double temperature, double currentCost,
                               double bestCost, std::uint32_t elapsedMs);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    void BuildComponents();
    void HookBuilder();
    void SetPendingDetail(std::string detail);
    // Takes the result and closes as the timer would, when the worker has ended.
    bool FinishIfEnded();

    TScheduleBuilder* fBuilder = nullptr;
    const TScheduleInput* fInput = nullptr;
    std::unique_ptr<TSolverThread> fThread;
    std::unique_ptr<TScheduleResult> fResult;
    QString fError;
    bool fCancelled = false;
    bool fStarted = false;
    std::chrono::steady_clock::time_point fStopwatch;
    // PhaseText of each phase, made on the GUI thread before the worker starts and
    // only read by it.
    std::array<std::string, 8> fPhaseTexts;

    std::mutex fPendingLock;
    std::string fPendingPhase;
    std::string fPendingDetail;  // empty: nothing pending
    std::int32_t fPendingProgress = 0;
    bool fHasPendingPhase = false;
};

// ---- the Run command, without the main window ----

// The question after the validation summary when the input has warnings.
QString WarningsQuestionText();

// Rank of the left kind minus rank of the right one: gaps first, unplaced loads last.
int CompareHardViolations(const TViolation& left, const TViolation& right);
// "Solver: Partial\r\n\r\nhard=…, soft=…" and at most 30 ranked hard violations with
// the names of their class, subject and teacher, then "... (+n)".
QString FailureReportText(const TScheduleResult& result, const TScheduleInput& input);
// "Solver: OK | hard=0 soft=12", with " | Locked cards: …" when any lock counted and
// " | Locks not enforced: 5A Math (Aliyev, Mon 3); …" naming the lessons left out of
// their cells.
QString SolverStatusText(const TScheduleResult& result, std::int32_t preserved,
                         std::int32_t notEnforced, const QStringList& notEnforcedLessons = {});
// "5A Math (Aliyev, Mon 3)": the lesson of a lock and the cell it is locked to.
QString LockedLessonName(const TScheduleInput& input, const TAtomLesson& atom, const TSlotKey& locked);
// The lessons of the locks that do not hold their cell now, as LockedLessonName.
QStringList MissedLockNames(const TKorvane_Project& project);
// " | Locks removed, their lessons are no longer in the school: …" for the locks the
// project dropped, then " | Locks moved to another hour of their lesson: …" for those
// it moved, each lesson named as it was before the edit; empty when there are none.
QString DroppedLocksText(const TKorvane_Project& project);
// What a command did ("Saved: …"), then the timetable as it is now (the run's status
// while nothing broke a rule since, else that it was edited, with its counts; locks not
// held), or without a timetable the number of locks kept for the next run; then the
// locks the last change dropped or moved.
QString OutcomeStatusText(const TKorvane_Project& project, const QString& done = QString());
// Between the parts of a status line and between the lessons it lists.
inline constexpr const char* kStatusPartSeparator = " | ";
inline constexpr const char* kStatusListSeparator = "; ";

// The checks and questions before a run, then the project's quality preset in its
// input's options. False: stop (every message shown).
bool ConfirmScheduleRun(TKorvane_Project& project, Dialogs& dialogs);

// What came back from the progress dialog.
struct TSolverRunOutcome {
    bool Accepted = false;  // the dialog closed with mrOk
    bool Cancelled = false;
    std::unique_ptr<TScheduleResult> Result;
    QString Error;  // what escaped Build
};
// The wait cursor, a builder with its defaults (setup may change it, say to fix the
// attempt seed), the progress dialog; the dialog goes before the builder.
using TBuilderSetup = std::function<void(TScheduleBuilder&)>;
TSolverRunOutcome RunSolverWithProgress(const TScheduleInput& input,
                                        const TBuilderSetup& setup = {});

struct TLockStepCounts {
    std::int32_t Preserved = 0;
    std::int32_t NotEnforced = 0;
    QStringList NotEnforcedLessons;  // LockedLessonName of each
    bool ScheduleChanged = false;  // a lesson was moved or swapped
};
// Each lock first follows its lesson (previous: the lessons as the replaced result had
// them) into the project's new result; locks of lessons it no longer has are removed
// (the project notes them) and counted in neither number. Then each locked lesson goes
// back to its locked cell, where the card checks allow it, in lock order, so later
// locks see earlier moves; a lesson of the same kind in that cell is swapped with it
// unchecked, as nothing changes to see. A lock outside the grid stays and counts as
// not enforced.
TLockStepCounts ReapplyLocks(TKorvane_Project& project, const TLockedLessons& previous);

// What the main window refreshes after a run.
struct TSolverRunWindow {
    std::function<void()> RebuildSchedulePages;
    std::function<void()> UpdateCaption;
    std::function<void()> RefreshStatsPanel;
    std::function<void()> UpdateCommandStates;
    std::function<void(const QString&)> SetStatusText;
};
// A cancel or a run without result sets only a status text; a result that is not
// OK is reported and dropped; an OK result replaces the project's, gets its locks
// back, its counts again from the schedule the locks left, and refreshes the window.
void ApplySolverOutcome(TKorvane_Project& project, TSolverRunOutcome outcome, Dialogs& dialogs,
                        const TSolverRunWindow& window);

// The whole Run command; nothing without a project.
void RunScheduleCommand(TKorvane_Project* project, Dialogs& dialogs, const TSolverRunWindow& window,
                        const TBuilderSetup& setup = {});

}  // namespace korvane
