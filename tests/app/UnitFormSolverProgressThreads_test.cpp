// The solver worker and the progress dialog across their two threads: the hand-off
// of texts from the builder's events to the timer, runs to their end, a worker that
// fails, and cancelling a run by Esc, the Cancel button and the close button. These
// also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/UnitFormSolverProgress.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableValidation.h"
#include "platform/widgets/ScreenCursors.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/ScriptedBoxesFixture.h"
#include "tests/platform/QStringPrinter.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace korvane {
namespace {

// Long enough that a text copied while it is being replaced would show both letters.
const std::string kAs(4000, 'a');
const std::string kBs(4000, 'b');

constexpr int kRunTimeoutMs = 120000;  // generous: sanitizer builds run slowly

// Waits until the shown dialog has closed; its result then.
int WaitUntilClosed(QDialog& dialog) {
    // qWaitFor gives up after kRunTimeoutMs; the failed expectation is recorded, but the dialog's
    // result is still returned, so the caller goes on instead of hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kRunTimeoutMs));
    return dialog.result();
}

// The fixed generator and solver seeds make every call build the same school and take the same
// solver path; classes sets the school's size and timeLimitMs caps the solve.
TScheduleInput GeneratedSchool(std::int32_t classes, std::uint32_t timeLimitMs) {
    TSchoolGeneratorOptions generator;
    generator.Classes = classes;
    generator.Seed = 4;
    TScheduleInput input;
    GenerateSchool(generator, input);
    input.MutableOptions().RandomSeed = 3;
    input.MutableOptions().TimeLimitMs = timeLimitMs;
    return input;
}

// Holds the solver worker in its phase events until the test opens it.
class TWorkerGate {
  public:
    // Installs a phase callback that runs on the worker thread and blocks each phase event until
    // Open; because fOpen is never reset, every event after Open passes straight through.
    void HoldAtPhases(TScheduleBuilder& builder) {
        builder.SetOnPhase([this](TScheduleBuilder*, TBuildPhase, TPhaseEventKind, std::uint32_t,
                                  const std::string&) {
            std::unique_lock lock(fMutex);
            // fHolding becomes true only when the gate is still shut, so Holding() reports a
            // worker actually parked here, not one that has already passed.
            fHolding = !fOpen;
            fChanged.wait(lock, [this] { return fOpen; });
            fHolding = false;
        });
    }
    // fOpen is set under the mutex before notifying, so a worker between its predicate check and
    // its wait cannot miss the wake-up.
    void Open() {
        {
            const std::lock_guard lock(fMutex);
            fOpen = true;
        }
        fChanged.notify_all();
    }
    // Read under the same mutex the worker writes under, so the test thread's polling is no data
    // race under ThreadSanitizer.
    bool Holding() {
        const std::lock_guard lock(fMutex);
        return fHolding;
    }

  private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fOpen = false;
    bool fHolding = false;
};

// TearDown restores the default cursor after the base teardown, so a failed run that left the wait
// cursor set does not carry it into the next test.
class SolverThreads : public test::ScriptedBoxesTest {
  protected:
    void TearDown() override {
        test::ScriptedBoxesTest::TearDown();
        SetScreenCursor(crDefault);
    }
};

TEST_F(SolverThreads, HandOffTimerSeesOnlyWholeTextsWhileTheWorkerWrites) {
    TFormSolverProgress dialog;
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // The worker thread plays the builder's event side, writing texts as fast as it can while the
    // test thread ticks; written counts finished pairs of phase and anneal events.
    std::jthread worker([&] {
        for (int i = 0; !stop.load(); ++i, ++written) {
            // i % 7 cycles through phases 0 to 6, so every phase text is written many times over.
            const auto phase = static_cast<TBuildPhase>(i % 7);
            dialog.BuilderPhase(nullptr, phase, pekStarted, 0, i % 2 ? kAs : kBs);
            dialog.BuilderAnnealProgress(nullptr, i, 100, 1.5, 2.0, 3.25, 0);
        }
    });
    QSet<QString> phases;
    for (int p = 0; p < 7; ++p) phases.insert(PhaseText(static_cast<TBuildPhase>(p)));
    // The expected anneal detail shows the iteration over 100, the temperature with two decimals
    // and the best with one, so 3.25 must show as 3.2; the 2.0 and the final 0 do not appear.
    static const QRegularExpression anneal(QStringLiteral("^\\d+ / 100  T=1\\.50  best=3\\.2$"));
    while (written.load() == 0) std::this_thread::yield();
    int seen = 0;
    // Each tick copies whatever texts are current at that moment, racing with the worker on every
    // one of the 2000 iterations.
    for (int tick = 0; tick < 2000; ++tick) {
        dialog.TimerTick();
        const QString detail = dialog.LabelDetail->text();
        const QString phase = dialog.LabelPhase->text();
        if (!phase.isEmpty()) {
            ASSERT_TRUE(phases.contains(phase)) << phase.toStdString();
            const int position = dialog.ProgressBar->value();
            // The bar holds the phase index plus one, so phase 0 shows 1 and bpFinalize shows 7; a
            // label and bar taken from two different events would disagree here.
            ASSERT_EQ(phase, PhaseText(static_cast<TBuildPhase>(position - 1)));
        }
        if (detail.isEmpty()) continue;
        ++seen;
        // Only a whole kAs, a whole kBs or a complete anneal text is accepted; a detail copied
        // mid-write would match none of them.
        ASSERT_TRUE(detail == QString::fromStdString(kAs) ||
                    detail == QString::fromStdString(kBs) || anneal.match(detail).hasMatch())
            << detail.left(40).toStdString();
    }
    stop = true;
    worker.join();
    // At least one tick must have found a detail, otherwise the checks above proved nothing.
    EXPECT_GT(seen, 0);

    // The last texts written are the ones shown after the next tick.
    dialog.BuilderPhase(nullptr, bpFinalize, pekFinished, 0, "hard violations: 0");
    dialog.TimerTick();
    EXPECT_EQ(dialog.LabelPhase->text(), "Finalizing");
    EXPECT_EQ(dialog.LabelDetail->text(), "hard violations: 0");
    EXPECT_EQ(dialog.ProgressBar->value(), 7);
}

TEST_F(SolverThreads, RunSolverRunsASmallSchoolToItsEndShowingItsPhases) {
    TScheduleInput input = GeneratedSchool(2, 20000);
    input.MutableOptions().AnnealingIterations = 20000;
    TScheduleBuilder builder;
    builder.SetSolverChoice(scBacktracking);
    TFormSolverProgress dialog;
    QStringList phasesSeen;
    // While the dialog is shown, a 20 ms timer on the test thread samples the phase label and
    // records each change once, skipping repeats of the last entry.
    fDialogs.ModalScripts.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Solving...");
        EXPECT_EQ(dialog.BtnCancel->text(), "Cancel");
        EXPECT_EQ(CurrentScreenCursor(), crWait);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString phase = dialog.LabelPhase->text();
            if (!phase.isEmpty() && (phasesSeen.isEmpty() || phasesSeen.last() != phase)) {
                phasesSeen << phase;
            }
        });
        watch.start(20);
        return WaitUntilClosed(d);
    });
    // A run that reaches its end is accepted, and the timer and running flag are both off
    // afterwards.
    ASSERT_EQ(dialog.RunSolver(builder, &input), QDialog::Accepted);
    ASSERT_NE(dialog.SolverResult(), nullptr);
    EXPECT_EQ(dialog.SolverResult()->Status(), srOK);
    EXPECT_TRUE(dialog.SolverError().isEmpty());
    EXPECT_FALSE(dialog.Cancelled());
    EXPECT_FALSE(dialog.Timer->isActive());
    EXPECT_FALSE(dialog.Running());
    // The last phase reached the bar's end; every phase shown was the run's.
    EXPECT_EQ(dialog.ProgressBar->value(), 7);
    EXPECT_EQ(dialog.LabelPhase->text(), "Finalizing");
    // After the run, the detail label reports zero hard violations and the result's soft-violation
    // count.
    EXPECT_EQ(dialog.LabelDetail->text(),
              "hard violations: 0, soft violations: " +
                  QString::number(dialog.SolverResult()->SoftViolations().size()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$"))
                    .match(dialog.LabelElapsed->text())
                    .hasMatch());
    // Sampling every 20 ms can miss short phases, so only membership is checked, not order or
    // completeness.
    for (const QString& phase : phasesSeen) {
        EXPECT_TRUE(phase == "Validating input" || phase == "Decomposing loads" ||
                    phase == "Building domains" || phase == "Constructing schedule" ||
                    phase == "Optimizing (annealing)" || phase == "Finalizing")
            << phase.toStdString();
    }
}

// With a null input the worker fails; the dialog is still accepted, without a result, and it
// carries the worker's error text unchanged.
TEST_F(SolverThreads, RunSolverWithoutInputReportsTheWorkersErrorNotACancel) {
    TScheduleBuilder builder;
    TFormSolverProgress dialog;
    fDialogs.ModalScripts.push_back(WaitUntilClosed);
    TSolverRunOutcome outcome;
    outcome.Accepted = dialog.RunSolver(builder, nullptr) == QDialog::Accepted;
    outcome.Cancelled = dialog.Cancelled();
    outcome.Result = dialog.TakeSolverResult();
    outcome.Error = dialog.SolverError();
    EXPECT_TRUE(outcome.Accepted);
    EXPECT_EQ(outcome.Result, nullptr);
    EXPECT_EQ(outcome.Error, "Build: Input nil ola bilməz.");

    TKorvane_Project project(psNew, QStringLiteral("School"));
    QStringList status;
    TSolverRunWindow window;
    window.SetStatusText = [&](const QString& text) { status << text; };
    // The outcome's error reaches the status line with the Solver prefix, and the project stays
    // without a result and unmodified.
    ApplySolverOutcome(project, std::move(outcome), fDialogs, window);
    EXPECT_EQ(status, QStringList{"Solver: Build: Input nil ola bilməz."});
    EXPECT_EQ(project.Result(), nullptr);
    EXPECT_FALSE(project.IsModified());
}

TEST_F(SolverThreads, RunSolverClosedAfterTheWorkerEndedKeepsItsResult) {
    TScheduleInput input = GeneratedSchool(2, 20000);
    input.MutableOptions().AnnealingIterations = 2000;
    TScheduleBuilder builder;
    builder.SetSolverChoice(scBacktracking);
    TFormSolverProgress dialog;
    fDialogs.ModalScripts.push_back([&](QDialog& d) {
        // With the timer stopped, no tick can notice the worker's end, so the dialog is still open
        // when the test closes it by hand.
        dialog.Timer->stop();  // the worker ends between two ticks
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Running(); }, kRunTimeoutMs));
        EXPECT_TRUE(d.isVisible());
        // The close succeeds here because the worker has already stopped running.
        d.close();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    EXPECT_EQ(dialog.RunSolver(builder, &input), QDialog::Accepted);
    ASSERT_NE(dialog.SolverResult(), nullptr);
    EXPECT_EQ(dialog.SolverResult()->Status(), srOK);
}

// How the planner stops a run.
enum class TStop { Esc, CancelButton, CloseButton };

// Applies one way of stopping; a refused close() leaves the dialog shown and is expected to return
// false.
void Stop(TFormSolverProgress& dialog, TStop how) {
    switch (how) {
        case TStop::Esc:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case TStop::CancelButton:
            QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
            break;
        case TStop::CloseButton:
            EXPECT_FALSE(dialog.close());  // refused while the worker runs
            break;
    }
}

class CancelRunning : public SolverThreads, public ::testing::WithParamInterface<TStop> {};

// Each instance stops the run one way and then checks that the project still has exactly the state
// it had before the command.
TEST_P(CancelRunning, CancelsOnceKeepsTheOldTimetableAndSaysSoOnceOver) {
    TKorvane_Project project(psNew, QStringLiteral("School"));
    // A limit no slow machine reaches while the test holds the worker: the cancel ends
    // the run.
    project.Input() = GeneratedSchool(10, 60000);
    // With fifty million iterations, a cooling factor this close to one and a 60 s limit, the run
    // cannot end on its own while the gate holds it.
    project.Input().MutableOptions().AnnealingIterations = 50000000;
    project.Input().MutableOptions().CoolingFactor = 0.999999;
    project.SetSolverQuality(sqCustom);  // the limit stays
    ASSERT_FALSE(project.Input().Validate().HasWarnings());
    // oldResult keeps the raw pointer, so the test can check that the project still holds this
    // very object after the cancel.
    auto old = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(1, 7));
    const TScheduleResult* oldResult = old.get();
    project.SetResult(std::move(old));
    // A lock set before the run must still be there once the run is cancelled.
    project.SetAtomLock(5, TSlotKey::Make(0, wdMonday, 0));

    // The worker waits at its first phase until the test has cancelled, so it is still
    // running however slow or busy the machine.
    TWorkerGate gate;
    // Answers yes to the rebuild confirmation, which is the first box recorded below.
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    fDialogs.ModalScripts.push_back([&](QDialog& d) {
        auto& dialog = static_cast<TFormSolverProgress&>(d);
        // Whichever way the script leaves, the gate opens, so a blocked worker cannot hang the
        // run's end.
        const auto openGate = qScopeGuard([&] { gate.Open(); });
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !dialog.LabelPhase->text().isEmpty(); }, kRunTimeoutMs));
        // By now a tick has shown a phase and the worker is parked in its first phase event, so
        // the stop below hits a running worker.
        EXPECT_TRUE(QTest::qWaitFor([&] { return gate.Holding(); }, kRunTimeoutMs));
        Stop(dialog, GetParam());
        EXPECT_TRUE(dialog.Cancelled());
        EXPECT_FALSE(dialog.BtnCancel->isEnabled());
        EXPECT_EQ(dialog.LabelPhase->text(), "Cancelling...");
        // Again, by every way: nothing more happens and the dialog waits for the worker.
        dialog.LabelPhase->setText(QStringLiteral("unchanged"));
        // Each later stop, including a close, is ignored and the dialog keeps waiting for the
        // worker.
        for (TStop again : {TStop::Esc, TStop::CloseButton}) Stop(dialog, again);
        EXPECT_EQ(dialog.LabelPhase->text(), "unchanged");
        EXPECT_TRUE(dialog.Running());
        // Once released, the worker sees the cancel and ends its run, which closes the dialog.
        gate.Open();
        const int result = WaitUntilClosed(d);
        // The builder saw the cancel: the run ended with its cancelled result.
        EXPECT_NE(dialog.SolverResult(), nullptr);
        if (dialog.SolverResult()) {
            EXPECT_EQ(dialog.SolverResult()->HardViolations().at(0).Description,
                      "Cancelled by user.");
        }
        return result;
    });
    QStringList status;
    TSolverRunWindow window;
    window.SetStatusText = [&](const QString& text) { status << text; };
    window.UpdateCaption = [&] { status << "caption"; };
    // The hook receives the command's builder before the run, which is how the gate gets installed
    // on it.
    RunScheduleCommand(&project, fDialogs, window,
                       [&](TScheduleBuilder& builder) { gate.HoldAtPhases(builder); });

    // Two boxes are recorded: the rebuild confirmation and the modal progress dialog.
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[0].Text,
              "An existing schedule is already built. Rebuilding will "
              "replace the current result. Continue?");
    EXPECT_EQ(fDialogs.Boxes[1].Type, TBoxType::btModal);
    // The caption callback never fired, because its marker would otherwise appear in status.
    EXPECT_EQ(status, QStringList{"Solver: Cancelled; the previous schedule is kept."});
    EXPECT_EQ(project.Result(), oldResult);
    EXPECT_TRUE(project.IsAtomLocked(5));
    EXPECT_FALSE(project.IsModified());
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
}

// Names each instance after its way of stopping; the return after the switch only covers a value
// outside the three listed.
INSTANTIATE_TEST_SUITE_P(ByEscCancelAndClose, CancelRunning,
                         ::testing::Values(TStop::Esc, TStop::CancelButton, TStop::CloseButton),
                         [](const ::testing::TestParamInfo<TStop>& info) {
                             switch (info.param) {
                                 case TStop::Esc:
                                     return std::string("Esc");
                                 case TStop::CancelButton:
                                     return std::string("CancelButton");
                                 case TStop::CloseButton:
                                     return std::string("CloseButton");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace korvane
