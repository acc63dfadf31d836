// The entries of the view panel's combos and the statistics list, without a window.
#include "app/UnitViewPanels.h"

#include <gtest/gtest.h>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

// Each entry becomes "Text=Value", so a whole list compares in one EXPECT_EQ and a mismatch shows
// text and value together; an entry "A" with value 2 reads "A=2".
std::vector<QString> Texts(const std::vector<TComboEntry>& entries) {
    std::vector<QString> texts;
    for (const TComboEntry& e : entries) texts.push_back(e.Text + "=" + QString::number(e.Value));
    return texts;
}

// The classes get IDs 1, 2, 3 in the order b, A, c are added, and the teachers 1, 2, 3 in the
// order Zeynalov, aliyev, Aliyev, as the expected values show; sorting by name ignores case, so
// "A" comes before "b".
TEST(ViewPanels, FilterListsTheViewsEntitiesInTheProjectsOrder) {
    // The language is process-wide state; language 0 gives the "— All —" caption expected below.
    SetCurrentLanguage(0);
    TKorvane_Project project(psNew, "Order");
    for (const char* name : {"b", "A", "c"})
        project.Input().AddClass(name, DefaultWorkingDays(), 1, 6);
    for (const char* name : {"Zeynalov", "aliyev", "Aliyev"}) project.Input().AddTeacher(name);
    struct TCase {
        TGridPerspective View;
        TGridSortOrder Sort;
        std::vector<QString> Expected;
    } cases[] = {
        {gpClass, gsByName, {"— All —=-1", "A=2", "b=1", "c=3"}},
        {gpClass, gsByID, {"— All —=-1", "b=1", "A=2", "c=3"}},
        // Names equal but for case keep the order of their IDs.
        {gpTeacher, gsByName, {"— All —=-1", "aliyev=2", "Aliyev=3", "Zeynalov=1"}},
        {gpTeacher, gsByID, {"— All —=-1", "Zeynalov=1", "aliyev=2", "Aliyev=3"}},
    };
    // The view mode and sort order are set on the project itself, and FilterEntries reads both
    // from it; every list starts with the all entry, whose value is -1.
    for (const TCase& c : cases) {
        project.SetScheduleViewMode(c.View);
        project.SetScheduleSortBy(c.Sort);
        EXPECT_EQ(Texts(FilterEntries(&project)), c.Expected) << int(c.View) << int(c.Sort);
    }
    // With no project only the all entry is left.
    EXPECT_EQ(Texts(FilterEntries(nullptr)), std::vector<QString>{"— All —=-1"});
}

TEST(ViewPanels, ShiftEntriesNumberTheShiftsAfterTheAllEntry) {
    // Language 2 gives the captions below; the all entry of the shift combo has value 0, not the
    // -1 of the filter combo.
    SetCurrentLanguage(2);
    EXPECT_EQ(
        Texts(ShiftEntries(3)),
        (std::vector<QString>{QString::fromUtf8("— Все —=0"), QString::fromUtf8("Смена 1=1"),
                              QString::fromUtf8("Смена 2=2"), QString::fromUtf8("Смена 3=3")}));
    // The language is set back to 0 so that later tests in the same process see the captions they
    // expect.
    SetCurrentLanguage(0);
    EXPECT_EQ(ViewShiftCount(nullptr), 1);
}

TEST(ViewPanels, CoverageMarks) {
    EXPECT_EQ(CoverageMark(csUnderfilled), "↓");
    EXPECT_EQ(CoverageMark(csExact), "✓");
    EXPECT_EQ(CoverageMark(csOverfilled), "↑");
    EXPECT_EQ(CoverageMark(csUnknown), "?");
    // A status outside the known values falls back to the same mark as csUnknown.
    EXPECT_EQ(CoverageMark(static_cast<TCoverageStatus>(9)), "?");
}

// The small school gets two math loads of Aliyev, 1 hour in 5A and 2 in 5B, a target of 5 hours
// for him, and one locked atom.
class StatsTable : public ::testing::Test {
  protected:
    void SetUp() override {
        SetCurrentLanguage(0);
        project = test::MakeSmallSchool();
        TScheduleInput& input = project->Input();
        input.AddLoad(test::kAliyev, test::kMath, test::kClass5A, 1);
        input.AddLoad(test::kAliyev, test::kMath, test::kClass5B, 2);
        TTeacherInfo aliyev;
        // FindTeacher fills a copy; only UpdateTeacher writes the new target back into the input.
        input.FindTeacher(test::kAliyev, aliyev);
        aliyev.TargetHoursPerCycle = 5;
        input.UpdateTeacher(test::kAliyev, aliyev);
        // This lock is what the summary counts as "🔒 1".
        project->SetAtomLock(3, test::Slot(wdTuesday, 0));
    }
    std::unique_ptr<TKorvane_Project> project;
};

TEST_F(StatsTable, ClassesShowAssignedOverRequiredHours) {
    const TStatsTable table = StatsTableFor(project.get(), false);
    ASSERT_EQ(table.Columns.size(), 4u);
    EXPECT_EQ(table.Columns[0].Caption, "Class");
    EXPECT_EQ(table.Columns[0].Width, 100);
    EXPECT_EQ(table.Columns[1].Caption, "Hours/cycle");
    EXPECT_EQ(table.Columns[2].Caption, "Gaps");
    EXPECT_EQ(table.Columns[3].Caption, "");
    // A row shows assigned over required hours: 5A has 2 against its 1 and gets ↑, 5B has 2
    // against 2 and gets ✓.
    EXPECT_EQ(table.Rows,
              (std::vector<QStringList>{{"5A", "2/1", "0", "↑"}, {"5B", "2/2", "0", "✓"}}));
    // All 4 atoms are placed, with no hard or soft conflict, and the one lock from SetUp.
    EXPECT_EQ(table.Summary, "Placed: 4/4  •  hard: 0  •  soft: 0  •  🔒 1");
}

TEST_F(StatsTable, TeachersWithoutATargetShowTheirHoursAlone) {
    const TStatsTable table = StatsTableFor(project.get(), true);
    EXPECT_EQ(table.Columns[0].Caption, "Teacher");
    EXPECT_EQ(table.Columns[0].Width, 130);
    // Aliyev, with his target of 5, shows 2/5 and ↓; the teachers without a target show only their
    // hours and "?".
    EXPECT_EQ(table.Rows, (std::vector<QStringList>{{"Aliyev", "2/5", "0", "↓"},
                                                    {"Babayev", "1", "0", "?"},
                                                    {"Cavadov", "2", "0", "?"}}));
}

TEST_F(StatsTable, WithoutAResultOnlyTheColumnsAndNoProject) {
    // Without a result the columns stay but no row is built, and the summary is the same as for a
    // null project.
    project->SetResult(nullptr);
    for (bool teachers : {false, true}) {
        const TStatsTable table = StatsTableFor(project.get(), teachers);
        EXPECT_EQ(table.Columns.size(), 4u);
        EXPECT_TRUE(table.Rows.empty());
        EXPECT_EQ(table.Summary, "No project");
    }
    EXPECT_EQ(StatsTableFor(nullptr, false).Summary, "No project");
}

TEST(ViewPanels, SelectedCardsAreCountedOverEverySheet) {
    auto project = test::MakeSmallSchool();
    TSolverOptions options = project->Input().Options();
    // The alternating-week form gives two grid sheets once the graphics are rebuilt from the
    // result.
    options.Form = ftAltUstWeek;
    project->Input().SetOptions(options);
    project->RebuildGraphicsFromResult();
    ASSERT_EQ(project->GridSheets().size(), 2u);
    EXPECT_EQ(CountSelectedCards(project.get()), 0);
    project->GridSheets()[0]->AtomCards()[0]->SetSelected(true);
    project->GridSheets()[0]->AtomCards()[1]->SetSelected(true);
    // AddCard returns the card it took ownership of, so it can be selected in place; two cards on
    // the first sheet and one on the second make 3.
    project->GridSheets()[1]->AddCard(std::make_unique<TKorvane_AtomCard>()).SetSelected(true);
    EXPECT_EQ(CountSelectedCards(project.get()), 3);
    EXPECT_EQ(CountSelectedCards(nullptr), 0);
}

}  // namespace
}  // namespace korvane
