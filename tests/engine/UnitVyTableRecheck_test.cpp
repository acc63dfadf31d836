// RecheckResult: the counts of a result whose schedule was changed after the run
// match what finalisation would have given for the changed schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableCost.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace korvane {
namespace {

std::int32_t CountKind(const std::vector<TViolation>& list, TViolationKind kind) {
    return static_cast<std::int32_t>(std::count_if(
        list.begin(), list.end(), [&](const TViolation& v) { return v.Kind == kind; }));
}

TEST(Recheck, AnUnchangedResultKeepsTheBuildersCountsCostAndStatus) {
    TSchoolGeneratorOptions generator;
    generator.Classes = 3;
    generator.Hours = 5;
    generator.Seed = 3;
    TScheduleInput input;
    GenerateSchool(generator, input);
    input.MutableOptions().RandomSeed = 9;
    input.MutableOptions().AnnealingIterations = 3000;
    input.MutableOptions().TimeLimitMs = 10000;
    TScheduleBuilder builder;
    builder.SetSolverChoice(scBacktracking);
    const auto result = builder.Build(&input);
    ASSERT_EQ(result->Status(), srOK);
    const auto soft = result->SoftViolations().size();
    const double cost = result->SoftCost();
    ASSERT_GT(cost, 0.0);

    RecheckResult(input, *result);
    EXPECT_EQ(result->Status(), srOK);
    EXPECT_TRUE(result->HardViolations().empty());
    EXPECT_TRUE(result->UnplacedAtoms().empty());
    EXPECT_EQ(result->SoftViolations().size(), soft);
    EXPECT_NEAR(result->SoftCost(), cost, 1e-9);
}

// Class 5A on Monday and Tuesday, four hours a day: Math twice (Aliyev), Physics once
// (Babayev), placed Mon 0, Mon 1 and Tue 0.
class RecheckByHand : public ::testing::Test {
  protected:
    void SetUp() override {
        TSolverOptions& o = input.MutableOptions();
        o.HoursPerDay = 4;
        o.ShiftHours = {4, 0, 0};
        TWeekDays days;
        days.Include(wdMonday);
        days.Include(wdTuesday);
        cls = input.AddClass("5A", days, 1, 4);
        const std::int32_t math = input.AddSubject("Riyaziyyat");
        const std::int32_t physics = input.AddSubject("Fizika");
        input.AddLoad(input.AddTeacher("Aliyev"), math, cls, 2);
        input.AddLoad(input.AddTeacher("Babayev"), physics, cls, 1);
        atoms = TAtomDecomposer(&input).Decompose().Atoms;
        ASSERT_EQ(atoms.size(), 3u);
        result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(1, 4));
        result->SetAtoms(atoms);
        result->SetStatus(srOK);
        Schedule().Place(atoms[0], At(wdMonday, 0));
        Schedule().Place(atoms[1], At(wdMonday, 1));
        Schedule().Place(atoms[2], At(wdTuesday, 0));
    }
    static TSlotKey At(TWeekDay day, std::int32_t hour) { return TSlotKey::Make(0, day, hour); }
    TSchedule& Schedule() { return result->Schedule(); }
    double CostNow() {
        const TAtomDecomposition decomp = TAtomDecomposer(&input).Decompose();
        return TCostCalculator(&input, decomp).ComputeTotal(Schedule());
    }

    TScheduleInput input;
    std::int32_t cls = -1;
    std::vector<TAtomLesson> atoms;
    std::unique_ptr<TScheduleResult> result;
};

TEST_F(RecheckByHand, AMoveThatOpensAGapLeavesOneHardViolationAndAPartialResult) {
    Schedule().Unplace(atoms[1], At(wdMonday, 1));
    Schedule().Place(atoms[1], At(wdMonday, 2));
    RecheckResult(input, *result);
    EXPECT_EQ(result->Status(), srPartial);
    ASSERT_EQ(result->HardViolations().size(), 1u);
    EXPECT_EQ(result->HardViolations()[0].Kind, vkClassDayGap);
    EXPECT_TRUE(result->UnplacedAtoms().empty());
    EXPECT_NEAR(result->SoftCost(), CostNow(), 1e-9);
}

TEST_F(RecheckByHand, ALessonWithoutACellIsUnplacedAndListedTwice) {
    Schedule().Unplace(atoms[1], At(wdMonday, 1));
    RecheckResult(input, *result);
    EXPECT_EQ(result->Status(), srPartial);
    EXPECT_EQ(result->UnplacedAtoms(), std::vector<std::int32_t>{atoms[1].AtomID});
    // ValidateAll's record first, the builder's own last, as finalisation lists them.
    EXPECT_EQ(CountKind(result->HardViolations(), vkLoadNotPlaced), 2);
    const TViolation& last = result->HardViolations().back();
    EXPECT_EQ(last.Description, "Atom #1 yerləşdirilməyib.");
    EXPECT_EQ(last.TeacherID, atoms[1].Groups.front().TeacherID);
    EXPECT_EQ(last.RoomID, 0);
}

TEST_F(RecheckByHand, AValidChangeKeepsTheStatusAndRecountsTheCost) {
    result->SetSoftCost(-1.0);
    result->SetHardViolations({TViolation{}});
    // Physics and the second Math lesson change days.
    Schedule().Unplace(atoms[1], At(wdMonday, 1));
    Schedule().Unplace(atoms[2], At(wdTuesday, 0));
    Schedule().Place(atoms[2], At(wdMonday, 1));
    Schedule().Place(atoms[1], At(wdTuesday, 0));
    RecheckResult(input, *result);
    EXPECT_EQ(result->Status(), srOK);
    EXPECT_TRUE(result->HardViolations().empty());
    EXPECT_NEAR(result->SoftCost(), CostNow(), 1e-9);
}

}  // namespace
}  // namespace korvane
