// Simulated annealing on the sample school (tests/fixtures/sample_school.json),
// starting from a valid timetable that a min-conflicts search has found, as a
// build does for a school of this size: annealing iterations per second on one
// thread.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/UnitVyTableAnnealer.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableMinConflicts.h"

namespace korvane {
namespace {

std::string ReadFixture(const char* name) {
    const std::string here = __FILE__;
    std::ifstream file(here.substr(0, here.rfind('/')) + "/../tests/fixtures/" + name,
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Everything one annealing run needs, built once per benchmark argument before the timed loop.
// Every member after input takes the raw pointer input.get(), so input is declared first and must
// outlive the rest.
struct TSampleRun {
    std::unique_ptr<TScheduleInput> input;
    TAtomDecomposition decomp;
    std::unique_ptr<TDomainSet> domains;
    std::unique_ptr<TConstraintChecker> checker;
    std::unique_ptr<TCostCalculator> cost;
    std::unique_ptr<TSchedule> timetable;
    // The ID of every atom of the decomposition, in decomposition order. It serves both as the set
    // that ValidateAll checks and as the atoms handed to the annealer.
    std::vector<std::int32_t> placed;

    explicit TSampleRun(std::int32_t iterations) {
        input = InputFromJsonText(ReadFixture("sample_school.json"));
        TSolverOptions& o = input->MutableOptions();
        o.AnnealingIterations = iterations;
        o.TimeLimitMs = 0;
        o.RandomSeed = 1;
        // The decomposition comes first because the domain builder, the checker and the cost
        // calculator all take it.
        decomp = TAtomDecomposer(input.get()).Decompose();
        domains = TDomainBuilder(input.get(), decomp).Build();
        checker = std::make_unique<TConstraintChecker>(input.get(), decomp);
        cost = std::make_unique<TCostCalculator>(input.get(), decomp);
        for (const TAtomLesson& atom : decomp.Atoms) placed.push_back(atom.AtomID);
        // The search seeds itself from the clock; a few attempts find a valid one.
        for (int attempt = 0; attempt < 10 && !timetable; ++attempt) {
            // The attempt number is passed as the constructor's last argument, so each attempt
            // runs a different search.
            TMinConflictsSolver search(input.get(), decomp, domains.get(),
                                       static_cast<std::uint32_t>(attempt));
            search.RunOnce();
            // An empty violation list means the timetable breaks no hard rule, so a clone of it
            // becomes the annealer's start.
            if (checker->ValidateAll(search.Schedule(), placed).empty())
                timetable = search.Schedule().Clone();
        }
    }
};

void BM_AnnealSampleSchool(benchmark::State& state) {
    // Setup runs outside the timed loop, so only the annealing runs are measured.
    const TSampleRun run(static_cast<std::int32_t>(state.range(0)));
    if (!run.timetable) {
        state.SkipWithError("no valid timetable of the sample school found");
        return;
    }
    std::int64_t iterations = 0;
    std::int64_t trials = 0;
    double gain = 0;
    for (auto _ : state) {
        // A new annealer each iteration, so no annealer state carries over and every run starts
        // from the same stored timetable.
        TAnnealer annealer(run.input.get(), run.decomp, run.domains.get(), run.checker.get(),
                           run.cost.get());
        const TAnnealerStats stats = annealer.Run(*run.timetable, run.placed);
        iterations += stats.Iterations;
        // Trials are the iterations whose move was not rejected as invalid.
        trials += stats.Iterations - stats.InvalidMoves;
        // This is overwritten each iteration, so the counter reports the improvement of the last
        // run only.
        gain = stats.InitialCost - stats.BestCost;
    }
    // kIsRate divides the summed iterations by the elapsed time, giving annealing iterations per
    // second over all runs.
    state.counters["it/s"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["valid_trials"] = static_cast<double>(trials) / static_cast<double>(iterations);
    state.counters["cost_gain"] = gain;
}
// Two iteration budgets, 200,000 and 2,000,000, reported in milliseconds.
BENCHMARK(BM_AnnealSampleSchool)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
