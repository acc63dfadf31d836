#pragma once
// The bundled sample school after a run that left it unfinished, for the tests of what
// a project shows of a Partial timetable.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "document/KorvaneClasses.h"
#include "document/KorvaneCommands.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableSampleSchool.h"

namespace korvane::test {

// The sample school after a backtracking run cut short by its step limit: lessons
// left unplaced, working days without a lesson, a Partial status.
inline std::unique_ptr<TKorvane_Project> PartialSampleSchool() {
    auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("Sample school"));
    TScheduleInput& input = project->Input();
    FillSampleSchool(input);
    input.MutableOptions().RandomSeed = 7;
    input.MutableOptions().MaxBacktrackSteps = 40;
    TScheduleBuilder builder;
    builder.SetSolverChoice(scBacktracking);
    builder.SetSkipAnnealing(true);
    builder.SetAttemptSeed(7);
    project->SetResult(builder.Build(&input));
    return project;
}

// A hand move of the first lesson of a class's day to a later free hour, which leaves
// the day's first hour free.
inline void OpenAGap(TKorvane_Project& project) {
    const TScheduleResult& result = *project.Result();
    const TSchedule& schedule = result.Schedule();
    for (const TClassInfo& cls : project.Input().AllClasses()) {
        const TSlotKey first = TSlotKey::Make(0, wdMonday, 0);
        const std::int32_t atomID = schedule.ClassAtom(cls.ID, first);
        TAtomLesson atom;
        if (atomID < 0 || schedule.ClassAtom(cls.ID, TSlotKey::Make(0, wdMonday, 1)) < 0 ||
            !result.FindAtom(atomID, atom))
            continue;
        for (std::int32_t h = 2; h < schedule.HoursPerDay(); ++h) {
            const TSlotKey to = TSlotKey::Make(0, wdMonday, h);
            const bool teachersFree = std::all_of(
                atom.Groups.begin(), atom.Groups.end(),
                [&](const TGroupAssignment& g) { return schedule.IsTeacherFree(g.TeacherID, to); });
            if (!schedule.IsClassFree(cls.ID, to) || !teachersFree) continue;
            project.ExecuteCommand(std::make_unique<TKorvaneMoveAtomCommand>(atomID, first, to));
            return;
        }
    }
    FAIL() << "no lesson to move";
}

}  // namespace korvane::test
