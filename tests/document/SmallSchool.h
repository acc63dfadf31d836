#pragma once
// A small school with a timetable built by hand, for the document tests: two classes
// of Monday to Friday (at most 6 lessons a day), three teachers, two subjects and a
// shared lab, one week of 6 hours.
//
//   atom 1  5A  Math     Aliyev             Mon 0
//   atom 2  5A  Physics  Babayev + Cavadov  Mon 1   (split into two groups)
//   atom 3  5B  Math     Aliyev             Tue 0
//   atom 4  5B  Physics  Cavadov            Mon 2

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "document/KorvaneClasses.h"

namespace korvane::test {

inline constexpr std::int32_t kClass5A = 1;
inline constexpr std::int32_t kClass5B = 2;
inline constexpr std::int32_t kAliyev = 1;
inline constexpr std::int32_t kBabayev = 2;
inline constexpr std::int32_t kCavadov = 3;
inline constexpr std::int32_t kMath = 1;
inline constexpr std::int32_t kPhysics = 2;
inline constexpr std::int32_t kHoursPerDay = 6;

inline TSlotKey Slot(TWeekDay day, std::int32_t hour) {
    return TSlotKey::Make(0, day, hour);
}

// One group per teacher, numbered from 0; the count in the cycle is left at 0.
inline TAtomLesson GroupedAtom(std::int32_t id, std::int32_t classID, std::int32_t subjectID,
                               std::vector<std::int32_t> teachers, std::int32_t roomID = -1) {
    TAtomLesson atom;
    atom.AtomID = id;
    atom.ClassID = classID;
    atom.SubjectID = subjectID;
    for (std::size_t g = 0; g < teachers.size(); ++g)
        atom.Groups.push_back({static_cast<std::int32_t>(g), teachers[g]});
    atom.RoomID = roomID;
    return atom;
}

// An atom of the small school: taught once in the cycle.
inline TAtomLesson Atom(std::int32_t id, std::int32_t classID, std::int32_t subjectID,
                        std::vector<std::int32_t> teachers, std::int32_t roomID = -1) {
    TAtomLesson atom = GroupedAtom(id, classID, subjectID, std::move(teachers), roomID);
    atom.TotalInCycle = 1;
    return atom;
}

inline void FillSmallSchoolInput(TScheduleInput& input) {
    TSolverOptions options = input.Options();
    options.HoursPerDay = kHoursPerDay;
    options.RecomputeHoursPerDay();
    input.SetOptions(options);
    input.AddClass("5A", DefaultWorkingDays(), 1, 6);
    input.AddClass("5B", DefaultWorkingDays(), 1, 6);
    input.AddTeacher("Aliyev");
    input.AddTeacher("Babayev");
    input.AddTeacher("Cavadov");
    input.AddSubject("Math");
    input.AddSubject("Physics");
}

// Places each atom at its slot in a new result of the given weeks.
inline std::unique_ptr<TScheduleResult> MakeResult(
    const std::vector<std::pair<TAtomLesson, TSlotKey>>& placed, std::int32_t weeks = 1,
    std::int32_t hoursPerDay = kHoursPerDay) {
    auto result =
        std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(weeks, hoursPerDay));
    std::vector<TAtomLesson> atoms;
    for (const auto& [atom, slot] : placed) {
        result->Schedule().Place(atom, slot);
        atoms.push_back(atom);
    }
    result->SetAtoms(std::move(atoms));
    result->SetStatus(srOK);
    return result;
}

inline std::unique_ptr<TKorvane_Project> MakeSmallSchool() {
    auto project = std::make_unique<TKorvane_Project>(psNew, "Small school");
    FillSmallSchoolInput(project->Input());
    project->SetResult(MakeResult({
        {Atom(1, kClass5A, kMath, {kAliyev}), Slot(wdMonday, 0)},
        {Atom(2, kClass5A, kPhysics, {kBabayev, kCavadov}), Slot(wdMonday, 1)},
        {Atom(3, kClass5B, kMath, {kAliyev}), Slot(wdTuesday, 0)},
        {Atom(4, kClass5B, kPhysics, {kCavadov}), Slot(wdMonday, 2)},
    }));
    return project;
}

// Every row of a schedule, to compare two states cell by cell.
struct TScheduleCells {
    std::map<std::int32_t, TSchedule::Row> Classes;
    std::map<std::int32_t, TSchedule::Row> Teachers;
    friend bool operator==(const TScheduleCells&, const TScheduleCells&) = default;
};

inline TScheduleCells CellsOf(const TSchedule& schedule) {
    TScheduleCells cells;
    for (std::int32_t id : schedule.RegisteredClasses()) cells.Classes[id] = schedule.ClassRow(id);
    for (std::int32_t id : schedule.RegisteredTeachers())
        cells.Teachers[id] = schedule.TeacherRow(id);
    return cells;
}

}  // namespace korvane::test
