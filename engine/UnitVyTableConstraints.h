#pragma once
// The hard rules of a timetable: whether one lesson atom may go into one slot of a
// partly filled schedule (with the first broken rule as the reason), and the check
// of a finished schedule as a whole. Both only read the input, the atoms and the
// schedule they are given.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class EConstraints : public EEngine {
  public:
    using EEngine::EEngine;
};

struct TPlacementCheck {
    bool Allowed = true;
    TViolationKind Kind = vkClassDayGap;
    std::string Description;

    static TPlacementCheck OK() { return TPlacementCheck{}; }
    static TPlacementCheck Reject(TViolationKind kind, std::string desc) {
        return TPlacementCheck{false, kind, std::move(desc)};
    }
};

// The hours of a day in which a class may be taught: [First, End), always inside
// [0, HoursPerDay) so that no walk over it leaves the day's cells.
struct TClassWindow {
    std::int32_t First = 0;
    std::int32_t End = 0;
};

// The class's shift hours when the shift rule applies, otherwise the whole day;
// cut to the options' day.
TClassWindow ShiftHourWindow(const TClassInfo& cls, const TSolverOptions& options);

class TConstraintChecker {
  public:
    // Borrows both: the input and the decomposition must outlive the checker.
    TConstraintChecker(const TScheduleInput* input, const TAtomDecomposition& decomp);

    TPlacementCheck CanPlace(const TSchedule& schedule, const TAtomLesson& atom,
                             const TSlotKey& slot) const;

    TPlacementCheck CheckClassDayAllowed(const TAtomLesson& atom, const TSlotKey& slot) const;
    TPlacementCheck CheckClassShiftAllowed(const TAtomLesson& atom, const TSlotKey& slot) const;
    TPlacementCheck CheckClassFree(const TSchedule& schedule, const TAtomLesson& atom,
                                   const TSlotKey& slot) const;
    TPlacementCheck CheckTeacherFree(const TSchedule& schedule, const TAtomLesson& atom,
                                     const TSlotKey& slot) const;
    TPlacementCheck CheckRoomFree(const TSchedule& schedule, const TAtomLesson& atom,
                                  const TSlotKey& slot) const;
    TPlacementCheck CheckMaxHoursPerDay(const TSchedule& schedule, const TAtomLesson& atom,
                                        const TSlotKey& slot) const;
    TPlacementCheck CheckGapAfterPlace(const TSchedule& schedule, const TAtomLesson& atom,
                                       const TSlotKey& slot) const;

    std::vector<TViolation> ValidateAll(const TSchedule& schedule,
                                        const std::vector<std::int32_t>& placedAtomIDs) const;

    TClassInfo GetClassInfo(std::int32_t classID) const;
    TClassWindow ClassHourWindow(const TClassInfo& cls) const;

  private:
    struct TDayOccupancy {
        std::int32_t FirstBusy = -1;
        std::int32_t LastBusy = -1;
        std::int32_t Count = 0;
    };

    TClassWindow WindowOn(const TClassInfo& cls, const TSchedule& schedule) const;
    // The class's busy hours of a day inside its window; alsoBusy counts as busy
    // (the hour a lesson is about to take), -1 for none.
    TDayOccupancy ClassDayOccupancy(const TSchedule& schedule, const TClassInfo& cls,
                                    std::int32_t week, TWeekDay day,
                                    std::int32_t alsoBusy = -1) const;
    bool HasUnallowedGapFrom(const TSchedule& schedule, std::int32_t classID, std::int32_t week,
                             TWeekDay day, std::int32_t fromHour, std::int32_t toHour) const;

    void AddUnplacedAtoms(std::vector<TViolation>& out,
                          const std::vector<std::int32_t>& placedAtomIDs) const;
    void AddClassDays(std::vector<TViolation>& out, const TSchedule& schedule) const;
    void AddClassDay(std::vector<TViolation>& out, const TSchedule& schedule, const TClassInfo& cls,
                     std::int32_t week, TWeekDay day) const;
    void AddSharedRooms(std::vector<TViolation>& out, const TSchedule& schedule) const;
    void AddTeacherCollisions(std::vector<TViolation>& out, const TSchedule& schedule) const;
    static void AddViolation(std::vector<TViolation>& out, TViolationKind kind, std::int32_t atomID,
                             std::int32_t classID, std::int32_t teacherID, std::int32_t subjectID,
                             std::int32_t roomID, const TSlotKey& slot, std::string description);

    const TScheduleInput* FInput;
    const TAtomDecomposition* FDecomp;
};

// For each lesson that a hard violation of the list names, the index of the first
// violation naming it: the lesson the violation carries; for a free hour or too many
// hours, every lesson of the class that day; for a shared teacher or room, every
// lesson in the slot that the teacher teaches or that is held in the room. A day
// without lessons, a lesson without a cell and a run-level failure name no lesson that
// has one. Atoms gives the lessons' teachers and rooms (the first of each ID counts).
std::map<std::int32_t, std::size_t> LessonsNamedByViolations(
    const std::vector<TViolation>& violations, const TSchedule& schedule,
    const std::vector<TAtomLesson>& atoms);

// The lessons each violation of the list names on its own, as LessonsNamedByViolations
// names them for a list of that one violation, in ascending number; the lookups of
// the schedule and atoms are built once for the whole list.
std::vector<std::vector<std::int32_t>> LessonsNamedByEachViolation(
    const std::vector<TViolation>& violations, const TSchedule& schedule,
    const std::vector<TAtomLesson>& atoms);

}  // namespace korvane
