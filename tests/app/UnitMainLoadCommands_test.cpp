// The main window's ribbon buttons for the loads and the slot grids: each opens its
// dialog on the current project, and the window follows what the dialog changed.

#include <QTemporaryDir>
#include <QTest>

#include "app/UnitFormEditSlotGrid.h"
#include "app/UnitFormEditWorkload.h"
#include "app/UnitMain.h"
#include "document/UnitRegistry.h"
#include "platform/EmbedFileVersion.h"  // the test program carries the version, as Korvane does
#include "platform/widgets/Ribbon.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/app/LoadsSchool.h"
#include "tests/app/MainWindowFixture.h"

namespace korvane {
namespace {

// Each test starts with the window shown and the loads school current, so the load and slot-grid
// buttons are enabled before any click.
class MainLoadCommands : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        test::MainWindowFixture::SetUp();
        // After a fatal failure in the base set-up there is no window to show, so the rest of the
        // set-up is skipped.
        if (HasFatalFailure()) return;
        PointUpdateCheckNowhere();
        ASSERT_TRUE(ShowWindow());
        SetCurrentProject(test::MakeLoadsSchool(s));
        // The command states and the caption are refreshed after the project is set, so the
        // buttons and the title start from the loads school.
        fWindow->UpdateCommandStates();
        fWindow->UpdateCaption();
    }

    // Each modal dialog runs the next queued script. An empty queue after a click shows that the
    // click opened a dialog and used its script.
    test::TStrictDialogs boxes;
    test::TLoadsSchool s;
};

TEST_F(MainLoadCommands, LoadsButtonOpensTheEditorAndTheCaptionShowsTheChange) {
    const QString before = fWindow->windowTitle();
    boxes.ModalScripts.push_back([](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TFormEditWorkload*>(&dialog), nullptr);
        // The script edits the project and accepts, so the window has a change to follow.
        CurrentProject()->Input().AddLoad(1, 1, 1, 3);
        CurrentProject()->SetIsModified(true);
        return int{QDialog::Accepted};
    });
    ASSERT_TRUE(fWindow->fBtnLoads->isEnabled());
    fWindow->fBtnLoads->click();
    EXPECT_TRUE(boxes.ModalScripts.empty());
    EXPECT_NE(fWindow->windowTitle(), before);
}

TEST_F(MainLoadCommands, SlotGridButtonsOpenTheirModes) {
    const std::pair<TBarLargeButton*, TSlotMode> cases[] = {
        {fWindow->fBtnTeachUnavail, smTeacherUnavail}, {fWindow->fBtnAllowedGap, smAllowedGap}};
    for (const auto& [button, mode] : cases) {
        boxes.ModalScripts.push_back([mode](QDialog& dialog) {
            auto* grid = dynamic_cast<TFormEditSlotGrid*>(&dialog);
            EXPECT_NE(grid, nullptr);
            if (grid != nullptr) EXPECT_EQ(grid->Mode(), mode);
            // Rejecting leaves the project as it was for the next button of the loop.
            return int{QDialog::Rejected};
        });
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_TRUE(boxes.ModalScripts.empty());
    }
}

}  // namespace
}  // namespace korvane
