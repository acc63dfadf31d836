// Simulated annealing on the sample school, starting from a valid timetable of
// it (tests/fixtures/sample_school_timetable.json, a min-conflicts result with no
// hard violation): annealing iterations per second on one thread.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/UnitVyTableAnnealer.h"
#include "engine/UnitVyTableJson.h"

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

struct TSampleRun {
    std::unique_ptr<TScheduleInput> input;
    TAtomDecomposition decomp;
    std::unique_ptr<TDomainSet> domains;
    std::unique_ptr<TConstraintChecker> checker;
    std::unique_ptr<TCostCalculator> cost;
    std::unique_ptr<TScheduleResult> timetable;
    std::vector<std::int32_t> placed;

    explicit TSampleRun(std::int32_t iterations) {
        input = InputFromJsonText(ReadFixture("sample_school.json"));
        TSolverOptions& o = input->MutableOptions();
        o.AnnealingIterations = iterations;
        o.TimeLimitMs = 0;
        o.RandomSeed = 1;
        decomp = TAtomDecomposer(input.get()).Decompose();
        domains = TDomainBuilder(input.get(), decomp).Build();
        checker = std::make_unique<TConstraintChecker>(input.get(), decomp);
        cost = std::make_unique<TCostCalculator>(input.get(), decomp);
        timetable = ResultFromJson(ReadFixture("sample_school_timetable.json"), *input);
        for (const TAtomLesson& atom : decomp.Atoms) placed.push_back(atom.AtomID);
    }
    bool Valid() const { return checker->ValidateAll(timetable->Schedule(), placed).empty(); }
};

void BM_AnnealSampleSchool(benchmark::State& state) {
    const TSampleRun run(static_cast<std::int32_t>(state.range(0)));
    if (!run.Valid()) {
        state.SkipWithError("the timetable fixture does not fit the sample school");
        return;
    }
    std::int64_t iterations = 0;
    std::int64_t trials = 0;
    double gain = 0;
    for (auto _ : state) {
        TAnnealer annealer(run.input.get(), run.decomp, run.domains.get(), run.checker.get(),
                           run.cost.get());
        const TAnnealerStats stats = annealer.Run(run.timetable->Schedule(), run.placed);
        iterations += stats.Iterations;
        trials += stats.Iterations - stats.InvalidMoves;
        gain = stats.InitialCost - stats.BestCost;
    }
    state.counters["it/s"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["valid_trials"] = static_cast<double>(trials) / static_cast<double>(iterations);
    state.counters["cost_gain"] = gain;
}
BENCHMARK(BM_AnnealSampleSchool)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
