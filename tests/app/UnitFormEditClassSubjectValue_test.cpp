// The class-subject value editor: the weight's parse and format, and the dialog in
// its three modes, with rows whose names repeat or whose class is gone.

#include "app/UnitFormEditClassSubjectValue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <ostream>

#include "engine/UnitVyTableSampleSchool.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;

struct TParseCase {
    const char* Text;
    double Expected;
};

// Prints only the quoted input text, so a failing case is named by what was parsed rather than by
// the struct's raw bytes.
void PrintTo(const TParseCase& c, std::ostream* os) {
    *os << '"' << c.Text << '"';
}

class WeightParse : public ::testing::TestWithParam<TParseCase> {};

// Each case runs on its own, so one refused text cannot hide the result of the next.
TEST_P(WeightParse, TakesOnlyAFiniteDecimalNumber) {
    const double value = ParseWeight(QString::fromUtf8(GetParam().Text));
    EXPECT_DOUBLE_EQ(value, GetParam().Expected);
}

// Comma and dot both work as the decimal mark, surrounding spaces are trimmed, and a sign, an
// exponent and a bare leading or trailing dot are all taken. Anything else falls back to 1.0:
// letters, empty text, "nan", the infinities, 1e999 (which overflows), a second mark as in "1.2.3"
// or "1,000.5", hex, an inner space, and an exponent with no digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeightParse,
    ::testing::Values(TParseCase{"2,5", 2.5}, TParseCase{"2.5", 2.5}, TParseCase{" -0.75 ", -0.75},
                      TParseCase{"+3", 3.0}, TParseCase{".5", 0.5}, TParseCase{"4.", 4.0},
                      TParseCase{"1e2", 100.0}, TParseCase{"2.5E-1", 0.25}, TParseCase{"abc", 1.0},
                      TParseCase{"", 1.0}, TParseCase{"nan", 1.0}, TParseCase{"inf", 1.0},
                      TParseCase{"-infinity", 1.0}, TParseCase{"1e999", 1.0},
                      TParseCase{"1.2.3", 1.0}, TParseCase{"1,000.5", 1.0}, TParseCase{"0x10", 1.0},
                      TParseCase{"2 5", 1.0}, TParseCase{"e5", 1.0}));

// Rounds to three decimals and then drops trailing zeros, but keeps at least one. For example,
// 0.12345 becomes "0.123", 0.9999 rounds to 1.000 and shows as "1.0", and 1234.5678 becomes
// "1234.568".
TEST(WeightFormat, KeepsOneToThreeDecimals) {
    const std::pair<double, const char*> cases[] = {
        {3.0, "3.0"}, {0.12345, "0.123"}, {2.5, "2.5"},    {10.25, "10.25"},
        {0.0, "0.0"}, {-1.5, "-1.5"},     {0.9999, "1.0"}, {1234.5678, "1234.568"}};
    // The weight is streamed into the failure message so a mismatch names its case.
    for (const auto& [weight, text] : cases) EXPECT_EQ(FormatWeight(weight), text) << weight;
}

// Two classes named "5A" (IDs 1 and 3) and two subjects.
std::unique_ptr<TKorvane_Project> TwinClasses() {
    auto project = test::MakeSmallSchool();
    // The new class gets ID 3, so the two "5A" rows can only be told apart by ID.
    project->Input().AddClass("5A", DefaultWorkingDays(), 1, 6);
    // Clears the flag so a test can show that only the dialog's own action sets it again.
    project->SetIsModified(false);
    return project;
}

class ValueDialog : public ::testing::Test {
  protected:
    // Members are built in declaration order: the app first, then the box recorder, then the
    // project, which must exist before the dialog is given its pointer. Language 0 makes the
    // captions the English texts compared below.
    ValueDialog() : project(TwinClasses()), dialog(project.get()) { SetCurrentLanguage(0); }
    void Open(TPrefMode mode) {
        // The mode is chosen before the dialog is shown, so the first paint already has the mode's
        // widgets and rows.
        dialog.Setup(mode);
        dialog.show();
    }
    QComboBox& Classes() { return Child<QComboBox>(dialog, "fComboClass"); }
    QComboBox& Subjects() { return Child<QComboBox>(dialog, "fComboSubject"); }
    QLineEdit& Weight() { return Child<QLineEdit>(dialog, "fEditWeight"); }
    QTreeWidget& List() { return test::List(dialog, "fListView"); }
    // Selects by item data, which is the ID, not by the shown name. A missing ID gives findData
    // -1, which clears the combo.
    void Pick(QComboBox& combo, std::int32_t id) { combo.setCurrentIndex(combo.findData(id)); }
    double WeightOf(std::int32_t cls, std::int32_t subject) {
        TEarlyPreference pref;
        // Returns NAN when no preference is stored, so a test checks that a pair is gone with
        // std::isnan.
        return project->Input().GetEarlyPreference(cls, subject, pref) ? pref.Weight : NAN;
    }

    test::TAppFirst app;
    // Records every message box and hands out the answers a test scripts in Answers.
    test::TStrictDialogs boxes;
    std::unique_ptr<TKorvane_Project> project;
    TFormEditClassSubjectValue dialog;
};

TEST_F(ValueDialog, EarlyHoursAddsAndReplacesAPairsWeight) {
    Open(pmEarlyPref);
    // A fresh dialog starts with the default weight 1.0.
    EXPECT_EQ(Weight().text(), "1.0");
    EXPECT_EQ(dialog.windowTitle(), "Early hours");
    EXPECT_EQ(Child<QLabel>(dialog, "fLblValue").text(), "Weight:");
    // The class combo stays on its first entry, which the checks below expect to be 5A.
    Pick(Subjects(), test::kPhysics);
    Weight().setText("2,5");
    Click(dialog, "fBtnAdd");
    EXPECT_DOUBLE_EQ(WeightOf(test::kClass5A, test::kPhysics), 2.5);
    EXPECT_EQ(test::RowTexts(List(), 0), QStringList({"5A", "Physics", "2.5"}));
    EXPECT_TRUE(project->IsModified());

    // "nan" is refused by ParseWeight, so the update stores the fallback 1.0. The same pair is
    // replaced, so the row count stays at one.
    Weight().setText("nan");
    Click(dialog, "fBtnUpdate");
    EXPECT_DOUBLE_EQ(WeightOf(test::kClass5A, test::kPhysics), 1.0);
    EXPECT_EQ(List().topLevelItemCount(), 1);
    EXPECT_EQ(test::RowTexts(List(), 0).at(2), "1.0");
}

TEST_F(ValueDialog, ARowOfATwinNameSelectsItsOwnClass) {
    // Both pairs read "5A / Math" in the list. Class 1 lists first and class 3 second.
    project->Input().SetEarlyPreference(1, test::kMath, 0.5);
    project->Input().SetEarlyPreference(3, test::kMath, 0.12345);
    Open(pmEarlyPref);
    ASSERT_EQ(List().topLevelItemCount(), 2);
    EXPECT_EQ(test::RowTexts(List(), 1), QStringList({"5A", "Math", "0.123"}));

    ClickRow(List(), 1);
    // The row selects its class by ID, so the second "5A" entry (ID 3) is picked, not the first
    // one with the same name.
    EXPECT_EQ(Classes().currentData().toInt(), 3);
    EXPECT_EQ(Weight().text(), "0.123");
    Weight().setText("4");
    Click(dialog, "fBtnUpdate");
    EXPECT_DOUBLE_EQ(WeightOf(3, test::kMath), 4.0);
    // Class 1's weight is untouched, which shows that the update was keyed by ID.
    EXPECT_DOUBLE_EQ(WeightOf(1, test::kMath), 0.5);

    ClickRow(List(), 1);
    Click(dialog, "fBtnDelete");
    EXPECT_TRUE(std::isnan(WeightOf(3, test::kMath)));
    EXPECT_DOUBLE_EQ(WeightOf(1, test::kMath), 0.5);
    // In this mode, deleting one pair asks no question.
    EXPECT_TRUE(boxes.Boxes.empty());  // no question
}

TEST_F(ValueDialog, ARowWhoseClassIsGoneShowsItsIDAndDeletesItsOwnPair) {
    project->Input().SetConsecutivePolicy(1, test::kMath, cpPreferSpread);
    // Class 7 has no class record, so its row shows the bare ID where a name would be.
    project->Input().SetConsecutivePolicy(7, test::kPhysics, cpForcePaired);  // class 7 is gone
    Open(pmConsecutive);
    // One combo entry per policy value, four in all.
    EXPECT_EQ(Child<QComboBox>(dialog, "fComboPolicy").count(), 4);
    EXPECT_EQ(test::RowTexts(List(), 1),
              QStringList({"7", "Physics", "Forced paired (consecutive)"}));

    ClickRow(List(), 0);
    // The combo index equals the policy's enum value, so selecting a row sets the index straight
    // from the stored policy.
    EXPECT_EQ(Child<QComboBox>(dialog, "fComboPolicy").currentIndex(), int{cpPreferSpread});
    ClickRow(List(), 1);
    // No entry has ID 7, so the class combo is left empty while the subject is still found.
    EXPECT_EQ(Classes().currentIndex(), -1);
    EXPECT_EQ(Subjects().currentData().toInt(), test::kPhysics);
    // With no class chosen, Update writes nothing.
    Click(dialog, "fBtnUpdate");  // no class chosen: nothing written
    EXPECT_EQ(project->Input().AllConsecutivePreferences().size(), 2u);

    // Delete still removes the row's own pair, class 7 with Physics, even though no class is shown
    // in the combo.
    Click(dialog, "fBtnDelete");
    const auto left = project->Input().AllConsecutivePreferences();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ClassID, 1);
    EXPECT_EQ(test::FirstColumn(List()), QStringList({"5A"}));
}

TEST_F(ValueDialog, DeleteTakesThePairOfTheCombosWhenTheyChanged) {
    project->Input().SetEarlyPreference(1, test::kMath, 2.0);
    project->Input().SetEarlyPreference(2, test::kPhysics, 3.0);
    Open(pmEarlyPref);
    ClickRow(List(), 0);
    // The combos are moved away from the selected row's pair (1, Math).
    Pick(Classes(), 2);
    Pick(Subjects(), test::kPhysics);
    // When the combos differ from the selected row, Delete removes the combos' pair (2, Physics)
    // and leaves the row's pair alone.
    Click(dialog, "fBtnDelete");
    EXPECT_DOUBLE_EQ(WeightOf(1, test::kMath), 2.0);
    EXPECT_TRUE(std::isnan(WeightOf(2, test::kPhysics)));
}

TEST_F(ValueDialog, ClearAllEmptiesTheModesCollectionOnlyOnYes) {
    project->Input().SetConsecutivePolicy(1, test::kMath, cpPreferConsecutive);
    project->Input().SetEarlyPreference(1, test::kMath, 2.0);
    Open(pmConsecutive);
    // The first question is answered No and the second Yes.
    boxes.Answers = {TDialogAnswer::daNo, TDialogAnswer::daYes};
    Click(dialog, "fBtnClearGlobal");
    EXPECT_EQ(project->Input().AllConsecutivePreferences().size(), 1u);
    Click(dialog, "fBtnClearGlobal");
    EXPECT_TRUE(project->Input().AllConsecutivePreferences().empty());
    // Only the open mode's collection is cleared. The early-hours preference of the same pair
    // survives.
    EXPECT_EQ(project->Input().AllEarlyPreferences().size(), 1u);
    EXPECT_EQ(List().topLevelItemCount(), 0);
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Clear all conditions?");
}

TEST_F(ValueDialog, SplitsAreOnlyListed) {
    project->Input().SetSplit(test::kPhysics, test::kClass5A, 2);
    project->Input().SetSplit(test::kMath, test::kClass5B, 1);
    Open(pmSplit);
    EXPECT_EQ(test::RowTexts(List(), 0), QStringList({"5A", "Physics", "2"}));
    EXPECT_EQ(test::RowTexts(List(), 1), QStringList({"5B", "Math", "1"}));
    // In split mode, every editing control and button is hidden, leaving the list and Close.
    for (const char* hidden : {"fComboClass", "fComboSubject", "fEditWeight", "fComboPolicy",
                               "fBtnAdd", "fBtnUpdate", "fBtnDelete", "fBtnClearGlobal"})
        EXPECT_FALSE(Child(dialog, hidden).isVisible()) << hidden;
    EXPECT_TRUE(Child(dialog, "fBtnClose").isVisible());
    ClickRow(List(), 0);
    // The slots are called directly, because hidden buttons cannot be clicked. Each one does
    // nothing in this mode: no change, no modified flag and no box.
    dialog.BtnAddClick();
    dialog.BtnDeleteClick();
    dialog.BtnClearGlobalClick();
    EXPECT_EQ(project->Input().AllSplits().size(), 2u);
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST(ValueDialogAlone, PicturesOfTheSampleSchool) {
    test::TAppFirst app;
    auto project = test::EmptyProject();
    FillSampleSchool(project->Input());
    TScheduleInput& input = project->Input();
    const auto classes = input.AllClasses();
    const auto subjects = input.AllSubjects();
    // Reads classes[0..5] and subjects[0..6], so the sample school must hold at least six classes
    // and seven subjects. The weights go 0.5, 0.75, up to 1.75.
    for (std::size_t i = 0; i < 6; ++i) {
        input.SetEarlyPreference(classes[i].ID, subjects[i].ID, 0.5 + 0.25 * i);
        // The policy uses i % 4, so each of the four policy values appears.
        input.SetConsecutivePolicy(classes[i].ID, subjects[i + 1].ID,
                                   static_cast<TConsecutivePolicy>(i % 4));
    }
    // Each mode is paired with the language its picture is taken in. The consecutive-mode picture
    // uses language 3.
    const std::tuple<TPrefMode, int, const char*> modes[] = {
        {pmEarlyPref, 0, "editor-early-hours.png"},
        {pmConsecutive, 3, "editor-consecutive-tr.png"},
        {pmSplit, 0, "editor-splits.png"}};
    for (const auto& [mode, language, file] : modes) {
        SetCurrentLanguage(language);
        // A new dialog is built for each mode, so its captions are read in that mode's language.
        TFormEditClassSubjectValue dialog(project.get());
        dialog.Setup(mode);
        dialog.show();
        ClickRow(test::List(dialog, "fListView"), 1);
        test::SavePicture(dialog, file);
        // The Close caption is text 35 of the current language.
        EXPECT_EQ(Child<QPushButton>(dialog, "fBtnClose").text(), TextOf(35, language));
    }
    // Restores English so tests run after this one see the captions they expect.
    SetCurrentLanguage(0);
}

}  // namespace
}  // namespace korvane
