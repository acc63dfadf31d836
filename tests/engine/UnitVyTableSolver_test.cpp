/*
 * Checks the constructive timetable solver end to end. Each test fills a schedule input, then
 * TSolverRun builds the atom decomposition, domain set, constraint checker and solver in that
 * order. The test then runs a single attempt with RunOnce or a full Run with restarts. Outcomes
 * are checked for status, exact reason text, backtrack step totals and placed atoms, and finished
 * grids are checked atom by atom against the checker. A progress callback and a shared cancel flag
 * let tests watch a run or stop it at a chosen placement count.
 */
#include "engine/UnitVyTableSolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/SchoolFixtures.h"

namespace korvane {
namespace {

using testing::Days;

// Builds the slot of week 0, Monday, at a zero-based hour; the slot-order test uses it to name the
// cells of its one-day class.
TSlotKey Mon(std::int32_t hour) {
    return TSlotKey::Make(0, wdMonday, hour);
}

// The objects of one solver run over an input the test has filled.
struct TSolverRun {
    // The solver and checker hold pointers into this run, so the run must outlive every use of its
    // solver, and the input must be filled before Make is called.
    TScheduleInput input;
    TAtomDecomposition decomp;
    // The domains are owned here but reached through a raw pointer, so a test can forbid slots in
    // them after Make, as the slot-order test does.
    std::unique_ptr<TDomainSet> domains;
    std::unique_ptr<TConstraintChecker> checker;
    std::unique_ptr<TConstructiveSolver> solver;

    // The decomposition comes first because the domains and the checker are built from it; calling
    // Make again rebuilds everything from the current input and replaces the earlier solver.
    TConstructiveSolver& Make() {
        decomp = TAtomDecomposer(&input).Decompose();
        domains = TDomainBuilder(&input, decomp).Build();
        checker = std::make_unique<TConstraintChecker>(&input, decomp);
        solver =
            std::make_unique<TConstructiveSolver>(&input, decomp, domains.get(), checker.get());
        return *solver;
    }
    std::int32_t AtomCount() const { return decomp.AtomCount(); }
};

// Two classes of five days with four lessons a day at most and 20 lessons each,
// four shared teachers and a split: feasible, 40 atoms.
void FillSmallSchool(TScheduleInput& in) {
    testing::SetHours(in, 6);
    const std::int32_t a = in.AddClass(TClassInfo{1, "5a", DefaultWorkingDays(), 1, 4, -1, 0});
    const std::int32_t b = in.AddClass(TClassInfo{2, "5b", DefaultWorkingDays(), 1, 4, -1, 0});
    testing::AddTwoClassLessons(in, a, b);
}

// One teacher with `hours` lessons in each of two classes whose days hold fewer
// hours than the teacher's lessons, so no timetable exists.
void FillOverbookedTeacher(TScheduleInput& in, std::int32_t hours, TWeekDays days,
                           std::int32_t maxPerDay) {
    const std::int32_t a = in.AddClass(TClassInfo{1, "6a", days, 1, maxPerDay, -1, 0});
    const std::int32_t b = in.AddClass(TClassInfo{2, "6b", days, 1, maxPerDay, -1, 0});
    const std::int32_t subject = in.AddSubject("Riyaziyyat");
    const std::int32_t teacher = in.AddTeacher("M1");
    in.AddLoad(teacher, subject, a, hours);
    in.AddLoad(teacher, subject, b, hours);
}

// Collects every class row in the input's class order, so two runs can be compared grid for grid
// even though their schedules are separate objects.
std::vector<TSchedule::Row> ClassRows(const TSchedule& schedule, const TScheduleInput& in) {
    std::vector<TSchedule::Row> rows;
    for (const TClassInfo& c : in.AllClasses()) rows.push_back(schedule.ClassRow(c.ID));
    return rows;
}

// The slot of the atom in its class row, or -1.
std::int32_t CellOf(const TSchedule& schedule, const TAtomLesson& atom) {
    const TSchedule::Row& row = schedule.ClassRow(atom.ClassID);
    // A linear scan that returns the first cell holding the atom's ID; the caller turns that index
    // back into a slot with SlotFromIndex.
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i] == atom.AtomID) return static_cast<std::int32_t>(i);
    return -1;
}

// Each case passes null from the failing argument onward, so the messages show that the
// constructor checks the input, then the domain set, then the checker, and throws ESolver at the
// first null.
TEST(ConstructiveSolverTest, RefusesMissingPartsInOrder) {
    TScheduleInput in;
    TAtomDecomposition decomp;
    // Only needs to be a non-null domain set for the third case.
    TDomainSet domains(1, 8);
    TConstraintChecker checker(&in, decomp);
    struct TCase {
        const TScheduleInput* input;
        TDomainSet* domains;
        const TConstraintChecker* checker;
        const char* message;
    };
    for (const TCase& c : {TCase{nullptr, nullptr, nullptr, "AInput nil."},
                           TCase{&in, nullptr, nullptr, "ADomainSet nil."},
                           TCase{&in, &domains, nullptr, "AChecker nil."}}) {
        try {
            TConstructiveSolver solver(c.input, decomp, c.domains, c.checker);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const ESolver& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ConstructiveSolverTest, ProblemWithoutAtomsIsCompleteAtOnce) {
    TSolverRun run;
    // A class with no load yields no atoms, so Run reports success at once, with no backtracking
    // and nothing placed.
    run.input.AddClass("5a", DefaultWorkingDays(), 1, 5);
    const TSolverOutcome outcome = run.Make().Run();
    EXPECT_EQ(outcome.Status, srOK);
    EXPECT_EQ(outcome.Reason, "Cədvəl tam quruldu.");
    EXPECT_EQ(outcome.BacktrackSteps, 0);
    EXPECT_TRUE(outcome.Placed.empty());
}

TEST(ConstructiveSolverTest, FirstRunSolvesSmallSchoolWithValidPlacements) {
    TSolverRun run;
    FillSmallSchool(run.input);
    const TSolverOutcome outcome = run.Make().Run();
    ASSERT_EQ(run.AtomCount(), 40);
    ASSERT_EQ(outcome.Status, srOK);
    EXPECT_EQ(outcome.Reason, "Cədvəl tam quruldu.");
    EXPECT_EQ(outcome.Placed.size(), 40u);
    EXPECT_TRUE(outcome.Unplaced.empty());
    // On success the outcome points at the solver's own live schedule; contrast
    // BestRunSurvivesWorseRestart, where a kept best run points at a separate copy.
    ASSERT_EQ(outcome.Schedule, &run.solver->Schedule());

    // Each atom, taken out of the finished grid, may go back where it stands.
    for (const TAtomLesson& atom : run.decomp.Atoms) {
        const std::int32_t cell = CellOf(*outcome.Schedule, atom);
        ASSERT_GE(cell, 0) << atom.AtomID;
        const TSlotKey slot = outcome.Schedule->SlotFromIndex(cell);
        for (const TGroupAssignment& g : atom.Groups)
            EXPECT_EQ(outcome.Schedule->TeacherAtom(g.TeacherID, slot), atom.AtomID);
        // Removing the atom from a clone first keeps it from clashing with itself, so a pass means
        // its slot fits every other placed atom; ValidateAll then checks the whole grid at once.
        std::unique_ptr<TSchedule> without = outcome.Schedule->Clone();
        without->Unplace(atom, slot);
        const TPlacementCheck check = run.checker->CanPlace(*without, atom, slot);
        EXPECT_TRUE(check.Allowed) << atom.AtomID << ": " << check.Description;
    }
    for (const TViolation& v : run.checker->ValidateAll(*outcome.Schedule, outcome.Placed))
        ADD_FAILURE() << v.Description;

    // A second solver over an identically filled input must repeat the placement order, step count
    // and rows, so a plain Run with no seed set gives the same result every time.
    TSolverRun again;
    FillSmallSchool(again.input);
    const TSolverOutcome second = again.Make().Run();
    EXPECT_EQ(second.Placed, outcome.Placed);
    EXPECT_EQ(second.BacktrackSteps, outcome.BacktrackSteps);
    EXPECT_EQ(ClassRows(*second.Schedule, again.input), ClassRows(*outcome.Schedule, run.input));
}

TEST(ConstructiveSolverTest, AtomWithEmptyDomainMakesEveryRunFail) {
    TSolverRun run;
    FillSmallSchool(run.input);
    // Class 5c gets 0 and 0 as its per-day limits, so the one lesson loaded onto it (teacher 1,
    // subject 1) has no slot; that makes 41 atoms.
    const std::int32_t closed =
        run.input.AddClass(TClassInfo{3, "5c", DefaultWorkingDays(), 0, 0, -1, 0});
    run.input.AddLoad(1, 1, closed, 1);
    TConstructiveSolver& solver = run.Make();

    // The single run fails at once: one backtrack step empties the stack and nothing is ever
    // placed.
    const TSolverOutcome once = solver.RunOnce();
    EXPECT_EQ(once.Status, srInfeasible);
    EXPECT_EQ(once.Reason, "Stack boşaldı. MaxPlaced=0, atom sayı=41.");
    EXPECT_EQ(once.BacktrackSteps, 1);

    // When no run succeeds, Placed stays empty and Unplaced lists all 41 atoms; the step total
    // adds the first run to the 30 restarts the reason counts.
    const TSolverOutcome outcome = solver.Run();
    EXPECT_EQ(outcome.Status, srInfeasible);
    EXPECT_EQ(outcome.Reason, "Heç bir restart həll tapmadı (30 cəhd).");
    EXPECT_EQ(outcome.BacktrackSteps, 31);  // one step on the empty stack per run
    EXPECT_TRUE(outcome.Placed.empty());
    EXPECT_EQ(outcome.Unplaced.size(), 41u);
}

TEST(ConstructiveSolverTest, ExhaustedSearchReportsDeepestPlacement) {
    TSolverRun run;
    // Two classes of 3 lessons each, both only on Monday with at most 3 a day, give 6 atoms; the
    // reason reports the deepest point any branch reached, 3 placed, while Placed stays empty.
    FillOverbookedTeacher(run.input, 3, Days({wdMonday}), 3);
    const TSolverOutcome outcome = run.Make().RunOnce();
    EXPECT_EQ(outcome.Status, srInfeasible);
    EXPECT_EQ(outcome.Reason, "Stack boşaldı. MaxPlaced=3, atom sayı=6.");
    EXPECT_TRUE(outcome.Placed.empty());
}

TEST(ConstructiveSolverTest, StepLimitEndsRunWithPartialResult) {
    TSolverRun run;
    FillOverbookedTeacher(run.input, 5, Days({wdMonday, wdTuesday}), 3);
    // With a limit of 5 the run stops on the sixth step, once the count passes the limit, and
    // keeps what was placed at that moment as a partial result.
    run.input.MutableOptions().MaxBacktrackSteps = 5;
    TConstructiveSolver& solver = run.Make();

    const TSolverOutcome outcome = solver.RunOnce();
    EXPECT_EQ(outcome.Status, srPartial);
    EXPECT_EQ(outcome.Reason, "Backtrack limiti (5) aşıldı, qismən nəticə.");
    EXPECT_EQ(outcome.BacktrackSteps, 6);
    EXPECT_FALSE(outcome.Placed.empty());

    // The next run starts from complete domains again, so it repeats the first.
    const std::vector<std::int32_t> placed = outcome.Placed;
    // Copies are taken before the second RunOnce because that run reuses and overwrites the
    // solver's schedule.
    const std::vector<TSchedule::Row> rows = ClassRows(solver.Schedule(), run.input);
    const TSolverOutcome repeat = solver.RunOnce();
    EXPECT_EQ(repeat.Placed, placed);
    EXPECT_EQ(ClassRows(solver.Schedule(), run.input), rows);
}

TEST(ConstructiveSolverTest, SlotOrderFavoursHoursNextToTheDaysLessons) {
    // Three lessons of one class on its only day; the first two can only go to
    // hours 2 and 3 (hours 0 and 1 may stay free).
    TSolverRun run;
    run.input.MutableOptions().HoursPerDay = 6;
    const std::int32_t cls = run.input.AddClass(TClassInfo{1, "7a", Days({wdMonday}), 1, 6, -1, 0});
    run.input.AddLoad(run.input.AddTeacher("M1"), run.input.AddSubject("Fizika"), cls, 3);
    run.input.AddAllowedGap(cls, 0, wdMonday, 0);
    run.input.AddAllowedGap(cls, 0, wdMonday, 1);
    TConstructiveSolver& solver = run.Make();
    // Forbidding hours 0, 1, 4 and 5 for atoms 0 and 1 after Make leaves each of them only hours 2
    // and 3; atom 2 keeps all six hours.
    for (std::int32_t atom : {0, 1})
        for (std::int32_t hour : {0, 1, 4, 5}) run.domains->Get(atom).Forbid(Mon(hour));

    std::vector<TSlotKey> order;
    // An interval of 0 makes the callback fire on every progress report, so it sees the moment two
    // atoms are placed.
    solver.SetProgressInterval(0);
    solver.SetOnProgress([&](TConstructiveSolver* sender, std::int32_t placed, std::int32_t,
                             std::int64_t, std::uint32_t) {
        // The empty check keeps only the first capture; any later report of two placed atoms would
        // otherwise overwrite it.
        if (placed == 2 && order.empty()) order = sender->OrderSlotsForAtom(2);
    });
    const TSolverOutcome outcome = solver.Run();
    ASSERT_EQ(outcome.Status, srOK);
    EXPECT_EQ(solver.Schedule().ClassAtom(cls, Mon(2)), 0);
    EXPECT_EQ(solver.Schedule().ClassAtom(cls, Mon(3)), 1);
    // With hours 2 and 3 taken, hours 1 and 4 touch the day's lessons and come first, then 0 and
    // 5, each pair in ascending hour; atom 2 then takes hour 1, the head of that order.
    EXPECT_EQ(order, (std::vector<TSlotKey>{Mon(1), Mon(4), Mon(0), Mon(5)}));
    EXPECT_EQ(solver.Schedule().ClassAtom(cls, Mon(1)), 2);
}

TEST(ConstructiveSolverTest, CancelDuringFirstRunStartsNoRestart) {
    TSolverRun run;
    FillSmallSchool(run.input);
    TConstructiveSolver& solver = run.Make();
    // The solver reads this flag through the pointer in RunOnce and Run alike, so the test must
    // reset it before the second call.
    std::atomic<bool> cancelled{false};
    std::int32_t events = 0;
    solver.SetCancelledPtr(&cancelled);
    solver.SetProgressInterval(0);
    solver.SetOnProgress([&](TConstructiveSolver*, std::int32_t placed, std::int32_t total,
                             std::int64_t, std::uint32_t) {
        ++events;
        EXPECT_EQ(total, 40);
        if (placed == 2) cancelled = true;
    });

    const TSolverOutcome once = solver.RunOnce();
    // The flag is set at the second placement, yet three atoms end up placed, so one more
    // placement happens before the solver sees it. A cancelled single run reports srInfeasible,
    // while Run below turns the same cancel into srPartial.
    EXPECT_EQ(once.Status, srInfeasible);
    EXPECT_EQ(once.Reason, "Cancelled by user.");
    EXPECT_EQ(once.Placed.size(), 3u);

    cancelled = false;
    events = 0;
    const TSolverOutcome outcome = solver.Run();
    EXPECT_EQ(events, 3);  // the flag was seen before a restart could report
    EXPECT_EQ(outcome.Status, srPartial);
    EXPECT_EQ(outcome.Reason, "Restart-larla qismən nəticə: 3/40 atom.");
    EXPECT_EQ(outcome.Placed.size(), 3u);
}

TEST(ConstructiveSolverTest, BestRunSurvivesWorseRestart) {
    // The first run ends at the step limit with some atoms placed; the first
    // restart is cancelled after one placement.
    auto fill = [](TScheduleInput& in) {
        FillOverbookedTeacher(in, 5, Days({wdMonday, wdTuesday}), 3);
        in.MutableOptions().MaxBacktrackSteps = 5;
    };
    TSolverRun reference;
    fill(reference.input);
    // A separate solver over the same input gives the first run's result without any restart, for
    // comparison.
    const TSolverOutcome first = reference.Make().RunOnce();
    ASSERT_GT(first.Placed.size(), 1u);

    TSolverRun run;
    fill(run.input);
    TConstructiveSolver& solver = run.Make();
    // A fixed seed makes the restarts repeatable.
    solver.SetRestartSeed(42);
    std::atomic<bool> cancelled{false};
    std::int32_t events = 0;
    solver.SetCancelledPtr(&cancelled);
    solver.SetProgressInterval(0);
    solver.SetOnProgress([&](TConstructiveSolver*, std::int32_t placed, std::int32_t,
                             std::int64_t steps, std::uint32_t) {
        // The first report of the first run also has nothing placed and no steps, so the counter
        // skips it; after that, zero placed with zero steps marks a fresh run.
        if (events++ > 0 && placed == 0 && steps == 0) cancelled = true;  // a restart has begun
    });
    const TSolverOutcome outcome = solver.Run();

    EXPECT_EQ(outcome.Status, srPartial);
    EXPECT_EQ(outcome.Reason,
              "Restart-larla qismən nəticə: " + std::to_string(first.Placed.size()) + "/10 atom.");
    EXPECT_EQ(outcome.BacktrackSteps, 6);  // the cancelled restart had not backtracked
    // The kept result is the first run's, with the same placements and rows, while the solver's
    // live grid holds the cancelled restart's state and differs.
    EXPECT_EQ(outcome.Placed, first.Placed);
    ASSERT_NE(outcome.Schedule, &solver.Schedule());
    EXPECT_EQ(ClassRows(*outcome.Schedule, run.input), ClassRows(*first.Schedule, reference.input));
    EXPECT_NE(ClassRows(solver.Schedule(), run.input), ClassRows(*outcome.Schedule, run.input));
}

TEST(ConstructiveSolverTest, FixedRestartSeedRepeatsTheRestarts) {
    auto solve = [](std::uint64_t seed, TSolverRun& run) {
        FillOverbookedTeacher(run.input, 6, Days({wdMonday, wdTuesday, wdWednesday}), 3);
        run.input.MutableOptions().MaxBacktrackSteps = 40;
        TConstructiveSolver& solver = run.Make();
        solver.SetRestartSeed(seed);
        return solver.Run();
    };
    // Two separate runs with the same seed 7 must match in steps, reason, placements and rows.
    TSolverRun first, second;
    const TSolverOutcome a = solve(7, first);
    const TSolverOutcome b = solve(7, second);
    EXPECT_EQ(a.Status, srPartial);
    // A run passes the limit of 40 only on step 41, and Run makes 31 runs (the first plus 30
    // restarts), so the total is at least 31 × 41 = 1271.
    EXPECT_GE(a.BacktrackSteps, 31 * 41);  // every run went past the limit
    EXPECT_EQ(a.BacktrackSteps, b.BacktrackSteps);
    EXPECT_EQ(a.Reason, b.Reason);
    EXPECT_EQ(a.Placed, b.Placed);
    EXPECT_EQ(ClassRows(*a.Schedule, first.input), ClassRows(*b.Schedule, second.input));
}

}  // namespace
}  // namespace korvane
