#pragma once
// The soft cost of a schedule: six weighted terms measuring how badly it meets the
// preferences, and the list of broken preferences as soft violations. Computed
// from scratch on every call; the incremental evaluator of the search lives in
// UnitVyTableCostDelta and is tested against this one.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class ECost : public EEngine {
  public:
    using EEngine::EEngine;
};

struct TCostBreakdown {
    double EarlyCost = 0.0;
    double ConsecutiveCost = 0.0;
    double TeacherUnavailCost = 0.0;
    double TeacherGapCost = 0.0;
    double ClassMinHoursCost = 0.0;
    double SubjectDayDensityCost = 0.0;
    double Total = 0.0;
    std::int32_t EarlyHits = 0;
    std::int32_t ConsecutiveHits = 0;
    std::int32_t TeacherUnavailHits = 0;
    std::int32_t TeacherGapHits = 0;
    std::int32_t ClassMinHoursHits = 0;
    std::int32_t SubjectDayDensityHits = 0;

    std::string Summary() const;
};

class TCostCalculator {
  public:
    // Borrows both; the weights are copied from the input's options now.
    TCostCalculator(const TScheduleInput* input, const TAtomDecomposition& decomp);

    const TSolverWeights& Weights() const { return FWeights; }
    void SetWeights(const TSolverWeights& weights) { FWeights = weights; }

    double ComputeTotal(const TSchedule& schedule) const;
    TCostBreakdown ComputeBreakdown(const TSchedule& schedule) const;
    std::vector<TViolation> CollectSoftViolations(const TSchedule& schedule) const;

  private:
    struct TTerm {
        double Sum = 0.0;
        std::int32_t Hits = 0;
        void Add(double value) {
            Sum += value;
            ++Hits;
        }
    };
    struct TRawTerms {
        TTerm Early, Consecutive, TeacherUnavail, TeacherGap, ClassMinHours, SubjectDayDensity;
    };

    TRawTerms ComputeRaw(const TSchedule& schedule) const;
    void AddEarly(TTerm& term, const TSchedule& schedule) const;
    void AddConsecutive(TTerm& term, const TSchedule& schedule) const;
    void AddTeacherUnavail(TTerm& term, const TSchedule& schedule) const;
    void AddTeacherGaps(TTerm& term, const TSchedule& schedule) const;
    void AddClassMinHours(TTerm& term, const TSchedule& schedule) const;
    void AddSubjectDayDensity(TTerm& term, const TSchedule& schedule) const;

    void CollectUnavailable(std::vector<TViolation>& out, const TSchedule& schedule) const;
    void CollectConsecutive(std::vector<TViolation>& out, const TSchedule& schedule) const;
    void CollectTeacherGaps(std::vector<TViolation>& out, const TSchedule& schedule) const;
    void CollectClassMinHours(std::vector<TViolation>& out, const TSchedule& schedule) const;
    void CollectDensity(std::vector<TViolation>& out, const TSchedule& schedule) const;

    const TScheduleInput* FInput;
    const TAtomDecomposition* FDecomp;
    TSolverWeights FWeights;
};

// Shared by the calculator and the incremental evaluator, so both read the same
// numbers from the input.

// The window start of a class for the early term: the start of its shift when the
// shift rule applies, else 0.
std::int32_t CostWindowStart(const TClassInfo& cls, const TSolverOptions& options);
// The largest HoursPerCycle among the loads of the pair, 0 when it has none.
std::int32_t PairTargetHours(const TScheduleInput& input, std::int32_t classID,
                             std::int32_t subjectID);

}  // namespace korvane
