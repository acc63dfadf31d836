// What the list editors share: an edit that raises half-way, and column captions
// wider than the widths the columns were made with.

#include "app/UnitEditorList.h"

#include <stdexcept>

#include "tests/app/ListEditorFixture.h"

namespace korvane {
namespace {

TEST(GuardedInputEdit, AnExceptionAfterAChangeMarksTheProjectAndRefreshes) {
    test::TAppFirst app;
    TScriptedDialogs boxes;
    auto project = test::EmptyProject();
    int refreshes = 0;
    GuardedInputEdit(
        *project,
        [&](bool& changed) {
            project->Input().AddSubject("Math");
            changed = true;
            throw std::runtime_error("second step failed");
        },
        [&] { ++refreshes; });
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMsgKind::mkError);
    EXPECT_EQ(boxes.Boxes[0].Text, "second step failed");
}

TEST(GuardedInputEdit, AnExceptionBeforeAnyChangeLeavesTheProjectAsItWas) {
    test::TAppFirst app;
    TScriptedDialogs boxes;
    auto project = test::EmptyProject();
    int refreshes = 0;
    GuardedInputEdit(
        *project, [](bool&) { throw std::runtime_error("refused"); }, [&] { ++refreshes; });
    GuardedInputEdit(
        *project, [](bool& changed) { changed = true; }, [&] { ++refreshes; });
    EXPECT_FALSE(project->IsModified());  // a successful edit marks by itself
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST(ReportList, AColumnNarrowerThanItsCaptionIsWidened) {
    test::TAppFirst app;
    QWidget parent;
    QTreeWidget* list = MakeReportList(&parent, "List", {40, 300, 0});
    SetColumnCaptions(*list, {"A much longer caption", "Name", "Rest", "ignored"});
    EXPECT_GT(list->columnWidth(0), 40);
    EXPECT_EQ(list->columnWidth(1), 300);
    EXPECT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(2), "Rest");
}

}  // namespace
}  // namespace korvane
