#pragma once
// A small school whose timetable a hand edit can break in each way the result's own
// check reports, for the tests of the card marks.

#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "document/KorvaneClasses.h"
#include "engine/UnitVyTableAtoms.h"
#include "tests/document/SmallSchool.h"

namespace korvane::test {

// 5A works Monday to Wednesday, at most two lessons a day: Math (Aliyev) three hours,
// atoms 0 to 2, and Physics (Babayev) in the Lab, atom 3. 5B works on Monday and
// Thursday: Physics (Cavadov) in the Lab, atoms 4 and 5.
//   Mon 0: 0 (5A), 4 (5B)   Mon 1: 3 (5A)   Tue 0: 1   Wed 0: 2   Thu 0: 5 (5B)
struct TMarkSchool {
    TMarkSchool() {
        TScheduleInput& in = project->Input();
        in.MutableOptions().HoursPerDay = 6;
        in.MutableOptions().RecomputeHoursPerDay();
        TWeekDays daysA;
        for (TWeekDay d : {wdMonday, wdTuesday, wdWednesday}) daysA.Include(d);
        TWeekDays daysB;
        for (TWeekDay d : {wdMonday, wdThursday}) daysB.Include(d);
        classA = in.AddClass("5A", daysA, 1, 2);
        const std::int32_t classB = in.AddClass("5B", daysB, 1, 6);
        const std::int32_t math = in.AddSubject("Math");
        const std::int32_t physics = in.AddSubject("Physics");
        const std::int32_t lab = in.AddRoom("Lab");
        in.AddLoad(in.AddTeacher("Aliyev"), math, classA, 3);
        in.AddLoad(in.AddTeacher("Babayev"), physics, classA, 1);
        in.AddLoad(in.AddTeacher("Cavadov"), physics, classB, 2);
        in.SetRoomRequirement(classA, physics, lab);
        in.SetRoomRequirement(classB, physics, lab);
        const std::vector<TAtomLesson> atoms = TAtomDecomposer(&in).Decompose().Atoms;
        auto result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(1, 6));
        result->SetAtoms(atoms);
        result->SetStatus(srOK);
        const TSlotKey start[] = {Slot(wdMonday, 0), Slot(wdTuesday, 0), Slot(wdWednesday, 0),
                                  Slot(wdMonday, 1), Slot(wdMonday, 0),  Slot(wdThursday, 0)};
        for (std::size_t i = 0; i < atoms.size() && i < std::size(start); ++i)
            result->Schedule().Place(atoms[i], start[i]);
        project->SetResult(std::move(result));
    }

    std::set<std::int32_t> MarkedAtoms() const {
        std::set<std::int32_t> marked;
        for (const auto& sheet : project->GridSheets())
            for (const auto& card : sheet->AtomCards())
                if (card->HasConflict()) marked.insert(card->AtomID());
        return marked;
    }

    std::unique_ptr<TKorvane_Project> project = std::make_unique<TKorvane_Project>(psNew, "Marks");
    std::int32_t classA = -1;
};

}  // namespace korvane::test
