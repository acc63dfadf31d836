// What an edit of a finished timetable costs the project: the result's figures made
// anew from its schedule (RecheckResult) and the card marks with them, on the sample
// school and on generated schools of 30 and 60 classes solved once with short limits.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench/BenchSchools.h"
#include "document/KorvaneClasses.h"
#include "engine/UnitVyTableSampleSchool.h"

namespace korvane {
namespace {

std::unique_ptr<TKorvane_Project> SolvedProject(int classes) {
    auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("Bench"));
    if (classes == 0) {
        FillSampleSchool(project->Input());
    } else {
        project->Input() = std::move(*bench::GeneratedSchool(classes, 1));
    }
    project->SetResult(bench::QuickTimetable(project->Input(), 7, 2000));
    project->RebuildGraphicsFromResult();
    return project;
}

TKorvane_Project& ProjectOf(int classes) {
    static std::map<int, std::unique_ptr<TKorvane_Project>> projects;
    auto& project = projects[classes];
    if (!project) project = SolvedProject(classes);
    return *project;
}

void BM_RecheckResult(benchmark::State& state) {
    TKorvane_Project& project = ProjectOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RecheckResult(project.Input(), *project.Result()));
    state.counters["atoms"] = static_cast<double>(project.Result()->Atoms().size());
}

// Figures and marks together, as after every move, swap, lock, undo and redo.
void BM_RecomputeAtomConflicts(benchmark::State& state) {
    TKorvane_Project& project = ProjectOf(static_cast<int>(state.range(0)));
    for (auto _ : state) project.RecomputeAtomConflicts();
    state.counters["cards"] = static_cast<double>(project.GridSheets().front()->AtomCards().size());
}

// The same with every lesson locked to its cell: each lock follows its lesson.
void BM_RecomputeAtomConflictsAllLocked(benchmark::State& state) {
    TKorvane_Project& project = ProjectOf(static_cast<int>(state.range(0)));
    for (const auto& sheet : project.GridSheets())
        for (const auto& card : sheet->AtomCards())
            project.SetAtomLock(card->AtomID(), card->Slot());
    for (auto _ : state) project.RecomputeAtomConflicts();
    state.counters["locks"] = static_cast<double>(project.LockedSlots().size());
    project.ClearAllLocks();
}

// 0 = the sample school.
BENCHMARK(BM_RecheckResult)->Arg(0)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeAtomConflicts)->Arg(0)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeAtomConflictsAllLocked)
    ->Arg(0)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
