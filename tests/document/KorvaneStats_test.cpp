/*
 * Checks the schedule statistics. `DayBusyStats` counts busy hours, gaps and active days along one
 * schedule row, and `CoverageFor` compares assigned hours with required ones. `RequiredClassHours`
 * sums a class's loads and counts a split pair once. The `Compute*Stats` functions combine the
 * input, an optional result and a lock count, or take all three from a `TKorvane_Project`. The
 * fixture builds a two-week, six-hour school whose placements exercise working days, splits and
 * lessons outside the class's days.
 */
#include "document/KorvaneStats.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "document/KorvaneClasses.h"
#include "engine/UnitVyTableAtoms.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using test::GroupedAtom;

// Hours per day for every schedule in these tests; cells beyond this hour do not exist.
constexpr std::int32_t kHours = 6;

// A class row of a one-week, 6-hour schedule with lessons at the given (day, hour) cells.
struct TRowCase {
    const char* Name;
    std::vector<std::pair<TWeekDay, std::int32_t>> Lessons;
    // Bit mask of the days counted. Bit 0 is Monday, so 0x1F covers Monday to Friday and leaves
    // Saturday out.
    std::uint8_t Days;
    // Initialised in the order Busy, Gaps, ActiveDays, matching the checks below.
    TDayBusyCounts Expected;
};

TEST(KorvaneStats, DayBusyStatsCountsBusyHoursGapsAndActiveDays) {
    // A gap is a free hour between the first and last lesson of one day. Monday 0 and 2 gives one
    // gap and Friday 1 and 5 gives three, so the total is 4.
    const TRowCase cases[] = {
        {"hours 0, 1 and 4 leave two gaps",
         {{wdMonday, 0}, {wdMonday, 1}, {wdMonday, 4}},
         0x1F,
         {3, 2, 1}},
        {"hours 2 and 3 only leave none", {{wdMonday, 2}, {wdMonday, 3}}, 0x1F, {2, 0, 1}},
        {"one lesson makes no gap", {{wdTuesday, 5}}, 0x1F, {1, 0, 1}},
        {"gaps are counted per day",
         {{wdMonday, 0}, {wdMonday, 2}, {wdFriday, 1}, {wdFriday, 5}},
         0x1F,
         {4, 4, 2}},
        {"the last hour of a day and the first of the next are apart",
         {{wdMonday, 5}, {wdTuesday, 0}},
         0x1F,
         {2, 0, 2}},
        {"days outside the set are not counted",
         {{wdMonday, 0}, {wdSaturday, 0}, {wdSaturday, 3}},
         0x1F,
         {1, 0, 1}},
        {"an empty set counts nothing", {{wdMonday, 0}}, 0x00, {0, 0, 0}},
    };
    for (const TRowCase& c : cases) {
        TSchedule schedule(1, kHours);
        std::int32_t id = 0;
        // Every lesson is placed for class 1 with its own atom ID so that placements never
        // collide.
        for (const auto& [day, hour] : c.Lessons)
            schedule.Place(GroupedAtom(id++, 1, 1, {1}), TSlotKey::Make(0, day, hour));
        const TDayBusyCounts counts =
            DayBusyStats(schedule, schedule.ClassRow(1), TWeekDays::FromBits(c.Days));
        EXPECT_EQ(counts.Busy, c.Expected.Busy) << c.Name;
        EXPECT_EQ(counts.Gaps, c.Expected.Gaps) << c.Name;
        EXPECT_EQ(counts.ActiveDays, c.Expected.ActiveDays) << c.Name;
    }
}

// Week 0 has Monday hour 0 and week 1 has Monday hours 0 and 3. That gives 3 busy hours, 2 gaps
// (hours 1 and 2 of week 1) and 2 active days, one Monday per week.
TEST(KorvaneStats, DayBusyStatsWalksEveryWeekAndToleratesShortRows) {
    TSchedule schedule(2, kHours);
    schedule.Place(GroupedAtom(0, 1, 1, {1}), TSlotKey::Make(0, wdMonday, 0));
    schedule.Place(GroupedAtom(1, 1, 1, {1}), TSlotKey::Make(1, wdMonday, 0));
    schedule.Place(GroupedAtom(2, 1, 1, {1}), TSlotKey::Make(1, wdMonday, 3));
    const TDayBusyCounts counts =
        DayBusyStats(schedule, schedule.ClassRow(1), DefaultWorkingDays());
    EXPECT_EQ(counts.Busy, 3);
    EXPECT_EQ(counts.Gaps, 2);
    EXPECT_EQ(counts.ActiveDays, 2);

    // An unknown class gives an empty row and therefore zero counts.
    const TDayBusyCounts none = DayBusyStats(schedule, schedule.ClassRow(99), DefaultWorkingDays());
    EXPECT_EQ(none.Busy, 0);
    EXPECT_EQ(none.ActiveDays, 0);

    // A row shorter than the cycle (from another schedule): the missing cells are free.
    const TSchedule::Row shortRow{5, -1, -1, 6};
    const TDayBusyCounts partial = DayBusyStats(schedule, shortRow, DefaultWorkingDays());
    EXPECT_EQ(partial.Busy, 2);
    EXPECT_EQ(partial.Gaps, 2);
    EXPECT_EQ(partial.ActiveDays, 1);
}

TEST(KorvaneStats, CoverageComparesAssignedWithRequired) {
    struct {
        std::int32_t Assigned, Required;
        TCoverageStatus Expected;
    } const cases[] = {
        {28, 30, csUnderfilled}, {30, 30, csExact},  {31, 30, csOverfilled},
        {5, 0, csUnknown},       {0, -3, csUnknown}, {0, 1, csUnderfilled},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoverageFor(c.Assigned, c.Required), c.Expected)
            << c.Assigned << "/" << c.Required;
}

// Two weeks of 6 hours. Class 5A (Mon-Fri): Math 3 h by teacher 1, Physics split into two
// groups of 2 h by teachers 3 and 2. Class 5B (Mon-Fri) has no loads but one lesson.
// Teacher 1 also gets a Saturday lesson in 5A, which the class does not work on.
class KorvaneStatsSchool : public ::testing::Test {
  protected:
    void SetUp() override {
        TSolverOptions options = input.Options();
        // The two-week form matches the two-week schedule the result is built on below.
        options.Form = ftAltUstWeek;
        options.HoursPerDay = kHours;
        options.ShiftHours = {kHours, 0, 0};
        options.RecomputeHoursPerDay();
        input.SetOptions(options);
        classA = input.AddClass("5A", DefaultWorkingDays(), 1, 6);
        classB = input.AddClass("5B", DefaultWorkingDays(), 1, 6);
        TTeacherInfo t;
        t.Name = "Aliyev";
        t.TargetHoursPerCycle = 4;
        aliyev = input.AddTeacher(t);
        t.Name = "Babayev";
        t.TargetHoursPerCycle = 2;
        babayev = input.AddTeacher(t);
        t.Name = "Cavadov";
        t.TargetHoursPerCycle = 0;
        cavadov = input.AddTeacher(t);
        math = input.AddSubject("Math");
        physics = input.AddSubject("Physics");
        input.AddLoad(aliyev, math, classA, 3);
        input.AddLoad(cavadov, physics, classA, 2);
        input.AddLoad(babayev, physics, classA, 2);
        // Physics in 5A is taught to two groups, so its two loads form a split pair.
        input.SetSplit(physics, classA, 2);

        result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(2, kHours));
        Place(GroupedAtom(0, classA, math, {aliyev}), TSlotKey::Make(0, wdMonday, 0));
        Place(GroupedAtom(1, classA, math, {aliyev}), TSlotKey::Make(0, wdMonday, 2));
        Place(GroupedAtom(2, classA, math, {aliyev}), TSlotKey::Make(1, wdTuesday, 0));
        // One atom carries both physics teachers, so each placement gives the class one hour and
        // each teacher one hour.
        Place(GroupedAtom(3, classA, physics, {babayev, cavadov}),
              TSlotKey::Make(0, wdWednesday, 1));
        Place(GroupedAtom(4, classA, physics, {babayev, cavadov}),
              TSlotKey::Make(1, wdWednesday, 1));
        // Saturday is outside 5A's working days; the class ignores it, the teacher does not.
        Place(GroupedAtom(5, classA, math, {aliyev}), TSlotKey::Make(0, wdSaturday, 3));
        Place(GroupedAtom(6, classB, math, {aliyev}), TSlotKey::Make(0, wdMonday, 5));
        // `Place` has kept `atoms` in step with the schedule, so the result lists exactly the
        // seven placed atoms.
        result->SetAtoms(atoms);
        // Only the number of violations matters here; the entries are default-constructed.
        result->SetHardViolations(std::vector<TViolation>(2));
        result->SetSoftViolations(std::vector<TViolation>(3));
    }

    void Place(const TAtomLesson& atom, const TSlotKey& slot) {
        result->Schedule().Place(atom, slot);
        atoms.push_back(atom);
    }

    TScheduleInput input;
    std::unique_ptr<TScheduleResult> result;
    std::vector<TAtomLesson> atoms;
    std::int32_t classA = 0, classB = 0, aliyev = 0, babayev = 0, cavadov = 0, math = 0,
                 physics = 0;
};

TEST_F(KorvaneStatsSchool, ClassStatsCountWorkingDaysOnlyAndASplitOnce) {
    const auto stats = ComputeClassStats(input, result.get());
    ASSERT_EQ(stats.size(), 2u);

    const TKorvane_ClassStats& a = stats[0];
    EXPECT_EQ(a.ClassID, classA);
    EXPECT_EQ(a.ClassName, QString("5A"));
    EXPECT_EQ(a.RequiredHours, 5);  // 3 h of Math + 2 h of Physics taught to both groups at once
    EXPECT_EQ(a.AssignedHours, 5);  // the Saturday lesson is outside the class's days
    // The only gap is Monday hour 1 of week 0, between hours 0 and 2.
    EXPECT_EQ(a.GapCount, 1);       // Monday 0 and 2
    EXPECT_EQ(a.ActiveDays, 4);     // Mon and Wed of week 1, Tue and Wed of week 2
    EXPECT_EQ(a.TotalDays, 10);     // five working days in each of two weeks
    EXPECT_EQ(a.Coverage, csExact);

    const TKorvane_ClassStats& b = stats[1];
    EXPECT_EQ(b.RequiredHours, 0);
    EXPECT_EQ(b.AssignedHours, 1);
    // 5B has no loads, so its one assigned hour still gives `csUnknown`.
    EXPECT_EQ(b.Coverage, csUnknown);
}

TEST_F(KorvaneStatsSchool, RequiredHoursSumUnsplitLoadsAndTakeASplitPairOnce) {
    EXPECT_EQ(RequiredClassHours(input, classA), 5);
    // 5B's loads are not split, so both count: 4 + 2 = 6.
    input.AddLoad(aliyev, physics, classB, 4);
    input.AddLoad(aliyev, math, classB, 2);
    EXPECT_EQ(RequiredClassHours(input, classB), 6);
    input.RemoveSplit(physics, classA);  // without the split both loads count
    EXPECT_EQ(RequiredClassHours(input, classA), 7);
    input.SetSplit(physics, classA, 2);
    input.UpdateLoadAt(
        2, TLoad{babayev, physics, classA, 1});  // uneven: the lowest teacher ID decides
    // The expected 3 + 1 takes Babayev's 1 h, so Babayev holds the lower ID of the pair.
    EXPECT_EQ(RequiredClassHours(input, classA), 3 + 1);
    EXPECT_EQ(RequiredClassHours(input, 99), 0);
}

TEST_F(KorvaneStatsSchool, TeacherStatsCountEveryDayAgainstTheTarget) {
    const auto stats = ComputeTeacherStats(input, result.get());
    ASSERT_EQ(stats.size(), 3u);

    const TKorvane_TeacherStats& al = stats[0];
    EXPECT_EQ(al.TeacherName, QString("Aliyev"));
    // The five hours are three Math lessons and the Saturday lesson in 5A, plus the Monday lesson
    // in 5B.
    EXPECT_EQ(al.AssignedHours, 5);  // the Saturday lesson counts for the teacher
    EXPECT_EQ(al.TargetHours, 4);
    EXPECT_EQ(al.GapCount, 3);    // Monday 0, 2 and 5 of week 1; Saturday alone
    EXPECT_EQ(al.ActiveDays, 3);  // Monday and Saturday of week 1, Tuesday of week 2
    EXPECT_EQ(al.Coverage, csOverfilled);

    const TKorvane_TeacherStats& ba = stats[1];
    EXPECT_EQ(ba.AssignedHours, 2);
    EXPECT_EQ(ba.ActiveDays, 2);
    // Two physics hours against a target of 2 on the Wednesdays of both weeks.
    EXPECT_EQ(ba.Coverage, csExact);

    EXPECT_EQ(stats[2].AssignedHours, 2);
    EXPECT_EQ(stats[2].Coverage, csUnknown);  // no target
}

TEST_F(KorvaneStatsSchool, OverallStatsCountViolationsAtomsAndPlacedCells) {
    // `LockedAtoms` is the passed count of 2, not a figure taken from the result.
    const TKorvane_OverallStats stats = ComputeOverallStats(input, result.get(), 2);
    EXPECT_EQ(stats.HardViolations, 2);
    EXPECT_EQ(stats.SoftViolations, 3);
    EXPECT_EQ(stats.LockedAtoms, 2);
    EXPECT_EQ(stats.TotalAtoms, 7);
    EXPECT_EQ(stats.PlacedAtoms, 7);  // a split lesson takes one cell of its class
}

TEST_F(KorvaneStatsSchool, WithoutAResultOnlyTheLocksAreCounted) {
    EXPECT_TRUE(ComputeClassStats(input, nullptr).empty());
    EXPECT_TRUE(ComputeTeacherStats(input, nullptr).empty());
    // Without a result only the lock count survives; every other figure is zero.
    const TKorvane_OverallStats stats = ComputeOverallStats(input, nullptr, 3);
    EXPECT_EQ(stats.LockedAtoms, 3);
    EXPECT_EQ(stats.HardViolations + stats.SoftViolations + stats.TotalAtoms + stats.PlacedAtoms,
              0);
}

TEST(KorvaneStats, ProjectFiguresComeFromItsInputResultAndLocks) {
    EXPECT_TRUE(ComputeClassStats(nullptr).empty());
    EXPECT_TRUE(ComputeTeacherStats(nullptr).empty());
    EXPECT_EQ(ComputeOverallStats(nullptr).LockedAtoms, 0);

    TKorvane_Project project(psNew, "Stats");
    const std::int32_t c = project.Input().AddClass("5A", DefaultWorkingDays(), 1, 6);
    const std::int32_t t = project.Input().AddTeacher("Aliyev");
    const std::int32_t s = project.Input().AddSubject("Math");
    project.Input().AddLoad(t, s, c, 3);
    // The locks exist before any result, so class stats stay empty while the overall figures
    // report them.
    project.SetAtomLock(0, TSlotKey::Make(0, wdMonday, 0));
    project.SetAtomLock(1, TSlotKey::Make(0, wdMonday, 1));
    EXPECT_TRUE(ComputeClassStats(&project).empty());
    TKorvane_OverallStats overall = ComputeOverallStats(&project);
    EXPECT_EQ(overall.LockedAtoms, 2);
    EXPECT_EQ(overall.TotalAtoms, 0);

    // Three atoms, one of them left unplaced by the run.
    const TSolverOptions& options = project.Input().Options();
    auto result = std::make_unique<TScheduleResult>(
        std::make_unique<TSchedule>(options.WeeksInCycle(), options.HoursPerDay));
    // The 3-hour Math load decomposes into three atoms.
    const std::vector<TAtomLesson> atoms = TAtomDecomposer(&project.Input()).Decompose().Atoms;
    ASSERT_EQ(atoms.size(), 3u);
    result->Schedule().Place(atoms[0], TSlotKey::Make(0, wdMonday, 0));
    result->Schedule().Place(atoms[1], TSlotKey::Make(0, wdMonday, 1));
    result->SetAtoms(atoms);
    result->SetUnplacedAtoms({2});
    project.SetResult(std::move(result));
    const auto classes = ComputeClassStats(&project);
    ASSERT_EQ(classes.size(), 1u);
    // With two of three hours placed the class is underfilled, and the teacher is assigned the
    // same 2 hours.
    EXPECT_EQ(classes[0].Coverage, csUnderfilled);
    EXPECT_EQ(ComputeTeacherStats(&project).at(0).AssignedHours, 2);
    overall = ComputeOverallStats(&project);
    EXPECT_EQ(overall.TotalAtoms, 3);
    EXPECT_EQ(overall.PlacedAtoms, 2);

    // A file keeps the placed lessons only; the school's load has the third again.
    QTemporaryDir dir;
    project.SaveToFile(dir.filePath("stats.korvane"));
    TKorvane_Project opened(psNew, "");
    opened.LoadFromFile(dir.filePath("stats.korvane"));
    overall = ComputeOverallStats(&opened);
    EXPECT_EQ(overall.TotalAtoms, 3);
    EXPECT_EQ(overall.PlacedAtoms, 2);
    // The lock count survives the save and load as well.
    EXPECT_EQ(overall.LockedAtoms, 2);
}

}  // namespace
}  // namespace korvane
