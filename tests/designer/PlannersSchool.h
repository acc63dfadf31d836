#pragma once
// The solved sample school as a planner holds it when an import is tried on it: its
// timetable, a lesson locked by an undoable edit, the project modified; and what an
// import refused whole must leave as it was.

#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "document/KorvaneClasses.h"
#include "document/KorvaneCommands.h"
#include "engine/UnitVyTableJson.h"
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

}  // namespace korvane::test
