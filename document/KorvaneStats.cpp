/*
 * Computes per-class and per-teacher load figures and whole-timetable totals from a schedule
 * result, reading only. DayBusyStats splits a schedule row into days of HoursPerDay cells for each
 * week of the cycle, and AddDay counts each selected day's busy cells, whether it has any lesson,
 * and the free cells between its first and last lesson. Class figures compare the assigned hours
 * with RequiredClassHours, and teacher figures compare them with the target hours, both through
 * CoverageFor. The project overloads only unwrap the project and forward to the input/result
 * overloads.
 */
#include "document/KorvaneStats.h"

#include <algorithm>
#include <map>

#include "document/KorvaneClasses.h"

namespace korvane {

namespace {

// A cell is busy when it holds an ID other than -1; a negative position or one past the row's end
// counts as free instead of being read.
bool IsBusy(const TSchedule::Row& row, std::int32_t pos) {
    return pos >= 0 && pos < static_cast<std::int32_t>(row.size()) && row[pos] != -1;
}

// Adds the counts of the hours first .. first + hours - 1 of one day.
void AddDay(const TSchedule::Row& row, std::int32_t first, std::int32_t hours,
            TDayBusyCounts& counts) {
    std::int32_t busy = 0;
    std::int32_t firstBusy = -1;
    std::int32_t lastBusy = -1;
    for (std::int32_t pos = first; pos < first + hours; ++pos) {
        if (!IsBusy(row, pos)) continue;
        if (firstBusy < 0) firstBusy = pos;
        lastBusy = pos;
        ++busy;
    }
    counts.Busy += busy;
    if (busy > 0) ++counts.ActiveDays;
    // Gaps are the free hours inside the busy span. Busy hours 1, 2 and 5 give firstBusy 1,
    // lastBusy 5 and busy 3, so 5 - 1 + 1 - 3 = 2 gaps (hours 3 and 4). A day with one lesson or
    // none adds no gap.
    if (busy > 1) counts.Gaps += lastBusy - firstBusy + 1 - busy;
}

// Counts every busy cell of the whole row, with no filter by week day, unlike DayBusyStats.
std::int32_t BusyCells(const TSchedule::Row& row) {
    return static_cast<std::int32_t>(
        std::count_if(row.begin(), row.end(), [](std::int32_t id) { return id != -1; }));
}

}  // namespace

TDayBusyCounts DayBusyStats(const TSchedule& schedule, const TSchedule::Row& row, TWeekDays days) {
    TDayBusyCounts counts;
    // An empty row yields all zeros, whatever the schedule's size.
    if (row.empty()) return counts;
    const std::int32_t hours = schedule.HoursPerDay();
    for (std::int32_t w = 0; w < schedule.WeeksInCycle(); ++w) {
        for (int d = wdMonday; d <= wdSunday; ++d) {
            if (!days.Contains(static_cast<TWeekDay>(d))) continue;
            // The row is laid out week after week, kDaysPerWeek days each of hours cells. Skipped
            // days still occupy their cells, so each day's start is computed rather than
            // accumulated.
            AddDay(row, (w * kDaysPerWeek + d) * hours, hours, counts);
        }
    }
    return counts;
}

TCoverageStatus CoverageFor(std::int32_t assigned, std::int32_t required) {
    // Checked first, so a class or teacher with nothing required is csUnknown even when it has
    // busy cells.
    if (required <= 0) return csUnknown;
    if (assigned < required) return csUnderfilled;
    if (assigned > required) return csOverfilled;
    return csExact;
}

std::int32_t RequiredClassHours(const TScheduleInput& input, std::int32_t classID) {
    // Per subject of the class, its loads in list order.
    std::map<std::int32_t, std::vector<TLoad>> bySubject;
    for (const TLoad& load : input.AllLoads()) {
        if (load.ClassID == classID) bySubject[load.SubjectID].push_back(load);
    }
    std::int32_t required = 0;
    for (const auto& [subjectID, loads] : bySubject) {
        // Loads of a split pair are taught at the same time and add hours once. With loads by
        // teacher 7 (3 h) and teacher 4 (2 h), a split pair adds 2, while an unsplit pair adds 5.
        // min_element keeps the first of equal IDs.
        if (input.GetSplit(subjectID, classID) > 1) {
            // The pair's atoms take their hours from the load of the lowest teacher ID.
            const auto first = std::min_element(
                loads.begin(), loads.end(),
                [](const TLoad& a, const TLoad& b) { return a.TeacherID < b.TeacherID; });
            required += first->HoursPerCycle;
        } else {
            for (const TLoad& load : loads) required += load.HoursPerCycle;
        }
    }
    return required;
}

std::vector<TKorvane_ClassStats> ComputeClassStats(const TScheduleInput& input,
                                                   const TScheduleResult* result) {
    std::vector<TKorvane_ClassStats> stats;
    if (result == nullptr) return stats;
    const TSchedule& schedule = result->Schedule();
    const std::int32_t weeks = input.Options().WeeksInCycle();
    for (const TClassInfo& c : input.AllClasses()) {
        TKorvane_ClassStats s;
        s.ClassID = c.ID;
        s.ClassName = QString::fromStdString(c.Name);
        s.RequiredHours = RequiredClassHours(input, c.ID);
        // Working days per week times weeks in the cycle, e.g. 5 days × 2 weeks = 10.
        s.TotalDays = c.WorkingDays.Count() * weeks;
        const TDayBusyCounts counts =
            DayBusyStats(schedule, schedule.ClassRow(c.ID), c.WorkingDays);
        s.AssignedHours = counts.Busy;
        s.GapCount = counts.Gaps;
        s.ActiveDays = counts.ActiveDays;
        s.Coverage = CoverageFor(s.AssignedHours, s.RequiredHours);
        stats.push_back(std::move(s));
    }
    return stats;
}

std::vector<TKorvane_TeacherStats> ComputeTeacherStats(const TScheduleInput& input,
                                                       const TScheduleResult* result) {
    std::vector<TKorvane_TeacherStats> stats;
    if (result == nullptr) return stats;
    const TSchedule& schedule = result->Schedule();
    // With all seven bits set, every week day of a teacher's row is counted, not only some class's
    // working days.
    const TWeekDays allDays = TWeekDays::FromBits(0x7F);
    for (const TTeacherInfo& t : input.AllTeachers()) {
        TKorvane_TeacherStats s;
        s.TeacherID = t.ID;
        s.TeacherName = QString::fromStdString(t.Name);
        s.TargetHours = t.TargetHoursPerCycle;
        const TDayBusyCounts counts = DayBusyStats(schedule, schedule.TeacherRow(t.ID), allDays);
        s.AssignedHours = counts.Busy;
        s.GapCount = counts.Gaps;
        s.ActiveDays = counts.ActiveDays;
        s.Coverage = CoverageFor(s.AssignedHours, s.TargetHours);
        stats.push_back(std::move(s));
    }
    return stats;
}

TKorvane_OverallStats ComputeOverallStats(const TScheduleInput& input,
                                          const TScheduleResult* result, std::int32_t lockedAtoms) {
    TKorvane_OverallStats stats;
    stats.LockedAtoms = lockedAtoms;
    if (result == nullptr) return stats;
    stats.HardViolations = static_cast<std::int32_t>(result->HardViolations().size());
    stats.SoftViolations = static_cast<std::int32_t>(result->SoftViolations().size());
    // A lesson the school no longer has fills a cell but is none of the school's.
    const auto foreign = static_cast<std::int32_t>(LessonsNotInSchool(*result).size());
    stats.TotalAtoms = static_cast<std::int32_t>(result->Atoms().size()) - foreign;
    // Placed atoms are the busy class cells on any day. With 100 atoms, 3 of them foreign, and 95
    // busy class cells, the totals are 97 and 92.
    for (const TClassInfo& c : input.AllClasses())
        stats.PlacedAtoms += BusyCells(result->Schedule().ClassRow(c.ID));
    stats.PlacedAtoms -= foreign;
    return stats;
}

std::vector<TKorvane_ClassStats> ComputeClassStats(const TKorvane_Project* project) {
    if (project == nullptr) return {};
    return ComputeClassStats(project->Input(), project->Result());
}

std::vector<TKorvane_TeacherStats> ComputeTeacherStats(const TKorvane_Project* project) {
    if (project == nullptr) return {};
    return ComputeTeacherStats(project->Input(), project->Result());
}

TKorvane_OverallStats ComputeOverallStats(const TKorvane_Project* project) {
    if (project == nullptr) return {};
    // The lock count comes from the project even when it has no result yet.
    return ComputeOverallStats(project->Input(), project->Result(),
                               static_cast<std::int32_t>(project->LockedSlots().size()));
}

}  // namespace korvane
