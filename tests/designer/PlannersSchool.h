#pragma once
// The solved sample school as a planner holds it when an import is tried on it: its
// timetable, a lesson locked by an undoable edit, the project modified; and what an
// import refused whole must leave as it was.

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "document/KorvaneClasses.h"
#include "document/KorvaneCommands.h"
#include "engine/UnitVyTableJson.h"
#include "tests/designer/XlsxImportFixtures.h"
#include "tests/document/SolvedSampleSchool.h"

namespace korvane::test {

inline std::unique_ptr<TKorvane_Project> PlannersSampleSchool() {
    auto project = SolvedSampleSchool(5000, 500);
    project->RebuildGraphicsFromResult();
    const TSchedule& schedule = project->Result()->Schedule();
    const std::int32_t classID = project->Input().AllClasses().front().ID;
    for (std::int32_t i = 0; i < schedule.SlotsTotal(); ++i) {
        const TSlotKey slot = schedule.SlotFromIndex(i);
        const std::int32_t atom = schedule.ClassAtom(classID, slot);
        if (atom < 0) continue;
        project->ExecuteCommand(std::make_unique<TKorvaneToggleLockCommand>(atom, slot, true));
        break;
    }
    project->SetIsModified(true);
    return project;
}

struct TProjectState {
    std::string Input;
    const TScheduleResult* Result = nullptr;
    std::string ResultJson;
    std::map<std::int32_t, TSlotKey> Locks;
    std::size_t UndoDepth = 0;
    bool Modified = false;
    bool operator==(const TProjectState&) const = default;
    friend void PrintTo(const TProjectState& s, std::ostream* os) {
        *os << s.Input.size() << " bytes of input, result " << s.Result << " of "
            << s.ResultJson.size() << " bytes, " << s.Locks.size() << " locks, undo depth "
            << s.UndoDepth << ", modified " << s.Modified;
    }
};

inline TProjectState StateOf(const TKorvane_Project& project) {
    TProjectState state;
    state.Input = ToJson(project.Input());
    state.Result = project.Result();
    if (state.Result != nullptr)
        state.ResultJson = ResultToJson(*state.Result, project.Input(), state.Result->Atoms());
    state.Locks = project.LockedSlots();
    state.UndoDepth = project.UndoDepth();
    state.Modified = project.IsModified();
    return state;
}

// Each workbook that holds no school, imported by import (the school, the workbook; its
// lines) into a planner's school of its own: its lines, and the school as it was.
template <typename Import>
void ExpectEveryEmptySchoolRefused(Import import) {
    for (const TEmptySchoolWorkbook& empty : EmptySchoolWorkbooks()) {
        SCOPED_TRACE(empty.Name);
        const std::unique_ptr<TKorvane_Project> school = PlannersSampleSchool();
        const TProjectState before = StateOf(*school);
        ASSERT_EQ(before.Locks.size(), 1u);
        ASSERT_EQ(before.UndoDepth, 1u);
        EXPECT_EQ(import(*school, empty.Workbook), empty.Lines);
        EXPECT_EQ(StateOf(*school), before);
        EXPECT_EQ(school->InputReplacements(), 0);
    }
}

}  // namespace korvane::test
