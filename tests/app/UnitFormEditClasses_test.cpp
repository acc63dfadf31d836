// The classes editor: the load-against-capacity colours and columns as plain
// functions, and the dialog driven offscreen on a small school and the sample school.

#include "app/UnitFormEditClasses.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <ostream>
#include <set>

#include "app/UnitEditorList.h"
#include "document/KorvaneAtomCard.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;
using test::List;

// ----- Load, capacity and colour ------------------------------------------------------

struct TColourCase {
    // Also becomes the test's name, through the name generator at the end of the instantiation.
    const char* Name;
    // Each entry is one load. With SameSubject, all loads share subject S0 and each gets its own
    // teacher.
    std::vector<std::int32_t> LoadHours;  // one subject each, unless SameSubject
    bool SameSubject = false;
    // ftAltUstWeek doubles the capacity, as the last case shows (35 becomes 70).
    TFormType Form = ftSingleWeek;
    std::int32_t ExpectedLoad;
    std::int32_t ExpectedCapacity;
    TColor Expected;
};

void PrintTo(const TColourCase& c, std::ostream* os) {
    *os << c.Name;
}

class ClassRowColour : public ::testing::TestWithParam<TColourCase> {};

// The class has 4 to 7 hours a day on the five default days. The capacity is 5 × 7 = 35 a week,
// and the cases put the lower bound at 5 × 4 = 20. A load of 0 or one above the capacity is red,
// one below the bound is orange, and anything from the bound to the capacity is green.
TEST_P(ClassRowColour, ComparesTheLoadWithTheDaysHours) {
    const TColourCase& c = GetParam();
    TScheduleInput input;
    TSolverOptions options = input.Options();
    options.Form = c.Form;
    input.SetOptions(options);
    const std::int32_t cls = input.AddClass("5A", DefaultWorkingDays(), 4, 7);
    const std::int32_t teacher = input.AddTeacher("T");
    std::int32_t subject = input.AddSubject("S0");
    for (std::size_t i = 0; i < c.LoadHours.size(); ++i) {
        // Every load after the first gets a new subject, so the hours add up. For example, 10 + 10
        // + 10 = 30.
        if (!c.SameSubject && i > 0) subject = input.AddSubject("S" + std::to_string(i));
        // With a new teacher for each load on one subject, the loads are parallel groups. The case
        // shows that 3 and 2 count as 3, not 5.
        const std::int32_t t = c.SameSubject ? input.AddTeacher("T" + std::to_string(i)) : teacher;
        input.AddLoad(t, subject, cls, c.LoadHours[i]);
    }
    TClassInfo info;
    ASSERT_TRUE(input.FindClass(cls, info));
    EXPECT_EQ(ClassLoadHours(input, cls), c.ExpectedLoad);
    EXPECT_EQ(ClassCapacityHours(input, info), c.ExpectedCapacity);
    EXPECT_EQ(ClassRowColor(input, info), c.Expected);
}

// Two weeks give a capacity of 70 and a lower bound of 40, so 36 hours is orange.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassRowColour,
    ::testing::Values(
        TColourCase{"NoLoadIsRed", {}, false, ftSingleWeek, 0, 35, kRowOverColor},
        TColourCase{"ThirtyOfThirtyFiveIsGreen",
                    {10, 10, 10},
                    false,
                    ftSingleWeek,
                    30,
                    35,
                    kRowWithinColor},
        TColourCase{
            "EighteenUnderTwentyIsOrange", {18}, false, ftSingleWeek, 18, 35, kRowUnderColor},
        TColourCase{"TwentyIsGreen", {20}, false, ftSingleWeek, 20, 35, kRowWithinColor},
        TColourCase{"ThirtySixIsRed", {30, 6}, false, ftSingleWeek, 36, 35, kRowOverColor},
        TColourCase{"SplitGroupsCountOnce", {3, 2}, true, ftSingleWeek, 3, 35, kRowUnderColor},
        TColourCase{
            "TwoWeeksDoubleTheCapacity", {36}, false, ftAltUstWeek, 36, 70, kRowUnderColor}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WorkingDaysText, MarksDaysOffWithADot) {
    // One character per day from Monday to Sunday: the day's letter when it is worked, and a
    // middle dot when it is off.
    EXPECT_EQ(WorkingDaysText(DefaultWorkingDays()), QString::fromUtf8("MTWTF··"));
    TWeekDays days;
    days.Include(wdTuesday);
    days.Include(wdSunday);
    EXPECT_EQ(WorkingDaysText(days), QString::fromUtf8("·T····S"));
}

// ----- The dialog ---------------------------------------------------------------------

// Three classes; class 3 has a load and a lesson on the timetable, class 2 too.
std::unique_ptr<TKorvane_Project> ThreeClasses(std::int32_t shiftCount = 1) {
    auto project = test::MakeSmallSchool();
    TScheduleInput& input = project->Input();
    TSolverOptions options = input.Options();
    options.ShiftCount = shiftCount;
    input.SetOptions(options);
    // The new class becomes ID 3, with 1 to 6 hours a day.
    input.AddClass("5C", DefaultWorkingDays(), 1, 6);
    input.AddLoad(test::kAliyev, test::kMath, 3, 4);
    input.AddLoad(test::kCavadov, test::kPhysics, 2, 2);
    // One lesson for class 3 and one for class 2. The cards built from them are what the Up test
    // checks.
    project->SetResult(test::MakeResult({
        {test::Atom(1, 3, test::kMath, {test::kAliyev}), test::Slot(wdMonday, 0)},
        {test::Atom(2, 2, test::kPhysics, {test::kCavadov}), test::Slot(wdMonday, 1)},
    }));
    project->RebuildGraphicsFromResult();
    // Cleared last, so setting up the project itself does not count as a change.
    project->SetIsModified(false);
    return project;
}

class ClassesDialog : public ::testing::Test {
  protected:
    // A shift count of 2 is used by the derived fixture to make the shift combo appear.
    explicit ClassesDialog(std::int32_t shiftCount = 1)
        : project(ThreeClasses(shiftCount)), dialog(project.get()) {
        SetCurrentLanguage(0);
        dialog.show();
    }
    QLineEdit& Name() { return Child<QLineEdit>(dialog, "EditName"); }
    QSpinBox& Min() { return Child<QSpinBox>(dialog, "SpinMin"); }
    QSpinBox& Max() { return Child<QSpinBox>(dialog, "SpinMax"); }
    TClassInfo Class(std::int32_t id) {
        TClassInfo info;
        // A missing class is reported with its ID, and a default TClassInfo is returned so the
        // test can go on.
        EXPECT_TRUE(project->Input().FindClass(id, info)) << id;
        return info;
    }

    test::TAppFirst app;
    test::TStrictDialogs boxes;
    std::unique_ptr<TKorvane_Project> project;
    TFormEditClasses dialog;
};

TEST_F(ClassesDialog, ShowsOneColouredRowPerClassWithDefaultsInTheBoxes) {
    QTreeWidget& list = List(dialog);
    // The load column shows load / capacity. Class 5C has 4 hours against 5 days × 6 = 30.
    EXPECT_EQ(test::RowTexts(list, 2), QStringList({"3", "5C", QString::fromUtf8("MTWTF··"), "1",
                                                    "6", "4 / 30", "No shift"}));
    EXPECT_EQ(RowBackground(*list.topLevelItem(0)), kRowOverColor);   // no load
    // The lower bound is 5 days × 1 hour = 5.
    EXPECT_EQ(RowBackground(*list.topLevelItem(2)), kRowUnderColor);  // 4 < 5
    // With no row selected, the boxes hold the defaults: the default days and 4 to 7 hours.
    EXPECT_EQ(dialog.GetCheckedDays(), DefaultWorkingDays());
    EXPECT_EQ(Min().value(), 4);
    EXPECT_EQ(Max().value(), 7);
    EXPECT_EQ(Child<QCheckBox>(dialog, "ChkSat").text(), "Sat");
    EXPECT_EQ(list.headerItem()->text(6), "Shift:");
    // With one shift, the shift combo is hidden.
    EXPECT_FALSE(Child<QComboBox>(dialog, "fComboShift").isVisible());
}

TEST_F(ClassesDialog, AddRefusesNoDayAndAMinimumAboveTheMaximum) {
    Name().setText("6A");
    // The first Add fails on the empty day set.
    dialog.SetCheckedDays(TWeekDays{});
    Click(dialog, "BtnAdd");
    dialog.SetCheckedDays(DefaultWorkingDays());
    Min().setValue(6);
    Max().setValue(5);
    Click(dialog, "BtnAdd");
    Name().setText("  ");
    Min().setValue(2);
    // A blank name is refused without a box, so there are only two boxes for three clicks.
    Click(dialog, "BtnAdd");
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Select at least one working day.");
    EXPECT_EQ(boxes.Boxes[1].Text, "Min hours/day cannot exceed Max.");
    EXPECT_EQ(project->Input().ClassCount(), 3);
    EXPECT_FALSE(project->IsModified());
}

TEST_F(ClassesDialog, AddCreatesAClassWithoutShiftWhileShiftsAreHidden) {
    // A selected row does not change Add, which always creates a new class.
    ClickRow(List(dialog), 0);
    Name().setText(" 6A ");
    Min().setValue(2);
    Max().setValue(5);
    Click(dialog, "BtnAdd");
    // The added class gets the next ID, 4, and its name is trimmed.
    const TClassInfo added = Class(4);
    EXPECT_EQ(added.Name, "6A");
    EXPECT_EQ(added.MinHoursPerDay, 2);
    EXPECT_EQ(added.MaxHoursPerDay, 5);
    EXPECT_EQ(added.Shift, 0);
    // A new class gets its own room.
    EXPECT_NE(added.OwnRoomID, -1);
    // After an Add the name box is emptied. After an Update it is kept.
    EXPECT_EQ(Name().text(), "");
    EXPECT_EQ(List(dialog).topLevelItemCount(), 4);
    EXPECT_TRUE(project->IsModified());
}

TEST_F(ClassesDialog, UpdateRewritesTheSelectedClassAndKeepsItsRoom) {
    const std::int32_t room = Class(2).OwnRoomID;
    ClickRow(List(dialog), 1);
    EXPECT_EQ(Name().text(), "5B");
    EXPECT_EQ(Max().value(), 6);
    Name().setText("5B+");
    Child<QCheckBox>(dialog, "ChkSat").setChecked(true);
    Click(dialog, "BtnUpdate");
    const TClassInfo updated = Class(2);
    EXPECT_EQ(updated.Name, "5B+");
    EXPECT_TRUE(updated.WorkingDays.Contains(wdSaturday));
    // Update keeps the class's room instead of making a new one.
    EXPECT_EQ(updated.OwnRoomID, room);
    EXPECT_EQ(Name().text(), "5B+");
    EXPECT_EQ(test::RowTexts(List(dialog), 1).at(2), QString::fromUtf8("MTWTFS·"));
}

TEST_F(ClassesDialog, MinimisedAndRestoredItKeepsTheTypedNameAndTheSelection) {
    ClickRow(List(dialog), 1);
    Name().setText("5B+");
    Child<QCheckBox>(dialog, "ChkSat").setChecked(true);
    dialog.showMinimized();
    // Processing events lets the minimise and restore run. Neither must refill the boxes or drop
    // the selection.
    QApplication::processEvents();
    dialog.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(Name().text(), "5B+");
    EXPECT_TRUE(Child<QCheckBox>(dialog, "ChkSat").isChecked());
    EXPECT_EQ(dialog.SelectedClassID(), 2);
    Click(dialog, "BtnUpdate");  // no "Select a row first."
    EXPECT_EQ(Class(2).Name, "5B+");
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(ClassesDialog, UpdateWithoutARowAsksForOne) {
    Name().setText("X");
    Click(dialog, "BtnUpdate");
    Click(dialog, "BtnDelete");
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Select a row first.");
    EXPECT_EQ(boxes.Boxes[1].Text, "Select a row first.");
}

TEST_F(ClassesDialog, DeleteRemovesTheClassAndItsLoadsOnlyOnYes) {
    ClickRow(List(dialog), 2);
    boxes.Answers = {TDialogAnswer::daNo, TDialogAnswer::daYes};
    Click(dialog, "BtnDelete");
    // A No answer leaves the class and the modified flag as they were.
    EXPECT_TRUE(project->Input().HasClass(3));
    EXPECT_FALSE(project->IsModified());
    Click(dialog, "BtnDelete");
    EXPECT_FALSE(project->Input().HasClass(3));
    // Of the two loads that ThreeClasses added, only class 2's remains.
    EXPECT_EQ(project->Input().LoadCount(), 1);
    EXPECT_TRUE(project->IsModified());
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMsgKind::mkWarning);
    EXPECT_EQ(boxes.Boxes[0].Text,
              "Delete this class? All its loads, splits and preferences will be removed too.");
}

TEST_F(ClassesDialog, UpMovesTheClassToTheIDAboveEverywhereAndKeepsItSelected) {
    // The cards' classes and subjects; the lessons take the numbers of the new class order.
    const auto cardLessons = [&] {
        // A multiset, because one class can have several cards of the same subject.
        std::multiset<std::pair<std::int32_t, std::int32_t>> lessons;
        for (const auto& card : project->GridSheets().at(0)->AtomCards())
            lessons.insert({card->ClassID(), card->SubjectID()});
        return lessons;
    };
    std::multiset<std::pair<std::int32_t, std::int32_t>> swapped;
    // The expected cards are worked out before the click, with IDs 2 and 3 exchanged, because Up
    // swaps the IDs everywhere, cards included.
    for (const auto& [cls, subject] : cardLessons()) swapped.insert({cls == 2 ? 3 : cls == 3 ? 2 : cls, subject});
    ClickRow(List(dialog), 2);
    Click(dialog, "fBtnUp");
    EXPECT_EQ(Class(2).Name, "5C");
    EXPECT_EQ(Class(3).Name, "5B");
    // The loads keep their order, but the first one, which belonged to class 3, now carries ID 2.
    EXPECT_EQ(project->Input().AllLoads().at(0).ClassID, 2);  // the load of former class 3
    EXPECT_EQ(project->Input().AllLoads().at(1).ClassID, 3);
    EXPECT_EQ(cardLessons(), swapped);
    // The selection follows the moved class to its new ID.
    EXPECT_EQ(dialog.SelectedClassID(), 2);
    EXPECT_EQ(test::RowTexts(List(dialog), 1).at(1), "5C");
    EXPECT_TRUE(project->IsModified());

    // The next Up swaps ID 2 with ID 1.
    Click(dialog, "fBtnUp");  // repeated clicks keep moving it
    EXPECT_EQ(Class(1).Name, "5C");
    EXPECT_EQ(dialog.SelectedClassID(), 1);
}

TEST_F(ClassesDialog, TheEndsOfTheListDoNotMove) {
    ClickRow(List(dialog), 0);
    // The first row cannot go up and the last cannot go down. Both clicks leave the classes and
    // the flag untouched.
    Click(dialog, "fBtnUp");
    ClickRow(List(dialog), 2);
    Click(dialog, "fBtnDown");
    EXPECT_EQ(Class(1).Name, "5A");
    EXPECT_EQ(Class(3).Name, "5C");
    EXPECT_FALSE(project->IsModified());
}

class ClassesDialogWithShifts : public ClassesDialog {
  protected:
    ClassesDialogWithShifts() : ClassesDialog(2) {}
};

TEST_F(ClassesDialogWithShifts, RenamingKeepsAShiftTheComboLacks) {
    TClassInfo info = Class(3);
    // The stored shift is beyond the combo's range: with two shifts, the combo holds three
    // entries.
    info.Shift = 3;  // stored while the school had three shifts
    project->Input().UpdateClass(3, info);
    dialog.RefreshList();
    QComboBox& shifts = Child<QComboBox>(dialog, "fComboShift");
    EXPECT_TRUE(shifts.isVisible());
    EXPECT_EQ(shifts.count(), 3);
    // The list shows the stored shift even when the combo has no entry for it.
    EXPECT_EQ(test::RowTexts(List(dialog), 2).at(6), "Shift 3");

    ClickRow(List(dialog), 2);
    // With no entry for shift 3, the combo rests on index 0.
    EXPECT_EQ(shifts.currentIndex(), 0);
    Name().setText("5C renamed");
    Click(dialog, "BtnUpdate");
    // An Update that does not touch the combo keeps the stored shift instead of writing index 0.
    EXPECT_EQ(Class(3).Shift, 3);

    ClickRow(List(dialog), 2);
    shifts.setFocus();
    // One step down from index 0 is "Shift 1", which the next Update stores.
    QTest::keyClick(&shifts, Qt::Key_Down);  // the planner picks "Shift 1"
    Click(dialog, "BtnUpdate");
    EXPECT_EQ(Class(3).Shift, 1);

    Name().setText("6A");
    Click(dialog, "BtnAdd");
    // Add takes the shift the combo currently shows.
    EXPECT_EQ(Class(4).Shift, 1);
}

TEST_F(ClassesDialog, AnInputThatRefusesTheClassReportsWhy) {
    // A room this close to INT32_MAX runs the room ID counter to its end, so the input refuses the
    // new class, which needs its own room.
    project->Input().AddRoom(TRoomInfo{INT32_MAX - 1, "Last", false, -1});
    boxes.OnUnscripted = nullptr;
    Name().setText("6A");
    Click(dialog, "BtnAdd");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMsgKind::mkError);
    // The input's own message is shown unchanged in an error box.
    EXPECT_EQ(boxes.Boxes[0].Text, QString::fromUtf8("AddClass: otaq ID sayğacı maksimuma çatıb."));
    EXPECT_EQ(project->Input().ClassCount(), 3);
    EXPECT_FALSE(project->IsModified());
    // The typed name is kept so the planner can try again.
    EXPECT_EQ(Name().text(), "6A");
}

TEST(ClassesDialogAlone, WithoutAProjectEveryButtonDoesNothing) {
    test::TAppFirst app;
    test::TStrictDialogs boxes;
    // With no project, every button is clicked once below, and none of them may show a box or add
    // a row.
    TFormEditClasses dialog(nullptr);
    dialog.show();
    Child<QLineEdit>(dialog, "EditName").setText("X");
    for (const char* button : {"BtnAdd", "BtnUpdate", "BtnDelete", "fBtnUp", "fBtnDown"})
        Click(dialog, button);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(List(dialog).topLevelItemCount(), 0);
}

TEST(ClassesDialogAlone, PictureOfTheSampleSchool) {
    test::TAppFirst app;
    auto project = test::EmptyProject();
    FillSampleSchool(project->Input());
    for (const auto& [language, file] :
         {std::pair{0, "editor-classes.png"}, std::pair{2, "editor-classes-ru.png"}}) {
        SetCurrentLanguage(language);
        TFormEditClasses dialog(project.get());
        dialog.show();
        // A row is selected so the picture shows the boxes filled in.
        ClickRow(List(dialog), 3);
        test::SavePicture(dialog, file);
        EXPECT_EQ(List(dialog).topLevelItemCount(), project->Input().ClassCount());
        // The title is text 28 of the language.
        EXPECT_EQ(Child<QLabel>(dialog, "LabelTitle").text(), TextOf(28, language));
    }
    // Restores English for the tests that follow.
    SetCurrentLanguage(0);
}

}  // namespace
}  // namespace korvane
