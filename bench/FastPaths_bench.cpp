// The searches' inner-loop operations on the sample school: the yes/no placement
// check over the dense grid and the incremental cost of a move or a swap, with the
// exact checker and the from-scratch cost beside them for comparison. The school's
// lessons are laid out greedily (first slot the check allows, atom by atom).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableConstraints.h"
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableCostDelta.h"
#include "engine/UnitVyTableFastCheck.h"
#include "engine/UnitVyTableRandom.h"
#include "engine/UnitVyTableRunTables.h"
#include "engine/UnitVyTableSampleSchool.h"

namespace korvane {
namespace {

// A candidate move of atom Atom from slot From to slot To; the lists from RandomChecks leave From
// at -1 because only Atom and To are read there.
struct TMove {
    std::int32_t Atom;
    std::int32_t From;
    std::int32_t To;
};

// Atom A sits at SlotA and atom B at SlotB, and the swap trades the two slots.
struct TSwap {
    std::int32_t A, SlotA, B, SlotB;
};

// Holds one laid-out school that every benchmark shares: the dense grid for the fast paths, a
// TSchedule copy of the same layout for the exact checker and the from-scratch cost, and an
// evaluator built last from the finished grid.
class SampleSchool {
  public:
    // The construction order matters: tables need input and decomp, the grid needs tables, and
    // eval needs the grid after the layout.
    SampleSchool() {
        FillSampleSchool(input);
        decomp = TAtomDecomposer(&input).Decompose();
        tables = std::make_unique<TRunTables>(input, decomp);
        grid = std::make_unique<TDenseGrid>(*tables);
        checker = std::make_unique<TConstraintChecker>(&input, decomp);
        calc = std::make_unique<TCostCalculator>(&input, decomp);
        schedule = std::make_unique<TSchedule>(input.Options().WeeksInCycle(),
                                               input.Options().HoursPerDay);
        where.assign(decomp.Atoms.size(), -1);
        const TFastChecker fast(*tables);
        // Atoms are placed in index order, each at the lowest slot the fast check accepts. An atom
        // with no accepted slot stays at -1 and is left out of placed.
        for (std::int32_t a = 0; a < decomp.AtomCount(); ++a)
            for (std::int32_t slot = 0; slot < tables->SlotsTotal(); ++slot) {
                if (!fast.CanPlace(*grid, a, slot)) continue;
                grid->Place(a, slot);
                where[a] = slot;
                ++placed;
                break;
            }
        // Copies the grid into the schedule so that the exact paths measure the same layout as the
        // fast ones.
        grid->StoreTo(decomp, *schedule);
        eval = std::make_unique<TCostEvaluator>(*tables, calc->Weights(), *grid);
    }

    // The atom's class cell and its teachers are free at the slot.
    bool FreeAt(std::int32_t a, std::int32_t slot) const {
        // A slot counts day * HoursPerDay + hour. For example, with 8 hours a day, slot 19 gives
        // day 2 and bit 1 << 3 in that day's teacher mask.
        const std::int32_t day = slot / tables->HoursPerDay();
        const std::uint32_t bit = 1u << (slot - day * tables->HoursPerDay());
        // A class cell of -1 is free.
        if (grid->ClassCell(tables->Atoms()[a].Class, slot) != -1) return false;
        const std::int32_t* teachers = tables->TeachersOf(a);
        for (std::int32_t i = 0; i < tables->Atoms()[a].TeacherCount; ++i)
            if ((grid->TeacherBusy(teachers[i], day) & bit) != 0) return false;
        return true;
    }

    // The fixed seed 7 gives every benchmark the same list. The atom is taken out before the check
    // so that its own cell and teacher bits do not block the target. It is put back afterwards, so
    // the grid ends as it began.
    std::vector<TMove> RandomMoves(int count) const {
        TRandom rng(7);
        std::vector<TMove> moves;
        while (static_cast<int>(moves.size()) < count) {
            const std::int32_t a = rng.Below(decomp.AtomCount());
            const std::int32_t to = rng.Below(tables->SlotsTotal());
            // Unplaced atoms and moves to the current slot are drawn again.
            if (where[a] == -1 || to == where[a]) continue;
            grid->Unplace(a, where[a]);
            const bool free = FreeAt(a, to);
            grid->Place(a, where[a]);
            if (free) moves.push_back(TMove{a, where[a], to});
        }
        return moves;
    }

    // Both atoms are removed before the check, so each may take the slot the other frees. The grid
    // is restored before any swap is kept, and the seed is 11.
    std::vector<TSwap> RandomSwaps(int count) const {
        TRandom rng(11);
        std::vector<TSwap> swaps;
        while (static_cast<int>(swaps.size()) < count) {
            const std::int32_t a = rng.Below(decomp.AtomCount());
            const std::int32_t b = rng.Below(decomp.AtomCount());
            if (a == b || where[a] == -1 || where[b] == -1 || where[a] == where[b]) continue;
            grid->Unplace(a, where[a]);
            grid->Unplace(b, where[b]);
            const bool free = FreeAt(a, where[b]) && FreeAt(b, where[a]);
            grid->Place(a, where[a]);
            grid->Place(b, where[b]);
            if (free) swaps.push_back(TSwap{a, where[a], b, where[b]});
        }
        return swaps;
    }

    // The draws are not filtered, so the list mixes occupied slots and unplaced atoms, and the
    // checks get both yes and no answers.
    std::vector<TMove> RandomChecks(int count) const {
        TRandom rng(3);
        std::vector<TMove> checks;
        for (int i = 0; i < count; ++i)
            checks.push_back(
                TMove{rng.Below(decomp.AtomCount()), -1, rng.Below(tables->SlotsTotal())});
        return checks;
    }

    TScheduleInput input;
    TAtomDecomposition decomp;
    std::unique_ptr<TRunTables> tables;
    std::unique_ptr<TDenseGrid> grid;
    std::unique_ptr<TConstraintChecker> checker;
    std::unique_ptr<TCostCalculator> calc;
    std::unique_ptr<TSchedule> schedule;
    std::unique_ptr<TCostEvaluator> eval;
    std::vector<std::int32_t> where;
    int placed = 0;
};

// A function-local static, built once on first use and shared by all benchmarks.
SampleSchool& School() {
    static SampleSchool school;
    return school;
}

constexpr int kCases = 4096;

// Each iteration counts as one item; the counters show how many atoms the school has and how many
// were placed.
void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["atoms"] = School().decomp.AtomCount();
    state.counters["placed"] = School().placed;
}

// Random atom at a random slot of the laid-out school.
void BM_FastCanPlace(benchmark::State& state) {
    SampleSchool& s = School();
    const TFastChecker fast(*s.tables);
    const std::vector<TMove> checks = s.RandomChecks(kCases);
    std::size_t i = 0;
    for (auto _ : state) {
        // The index wraps modulo the list size, so a run longer than kCases repeats the same
        // cases.
        const TMove& c = checks[i++ % checks.size()];
        benchmark::DoNotOptimize(fast.CanPlace(*s.grid, c.Atom, c.To));
    }
    Report(state);
}
BENCHMARK(BM_FastCanPlace);

void BM_ExactCanPlace(benchmark::State& state) {
    SampleSchool& s = School();
    const std::vector<TMove> checks = s.RandomChecks(kCases);
    std::size_t i = 0;
    for (auto _ : state) {
        const TMove& c = checks[i++ % checks.size()];
        benchmark::DoNotOptimize(
            s.checker->CanPlace(*s.schedule, s.decomp.Atoms[c.Atom], s.tables->SlotKey(c.To)));
    }
    Report(state);
}
BENCHMARK(BM_ExactCanPlace);

// A move's validity as a search tests it: take the atom out, check the target, put it back.
void BM_FastMoveCheck(benchmark::State& state) {
    SampleSchool& s = School();
    const TFastChecker fast(*s.tables);
    const std::vector<TMove> moves = s.RandomMoves(kCases);
    std::size_t i = 0;
    for (auto _ : state) {
        const TMove& m = moves[i++ % moves.size()];
        // The take-out and put-back are timed with the check, as a search pays for them. Each
        // iteration leaves the grid as it found it.
        s.grid->Unplace(m.Atom, m.From);
        benchmark::DoNotOptimize(fast.CanPlace(*s.grid, m.Atom, m.To));
        s.grid->Place(m.Atom, m.From);
    }
    Report(state);
}
BENCHMARK(BM_FastMoveCheck);

void BM_MoveDelta(benchmark::State& state) {
    SampleSchool& s = School();
    const std::vector<TMove> moves = s.RandomMoves(kCases);
    std::size_t i = 0;
    for (auto _ : state) {
        const TMove& m = moves[i++ % moves.size()];
        // Only the cost change is computed; the move is not applied.
        benchmark::DoNotOptimize(s.eval->MoveDelta(m.Atom, m.From, m.To));
    }
    Report(state);
}
BENCHMARK(BM_MoveDelta);

void BM_SwapDelta(benchmark::State& state) {
    SampleSchool& s = School();
    const std::vector<TSwap> swaps = s.RandomSwaps(kCases);
    std::size_t i = 0;
    for (auto _ : state) {
        const TSwap& w = swaps[i++ % swaps.size()];
        benchmark::DoNotOptimize(s.eval->SwapDelta(w.A, w.SlotA, w.B, w.SlotB));
    }
    Report(state);
}
BENCHMARK(BM_SwapDelta);

// Applying a move and its way back.
void BM_ApplyMoveTwice(benchmark::State& state) {
    SampleSchool& s = School();
    const std::vector<TMove> moves = s.RandomMoves(kCases);
    std::size_t i = 0;
    for (auto _ : state) {
        const TMove& m = moves[i++ % moves.size()];
        // The second call moves the atom back from To to From, so the From slots in the stored
        // list stay current for later iterations.
        benchmark::DoNotOptimize(s.eval->ApplyMove(m.Atom, m.From, m.To));
        benchmark::DoNotOptimize(s.eval->ApplyMove(m.Atom, m.To, m.From));
    }
    Report(state);
}
BENCHMARK(BM_ApplyMoveTwice);

void BM_ComputeTotal(benchmark::State& state) {
    SampleSchool& s = School();
    // Recomputes the whole cost of the schedule, with no case list.
    for (auto _ : state) benchmark::DoNotOptimize(s.calc->ComputeTotal(*s.schedule));
    Report(state);
}
BENCHMARK(BM_ComputeTotal);

}  // namespace
}  // namespace korvane
