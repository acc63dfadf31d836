// The teachers editor: the assigned-against-target colours, the split entries that
// follow a removed teacher's loads, and the dialog driven offscreen.

#include "app/UnitFormEditTeachers.h"
#include "platform/widgets/KorvaneQtTranslations.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <ostream>

#include "app/UnitEditorList.h"
#include "app/UnitSplitRecompute.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "engine/UnitVyTableValidation.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;
using test::List;

// ----- Colours ------------------------------------------------------------------------

struct TTeacherCase {
    // Hours assigned to the teacher, compared against Target.
    std::int32_t Assigned;
    std::int32_t Target;
    // The row colour expected for the pair; nullopt means the row is given no colour.
    std::optional<TColor> Expected;
};

// googletest uses this to name a failing case, for example "22 of 20".
void PrintTo(const TTeacherCase& c, std::ostream* os) {
    *os << c.Assigned << " of " << c.Target;
}

class TeacherRowColour : public ::testing::TestWithParam<TTeacherCase> {};

// Against a target of 20, both 18 and 22 are within, 17 is under and 23 is over. Against 5, 6 is
// still within, 7 is over and 3 is under. Both 0 of 0 and 0 of 20 give the over colour, and 9 of 0
// gives no colour.
TEST_P(TeacherRowColour, JudgesTheAssignedHoursWithinATenthOfTheTarget) {
    EXPECT_EQ(TeacherRowColor(GetParam().Assigned, GetParam().Target), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TeacherRowColour,
    ::testing::Values(TTeacherCase{22, 20, kRowWithinColor}, TTeacherCase{23, 20, kRowOverColor},
                      TTeacherCase{18, 20, kRowWithinColor}, TTeacherCase{17, 20, kRowUnderColor},
                      TTeacherCase{6, 5, kRowWithinColor}, TTeacherCase{7, 5, kRowOverColor},
                      TTeacherCase{3, 5, kRowUnderColor}, TTeacherCase{0, 0, kRowOverColor},
                      TTeacherCase{0, 20, kRowOverColor}, TTeacherCase{9, 0, std::nullopt}));

TEST(TeacherColumns, NoTargetShowsADash) {
    // A target of zero or below shows an em dash instead of a number.
    EXPECT_EQ(TeacherTargetText(0), QString::fromUtf8("—"));
    EXPECT_EQ(TeacherTargetText(-3), QString::fromUtf8("—"));
    EXPECT_EQ(TeacherTargetText(24), "24");
}

// Babayev teaches Physics in 5A and 5B, 3 hours each, for 6 in all. Cavadov's load in 5A's group
// is not taken off Babayev's hours, and Aliyev, who has no loads, has 0.
TEST(TeacherColumns, SplitGroupLoadsCountInFull) {
    TScheduleInput input;
    test::FillSmallSchoolInput(input);
    input.AddLoad(test::kBabayev, test::kPhysics, test::kClass5A, 3);
    input.AddLoad(test::kBabayev, test::kPhysics, test::kClass5B, 3);
    input.AddLoad(test::kCavadov, test::kPhysics, test::kClass5A, 3);
    EXPECT_EQ(TeacherLoadHours(input, test::kBabayev), 6);
    EXPECT_EQ(TeacherLoadHours(input, test::kAliyev), 0);
}

// ----- Splits after a removed teacher -------------------------------------------------

bool HasIssue(const TScheduleInput& input, const std::string& code) {
    // Every call runs a full validation of the input and looks for one issue code.
    const TValidationResult result = input.Validate();
    return std::any_of(result.Issues.begin(), result.Issues.end(),
                       [&](const TValidationIssue& i) { return i.Code == code; });
}

// 5A Physics is split in 3 groups among three teachers, and 5B Physics in 2 groups among two. 5A
// Math has one teacher with an entry of 1. The 5B Math entry has no load by Babayev.
TEST(SplitRecompute, ASplitFollowsTheLoadsLeftByARemovedTeacher) {
    TScheduleInput input;
    test::FillSmallSchoolInput(input);
    const std::int32_t d = input.AddTeacher("Dadashov");
    // 5A Physics in three groups, 5B Physics in two, 5A Math alone but with an entry.
    for (std::int32_t t : {test::kBabayev, test::kCavadov, d})
        input.AddLoad(t, test::kPhysics, test::kClass5A, 2);
    for (std::int32_t t : {test::kBabayev, test::kCavadov})
        input.AddLoad(t, test::kPhysics, test::kClass5B, 2);
    input.AddLoad(test::kBabayev, test::kMath, test::kClass5A, 4);
    input.SetSplit(test::kPhysics, test::kClass5A, 3);
    input.SetSplit(test::kPhysics, test::kClass5B, 2);
    input.SetSplit(test::kMath, test::kClass5A, 1);
    input.SetSplit(test::kMath, test::kClass5B, 1);  // no load of Babayev: untouched

    // After Babayev goes, 5A Physics has 2 teachers left and 5B Physics has 1, and each split
    // follows that count. 5A Math had only his load, so its entry goes too.
    ASSERT_TRUE(RemoveTeacherWithSplits(input, test::kBabayev));
    EXPECT_EQ(input.GetSplit(test::kPhysics, test::kClass5A), 2);
    EXPECT_EQ(input.GetSplit(test::kPhysics, test::kClass5B), 1);
    std::vector<TSplit> left = input.AllSplits();
    // Tells whether any split entry is left for the subject and class pair.
    const auto entry = [&](std::int32_t subject, std::int32_t cls) {
        return std::any_of(left.begin(), left.end(), [&](const TSplit& s) {
            return s.SubjectID == subject && s.ClassID == cls;
        });
    };
    EXPECT_FALSE(entry(test::kMath, test::kClass5A));  // no load left
    EXPECT_TRUE(entry(test::kMath, test::kClass5B));
    EXPECT_FALSE(HasIssue(input, "LSPL-001"));
    // A second removal finds no such teacher and returns false.
    EXPECT_FALSE(RemoveTeacherWithSplits(input, test::kBabayev));
}

// Two loads share the pair, but the pair had no split entry, so a recompute must not create one.
TEST(SplitRecompute, APairWithoutAnEntryGetsNone) {
    TScheduleInput input;
    test::FillSmallSchoolInput(input);
    input.AddLoad(test::kBabayev, test::kPhysics, test::kClass5A, 2);
    input.AddLoad(test::kCavadov, test::kPhysics, test::kClass5A, 2);
    const auto pair = TClassSubjectKey::Make(test::kClass5A, test::kPhysics);
    // Only this pair is recomputed, passed as a span of one element.
    RecomputeSplits(input, std::span(&pair, 1));
    EXPECT_TRUE(input.AllSplits().empty());
}

// ----- The dialog ---------------------------------------------------------------------

class TeachersDialog : public ::testing::Test {
  protected:
    // Babayev and Cavadov share 5A Physics, 3 hours each, split in 2 groups. Aliyev gets a target
    // of 20. The modified flag is cleared after the rebuild, so tests see only the dialog's
    // changes. project is declared before dialog, so the pointer is valid when the dialog is
    // built.
    TeachersDialog() : project(test::MakeSmallSchool()), dialog(project.get()) {
        SetCurrentLanguage(0);
        TScheduleInput& input = project->Input();
        input.AddLoad(test::kBabayev, test::kPhysics, test::kClass5A, 3);
        input.AddLoad(test::kCavadov, test::kPhysics, test::kClass5A, 3);
        input.SetSplit(test::kPhysics, test::kClass5A, 2);
        TTeacherInfo aliyev;
        input.FindTeacher(test::kAliyev, aliyev);
        aliyev.TargetHoursPerCycle = 20;
        input.UpdateTeacher(test::kAliyev, aliyev);
        project->RebuildGraphicsFromResult();
        project->SetIsModified(false);
        dialog.show();
    }
    QLineEdit& Name() { return Child<QLineEdit>(dialog, "EditName"); }
    QSpinBox& Target() { return Child<QSpinBox>(dialog, "SpinTarget"); }
    // A missing teacher fails the check, names the id, and returns a default info.
    TTeacherInfo Teacher(std::int32_t id) {
        TTeacherInfo info;
        EXPECT_TRUE(project->Input().FindTeacher(id, info)) << id;
        return info;
    }

    test::TAppFirst app;
    test::TStrictDialogs boxes;
    std::unique_ptr<TKorvane_Project> project;
    TFormEditTeachers dialog;
};

// Columns: ID, name, target, assigned hours. Aliyev's 0 hours against 20 take the over colour, as
// in the 0-of-20 case. Babayev has no target and 3 hours, so his row is not coloured.
TEST_F(TeachersDialog, ShowsTargetsAndAssignedHours) {
    QTreeWidget& list = List(dialog);
    EXPECT_EQ(test::RowTexts(list, 0), QStringList({"1", "Aliyev", "20", "0"}));
    EXPECT_EQ(test::RowTexts(list, 1), QStringList({"2", "Babayev", QString::fromUtf8("—"), "3"}));
    EXPECT_EQ(RowBackground(*list.topLevelItem(0)), kRowOverColor);
    EXPECT_EQ(RowBackground(*list.topLevelItem(1)), std::nullopt);
    EXPECT_EQ(list.headerItem()->text(2), "Target");
}

// The typed name is trimmed. The new teacher gets id 4 after the three existing ones, and both
// fields are emptied after the add.
TEST_F(TeachersDialog, AddAndUpdateWriteNameAndTarget) {
    Name().setText(" Dadashov ");
    Target().setValue(18);
    Click(dialog, "BtnAdd");
    EXPECT_EQ(Teacher(4).Name, "Dadashov");
    EXPECT_EQ(Teacher(4).TargetHoursPerCycle, 18);
    EXPECT_EQ(Name().text(), "");
    EXPECT_EQ(Target().value(), 0);

    ClickRow(List(dialog), 0);
    EXPECT_EQ(Target().value(), 20);
    Name().setText("Aliyeva");
    // A value of 200 is kept, so the spin box allows targets at least that high.
    Target().setValue(200);
    Click(dialog, "BtnUpdate");
    EXPECT_EQ(Teacher(1).Name, "Aliyeva");
    EXPECT_EQ(Teacher(1).TargetHoursPerCycle, 200);
    EXPECT_TRUE(project->IsModified());
    EXPECT_TRUE(boxes.Boxes.empty());
}

// Row 2 is Cavadov. The first delete is answered No and the second Yes. Only Babayev's load stays,
// and the 5A Physics split drops from 2 to 1, so validation raises no LSPL-001.
TEST_F(TeachersDialog, DeletingOneOfTwoSplitTeachersLeavesAValidSplit) {
    ClickRow(List(dialog), 2);
    boxes.Answers = {TDialogAnswer::daNo, TDialogAnswer::daYes};
    Click(dialog, "BtnDelete");
    EXPECT_TRUE(project->Input().HasTeacher(test::kCavadov));
    Click(dialog, "BtnDelete");
    EXPECT_FALSE(project->Input().HasTeacher(test::kCavadov));
    EXPECT_EQ(project->Input().LoadCount(), 1);
    EXPECT_EQ(project->Input().GetSplit(test::kPhysics, test::kClass5A), 1);
    EXPECT_FALSE(HasIssue(project->Input(), "LSPL-001"));
    EXPECT_EQ(test::FirstColumn(List(dialog)), QStringList({"1", "2"}));
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text,
              "Delete this teacher? Loads removed with the teacher: 1 (3 hours per cycle).");
}

// Babayev now has 2 loads, 3 + 4 = 7 hours. The JSON snapshot taken before the delete proves that
// the No reply left the input as it was.
TEST_F(TeachersDialog, DeletingATeacherWithLoadsWarnsOfThemAndNoChangesNothing) {
    project->Input().AddLoad(test::kBabayev, test::kMath, test::kClass5B, 4);
    const std::string before = ToJson(project->Input());
    ClickRow(List(dialog), 1);  // Babayev: 3 + 4 hours
    boxes.Answers = {TDialogAnswer::daNo};
    Click(dialog, "BtnDelete");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Type, TBoxType::btYesNo);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMsgKind::mkWarning);
    EXPECT_EQ(boxes.Boxes[0].Text,
              "Delete this teacher? Loads removed with the teacher: 2 (7 hours per cycle).");
    EXPECT_EQ(ToJson(project->Input()), before);
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(test::FirstColumn(List(dialog)), QStringList({"1", "2", "3"}));

    // A teacher without loads gets the plain confirmation text instead of the warning.
    ClickRow(List(dialog), 0);  // Aliyev: no loads
    boxes.Answers = {TDialogAnswer::daNo};
    Click(dialog, "BtnDelete");
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Kind, TMsgKind::mkConfirmation);
    EXPECT_EQ(boxes.Boxes[1].Text, "Delete selected item?");
}

TEST_F(TeachersDialog, PicturesOfTheDeleteQuestionInEnglishAndRussian) {
    const struct {
        int Language;
        const char* File;
        const char* Text;
    } cases[] = {
        {0, "delete-teacher-question.png",
         "Delete this teacher? Loads removed with the teacher: 1 (3 hours per cycle)."},
        {2, "delete-teacher-question-ru.png",
         "Удалить этого учителя? Вместе с ним будут удалены нагрузки: 1 (часов за цикл: 3)."},
    };
    // Each pass sets both the program's language and Qt's own translations, so the box's buttons
    // match its text. Boxes is emptied first, so each pass checks only its own box.
    for (const auto& c : cases) {
        SetCurrentLanguage(c.Language);
        LoadQtTranslations(c.Language);  // the box's own buttons
        boxes.Boxes.clear();
        ClickRow(List(dialog), 1);
        boxes.Answers = {TDialogAnswer::daNo};
        Click(dialog, "BtnDelete");
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, QString::fromUtf8(c.Text));
        test::SaveQuestionPicture(boxes.Boxes[0], c.File);
    }
    // Both languages are reset so the tests that follow start in language 0.
    SetCurrentLanguage(0);
    LoadQtTranslations(0);
}

TEST_F(TeachersDialog, MinimisedAndRestoredItKeepsTheTypedNameTargetAndSelection) {
    ClickRow(List(dialog), 1);
    Name().setText("Babayeva");
    Target().setValue(12);
    // The events are processed after the minimise and after the restore, so both state changes run
    // before the fields are checked.
    dialog.showMinimized();
    QApplication::processEvents();
    dialog.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(Name().text(), "Babayeva");
    EXPECT_EQ(Target().value(), 12);
    EXPECT_EQ(dialog.SelectedTeacherID(), test::kBabayev);
    // The kept name is written to the same teacher with no box.
    Click(dialog, "BtnUpdate");
    EXPECT_EQ(Teacher(test::kBabayev).Name, "Babayeva");
    EXPECT_TRUE(boxes.Boxes.empty());
}

// Down on the last row and Up on the first row do nothing, and the project stays unmodified.
TEST_F(TeachersDialog, DownExchangesIDsAndTheEndsDoNotMove) {
    ClickRow(List(dialog), 2);
    Click(dialog, "fBtnDown");
    ClickRow(List(dialog), 0);
    Click(dialog, "fBtnUp");
    EXPECT_FALSE(project->IsModified());

    // Down from the first row swaps ids 1 and 2, so Aliyev becomes 2 and Babayev 1. The first
    // load, Babayev's, now refers to id 1, and the selection follows Aliyev to id 2.
    Click(dialog, "fBtnDown");
    EXPECT_EQ(Teacher(2).Name, "Aliyev");
    EXPECT_EQ(Teacher(1).Name, "Babayev");
    EXPECT_EQ(project->Input().AllLoads().at(0).TeacherID, 1);
    EXPECT_EQ(dialog.SelectedTeacherID(), 2);
    EXPECT_TRUE(project->IsModified());
}

// Update and Delete with no row, then Update and Add with an empty name: four refused actions give
// only two boxes. The first box is the no-row text, and the input is left as it was.
TEST_F(TeachersDialog, RefusesWithoutARowOrAName) {
    Name().setText("X");
    Click(dialog, "BtnUpdate");
    Click(dialog, "BtnDelete");
    ClickRow(List(dialog), 0);
    Name().setText("");
    Click(dialog, "BtnUpdate");
    Click(dialog, "BtnAdd");
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Select a row first.");
    EXPECT_EQ(project->Input().TeacherCount(), 3);
    EXPECT_EQ(Teacher(1).Name, "Aliyev");
    EXPECT_FALSE(project->IsModified());
}

// This test has no fixture, so it builds its own app. The dialog lives inside the loop body, so
// each language gets a new dialog that is destroyed at the end of its pass.
TEST(TeachersDialogAlone, PictureOfTheSampleSchool) {
    test::TAppFirst app;
    auto project = test::EmptyProject();
    FillSampleSchool(project->Input());
    for (const auto& [language, file] :
         {std::pair{0, "editor-teachers.png"}, std::pair{1, "editor-teachers-az.png"}}) {
        SetCurrentLanguage(language);
        TFormEditTeachers dialog(project.get());
        dialog.show();
        ClickRow(List(dialog), 2);
        test::SavePicture(dialog, file);
        EXPECT_EQ(List(dialog).topLevelItemCount(), project->Input().TeacherCount());
        // The title label must show the text with id 27 in the language of that pass.
        EXPECT_EQ(Child<QLabel>(dialog, "LabelTitle").text(), TextOf(27, language));
    }
    SetCurrentLanguage(0);
}

}  // namespace
}  // namespace korvane
