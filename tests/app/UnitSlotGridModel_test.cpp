// The slot grid without a window: its rows and slots, its widths, the start times
// in its header, and the marking of slots in the input.

#include "app/UnitSlotGridModel.h"

#include <gtest/gtest.h>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "tests/app/LoadsSchool.h"

namespace korvane {
namespace {

// Each test builds a grid from the shared school loaded by MakeLoadsSchool and reads back its cell
// texts and slot keys. The width and start-time helpers are checked on their own. The
// parameterised fixture repeats the marking checks once per mode: it builds one grid for an owner,
// a teacher or a class, and marks that owner's slots while a second owner of the same kind stays
// set apart.
TEST(SlotGrid, AClassOfThreeDaysInTwoWeeksGivesARowPerWeekAndDay) {
    SetCurrentLanguage(0);
    test::TLoadsSchool s;
    auto project = test::MakeLoadsSchool(s);
    TScheduleInput& input = project->Input();
    input.MutableOptions().Form = ftAltUstWeek;
    TWeekDays days;
    for (const TWeekDay d : {wdMonday, wdWednesday, wdFriday}) days.Include(d);
    const std::int32_t cls = input.AddClass("6C", days, 2, 6);

    const TSlotGrid grid = BuildSlotGrid(*project, smAllowedGap, cls);
    // Two fixed columns, Week and Day, come before one column per hour, and one header row comes
    // before two weeks of three days each.
    EXPECT_EQ(grid.ColumnCount(), 8);
    ASSERT_EQ(grid.RowCount(), 7);
    QStringList rows;
    for (int r = 1; r < grid.RowCount(); ++r)
        rows << grid.CellText(0, r) + QLatin1Char(' ') + grid.CellText(1, r);
    EXPECT_EQ(rows, (QStringList{"1 Mon", "1 Wed", "1 Fri", "2 Mon", "2 Wed", "2 Fri"}));
    EXPECT_EQ(grid.CellText(0, 0), "Week");
    EXPECT_EQ(grid.CellText(1, 0), "Day");
    // A header cell holds the hour number, counted from 1, over its start time.
    EXPECT_EQ(grid.CellText(2, 0), "1\r\n08:00");

    // Each row keeps its own slot: the header, the fixed columns and cells beyond the
    // grid have none.
    const std::optional<TSlotKey> slot = grid.SlotAt(7, 5);
    ASSERT_TRUE(slot.has_value());
    // Column 7 is the sixth hour and row 5 is the second week's Wednesday, so weeks and hours are
    // counted from zero in the key.
    EXPECT_EQ(*slot, TSlotKey::Make(1, wdWednesday, 5));
    // In order: the day column, the week column, the header row, one column past the last and one
    // row past the last.
    for (const auto& [column, row] : {std::pair{1, 3}, {0, 3}, {4, 0}, {8, 3}, {3, 7}})
        EXPECT_FALSE(grid.SlotAt(column, row).has_value()) << column << "," << row;

    // A teacher's grid shows all seven days; a class that is gone Monday to Friday.
    EXPECT_EQ(BuildSlotGrid(*project, smTeacherUnavail, s.Aliyev).RowCount(), 15);
    // An unknown class number still gives two weeks of five days plus the header.
    EXPECT_EQ(BuildSlotGrid(*project, smAllowedGap, 999).RowCount(), 11);
    // Day names follow the language.
    SetCurrentLanguage(2);
    // The grid built above is read again after the switch, so cell text follows the language at
    // the time it is read.
    EXPECT_EQ(grid.CellText(1, 1), TextOf(72, 2));
    SetCurrentLanguage(0);
}

TEST(SlotGrid, WidthsFollowTheHoursButTheDialogKeepsItsMinimum) {
    // These values fit 148 plus 56 per hour; the client adds 32 but never goes below 720.
    EXPECT_EQ(SlotGridWidth(12), 820);
    EXPECT_EQ(SlotClientWidth(12), 852);
    EXPECT_EQ(SlotGridWidth(6), 484);
    EXPECT_EQ(SlotClientWidth(6), 720);
}

TEST(SlotGrid, StartTimesAddEachLessonAndBreakAndWrapPastMidnight) {
    const std::vector<std::int32_t> breaks = {5, 15};
    QStringList starts;
    for (int h = 0; h < 4; ++h) starts << HourStartText(480, 45, breaks, h);
    EXPECT_EQ(starts, (QStringList{"08:00", "08:50", "09:50", "10:45"}));
    // 1430 minutes is 23:50; 1450 goes past 1440 and wraps to 00:10.
    EXPECT_EQ(HourStartText(1430, 45, {}, 0), "23:50");
    EXPECT_EQ(HourStartText(1450, 45, {}, 0), "00:10");
    // 1380 plus 50 plus the 10-minute break is exactly 1440, which shows as 00:00.
    EXPECT_EQ(HourStartText(1380, 50, {10}, 1), "00:00");
}

class SlotMarks : public ::testing::TestWithParam<TSlotMode> {
  protected:
    SlotMarks() : project(test::MakeLoadsSchool(s)), input(project->Input()) {
        // The mode picks whose slots are marked: a teacher for unavailability, a class for allowed
        // gaps.
        owner = GetParam() == smTeacherUnavail ? s.Aliyev : s.Class5A;
        other = GetParam() == smTeacherUnavail ? s.Babayev : s.Class5B;
        grid = BuildSlotGrid(*project, GetParam(), owner);
    }
    int Marked(const std::vector<TSlotKey>& keys) {
        return MarkedSlotCount(input, GetParam(), owner, keys);
    }

    test::TLoadsSchool s;
    std::unique_ptr<TKorvane_Project> project;
    TScheduleInput& input;
    std::int32_t owner = -1, other = -1;
    TSlotGrid grid;
};

TEST_P(SlotMarks, BulkToggleMarksAllUnlessAllAreMarked) {
    const std::vector<TSlotKey> column = grid.SlotsOfColumn(3);
    ASSERT_EQ(column.size(), GetParam() == smTeacherUnavail ? 7u : 5u);
    ToggleSlot(input, GetParam(), owner, column[1]);
    // With only one slot of the column marked, the toggle marks the rest and reports a change.
    EXPECT_TRUE(BulkToggleSlots(input, GetParam(), owner, column));
    EXPECT_EQ(Marked(column), static_cast<int>(column.size()));
    EXPECT_TRUE(BulkToggleSlots(input, GetParam(), owner, column));
    EXPECT_EQ(Marked(grid.AllSlots()), 0);
    // An empty list changes nothing and returns false.
    EXPECT_FALSE(BulkToggleSlots(input, GetParam(), owner, {}));

    // No slot is entered twice, and the other owner's marks are untouched.
    SetSlotMarked(input, GetParam(), other, column[0], true);
    SetSlotMarked(input, GetParam(), owner, column[0], true);
    SetSlotMarked(input, GetParam(), owner, column[0], true);
    const std::size_t entries = GetParam() == smTeacherUnavail
                                    ? input.AllTeacherUnavailabilities().size()
                                    : input.AllAllowedGaps().size();
    // One entry for the other owner and one for this owner, since marking a slot that is already
    // marked adds nothing.
    EXPECT_EQ(entries, 2u);
    UnmarkSlots(input, GetParam(), owner, grid.AllSlots());
    EXPECT_TRUE(IsSlotMarked(input, GetParam(), other, column[0]));
    ClearAllSlots(input, GetParam());
    // Clearing drops the marks of every owner in this mode.
    EXPECT_FALSE(IsSlotMarked(input, GetParam(), other, column[0]));
}

INSTANTIATE_TEST_SUITE_P(Modes, SlotMarks, ::testing::Values(smTeacherUnavail, smAllowedGap));

}  // namespace
}  // namespace korvane
