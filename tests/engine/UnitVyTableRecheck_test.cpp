// RecheckResult: the counts of a result whose schedule was changed after the run, or
// that was read back from its text, match what finalisation would have given.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableJson.h"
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

    EXPECT_TRUE(RecheckResult(input, *result));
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

TEST_F(RecheckByHand, AStoredStatusGivesWayToWhatTheScheduleShows) {
    result->SetStatus(srPartial);
    EXPECT_TRUE(RecheckResult(input, *result));
    EXPECT_EQ(result->Status(), srOK);
    result->SetStatus(srTimeout);
    Schedule().Unplace(atoms[1], At(wdMonday, 1));
    EXPECT_TRUE(RecheckResult(input, *result));
    EXPECT_EQ(result->Status(), srPartial);
}

// The result's text keeps the placed lessons only: no unplaced atom, no violation, no
// sequence numbers. Rechecked against the unchanged input it has them all again.
TEST_F(RecheckByHand, AResultReadBackFromItsTextRegainsItsFigures) {
    Schedule().Unplace(atoms[1], At(wdMonday, 1));
    Schedule().Unplace(atoms[2], At(wdTuesday, 0));
    Schedule().Place(atoms[2], At(wdMonday, 2));  // a gap at hour 1, Tuesday empty
    ASSERT_TRUE(RecheckResult(input, *result));
    const std::string text = ResultToJson(*result, input, result->Atoms());
    auto read = ResultFromJson(text, input);
    ASSERT_EQ(read->Atoms().size(), 2u);
    ASSERT_TRUE(read->HardViolations().empty());

    EXPECT_TRUE(RecheckResult(input, *read));
    EXPECT_EQ(read->Status(), result->Status());
    EXPECT_EQ(read->UnplacedAtoms(), result->UnplacedAtoms());
    ASSERT_EQ(read->HardViolations().size(), result->HardViolations().size());
    for (std::size_t i = 0; i < read->HardViolations().size(); ++i) {
        EXPECT_EQ(read->HardViolations()[i].Kind, result->HardViolations()[i].Kind);
        EXPECT_EQ(read->HardViolations()[i].Description, result->HardViolations()[i].Description);
    }
    EXPECT_EQ(read->SoftViolations().size(), result->SoftViolations().size());
    EXPECT_NEAR(read->SoftCost(), result->SoftCost(), 1e-9);
    ASSERT_EQ(read->Atoms().size(), atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        EXPECT_EQ(read->Atoms()[i].AtomID, atoms[i].AtomID);
        EXPECT_EQ(read->Atoms()[i].SequenceIndex, atoms[i].SequenceIndex);
        EXPECT_EQ(read->Atoms()[i].TotalInCycle, atoms[i].TotalInCycle);
    }
}

// Numbers say nothing of what a lesson is: lessons renumbered out of every range are
// still the school's, and take the input's numbers again.
TEST_F(RecheckByHand, LessonsAreMatchedByWhatTheyAreNotByTheirNumbers) {
    TSchedule renumbered(1, 4);
    std::vector<TAtomLesson> strangers = atoms;
    for (TAtomLesson& atom : strangers) atom.AtomID += 10;
    renumbered.Place(strangers[0], At(wdMonday, 0));
    renumbered.Place(strangers[1], At(wdMonday, 1));
    renumbered.Place(strangers[2], At(wdTuesday, 0));
    result->Schedule() = std::move(renumbered);
    result->SetAtoms(strangers);
    result->SetStatus(srTimeout);
    TAtomRenumbering renumbering;
    ASSERT_TRUE(RecheckResult(input, *result, &renumbering));
    EXPECT_EQ(result->Status(), srOK);
    EXPECT_TRUE(result->HardViolations().empty());
    EXPECT_EQ(renumbering, (TAtomRenumbering{{10, 0}, {11, 1}, {12, 2}}));
    EXPECT_EQ(Schedule().ClassAtom(cls, At(wdTuesday, 0)), 2);
    ASSERT_EQ(result->Atoms().size(), atoms.size());
    EXPECT_EQ(result->Atoms()[1].SequenceIndex, atoms[1].SequenceIndex);
}

// Loads changed after the run: an atom no lesson is stays unplaced; a lesson no atom
// is keeps its cell and is a hard violation of its own, named at that cell.
TEST_F(RecheckByHand, ARaisedLoadLeavesAnAtomUnplacedAndALoweredOneALessonOfItsOwn) {
    TLoad math = input.AllLoads()[0];
    ASSERT_EQ(math.HoursPerCycle, 2);
    math.HoursPerCycle = 3;
    input.UpdateLoadAt(0, math);
    ASSERT_TRUE(RecheckResult(input, *result));
    EXPECT_EQ(result->Status(), srPartial);
    EXPECT_EQ(result->UnplacedAtoms().size(), 1u);
    EXPECT_TRUE(LessonsNotInSchool(*result).empty());

    math.HoursPerCycle = 1;
    input.UpdateLoadAt(0, math);
    ASSERT_TRUE(RecheckResult(input, *result));
    EXPECT_EQ(result->Status(), srPartial);
    EXPECT_TRUE(result->UnplacedAtoms().empty());
    const std::vector<std::int32_t> foreign = LessonsNotInSchool(*result);
    ASSERT_EQ(foreign.size(), 1u);
    ASSERT_EQ(result->HardViolations().size(), 1u);
    const TViolation& v = result->HardViolations()[0];
    EXPECT_EQ(v.Kind, vkLoadNotPlaced);
    EXPECT_EQ(v.AtomID, foreign[0]);
    EXPECT_EQ(v.Slot, At(wdMonday, 1));  // Mon 0 kept the lesson that is still the school's
    EXPECT_EQ(v.Description, "Dərs #2 (" + At(wdMonday, 1).ToString() + ") məktəbin yükündə artıq yoxdur.");
    EXPECT_EQ(Schedule().ClassAtom(cls, At(wdMonday, 1)), foreign[0]);
    // The hour it fills is no free hour of the day.
    EXPECT_EQ(CountKind(result->HardViolations(), vkClassDayGap), 0);
    // A second recheck of what the first left changes no number.
    TAtomRenumbering renumbering;
    ASSERT_TRUE(RecheckResult(input, *result, &renumbering));
    for (const auto& [from, to] : renumbering) EXPECT_EQ(from, to);
    EXPECT_EQ(result->HardViolations().size(), 1u);
}

TEST_F(RecheckByHand, LoadsNoRunCouldTakeLeaveTheResultAsItWas) {
    TLoad math = input.AllLoads()[0];
    math.HoursPerCycle = 0;
    input.UpdateLoadAt(0, math);
    result->SetStatus(srTimeout);
    result->SetSoftCost(4.5);
    EXPECT_FALSE(RecheckResult(input, *result));
    EXPECT_EQ(result->Status(), srTimeout);
    EXPECT_EQ(result->SoftCost(), 4.5);
    EXPECT_EQ(result->Atoms().size(), atoms.size());
}

// 5A (Aliyev, one hour) and 5B (Babayev, two hours) work on Monday only. Exchanging
// the class IDs renumbers the input's atoms, not the timetable's: its lessons are
// matched to the atoms they are.
TEST(Recheck, RenumberedClassesAreCheckedWithTheAtomsTheirLessonsAre) {
    TScheduleInput input;
    input.MutableOptions().HoursPerDay = 4;
    input.MutableOptions().ShiftHours = {4, 0, 0};
    TWeekDays monday;
    monday.Include(wdMonday);
    const std::int32_t a = input.AddClass("5A", monday, 1, 4);
    const std::int32_t b = input.AddClass("5B", monday, 1, 4);
    const std::int32_t math = input.AddSubject("Riyaziyyat");
    const std::int32_t physics = input.AddSubject("Fizika");
    input.AddLoad(input.AddTeacher("Aliyev"), math, a, 1);
    input.AddLoad(input.AddTeacher("Babayev"), physics, b, 2);
    const std::vector<TAtomLesson> atoms = TAtomDecomposer(&input).Decompose().Atoms;
    auto result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(1, 4));
    result->SetAtoms(atoms);
    result->Schedule().Place(atoms[0], TSlotKey::Make(0, wdMonday, 0));
    result->Schedule().Place(atoms[1], TSlotKey::Make(0, wdMonday, 0));
    result->Schedule().Place(atoms[2], TSlotKey::Make(0, wdMonday, 2));  // 5B: gap at hour 1

    ASSERT_TRUE(input.SwapClassIDs(a, b));
    result->Schedule().SwapClassIDs(a, b);
    for (TAtomLesson& atom : result->MutableAtoms()) atom.ClassID = atom.ClassID == a ? b : a;
    ASSERT_NE(TAtomDecomposer(&input).Decompose().Atoms[0].ClassID, result->Atoms()[0].ClassID);

    EXPECT_TRUE(RecheckResult(input, *result));
    EXPECT_EQ(result->Status(), srPartial);
    ASSERT_EQ(CountKind(result->HardViolations(), vkClassDayGap), 1);
    EXPECT_EQ(result->HardViolations()[0].ClassID, a);  // 5B now has 5A's ID
    EXPECT_TRUE(result->UnplacedAtoms().empty());
}

}  // namespace
}  // namespace korvane
