// The Run command of the main window (F5).
#include "app/UnitFormSolverProgress.h"
#include "app/UnitMain.h"
#include "platform/widgets/Dialogs.h"

namespace korvane {

void TFormMain::ActScheduleRun() {
    // F5 works while a card is held; the run frees the sheets the drag points to.
    CancelCardDrag();
    TSolverRunWindow window;
    window.RebuildSchedulePages = [this] { RebuildSchedulePages(); };
    window.UpdateCaption = [this] { UpdateCaption(); };
    window.RefreshStatsPanel = [this] { RefreshStatsPanel(); };
    window.UpdateCommandStates = [this] { UpdateCommandStates(); };
    window.SetStatusText = [this](const QString& text) { SetStatusText(text); };
    RunScheduleCommand(CurrentProject(), AppDialogs(), window, SolverBuilderSetup);
}

}  // namespace korvane
