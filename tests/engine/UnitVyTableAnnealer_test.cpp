#include "engine/UnitVyTableAnnealer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/UnitVyTableSolver.h"
#include "tests/engine/SchoolFixtures.h"

namespace korvane {
namespace {

using testing::Days;
using testing::Slot;

// Two classes of four days and 20 lessons, six a day at most, with shared
// teachers, a split and preferences that the constructive solver does not look
// at. The solver fills three days and leaves the fourth with room to move into;
// with five hours a day every class hour is taught.
void FillSchool(TScheduleInput& in, std::int32_t hours = 6) {
    const TWeekDays kDays = Days({wdMonday, wdTuesday, wdWednesday, wdThursday});
    testing::SetHours(in, hours);
    TSolverOptions& o = in.MutableOptions();
    o.TimeLimitMs = 0;
    o.AnnealingIterations = 20000;
    o.RandomSeed = 12345;
    const std::int32_t a = in.AddClass(TClassInfo{1, "5a", kDays, 2, 6, -1, 0});
    const std::int32_t b = in.AddClass(TClassInfo{2, "5b", kDays, 2, 6, -1, 0});
    const testing::TTwoClassLessons lessons = testing::AddTwoClassLessons(in, a, b);
    const std::vector<std::int32_t>& s = lessons.Subjects;
    const std::vector<std::int32_t>& t = lessons.Teachers;
    in.SetEarlyPreference(a, s[0], 2.0);
    in.SetConsecutivePolicy(b, s[1], cpPreferSpread);
    in.SetConsecutivePolicy(a, s[2], cpPreferConsecutive);
    in.AddTeacherUnavailable(t[0], 0, wdMonday, 0);
    in.AddTeacherUnavailable(t[1], 0, wdTuesday, 1);
}

// The objects of one build: the constructive solver's schedule is the
// annealer's starting point.
struct TAnnealRun {
    TScheduleInput input;
    TAtomDecomposition decomp;
    std::unique_ptr<TDomainSet> domains;
    std::unique_ptr<TConstraintChecker> checker;
    std::unique_ptr<TCostCalculator> cost;
    std::unique_ptr<TConstructiveSolver> solver;
    TSolverOutcome outcome;
    std::unique_ptr<TAnnealer> annealer;

    void Prepare() {
        decomp = TAtomDecomposer(&input).Decompose();
        domains = TDomainBuilder(&input, decomp).Build();
        checker = std::make_unique<TConstraintChecker>(&input, decomp);
        cost = std::make_unique<TCostCalculator>(&input, decomp);
    }
    // Builds a timetable with the constructive solver, then makes the annealer.
    TAnnealer& Construct() {
        Prepare();
        solver =
            std::make_unique<TConstructiveSolver>(&input, decomp, domains.get(), checker.get());
        outcome = solver->Run();
        EXPECT_EQ(outcome.Status, srOK);
        EXPECT_TRUE(checker->ValidateAll(*outcome.Schedule, outcome.Placed).empty());
        return MakeAnnealer();
    }
    TAnnealer& MakeAnnealer() {
        annealer =
            std::make_unique<TAnnealer>(&input, decomp, domains.get(), checker.get(), cost.get());
        return *annealer;
    }
    TAnnealerStats Run() { return annealer->Run(*outcome.Schedule, outcome.Placed); }
};

std::vector<TSchedule::Row> ClassRows(const TSchedule& schedule, const TScheduleInput& in) {
    std::vector<TSchedule::Row> rows;
    for (const TClassInfo& c : in.AllClasses()) rows.push_back(schedule.ClassRow(c.ID));
    return rows;
}

void ExpectSameStats(const TAnnealerStats& a, const TAnnealerStats& b) {
    EXPECT_EQ(a.Iterations, b.Iterations);
    EXPECT_EQ(a.AcceptedTotal, b.AcceptedTotal);
    EXPECT_EQ(a.AcceptedImproving, b.AcceptedImproving);
    EXPECT_EQ(a.AcceptedWorsening, b.AcceptedWorsening);
    EXPECT_EQ(a.Rejected, b.Rejected);
    EXPECT_EQ(a.InvalidMoves, b.InvalidMoves);
    EXPECT_EQ(a.InitialCost, b.InitialCost);
    EXPECT_EQ(a.FinalCost, b.FinalCost);
    EXPECT_EQ(a.BestCost, b.BestCost);
}

// Every atom stands exactly once in its class row and in the rows of its
// teachers, and nowhere else.
void ExpectEachAtomOnce(const TSchedule& schedule, const TAtomDecomposition& decomp) {
    std::vector<int> seen(decomp.Atoms.size(), 0);
    for (const std::int32_t classID : schedule.RegisteredClasses())
        for (const std::int32_t id : schedule.ClassRow(classID)) {
            if (id < 0) continue;
            ASSERT_LT(id, decomp.AtomCount());
            EXPECT_EQ(decomp.Atoms[id].ClassID, classID);
            ++seen[id];
        }
    for (const TAtomLesson& atom : decomp.Atoms) {
        EXPECT_EQ(seen[atom.AtomID], 1) << atom.AtomID;
        const TSchedule::Row& row = schedule.ClassRow(atom.ClassID);
        for (std::size_t cell = 0; cell < row.size(); ++cell)
            if (row[cell] == atom.AtomID) {
                for (const TGroupAssignment& g : atom.Groups)
                    EXPECT_EQ(
                        schedule.TeacherAtom(
                            g.TeacherID, schedule.SlotFromIndex(static_cast<std::int32_t>(cell))),
                        atom.AtomID);
            }
    }
}

TEST(AnnealerTest, RefusesMissingPartsInOrder) {
    TScheduleInput in;
    TAtomDecomposition decomp;
    TDomainSet domains(1, 8);
    TConstraintChecker checker(&in, decomp);
    TCostCalculator cost(&in, decomp);
    struct TCase {
        const TScheduleInput* input;
        const TDomainSet* domains;
        const TConstraintChecker* checker;
        const TCostCalculator* cost;
        const char* message;
    };
    for (const TCase& c : {TCase{nullptr, nullptr, nullptr, nullptr, "AInput nil."},
                           TCase{&in, nullptr, nullptr, nullptr, "ADomainSet nil."},
                           TCase{&in, &domains, nullptr, nullptr, "AChecker nil."},
                           TCase{&in, &domains, &checker, nullptr, "ACost nil."}}) {
        try {
            TAnnealer annealer(c.input, decomp, c.domains, c.checker, c.cost);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const EAnnealer& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(AnnealerTest, LowersCostWithoutBreakingHardRules) {
    TAnnealRun run;
    FillSchool(run.input);
    run.Construct();
    const TAnnealerStats stats = run.Run();
    const TSchedule& best = run.annealer->BestSchedule();

    EXPECT_EQ(stats.Iterations, 20000);
    EXPECT_EQ(stats.AcceptedTotal + stats.Rejected + stats.InvalidMoves, stats.Iterations);
    EXPECT_EQ(stats.InitialCost, run.cost->ComputeTotal(*run.outcome.Schedule));
    EXPECT_LT(stats.BestCost, stats.InitialCost);
    EXPECT_LE(stats.BestCost, stats.FinalCost);
    EXPECT_EQ(stats.BestCost, run.annealer->BestCost());
    EXPECT_EQ(run.cost->ComputeTotal(best), stats.BestCost);
    ExpectEachAtomOnce(best, run.decomp);
    for (const TViolation& v : run.checker->ValidateAll(best, run.outcome.Placed))
        ADD_FAILURE() << v.Description;
}

TEST(AnnealerTest, SameSeedRepeatsTheRun) {
    TAnnealRun first, second;
    FillSchool(first.input);
    FillSchool(second.input);
    first.Construct();
    second.Construct();
    const TAnnealerStats a = first.Run();
    const TAnnealerStats b = second.Run();
    ExpectSameStats(a, b);
    EXPECT_EQ(ClassRows(first.annealer->BestSchedule(), first.input),
              ClassRows(second.annealer->BestSchedule(), second.input));
}

// The moves a move pick may propose on the schedule: a placed atom with at least
// two allowed slots, to an allowed slot other than its own where its class is free.
std::set<std::pair<std::int32_t, std::int32_t>> PossibleMoves(const TAnnealRun& run) {
    const TSchedule& schedule = *run.outcome.Schedule;
    std::set<std::pair<std::int32_t, std::int32_t>> moves;
    for (const std::int32_t id : run.outcome.Placed) {
        const TAtomDomain& domain = run.domains->Get(id);
        if (domain.AllowedCount() < 2) continue;
        const std::int32_t classID = run.decomp.Atoms[id].ClassID;
        for (const TSlotKey& slot : domain.AllowedSlots())
            if (schedule.IsClassFree(classID, slot)) moves.insert({id, schedule.SlotIndex(slot)});
    }
    return moves;
}

using TPickCounts = std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t>;

// How often each (atom, slot) was proposed; a failed pick counts as (-1, -1).
TPickCounts CountPicks(TAnnealRun& run, bool plainPick, std::uint64_t seed, std::int32_t picks) {
    TAnnealer& annealer = run.MakeAnnealer();
    annealer.SetDrawEverySlot(plainPick);
    annealer.SetSeed(seed);
    TPickCounts counts;
    for (const TAnnealer::TMovePick& pick :
         annealer.SampleMovePicks(*run.outcome.Schedule, run.outcome.Placed, picks))
        ++counts[{pick.Atom, pick.Atom < 0 ? -1 : run.outcome.Schedule->SlotIndex(pick.To)}];
    return counts;
}

// The two-sample chi-square statistic of equal-sized samples, and its degrees of freedom.
std::pair<double, int> ChiSquare(const TPickCounts& a, const TPickCounts& b) {
    TPickCounts both = a;
    for (const auto& [key, n] : b) both[key] += 0;
    double sum = 0;
    for (const auto& [key, unused] : both) {
        const auto at = [&key](const TPickCounts& c) {
            const auto it = c.find(key);
            return it == c.end() ? 0.0 : static_cast<double>(it->second);
        };
        const double x = at(a), y = at(b);
        sum += (x - y) * (x - y) / (x + y);
    }
    return {sum, static_cast<int>(both.size()) - 1};
}

// A bound that a chi-square of df degrees of freedom exceeds with a chance far
// below one in a billion (about ten standard deviations above its mean).
double ChiSquareBound(int df) { return df + 10.0 * std::sqrt(2.0 * df); }

// A pick that always takes the atom's lowest slot among those it was proposed
// with: the kind of bias the comparison has to catch.
TPickCounts TowardsLowestSlot(const TPickCounts& counts) {
    std::map<std::int32_t, std::int32_t> lowest;
    for (const auto& [key, n] : counts)
        if (!lowest.contains(key.first)) lowest[key.first] = key.second;
    TPickCounts biased;
    for (const auto& [key, n] : counts) biased[{key.first, lowest[key.first]}] += n;
    return biased;
}

// The quick move pick goes past an atom without a free target without drawing
// its slots; over many picks from one grid it proposes the same moves as often
// as the plain pick does, and nothing the plain pick could not.
TEST(AnnealerTest, QuickMovePickProposesMovesAsThePlainPickDoes) {
    constexpr std::int32_t kPicks = 200000;
    TAnnealRun run;
    FillSchool(run.input);
    run.Construct();
    // Every third atom keeps only slots its class has filled: it has allowed
    // slots to draw but no free target.
    const TSchedule& grid = *run.outcome.Schedule;
    for (const std::int32_t id : run.outcome.Placed) {
        if (id % 3 != 0) continue;
        TAtomDomain& domain = run.domains->Get(id);
        for (const TSlotKey& slot : domain.AllowedSlots())
            if (grid.IsClassFree(run.decomp.Atoms[id].ClassID, slot)) domain.Forbid(slot);
    }
    const auto possible = PossibleMoves(run);
    std::set<std::int32_t> movable;
    for (const auto& move : possible) movable.insert(move.first);
    // Both kinds of atom, so that the quick pick skips some and draws for others.
    ASSERT_GT(movable.size(), 1u);
    ASSERT_LT(movable.size(), run.outcome.Placed.size());

    const TPickCounts plain = CountPicks(run, true, 11, kPicks);
    const TPickCounts quick = CountPicks(run, false, 12, kPicks);
    for (const auto& [key, n] : quick) {
        if (key.first >= 0) {
            EXPECT_TRUE(possible.contains(key)) << key.first << " " << key.second;
        }
    }
    EXPECT_GT(quick.size(), possible.size() / 2);

    const auto [chi, df] = ChiSquare(plain, quick);
    EXPECT_LT(chi, ChiSquareBound(df)) << df;
    // Another seed of the plain pick shows the statistic's ordinary size.
    const auto [chiPlain, dfPlain] = ChiSquare(plain, CountPicks(run, true, 13, kPicks));
    EXPECT_LT(chiPlain, ChiSquareBound(dfPlain));
    // The comparison catches a biased pick.
    const auto [chiBiased, dfBiased] = ChiSquare(plain, TowardsLowestSlot(quick));
    EXPECT_GT(chiBiased, ChiSquareBound(dfBiased));
}

TEST(AnnealerTest, ReadsTheDomainsWhenTheRunStarts) {
    // Narrowed after the annealer was made, every domain holds only the atom's
    // own slot: no move and no swap is left.
    TAnnealRun run;
    FillSchool(run.input);
    TAnnealer& annealer = run.Construct();
    for (const TAtomLesson& atom : run.decomp.Atoms) {
        TAtomDomain& domain = run.domains->Get(atom.AtomID);
        for (const TSlotKey& slot : domain.AllowedSlots())
            if (run.outcome.Schedule->ClassAtom(atom.ClassID, slot) != atom.AtomID)
                domain.Forbid(slot);
    }
    const TAnnealerStats stats = annealer.Run(*run.outcome.Schedule, run.outcome.Placed);
    EXPECT_EQ(stats.InvalidMoves, stats.Iterations);
    EXPECT_EQ(ClassRows(annealer.BestSchedule(), run.input),
              ClassRows(*run.outcome.Schedule, run.input));
}

TEST(AnnealerTest, NeverEmptiesAWorkingDay) {
    // Monday's only lesson stands where its teacher does not want to teach;
    // moving it to Tuesday would clear that cost but leave Monday without lessons.
    TAnnealRun run;
    TScheduleInput& in = run.input;
    testing::SetHours(in, 3);
    TSolverOptions& o = in.MutableOptions();
    o.TimeLimitMs = 0;
    o.AnnealingIterations = 3000;
    o.RandomSeed = 7;
    o.Weights = TSolverWeights{0, 0, 20, 0, 0, 0};
    const std::int32_t cls =
        in.AddClass(TClassInfo{1, "9a", Days({wdMonday, wdTuesday}), 1, 3, -1, 0});
    const std::int32_t teacher = in.AddTeacher("M1");
    in.AddLoad(teacher, in.AddSubject("Kimya"), cls, 3);
    in.AddTeacherUnavailable(teacher, 0, wdMonday, 0);
    run.Prepare();
    TSchedule start(1, 3);
    start.Place(run.decomp.Atoms[0], Slot(wdMonday, 0));
    start.Place(run.decomp.Atoms[1], Slot(wdTuesday, 0));
    start.Place(run.decomp.Atoms[2], Slot(wdTuesday, 1));

    TAnnealer& annealer = run.MakeAnnealer();
    const TAnnealerStats stats = annealer.Run(start, {0, 1, 2});
    EXPECT_EQ(stats.InitialCost, 20.0);
    EXPECT_EQ(stats.BestCost, 20.0);
    EXPECT_GT(stats.AcceptedTotal, 0);
    EXPECT_TRUE(run.checker->ValidateAll(annealer.BestSchedule(), {0, 1, 2}).empty());
}

TEST(AnnealerTest, TakesNoWorseningStepWithoutPositiveTemperature) {
    for (const auto& [initial, minimum] : {std::pair{0.0, 0.0}, std::pair{-1.0, -5.0}}) {
        TAnnealRun run;
        FillSchool(run.input);
        run.input.MutableOptions().InitialTemperature = initial;
        run.input.MutableOptions().MinTemperature = minimum;
        run.Construct();
        const TAnnealerStats stats = run.Run();
        EXPECT_EQ(stats.AcceptedWorsening, 0) << initial;
        EXPECT_GT(stats.Rejected, 0) << initial;
        EXPECT_EQ(stats.FinalCost, stats.BestCost) << initial;
    }
}

TEST(AnnealerTest, WithoutWeightsEveryValidNeighbourIsTaken) {
    TAnnealRun run;
    FillSchool(run.input);
    run.input.MutableOptions().Weights = TSolverWeights{0, 0, 0, 0, 0, 0};
    run.Construct();
    const TAnnealerStats stats = run.Run();
    EXPECT_GT(stats.AcceptedTotal, 0);
    EXPECT_EQ(stats.AcceptedTotal, stats.Iterations - stats.InvalidMoves);
    EXPECT_EQ(stats.AcceptedImproving, 0);
    EXPECT_EQ(stats.AcceptedWorsening, 0);
    EXPECT_EQ(stats.BestCost, 0.0);
}

TEST(AnnealerTest, TemperatureNeverFallsBelowTheFloor) {
    TAnnealRun run;
    FillSchool(run.input);
    TSolverOptions& o = run.input.MutableOptions();
    o.InitialTemperature = 2.0;
    o.MinTemperature = 5.0;
    o.CoolingFactor = 0.5;
    TAnnealer& annealer = run.Construct();
    std::vector<double> temperatures;
    annealer.SetProgressInterval(0);
    annealer.SetOnProgress([&](TAnnealer*, std::int32_t, std::int32_t maxIter, double t, double,
                               double, std::uint32_t) {
        EXPECT_EQ(maxIter, 20000);
        if (temperatures.size() < 3) temperatures.push_back(t);
    });
    run.Run();
    // Reported after cooling: each trial ran at the floor.
    EXPECT_EQ(temperatures, (std::vector<double>{2.5, 2.5, 2.5}));
}

TEST(AnnealerTest, CancelStopsAtTheNextIteration) {
    TAnnealRun run;
    FillSchool(run.input);
    TAnnealer& annealer = run.Construct();
    std::atomic<bool> cancelled{false};
    std::int32_t cancelledAt = -1;
    double costThen = 0;
    annealer.SetCancelledPtr(&cancelled);
    annealer.SetProgressInterval(0);
    annealer.SetOnProgress([&](TAnnealer*, std::int32_t iteration, std::int32_t, double,
                               double current, double, std::uint32_t) {
        if (iteration >= 500 && !cancelled) {
            cancelled = true;
            cancelledAt = iteration;
            costThen = current;
        }
    });
    const TAnnealerStats stats = run.Run();
    EXPECT_EQ(stats.Iterations, cancelledAt + 1);
    EXPECT_NEAR(stats.FinalCost, costThen, 1e-9);  // exact, costThen the running sum
    EXPECT_EQ(run.cost->ComputeTotal(annealer.BestSchedule()), stats.BestCost);
    EXPECT_TRUE(run.checker->ValidateAll(annealer.BestSchedule(), run.outcome.Placed).empty());
}

TEST(AnnealerTest, RefusesPlacedAtomsTheScheduleLacks) {
    TAnnealRun run;
    FillSchool(run.input);
    run.Prepare();
    TAnnealer& annealer = run.MakeAnnealer();
    const TSchedule empty(1, 6);
    struct TCase {
        std::int32_t atomID;
        const char* message;
    };
    for (const TCase& c :
         {TCase{3, "AtomID 3 giriş cədvəlində tapılmadı."}, TCase{99, "FindAtom: 99 tapılmadı."}}) {
        try {
            annealer.Run(empty, {c.atomID});
            ADD_FAILURE() << "no exception for " << c.atomID;
        } catch (const EAnnealer& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(AnnealerTest, SummaryListsTheCounters) {
    TAnnealerStats stats;
    stats.Iterations = 10;
    stats.AcceptedTotal = 6;
    stats.AcceptedImproving = 2;
    stats.AcceptedWorsening = 3;
    stats.Rejected = 1;
    stats.InvalidMoves = 3;
    stats.ElapsedMs = 42;
    stats.InitialCost = 200;
    stats.FinalCost = 150.5;
    stats.BestCost = 133;
    EXPECT_EQ(stats.Summary(),
              "--- Annealer statistikası ---\r\n"
              "  İterasiya:           10\r\n"
              "  Qəbul (cəm):         6\r\n"
              "  Qəbul (yaxşılaşma):  2\r\n"
              "  Qəbul (pisləşmə):    3\r\n"
              "  Rədd:                1\r\n"
              "  Etibarsız komşu:     3\r\n"
              "  Vaxt:                42 ms\r\n"
              "  ---\r\n"
              "  İlkin cost:          200.00\r\n"
              "  Son cost:            150.50\r\n"
              "  Ən yaxşı cost:       133.00\r\n"
              "  Yaxşılaşma:          33.5%\r\n");
    stats.InitialCost = 0;
    EXPECT_EQ(stats.Summary().find("Yaxşılaşma"), std::string::npos);
}

}  // namespace
}  // namespace korvane
