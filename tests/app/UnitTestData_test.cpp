// The Test Data command on a project that already has data, a timetable, a lock, an
// undo history and a view filter.
#include "app/UnitTestData.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <array>

#include "document/KorvaneClasses.h"
#include "document/KorvaneCommands.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableJson.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

// Fixture: the small school with solver options set to values the sample does not use, a lock made
// through the undoable command, and a view filter, so each test can tell what Test Data keeps and
// what it replaces.
class TestData : public ::testing::Test {
  protected:
    void SetUp() override {
        // Language 0 is the one the English texts asserted below come in.
        SetCurrentLanguage(0);
        project = test::MakeSmallSchool();
        TSolverOptions options = project->Input().Options();
        // Two shifts of 4 and 3 hours, unlike the sample's single shift of 7, so a kept shift
        // setting would show. The gap weight, seed and iteration count are odd values that must
        // survive the run.
        options.ShiftCount = 2;
        options.ShiftHours = {4, 3, 0};
        options.Weights.TeacherGap = 7.5;
        options.RandomSeed = 42;
        options.AnnealingIterations = 1234;
        project->Input().SetOptions(options);
        project->RebuildGraphicsFromResult();
        // The lock as the planner sets it, so that it can be undone.
        project->ExecuteCommand(
            std::make_unique<TKorvaneToggleLockCommand>(2, test::Slot(wdMonday, 1), true));
        // Cleared after the lock command, so IsModified true after a run comes from Test Data, and
        // false after a refusal shows nothing was touched.
        project->SetIsModified(false);
        project->SetScheduleFilterIDs({test::kClass5A});
        // Each window callback appends its name to events, so a test can check which refreshes ran
        // and in what order.
        window.RebuildScheduleView = [this] { events << "view"; };
        window.UpdateCommandStates = [this] { events << "states"; };
        window.UpdateCaption = [this] { events << "caption"; };
        window.SetStatusText = [this](const QString& text) {
            // Records how many boxes were already shown. "after 1 boxes" means the status came
            // after the question and before the closing message.
            events << "status " + text + " after " + QString::number(fake.Boxes.size()) + " boxes";
        };
    }

    // Queues the answer for the next yes/no question, then runs the command with the fake boxes
    // and the recording window.
    bool Run(TDialogAnswer answer) {
        fake.Answers.push_back(answer);
        return BuildTestData(*project, fake, window);
    }

    TScriptedDialogs fake;
    std::unique_ptr<TKorvane_Project> project;
    TTestDataWindow window;
    QStringList events;
};

TEST_F(TestData, ConfirmedFillsTheSampleAndReportsItsCounts) {
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    // The question first, then the message.
    ASSERT_EQ(fake.Boxes.size(), 2u);
    EXPECT_EQ(fake.Boxes[0].Type, TBoxType::btYesNo);
    EXPECT_EQ(fake.Boxes[0].Text, "Existing data will be replaced. Continue?");
    EXPECT_EQ(fake.Boxes[1].Type, TBoxType::btMessage);
    EXPECT_EQ(fake.Boxes[1].Text, "Test data created.");
    // The sample has no 5A: the lock of its lesson goes, and the line says so.
    ASSERT_EQ(events.size(), 4);
    // The refresh order: the view, then the command states, then the caption, and the status text
    // last.
    EXPECT_EQ(events.mid(0, 3), QStringList({"view", "states", "caption"}));
    EXPECT_TRUE(events[3].startsWith("status Test data: 12 / 21 / 26 / 148 | Locks removed, their lessons are "
                                     "no longer in the school: 5A "))
        << events[3].toStdString();
    EXPECT_TRUE(events[3].endsWith(" after 1 boxes"));
    EXPECT_TRUE(project->IsModified());
    // Every box that was shown had a scripted answer.
    EXPECT_TRUE(fake.Unscripted().empty());

    const TScheduleInput& input = project->Input();
    EXPECT_EQ(input.AllSplits().size(), 5u);
    TClassInfo first;
    ASSERT_TRUE(input.FindClass(1, first));
    EXPECT_EQ(first.Name, "Məktəbəhazırlıq");
    TTeacherInfo m08;
    ASSERT_TRUE(input.FindTeacher(8, m08));
    EXPECT_EQ(m08.Name, "M08");
    EXPECT_EQ(m08.TargetHoursPerCycle, 24);
}

TEST_F(TestData, StatusComesInTheCurrentLanguage) {
    window.SetStatusText = [this](const QString& text) { events << text; };
    // Reset to 0 before the check, so later tests in the process still get language 0 when the
    // expectation fails.
    SetCurrentLanguage(2);
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    SetCurrentLanguage(0);
    EXPECT_TRUE(events.last().startsWith(QString::fromUtf8("Тестовые данные: 12 / 21 / 26 / 148 | ")));
}

// Equal JSON after two runs means the second run numbers its records from the same start as the
// first, rather than going on from the IDs the first run left.
TEST_F(TestData, SecondRunGivesTheSameInputWithTheSameIDs) {
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    const std::string once = ToJson(project->Input());
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    EXPECT_EQ(ToJson(project->Input()), once);
}

// No and Cancel both return false, leave the input as it was, and call none of the window's
// callbacks.
TEST_F(TestData, AnythingButYesChangesNothing) {
    const std::string before = ToJson(project->Input());
    for (TDialogAnswer answer : {TDialogAnswer::daNo, TDialogAnswer::daCancel}) {
        EXPECT_FALSE(Run(answer));
        EXPECT_EQ(ToJson(project->Input()), before);
    }
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(fake.Boxes.size(), 2u);  // the two questions, no message
}

TEST_F(TestData, KeepsEveryOptionButTheCycleHoursTimeLimitAndShifts) {
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    const TSolverOptions& options = project->Input().Options();
    // One shift of the sample's 7 hours: recomputing the hours from the shifts keeps 7.
    EXPECT_EQ(options.ShiftCount, 1);
    EXPECT_EQ(options.ShiftHours, (std::array<std::int32_t, 3>{7, 0, 0}));
    // The sample's ShiftHours {7, 0, 0} recompute to 7 hours a day, matching the stored
    // HoursPerDay checked below.
    TSolverOptions recomputed = options;
    recomputed.RecomputeHoursPerDay();
    EXPECT_EQ(recomputed.HoursPerDay, 7);
    EXPECT_EQ(options.Weights.TeacherGap, 7.5);
    EXPECT_EQ(options.RandomSeed, 42);
    EXPECT_EQ(options.AnnealingIterations, 1234);
    EXPECT_EQ(options.Form, ftSingleWeek);
    EXPECT_EQ(options.HoursPerDay, 7);
    // 30000 is not set in SetUp, so the time limit comes from the sample.
    EXPECT_EQ(options.TimeLimitMs, 30000u);
}

TEST_F(TestData, DropsTheOldTimetableWithItsSheetsLocksUndoAndFilter) {
    ASSERT_FALSE(project->GridSheets().empty());
    ASSERT_TRUE(project->IsAtomLocked(2));
    ASSERT_TRUE(project->CanUndo());
    // Read before the run, so the test can see the counter rise by exactly one.
    const std::int32_t replacements = project->InputReplacements();
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    EXPECT_EQ(project->InputReplacements(), replacements + 1) << "replaced as an import does";
    EXPECT_EQ(project->Result(), nullptr);
    EXPECT_TRUE(project->GridSheets().empty());
    EXPECT_TRUE(project->LockedSlots().empty());
    EXPECT_FALSE(project->CanUndo());
    EXPECT_TRUE(project->ScheduleFilterIDs().empty());
    // With no timetable left, there are no conflicts to count.
    EXPECT_EQ(project->ConflictCount(), 0);
}

}  // namespace
}  // namespace korvane
