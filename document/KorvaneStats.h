#pragma once
// How well the current timetable serves each class and each teacher, and a few totals
// of the whole timetable, for the statistics panel and the dashboard. Only reads the
// input and the result's schedule.

#include <QString>
#include <cstdint>
#include <vector>

#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class TKorvane_Project;

// One byte; assigned against the required (or target) hours.
enum TCoverageStatus : std::uint8_t { csUnderfilled = 0, csExact, csOverfilled, csUnknown };

struct TKorvane_ClassStats {
    std::int32_t ClassID = -1;
    QString ClassName;
    std::int32_t AssignedHours = 0;
    std::int32_t RequiredHours = 0;
    std::int32_t GapCount = 0;
    std::int32_t ActiveDays = 0;
    std::int32_t TotalDays = 0;
    TCoverageStatus Coverage = csUnknown;
};

struct TKorvane_TeacherStats {
    std::int32_t TeacherID = -1;
    QString TeacherName;
    std::int32_t AssignedHours = 0;
    std::int32_t TargetHours = 0;
    std::int32_t GapCount = 0;
    std::int32_t ActiveDays = 0;
    TCoverageStatus Coverage = csUnknown;
};

struct TKorvane_OverallStats {
    std::int32_t HardViolations = 0;
    std::int32_t SoftViolations = 0;
    std::int32_t LockedAtoms = 0;
    std::int32_t TotalAtoms = 0;
    std::int32_t PlacedAtoms = 0;
};

// The counts of one schedule row over the schedule's whole cycle.
struct TDayBusyCounts {
    std::int32_t Busy = 0;        // busy cells
    std::int32_t Gaps = 0;        // free hours between a day's first and last lesson
    std::int32_t ActiveDays = 0;  // days with at least one lesson
};

// Counts only the days in days, of every week of the cycle. Cells past the end of a
// short row count as free.
TDayBusyCounts DayBusyStats(const TSchedule& schedule, const TSchedule::Row& row, TWeekDays days);

// csUnknown when required <= 0.
TCoverageStatus CoverageFor(std::int32_t assigned, std::int32_t required);

// The hours a class needs per cycle: its loads' hours, where the loads of a split
// (class, subject) pair are taught at the same time and count once, as the pair's
// lesson atoms do.
std::int32_t RequiredClassHours(const TScheduleInput& input, std::int32_t classID);

// The figures of the project's timetable: one entry per class (teacher) in the
// input's order, empty for a nil project or one without a result; the overall
// figures are all zero for a nil project and count the locks also without a result.
std::vector<TKorvane_ClassStats> ComputeClassStats(const TKorvane_Project* project);
std::vector<TKorvane_TeacherStats> ComputeTeacherStats(const TKorvane_Project* project);
TKorvane_OverallStats ComputeOverallStats(const TKorvane_Project* project);

// The same over an input and a result (which may be nil).
std::vector<TKorvane_ClassStats> ComputeClassStats(const TScheduleInput& input,
                                                   const TScheduleResult* result);
std::vector<TKorvane_TeacherStats> ComputeTeacherStats(const TScheduleInput& input,
                                                       const TScheduleResult* result);
// lockedAtoms is counted also without a result; everything else stays 0 then.
TKorvane_OverallStats ComputeOverallStats(const TScheduleInput& input,
                                          const TScheduleResult* result, std::int32_t lockedAtoms);

}  // namespace korvane
