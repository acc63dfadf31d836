// Timing harness of the whole schedule builder: the sample school, generated
// schools of 10, 30 and 60 classes and the converted real schools, several
// seeds each, in one table. A benchmark only: it never fails on a bad result.
//
//   korvane-bench-engine [--seeds N] [--time-limit MS] [--quick] [--real DIR]

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableDomain.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableMinConflicts.h"
#include "bench/BenchSchools.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace {

using namespace korvane;
using namespace korvane::bench;
using Clock = std::chrono::steady_clock;

// The min-conflicts probe measures a rate, so a short run serves.
constexpr std::uint32_t kProbeLimitMs = 3000;
// Each size is generated once per seed.
constexpr int kGeneratedSizes[] = {10, 30, 60};
// Looked up as NAME.json in the real-schools directory; a missing file is skipped with a note.
const char* const kRealSchools[] = {"BR-SA-00", "BR-SM-00", "BR-SN-00", "FI-WP-06",
                                    "ES-SS-08", "IT-I4-96", "KS-PR-11"};

struct Settings {
    int Seeds = 3;
    std::uint32_t TimeLimitMs = 10000;
    bool Quick = false;
    // Supplied by the build. --real replaces it.
    std::string RealDir = KORVANE_BENCHMARK_DIR;
};

// What the phase events tell about one build.
struct TPhaseLog {
    // Build time at which a finished phase reported full placement or zero conflicts; empty when
    // none did.
    std::optional<std::uint32_t> ZeroHardMs;
    // The leading number of the finished min-conflicts phase's info text.
    std::optional<std::int32_t> SolverConflicts;
};

// One table row per instance and seed.
struct TRow {
    std::string Instance;
    std::size_t Atoms = 0;
    std::string Status;
    std::size_t Hard = 0;
    double SoftCost = 0;
    TPhaseLog Phases;
    std::uint32_t TotalMs = 0;
    std::int32_t McIterations = 0;  // of the probe
    double McRate = 0;              // iterations/s of the probe, 0 when it made none
    double AnnealRate = 0;  // 0 without annealing
    // Violation counts keyed by kind text, or by description for a run that failed as a whole.
    std::map<std::string, int> HardKinds;
};

// from_chars accepts an optional minus and then digits, stopping at the first other character, so
// "12 conflicts" gives 12. Text that starts with anything else, or a number too large for int64,
// gives nullopt.
std::optional<std::int64_t> LeadingNumber(const std::string& text) {
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr == text.data()) return std::nullopt;
    return value;
}

// "..., 312/313 atoms, 0 backtracks": true when every atom was placed.
bool ConstructPlacedAll(const std::string& info) {
    // Searches backwards: the last " atoms, ", the last '/' before it, and the last space before
    // that. For "312/313 atoms, 0 backtracks" it compares "312" with "313" and returns false. Any
    // search that finds nothing gives false.
    const auto end = info.rfind(" atoms, ");
    const auto slash = info.rfind('/', end);
    const auto start = info.rfind(' ', slash);
    if (end == std::string::npos || slash == std::string::npos || start == std::string::npos) return false;
    return info.substr(start + 1, slash - start - 1) == info.substr(slash + 1, end - slash - 1);
}

// Only finished events count. If both the construct phase and the min-conflicts phase qualify,
// whichever event arrives last sets ZeroHardMs.
void LogPhase(TPhaseLog& log, TBuildPhase phase, TPhaseEventKind kind, std::uint32_t ms, const std::string& info) {
    if (kind != pekFinished) return;
    if (phase == bpMinConflicts) {
        const auto conflicts = LeadingNumber(info);
        if (conflicts) log.SolverConflicts = static_cast<std::int32_t>(*conflicts);
        if (conflicts && *conflicts == 0) log.ZeroHardMs = ms;
    } else if (phase == bpConstruct && ConstructPlacedAll(info)) {
        log.ZeroHardMs = ms;
    }
}

// The builder keeps its attempts' iteration counts to itself, so one attempt
// is rerun alone on this thread with the same seed as the build's first one.
void ProbeMinConflicts(TScheduleInput& input, std::uint64_t seed, TRow& row) {
    TSolverOptions& options = input.MutableOptions();
    const std::uint32_t limit = options.TimeLimitMs;
    // A limit of 0 or one above kProbeLimitMs becomes kProbeLimitMs, so 10000 gives 3000, 2000
    // stays 2000, and 0 gives 3000.
    options.TimeLimitMs = std::min(limit == 0 ? kProbeLimitMs : limit, kProbeLimitMs);
    // The decomposition and domains are built before the clock starts, so the measured rate covers
    // RunOnce alone.
    const TAtomDecomposition decomp = TAtomDecomposer(&input).Decompose();
    const std::unique_ptr<TDomainSet> domains = TDomainBuilder(&input, decomp).Build();
    TMinConflictsSolver solver(&input, decomp, domains.get());
    solver.SetSeed(seed);
    const auto start = Clock::now();
    const TMinConflictsStats stats = solver.RunOnce();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Restored so the input leaves the probe with the limit the build used.
    options.TimeLimitMs = limit;
    row.McIterations = stats.Iterations;
    // The rate is 0 when no iteration ran or no time was measured, and Thousands then prints '-'.
    row.McRate = stats.Iterations > 0 && seconds > 0 ? stats.Iterations / seconds : 0.0;
}

// The limit and seed are written into the input itself. The same input object is reused across
// seeds, so each call overwrites them. Seeds from 1 to 100 fit the int32 cast.
TRow RunInstance(const std::string& name, TScheduleInput& input, std::uint64_t seed, std::uint32_t timeLimitMs) {
    input.MutableOptions().TimeLimitMs = timeLimitMs;
    input.MutableOptions().RandomSeed = static_cast<std::int32_t>(seed);
    TRow row;
    row.Instance = name;
    TScheduleBuilder builder;
    builder.SetAttemptSeed(seed);
    // The callback captures row by reference. The builder lives only inside this function, so row
    // outlives every call.
    builder.SetOnPhase([&row](TScheduleBuilder*, TBuildPhase phase, TPhaseEventKind kind, std::uint32_t ms,
                              const std::string& info) { LogPhase(row.Phases, phase, kind, ms, info); });
    const std::unique_ptr<TScheduleResult> result = builder.Build(&input);

    const TSolverStats& stats = result->Stats();
    row.Atoms = result->Atoms().size();
    row.Status = StatusToText(result->Status());
    row.Hard = result->HardViolations().size();
    row.SoftCost = result->SoftCost();
    row.TotalMs = stats.TotalElapsedMs;
    // Per second from iterations and milliseconds: 500000 iterations in 2000 ms give 250,000. With
    // no optimize time the rate stays 0.
    if (stats.OptimizePhaseMs > 0) row.AnnealRate = stats.AnnealingIterations * 1000.0 / stats.OptimizePhaseMs;
    // A run that failed as a whole has no atoms and one violation telling why.
    for (const TViolation& v : result->HardViolations())
        ++row.HardKinds[result->Atoms().empty() ? v.Description : ViolationKindToText(v.Kind)];
    // The probe runs after the build, with the same seed, and is not part of TotalMs.
    ProbeMinConflicts(input, seed, row);
    return row;
}

// Rounds to the nearest whole number and inserts a comma every three digits from the right. For
// 1234567 the index starts at 4, giving "1234,567", then 1, giving "1,234,567". Zero and negative
// values print "-".
std::string Thousands(double value) {
    if (value <= 0) return "-";
    const auto n = static_cast<long long>(std::nearbyint(value));
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

void PrintHeader() {
    // The column widths match PrintRow's format string, and the 109 dashes underline the header.
    std::printf("%-14s %5s %-10s %4s %7s %10s %9s %8s %10s %11s %11s\n", "instance", "atoms", "status", "hard",
                "MC conf", "soft cost", "0-hard ms", "total ms", "MC iter*", "MC it/s*", "anneal it/s");
    std::printf("%s\n", std::string(109, '-').c_str());
}

void PrintRow(const TRow& r) {
    // "never" when no phase reached zero hard violations; "-" when no conflict count was reported.
    const std::string zero = r.Phases.ZeroHardMs ? std::to_string(*r.Phases.ZeroHardMs) : "never";
    const std::string conflicts = r.Phases.SolverConflicts ? std::to_string(*r.Phases.SolverConflicts) : "-";
    std::printf("%-14s %5zu %-10s %4zu %7s %10.2f %9s %8u %10s %11s %11s\n", r.Instance.c_str(), r.Atoms,
                r.Status.c_str(), r.Hard, conflicts.c_str(), r.SoftCost, zero.c_str(), r.TotalMs,
                Thousands(r.McIterations).c_str(), Thousands(r.McRate).c_str(), Thousands(r.AnnealRate).c_str());
    // Flushed so each row shows as soon as its instance finishes.
    std::fflush(stdout);
}

void PrintHardKinds(const std::vector<TRow>& rows) {
    bool any = false;
    for (const TRow& r : rows) {
        if (r.HardKinds.empty()) continue;
        // The section heading prints once, before the first row with violations; with none, the
        // section is left out.
        if (!any) std::printf("\nhard violations by kind:\n");
        any = true;
        std::printf("  %-14s", r.Instance.c_str());
        for (const auto& [kind, count] : r.HardKinds) std::printf(" %s x%d", kind.c_str(), count);
        std::printf("\n");
    }
}

std::vector<School> RealSchools(const std::string& dir) {
    std::vector<School> schools;
    for (const char* name : kRealSchools) {
        const std::string path = dir + "/" + name + ".json";
        // A missing file is only noted. An unreadable one makes ReadSchool throw, which main
        // catches.
        if (std::filesystem::exists(path)) schools.push_back({name, ReadSchool(path)});
        else std::printf("note: %s not found, skipped\n", path.c_str());
    }
    return schools;
}

// A flag that takes a value consumes the next argument. An unknown flag, a missing value, or a
// value out of range throws with the usage text. "--seeds 0" reports "bad argument 0", because i
// has already moved to the value.
Settings ParseArguments(int argc, char** argv) {
    Settings s;
    bool seedsGiven = false;
    bool limitGiven = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        long long v = 0;
        if (!std::strcmp(argv[i], "--seeds") && hasValue && ParseNumber(argv[++i], 1, 100, v)) {
            s.Seeds = static_cast<int>(v);
            seedsGiven = true;
        } else if (!std::strcmp(argv[i], "--time-limit") && hasValue && ParseNumber(argv[++i], 0, 3600000, v)) {
            s.TimeLimitMs = static_cast<std::uint32_t>(v);
            limitGiven = true;
        } else if (!std::strcmp(argv[i], "--quick")) {
            s.Quick = true;
        } else if (!std::strcmp(argv[i], "--real") && hasValue) {
            s.RealDir = argv[++i];
        } else {
            throw std::runtime_error(std::string("bad argument ") + argv[i] +
                                     "\nusage: korvane-bench-engine [--seeds N] [--time-limit MS] [--quick]"
                                     " [--real DIR]");
        }
    }
    // Applied after the loop, so --quick overrides the defaults but never an explicit --seeds or
    // --time-limit, in any order.
    if (s.Quick && !seedsGiven) s.Seeds = 1;
    if (s.Quick && !limitGiven) s.TimeLimitMs = 2000;
    return s;
}

std::vector<TRow> RunAll(const Settings& s, const std::vector<School>& real) {
    std::vector<TRow> rows;
    // The name gets a seed suffix, as in "gen-30c s2", and each row is printed as soon as it is
    // made.
    const auto run = [&](const std::string& name, TScheduleInput& input, std::uint64_t seed) {
        rows.push_back(RunInstance(name + " s" + std::to_string(seed), input, seed, s.TimeLimitMs));
        PrintRow(rows.back());
    };
    // Read once and reused for every seed.
    auto sample = ReadSchool(KORVANE_SOURCE_DIR "/tests/fixtures/sample_school.json");
    for (int seed = 1; seed <= s.Seeds; ++seed) run("sample", *sample, static_cast<std::uint64_t>(seed));
    for (int classes : kGeneratedSizes)
        for (int seed = 1; seed <= s.Seeds; ++seed) {
            // A new school is generated for each seed, with the generator also seeded by it, so
            // each seed runs a different school.
            auto school = GeneratedSchool(classes, static_cast<std::uint64_t>(seed));
            run("gen-" + std::to_string(classes) + "c", *school, static_cast<std::uint64_t>(seed));
        }
    // Each real school's single loaded input is reused across its seeds.
    for (const School& school : real)
        for (int seed = 1; seed <= s.Seeds; ++seed) run(school.Name, *school.Input, static_cast<std::uint64_t>(seed));
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Settings settings = ParseArguments(argc, argv);
        const auto start = Clock::now();
        // Loaded before the header, so the notes about missing files print first. The wall time
        // includes this loading.
        const std::vector<School> real = RealSchools(settings.RealDir);
        std::printf("schedule builder: time limit %u ms per phase, %d parallel min-conflicts attempts, "
                    "%d seed(s) per instance\n\n",
                    settings.TimeLimitMs, TScheduleBuilder::AttemptCount(), settings.Seeds);
        PrintHeader();
        const std::vector<TRow> rows = RunAll(settings, real);
        std::printf("\nMC conf: the best min-conflicts attempt's conflicts at the end of its phase.\n"
                    "0-hard ms: build time at which the solver phase ended with zero conflicts ('never': it did "
                    "not).\n"
                    "* MC iter, MC it/s: not exposed by the builder; one min-conflicts attempt rerun alone on one "
                    "thread, same input and seed, time limit at most %u ms.\n"
                    "anneal it/s: AnnealingIterations / OptimizePhaseMs of the result (moves refused by the hard "
                    "check count as iterations).\n",
                    kProbeLimitMs);
        PrintHardKinds(rows);
        std::printf("\nwall time: %.1f s\n", std::chrono::duration<double>(Clock::now() - start).count());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-bench-engine: %s\n", e.what());
        return 1;
    }
}
