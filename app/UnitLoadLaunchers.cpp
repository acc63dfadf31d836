/*
 * Opens the loads editor, or the slot-grid editor in one of its two modes, on a project. Each
 * dialog lives in its own scope, so it is destroyed before the window is asked to update its
 * caption and refresh after the edit.
 */
#include "app/UnitLoadLaunchers.h"

#include "app/UnitFormEditSlotGrid.h"
#include "app/UnitFormEditWorkload.h"
#include "platform/widgets/Dialogs.h"

namespace korvane {
namespace {

// Skips a callback left empty, so a refresh bundle may fill only some of its members.
void Call(const std::function<void()>& f) {
    if (f) f();
}

void ShowSlotGrid(TKorvane_Project* project, TSlotMode mode, const TEditorRefresh& refresh) {
    if (project == nullptr) return;
    {
        TFormEditSlotGrid dialog(project);
        dialog.Setup(mode);
        AppDialogs().ExecModal(dialog);
    }
    Call(refresh.UpdateCaption);
    Call(refresh.RefreshAfterEdit);
}

}  // namespace

void ActEditLoads(TKorvane_Project* project, const TEditorRefresh& refresh) {
    if (project == nullptr) return;
    {
        TFormEditWorkload dialog(project);
        AppDialogs().ExecModal(dialog);
    }
    Call(refresh.UpdateCaption);
    Call(refresh.RefreshAfterEdit);
}

void ActEditTeacherUnavail(TKorvane_Project* project, const TEditorRefresh& refresh) {
    ShowSlotGrid(project, smTeacherUnavail, refresh);
}

void ActEditAllowedGaps(TKorvane_Project* project, const TEditorRefresh& refresh) {
    ShowSlotGrid(project, smAllowedGap, refresh);
}

}  // namespace korvane
