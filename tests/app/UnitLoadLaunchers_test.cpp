// The loads and slot-grid commands without the main window: which dialog each opens
// and which of the window's refreshes follow.

#include "app/UnitLoadLaunchers.h"

#include "app/UnitFormEditSlotGrid.h"
#include "app/UnitFormEditWorkload.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/app/LoadsSchool.h"

namespace korvane {
namespace {

using TLauncher = void (*)(TKorvane_Project*, const TEditorRefresh&);

// Calls the three launchers directly with a project and a recording refresh, with no main window.
class LoadLaunchers : public ::testing::Test {
  protected:
    // Builds the project from s, so s must be declared before project: members are initialised in
    // declaration order.
    LoadLaunchers() : project(test::MakeLoadsSchool(s)) { SetCurrentLanguage(0); }
    // Each callback only records its name in calls, in the order they run, so a test can check
    // which refreshes ran.
    TEditorRefresh Refresh() {
        return {[this] { calls << "UpdateCaption"; }, [this] { calls << "RebuildSchedulePages"; },
                [this] { calls << "RebuildScheduleView"; },
                [this] { calls << "RefreshAfterEdit"; },
                [this] { calls << "UpdateCommandStates"; }};
    }

    test::TAppFirst app;
    // Strict dialogs: a modal dialog with no script left, or any message box, is recorded in Boxes
    // or fails the test.
    test::TStrictDialogs boxes;
    test::TLoadsSchool s;
    std::unique_ptr<TKorvane_Project> project;
    QStringList calls;
};

// With a null project no launcher opens a dialog or calls any refresh.
TEST_F(LoadLaunchers, DoNothingWithoutAProject) {
    for (TLauncher launch : {&ActEditLoads, &ActEditTeacherUnavail, &ActEditAllowedGaps})
        launch(nullptr, Refresh());
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(LoadLaunchers, LoadsOpensByClassAndRefreshesTheCaptionAndTheStatistics) {
    // The script runs in place of the modal loop; it checks the dialog type and mode, adds one
    // load and returns Accepted.
    boxes.ModalScripts.push_back([this](QDialog& dialog) {
        auto* loads = dynamic_cast<TFormEditWorkload*>(&dialog);
        EXPECT_NE(loads, nullptr);
        dialog.show();
        // Checked only when the cast worked, so a wrong dialog type fails once above instead of
        // crashing here.
        if (loads != nullptr) EXPECT_EQ(loads->Mode(), vmByClass);
        project->Input().AddLoad(s.Aliyev, s.Math, s.Class5A, 3);
        return int{QDialog::Accepted};
    });
    ActEditLoads(project.get(), Refresh());
    // Only the caption and the after-edit refresh run; pages, view and command states are not
    // rebuilt.
    EXPECT_EQ(calls, (QStringList{"UpdateCaption", "RefreshAfterEdit"}));
    // An empty queue means exactly one modal dialog was opened and its script used up.
    EXPECT_TRUE(boxes.ModalScripts.empty());
}

// Both slot-grid commands open the grid dialog in their own mode and refresh the same way even
// when it is rejected.
TEST_F(LoadLaunchers, SlotGridCommandsOpenTheirModeAndRefreshAfterTheEdit) {
    const std::pair<TLauncher, TSlotMode> cases[] = {{&ActEditTeacherUnavail, smTeacherUnavail},
                                                     {&ActEditAllowedGaps, smAllowedGap}};
    for (const auto& [launch, mode] : cases) {
        // Cleared per case, so the second case is not judged by the first one's calls.
        calls.clear();
        // The mode is captured by value, so each script checks the mode of its own case.
        boxes.ModalScripts.push_back([mode](QDialog& dialog) {
            auto* grid = dynamic_cast<TFormEditSlotGrid*>(&dialog);
            EXPECT_NE(grid, nullptr);
            if (grid != nullptr) EXPECT_EQ(grid->Mode(), mode);
            return int{QDialog::Rejected};
        });
        launch(project.get(), Refresh());
        EXPECT_EQ(calls, (QStringList{"UpdateCaption", "RefreshAfterEdit"}));
        EXPECT_TRUE(boxes.ModalScripts.empty());
    }
}

}  // namespace
}  // namespace korvane
