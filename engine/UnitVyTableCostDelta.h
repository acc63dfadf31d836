#pragma once
// The soft cost kept up to date move by move: the evaluator holds the cost of a
// placed dense grid, tells the exact change of a move or a swap without touching
// anything, and applies it on request. Its total equals
// TCostCalculator::ComputeTotal of the same placements (up to rounding).
//
// A delta is the sum, term by term, of the differences of the components a change
// touches (a class day, a pair day and the pair's totals, a teacher day, an
// unavailability entry). All components but the early-hour and density ones are
// whole numbers and summed exactly; a change that leaves every component as it was
// gives a delta of exactly 0.

#include <cstdint>
#include <vector>

#include "engine/UnitVyTableRunTables.h"

namespace korvane {

// The six weighted terms, in the order of the soft cost.
struct TCostTerms {
    double Early = 0.0;
    double Consecutive = 0.0;
    double TeacherUnavail = 0.0;
    double TeacherGap = 0.0;
    double ClassMinHours = 0.0;
    double SubjectDayDensity = 0.0;

    double Total() const {
        return Early + Consecutive + TeacherUnavail + TeacherGap + ClassMinHours +
               SubjectDayDensity;
    }
};

class TCostEvaluator {
  public:
    // Borrows the tables and the grid; Reset must follow any change of the grid
    // made behind the evaluator's back. An evaluator serves one thread (its
    // evaluations share scratch space); the tables may serve many.
    TCostEvaluator(const TRunTables& tables, const TSolverWeights& weights, TDenseGrid& grid);

    void Reset();
    double Total() const { return Terms().Total(); }
    TCostTerms Terms() const;

    // The atom stands at `from`; at `to` its class cell and its teachers are free.
    double MoveDelta(std::int32_t atom, std::int32_t from, std::int32_t to) const;
    // atomA stands at slotA and atomB at slotB; once both are taken out, the class
    // cell and the teachers of each are free at the other's slot.
    double SwapDelta(std::int32_t atomA, std::int32_t slotA, std::int32_t atomB,
                     std::int32_t slotB) const;
    // Make the change in the grid and in the held cost; return its delta.
    double ApplyMove(std::int32_t atom, std::int32_t from, std::int32_t to);
    double ApplySwap(std::int32_t atomA, std::int32_t slotA, std::int32_t atomB,
                     std::int32_t slotB);

  private:
    struct TOp {
        std::int32_t Atom;
        std::int32_t Slot;
        bool Add;
    };
    struct TMaskChange {
        std::int32_t Entity;  // class, pair or teacher index
        std::int32_t Day;
        std::uint32_t Old;
        std::uint32_t New;
    };
    struct TPairChange {
        std::int32_t Pair;
        std::int64_t EarlyOffsets;
        std::int32_t Singles;
        std::int32_t Extras;
        double Density;
    };
    struct TRawDelta {
        double Early = 0.0;
        std::int64_t Consecutive = 0;
        std::int64_t TeacherUnavail = 0;
        std::int64_t TeacherGap = 0;
        std::int64_t ClassMinHours = 0;
        double SubjectDayDensity = 0.0;
    };

    TRawDelta Evaluate(const TOp* ops, int count) const;
    void CollectChanges(const TOp* ops, int count, TRawDelta& d) const;
    void SumClassDays(TRawDelta& d) const;
    void SumTeacherDays(TRawDelta& d) const;
    void SumPairs(TRawDelta& d) const;
    double Weighted(const TRawDelta& d) const;
    void Commit(const TRawDelta& d, const TOp* ops, int count);
    TPairChange& PairChangeOf(std::int32_t pair) const;

    std::int64_t ForcePairedTotals(const TRunPair& pair, std::int32_t singles,
                                   std::int32_t extras) const;
    std::int64_t ClassMinCost(const TRunClass& cls, std::uint32_t busy) const;
    bool Working(const TRunClass& cls, std::int32_t day) const {
        return FTables->IsWorkingDay(cls, day);
    }

    const TRunTables* FTables;
    TSolverWeights FWeights;
    TDenseGrid* FGrid;

    // The held cost, unweighted.
    TRawDelta FSum;
    std::vector<std::int32_t> FSingles;  // per pair: working days with one lesson
    std::vector<std::int32_t> FExtras;   // per pair: lessons beyond two on a day

    // Scratch of one evaluation: a move or a swap touches at most four class days
    // and pair days, two pairs and four teacher days per teacher of an atom.
    mutable std::vector<TMaskChange> FClassDays;
    mutable std::vector<TMaskChange> FPairDays;
    mutable std::vector<TMaskChange> FTeacherDays;
    mutable std::vector<TPairChange> FPairChanges;
};

}  // namespace korvane
