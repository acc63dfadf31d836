/*
 * Opens the modal editors for subjects, rooms, classes, teachers and class-subject values, then
 * refreshes the window through the hooks in TEditorRefresh. Each dialog lives in an inner block,
 * so it is destroyed before the refresh runs. The named-item editor gets callbacks that list, add,
 * rename and delete directly on the project's input and set the modified flag. Hooks that are not
 * set are skipped by Call.
 */
#include "app/UnitEditorLaunchers.h"

#include <vector>

#include "app/UnitEditorList.h"
#include "app/UnitFormEditClassSubjectValue.h"
#include "app/UnitFormEditClasses.h"
#include "app/UnitFormEditNamedItems.h"
#include "app/UnitFormEditTeachers.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"

namespace korvane {
namespace {

// Row of the translated text table for the confirmation before deleting a subject that has loads.
constexpr int kRowDeleteSubjectWithLoads = 344;

void Call(const std::function<void()>& f) {
    // An empty std::function is skipped, so a caller may leave any hook unset.
    if (f) f();
}

// Names and orders on the sheets come from the input, so a changed input needs the
// sheets rebuilt from the result; the statistics and the conflict counter follow.
void RefreshAfterListEdit(TKorvane_Project& project, const TEditorRefresh& refresh) {
    Call(refresh.UpdateCaption);
    // The sheets are rebuilt only when there is a result.
    if (project.Result() != nullptr) {
        Call(refresh.RebuildSchedulePages);
        Call(refresh.RebuildScheduleView);
    }
    Call(refresh.RefreshAfterEdit);
    Call(refresh.UpdateCommandStates);
}

std::vector<TNamedItemRec> SubjectItems(const TScheduleInput& input) {
    std::vector<TNamedItemRec> items;
    for (const TSubjectInfo& s : input.AllSubjects())
        items.push_back({s.ID, QString::fromStdString(s.Name), {}, 0});
    return items;
}

std::vector<TNamedItemRec> RoomItems(const TScheduleInput& input) {
    std::vector<TNamedItemRec> items;
    for (const TRoomInfo& r : input.AllRooms())
        if (!r.IsClassRoom) items.push_back({r.ID, QString::fromStdString(r.Name), {}, 0});
    return items;
}

void ShowValueEditor(TKorvane_Project* project, TPrefMode mode, const TEditorRefresh& refresh) {
    if (project == nullptr) return;
    {
        TFormEditClassSubjectValue dialog(project);
        dialog.Setup(mode);
        AppDialogs().ExecModal(dialog);
    }
    // Value edits refresh only the caption and the after-edit state; unlike a list edit, the
    // sheets are not rebuilt.
    Call(refresh.UpdateCaption);
    Call(refresh.RefreshAfterEdit);
}

}  // namespace

void ActEditSubjects(TKorvane_Project* project, const TEditorRefresh& refresh) {
    if (project == nullptr) return;
    // The callbacks below hold a reference to the project's input and change it directly while the
    // dialog runs.
    TScheduleInput& input = project->Input();
    {
        TFormEditNamedItems dialog;
        dialog.Setup(
            TextOf(26), [&input] { return SubjectItems(input); },
            [project, &input](const QString& name) {
                const std::int32_t id = input.AddSubject(name.toStdString());
                project->SetIsModified(true);
                return id;
            },
            [project, &input](std::int32_t id, const QString& name) {
                TSubjectInfo subject;
                // Renaming an id that is no longer in the input does nothing and leaves the
                // modified flag alone.
                if (!input.FindSubject(id, subject)) return;
                subject.Name = name.toStdString();
                input.UpdateSubject(id, subject);
                project->SetIsModified(true);
            },
            [project, &input](std::int32_t id) {
                const bool removed = input.RemoveSubject(id);
                // The project is marked modified only when the input actually removed the subject.
                if (removed) project->SetIsModified(true);
                return removed;
            },
            nullptr);
        dialog.SetConfirmDelete([&input](std::int32_t id) {
            // The confirmation gets row 344's text and the value of SubjectLoadsShare for the id.
            return ConfirmDeleteWithLoads(kRowDeleteSubjectWithLoads, SubjectLoadsShare(input, id));
        });
        AppDialogs().ExecModal(dialog);
    }
    // Runs even when the dialog was cancelled, since the callbacks may already have changed the
    // input.
    RefreshAfterListEdit(*project, refresh);
}

void ActEditRooms(TKorvane_Project* project, const TEditorRefresh& refresh) {
    // Room editing is only available in room mode; otherwise the action does nothing.
    if (project == nullptr || !project->UseRoomMode()) return;
    TScheduleInput& input = project->Input();
    {
        TFormEditNamedItems dialog;
        dialog.Setup(
            TextOf(51), [&input] { return RoomItems(input); },
            [project, &input](const QString& name) {
                const std::int32_t id = input.AddRoom(name.toStdString());
                project->SetIsModified(true);
                return id;
            },
            [project, &input](std::int32_t id, const QString& name) {
                TRoomInfo room;
                if (!input.FindRoom(id, room)) return;
                room.Name = name.toStdString();
                input.UpdateRoom(id, room);
                project->SetIsModified(true);
            },
            [project, &input](std::int32_t id) {
                const bool removed = input.RemoveRoom(id);
                if (removed) project->SetIsModified(true);
                return removed;
            },
            nullptr);
        AppDialogs().ExecModal(dialog);
    }
    RefreshAfterListEdit(*project, refresh);
}

void ActEditClasses(TKorvane_Project* project, const TEditorRefresh& refresh) {
    if (project == nullptr) return;
    {
        TFormEditClasses dialog(project);
        AppDialogs().ExecModal(dialog);
    }
    RefreshAfterListEdit(*project, refresh);
}

void ActEditTeachers(TKorvane_Project* project, const TEditorRefresh& refresh) {
    if (project == nullptr) return;
    {
        TFormEditTeachers dialog(project);
        AppDialogs().ExecModal(dialog);
    }
    RefreshAfterListEdit(*project, refresh);
}

void ActEditEarlyPrefs(TKorvane_Project* project, const TEditorRefresh& refresh) {
    ShowValueEditor(project, pmEarlyPref, refresh);
}

void ActEditConsecutive(TKorvane_Project* project, const TEditorRefresh& refresh) {
    ShowValueEditor(project, pmConsecutive, refresh);
}

void ActEditSplits(TKorvane_Project* project, const TEditorRefresh& refresh) {
    ShowValueEditor(project, pmSplit, refresh);
}

}  // namespace korvane
