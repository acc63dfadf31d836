/*
 * Runs one timetable build and rechecks stored results against the current input. Build validates
 * the input, decomposes it into atoms and builds the domains, checker and cost calculator. It then
 * constructs a schedule either by backtracking or by parallel min-conflicts attempts, may anneal
 * it, and Finalize copies the placed atoms into a fresh schedule and collects violations and
 * statistics. TRun holds everything of one build and dies when RunPhases returns or throws; any
 * exception, cancellation included, becomes an infeasible result with one run-level record.
 * RecheckResult rebuilds the atoms from the input, matches each stored lesson to one and
 * recomputes the result's status, violations and cost.
 */
#include "engine/UnitVyTableBuilder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/UnitVyTableAnnealer.h"
#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableConstraints.h"
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableDomain.h"
#include "engine/UnitVyTableFormat.h"
#include "engine/UnitVyTableMinConflicts.h"
#include "engine/UnitVyTableRandom.h"
#include "engine/UnitVyTableSolver.h"
#include "engine/UnitVyTableValidation.h"

namespace korvane {

namespace {

// A steady clock, so measured times never jump with wall-clock changes; only differences of these
// values are meaningful.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A record tied to no real cell: its room is 0 and its slot is always week 0, Monday, hour 0. Its
// other IDs keep the TViolation defaults.
TViolation RunLevelViolation(std::string text) {
    TViolation v;
    v.Kind = vkLoadNotPlaced;
    v.RoomID = 0;
    v.Slot = TSlotKey::Make(0, wdMonday, 0);
    v.Description = std::move(text);
    return v;
}

// A run-level record that names one lesson, its class, subject and first teacher.
TViolation LessonViolation(const TAtomLesson& atom, std::string text) {
    TViolation v = RunLevelViolation(std::move(text));
    v.AtomID = atom.AtomID;
    v.ClassID = atom.ClassID;
    v.SubjectID = atom.SubjectID;
    // Only the first group's teacher is named; an atom without groups gives -1.
    v.TeacherID = atom.Groups.empty() ? -1 : atom.Groups.front().TeacherID;
    return v;
}

// The builder's own record of an atom that has no cell, after those of ValidateAll.
TViolation UnplacedAtomViolation(const TAtomLesson& atom) {
    return LessonViolation(atom, Format("Atom #%d yerləşdirilməyib.", atom.AtomID));
}

// An empty schedule of the input's dimensions, clamped so that an input with
// out-of-range options still gets a result instead of an exception.
std::unique_ptr<TSchedule> EmptySchedule(const TScheduleInput& input) {
    // Each out-of-range count becomes the nearest bound; for example, 0 weeks becomes 1.
    const std::int32_t weeks = std::clamp(input.Options().WeeksInCycle(), 1, kMaxWeeksInCycle);
    const std::int32_t hours = std::clamp(input.Options().HoursPerDay, 1, kMaxHoursPerDay);
    return std::make_unique<TSchedule>(weeks, hours);
}

// Weights so large that the penalties leave the finite numbers give no cost to
// compare; annealing on them would accept moves at random.
void RequireFiniteCost(double cost) {
    // Rejects NaN and both infinities.
    if (!std::isfinite(cost)) throw EBuilder("Soft cost sonlu ədəd deyil: çəkilər həddən artıq böyükdür.");
}

// Scans the atom's class row for its ID and returns the first cell index, which SlotFromIndex
// turns into a slot; -1 means the atom has no cell.
std::int32_t FirstCellOf(const TSchedule& schedule, const TAtomLesson& atom) {
    const TSchedule::Row& row = schedule.ClassRow(atom.ClassID);
    const auto it = std::find(row.begin(), row.end(), atom.AtomID);
    return it == row.end() ? -1 : static_cast<std::int32_t>(it - row.begin());
}

}  // namespace

// Everything one Build owns; freed when Build returns, whatever happened.
struct TScheduleBuilder::TRun {
    // The input is held by reference and must outlive the run.
    explicit TRun(const TScheduleInput& in) : Input(in) {}

    const TScheduleInput& Input;
    TAtomDecomposition Decomp;
    std::unique_ptr<TDomainSet> Domains;
    std::unique_ptr<TConstraintChecker> Checker;
    std::unique_ptr<TCostCalculator> Cost;
    std::unique_ptr<TConstructiveSolver> Constructive;
    std::unique_ptr<TSchedule> McBest;
    std::unique_ptr<TAnnealer> Annealer;

    // Points either into the constructive solver's outcome or at McBest, so it is valid only while
    // those members live.
    const TSchedule* Source = nullptr;  // the solver's schedule
    std::vector<std::int32_t> Placed;
    // Starts infeasible, so a solver step that never sets it leaves the run infeasible.
    TScheduleResultStatus OutcomeStatus = srInfeasible;
    std::int64_t BacktrackSteps = 0;
    std::uint32_t ConstructMs = 0;
    std::uint32_t OptimizeMs = 0;
    std::int32_t AnnealingIterations = 0;
    double InitialCost = 0.0;
    double FinalCost = 0.0;

    std::int32_t AtomCount() const { return Decomp.AtomCount(); }

    // Tests each atom in Atoms order, so the IDs come out ascending.
    std::vector<std::int32_t> CollectPlacedAtomIDs(const TSchedule& schedule) const {
        std::vector<std::int32_t> ids;
        for (const TAtomLesson& atom : Decomp.Atoms)
            if (FirstCellOf(schedule, atom) >= 0) ids.push_back(atom.AtomID);
        return ids;
    }

    // IDs outside the atom range are skipped, and each atom is placed at its first cell in the
    // source.
    void CopyPlacedAtoms(const TSchedule& source, TSchedule& target) const {
        for (std::int32_t id : Placed) {
            if (id < 0 || id >= AtomCount()) continue;
            const TAtomLesson& atom = Decomp.Atoms[static_cast<std::size_t>(id)];
            const std::int32_t cell = FirstCellOf(source, atom);
            if (cell >= 0) target.CheckedPlace(atom, source.SlotFromIndex(cell));
        }
    }
};

std::int32_t TScheduleBuilder::AttemptCount() {
    // hardware_concurrency may return 0 when the count is unknown. The clamp gives at least 2 and
    // at most 8 attempts: 0 gives 2, 16 gives 8.
    const auto cpus = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    return std::clamp(cpus, 2, 8);
}

// Stream numbers of the seeded run's generators besides the attempts.
constexpr std::uint64_t kRestartStream = 1;
// The backtracking restarts and the annealer get distinct stream numbers, so one run seed yields
// different derived seeds for each.
constexpr std::uint64_t kAnnealStream = 2;

// A seed set on the builder wins. Otherwise RandomSeed 0 means unseeded, and the int32 passes
// through uint32 so -1 becomes 4294967295 instead of sign-extending to 64 bits.
std::optional<std::uint64_t> TScheduleBuilder::RunSeed(const TScheduleInput& input) const {
    if (FAttemptSeed) return FAttemptSeed;
    const std::int32_t seed = input.Options().RandomSeed;
    if (seed == 0) return std::nullopt;
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
}

std::uint32_t TScheduleBuilder::ElapsedMs() const {
    // Truncating division from nanoseconds to whole milliseconds.
    return static_cast<std::uint32_t>((NowNs() - FStartNs) / 1000000);
}

void TScheduleBuilder::CheckCancelled() const {
    if (Cancelled()) throw EAbort();
}

void TScheduleBuilder::FirePhase(TBuildPhase phase, TPhaseEventKind kind, const std::string& info) {
    // Each phase event first checks the cancel flag, so a cancel raises EAbort at the next phase
    // boundary even without a progress callback.
    CheckCancelled();
    if (FOnPhase) FOnPhase(this, phase, kind, ElapsedMs(), info);
}

std::unique_ptr<TScheduleResult> TScheduleBuilder::Build(const TScheduleInput* input) {
    if (input == nullptr) throw EBuilder("Build: Input nil ola bilməz.");
    FStartNs = NowNs();
    try {
        // TRun lives inside RunPhases, so its solvers and schedules are already freed when a
        // failure result is built here.
        return RunPhases(*input);
    } catch (const EAbort&) {
        return FailureResult(*input, "Cancelled by user.");
    } catch (const std::exception& e) {
        // While the cancel flag is set, any exception is reported as a cancellation rather than by
        // its message.
        return FailureResult(*input, Cancelled() ? "Cancelled by user." : std::string("Build exception: ") + e.what());
    } catch (...) {
        return FailureResult(*input, Cancelled() ? "Cancelled by user." : "Build exception: unknown error");
    }
}

std::unique_ptr<TScheduleResult> TScheduleBuilder::FailureResult(const TScheduleInput& input,
                                                                 const std::string& text) const {
    // Uses EmptySchedule's clamped dimensions, so input with bad options still yields a result
    // object.
    auto result = std::make_unique<TScheduleResult>(EmptySchedule(input));
    result->SetStatus(srInfeasible);
    result->SetHardViolations({RunLevelViolation(text)});
    TSolverStats stats;
    stats.TotalElapsedMs = ElapsedMs();
    result->SetStats(stats);
    return result;
}

std::unique_ptr<TScheduleResult> TScheduleBuilder::InvalidInputResult(const TScheduleInput& input,
                                                                      const TValidationResult& v) const {
    // Starts from a failure result with empty text, then replaces its single record with one per
    // error-severity issue; warnings are dropped.
    auto result = FailureResult(input, "");
    std::vector<TViolation> hard;
    for (const TValidationIssue& issue : v.Issues)
        if (issue.Severity == vsError) hard.push_back(RunLevelViolation("[" + issue.Code + "] " + issue.Description));
    result->SetHardViolations(std::move(hard));
    return result;
}

std::unique_ptr<TScheduleResult> TScheduleBuilder::RunPhases(const TScheduleInput& input) {
    FirePhase(bpValidate, pekStarted, "");
    const TValidationResult validation = input.Validate();
    FirePhase(bpValidate, pekFinished,
              Format("%d errors, %d warnings", validation.ErrorCount(), validation.WarningCount()));
    // Invalid input returns before any atom is made.
    if (!validation.IsValid()) return InvalidInputResult(input, validation);

    TRun run(input);
    FirePhase(bpDecompose, pekStarted, "");
    run.Decomp = TAtomDecomposer(&input).Decompose();
    FirePhase(bpDecompose, pekFinished, Format("%d atoms", run.AtomCount()));

    FirePhase(bpBuildDomain, pekStarted, "");
    run.Domains = TDomainBuilder(&input, run.Decomp).Build();
    FirePhase(bpBuildDomain, pekFinished, Format("domains for %d atoms", run.Domains->Count()));
    run.Checker = std::make_unique<TConstraintChecker>(&input, run.Decomp);
    run.Cost = std::make_unique<TCostCalculator>(&input, run.Decomp);

    // With scAuto, min-conflicts is used once the atom count reaches the threshold; with a
    // threshold of 500, 500 atoms already choose it.
    const bool minConflicts = FSolverChoice == scMinConflicts ||
                              (FSolverChoice == scAuto && run.AtomCount() >= FAutoThreshold);
    if (minConflicts) RunMinConflicts(run);
    else RunBacktracking(run);

    // Checked before annealing, whose acceptance rule compares costs.
    RequireFiniteCost(run.InitialCost);
    // Annealing runs only on a solved or partial schedule with at least one placed atom, when not
    // skipped and with a positive iteration budget; otherwise Finalize uses the solver's schedule.
    if ((run.OutcomeStatus == srOK || run.OutcomeStatus == srPartial) && !FSkipAnnealing &&
        input.Options().AnnealingIterations > 0 && !run.Placed.empty())
        RunAnnealing(run);
    RequireFiniteCost(run.FinalCost);
    return Finalize(run);
}

void TScheduleBuilder::RunBacktracking(TRun& run) {
    FirePhase(bpConstruct, pekStarted, Format("%d atoms", run.AtomCount()));
    run.Constructive = std::make_unique<TConstructiveSolver>(&run.Input, run.Decomp, run.Domains.get(),
                                                             run.Checker.get());
    // The callback forwards progress and then checks the cancel flag, so an EAbort thrown from
    // inside the solver's loop leaves Run and reaches Build.
    run.Constructive->SetOnProgress([this](TConstructiveSolver*, std::int32_t placed, std::int32_t total,
                                           std::int64_t steps, std::uint32_t ms) {
        if (FOnSolverProgress) FOnSolverProgress(this, placed, total, steps, ms);
        CheckCancelled();
    });
    run.Constructive->SetCancelledPtr(&FCancelled);
    // The restart seed is derived only for a seeded run; unseeded, the solver keeps its own.
    if (const auto seed = RunSeed(run.Input)) run.Constructive->SetRestartSeed(DeriveSeed(*seed, kRestartStream));
    const TSolverOutcome outcome = run.Constructive->Run();
    run.Source = outcome.Schedule;
    run.Placed = outcome.Placed;
    run.OutcomeStatus = outcome.Status;
    run.BacktrackSteps = outcome.BacktrackSteps;
    run.ConstructMs = outcome.ElapsedMs;
    FirePhase(bpConstruct, pekFinished,
              Format("%s, %d/%d atoms, %lld backtracks", outcome.Reason.c_str(),
                     static_cast<int>(outcome.Placed.size()), run.AtomCount(),
                     static_cast<long long>(outcome.BacktrackSteps)));
    // Both costs start equal; FinalCost changes only if annealing runs.
    run.InitialCost = run.FinalCost = run.Cost->ComputeTotal(*run.Source);
}

void TScheduleBuilder::RunMinConflicts(TRun& run) {
    const std::int32_t attempts = AttemptCount();
    FirePhase(bpMinConflicts, pekStarted,
              Format("%d atoms (auto threshold=%d, %d parallel attempts)", run.AtomCount(), FAutoThreshold, attempts));
    // syncLock guards the best-so-far fields, McBest and failure, which every attempt thread
    // writes.
    std::mutex syncLock;
    std::int32_t bestConflicts = INT32_MAX;
    std::int32_t bestIndex = INT32_MAX;
    TMinConflictsStats bestStats;
    std::exception_ptr failure;
    const std::optional<std::uint64_t> seed = RunSeed(run.Input);

    // Captures by reference; every captured local outlives the threads because the pool joins them
    // at the end of the block below.
    const auto attempt = [&](std::int32_t index) {
        try {
            TMinConflictsSolver solver(&run.Input, run.Decomp, run.Domains.get(), static_cast<std::uint32_t>(index));
            // Attempt i is seeded with seed + i, so attempts differ from one another yet repeat
            // between runs.
            if (seed) solver.SetSeed(*seed + static_cast<std::uint64_t>(index));
            const TMinConflictsStats stats = solver.RunOnce();
            const std::lock_guard<std::mutex> lock(syncLock);
            // Unseeded, a tie goes to the attempt that finished first; seeded, to
            // the lowest attempt number, whatever the threads' timing.
            const bool better = stats.BestConflicts < bestConflicts ||
                                (seed && stats.BestConflicts == bestConflicts && index < bestIndex);
            if (better) {
                bestConflicts = stats.BestConflicts;
                bestIndex = index;
                bestStats = stats;
                // Cloned under the lock while the attempt's solver is still alive.
                run.McBest = solver.Schedule().Clone();
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(syncLock);
            // Only the first failure is kept; the other attempts still run to the end.
            if (!failure) failure = std::current_exception();
        }
    };
    {
        // std::jthread joins in its destructor, so leaving this block waits for every attempt.
        std::vector<std::jthread> pool;
        for (std::int32_t i = 0; i < attempts; ++i) pool.emplace_back(attempt, i);
    }
    // Rethrown only after every thread has joined.
    if (failure) std::rethrow_exception(failure);

    run.ConstructMs = bestStats.ElapsedMs;
    FirePhase(bpMinConflicts, pekFinished,
              Format("%d conflicts, %d parallel attempts, %u ms", bestConflicts, attempts, bestStats.ElapsedMs));
    // McBest stays null only if no attempt beat the starting INT32_MAX count; an empty schedule
    // keeps Source non-null.
    if (!run.McBest) run.McBest = EmptySchedule(run.Input);
    run.Source = run.McBest.get();
    run.Placed = run.CollectPlacedAtomIDs(*run.Source);
    run.InitialCost = run.FinalCost = run.Cost->ComputeTotal(*run.Source);
    // Zero conflicts gives OK; otherwise the run is partial if any atom has a cell and infeasible
    // if none has.
    run.OutcomeStatus = bestConflicts == 0 ? srOK : (run.Placed.empty() ? srInfeasible : srPartial);
}

void TScheduleBuilder::RunAnnealing(TRun& run) {
    // Only the backtracking path sets Constructive, so its presence names the solver that ran.
    const char* solverName = run.Constructive ? "Backtracking" : "Min-Conflicts (paralel)";
    FirePhase(bpAnneal, pekStarted, Format("after %s, initial cost = %.2f", solverName, run.InitialCost));
    const std::uint32_t startMs = ElapsedMs();
    run.Annealer = std::make_unique<TAnnealer>(&run.Input, run.Decomp, run.Domains.get(), run.Checker.get(),
                                               run.Cost.get());
    run.Annealer->SetOnProgress([this](TAnnealer*, std::int32_t iteration, std::int32_t maxIter, double temperature,
                                       double current, double best, std::uint32_t ms) {
        if (FOnAnnealProgress) FOnAnnealProgress(this, iteration, maxIter, temperature, current, best, ms);
        CheckCancelled();
    });
    run.Annealer->SetCancelledPtr(&FCancelled);
    const std::optional<std::uint64_t> seed = RunSeed(run.Input);
    // A non-zero RandomSeed already seeds the annealer in its constructor. Only a seed set on the
    // builder while RandomSeed is 0 replaces it with the derived stream.
    if (seed && run.Input.Options().RandomSeed == 0) run.Annealer->SetSeed(DeriveSeed(*seed, kAnnealStream));
    const TAnnealerStats stats = run.Annealer->Run(*run.Source, run.Placed);
    // Recomputed by the cost calculator on the best schedule rather than taken from the annealer's
    // statistics.
    run.FinalCost = run.Cost->ComputeTotal(run.Annealer->BestSchedule());
    run.AnnealingIterations = stats.Iterations;
    run.OptimizeMs = ElapsedMs() - startMs;
    // Percentage drop of the cost: 200 to 150 gives 25.0. A zero or negative initial cost gives 0,
    // which avoids dividing by zero.
    const double improvement =
        run.InitialCost > 0 ? (run.InitialCost - run.FinalCost) / run.InitialCost * 100.0 : 0.0;
    FirePhase(bpAnneal, pekFinished, Format("final cost = %.2f (improvement %.1f%%)", run.FinalCost, improvement));
}

std::unique_ptr<TScheduleResult> TScheduleBuilder::Finalize(TRun& run) {
    FirePhase(bpFinalize, pekStarted, "");
    const TSolverOptions& options = run.Input.Options();
    auto schedule = std::make_unique<TSchedule>(options.WeeksInCycle(), options.HoursPerDay);
    // The annealer's best schedule if annealing ran, otherwise the solver's.
    const TSchedule* source = run.Annealer ? &run.Annealer->BestSchedule() : run.Source;
    run.CopyPlacedAtoms(*source, *schedule);

    // ValidateAll sees only the placed atoms; each unplaced atom gets its own record below.
    std::vector<TViolation> hard = run.Checker->ValidateAll(*schedule, run.Placed);
    std::vector<TViolation> soft = run.Cost->CollectSoftViolations(*schedule);
    // Marks the in-range placed IDs; every atom left unmarked is listed as unplaced and gets one
    // record.
    std::vector<bool> isPlaced(static_cast<std::size_t>(run.AtomCount()), false);
    for (std::int32_t id : run.Placed)
        if (id >= 0 && id < run.AtomCount()) isPlaced[static_cast<std::size_t>(id)] = true;
    std::vector<std::int32_t> unplaced;
    for (const TAtomLesson& atom : run.Decomp.Atoms) {
        if (isPlaced[static_cast<std::size_t>(atom.AtomID)]) continue;
        unplaced.push_back(atom.AtomID);
        hard.push_back(UnplacedAtomViolation(atom));
    }

    auto result = std::make_unique<TScheduleResult>(std::move(schedule));
    result->SetAtoms(run.Decomp.Atoms);
    result->SetUnplacedAtoms(unplaced);
    FirePhase(bpFinalize, pekFinished,
              Format("hard violations: %d, soft violations: %d", static_cast<int>(hard.size()),
                     static_cast<int>(soft.size())));
    // A timetable with no hard violation and every atom placed is complete,
    // whichever solver produced it.
    const bool complete = hard.empty() && unplaced.empty();
    result->SetStatus(complete ? srOK : srPartial);
    result->SetSoftCost(run.FinalCost);
    result->SetHardViolations(std::move(hard));
    result->SetSoftViolations(std::move(soft));
    TSolverStats stats;
    stats.BacktrackSteps = run.BacktrackSteps;
    stats.AnnealingIterations = run.AnnealingIterations;
    stats.TotalElapsedMs = ElapsedMs();
    stats.ConstructPhaseMs = run.ConstructMs;
    stats.OptimizePhaseMs = run.OptimizeMs;
    stats.InitialSoftCost = run.InitialCost;
    stats.FinalSoftCost = run.FinalCost;
    result->SetStats(stats);
    return result;
}

namespace {

struct TPlacedLesson {
    const TAtomLesson* Atom = nullptr;
    std::int32_t Cell = -1;
};

// Every occupied cell of the result's class rows with the lesson it holds, by class
// and cell, so that two rechecks of one timetable pair and number its lessons alike.
std::vector<TPlacedLesson> PlacedLessons(const TScheduleResult& result) {
    std::unordered_map<std::int32_t, const TAtomLesson*> byID;
    for (const TAtomLesson& atom : result.Atoms()) byID.emplace(atom.AtomID, &atom);
    const TSchedule& schedule = result.Schedule();
    std::vector<TPlacedLesson> lessons;
    for (const std::int32_t classID : schedule.RegisteredClasses()) {
        const TSchedule::Row& row = schedule.ClassRow(classID);
        for (std::size_t cell = 0; cell < row.size(); ++cell) {
            const auto it = byID.find(row[cell]);
            // Skips IDs that are not among the result's atoms and atoms of another class, so each
            // class row contributes only its own lessons.
            if (it == byID.end() || it->second->ClassID != classID) continue;
            lessons.push_back({it->second, static_cast<std::int32_t>(cell)});
        }
    }
    return lessons;
}

// For each placed lesson the input's atom it is, or -1. A lesson keeps its number
// when the input's atom of that number is the same lesson, so that a hand move among
// repeats renumbers nothing; the others take the first free atom of the same content
// in the order of the cells, so that repeats pair off one by one.
std::vector<std::int32_t> MatchLessons(const std::vector<TPlacedLesson>& lessons, const TAtomDecomposition& decomp) {
    std::vector<bool> taken(decomp.Atoms.size(), false);
    std::vector<std::int32_t> atomOf(lessons.size(), -1);
    // First pass: each lesson keeps its number when the input's atom of that ID is still free and
    // the same lesson.
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const TAtomLesson* own = decomp.FindAtom(lessons[i].Atom->AtomID);
        if (own == nullptr || taken[static_cast<std::size_t>(own->AtomID)] ||
            !SameLesson(*own, *lessons[i].Atom))
            continue;
        taken[static_cast<std::size_t>(own->AtomID)] = true;
        atomOf[i] = own->AtomID;
    }
    // Second pass, in cell order. For example, if stored lessons 4 and 5 are alike and the input's
    // like atoms are 4 and 6, lesson 4 keeps 4 and lesson 5 takes 6.
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        if (atomOf[i] >= 0) continue;
        const TAtomLesson& lesson = *lessons[i].Atom;
        // The candidates are the atoms of the same class and subject, tried in ascending ID.
        for (const std::int32_t id : decomp.AtomsForClassSubject(lesson.ClassID, lesson.SubjectID)) {
            const auto at = static_cast<std::size_t>(id);
            if (taken[at] || !SameLesson(decomp.Atoms[at], lesson)) continue;
            taken[at] = true;
            atomOf[i] = id;
            break;
        }
    }
    return atomOf;
}

// A lesson that sits in the timetable though the school no longer has its load: it
// is reported as a load that does not fit, at its own cell.
TViolation ForeignLessonViolation(const TAtomLesson& lesson, const TSlotKey& slot) {
    TViolation v = LessonViolation(
        lesson, Format("Dərs #%d (%s) məktəbin yükündə artıq yoxdur.", lesson.AtomID, slot.ToString().c_str()));
    v.Slot = slot;
    return v;
}

// The result's timetable rewritten in the input's atoms: each placed lesson as the
// atom it matched, or, with a number after the input's, as a lesson of its own. A
// lesson of a class the input no longer has has no row to be shown in and goes.
struct TRematched {
    std::vector<TAtomLesson> Atoms;
    std::vector<std::int32_t> Placed;
    std::vector<TViolation> Foreign;
    TAtomRenumbering Renumbering;
};

TRematched Rematch(const TScheduleInput& input, const TAtomDecomposition& decomp, const TScheduleResult& result,
                   TSchedule& target) {
    const std::vector<TPlacedLesson> lessons = PlacedLessons(result);
    const std::vector<std::int32_t> atomOf = MatchLessons(lessons, decomp);
    const TSchedule& source = result.Schedule();
    TRematched out;
    // Starts with every input atom, so foreign lessons appended below get IDs after the input's.
    out.Atoms = decomp.Atoms;
    TClassInfo cls;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const TSlotKey slot = source.SlotFromIndex(lessons[i].Cell);
        const std::int32_t oldID = lessons[i].Atom->AtomID;
        if (atomOf[i] >= 0) {
            target.Place(decomp.Atoms[static_cast<std::size_t>(atomOf[i])], slot);
            out.Placed.push_back(atomOf[i]);
            out.Renumbering[oldID] = atomOf[i];
            continue;
        }
        // A foreign lesson of a class the input lacks is dropped: it is not placed, not reported
        // and not renumbered.
        if (!input.FindClass(lessons[i].Atom->ClassID, cls)) continue;
        TAtomLesson lesson = *lessons[i].Atom;
        lesson.AtomID = static_cast<std::int32_t>(out.Atoms.size());
        // SequenceIndex and TotalInCycle are zeroed, since the lesson no longer belongs to any
        // load's run of hours.
        lesson.SequenceIndex = 0;
        lesson.TotalInCycle = 0;
        target.Place(lesson, slot);
        out.Foreign.push_back(ForeignLessonViolation(lesson, slot));
        out.Renumbering[oldID] = lesson.AtomID;
        out.Atoms.push_back(std::move(lesson));
    }
    // Sorted so that RecheckResult can binary_search it.
    std::sort(out.Placed.begin(), out.Placed.end());
    return out;
}

}  // namespace

// Returns false and leaves the result unchanged when the input has no loads, its loads cannot be
// decomposed, or checking raises an engine exception; the result is written only on success.
bool RecheckResult(const TScheduleInput& input, TScheduleResult& result, TAtomRenumbering* renumbering) {
    // Without any load there is no school's lesson to match: a timetable typed in
    // before the workload was is its own only record.
    if (input.AllLoads().empty()) return false;
    TAtomDecomposition decomp;
    try {
        decomp = TAtomDecomposer(&input).Decompose();
    } catch (const EAtomDecomposition&) {
        return false;  // loads that no run could take: nothing of the input to compare
    }
    // Keeps the stored result's dimensions, not those of the input's options.
    TSchedule schedule(result.Schedule().WeeksInCycle(), result.Schedule().HoursPerDay());
    TRematched rematched = Rematch(input, decomp, result, schedule);

    std::vector<std::int32_t> unplaced;
    std::vector<TViolation> hard;
    std::vector<TViolation> soft;
    double softCost = 0.0;
    try {
        // The foreign lessons are in the schedule, so that their hours count for their
        // class's day, but not in the atoms checked: their load is gone.
        const TConstraintChecker checker(&input, decomp);
        const TCostCalculator cost(&input, decomp);
        for (const TAtomLesson& atom : decomp.Atoms)
            if (!std::binary_search(rematched.Placed.begin(), rematched.Placed.end(), atom.AtomID))
                unplaced.push_back(atom.AtomID);
        hard = checker.ValidateAll(schedule, rematched.Placed);
        for (std::int32_t id : unplaced)
            hard.push_back(UnplacedAtomViolation(decomp.Atoms[static_cast<std::size_t>(id)]));
        // The foreign-lesson records are appended last, after the unplaced ones.
        hard.insert(hard.end(), rematched.Foreign.begin(), rematched.Foreign.end());
        softCost = cost.ComputeTotal(schedule);
        soft = cost.CollectSoftViolations(schedule);
    } catch (const EEngine&) {
        return false;
    }

    // Every field is replaced only after all checks have succeeded, so a failure above leaves the
    // result whole.
    result.SetStatus(hard.empty() && unplaced.empty() ? srOK : srPartial);
    result.SetSoftCost(softCost);
    result.SetSoftViolations(std::move(soft));
    result.SetHardViolations(std::move(hard));
    result.SetUnplacedAtoms(std::move(unplaced));
    result.SetAtoms(std::move(rematched.Atoms));
    result.Schedule() = std::move(schedule);
    if (renumbering != nullptr) *renumbering = std::move(rematched.Renumbering);
    return true;
}

std::vector<std::int32_t> LessonsNotInSchool(const TScheduleResult& result) {
    const std::vector<std::int32_t>& unplaced = result.UnplacedAtoms();
    std::vector<std::int32_t> ids;
    // Keeps the load-not-placed records whose atom ID is set and absent from the unplaced list,
    // such as the foreign-lesson records Rematch adds. Each ID is listed once, in record order.
    for (const TViolation& v : result.HardViolations())
        if (v.Kind == vkLoadNotPlaced && v.AtomID >= 0 &&
            std::find(unplaced.begin(), unplaced.end(), v.AtomID) == unplaced.end() &&
            std::find(ids.begin(), ids.end(), v.AtomID) == ids.end())
            ids.push_back(v.AtomID);
    return ids;
}

}  // namespace korvane
