#pragma once
// The one entry point that runs the engine: validation, decomposition, domains,
// one solver (backtracking or parallel min-conflicts), annealing and
// finalisation, with phase and progress events and cancellation. Every failure
// inside a run becomes a result; only a missing input raises.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class EBuilder : public EEngine {
public:
    using EEngine::EEngine;
};

// The silent abort that ends a cancelled run; it carries no message for the user.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

enum TSolverChoice : std::uint8_t { scAuto = 0, scBacktracking, scMinConflicts };

enum TBuildPhase : std::uint8_t {
    bpValidate = 0,
    bpDecompose,
    bpBuildDomain,
    bpConstruct,
    bpMinConflicts,
    bpAnneal,
    bpFinalize
};

enum TPhaseEventKind : std::uint8_t { pekStarted = 0, pekFinished };

class TScheduleBuilder;

using TBuildPhaseEvent = std::function<void(TScheduleBuilder* sender, TBuildPhase phase, TPhaseEventKind kind,
                                            std::uint32_t elapsedMs, const std::string& info)>;
using TBuildSolverProgressEvent = std::function<void(TScheduleBuilder* sender, std::int32_t placedCount,
                                                     std::int32_t totalCount, std::int64_t backtrackSteps,
                                                     std::uint32_t elapsedMs)>;
using TBuildMCProgressEvent =
    std::function<void(TScheduleBuilder* sender, std::int32_t iteration, std::int32_t maxIter,
                       std::int32_t currentConflicts, std::int32_t bestConflicts, std::uint32_t elapsedMs)>;
using TBuildAnnealProgressEvent =
    std::function<void(TScheduleBuilder* sender, std::int32_t iteration, std::int32_t maxIter, double temperature,
                       double currentCost, double bestCost, std::uint32_t elapsedMs)>;

class TScheduleBuilder {
public:
    TScheduleBuilder() = default;
    TScheduleBuilder(const TScheduleBuilder&) = delete;
    TScheduleBuilder& operator=(const TScheduleBuilder&) = delete;

    bool SkipAnnealing() const { return FSkipAnnealing; }
    void SetSkipAnnealing(bool skip) { FSkipAnnealing = skip; }
    TSolverChoice SolverChoice() const { return FSolverChoice; }
    void SetSolverChoice(TSolverChoice choice) { FSolverChoice = choice; }
    std::int32_t AutoThreshold() const { return FAutoThreshold; }
    void SetAutoThreshold(std::int32_t threshold) { FAutoThreshold = threshold; }

    void SetOnPhase(TBuildPhaseEvent handler) { FOnPhase = std::move(handler); }
    const TBuildPhaseEvent& OnPhase() const { return FOnPhase; }
    void SetOnSolverProgress(TBuildSolverProgressEvent handler) { FOnSolverProgress = std::move(handler); }
    // Kept for callers that hook it; the parallel attempts report no progress.
    void SetOnMCProgress(TBuildMCProgressEvent handler) { FOnMCProgress = std::move(handler); }
    void SetOnAnnealProgress(TBuildAnnealProgressEvent handler) { FOnAnnealProgress = std::move(handler); }

    bool Cancelled() const { return FCancelled.load(); }
    // Safe from any thread, also before Build; never reset.
    void Cancel() { FCancelled.store(true); }

    // A new result owned by the caller. Raises EBuilder only for a null input.
    std::unique_ptr<TScheduleResult> Build(const TScheduleInput* input);

    // Number of parallel min-conflicts attempts: the processors, clamped to 2..8.
    static std::int32_t AttemptCount();
    // Seeds the run from this value instead of the input's RandomSeed. A run
    // with either seed repeats: every random stream (the min-conflicts attempts,
    // the restarts, the annealer) derives from the seed and attempts that tie go
    // to the lowest attempt number. Without a seed the clock seeds them.
    void SetAttemptSeed(std::optional<std::uint64_t> seed) { FAttemptSeed = seed; }

private:
    struct TRun;

    std::optional<std::uint64_t> RunSeed(const TScheduleInput& input) const;
    void CheckCancelled() const;
    void FirePhase(TBuildPhase phase, TPhaseEventKind kind, const std::string& info);
    std::uint32_t ElapsedMs() const;
    std::unique_ptr<TScheduleResult> RunPhases(const TScheduleInput& input);
    std::unique_ptr<TScheduleResult> InvalidInputResult(const TScheduleInput& input, const TValidationResult& v) const;
    std::unique_ptr<TScheduleResult> FailureResult(const TScheduleInput& input, const std::string& text) const;
    void RunBacktracking(TRun& run);
    void RunMinConflicts(TRun& run);
    void RunAnnealing(TRun& run);
    std::unique_ptr<TScheduleResult> Finalize(TRun& run);

    bool FSkipAnnealing = false;
    TSolverChoice FSolverChoice = scAuto;
    std::int32_t FAutoThreshold = 100;
    TBuildPhaseEvent FOnPhase;
    TBuildSolverProgressEvent FOnSolverProgress;
    TBuildMCProgressEvent FOnMCProgress;
    TBuildAnnealProgressEvent FOnAnnealProgress;
    std::int64_t FStartNs = 0;
    std::atomic<bool> FCancelled{false};
    std::optional<std::uint64_t> FAttemptSeed;
};

// Old atom number -> new atom number of each lesson a recheck kept.
using TAtomRenumbering = std::map<std::int32_t, std::int32_t>;

// The figures of a result recomputed from its schedule as finalisation computes them:
// the hard and soft violations, the unplaced atoms, the soft cost, and the status
// (srOK when nothing hard is broken and every atom has a cell, else srPartial; the
// status the result came with is not trusted). For a schedule changed by hand after
// the run, after the school's data changed, and for a result read back from its JSON
// text, which keeps only the placed lessons and none of the figures.
//
// The result's lessons are matched to the input's atoms by what they are (class,
// subject, room and group teachers; repeats pair off one by one), not by number, since
// numbers follow the order of classes and loads. The result then holds the input's
// atoms, under their numbers, in the cells of the lessons they matched: an atom no
// lesson matched is unplaced; a lesson that matched no atom keeps its cell under a
// number after the input's and is a hard violation of its own (vkLoadNotPlaced at its
// cell), unless its class is gone, when it is dropped. renumbering, when given, gets
// the old and new number of every lesson kept. False, and the result as it was, when
// the input has no load at all or its loads cannot be decomposed. The run statistics are left as the run
// made them.
bool RecheckResult(const TScheduleInput& input, TScheduleResult& result, TAtomRenumbering* renumbering = nullptr);

// The lessons of a rechecked result that sit in the timetable though the school no
// longer has their load, in the order of their violations.
std::vector<std::int32_t> LessonsNotInSchool(const TScheduleResult& result);

}  // namespace korvane
