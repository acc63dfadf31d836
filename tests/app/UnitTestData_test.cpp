// The Test Data command on a project that already has data, a timetable and a lock.
#include "app/UnitTestData.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <array>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableJson.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

class TestData : public ::testing::Test {
  protected:
    void SetUp() override {
        SetCurrentLanguage(0);
        project = test::MakeSmallSchool();
        TSolverOptions options = project->Input().Options();
        options.ShiftCount = 2;
        options.ShiftHours = {4, 3, 0};
        options.Weights.TeacherGap = 7.5;
        options.RandomSeed = 42;
        options.AnnealingIterations = 1234;
        project->Input().SetOptions(options);
        project->SetAtomLock(2, test::Slot(wdMonday, 1));
        window.UpdateCaption = [this] { events << "caption"; };
        window.SetStatusText = [this](const QString& text) {
            events << "status " + text + " after " + QString::number(fake.Boxes.size()) + " boxes";
        };
    }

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
    ASSERT_EQ(fake.Boxes.size(), 2u);
    EXPECT_EQ(fake.Boxes[0].Type, TBoxType::btYesNo);
    EXPECT_EQ(fake.Boxes[0].Text, "Existing data will be replaced. Continue?");
    EXPECT_EQ(fake.Boxes[1].Type, TBoxType::btMessage);
    EXPECT_EQ(fake.Boxes[1].Text, "Test data created.");
    EXPECT_EQ(events,
              QStringList({"caption", "status Test data: 12 / 21 / 26 / 148 after 1 boxes"}));
    EXPECT_TRUE(project->IsModified());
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
    SetCurrentLanguage(2);
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    SetCurrentLanguage(0);
    EXPECT_EQ(events.last(), QString::fromUtf8("Тестовые данные: 12 / 21 / 26 / 148"));
}

TEST_F(TestData, SecondRunGivesTheSameInputWithTheSameIDs) {
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    const std::string once = ToJson(project->Input());
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    EXPECT_EQ(ToJson(project->Input()), once);
}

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
    TSolverOptions recomputed = options;
    recomputed.RecomputeHoursPerDay();
    EXPECT_EQ(recomputed.HoursPerDay, 7);
    EXPECT_EQ(options.Weights.TeacherGap, 7.5);
    EXPECT_EQ(options.RandomSeed, 42);
    EXPECT_EQ(options.AnnealingIterations, 1234);
    EXPECT_EQ(options.Form, ftSingleWeek);
    EXPECT_EQ(options.HoursPerDay, 7);
    EXPECT_EQ(options.TimeLimitMs, 30000u);
}

TEST_F(TestData, LeavesTheTimetableAndTheLocksAlone) {
    const TScheduleResult* result = project->Result();
    const test::TScheduleCells cells = test::CellsOf(result->Schedule());
    ASSERT_TRUE(Run(TDialogAnswer::daYes));
    EXPECT_EQ(project->Result(), result);
    EXPECT_EQ(test::CellsOf(project->Result()->Schedule()), cells);
    EXPECT_EQ(project->Result()->Atoms().size(), 4u);
    ASSERT_EQ(project->LockedSlots().size(), 1u);
    EXPECT_TRUE(project->IsAtomLocked(2));
}

}  // namespace
}  // namespace korvane
