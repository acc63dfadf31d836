#pragma once
// A school for the loads and slot-grid editors: two classes of Monday to Friday
// (4 to 6 lessons a day, so 20 to 30 hours a week), three subjects, five teachers, the
// two class rooms and one shared lab. No loads; a test adds what it needs.

#include <memory>

#include "document/KorvaneClasses.h"

namespace korvane::test {

struct TLoadsSchool {
    std::int32_t Class5A = -1, Class5B = -1;
    std::int32_t Math = -1, Physics = -1, Chemistry = -1;
    std::int32_t Aliyev = -1, Babayev = -1, Cavadov = -1, Davudov = -1, Eldarov = -1;
    std::int32_t Lab = -1, Room5A = -1;
};

inline std::unique_ptr<TKorvane_Project> MakeLoadsSchool(TLoadsSchool& ids) {
    auto project = std::make_unique<TKorvane_Project>(psNew, "School");
    TScheduleInput& input = project->Input();
    ids.Class5A = input.AddClass("5A", DefaultWorkingDays(), 4, 6);
    ids.Class5B = input.AddClass("5B", DefaultWorkingDays(), 4, 6);
    ids.Math = input.AddSubject("Math");
    ids.Physics = input.AddSubject("Physics");
    ids.Chemistry = input.AddSubject("Chemistry");
    ids.Aliyev = input.AddTeacher("Aliyev");
    ids.Babayev = input.AddTeacher("Babayev");
    ids.Cavadov = input.AddTeacher("Cavadov");
    ids.Davudov = input.AddTeacher("Davudov");
    ids.Eldarov = input.AddTeacher("Eldarov");
    ids.Lab = input.AddRoom("Lab");
    TClassInfo cls;
    input.FindClass(ids.Class5A, cls);
    ids.Room5A = cls.OwnRoomID;
    input.MutableOptions().HoursPerDay = 6;
    project->SetIsModified(false);
    return project;
}

}  // namespace korvane::test
