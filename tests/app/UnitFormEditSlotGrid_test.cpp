// The slot-grid editor driven by mouse presses on its grid: single and bulk toggles,
// both clear buttons, the owner change, the count line, its widths, and a picture of
// each mode.

#include "app/UnitFormEditSlotGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "tests/app/ListEditorFixture.h"
#include "tests/app/LoadsSchool.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;

// Each test starts from the loads school with two break durations and class 5B narrowed to Monday,
// Wednesday and Friday. The modified flag is cleared last, so any IsModified check in a test sees
// only what the dialog itself changed.
class SlotDialog : public ::testing::Test {
  protected:
    // Members are built in declaration order, and project comes before input, so the reference
    // binds to the input of a project that already exists.
    SlotDialog() : project(test::MakeLoadsSchool(s)), input(project->Input()) {
        // Every expected text in these tests is language 0; the tests that switch languages set it
        // back to 0 before they end.
        SetCurrentLanguage(0);
        project->SetBreakDurations({5, 15});
        TWeekDays days;
        for (const TWeekDay d : {wdMonday, wdWednesday, wdFriday}) days.Include(d);
        TClassInfo cls;
        input.FindClass(s.Class5B, cls);
        cls.WorkingDays = days;
        // The class is read, changed and written back whole, so 5B keeps every field except its
        // working days.
        input.UpdateClass(s.Class5B, cls);
        project->SetIsModified(false);
    }
    // Each call builds a new dialog, and resetting the pointer destroys the previous one. Setup
    // picks the mode before the first show, so the grid is built for that mode.
    void Open(TSlotMode mode) {
        dialog = std::make_unique<TFormEditSlotGrid>(project.get());
        dialog->Setup(mode);
        dialog->show();
    }
    TSlotGridView& Grid() { return Child<TSlotGridView>(*dialog, "fGrid"); }
    // The row is scrolled into view before the click. Without that, a row below the first screen,
    // such as row 28 of the four-week cycle, would have no visible cell to hit at its CellRect
    // centre.
    void Press(int column, int row) {
        Grid().ScrollToRow(row);
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                          Grid().CellRect(column, row).center());
    }
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to run the dialog's owner change. If the id is not listed,
    // findData gives -1 and the combo is left with no item.
    void PickOwner(std::int32_t id) {
        QComboBox& combo = Child<QComboBox>(*dialog, "fComboOwner");
        combo.setCurrentIndex(combo.findData(id));
        emit combo.activated(combo.currentIndex());
    }
    QString Count() { return Child<QLabel>(*dialog, "fLblCount").text(); }
    // The drawn colour at the centre of a cell.
    QColor Drawn(int column, int row) {
        // Pending paints are run first, so the grabbed viewport shows the latest toggle.
        QApplication::processEvents();
        const QImage image = Grid().viewport()->grab().toImage();
        // The colour is read 4 pixels in from the cell's top-left corner, not from its centre.
        return image.pixelColor(Grid().CellRect(column, row).topLeft() + QPoint(4, 4));
    }

    // Declared first, so it is built before, and torn down after, every other member, the dialog
    // included.
    test::TAppFirst app;
    // Tests queue their replies in Answers and read the boxes that were shown from Boxes.
    test::TStrictDialogs boxes;
    test::TLoadsSchool s;
    std::unique_ptr<TKorvane_Project> project;
    TScheduleInput& input;
    // Declared last, so the dialog is destroyed before the project it was given.
    std::unique_ptr<TFormEditSlotGrid> dialog;
};

TEST_F(SlotDialog, TeacherCellsToggleOneByOneAndByHourOrDay) {
    Open(smTeacherUnavail);
    EXPECT_EQ(dialog->windowTitle(), "Teacher unavailable");
    EXPECT_EQ(Child<QLabel>(*dialog, "fLblOwner").text(), "Teacher:");
    EXPECT_EQ(Child<QLabel>(*dialog, "fHint").text(),
              QStringLiteral("Click cell to toggle \u2022 Click day/hour header for bulk toggle"));
    ASSERT_EQ(dialog->OwnerID(), s.Aliyev);
    // 8 rows: the header row plus the seven days of a one-week cycle.
    EXPECT_EQ(Grid().Grid().RowCount(), 8);
    EXPECT_EQ(Count(), "0 slots marked");

    // Columns 0 and 1 hold no hours, so column 3 is hour index 1. Row 2 is Tuesday because row 0
    // is the header and row 1 is Monday.
    Press(3, 2);  // Tuesday, hour 2
    EXPECT_TRUE(input.IsTeacherUnavailable(s.Aliyev, TSlotKey::Make(0, wdTuesday, 1)));
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(Drawn(3, 2), QColor(255, 128, 64));
    EXPECT_EQ(Count(), "1 slots marked");

    // A press on an hour header with 1 of the 7 days marked marks the whole column, which gives 7.
    // A second press, with all 7 marked, clears it.
    Press(3, 0);  // some of the column marked: all of it
    EXPECT_EQ(Count(), "7 slots marked");
    Press(3, 0);  // all marked: none
    EXPECT_EQ(Count(), "0 slots marked");
    // Column 1 is the day header, so Sunday gets all of its hours. A count of 6 means six hours
    // per day here, and hour index 5 is the last of them.
    Press(1, 7);  // Sunday over all hours
    EXPECT_EQ(Count(), "6 slots marked");
    EXPECT_TRUE(input.IsTeacherUnavailable(s.Aliyev, TSlotKey::Make(0, wdSunday, 5)));
    // Column 0 ignores presses both on a day row and on the header row.
    Press(0, 7);  // the week column does nothing
    Press(0, 0);
    EXPECT_EQ(Count(), "6 slots marked");
    test::SavePicture(*dialog, "slot_grid_teacher.png");

    // Column 4 is hour index 2 of Sunday. Unmarking it takes the count from 6 to 5 and draws the
    // cell white.
    Press(4, 7);
    EXPECT_EQ(Count(), "5 slots marked");
    EXPECT_EQ(Drawn(4, 7), QColor(Qt::white));
    // The grid and count switch to Babayev, who has no marks of his own.
    PickOwner(s.Babayev);
    EXPECT_EQ(Count(), "0 slots marked");
    EXPECT_EQ(boxes.Boxes.size(), 0u);
}

TEST_F(SlotDialog, ClassGridFollowsItsWorkingDaysAndClearKeepsWhatItDoesNotShow) {
    // Tuesday was dropped from 5B's working days in the fixture, so this gap exists in the input
    // but has no row on 5B's grid.
    input.AddAllowedGap(s.Class5B, 0, wdTuesday, 2);  // a day the class no longer works
    Open(smAllowedGap);
    EXPECT_EQ(Child<QLabel>(*dialog, "fLblOwner").text(), "Class:");
    // The grid opens on class 5A: the header row plus Monday to Friday.
    EXPECT_EQ(Grid().Grid().RowCount(), 6);  // 5A: Monday to Friday
    PickOwner(s.Class5B);
    // 4 rows for 5B: the header plus Monday, Wednesday and Friday. Row 2 is therefore Wednesday.
    ASSERT_EQ(Grid().Grid().RowCount(), 4);
    EXPECT_EQ(Grid().Grid().CellText(1, 2), "Wed");
    Press(2, 1);
    // Column 7 is hour index 5 on Friday, the third shown day. Column 2 on row 1 is Monday, hour
    // index 0.
    Press(7, 3);
    EXPECT_EQ(Drawn(7, 3), QColor(128, 240, 128));
    EXPECT_EQ(Count(), "2 slots marked");
    test::SavePicture(*dialog, "slot_grid_gaps.png");

    project->SetIsModified(false);
    // Clear removes only the cells the grid shows. Of the three gaps of 5B, the hidden Tuesday one
    // is the only one left.
    Click(*dialog, "fBtnClear");
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(Count(), "0 slots marked");
    ASSERT_EQ(input.AllAllowedGaps().size(), 1u);
    EXPECT_EQ(input.AllAllowedGaps()[0].Day, wdTuesday);
}

TEST_F(SlotDialog, ClearAllConditionsAsksAndThenClearsEveryOwner) {
    input.AddTeacherUnavailable(s.Aliyev, 0, wdMonday, 0);
    input.AddTeacherUnavailable(s.Babayev, 0, wdMonday, 0);
    input.AddAllowedGap(s.Class5A, 0, wdMonday, 0);
    // In this mode the count covers only the selected owner, Aliyev, so Babayev's mark and the
    // class gap are not counted.
    Open(smTeacherUnavail);
    EXPECT_EQ(Count(), "1 slots marked");

    // A No reply must leave both unavailabilities in place and the project unmodified.
    boxes.Answers.push_back(TDialogAnswer::daNo);
    Click(*dialog, "fBtnClearGlobal");
    EXPECT_EQ(input.AllTeacherUnavailabilities().size(), 2u);
    EXPECT_FALSE(project->IsModified());

    boxes.Answers.push_back(TDialogAnswer::daYes);
    Click(*dialog, "fBtnClearGlobal");
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text, "Clear all conditions?");
    EXPECT_EQ(boxes.Boxes[1].Type, TBoxType::btYesNo);
    // The global clear empties every teacher's unavailabilities but leaves the allowed gaps of the
    // other mode.
    EXPECT_TRUE(input.AllTeacherUnavailabilities().empty());
    EXPECT_EQ(input.AllAllowedGaps().size(), 1u);
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(Count(), "0 slots marked");
}

TEST_F(SlotDialog, TheDialogWidensForManyHoursAndKeepsItsButtonsRight) {
    // Pairs of hours per day and expected dialog width: 12 hours widen the dialog to 852, while 6
    // hours give 720. Each pass reopens the dialog so the new hour count takes effect.
    const std::pair<int, int> cases[] = {{12, 852}, {6, 720}};
    for (const auto& [hours, client] : cases) {
        input.MutableOptions().HoursPerDay = hours;
        Open(smTeacherUnavail);
        EXPECT_EQ(dialog->width(), client) << hours;
        EXPECT_EQ(Grid().width(), SlotGridWidth(hours)) << hours;
        EXPECT_EQ(Grid().Grid().ColumnCount(), hours + 2);
        const QRect close = Child<QPushButton>(*dialog, "fBtnClose").geometry();
        const QRect clear = Child<QPushButton>(*dialog, "fBtnClear").geometry();
        // geometry().right() is inclusive, hence the +1: the Close button ends 16 pixels inside
        // the dialog's width.
        EXPECT_EQ(close.right() + 1, client - 16) << hours;
        EXPECT_EQ(close.width(), 90);
        EXPECT_EQ(clear.width(), 130);
        // The global clear button ends 6 pixels left of Close.
        EXPECT_EQ(Child<QPushButton>(*dialog, "fBtnClearGlobal").geometry().right() + 1 + 6,
                  close.left());
        // The last hour's cells lie inside the grid's view.
        EXPECT_LE(Grid().CellRect(hours + 1, 1).right(), Grid().viewport()->width()) << hours;
    }
}

TEST_F(SlotDialog, ALongCycleScrollsUnderItsFixedHeader) {
    input.MutableOptions().Form = ftFourWeek;
    Open(smTeacherUnavail);
    // 29 rows: the header plus 4 weeks of 7 days.
    ASSERT_EQ(Grid().Grid().RowCount(), 29);
    // Row 28 is 4 × 7 rows below the header, so it is week index 3, Sunday. Column 5 is hour index
    // 3.
    Press(5, 28);  // week 4, Sunday, hour 4: below the first screen
    EXPECT_TRUE(input.IsTeacherUnavailable(s.Aliyev, TSlotKey::Make(3, wdSunday, 3)));
    EXPECT_EQ(Drawn(5, 28), QColor(255, 128, 64));
    // Even with the grid scrolled to row 28, the header cell is still drawn in the Button colour
    // and maps back to (5, 0). The header stays in place.
    EXPECT_EQ(Drawn(5, 0), Grid().palette().color(QPalette::Button));
    EXPECT_EQ(Grid().CellAt(Grid().CellRect(5, 0).center()), QPoint(5, 0));
    test::SavePicture(*dialog, "slot_grid_scrolled.png");
}

TEST_F(SlotDialog, ShowsTheTextsOfTheLanguage) {
    SetCurrentLanguage(2);
    Open(smAllowedGap);
    EXPECT_EQ(dialog->windowTitle(), TextOf(95, 2));
    EXPECT_EQ(Grid().Grid().CellText(1, 1), TextOf(72, 2));
    EXPECT_EQ(Child<QPushButton>(*dialog, "fBtnClearGlobal").text(), TextOf(287, 2));
    // The count's text is a template whose %d is filled with the number of marks.
    EXPECT_EQ(Count(), TextOf(219, 2).replace("%d", "0"));
    test::SavePicture(*dialog, "slot_grid_gaps_ru.png");
    // Resets the language so the tests that follow compare against language 0 texts.
    SetCurrentLanguage(0);
}

// An empty project has no owner, so the handlers are called directly. Neither a cell, nor a
// header, nor Clear may change anything.
TEST_F(SlotDialog, WithoutAnOwnerNothingHappens) {
    auto empty = test::EmptyProject();
    dialog = std::make_unique<TFormEditSlotGrid>(empty.get());
    dialog->Setup(smAllowedGap);
    dialog->show();
    dialog->GridCellPressed(2, 1);
    dialog->GridCellPressed(2, 0);
    Click(*dialog, "fBtnClear");
    EXPECT_FALSE(empty->IsModified());
    EXPECT_EQ(Count(), "0 slots marked");
}

}  // namespace
}  // namespace korvane
