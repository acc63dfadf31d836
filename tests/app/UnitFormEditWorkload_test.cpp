// The loads editor driven as a planner drives it: its three views, the edit panel
// a row fills, the refusals it shows, the room a pair keeps, and the pictures of
// each view with room mode on.

#include "app/UnitFormEditWorkload.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "app/UnitWorkloadActions.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/app/LoadsSchool.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;
using test::RowTexts;

// The em dash shown in empty teacher and room cells.
const QString kDash = QStringLiteral("\u2014");

class LoadsDialog : public ::testing::Test {
  protected:
    // 5A Math has one teacher, 5 hours. 5A Physics has five teachers, 2 hours each, split in 5
    // groups. 5B Math belongs to Babayev, 4 hours. That makes 7 loads in all. 5A Physics requires
    // the Lab, and room mode is on, so the Rooms column and room combo take part.
    LoadsDialog() : project(test::MakeLoadsSchool(s)), input(project->Input()) {
        SetCurrentLanguage(0);
        project->SetUseRoomMode(true);
        input.AddLoad(s.Aliyev, s.Math, s.Class5A, 5);
        for (const std::int32_t t : {s.Aliyev, s.Babayev, s.Cavadov, s.Davudov, s.Eldarov})
            input.AddLoad(t, s.Physics, s.Class5A, 2);
        input.SetSplit(s.Physics, s.Class5A, 5);
        input.AddLoad(s.Babayev, s.Math, s.Class5B, 4);
        input.SetRoomRequirement(s.Class5A, s.Physics, s.Lab);
        project->SetIsModified(false);
    }
    void Open() {
        dialog = std::make_unique<TFormEditWorkload>(project.get());
        dialog->show();
    }
    QComboBox& Combo(const char* name) { return Child<QComboBox>(*dialog, name); }
    QTreeWidget& List() { return test::List(*dialog); }
    // The planner picks the item carrying the ID.
    void Pick(const char* combo, std::int32_t id) {
        QComboBox& c = Combo(combo);
        const int index = c.findData(id);
        ASSERT_GE(index, 0) << combo << " has no " << id;
        c.setCurrentIndex(index);
        // activated is emitted by hand, as only a user choice would send it, so the dialog's
        // handler runs.
        emit c.activated(index);
    }
    void View(TViewMode mode) {
        // The mode value is used as the combo index, so the order of the view modes must match the
        // order of the combo's items.
        Combo("ComboMode").setCurrentIndex(mode);
        emit Combo("ComboMode").activated(mode);
    }
    QStringList Captions() {
        QStringList captions;
        for (int c = 0; c < List().columnCount(); ++c) captions << List().headerItem()->text(c);
        return captions;
    }
    // A missing box reads as "none", so a wrong count fails the comparison instead of indexing
    // past the end.
    QString BoxText(std::size_t i) { return i < boxes.Boxes.size() ? boxes.Boxes[i].Text : "none"; }
    // The colour of the total as drawn: its darkest pixel, since the text is
    // antialiased against the window.
    QColor TotalColor() {
        QApplication::processEvents();
        const QImage image = Child<QLabel>(*dialog, "LabelTotal").grab().toImage();
        QColor darkest = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightness() < darkest.lightness()) darkest = c;
            }
        return darkest;
    }

    test::TAppFirst app;
    test::TStrictDialogs boxes;
    test::TLoadsSchool s;
    std::unique_ptr<TKorvane_Project> project;
    TScheduleInput& input;
    std::unique_ptr<TFormEditWorkload> dialog;
};

TEST_F(LoadsDialog, ByClassShowsFourTeachersTheRoomAndTheTotalOfTheClass) {
    Open();
    // Every named child widget must exist.
    for (const char* name :
         {"LabelTitle", "ComboMode", "ComboSelector", "LabelTotal", "ListView", "PanelEdit",
          "ComboSubject", "SpinHours", "ComboT1", "ComboT2", "ComboT3", "ComboT4", "ComboClassEdit",
          "ComboRoom", "BtnAdd", "BtnUpdate", "BtnDelete", "BtnClose"})
        EXPECT_NO_THROW(Child(*dialog, name)) << name;
    EXPECT_EQ(dialog->windowTitle(), "Loads");
    EXPECT_EQ(Captions(), (QStringList{"ID", "Subject", "Hours/cycle", "Teacher 1", "Teacher 2",
                                       "Teacher 3", "Teacher 4", "Rooms"}));
    ASSERT_EQ(Combo("ComboSelector").currentData().toInt(), s.Class5A);
    ASSERT_EQ(List().topLevelItemCount(), 2);
    // The five Physics loads fill one row per pair, holding the 2 hours once, and only four
    // teacher columns are shown. The total, 7, is 5 + 2, counted per pair and not per teacher.
    EXPECT_EQ(RowTexts(List(), 0), (QStringList{QString::number(s.Math), "Math", "5", "Aliyev",
                                                kDash, kDash, kDash, kDash}));
    EXPECT_EQ(RowTexts(List(), 1), (QStringList{QString::number(s.Physics), "Physics", "2",
                                                "Aliyev", "Babayev", "Cavadov", "Davudov", "Lab"}));
    EXPECT_EQ(Child<QLabel>(*dialog, "LabelTotal").text(), "7 / 30");
    EXPECT_EQ(TotalColor(), QColor(220, 100, 0));  // under 4 x 5 hours
    // The room combo holds only its placeholder and the Lab; the class rooms are left out.
    EXPECT_EQ(Combo("ComboRoom").itemText(0), QStringLiteral("\u2014 Class \u2014"));
    EXPECT_EQ(Combo("ComboRoom").count(), 2);  // the class rooms are not offered
    EXPECT_EQ(Combo("ComboT2").itemText(0), kDash);
    EXPECT_FALSE(Child(*dialog, "ComboClassEdit").isVisible());

    ClickRow(List(), 1);
    EXPECT_EQ(Combo("ComboSubject").currentData().toInt(), s.Physics);
    EXPECT_EQ(Child<QSpinBox>(*dialog, "SpinHours").value(), 2);
    EXPECT_EQ(Combo("ComboT4").currentText(), "Davudov");
    EXPECT_EQ(Combo("ComboRoom").currentText(), "Lab");
    test::SavePicture(*dialog, "loads_by_class.png");

    Pick("ComboSelector", s.Class5B);
    EXPECT_EQ(Child<QLabel>(*dialog, "LabelTotal").text(), "4 / 30");
    EXPECT_EQ(boxes.Boxes.size(), 0u);
}

TEST_F(LoadsDialog, CaptionsFollowTheLanguageAtEveryShow) {
    Open();
    // The dialog is hidden and shown again after each language change, since its captions are read
    // at show time.
    for (int language = 1; language <= 3; ++language) {
        SetCurrentLanguage(language);
        dialog->hide();
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), TextOf(29, language));
        EXPECT_EQ(Child<QLabel>(*dialog, "LabelMode").text(), TextOf(53, language) + ":");
        EXPECT_EQ(Combo("ComboMode").itemText(2), TextOf(56, language));
        EXPECT_EQ(List().headerItem()->text(7), TextOf(51, language));
        EXPECT_EQ(Combo("ComboRoom").itemText(0),
                  QStringLiteral("\u2014 ") + TextOf(42, language) + QStringLiteral(" \u2014"));
        EXPECT_EQ(Child<QAbstractButton>(*dialog, "BtnClose").text(), TextOf(35, language));
    }
    ClickRow(List(), 1);
    // Language 3 is left in place for this picture; the next show switches to language 1.
    test::SavePicture(*dialog, "loads_by_class_tr.png");
    SetCurrentLanguage(1);
    dialog->hide();
    dialog->show();
    ClickRow(List(), 1);
    test::SavePicture(*dialog, "loads_by_class_az.png");
    SetCurrentLanguage(0);
}

TEST_F(LoadsDialog, TheTotalIsRedForAnEmptyClassAndGreenAtCapacity) {
    // 26 more hours bring 5B to 4 + 26 = 30, the value shown after the slash.
    input.AddLoad(s.Cavadov, s.Chemistry, s.Class5B, 26);
    Open();
    EXPECT_EQ(TotalColor(), QColor(220, 100, 0));
    input.AddClass("6A", DefaultWorkingDays(), 0, 6);
    // The dialog is shown again so its selector lists the new class 6A, which has no loads.
    dialog->hide();
    dialog->show();
    Pick("ComboSelector", input.AllClasses().back().ID);
    EXPECT_EQ(Child<QLabel>(*dialog, "LabelTotal").text(), "0 / 30");
    EXPECT_EQ(TotalColor(), QColor(192, 0, 0));
    Pick("ComboSelector", s.Class5B);
    EXPECT_EQ(Child<QLabel>(*dialog, "LabelTotal").text(), "30 / 30");
    EXPECT_EQ(TotalColor(), QColor(0, 128, 0));
}

// First, one teacher is chosen as both T1 and T3. Then, with T3 cleared, Math is picked for 5A,
// which already has that pair. Last, Update and Delete are pressed with no row. All four are
// refused, and the 7 loads stay.
TEST_F(LoadsDialog, RefusalsShowTheirTextAndChangeNothing) {
    Open();
    Pick("ComboSubject", s.Chemistry);
    Pick("ComboT1", s.Aliyev);
    Pick("ComboT3", s.Aliyev);
    Click(*dialog, "BtnAdd");
    Pick("ComboSubject", s.Math);
    Pick("ComboT3", -1);
    Click(*dialog, "BtnAdd");
    Click(*dialog, "BtnUpdate");
    Click(*dialog, "BtnDelete");
    EXPECT_EQ(BoxText(0), "Same teacher selected multiple times.");
    EXPECT_EQ(BoxText(1), "This pair already exists. Use Update to modify.");
    EXPECT_EQ(BoxText(2), "Select a row first.");
    EXPECT_EQ(BoxText(3), "Select a row first.");
    EXPECT_EQ(input.LoadCount(), 7);
    EXPECT_FALSE(project->IsModified());
}

TEST_F(LoadsDialog, ByClassUpdateOfAFiveTeacherPairReplacesAllItsLoads) {
    Open();
    ClickRow(List(), 1);
    // Clearing T2 to T4 leaves Aliyev alone. The five loads of the pair, Eldarov's included though
    // no column shows him, become one load of 3 hours, and the split falls to 1.
    Pick("ComboT2", -1);
    Pick("ComboT3", -1);
    Pick("ComboT4", -1);
    Child<QSpinBox>(*dialog, "SpinHours").setValue(3);
    Click(*dialog, "BtnUpdate");
    EXPECT_EQ(LoadCountOfPair(input, s.Class5A, s.Physics), 1);
    EXPECT_EQ(input.GetSplit(s.Physics, s.Class5A), 1);
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(RowTexts(List(), 1).mid(2, 3), (QStringList{"3", "Aliyev", kDash}));
    EXPECT_EQ(boxes.Boxes.size(), 0u);
}

TEST_F(LoadsDialog, AClassRoomRequirementSurvivesAnUpdateUnlessARoomIsPicked) {
    // Room5A is a class room and is not offered, so the combo shows the placeholder. An update
    // that leaves the placeholder untouched keeps the requirement.
    input.SetRoomRequirement(s.Class5A, s.Math, s.Room5A);
    Open();
    ClickRow(List(), 0);
    EXPECT_EQ(Combo("ComboRoom").currentIndex(), 0);  // the class room is not listed
    Child<QSpinBox>(*dialog, "SpinHours").setValue(6);
    Click(*dialog, "BtnUpdate");
    std::int32_t room = -1;
    ASSERT_TRUE(input.GetRoomRequirement(s.Class5A, s.Math, room));
    EXPECT_EQ(room, s.Room5A);

    ClickRow(List(), 0);
    // The placeholder's data is -1. Only this explicit pick of it removes the requirement.
    Pick("ComboRoom", -1);
    Click(*dialog, "BtnUpdate");
    EXPECT_FALSE(input.GetRoomRequirement(s.Class5A, s.Math, room));
}

TEST_F(LoadsDialog, WithRoomModeOffNoRoomIsShownOrTouched) {
    project->SetUseRoomMode(false);
    Open();
    // 7 columns: the Rooms column is dropped.
    EXPECT_EQ(List().columnCount(), 7);
    EXPECT_FALSE(Child(*dialog, "ComboRoom").isVisible());
    ClickRow(List(), 1);
    boxes.Answers.push_back(TDialogAnswer::daYes);
    Click(*dialog, "BtnDelete");
    EXPECT_EQ(BoxText(0), "Delete this pair?");
    EXPECT_EQ(LoadCountOfPair(input, s.Class5A, s.Physics), 0);
    std::int32_t room = -1;
    // The pair's loads and its split entry are deleted, but its Lab requirement stays.
    EXPECT_TRUE(input.GetRoomRequirement(s.Class5A, s.Physics, room));
    EXPECT_EQ(input.AllSplits().size(), 0u);
}

TEST_F(LoadsDialog, ByClassDeleteAnsweredNoKeepsThePair) {
    Open();
    ClickRow(List(), 0);
    // Answering No keeps the pair's load and leaves the project unmodified.
    boxes.Answers.push_back(TDialogAnswer::daNo);
    Click(*dialog, "BtnDelete");
    EXPECT_EQ(LoadCountOfPair(input, s.Class5A, s.Math), 1);
    EXPECT_FALSE(project->IsModified());
}

TEST_F(LoadsDialog, ByTeacherListsTheLoadsAndRefusesAnUpdateIntoACopy) {
    Open();
    View(vmByTeacher);
    EXPECT_EQ(Captions(), (QStringList{"#", "Class", "Subject", "Hours/cycle"}));
    EXPECT_EQ(Child<QLabel>(*dialog, "LabelSelector").text(), "Teacher:");
    EXPECT_TRUE(Child(*dialog, "ComboClassEdit").isVisible());
    EXPECT_FALSE(Child(*dialog, "ComboT1").isVisible());
    // Babayev has 5A Physics, 2 hours, and 5B Math, 4 hours, so his total is 6.
    Pick("ComboSelector", s.Babayev);
    ASSERT_EQ(List().topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(List(), 1), (QStringList{"2", "5B", "Math", "4"}));
    EXPECT_EQ(Child<QLabel>(*dialog, "LabelTotal").text(), "6");
    test::SavePicture(*dialog, "loads_by_teacher.png");

    ClickRow(List(), 1);
    EXPECT_EQ(Combo("ComboClassEdit").currentData().toInt(), s.Class5B);
    // Moving his 5B Math load onto 5A Physics, a pair he already has, is refused. The load stays
    // in 5B, and the panel keeps the refused choice instead of going back to the row.
    Pick("ComboClassEdit", s.Class5A);
    Pick("ComboSubject", s.Physics);
    Click(*dialog, "BtnUpdate");
    EXPECT_EQ(BoxText(0), "This pair already exists. Use Update to modify.");
    EXPECT_EQ(input.AllLoads().back().ClassID, s.Class5B);
    EXPECT_EQ(Combo("ComboClassEdit").currentData().toInt(), s.Class5A);  // as it was

    // Choosing another row and then row 1 again reloads the panel from the row, so only the hours
    // change this time.
    ClickRow(List(), 0);
    ClickRow(List(), 1);
    Child<QSpinBox>(*dialog, "SpinHours").setValue(3);
    Click(*dialog, "BtnUpdate");
    EXPECT_EQ(input.AllLoads().back().HoursPerCycle, 3);
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST_F(LoadsDialog, AllLoadsIsReadOnly) {
    Open();
    // This view lists one row per load. The total shows the count of loads and their hours, 5 + 5
    // × 2 + 4 = 19.
    View(vmAll);
    EXPECT_EQ(Captions(), (QStringList{"#", "Teacher", "Class", "Subject", "Hours/cycle"}));
    EXPECT_EQ(List().topLevelItemCount(), 7);
    EXPECT_EQ(RowTexts(List(), 6), (QStringList{"7", "Babayev", "5B", "Math", "4"}));
    EXPECT_EQ(Child<QLabel>(*dialog, "LabelTotal").text(), "7  |  19");
    EXPECT_FALSE(Child(*dialog, "PanelEdit").isVisible());
    EXPECT_FALSE(Child(*dialog, "ComboSelector").isVisible());
    test::SavePicture(*dialog, "loads_all.png");
    ClickRow(List(), 0);
    // The slots are called directly because the panel is hidden. Each one must do nothing and show
    // no box.
    dialog->BtnAddClick();
    dialog->BtnUpdateClick();
    dialog->BtnDeleteClick();
    EXPECT_EQ(input.LoadCount(), 7);
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(boxes.Boxes.size(), 0u);

    // Every show starts by class.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(dialog->Mode(), vmByClass);
    EXPECT_EQ(Combo("ComboMode").currentIndex(), 0);
    EXPECT_TRUE(Child(*dialog, "PanelEdit").isVisible());
}

TEST_F(LoadsDialog, AnUpdateThatRaisesHalfWayIsShownAndTheListFollowsTheInput) {
    // Subject 99 does not exist in the project, so its row shows "?" as the name.
    constexpr std::int32_t kGoneSubject = 99;
    input.AddLoad(s.Cavadov, kGoneSubject, s.Class5A, 1);
    Open();
    ASSERT_EQ(List().topLevelItemCount(), 3);
    EXPECT_EQ(RowTexts(List(), 2).mid(0, 2), (QStringList{"99", "?"}));
    ClickRow(List(), 2);
    Pick("ComboT1", s.Davudov);
    Pick("ComboRoom", s.Lab);
    // The update throws inside SetRoomRequirement and the dialog shows an error box. The teacher
    // change made before the throw stays in the input, the project is marked modified, and the
    // reloaded list shows Davudov.
    Click(*dialog, "BtnUpdate");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMsgKind::mkError);
    EXPECT_TRUE(boxes.Boxes[0].Text.contains("SetRoomRequirement"));
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(RowTexts(List(), 2)[3], "Davudov");
}

}  // namespace
}  // namespace korvane
