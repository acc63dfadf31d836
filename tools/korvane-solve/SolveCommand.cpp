/*
 * Runs one solve: RunSolveCommand parses the verb's arguments, loads the input file, lets --seed
 * and --time-limit override the input's own options, and runs a single TScheduleBuilder build. A
 * TRunReporter is attached to the builder's callbacks before the build; it prints events as they
 * come and records per-phase times that PrintSummary reads afterwards. During Build the builder is
 * published in gRunningBuilder and SIGINT goes to OnInterrupt, so Ctrl-C cancels the build; both
 * are undone once Build returns. The summary is then printed, the result optionally written as
 * JSON, and the exit code taken from the status.
 */
#include "tools/korvane-solve/SolveCommand.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableJson.h"
#include "tools/korvane-solve/CommandLine.h"

namespace korvane {

namespace {

// Shared by argument errors, an unreadable input and a failed write of the output file.
constexpr int kExitBadInput = 2;
constexpr std::uint32_t kProgressEveryMs = 250;

// Indexed directly by the TBuildPhase value that Phase receives, so this order and kPhaseCount
// must follow that enumeration's values.
const char* const kPhaseNames[] = {"validate", "decompose", "domains", "construct",
                                   "min-conflicts", "anneal", "finalize"};
constexpr int kPhaseCount = 7;

// The builder that Ctrl-C cancels; Cancel() is a lock-free atomic store, so it
// may be called from the signal handler.
std::atomic<TScheduleBuilder*> gRunningBuilder{nullptr};

// A null pointer means no build is running, and the signal is then ignored.
extern "C" void OnInterrupt(int) {
    if (TScheduleBuilder* b = gRunningBuilder.load()) b->Cancel();
}

// Seed and TimeLimitMs are optional so that an absent flag leaves the input file's own option
// untouched.
struct TSolveArgs {
    std::string InputPath;
    std::string OutputPath;
    std::optional<std::int64_t> Seed;
    std::optional<std::int64_t> TimeLimitMs;
    bool Quiet = false;
};

// A flag whose value is missing, unparsable or out of range reaches the final branch and is
// rejected under the flag's own name; "--seed 5000000000" gives "bad argument --seed". The first
// argument not starting with '-' is the input, and any second one is rejected.
bool ParseArgs(const std::vector<std::string>& args, TSolveArgs& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        std::int64_t v = 0;
        if (a == "-o" && hasValue) out.OutputPath = args[++i];
        else if (a == "--seed" && hasValue && ParseWholeNumber(args[++i], v) && v >= INT32_MIN && v <= INT32_MAX) out.Seed = v;
        else if (a == "--time-limit" && hasValue && ParseWholeNumber(args[++i], v) && v >= 0 && v <= UINT32_MAX)
            out.TimeLimitMs = v;
        else if (a == "--quiet") out.Quiet = true;
        else if (out.InputPath.empty() && !a.empty() && a[0] != '-') out.InputPath = a;
        else {
            RejectArguments("solve", "bad argument " + a);
            return false;
        }
    }
    if (out.InputPath.empty()) RejectArguments("solve", "no input file");
    return !out.InputPath.empty();
}

// Prints phase events as lines and progress at most every 250 ms, as one
// updating line on a terminal.
class TRunReporter {
public:
    // On a terminal, progress overwrites one line with '\r'; otherwise each progress report is its
    // own line.
    explicit TRunReporter(bool quiet) : quiet_(quiet), terminal_(isatty(STDOUT_FILENO) == 1) {}

    // The callbacks capture this, so the reporter must outlive the build, as it does in
    // RunSolveCommand.
    void Attach(TScheduleBuilder& builder) {
        builder.SetOnPhase([this](TScheduleBuilder*, TBuildPhase p, TPhaseEventKind k, std::uint32_t ms,
                                  const std::string& info) { Phase(p, k, ms, info); });
        builder.SetOnSolverProgress([this](TScheduleBuilder*, std::int32_t placed, std::int32_t total,
                                           std::int64_t steps, std::uint32_t ms) {
            char line[160];
            std::snprintf(line, sizeof line, "  construct: %d/%d atoms, %lld backtracks, %u ms", placed, total,
                          static_cast<long long>(steps), ms);
            Progress(line);
        });
        builder.SetOnAnnealProgress([this](TScheduleBuilder*, std::int32_t it, std::int32_t maxIt, double t,
                                           double current, double best, std::uint32_t ms) {
            char line[160];
            std::snprintf(line, sizeof line, "  anneal: %d/%d, T=%.4f, cost %.2f, best %.2f, %u ms", it, maxIt, t,
                          current, best, ms);
            Progress(line);
        });
    }

    // A phase that a cancel or an exception cut short ran until the run ended.
    std::uint32_t PhaseMs(int phase, std::uint32_t runEndMs) const {
        // A phase started at 1200 ms and cut off in a run that ended at 1500 ms counts 300 ms; an
        // end before the start gives 0 instead of an unsigned wrap.
        const std::uint32_t end = ended_[phase] ? finished_[phase] : runEndMs;
        return end >= started_[phase] ? end - started_[phase] : 0;
    }
    bool PhaseRan(int phase) const { return ran_[phase]; }

private:
    // Times are recorded even when quiet, so the summary still has them. EndProgressLine runs
    // first so the phase line never lands after an open progress line.
    void Phase(TBuildPhase p, TPhaseEventKind k, std::uint32_t ms, const std::string& info) {
        if (k == pekStarted) {
            started_[p] = ms;
        } else {
            finished_[p] = ms;
            ended_[p] = true;
        }
        ran_[p] = true;
        if (quiet_) return;
        EndProgressLine();
        std::printf("[%6u ms] %-13s %-8s %s\n", ms, kPhaseNames[p], k == pekStarted ? "started" : "finished",
                    info.c_str());
        std::fflush(stdout);
    }

    // The first report is always shown; later ones within 250 ms of the last shown are dropped, so
    // reports at 0, 100 and 260 ms show the first and the last.
    void Progress(const char* line) {
        if (quiet_) return;
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && now - lastProgress_ < std::chrono::milliseconds(kProgressEveryMs)) return;
        lastProgress_ = now;
        shown_ = true;
        if (terminal_) {
            // Padding to 100 columns blanks what is left of a longer earlier line.
            std::printf("\r%-100s", line);
            openLine_ = true;
        } else {
            std::printf("%s\n", line);
        }
        std::fflush(stdout);
    }

    void EndProgressLine() {
        if (openLine_) std::printf("\n");
        openLine_ = false;
    }

    bool quiet_;
    bool terminal_;
    bool openLine_ = false;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastProgress_;
    std::array<std::uint32_t, kPhaseCount> started_{};
    std::array<std::uint32_t, kPhaseCount> finished_{};
    std::array<bool, kPhaseCount> ran_{};
    std::array<bool, kPhaseCount> ended_{};
};

// Placed atoms are the total minus the unplaced ones. Only phases that sent an event get a time
// line. At most ten hard violations are listed; 13 give ten lines and "... and 3 more".
void PrintSummary(const TScheduleResult& r, const TRunReporter& reporter) {
    const std::size_t total = r.Atoms().size();
    std::printf("status:           %s\n", StatusToText(r.Status()).c_str());
    std::printf("placed atoms:     %zu/%zu\n", total - r.UnplacedAtoms().size(), total);
    std::printf("hard violations:  %zu\n", r.HardViolations().size());
    std::printf("soft violations:  %zu\n", r.SoftViolations().size());
    std::printf("soft cost:        %.2f (initial %.2f)\n", r.SoftCost(), r.Stats().InitialSoftCost);
    for (int p = 0; p < kPhaseCount; ++p)
        if (reporter.PhaseRan(p))
            std::printf("  %-13s %8u ms\n", kPhaseNames[p], reporter.PhaseMs(p, r.Stats().TotalElapsedMs));
    std::printf("total:            %u ms\n", r.Stats().TotalElapsedMs);
    for (std::size_t i = 0; i < r.HardViolations().size() && i < 10; ++i)
        std::printf("  ! %s\n", r.HardViolations()[i].Description.c_str());
    if (r.HardViolations().size() > 10) std::printf("  ... and %zu more\n", r.HardViolations().size() - 10);
}

// The stream state checked after the write covers both a file that could not be opened and a
// failed write.
bool WriteResult(const std::string& path, const TScheduleResult& r, const TScheduleInput& input) {
    std::ofstream out(path, std::ios::binary);
    out << ResultToJson(r, input, r.Atoms());
    if (out) return true;
    std::fprintf(stderr, "korvane-solve: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int RunSolveCommand(const std::vector<std::string>& args) {
    if (AsksForHelp(args)) return PrintVerbHelp("solve");
    TSolveArgs a;
    if (!ParseArgs(args, a)) return kExitBadInput;
    const auto input = LoadInputFile(a.InputPath);
    if (!input) return kExitBadInput;
    // The cast keeps the value, since ParseArgs bounded it to the int32 range.
    if (a.Seed) input->MutableOptions().RandomSeed = static_cast<std::int32_t>(*a.Seed);
    if (a.TimeLimitMs) input->MutableOptions().TimeLimitMs = static_cast<std::uint32_t>(*a.TimeLimitMs);

    TScheduleBuilder builder;
    // A negative seed converts modulo 2^64, so -1 becomes 2^64-1.
    if (a.Seed) builder.SetAttemptSeed(static_cast<std::uint64_t>(*a.Seed));
    TRunReporter reporter(a.Quiet);
    reporter.Attach(builder);
    // The builder is published before the handler is installed. After Build the default action
    // comes back before the pointer is cleared, so a later Ctrl-C ends the process.
    gRunningBuilder.store(&builder);
    std::signal(SIGINT, OnInterrupt);
    const auto result = builder.Build(input.get());
    std::signal(SIGINT, SIG_DFL);
    gRunningBuilder.store(nullptr);

    // The summary is printed even with --quiet, which only silences events and progress.
    PrintSummary(*result, reporter);
    // A failed write returns 2 whatever the solver's status.
    if (!a.OutputPath.empty() && !WriteResult(a.OutputPath, *result, *input)) return kExitBadInput;
    return result->Status() == srOK ? 0 : 1;
}

}  // namespace korvane
