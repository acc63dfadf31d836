#pragma once
// The main window's commands that open the list editors: each creates its dialog
// without owner, shows it modally through the dialog service, frees it, and then has
// the main window refresh what the edit may have changed. Every launcher does nothing
// without a project.

#include <functional>

namespace korvane {

class TKorvane_Project;

// The main window's refreshes a launcher calls afterwards; an empty one is skipped.
struct TEditorRefresh {
    std::function<void()> UpdateCaption;
    std::function<void()> RebuildSchedulePages;
    std::function<void()> RebuildScheduleView;
    std::function<void()> RefreshAfterEdit;
    // The commands' states and the view panel, whose Filter lists the classes or
    // teachers by their current names and IDs.
    std::function<void()> UpdateCommandStates;
};

void ActEditSubjects(TKorvane_Project* project, const TEditorRefresh& refresh);
// Only in room mode; a class's own room is edited with its class and is not listed.
void ActEditRooms(TKorvane_Project* project, const TEditorRefresh& refresh);
void ActEditClasses(TKorvane_Project* project, const TEditorRefresh& refresh);
void ActEditTeachers(TKorvane_Project* project, const TEditorRefresh& refresh);
void ActEditEarlyPrefs(TKorvane_Project* project, const TEditorRefresh& refresh);
void ActEditConsecutive(TKorvane_Project* project, const TEditorRefresh& refresh);
void ActEditSplits(TKorvane_Project* project, const TEditorRefresh& refresh);

}  // namespace korvane
