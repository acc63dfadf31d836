// Timing harness of the min-conflicts search: iterations per second on one core
// and the conflicts each run reaches, on the sample school, a generated school of
// about 1,500 lesson hours, and any engine JSON files given on the command line.
//
//   korvane-bench-minconflicts [--runs N] [--iters N] [--time-ms N] [file.json...]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableDomain.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableMinConflicts.h"
#include "bench/BenchSchools.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace {

using namespace korvane;
using namespace korvane::bench;

// Defaults are 10 runs, at most 2,000,000 iterations and 20,000 ms per run. An empty Files list
// selects the default schools.
struct Settings {
    int Runs = 10;
    std::int32_t Iterations = 2000000;
    std::uint32_t TimeLimitMs = 20000;
    std::vector<std::string> Files;
};

// Keeps the text after the last '/'. For example, "dir/a.json" becomes "a.json", and a path with
// no slash is returned whole.
std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The fixed seed 2024 and 48 classes make the generated school the same on every run.
std::vector<School> DefaultSchools() {
    std::vector<School> schools;
    schools.push_back({"sample_school.json", ReadSchool(KORVANE_SOURCE_DIR "/tests/fixtures/sample_school.json")});
    auto generated = std::make_unique<TScheduleInput>();
    TSchoolGeneratorOptions options;
    options.Classes = 48;
    options.Seed = 2024;
    options.Splits = true;
    GenerateSchool(options, *generated);
    schools.push_back({"generated (48 classes)", std::move(generated)});
    return schools;
}

// Adds HoursPerCycle over all loads.
std::int64_t LoadHours(const TScheduleInput& input) {
    std::int64_t hours = 0;
    for (const TLoad& load : input.AllLoads()) hours += load.HoursPerCycle;
    return hours;
}

void RunSchool(const School& school, const Settings& settings) {
    TScheduleInput& input = *school.Input;
    // Writes the settings into the school's own options; the iteration cap goes into
    // AnnealingIterations.
    input.MutableOptions().AnnealingIterations = settings.Iterations;
    input.MutableOptions().TimeLimitMs = settings.TimeLimitMs;
    // The decomposition and domains are built once per school and shared by all of its runs.
    const TAtomDecomposition decomp = TAtomDecomposer(&input).Decompose();
    const std::unique_ptr<TDomainSet> domains = TDomainBuilder(&input, decomp).Build();
    std::printf("%s: %d classes, %d teachers, %lld load hours, %d atoms\n", school.Name.c_str(), input.ClassCount(),
                input.TeacherCount(), static_cast<long long>(LoadHours(input)), decomp.AtomCount());
    std::printf("  %-4s %10s %8s %12s %8s %6s %6s %6s %8s\n", "seed", "iter", "ms", "iter/s", "initial", "best",
                "final", "kicks", "moves");
    std::int64_t totalIterations = 0;
    double totalSeconds = 0;
    int solved = 0;
    for (int run = 1; run <= settings.Runs; ++run) {
        // The run number serves as both the constructor value and the seed, so runs 1..N repeat
        // identically between invocations but differ from each other.
        TMinConflictsSolver solver(&input, decomp, domains.get(), static_cast<std::uint32_t>(run));
        solver.SetSeed(static_cast<std::uint64_t>(run));
        const auto start = std::chrono::steady_clock::now();
        const TMinConflictsStats stats = solver.RunOnce();
        // Only RunOnce is timed, not the solver's construction.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        totalIterations += stats.Iterations;
        totalSeconds += seconds;
        // A run counts as solved when its best reached zero conflicts, even if its final count is
        // higher.
        if (stats.BestConflicts == 0) ++solved;
        std::printf("  %-4d %10d %8.0f %12.0f %8d %6d %6d %6d %8d\n", run, stats.Iterations, seconds * 1000,
                    stats.Iterations / seconds, stats.InitialConflicts, stats.BestConflicts, stats.FinalConflicts,
                    stats.PlateauKicks, stats.AtomMoves);
    }
    // The rate is total iterations over total seconds. For example, 3,000,000 iterations in 1.5 s
    // gives 2,000,000/s; it prints 0 when no time was measured.
    std::printf("  => %.0f iterations/s over %d runs, %d of them at 0 conflicts\n\n",
                totalSeconds > 0 ? totalIterations / totalSeconds : 0.0, settings.Runs, solved);
}

// Each flag consumes the next argument. A flag in last position, and any other argument, is taken
// as a file path; a non-numeric value through atoi becomes 0.
Settings ParseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--runs") && hasValue)
            settings.Runs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--iters") && hasValue)
            settings.Iterations = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--time-ms") && hasValue)
            settings.TimeLimitMs = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else
            settings.Files.push_back(argv[i]);
    }
    return settings;
}

}  // namespace

// Exceptions from parsing or reading a school print "error:" and end with exit code 1.
int main(int argc, char** argv) {
    try {
        const Settings settings = ParseArguments(argc, argv);
        std::printf("min-conflicts, one core: up to %d iterations and %u ms per run\n\n", settings.Iterations,
                    settings.TimeLimitMs);
        std::vector<School> schools;
        if (settings.Files.empty())
            schools = DefaultSchools();
        else
            for (const std::string& path : settings.Files) schools.push_back({BaseName(path), ReadSchool(path)});
        for (const School& school : schools) RunSchool(school, settings);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
