/*
 * Checks an incremental cost evaluator and a fast placement checker against the exact constraint
 * checker and cost calculator, over one shared input. Workers builds every engine object and keeps
 * a schedule and a dense grid holding the same placements. RandomWalk scatters lessons, then makes
 * random moves, swaps and resets. After each step it requires the evaluator's running total to
 * equal a full recomputation. Fixed tests pin exact zero deltas: all weights zero, and moves or
 * swaps that only trade per-day lesson counts.
 */
#include "engine/UnitVyTableCostDelta.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "engine/UnitVyTableConstraints.h"
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableFastCheck.h"
#include "tests/engine/RandomSchool.h"

namespace korvane {
namespace {

// The exact workers and the fast ones over one input, with a schedule and a dense
// grid that every test keeps holding the same placements.
struct Workers {
    TScheduleInput input;
    // Atoms come from decomposing the input; an atom index is the position in decomp.Atoms and is
    // used the same way by the grid, where and the evaluator.
    TAtomDecomposition decomp;
    std::unique_ptr<TConstraintChecker> checker;
    std::unique_ptr<TCostCalculator> calc;
    std::unique_ptr<TRunTables> tables;
    std::unique_ptr<TDenseGrid> grid;
    std::unique_ptr<TSchedule> schedule;
    std::unique_ptr<TCostEvaluator> eval;
    // Kept by hand alongside schedule and grid, so Placed() and the walk can find an atom's
    // current slot without asking either of them.
    std::vector<std::int32_t> where;  // slot index per atom, -1 unplaced

    // Order matters: grid is built from *tables, so tables must exist first, and where is sized to
    // the atom count with every atom unplaced.
    void Start() {
        decomp = TAtomDecomposer(&input).Decompose();
        checker = std::make_unique<TConstraintChecker>(&input, decomp);
        calc = std::make_unique<TCostCalculator>(&input, decomp);
        tables = std::make_unique<TRunTables>(input, decomp);
        grid = std::make_unique<TDenseGrid>(*tables);
        schedule = std::make_unique<TSchedule>(input.Options().WeeksInCycle(),
                                               input.Options().HoursPerDay);
        where.assign(decomp.Atoms.size(), -1);
    }
    // Kept apart from Start so it can run after lessons are placed; its first Total() is then
    // compared with the exact cost of those placements.
    void StartEvaluator() {
        eval = std::make_unique<TCostEvaluator>(*tables, calc->Weights(), *grid);
    }

    const TAtomLesson& Atom(std::int32_t a) const { return decomp.Atoms[a]; }
    TSlotKey Key(std::int32_t slot) const { return tables->SlotKey(slot); }
    // Recomputes the whole schedule's cost from scratch; every delta is judged against the
    // difference of two such totals.
    double Exact() const { return calc->ComputeTotal(*schedule); }

    // Places in the schedule and the grid (the evaluator is not told).
    void Put(std::int32_t a, std::int32_t slot) {
        schedule->Place(Atom(a), Key(slot));
        grid->Place(a, slot);
        where[a] = slot;
    }
    // Requires a placed atom: where[a] of -1 would be passed on as a slot.
    void Take(std::int32_t a) {
        schedule->Unplace(Atom(a), Key(where[a]));
        grid->Unplace(a, where[a]);
        where[a] = -1;
    }
    // The atom's class cell and all its teachers are free at the slot.
    bool FreeFor(std::int32_t a, std::int32_t slot) const {
        const TSlotKey key = Key(slot);
        if (!schedule->IsClassFree(Atom(a).ClassID, key)) return false;
        for (const TGroupAssignment& g : Atom(a).Groups)
            if (!schedule->IsTeacherFree(g.TeacherID, key)) return false;
        return true;
    }
    std::vector<std::int32_t> Placed() const {
        std::vector<std::int32_t> ids;
        for (std::size_t a = 0; a < where.size(); ++a)
            if (where[a] != -1) ids.push_back(static_cast<std::int32_t>(a));
        return ids;
    }
};

// Always resolves a slot in week 0.
std::int32_t SlotOf(const Workers& r, TWeekDay day, std::int32_t hour) {
    return r.tables->SlotIndex(TSlotKey::Make(0, day, hour));
}

// ---------------------------------------------------------------- random walk

class RandomWalk {
  public:
    RandomWalk(Workers& run, std::uint64_t seed) : r(run), rng(seed) {}

    // About 15 of every 100 atoms are skipped and left unplaced. Each other atom gets up to 30
    // random slots and takes the first free one; if all 30 are taken it also stays unplaced.
    void ScatterLessons() {
        for (std::int32_t a = 0; a < static_cast<std::int32_t>(r.where.size()); ++a) {
            if (rng.Below(100) < 15) continue;
            for (int attempt = 0; attempt < 30; ++attempt) {
                const std::int32_t slot = rng.Below(r.tables->SlotsTotal());
                if (!r.FreeFor(a, slot)) continue;
                r.Put(a, slot);
                break;
            }
        }
    }

    // Fast and exact CanPlace on every slot for one atom, taken out first when placed.
    void CompareCanPlace() {
        // A placed atom is lifted out first, so it does not collide with itself at its own slot;
        // it is put back at home afterwards.
        const std::int32_t a = rng.Below(static_cast<std::int32_t>(r.where.size()));
        const std::int32_t home = r.where[a];
        if (home != -1) r.Take(a);
        const TFastChecker fast(*r.tables);
        for (std::int32_t slot = 0; slot < r.tables->SlotsTotal(); ++slot) {
            const TPlacementCheck exact = r.checker->CanPlace(*r.schedule, r.Atom(a), r.Key(slot));
            ASSERT_EQ(fast.CanPlace(*r.grid, a, slot), exact.Allowed)
                << "atom " << a << " at " << r.Key(slot).ToString() << ": " << exact.Description;
            // Tallies each outcome under -1 when allowed, else under the rejecting kind, for the
            // coverage check at the end of the test.
            ++answers[exact.Allowed ? -1 : exact.Kind];
        }
        if (home != -1) r.Put(a, home);
    }

    void TryMove(bool apply) {
        const std::vector<std::int32_t> placed = r.Placed();
        if (placed.empty()) return;
        const std::int32_t a = placed[rng.Below(static_cast<std::int32_t>(placed.size()))];
        const std::int32_t from = r.where[a];
        const std::int32_t to = rng.Below(r.tables->SlotsTotal());
        // The atom is lifted from the schedule only, so its own cells at from do not block the
        // check; the grid and evaluator are left untouched.
        r.schedule->Unplace(r.Atom(a), r.Key(from));
        const bool free = r.FreeFor(a, to);
        r.schedule->Place(r.Atom(a), r.Key(from));
        if (!free) return;

        const double before = r.Exact();
        const double delta = r.eval->MoveDelta(a, from, to);
        r.schedule->Unplace(r.Atom(a), r.Key(from));
        r.schedule->Place(r.Atom(a), r.Key(to));
        const double after = r.Exact();
        ASSERT_NEAR(delta, after - before, 1e-9) << "move of atom " << a;
        // to is drawn at random and may equal from; that null move must give exactly 0.0, not a
        // rounding residue.
        if (from == to) {
            ASSERT_EQ(delta, 0.0);
        }
        if (apply) {
            // The schedule already sits at to. Later, CompareStoredGrid needs grid and schedule to
            // match, so the test relies on ApplyMove to move the atom in the grid. ApplyMove must
            // also return exactly the quoted delta.
            ASSERT_EQ(r.eval->ApplyMove(a, from, to), delta);
            r.where[a] = to;
        } else {
            // Rejected moves restore the schedule so it still matches the evaluator's unchanged
            // state.
            r.schedule->Unplace(r.Atom(a), r.Key(to));
            r.schedule->Place(r.Atom(a), r.Key(from));
        }
        ++moves;
    }

    void TrySwap(bool apply) {
        const std::vector<std::int32_t> placed = r.Placed();
        // a and b may be drawn equal, and two placed atoms can share a slot (different classes or
        // teachers); both cases are skipped.
        if (placed.size() < 2) return;
        const std::int32_t a = placed[rng.Below(static_cast<std::int32_t>(placed.size()))];
        const std::int32_t b = placed[rng.Below(static_cast<std::int32_t>(placed.size()))];
        const std::int32_t sa = r.where[a];
        const std::int32_t sb = r.where[b];
        if (a == b || sa == sb) return;
        // Both atoms are lifted before checking, so each may take the slot the other frees.
        r.schedule->Unplace(r.Atom(a), r.Key(sa));
        r.schedule->Unplace(r.Atom(b), r.Key(sb));
        const bool free = r.FreeFor(a, sb) && r.FreeFor(b, sa);
        r.schedule->Place(r.Atom(a), r.Key(sa));
        r.schedule->Place(r.Atom(b), r.Key(sb));
        if (!free) return;

        const double before = r.Exact();
        const double delta = r.eval->SwapDelta(a, sa, b, sb);
        // exchange(sa, sb) moves a to sb and b to sa; calling it with the slots reversed undoes
        // it.
        auto exchange = [&](std::int32_t slotA, std::int32_t slotB) {
            r.schedule->Unplace(r.Atom(a), r.Key(slotA));
            r.schedule->Unplace(r.Atom(b), r.Key(slotB));
            r.schedule->Place(r.Atom(a), r.Key(slotB));
            r.schedule->Place(r.Atom(b), r.Key(slotA));
        };
        exchange(sa, sb);
        const double after = r.Exact();
        ASSERT_NEAR(delta, after - before, 1e-9) << "swap of atoms " << a << " and " << b;
        if (apply) {
            ASSERT_EQ(r.eval->ApplySwap(a, sa, b, sb), delta);
            r.where[a] = sb;
            r.where[b] = sa;
        } else {
            exchange(sb, sa);
        }
        ++swaps;
    }

    // Adds or removes a lesson behind the evaluator's back, then resets it.
    void ToggleAndReset() {
        // Put and Take change schedule and grid without telling the evaluator, so only Reset can
        // bring its total back in line; the check after the step tests that.
        const std::int32_t a = rng.Below(static_cast<std::int32_t>(r.where.size()));
        if (r.where[a] != -1) {
            r.Take(a);
        } else {
            const std::int32_t slot = rng.Below(r.tables->SlotsTotal());
            if (r.FreeFor(a, slot)) r.Put(a, slot);
        }
        r.eval->Reset();
    }

    // The class-day rule of the fast paths against the final check's class days.
    void CompareDays() {
        // Keys are (class, week, weekday). Gap and max-hours violations mark a day broken;
        // min-hours violations mark it empty.
        std::set<std::tuple<std::int32_t, std::int32_t, int>> broken, empty;
        for (const TViolation& v : r.checker->ValidateAll(*r.schedule, r.Placed())) {
            const auto key = std::make_tuple(v.ClassID, v.Slot.Week, static_cast<int>(v.Slot.Day));
            if (v.Kind == vkClassDayGap || v.Kind == vkClassMaxHours) broken.insert(key);
            if (v.Kind == vkClassMinHours) empty.insert(key);
        }
        const TFastChecker fast(*r.tables);
        for (std::int32_t c = 0; c < static_cast<std::int32_t>(r.tables->Classes().size()); ++c) {
            const TRunClass& cls = r.tables->Classes()[c];
            for (std::int32_t day = 0; day < r.tables->DayCount(); ++day) {
                // WorkingDays is a per-weekday bitmask; days whose bit is clear are not compared.
                if (((cls.WorkingDays >> (day % 7)) & 1) == 0) continue;
                // Dense day indices run week by week: day 9 is week 1, weekday 2.
                const auto key = std::make_tuple(cls.ID, day / 7, day % 7);
                ASSERT_EQ(!fast.DayValid(*r.grid, c, day), broken.count(key) == 1)
                    << cls.ID << " day " << day;
                ASSERT_EQ(fast.DayEmpty(*r.grid, c, day), empty.count(key) == 1)
                    << cls.ID << " day " << day;
            }
        }
    }

    void CompareStoredGrid() {
        // A fresh schedule is filled only from the grid, so any drift between grid and schedule
        // shows up as a row mismatch.
        TSchedule copy(r.schedule->WeeksInCycle(), r.schedule->HoursPerDay());
        r.grid->StoreTo(r.decomp, copy);
        // A row that was never made reads as a row of free cells.
        auto cells = [&](const TSchedule::Row& row) {
            // Absent rows are widened to SlotsTotal cells of -1 so they compare equal to an
            // explicit all-free row.
            return row.empty() ? TSchedule::Row(static_cast<std::size_t>(copy.SlotsTotal()), -1)
                               : row;
        };
        for (const TClassInfo& cls : r.input.AllClasses())
            ASSERT_EQ(cells(copy.ClassRow(cls.ID)), cells(r.schedule->ClassRow(cls.ID)));
        for (const std::int32_t id : r.tables->TeacherIDs())
            ASSERT_EQ(cells(copy.TeacherRow(id)), cells(r.schedule->TeacherRow(id)));
    }

    Workers& r;
    TRandom rng;
    std::map<int, int> answers;  // -1 allowed, else the rejecting kind
    int moves = 0;
    int swaps = 0;
};

TEST(CostDeltaRandomTest, IncrementalCostAndFastCheckAgreeWithTheExactOnes) {
    std::map<int, int> answers;
    int moves = 0;
    int swaps = 0;
    // Each seed builds its own school, with its own school generator apart from the walk's
    // generator, and the walk stops at the first fatal failure.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Workers r;
        TRandom schoolRng(seed * 7919);
        testing::FillRandomSchool(r.input, schoolRng);
        r.Start();
        RandomWalk walk(r, seed);
        walk.ScatterLessons();
        r.StartEvaluator();
        ASSERT_NEAR(r.eval->Total(), r.Exact(), 1e-9);

        for (int step = 0; step < 300; ++step) {
            // Steps split as 15% CanPlace comparisons, 40% moves, 40% swaps and 5% resets; 7 in 10
            // moves and swaps are applied, the rest only quoted.
            const std::int32_t draw = walk.rng.Below(100);
            if (draw < 15)
                walk.CompareCanPlace();
            else if (draw < 55)
                walk.TryMove(walk.rng.Below(10) < 7);
            else if (draw < 95)
                walk.TrySwap(walk.rng.Below(10) < 7);
            else
                walk.ToggleAndReset();
            // An ASSERT inside a helper returns only from that helper, so the loop has to check
            // for it and stop here.
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_NEAR(r.eval->Total(), r.Exact(), 1e-9) << "step " << step;
            // Also runs at step 0, right after the scatter.
            if (step % 50 == 0) {
                walk.CompareDays();
                walk.CompareStoredGrid();
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
        for (const auto& [answer, count] : walk.answers) answers[answer] += count;
        moves += walk.moves;
        swaps += walk.swaps;
    }
    // The walk reached every answer of the check and enough changes to mean something.
    for (const int answer :
         {-1, int{vkClassDayNotAllowed}, int{vkClassShiftNotAllowed}, int{vkTeacherCollision},
          int{vkRoomCollision}, int{vkClassMaxHours}, int{vkClassDayGap}})
        EXPECT_GT(answers[answer], 0) << "answer " << answer;
    // Only attempts that passed FreeFor and reached the delta checks count, so these bounds show
    // enough deltas were really tested.
    EXPECT_GT(moves, 2000);
    EXPECT_GT(swaps, 2000);
}

// ------------------------------------------------------------ exact zero deltas

TEST(CostDeltaTest, WithAllWeightsZeroEveryDeltaIsExactlyZero) {
    Workers r;
    TRandom schoolRng(4242);
    testing::FillRandomSchool(r.input, schoolRng);
    // With every weight zero, any delta that is not exactly 0.0 comes from arithmetic, not from
    // the cost terms.
    r.input.MutableOptions().Weights = TSolverWeights{0, 0, 0, 0, 0, 0};
    r.Start();
    RandomWalk walk(r, 99);
    walk.ScatterLessons();
    r.StartEvaluator();
    const std::vector<std::int32_t> placed = r.Placed();
    ASSERT_GE(placed.size(), 2u);
    for (const std::int32_t a : placed)
        for (std::int32_t to = 0; to < r.tables->SlotsTotal(); ++to)
            if (r.FreeFor(a, to)) {
                // Tests exact equality over every free target of every placed atom, including each
                // atom's own slot.
                ASSERT_EQ(r.eval->MoveDelta(a, r.where[a], to), 0.0);
            }
    EXPECT_EQ(r.eval->Total(), 0.0);
}

// Class 7a on Monday to Friday with mathematics (Aliyev) and physics (Həsənov),
// 7 hours each: 1.4 a day, so every day's density term is a non-round number.
class TradeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        r.input.AddClass("7a", DefaultWorkingDays(), 1, 8);
        r.input.AddSubject("Riyaziyyat");
        r.input.AddSubject("Fizika");
        r.input.AddTeacher("Aliyev");
        r.input.AddTeacher("Həsənov");
        r.input.AddLoad(1, 1, 1, 7);  // atoms 0-6
        r.input.AddLoad(2, 2, 1, 7);  // atoms 7-13
        r.input.SetEarlyPreference(1, 1, 0.3);
        r.input.SetEarlyPreference(1, 2, 0.3);
        r.Start();
    }
    // Puts the pair's atoms, starting at `first`, on the days' hours in order.
    void Lay(std::int32_t first, const std::vector<std::pair<TWeekDay, std::int32_t>>& slots) {
        for (std::size_t i = 0; i < slots.size(); ++i)
            r.Put(first + static_cast<std::int32_t>(i), SlotOf(r, slots[i].first, slots[i].second));
    }
    Workers r;
};

// Daily counts go from Mon 2, Tue 1, Wed 2, Thu 1, Fri 1 to Mon 1, Tue 2, and the hour stays 1.
// The multiset of counts is unchanged, so any per-day term that depends only on the count sums the
// same.
TEST_F(TradeTest, AMoveWhoseDaysTradeTheirCountsCostsExactlyNothing) {
    Lay(0, {{wdMonday, 0},
            {wdMonday, 1},
            {wdTuesday, 0},
            {wdWednesday, 0},
            {wdWednesday, 1},
            {wdThursday, 0},
            {wdFriday, 0}});
    r.StartEvaluator();
    // Monday 2 -> 1 and Tuesday 1 -> 2 lessons, at the same hour.
    const double delta = r.eval->MoveDelta(1, SlotOf(r, wdMonday, 1), SlotOf(r, wdTuesday, 1));
    // Exact equality: the delta must cancel to zero, not merely come near it.
    EXPECT_EQ(delta, 0.0);
    EXPECT_EQ(r.eval->ApplyMove(1, SlotOf(r, wdMonday, 1), SlotOf(r, wdTuesday, 1)), 0.0);
    // The evaluator took the move. Where and schedule are updated by hand so the exact total sees
    // the same placement.
    r.where[1] = SlotOf(r, wdTuesday, 1);
    r.schedule->Unplace(r.Atom(1), TSlotKey::Make(0, wdMonday, 1));
    r.schedule->Place(r.Atom(1), TSlotKey::Make(0, wdTuesday, 1));
    EXPECT_NEAR(r.eval->Total(), r.Exact(), 1e-9);
}

// Swapping atoms 1 and 9 turns mathematics Mon 2, Tue 1 into Mon 1, Tue 2 and physics the other
// way, while the class keeps 3 lessons on each day. Swapping atoms 0 and 3 exchanges two identical
// lessons at hour 0.
TEST_F(TradeTest, ASwapThatTradesTwoPairsCountsCostsExactlyNothing) {
    // Mathematics 2,1 and physics 1,2 lessons on Monday, Tuesday; 1 a day after.
    Lay(0, {{wdMonday, 0},
            {wdMonday, 2},
            {wdTuesday, 0},
            {wdWednesday, 0},
            {wdThursday, 0},
            {wdFriday, 0},
            {wdFriday, 2}});
    Lay(7, {{wdMonday, 1},
            {wdTuesday, 1},
            {wdTuesday, 2},
            {wdWednesday, 1},
            {wdThursday, 1},
            {wdFriday, 1},
            {wdFriday, 3}});
    r.StartEvaluator();
    // Mathematics at Monday 2 and physics at Tuesday 2 change places.
    EXPECT_EQ(r.eval->SwapDelta(1, SlotOf(r, wdMonday, 2), 9, SlotOf(r, wdTuesday, 2)), 0.0);
    // Two lessons of one pair and one teacher change places.
    EXPECT_EQ(r.eval->SwapDelta(0, SlotOf(r, wdMonday, 0), 3, SlotOf(r, wdWednesday, 0)), 0.0);
    // A real change is not zero: a later hour and a wider gap for Aliyev.
    EXPECT_NEAR(r.eval->MoveDelta(6, SlotOf(r, wdFriday, 2), SlotOf(r, wdFriday, 4)),
                2 * 0.3 + 2 * 2.0, 1e-12);
}

}  // namespace
}  // namespace korvane
