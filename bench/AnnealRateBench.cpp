// Annealing iterations per second, one thread, per school: the sample school,
// generated schools and the converted real schools. Each school is annealed
// from one fixed starting grid (a min-conflicts search with a fixed seed and an
// iteration limit, no time limit) with a fixed annealer seed and no time limit,
// so every run of this harness anneals the same trajectory and the rate alone
// changes with the code. The "trajectory" column is a hash of the annealer's
// result: it must not change when only the speed of the loop changes.
//
// With --time-limit the annealer runs under that limit (as in a build, where it
// reads the clock); it should be long enough never to cut a run short.
//
// "cpu" is the rate over the thread's processor time.
// The quality columns anneal the same starting grid once with each of the
// seeds 1 to 5 (--seeds N: 1 to N) and give the mean final and best cost, so a
// change of the random numbers drawn shows whether it anneals as well.
//
//   korvane-bench-anneal [--iterations N] [--repeats R] [--seeds N] [--time-limit MS]
//                        [--real DIR] [SCHOOL...]

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/UnitVyTableAnnealer.h"
#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableConstraints.h"
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableDomain.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableMinConflicts.h"
#include "bench/BenchSchools.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace {

using namespace korvane;
using namespace korvane::bench;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kStartSearchIterations = 2000000;
constexpr std::uint64_t kSeed = 1;
const char* const kRealSchools[] = {"BR-SA-00", "BR-SM-00", "BR-SN-00", "FI-WP-06",
                                    "ES-SS-08", "IT-I4-96", "KS-PR-11"};

struct Settings {
    std::int32_t Iterations = 3000000;
    int Repeats = 3;
    int Seeds = 5;
    std::uint32_t TimeLimitMs = 0;
    std::string RealDir = KORVANE_BENCHMARK_DIR;
    std::vector<std::string> Only;
};

std::vector<School> AllSchools(const Settings& s) {
    std::vector<School> schools;
    schools.push_back(
        {"sample", ReadSchool(KORVANE_SOURCE_DIR "/tests/fixtures/sample_school.json")});
    for (int classes : {10, 30, 60})
        schools.push_back({"gen-" + std::to_string(classes) + "c", GeneratedSchool(classes, kSeed)});
    for (const char* name : kRealSchools) {
        const std::string path = s.RealDir + "/" + name + ".json";
        if (std::filesystem::exists(path))
            schools.push_back({name, ReadSchool(path)});
        else
            std::printf("note: %s not found, skipped\n", path.c_str());
    }
    if (s.Only.empty()) return schools;
    std::vector<School> chosen;
    for (School& school : schools)
        if (std::find(s.Only.begin(), s.Only.end(), school.Name) != s.Only.end())
            chosen.push_back(std::move(school));
    return chosen;
}

std::uint64_t HashGrid(const TSchedule& schedule, const TAtomDecomposition& decomp) {
    std::uint64_t h = 1469598103934665603ULL;
    for (const TAtomLesson& atom : decomp.Atoms) {
        const TSchedule::Row& row = schedule.ClassRow(atom.ClassID);
        const auto it = std::find(row.begin(), row.end(), atom.AtomID);
        h = (h ^ static_cast<std::uint64_t>(it - row.begin())) * 1099511628211ULL;
    }
    return h;
}

// The processor time of the calling thread: on a busy machine it tells the cost
// of the loop better than the wall clock does.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct TRate {
    double PerSecond = 0;
    double PerCpuSecond = 0;
    TAnnealerStats Stats;
    std::uint64_t Trajectory = 0;
    double MeanFinalCost = 0;
    double MeanBestCost = 0;
};

TRate Measure(School& school, const Settings& s) {
    TScheduleInput& input = *school.Input;
    TSolverOptions& options = input.MutableOptions();
    options.TimeLimitMs = 0;
    options.RandomSeed = static_cast<std::int32_t>(kSeed);
    options.AnnealingIterations = kStartSearchIterations;
    const TAtomDecomposition decomp = TAtomDecomposer(&input).Decompose();
    const std::unique_ptr<TDomainSet> domains = TDomainBuilder(&input, decomp).Build();
    const TConstraintChecker checker(&input, decomp);
    const TCostCalculator cost(&input, decomp);

    TMinConflictsSolver search(&input, decomp, domains.get());
    search.SetSeed(kSeed);
    search.RunOnce();
    const std::unique_ptr<TSchedule> start = search.Schedule().Clone();
    std::vector<std::int32_t> placed;
    for (const TAtomLesson& atom : decomp.Atoms) {
        const TSchedule::Row& row = start->ClassRow(atom.ClassID);
        if (std::find(row.begin(), row.end(), atom.AtomID) != row.end())
            placed.push_back(atom.AtomID);
    }

    options.AnnealingIterations = s.Iterations;
    options.TimeLimitMs = s.TimeLimitMs;
    TRate best;
    for (int r = 0; r < s.Repeats; ++r) {
        TAnnealer annealer(&input, decomp, domains.get(), &checker, &cost);
        const auto t0 = Clock::now();
        const double cpu0 = ThreadSeconds();
        const TAnnealerStats stats = annealer.Run(*start, placed);
        const double cpuSeconds = ThreadSeconds() - cpu0;
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const double rate = seconds > 0 ? stats.Iterations / seconds : 0;
        if (rate > best.PerSecond) {
            best.PerSecond = rate;
            best.PerCpuSecond = cpuSeconds > 0 ? stats.Iterations / cpuSeconds : 0;
            best.Stats = stats;
            best.Trajectory =
                HashGrid(annealer.BestSchedule(), decomp) ^
                static_cast<std::uint64_t>(stats.AcceptedTotal) * 0x9E3779B97F4A7C15ULL;
        }
    }
    for (int seed = 1; seed <= s.Seeds; ++seed) {
        options.RandomSeed = seed;
        TAnnealer annealer(&input, decomp, domains.get(), &checker, &cost);
        const TAnnealerStats stats = annealer.Run(*start, placed);
        best.MeanFinalCost += stats.FinalCost / s.Seeds;
        best.MeanBestCost += stats.BestCost / s.Seeds;
    }
    options.RandomSeed = static_cast<std::int32_t>(kSeed);
    return best;
}

Settings ParseArguments(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        long long v = 0;
        if (!std::strcmp(argv[i], "--iterations") && hasValue &&
            ParseNumber(argv[++i], 1, 2000000000, v)) {
            s.Iterations = static_cast<std::int32_t>(v);
        } else if (!std::strcmp(argv[i], "--repeats") && hasValue &&
                   ParseNumber(argv[++i], 1, 100, v)) {
            s.Repeats = static_cast<int>(v);
        } else if (!std::strcmp(argv[i], "--seeds") && hasValue &&
                   ParseNumber(argv[++i], 0, 100, v)) {
            s.Seeds = static_cast<int>(v);
        } else if (!std::strcmp(argv[i], "--time-limit") && hasValue &&
                   ParseNumber(argv[++i], 0, 3600000, v)) {
            s.TimeLimitMs = static_cast<std::uint32_t>(v);
        } else if (!std::strcmp(argv[i], "--real") && hasValue) {
            s.RealDir = argv[++i];
        } else if (argv[i][0] != '-') {
            s.Only.emplace_back(argv[i]);
        } else {
            throw std::runtime_error(std::string("bad argument ") + argv[i] +
                                     "\nusage: korvane-bench-anneal [--iterations N] [--repeats R] "
                                     "[--time-limit MS] [--real DIR]"
                                     " [SCHOOL...]");
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Settings settings = ParseArguments(argc, argv);
        std::vector<School> schools = AllSchools(settings);
        std::printf(
            "annealing: %d iterations, seed %llu, best of %d run(s), time limit %u ms, one "
            "thread; mean costs over seeds 1 to %d\n\n",
            settings.Iterations, static_cast<unsigned long long>(kSeed), settings.Repeats,
            settings.TimeLimitMs, settings.Seeds);
        std::printf("%-10s %6s %10s %9s %11s %11s %16s %8s %8s %12s %12s\n", "school", "atoms",
                    "iterations", "valid %", "accepted", "best cost", "trajectory", "M it/s",
                    "cpu", "mean final", "mean best");
        for (School& school : schools) {
            const TRate r = Measure(school, settings);
            const TAnnealerStats& st = r.Stats;
            const double valid =
                st.Iterations > 0 ? 100.0 * (st.Iterations - st.InvalidMoves) / st.Iterations : 0;
            std::printf("%-10s %6d %10d %8.1f%% %11d %11.2f %016llx %8.2f %8.2f ",
                        school.Name.c_str(),
                        TAtomDecomposer(school.Input.get()).Decompose().AtomCount(), st.Iterations,
                        valid, st.AcceptedTotal, st.BestCost,
                        static_cast<unsigned long long>(r.Trajectory), r.PerSecond / 1e6,
                        r.PerCpuSecond / 1e6);
            if (settings.Seeds > 0)
                std::printf("%12.2f %12.2f\n", r.MeanFinalCost, r.MeanBestCost);
            else
                std::printf("%12s %12s\n", "-", "-");
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-bench-anneal: %s\n", e.what());
        return 1;
    }
}
