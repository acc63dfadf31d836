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
#include "tests/platform/TempConfigHome.h"

namespace korvane {
namespace {

class MainLoadCommands : public test::TempConfigHomeTest {
  protected:
    static void SetUpTestSuite() { test::WidgetApp(); }
    void SetUp() override {
        test::TempConfigHomeTest::SetUp();
        ASSERT_TRUE(runtime.isValid());
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        SetCurrentLanguage(0);
        // The version check at the first activation finds no server at once.
        AppRegistry().WriteStrValue(kSectionUpdate, QStringLiteral("ServerURL"),
                                    QStringLiteral("http://127.0.0.1:1"));
        window = std::make_unique<TFormMain>(QStringList{QStringLiteral("Korvane")});
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Initialized(); }, 2000));
        SetCurrentProject(test::MakeLoadsSchool(s));
        window->UpdateCommandStates();
        window->UpdateCaption();
    }
    void TearDown() override {
        window.reset();
        SetCurrentProject(nullptr);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        test::TempConfigHomeTest::TearDown();
    }

    QTemporaryDir runtime;
    QByteArray oldRuntime;
    test::TStrictDialogs boxes;
    test::TLoadsSchool s;
    std::unique_ptr<TFormMain> window;
};

TEST_F(MainLoadCommands, LoadsButtonOpensTheEditorAndTheCaptionShowsTheChange) {
    const QString before = window->windowTitle();
    boxes.ModalScripts.push_back([](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TFormEditWorkload*>(&dialog), nullptr);
        CurrentProject()->Input().AddLoad(1, 1, 1, 3);
        CurrentProject()->SetIsModified(true);
        return int{QDialog::Accepted};
    });
    ASSERT_TRUE(window->fBtnLoads->isEnabled());
    window->fBtnLoads->click();
    EXPECT_TRUE(boxes.ModalScripts.empty());
    EXPECT_NE(window->windowTitle(), before);
}

TEST_F(MainLoadCommands, SlotGridButtonsOpenTheirModes) {
    const std::pair<TBarLargeButton*, TSlotMode> cases[] = {
        {window->fBtnTeachUnavail, smTeacherUnavail}, {window->fBtnAllowedGap, smAllowedGap}};
    for (const auto& [button, mode] : cases) {
        boxes.ModalScripts.push_back([mode](QDialog& dialog) {
            auto* grid = dynamic_cast<TFormEditSlotGrid*>(&dialog);
            EXPECT_NE(grid, nullptr);
            if (grid != nullptr) EXPECT_EQ(grid->Mode(), mode);
            return int{QDialog::Rejected};
        });
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_TRUE(boxes.ModalScripts.empty());
    }
}

}  // namespace
}  // namespace korvane
