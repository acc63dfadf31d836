/*
 * Edits the schedule input's loads for both loads-editor views and keeps each class-subject pair's
 * split entry in step with the pair's load count. By-class actions work on a whole pair, replacing
 * all its loads with one per chosen teacher at the same hours; by-teacher actions work on one load
 * at its position in the input's load list. Every check runs before the first change, so a refusal
 * leaves both the input and changed untouched. After a change the split is set from the load count
 * by SyncSplitToLoads, except when adding by class, which writes a split only for two or more
 * teachers.
 */
#include "app/UnitWorkloadActions.h"

#include <algorithm>
#include <map>
#include <set>

namespace korvane {
namespace {

constexpr int kRowRequired = 321;
constexpr int kRowHours = 322;
constexpr int kRowNoTeacher = 327;
constexpr int kRowSameTeacher = 328;
constexpr int kRowPairExists = 329;

// Compares the count of distinct IDs with the list's length: {3, 5, 3} gives 2 against 3, so it
// has repeats.
bool HasRepeats(const std::vector<std::int32_t>& ids) {
    const std::set<std::int32_t> distinct(ids.begin(), ids.end());
    return distinct.size() != ids.size();
}

// The checks both by-class edits share, in the order the planner meets them.
int CheckTeachersAndHours(const TPairEdit& edit) {
    // The first failing check wins: hours 0 with no teachers reports the hours row, not the
    // no-teacher row.
    if (edit.Hours < 1) return kRowHours;
    if (edit.Teachers.empty()) return kRowNoTeacher;
    if (HasRepeats(edit.Teachers)) return kRowSameTeacher;
    return 0;
}

void RemovePairLoads(TScheduleInput& input, std::int32_t classID, std::int32_t subjectID,
                     bool& changed) {
    // Walks from the end so that removing a load does not shift the positions still to be visited.
    for (std::int32_t i = input.LoadCount() - 1; i >= 0; --i) {
        const TLoad& load = input.AllLoads()[static_cast<std::size_t>(i)];
        if (load.ClassID != classID || load.SubjectID != subjectID) continue;
        input.RemoveLoadAt(i);
        changed = true;
    }
}

void AddPairLoads(TScheduleInput& input, const TPairEdit& edit, bool& changed) {
    // Each teacher gets a load with the edit's full hours; changed is set per load so a throw
    // part-way still reports the loads already added.
    for (const std::int32_t teacher : edit.Teachers) {
        input.AddLoad(teacher, edit.SubjectID, edit.ClassID, edit.Hours);
        changed = true;
    }
}

void WriteRoom(TScheduleInput& input, const TPairEdit& edit, bool& changed) {
    if (!edit.RoomID) return;
    input.SetRoomRequirement(edit.ClassID, edit.SubjectID, *edit.RoomID);
    changed = true;
}

bool InRange(const TScheduleInput& input, std::int32_t position) {
    return position >= 0 && position < input.LoadCount();
}

bool SameAssignment(const TLoad& a, const TLoad& b) {
    return a.TeacherID == b.TeacherID && a.SubjectID == b.SubjectID && a.ClassID == b.ClassID;
}

}  // namespace

std::vector<TPairRow> PairRowsOfClass(const TScheduleInput& input, std::int32_t classID) {
    // The map keys rows by subject and yields them in ascending ID order; each later load of a
    // pair overwrites Hours, so the last one wins.
    std::map<std::int32_t, TPairRow> bySubject;  // ascending by ID
    for (const TLoad& load : input.AllLoads()) {
        if (load.ClassID != classID) continue;
        TPairRow& row = bySubject[load.SubjectID];
        row.SubjectID = load.SubjectID;
        row.Teachers.push_back(load.TeacherID);
        row.Hours = load.HoursPerCycle;
    }
    std::vector<TPairRow> rows;
    rows.reserve(bySubject.size());
    for (auto& [id, row] : bySubject) rows.push_back(std::move(row));
    return rows;
}

std::int32_t PairRowsTotal(const std::vector<TPairRow>& rows) {
    std::int32_t total = 0;
    for (const TPairRow& row : rows) total += row.Hours;
    return total;
}

std::int32_t ClassCapacity(const TClassInfo& cls, std::int32_t weeksInCycle) {
    // For example 5 working days, 7 hours at most per day and 2 weeks in the cycle give 70.
    return cls.WorkingDays.Count() * cls.MaxHoursPerDay * weeksInCycle;
}

std::int32_t ClassMinimum(const TClassInfo& cls, std::int32_t weeksInCycle) {
    return cls.WorkingDays.Count() * cls.MinHoursPerDay * weeksInCycle;
}

TTotalColor ClassTotalColor(std::int32_t total, std::int32_t capacity, std::int32_t minimum) {
    // Red is checked first, so a total of 0 is red even when the minimum is 0. With capacity 70
    // and minimum 50: 0 and 75 are red, 40 orange, 60 green.
    if (total == 0 || total > capacity) return TTotalColor::tcRed;
    if (total < minimum) return TTotalColor::tcOrange;
    return TTotalColor::tcGreen;
}

std::int32_t LoadCountOfPair(const TScheduleInput& input, std::int32_t classID,
                             std::int32_t subjectID) {
    const std::vector<TLoad>& loads = input.AllLoads();
    return static_cast<std::int32_t>(std::count_if(loads.begin(), loads.end(), [&](const TLoad& l) {
        return l.ClassID == classID && l.SubjectID == subjectID;
    }));
}

void SyncSplitToLoads(TScheduleInput& input, std::int32_t classID, std::int32_t subjectID) {
    const std::int32_t loads = LoadCountOfPair(input, classID, subjectID);
    if (loads == 0)
        input.RemoveSplit(subjectID, classID);
    else
        input.SetSplit(subjectID, classID, loads);
}

std::vector<std::int32_t> ChosenTeachers(std::initializer_list<std::int32_t> choices) {
    std::vector<std::int32_t> teachers;
    // The value -1 marks an empty choice: {4, -1, 7, -1} gives {4, 7}.
    for (const std::int32_t id : choices)
        if (id != -1) teachers.push_back(id);
    return teachers;
}

int AddPairByClass(TScheduleInput& input, const TPairEdit& edit, bool& changed) {
    // Unlike update and delete, which quietly do nothing, add refuses a missing class or subject.
    if (edit.ClassID == -1 || edit.SubjectID == -1) return kRowRequired;
    if (const int refusal = CheckTeachersAndHours(edit)) return refusal;
    // A pair that already has loads is refused here; changing it goes through UpdatePairByClass.
    if (LoadCountOfPair(input, edit.ClassID, edit.SubjectID) > 0) return kRowPairExists;
    AddPairLoads(input, edit, changed);
    const auto groups = static_cast<std::int32_t>(edit.Teachers.size());
    // One teacher writes no split at all, whereas SyncSplitToLoads would have set 1.
    if (groups >= 2) input.SetSplit(edit.SubjectID, edit.ClassID, groups);
    WriteRoom(input, edit, changed);
    return 0;
}

int UpdatePairByClass(TScheduleInput& input, const TPairEdit& edit, bool& changed) {
    if (edit.ClassID == -1 || edit.SubjectID == -1) return 0;
    if (const int refusal = CheckTeachersAndHours(edit)) return refusal;
    // The pair's old loads go first, then the new ones are added, and the split is recounted
    // afterwards, so going from three teachers to two sets 2 and going to one sets 1.
    RemovePairLoads(input, edit.ClassID, edit.SubjectID, changed);
    AddPairLoads(input, edit, changed);
    SyncSplitToLoads(input, edit.ClassID, edit.SubjectID);
    WriteRoom(input, edit, changed);
    return 0;
}

int DeletePairByClass(TScheduleInput& input, std::int32_t classID, std::int32_t subjectID,
                      bool roomMode, bool& changed) {
    if (classID == -1 || subjectID == -1) return 0;
    RemovePairLoads(input, classID, subjectID, changed);
    // The split is removed and changed set even when the pair had no loads left to remove.
    input.RemoveSplit(subjectID, classID);
    changed = true;
    if (roomMode) input.SetRoomRequirement(classID, subjectID, -1);
    return 0;
}

int AddLoadByTeacher(TScheduleInput& input, const TLoad& load, bool& changed) {
    if (load.TeacherID == -1 || load.SubjectID == -1 || load.ClassID == -1) return kRowRequired;
    if (load.HoursPerCycle < 1) return kRowHours;
    const std::vector<TLoad>& loads = input.AllLoads();
    // A second load with the same teacher, subject and class is refused whatever its hours.
    if (std::any_of(loads.begin(), loads.end(),
                    [&](const TLoad& l) { return SameAssignment(l, load); }))
        return kRowPairExists;
    input.AddLoad(load.TeacherID, load.SubjectID, load.ClassID, load.HoursPerCycle);
    changed = true;
    // A first load of a pair writes no split; adding the second load makes the sync set 2.
    if (LoadCountOfPair(input, load.ClassID, load.SubjectID) >= 2)
        SyncSplitToLoads(input, load.ClassID, load.SubjectID);
    return 0;
}

int UpdateLoadByTeacher(TScheduleInput& input, std::int32_t position, const TLoad& load,
                        bool& changed) {
    if (!InRange(input, position)) return 0;
    if (load.SubjectID == -1 || load.ClassID == -1) return kRowRequired;
    if (load.HoursPerCycle < 1) return kRowHours;
    const std::vector<TLoad>& loads = input.AllLoads();
    // The load's own position is skipped, so saving it with only new hours is not refused.
    for (std::int32_t i = 0; i < input.LoadCount(); ++i)
        if (i != position && SameAssignment(loads[static_cast<std::size_t>(i)], load))
            return kRowPairExists;
    // Copied before the update because that position is about to be overwritten with the new
    // values.
    const TLoad old = loads[static_cast<std::size_t>(position)];
    input.UpdateLoadAt(position, load);
    changed = true;
    // The old pair loses a load when the load moves, e.g. from subject A to B; A is recounted, and
    // B only when it differs from A.
    SyncSplitToLoads(input, old.ClassID, old.SubjectID);
    if (old.ClassID != load.ClassID || old.SubjectID != load.SubjectID)
        SyncSplitToLoads(input, load.ClassID, load.SubjectID);
    return 0;
}

int DeleteLoadByTeacher(TScheduleInput& input, std::int32_t position, bool& changed) {
    if (!InRange(input, position)) return 0;
    // Copied first because once it is removed its class and subject can no longer be read at that
    // position.
    const TLoad old = input.AllLoads()[static_cast<std::size_t>(position)];
    input.RemoveLoadAt(position);
    changed = true;
    SyncSplitToLoads(input, old.ClassID, old.SubjectID);
    return 0;
}

}  // namespace korvane
