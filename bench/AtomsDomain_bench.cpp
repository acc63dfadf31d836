// Decomposition, domain building and the domain reads the searches make, on a
// generated school of N classes with 12 subjects each (a third of them split).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableDomain.h"

namespace korvane {
namespace {

// The teacher of subject s in class c is 1 + (c*7 + s) mod (3*classes); with 12 classes, class 1
// and subject 1 get teacher 9. Hours run 1 to 4: subject 3 gets 4 and subject 4 gets 1. Subjects
// 3, 6, 9 and 12 are split in two, with a second load of the same hours given to the next teacher,
// wrapping from the last back to teacher 1.
TScheduleInput MakeSchool(int classes) {
    TScheduleInput in;
    in.MutableOptions().Form = ftAltUstWeek;
    constexpr int kSubjects = 12;
    for (int s = 1; s <= kSubjects; ++s) in.AddSubject("S" + std::to_string(s));
    for (int t = 1; t <= classes * 3; ++t) in.AddTeacher("T" + std::to_string(t));
    for (int c = 1; c <= classes; ++c) {
        in.AddClass("C" + std::to_string(c), DefaultWorkingDays(), 4, 7);
        for (int s = 1; s <= kSubjects; ++s) {
            const int teacher = 1 + (c * 7 + s) % (classes * 3);
            const int hours = 1 + s % 4;
            in.AddLoad(teacher, s, c, hours);
            if (s % 3 == 0) {
                in.SetSplit(s, c, 2);
                in.AddLoad(1 + (teacher % (classes * 3)), s, c, hours);
            }
        }
    }
    return in;
}

void BM_Decompose(benchmark::State& state) {
    const TScheduleInput in = MakeSchool(static_cast<int>(state.range(0)));
    // DoNotOptimize keeps each decomposition from being discarded. The atom counter comes from one
    // extra decomposition outside the loop.
    for (auto _ : state) benchmark::DoNotOptimize(TAtomDecomposer(&in).Decompose());
    state.counters["atoms"] = TAtomDecomposer(&in).Decompose().AtomCount();
}
// 12 and 200 classes, to show how the cost grows with school size.
BENCHMARK(BM_Decompose)->Arg(12)->Arg(200);

void BM_BuildDomains(benchmark::State& state) {
    const TScheduleInput in = MakeSchool(static_cast<int>(state.range(0)));
    // Decomposed once outside the loop, so only domain building is timed.
    const TAtomDecomposition decomp = TAtomDecomposer(&in).Decompose();
    for (auto _ : state) benchmark::DoNotOptimize(TDomainBuilder(&in, decomp).Build());
}
BENCHMARK(BM_BuildDomains)->Arg(12)->Arg(200);

// One pass over every allowed slot of every atom, as a candidate scan does.
void BM_ScanAllowedIndices(benchmark::State& state) {
    const TScheduleInput in = MakeSchool(200);
    const TAtomDecomposition decomp = TAtomDecomposer(&in).Decompose();
    const auto set = TDomainBuilder(&in, decomp).Build();
    for (auto _ : state) {
        // The index sum is fed to DoNotOptimize so the visiting lambda cannot be dropped.
        std::int64_t sum = 0;
        for (std::int32_t id = 0; id < decomp.AtomCount(); ++id)
            set->Get(id).ForEachAllowedIndex([&](std::int32_t i) { sum += i; });
        benchmark::DoNotOptimize(sum);
    }
    // Items are atom domains scanned per iteration, not slots, so items/s compares directly with
    // the list-building benchmark below.
    state.SetItemsProcessed(state.iterations() * decomp.AtomCount());
}
BENCHMARK(BM_ScanAllowedIndices);

void BM_AllowedSlotsLists(benchmark::State& state) {
    const TScheduleInput in = MakeSchool(200);
    const TAtomDecomposition decomp = TAtomDecomposer(&in).Decompose();
    const auto set = TDomainBuilder(&in, decomp).Build();
    for (auto _ : state) {
        // This builds each atom's allowed-slot list, the same work as the callback scan above.
        for (std::int32_t id = 0; id < decomp.AtomCount(); ++id)
            benchmark::DoNotOptimize(set->Get(id).AllowedSlots());
    }
    state.SetItemsProcessed(state.iterations() * decomp.AtomCount());
}
BENCHMARK(BM_AllowedSlotsLists);

// Forbid and restore one slot, as forward checking and its undo do.
void BM_ForbidAllow(benchmark::State& state) {
    TAtomDomain d(0, 2, 8);
    // Every slot starts allowed, so the first Forbid changes state.
    d.AllowAll();
    const TSlotKey slot = TSlotKey::Make(1, wdThursday, 5);
    // Each iteration forbids and then restores the same slot, so the domain ends every iteration
    // as it began and each one measures the same pair of transitions.
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.Forbid(slot));
        d.Allow(slot);
    }
}
BENCHMARK(BM_ForbidAllow);

}  // namespace
}  // namespace korvane
