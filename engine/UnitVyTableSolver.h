#pragma once
// The constructive backtracking solver: places the lesson atoms one at a time by
// depth-first search, choosing the unplaced atom with the fewest allowed slots,
// trying its slots in an order that keeps class days compact, narrowing the
// domains of related atoms after each placement (forward checking with a trail)
// and undoing decisions chronologically when an atom has no slot left. A first
// run is deterministic; when it does not place everything, up to 30 restarts
// follow with ties of the slot order shuffled.
//
// The search works on dense per-run tables (atom, class and teacher indices,
// neighbour lists, busy-hour masks) and the yes/no placement check; nothing is
// formatted or allocated inside a step once the buffers have grown.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableConstraints.h"
#include "engine/UnitVyTableDomain.h"
#include "engine/UnitVyTableFastCheck.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableRandom.h"
#include "engine/UnitVyTableRunTables.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class ESolver : public EEngine {
  public:
    using EEngine::EEngine;
};

// The result of a run. Schedule holds exactly the placements of Placed and is
// owned by the solver that made the outcome.
struct TSolverOutcome {
    const TSchedule* Schedule = nullptr;
    std::vector<std::int32_t> Placed;
    std::vector<std::int32_t> Unplaced;
    TScheduleResultStatus Status = srInfeasible;
    std::int64_t BacktrackSteps = 0;
    std::uint32_t ElapsedMs = 0;
    std::string Reason;
};

// One decision on the search stack.
struct TDecisionFrame {
    std::int32_t AtomID = -1;
    TSlotKey Slot;                     // where the atom now sits
    std::int32_t TrailMark = 0;        // trail length before this decision's forward checking
    std::vector<TSlotKey> TriedSlots;  // the atom's slot order, fixed when it was first placed
    std::int32_t SlotIndex = 0;        // where a retry continues: one past the slot in use
};

// One domain removal made by forward checking.
struct TTrailEntry {
    std::int32_t AtomID = -1;
    TSlotKey Slot;
};

class TConstructiveSolver;

using TSolverProgressEvent = std::function<void(
    TConstructiveSolver* sender, std::int32_t placedCount, std::int32_t totalCount,
    std::int64_t backtrackSteps, std::uint32_t elapsedMs)>;

class TConstructiveSolver {
  public:
    static constexpr int kRestarts = 30;

    // Borrows all four; the domain set is narrowed and restored in place and is
    // left as the last run left it. Raises ESolver for a null input, domain set
    // or checker (tested in that order).
    TConstructiveSolver(const TScheduleInput* input, const TAtomDecomposition& decomp,
                        TDomainSet* domainSet, const TConstraintChecker* checker);
    TConstructiveSolver(const TScheduleInput* input, TAtomDecomposition&& decomp,
                        TDomainSet* domainSet, const TConstraintChecker* checker) = delete;
    TConstructiveSolver(const TConstructiveSolver&) = delete;
    TConstructiveSolver& operator=(const TConstructiveSolver&) = delete;

    // The first run, then restarts with shuffled ties while no run placed everything.
    TSolverOutcome Run();
    // One run with the current tie setting (deterministic unless restarts are under way).
    TSolverOutcome RunOnce();

    // The working grid of the current (or last) run.
    const TSchedule& Schedule() const { return *FSchedule; }

    const TSolverProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TSolverProgressEvent handler) { FOnProgress = std::move(handler); }
    std::uint32_t ProgressInterval() const { return FProgressInterval; }
    void SetProgressInterval(std::uint32_t ms) { FProgressInterval = ms; }
    const std::atomic<bool>* CancelledPtr() const { return FCancelledPtr; }
    void SetCancelledPtr(const std::atomic<bool>* flag) { FCancelledPtr = flag; }

    // The restarts seed their generator from the clock unless a seed is fixed
    // here (a seeded build does, so that its restarts repeat).
    void SetRestartSeed(std::uint64_t seed) { FFixedRestartSeed = seed; }

    // The atom's allowed slots in the order the search tries them, given the
    // current working grid and unplaced set; public so that a progress handler can
    // look at it. While restarts shuffle ties it draws from the solver's generator.
    std::vector<TSlotKey> OrderSlotsForAtom(std::int32_t atomID);

  private:
    void BuildNeighbours();
    void BuildTieBases();
    void ResetRun();
    std::int32_t FindAtom(std::int32_t atomID) const;
    std::uint32_t ElapsedMs() const;
    bool WithinTimeLimit() const;
    bool IsCancelled() const;
    void ReportProgress();

    std::int32_t AtomTieScore(std::int32_t atom, std::int32_t refClass,
                              const std::int32_t* refTeachers, std::int32_t refTeacherCount) const;
    std::int32_t SelectNextAtom() const;
    std::int32_t SlotFitScore(std::int32_t cls, std::int32_t slot) const;
    void OrderSlotsInto(std::int32_t atom, std::vector<TSlotKey>& out);
    bool Fits(std::int32_t atom, std::int32_t slot) const;
    void PlaceAtom(std::int32_t atom, std::int32_t slot);
    void UnplaceAtom(std::int32_t atom, std::int32_t slot);
    bool TryFromSlotIndex(TDecisionFrame& frame);
    void ForwardCheck(std::int32_t atom, std::int32_t slot);
    void UndoTrail(std::int32_t mark);
    bool PlaceNext();
    bool Backtrack();
    TSolverOutcome MakeOutcome(TScheduleResultStatus status, std::string reason) const;
    bool IsUnplaced(std::int32_t atom) const { return (FUnplaced[atom >> 6] >> (atom & 63)) & 1u; }
    void SetUnplaced(std::int32_t atom, bool unplaced);

    const TScheduleInput* FInput;
    const TAtomDecomposition& FDecomp;
    TDomainSet* FDomainSet;
    const TConstraintChecker* FChecker;
    std::unique_ptr<TSchedule> FSchedule;
    // A copy of the grid of the best run so far, while restarts go on.
    std::unique_ptr<TSchedule> FBestSchedule;

    // Dense tables of the run, by atom index (= atom ID).
    TRunTables FTables;
    TDenseGrid FGrid;
    TFastChecker FFast;
    std::vector<TSlotKey> FSlotKeys;            // slot index -> key
    std::vector<std::int32_t> FNeighbourStart;  // CSR: atoms sharing the class or a teacher
    std::vector<std::int32_t> FNeighbours;
    std::vector<std::int32_t> FTieBase;  // the atom-only part of the tie score
    std::vector<TAtomDomain*> FDomains;

    // Placed atoms: their slot index, -1 while unplaced (the set of placed atoms,
    // iterated by ascending ID); the unplaced ones as a bit set.
    std::vector<std::int32_t> FSlotOf;
    std::vector<std::uint64_t> FUnplaced;
    std::int32_t FPlacedCount = 0;

    // The decision stack: frames[0, FDepth) are in use; the rest keep their buffers.
    std::vector<TDecisionFrame> FFrames;
    std::int32_t FDepth = 0;
    std::vector<TTrailEntry> FTrail;
    std::vector<std::uint64_t> FSortKeys;

    std::int64_t FBacktrackSteps = 0;
    std::chrono::steady_clock::time_point FStart;
    TSolverProgressEvent FOnProgress;
    std::uint32_t FProgressInterval = 250;
    std::uint32_t FLastProgressMs = 0;
    bool FRandomizeTies = false;
    std::int32_t FCurrentRestart = 0;
    const std::atomic<bool>* FCancelledPtr = nullptr;
    TRandom FRandom;
    std::optional<std::uint64_t> FFixedRestartSeed;
};

}  // namespace korvane
