/*
 * Drives TScheduleBuilder::Build end to end on generated and hand-built schools. It checks the
 * phase events the builder reports, along with the result's status, violations and statistics.
 * TPhaseLog hooks the builder's phase callback and records each (phase, kind, info) event in
 * firing order, so tests can compare the exact sequence of events, and their info texts, against
 * figures taken from the result. GeneratedSchool and OneTeacherForTwoFullClasses build the inputs.
 * The tests cover the automatic solver choice by atom count, forced choices, repeatability per
 * seed, cost recomputation, cancellation points, exceptions and invalid input. Each failed run is
 * checked for the violations it leaves behind.
 */
#include "engine/UnitVyTableBuilder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableFormat.h"
#include "engine/UnitVyTableValidation.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace korvane {
namespace {

// One phase event as the callback reported it; the callback's uint32 argument is not kept.
struct TPhaseRecord {
    TBuildPhase Phase;
    TPhaseEventKind Kind;
    std::string Info;
};

// Records every phase event of a builder.
struct TPhaseLog {
    // Appended in the order the builder fires events, so index order is firing order.
    std::vector<TPhaseRecord> Events;

    void Attach(TScheduleBuilder& b) {
        // Captures this, so the log must stay alive for as long as Build may fire events.
        b.SetOnPhase([this](TScheduleBuilder*, TBuildPhase p, TPhaseEventKind k, std::uint32_t,
                            const std::string& info) { Events.push_back({p, k, info}); });
    }
    // Drops the info texts so that a test can compare the order of phases against one Seq literal.
    std::vector<std::pair<TBuildPhase, TPhaseEventKind>> Sequence() const {
        std::vector<std::pair<TBuildPhase, TPhaseEventKind>> out;
        for (const auto& e : Events) out.emplace_back(e.Phase, e.Kind);
        return out;
    }
    std::string InfoOf(TBuildPhase p, TPhaseEventKind k) const {
        for (const auto& e : Events)
            if (e.Phase == p && e.Kind == k) return e.Info;
        return "<none>";
    }
};

// Generator seed 11 gives the same school for the same sizes. Solver seed 5 with a fixed 3000
// annealing iterations makes runs repeatable and lets a test expect exactly 3000 iterations.
TScheduleInput GeneratedSchool(std::int32_t classes, std::int32_t hours) {
    TSchoolGeneratorOptions o;
    o.Classes = classes;
    o.Hours = hours;
    o.Seed = 11;
    TScheduleInput input;
    GenerateSchool(o, input);
    TSolverOptions& opts = input.MutableOptions();
    opts.RandomSeed = 5;
    opts.AnnealingIterations = 3000;
    opts.TimeLimitMs = 20000;
    return input;
}

// Two classes that each need every slot of a one-hour day, taught by one teacher.
TScheduleInput OneTeacherForTwoFullClasses() {
    TScheduleInput input;
    TSolverOptions& o = input.MutableOptions();
    // With one hour a day, both classes want the same single slot of each day from the same
    // teacher, so not every lesson can be placed. The backtracking step limit keeps the failing
    // search short.
    o.HoursPerDay = 1;
    o.ShiftHours = {1, 0, 0};
    o.MaxBacktrackSteps = 200;
    o.TimeLimitMs = 2000;
    const std::int32_t subject = input.AddSubject("Riyaziyyat");
    const std::int32_t teacher = input.AddTeacher("Müəllim");
    for (const char* name : {"5a", "5b"}) {
        const std::int32_t cls = input.AddClass(name, DefaultWorkingDays(), 1, 1);
        input.AddLoad(teacher, subject, cls, 5);
    }
    return input;
}

using Seq = std::vector<std::pair<TBuildPhase, TPhaseEventKind>>;

TEST(ScheduleBuilder, BacktrackingBranchFiresEveryPhaseWithItsText) {
    const TScheduleInput input = GeneratedSchool(2, 4);
    // Decomposes separately only to learn the atom count that the info texts must mention. Staying
    // under 100 atoms keeps the automatic choice on backtracking, the branch this test expects.
    const std::int32_t atoms = TAtomDecomposer(&input).Decompose().AtomCount();
    ASSERT_LT(atoms, 100);
    TScheduleBuilder builder;
    TPhaseLog log;
    log.Attach(builder);
    const auto result = builder.Build(&input);

    // Six phases, each started and then finished, in this order. bpMinConflicts never appears on
    // this branch.
    EXPECT_EQ(log.Sequence(), (Seq{{bpValidate, pekStarted},   {bpValidate, pekFinished},
                                   {bpDecompose, pekStarted},  {bpDecompose, pekFinished},
                                   {bpBuildDomain, pekStarted}, {bpBuildDomain, pekFinished},
                                   {bpConstruct, pekStarted},  {bpConstruct, pekFinished},
                                   {bpAnneal, pekStarted},     {bpAnneal, pekFinished},
                                   {bpFinalize, pekStarted},   {bpFinalize, pekFinished}}));
    const std::string n = std::to_string(atoms);
    EXPECT_EQ(log.InfoOf(bpValidate, pekStarted), "");
    EXPECT_EQ(log.InfoOf(bpValidate, pekFinished), "0 errors, 0 warnings");
    EXPECT_EQ(log.InfoOf(bpDecompose, pekFinished), n + " atoms");
    EXPECT_EQ(log.InfoOf(bpBuildDomain, pekFinished), "domains for " + n + " atoms");
    EXPECT_EQ(log.InfoOf(bpConstruct, pekStarted), n + " atoms");
    // The expected text takes the backtrack count from the result's own stats, so only the format
    // is pinned, not the count.
    EXPECT_EQ(log.InfoOf(bpConstruct, pekFinished),
              Format("Cədvəl tam quruldu., %d/%d atoms, %lld backtracks", atoms, atoms,
                     static_cast<long long>(result->Stats().BacktrackSteps)));
    EXPECT_EQ(log.InfoOf(bpAnneal, pekStarted),
              Format("after Backtracking, initial cost = %.2f", result->Stats().InitialSoftCost));
    EXPECT_EQ(log.InfoOf(bpFinalize, pekFinished),
              Format("hard violations: 0, soft violations: %zu", result->SoftViolations().size()));

    EXPECT_EQ(result->Status(), srOK);
    EXPECT_TRUE(result->HardViolations().empty());
    EXPECT_EQ(static_cast<std::int32_t>(result->Atoms().size()), atoms);
    // Annealing must not raise the cost, and SoftCost reports the final figure.
    EXPECT_LE(result->Stats().FinalSoftCost, result->Stats().InitialSoftCost);
    EXPECT_DOUBLE_EQ(result->SoftCost(), result->Stats().FinalSoftCost);
    EXPECT_EQ(result->Stats().AnnealingIterations, 3000);
}

TEST(ScheduleBuilder, MinConflictsBranchPlacesEverythingAndNamesItsAttempts) {
    // Six classes of six hours give at least 100 atoms, so the builder takes the min-conflicts
    // branch without being forced.
    const TScheduleInput input = GeneratedSchool(6, 6);
    const std::int32_t atoms = TAtomDecomposer(&input).Decompose().AtomCount();
    ASSERT_GE(atoms, 100);
    TScheduleBuilder builder;
    builder.SetAttemptSeed(42);
    TPhaseLog log;
    log.Attach(builder);
    int solverProgress = 0;
    // Counts solver progress callbacks; the min-conflicts branch is expected to fire none.
    builder.SetOnSolverProgress([&](auto...) { ++solverProgress; });
    const auto result = builder.Build(&input);

    const std::string attempts = std::to_string(TScheduleBuilder::AttemptCount());
    EXPECT_EQ(log.InfoOf(bpMinConflicts, pekStarted),
              std::to_string(atoms) + " atoms (auto threshold=100, " + attempts + " parallel attempts)");
    // rfind(prefix, 0) == 0 means the text starts with the prefix; the rest of the text varies
    // from run to run.
    EXPECT_EQ(log.InfoOf(bpMinConflicts, pekFinished).rfind("0 conflicts, " + attempts + " parallel attempts, ", 0),
              0u);
    // The constructive phase never starts on this branch.
    EXPECT_EQ(log.InfoOf(bpConstruct, pekStarted), "<none>");
    EXPECT_EQ(log.InfoOf(bpAnneal, pekStarted).rfind("after Min-Conflicts (paralel), initial cost = ", 0), 0u);
    EXPECT_EQ(solverProgress, 0);
    EXPECT_EQ(result->Status(), srOK);
    EXPECT_TRUE(result->UnplacedAtoms().empty());
    EXPECT_TRUE(result->HardViolations().empty());
    EXPECT_EQ(result->Stats().BacktrackSteps, 0);
}

// The result's engine JSON without the stopwatch readings.
nlohmann::ordered_json TimelessResultJson(const TScheduleResult& result, const TScheduleInput& input) {
    // Drops the three stats fields that come from the clock, since they differ between otherwise
    // identical runs.
    auto json = nlohmann::ordered_json::parse(ResultToJson(result, input, result.Atoms()));
    for (const char* key : {"totalElapsedMs", "constructPhaseMs", "optimizePhaseMs"}) json["stats"].erase(key);
    return json;
}

// The input's seed alone, no test hook: the parallel attempts, their tie and the
// annealer all follow it, whatever the threads' timing.
TEST(ScheduleBuilder, OneSeedRepeatsTheWholeRun) {
    // With fewer than two attempts, the test would not reach the case where attempts must be
    // chosen between.
    ASSERT_GE(TScheduleBuilder::AttemptCount(), 2);
    for (const std::int32_t seed : {5, 77}) {
        TScheduleInput input = GeneratedSchool(6, 6);
        input.MutableOptions().RandomSeed = seed;
        input.MutableOptions().TimeLimitMs = 0;
        std::vector<nlohmann::ordered_json> results;
        // Two separate builders on the same input must produce identical JSON once the timing
        // fields are removed.
        for (int run = 0; run < 2; ++run) {
            TScheduleBuilder builder;
            const auto result = builder.Build(&input);
            ASSERT_EQ(result->Status(), srOK) << seed;
            ASSERT_GT(result->Stats().AnnealingIterations, 0);
            results.push_back(TimelessResultJson(*result, input));
        }
        EXPECT_EQ(results[0], results[1]) << seed;
    }
}

// Weights that no binary fraction holds make the annealer's running sum of
// deltas drift; the result carries the cost of its own timetable.
TEST(ScheduleBuilder, SoftCostIsTheCostOfTheResultsTimetable) {
    for (const TSolverChoice choice : {scBacktracking, scMinConflicts}) {
        TScheduleInput input = GeneratedSchool(6, 6);
        // Values such as 0.1 have no exact binary form. Over 20000 iterations, a running sum of
        // deltas would therefore drift away from a freshly computed total.
        input.MutableOptions().Weights = TSolverWeights{0.1, 0.3, 0.7, 0.2, 1.1, 0.9};
        input.MutableOptions().AnnealingIterations = 20000;
        TScheduleBuilder builder;
        builder.SetSolverChoice(choice);
        const auto result = builder.Build(&input);
        ASSERT_TRUE(result->Status() == srOK || result->Status() == srPartial) << choice;
        ASSERT_GT(result->Stats().AnnealingIterations, 0);
        const TAtomDecomposition decomp = TAtomDecomposer(&input).Decompose();
        // Recomputes the total from scratch on the returned schedule. Exact equality, rather than
        // DOUBLE_EQ, requires the builder to report this recomputed value and not its running sum.
        const double cost = TCostCalculator(&input, decomp).ComputeTotal(result->Schedule());
        EXPECT_EQ(result->SoftCost(), cost) << choice;
        EXPECT_EQ(result->Stats().FinalSoftCost, cost) << choice;
    }
}

TEST(ScheduleBuilder, ForcedChoiceOverridesTheThreshold) {
    const TScheduleInput input = GeneratedSchool(2, 4);
    TScheduleBuilder builder;
    // Forces min-conflicts on a school below the 100-atom threshold and turns annealing off.
    builder.SetSolverChoice(scMinConflicts);
    builder.SetSkipAnnealing(true);
    builder.SetAttemptSeed(1);
    TPhaseLog log;
    log.Attach(builder);
    const auto result = builder.Build(&input);
    EXPECT_NE(log.InfoOf(bpMinConflicts, pekStarted), "<none>");
    EXPECT_EQ(log.InfoOf(bpAnneal, pekStarted), "<none>");
    EXPECT_EQ(result->Stats().OptimizePhaseMs, 0u);
    EXPECT_EQ(result->Stats().AnnealingIterations, 0);
    // Without annealing, the final cost is the cost left by construction.
    EXPECT_DOUBLE_EQ(result->Stats().FinalSoftCost, result->Stats().InitialSoftCost);
}

TEST(ScheduleBuilder, InvalidInputGivesOneViolationPerErrorAndOnlyTheValidateEvents) {
    TScheduleInput input = GeneratedSchool(2, 4);
    // IDs 999 and 998 are absent from the generated school, which guarantees at least two
    // validation errors.
    input.AddLoad(999, 1, 1, 2);   // unknown teacher
    input.AddLoad(1, 1, 998, 2);   // unknown class
    const TValidationResult v = input.Validate();
    ASSERT_GE(v.ErrorCount(), 2);
    TScheduleBuilder builder;
    TPhaseLog log;
    log.Attach(builder);
    const auto result = builder.Build(&input);

    // Validation errors stop the run right after the validate phase; no later phase fires.
    EXPECT_EQ(log.Sequence(), (Seq{{bpValidate, pekStarted}, {bpValidate, pekFinished}}));
    EXPECT_EQ(log.InfoOf(bpValidate, pekFinished),
              Format("%d errors, %d warnings", v.ErrorCount(), v.WarningCount()));
    EXPECT_EQ(result->Status(), srInfeasible);
    std::vector<std::string> expected;
    // Each error becomes one hard violation with the text "[code] description", in the validator's
    // order. Warnings add no violation.
    for (const auto& issue : v.Issues)
        if (issue.Severity == vsError) expected.push_back("[" + issue.Code + "] " + issue.Description);
    std::vector<std::string> got;
    for (const auto& h : result->HardViolations()) {
        got.push_back(h.Description);
        EXPECT_EQ(h.Kind, vkLoadNotPlaced);
        EXPECT_EQ(h.AtomID, -1);
        EXPECT_EQ(h.ClassID, -1);
        EXPECT_EQ(h.RoomID, 0);
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(result->Atoms().empty());
    EXPECT_EQ(result->Stats().AnnealingIterations, 0);
}

TEST(ScheduleBuilder, NullInputRaisesBeforeAnyEvent) {
    TScheduleBuilder builder;
    TPhaseLog log;
    log.Attach(builder);
    try {
        // The null check runs before the first phase event, so the log stays empty.
        builder.Build(nullptr);
        FAIL() << "no exception";
    } catch (const EBuilder& e) {
        EXPECT_STREQ(e.what(), "Build: Input nil ola bilməz.");
    }
    EXPECT_TRUE(log.Events.empty());
}

// Checks the shape shared by every failed run: infeasible, exactly one hard violation and no
// atoms. It returns that violation's text, or an empty string when the list is empty, so the
// caller never reads an element that is not there.
std::string OnlyViolationOf(const TScheduleResult& r) {
    EXPECT_EQ(r.Status(), srInfeasible);
    EXPECT_EQ(r.HardViolations().size(), 1u);
    EXPECT_TRUE(r.Atoms().empty());
    return r.HardViolations().empty() ? "" : r.HardViolations().front().Description;
}

TEST(ScheduleBuilder, ExceptionsInsideARunBecomeOneViolation) {
    const TScheduleInput input = GeneratedSchool(2, 4);
    TScheduleBuilder builder;
    // A throwing phase handler shows that exceptions raised from callbacks are caught as well.
    // They are reported with the "Build exception: " prefix.
    builder.SetOnPhase([](TScheduleBuilder*, TBuildPhase p, TPhaseEventKind, std::uint32_t, const std::string&) {
        if (p == bpBuildDomain) throw std::runtime_error("handler failed");
    });
    EXPECT_EQ(OnlyViolationOf(*builder.Build(&input)), "Build exception: handler failed");

    // Two loads of one pair without a split pass validation but not decomposition.
    TScheduleInput twoLoads = GeneratedSchool(2, 4);
    const TLoad first = twoLoads.AllLoads().front();
    // Repeats the first load's teacher, subject, class and hours without declaring a split.
    twoLoads.AddLoad(first.TeacherID, first.SubjectID, first.ClassID, first.HoursPerCycle);
    TScheduleBuilder second;
    const std::string text = OnlyViolationOf(*second.Build(&twoLoads));
    EXPECT_EQ(text.rfind("Build exception: <", 0), 0u) << text;
    EXPECT_NE(text.find("ancaq 2 müəllim yükü mövcuddur."), std::string::npos) << text;
}

// The readers bound the weights of a file; a caller can still set any.
TEST(ScheduleBuilder, ASoftCostBeyondTheFiniteNumbersFailsTheRun) {
    TScheduleInput input = GeneratedSchool(2, 4);
    TSolverWeights& w = input.MutableOptions().Weights;
    // Every weight at the largest double makes the summed cost overflow. Both solver branches must
    // end with the same single violation.
    for (double* weight : {&w.EarlyPreference, &w.ConsecutiveViolation, &w.TeacherUnavailable, &w.TeacherGap,
                           &w.ClassMinHours, &w.SubjectDayDensity})
        *weight = std::numeric_limits<double>::max();
    for (const TSolverChoice choice : {scBacktracking, scMinConflicts}) {
        TScheduleBuilder builder;
        builder.SetSolverChoice(choice);
        EXPECT_EQ(OnlyViolationOf(*builder.Build(&input)),
                  "Build exception: Soft cost sonlu ədəd deyil: çəkilər həddən artıq böyükdür.");
    }
}

TEST(ScheduleBuilder, OutOfRangeOptionsStillGiveAResult) {
    TScheduleInput input = GeneratedSchool(2, 4);
    // Forty hours a day is out of range. The run ends infeasible, yet a schedule still comes back
    // with its day capped at 24 hours.
    input.MutableOptions().HoursPerDay = 40;
    TScheduleBuilder builder;
    const auto result = builder.Build(&input);
    EXPECT_EQ(result->Status(), srInfeasible);
    EXPECT_EQ(result->Schedule().HoursPerDay(), 24);
}

// Cancels the run when the given phase event fires.
void CancelAt(TScheduleBuilder& b, TPhaseLog& log, TBuildPhase phase, TPhaseEventKind kind) {
    // Logs each event, then calls Cancel from inside the handler once the chosen event fires.
    // Build stops at its next cancellation check.
    b.SetOnPhase([&log, phase, kind](TScheduleBuilder* sender, TBuildPhase p, TPhaseEventKind k, std::uint32_t,
                                     const std::string& info) {
        log.Events.push_back({p, k, info});
        if (p == phase && k == kind) sender->Cancel();
    });
}

TEST(ScheduleBuilder, CancelBeforeBuildFiresNoEvent) {
    const TScheduleInput input = GeneratedSchool(2, 4);
    TScheduleBuilder builder;
    TPhaseLog log;
    log.Attach(builder);
    // A Cancel issued before Build stays in force: the run ends before any phase fires, and
    // Cancelled still reports true afterwards.
    builder.Cancel();
    EXPECT_EQ(OnlyViolationOf(*builder.Build(&input)), "Cancelled by user.");
    EXPECT_TRUE(log.Events.empty());
    EXPECT_TRUE(builder.Cancelled());
}

TEST(ScheduleBuilder, CancelEndsTheRunAtItsNextCheck) {
    struct TCase {
        TBuildPhase Phase;
        TPhaseEventKind Kind;
        std::int32_t Classes;
        TPhaseRecord Last;  // the last event that fired
    };
    // Each case gives the point at which to cancel and the event expected last, which proves that
    // no later event fired.
    const TCase cases[] = {
        // The constructive solver stops; its finished event never fires.
        {bpConstruct, pekStarted, 2, {bpConstruct, pekStarted, ""}},
        // The attempts run to their end; the finished event then aborts.
        {bpMinConflicts, pekStarted, 6, {bpMinConflicts, pekStarted, ""}},
        // A finished timetable is discarded.
        {bpFinalize, pekStarted, 2, {bpFinalize, pekStarted, ""}},
    };
    for (const TCase& c : cases) {
        // Two classes of four hours stay under the atom threshold (backtracking); six classes of
        // six hours go over it (min-conflicts).
        const TScheduleInput input = GeneratedSchool(c.Classes, c.Classes == 2 ? 4 : 6);
        TScheduleBuilder builder;
        builder.SetAttemptSeed(3);
        TPhaseLog log;
        CancelAt(builder, log, c.Phase, c.Kind);
        EXPECT_EQ(OnlyViolationOf(*builder.Build(&input)), "Cancelled by user.") << c.Phase;
        ASSERT_FALSE(log.Events.empty());
        EXPECT_EQ(log.Events.back().Phase, c.Last.Phase);
        EXPECT_EQ(log.Events.back().Kind, c.Last.Kind);
    }
}

TEST(ScheduleBuilder, UnplacedAtomsAreListedTwiceAndInAtomOrder) {
    const TScheduleInput input = OneTeacherForTwoFullClasses();
    TScheduleBuilder builder;
    // Forced backtracking under the 200-step limit ends partial rather than failing the whole run.
    builder.SetSolverChoice(scBacktracking);
    const auto result = builder.Build(&input);

    EXPECT_EQ(result->Status(), srPartial);
    // Two loads of five hours give 10 atoms, whether placed or not.
    EXPECT_EQ(result->Atoms().size(), 10u);
    const std::vector<std::int32_t>& unplaced = result->UnplacedAtoms();
    ASSERT_FALSE(unplaced.empty());
    EXPECT_TRUE(std::is_sorted(unplaced.begin(), unplaced.end()));
    for (std::int32_t id : unplaced) {
        const std::string text = Format("Atom #%d yerləşdirilməyib.", id);
        std::vector<const TViolation*> hits;
        for (const auto& h : result->HardViolations())
            if (h.Description == text) hits.push_back(&h);
        // Each unplaced atom appears in exactly two violations with this text. The first has
        // teacher and room -1; the second has teacher 1 and room 0.
        ASSERT_EQ(hits.size(), 2u) << text;
        EXPECT_EQ(hits[0]->TeacherID, -1);
        EXPECT_EQ(hits[0]->RoomID, -1);
        EXPECT_EQ(hits[1]->TeacherID, 1);
        EXPECT_EQ(hits[1]->RoomID, 0);
    }
    // Placed atoms sit in the result's schedule, unplaced ones nowhere.
    std::int32_t placedCells = 0;
    for (std::int32_t cls : result->Schedule().RegisteredClasses())
        for (std::int32_t cell : result->Schedule().ClassRow(cls)) placedCells += cell >= 0;
    EXPECT_EQ(placedCells, 10 - static_cast<std::int32_t>(unplaced.size()));
}

}  // namespace
}  // namespace korvane
