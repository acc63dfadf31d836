#pragma once
// Simulated annealing of the soft cost: repeatedly moves one placed atom to
// another slot of its domain or swaps the slots of two placed atoms, keeps every
// hard rule, and accepts the neighbour by the Metropolis rule under a temperature
// that falls geometrically. The best schedule met is kept.
//
// The loop runs on dense per-run tables: the yes/no placement check and the
// class-day rule over busy-hour masks, and the incremental cost evaluator, which
// prices a neighbour without touching the state. Nothing is formatted or
// allocated inside the loop.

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
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableCostDelta.h"
#include "engine/UnitVyTableDomain.h"
#include "engine/UnitVyTableFastCheck.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableRandom.h"
#include "engine/UnitVyTableRunTables.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class EAnnealer : public EEngine {
  public:
    using EEngine::EEngine;
};

struct TAnnealerStats {
    std::int32_t Iterations = 0;
    std::int32_t AcceptedTotal = 0;
    std::int32_t AcceptedImproving = 0;
    std::int32_t AcceptedWorsening = 0;
    std::int32_t Rejected = 0;
    std::int32_t InvalidMoves = 0;
    double InitialCost = 0.0;
    double FinalCost = 0.0;
    double BestCost = 0.0;
    std::uint32_t ElapsedMs = 0;

    std::string Summary() const;
};

class TAnnealer;

using TAnnealerProgressEvent = std::function<void(
    TAnnealer* sender, std::int32_t iteration, std::int32_t maxIter, double temperature,
    double currentCost, double bestCost, std::uint32_t elapsedMs)>;

class TAnnealer {
  public:
    // Borrows all five. Raises EAnnealer for a null input, domain set, checker or
    // cost calculator (tested in that order). A non-zero RandomSeed of the input's
    // options seeds the generator; 0 seeds it from the clock.
    TAnnealer(const TScheduleInput* input, const TAtomDecomposition& decomp,
              const TDomainSet* domainSet, const TConstraintChecker* checker,
              const TCostCalculator* cost);
    TAnnealer(const TScheduleInput* input, TAtomDecomposition&& decomp, const TDomainSet* domainSet,
              const TConstraintChecker* checker, const TCostCalculator* cost) = delete;
    TAnnealer(const TAnnealer&) = delete;
    TAnnealer& operator=(const TAnnealer&) = delete;

    // Anneals the placements of the listed atoms as the initial schedule holds
    // them; the initial schedule is only read. The domains are read now, as the
    // solver before has left them.
    TAnnealerStats Run(const TSchedule& initialSchedule,
                       const std::vector<std::int32_t>& placedAtoms);

    const TSchedule& BestSchedule() const { return *FBest; }
    double BestCost() const { return FBestCost; }
    const TAnnealerStats& Stats() const { return FStats; }

    const TAnnealerProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TAnnealerProgressEvent handler) { FOnProgress = std::move(handler); }
    std::uint32_t ProgressInterval() const { return FProgressInterval; }
    void SetProgressInterval(std::uint32_t ms) { FProgressInterval = ms; }
    const std::atomic<bool>* CancelledPtr() const { return FCancelledPtr; }
    void SetCancelledPtr(const std::atomic<bool>* flag) { FCancelledPtr = flag; }

    // Test hooks. OnAccepted sees every accepted neighbour in order: a move has
    // AtomB -1. SetDrawEverySlot(true) makes a move pick draw each of its random
    // slots even for an atom whose class has no free slot in its domain (the
    // plain pick whose law the quick pick must keep). SampleMovePicks readies a
    // run from the schedule as Run does and makes that many move picks on it
    // without moving anything; a failed pick has Atom -1.
    struct TAcceptedStep {
        std::int32_t Iteration = 0;
        std::int32_t AtomA = -1;
        std::int32_t FromA = -1;
        std::int32_t AtomB = -1;
        std::int32_t FromB = -1;
        double Delta = 0.0;
        bool operator==(const TAcceptedStep&) const = default;
    };
    void SetOnAccepted(std::function<void(const TAcceptedStep&)> handler) {
        FOnAccepted = std::move(handler);
    }
    void SetDrawEverySlot(bool on) { FDrawEverySlot = on; }
    struct TMovePick {
        std::int32_t Atom = -1;
        TSlotKey To;
    };
    std::vector<TMovePick> SampleMovePicks(const TSchedule& initialSchedule,
                                           const std::vector<std::int32_t>& placedAtoms,
                                           std::int32_t picks);

    // Replaces the clock seed of an input without RandomSeed (a build seeded by
    // other means derives the annealer's stream from its own seed).
    void SetSeed(std::uint64_t seed) { FRandom.Seed(seed); }

  private:
    struct TMove {
        std::int32_t Atom = -1;
        std::int32_t From = -1;
        std::int32_t To = -1;
    };
    struct TSwap {
        std::int32_t AtomA = -1;
        std::int32_t SlotA = -1;
        std::int32_t AtomB = -1;
        std::int32_t SlotB = -1;
    };
    class TBestGuard;

    std::int32_t FindAtom(std::int32_t atomID) const;
    void Prepare(const TSchedule& initialSchedule, const std::vector<std::int32_t>& placedAtoms);
    void LoadPlacements(const TSchedule& initialSchedule,
                        const std::vector<std::int32_t>& placedAtoms);
    void CopyDomains();
    void SaveBest();
    void StoreBest();
    bool DomainAllows(std::int32_t atom, std::int32_t slot) const {
        return (FDomainBits[static_cast<std::size_t>(atom) * FDomainWords + (slot >> 6)] >>
                (slot & 63)) &
               1u;
    }
    bool HasFreeTarget(std::int32_t atom, std::int32_t cls) const;
    void RefreshFree(std::int32_t atom, std::int32_t slot);
    void RefreshAllFree();
    bool PickMove(TMove& move);
    bool PickSwap(TSwap& swap);
    bool ClassDayValid(std::int32_t cls, std::int32_t day) const;
    bool IsMoveValid(const TMove& move);
    bool IsSwapValid(const TSwap& swap);
    bool Accept(double delta, double temperature);
    bool IsCancelled() const;
    std::uint32_t ElapsedMs() const;
    bool WithinTimeLimit(std::uint32_t now) const;
    void ReportProgress(std::int32_t iteration, double temperature, std::uint32_t now);

    const TScheduleInput* FInput;
    const TAtomDecomposition& FDecomp;
    const TDomainSet* FDomainSet;
    const TConstraintChecker* FChecker;
    const TCostCalculator* FCost;
    std::unique_ptr<TSchedule> FCurrent;
    double FCurrentCost = 0.0;
    std::unique_ptr<TSchedule> FBest;
    double FBestCost = 0.0;

    // Dense state of the run, by atom index (= atom ID).
    TRunTables FTables;
    TDenseGrid FGrid;
    TFastChecker FFast;
    std::optional<TCostEvaluator> FEval;
    std::vector<TSlotKey> FSlotKeys;
    // The placed atoms in ascending ID order, and each atom's slot (-1: not placed).
    std::vector<std::int32_t> FPlaced;
    std::vector<std::int32_t> FSlotOf;
    std::vector<std::int32_t> FBestSlotOf;
    // The domains as read at the start of the run: allowed slot lists and bit sets.
    std::vector<std::int32_t> FDomainStart;
    std::vector<std::int16_t> FDomainSlots;
    std::vector<std::uint64_t> FDomainBits;
    std::size_t FDomainWords = 1;
    // Per class, in the layout of the domain bits: the slots whose class cell is free.
    std::vector<std::uint64_t> FClassFree;

    std::chrono::steady_clock::time_point FStart;
    TAnnealerStats FStats;
    TAnnealerProgressEvent FOnProgress;
    std::uint32_t FProgressInterval = 250;
    std::uint32_t FLastProgressMs = 0;
    const std::atomic<bool>* FCancelledPtr = nullptr;
    TRandom FRandom;
    std::function<void(const TAcceptedStep&)> FOnAccepted;
    bool FDrawEverySlot = false;
};

}  // namespace korvane
