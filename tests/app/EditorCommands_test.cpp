// The editor commands of the main window's ribbon: each opens its dialog on the
// current project and the window shows what the edit changed.

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "app/UnitFormEditClassSubjectValue.h"
#include "app/UnitFormEditClasses.h"
#include "app/UnitFormEditNamedItems.h"
#include "app/UnitMain.h"
#include "document/KorvaneAtomCard.h"
#include "document/KorvaneCommands.h"
#include "document/UnitRegistry.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/StatusBar.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;
using test::List;

class EditorCommands : public test::MainWindowFixture {
  protected:
    // The order matters: the fixture's own set-up must finish first, stopping on a fatal failure,
    // before the window is shown; then the small school is installed with its graphics rebuilt and
    // the modified flag cleared, so each test starts with an unmarked caption and one schedule
    // page.
    void SetUp() override {
        test::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        PointUpdateCheckNowhere();
        ASSERT_TRUE(ShowWindow());
        auto project = test::MakeSmallSchool();
        project->RebuildGraphicsFromResult();
        project->SetIsModified(false);
        SetCurrentProject(std::move(project));
        fWindow->RebuildSchedulePages();
        fWindow->UpdateCaption();
        fWindow->UpdateCommandStates();
    }
    // The next modal dialog is handed to script and closed.
    template <typename T>
    void OnDialog(std::function<void(T&)> script) {
        test::OnAcceptedDialog<T>(fDialogs, std::move(script));
    }

    // The window's dialogs consume the queued answers and modal scripts in order; tests check that
    // ModalScripts is empty afterwards to show that the dialog opened and took its script.
    test::TStrictDialogs fDialogs;
};

TEST_F(EditorCommands, SubjectsRenameTheCardsAndMarkTheCaption) {
    OnDialog<TFormEditNamedItems>([](TFormEditNamedItems& dialog) {
        // Row 0 must be Math's row, because the loop below expects every Math card on the first
        // sheet to show the new name.
        ClickRow(List(dialog), 0);
        Child<QLineEdit>(dialog, "EditName").setText("Algebra");
        Click(dialog, "BtnUpdate");
    });
    ASSERT_TRUE(fWindow->fBtnSubjects->isEnabled());
    fWindow->fBtnSubjects->click();
    EXPECT_TRUE(fDialogs.ModalScripts.empty());
    EXPECT_TRUE(fWindow->windowTitle().endsWith(" *")) << fWindow->windowTitle().toStdString();
    for (const auto& card : CurrentProject()->GridSheets().at(0)->AtomCards())
        if (card->SubjectID() == test::kMath) EXPECT_EQ(card->SubjectText(), "Algebra");
    EXPECT_EQ(fWindow->PageControl->count(), 1);
}

TEST_F(EditorCommands, ClassesMoveAClassAndThePagesFollow) {
    OnDialog<TFormEditClasses>([](TFormEditClasses& dialog) {
        // Moving row 1 up renumbers the classes by position: 5B, which had ID 2, becomes ID 1, so
        // FindClass(1) must find 5B.
        ClickRow(List(dialog), 1);
        Click(dialog, "fBtnUp");
    });
    fWindow->fBtnClasses->click();
    TClassInfo first;
    ASSERT_TRUE(CurrentProject()->Input().FindClass(1, first));
    EXPECT_EQ(first.Name, "5B");
    EXPECT_TRUE(fWindow->windowTitle().endsWith(" *"));
    EXPECT_EQ(fWindow->PageControl->count(), 1);
}

// A delete in an editor that takes 5A's Math with it: the lock of that lesson goes at
// once (no card of 5B takes it), and the status line, cut at 1024 pixels, and its tip
// say which lock went, named as the school named it before the delete.
struct TLockDeleteCase {
    const char* Name;
    // A pointer to the TFormMain member that holds the editor's ribbon button; the test applies it
    // to the window when it clicks.
    TBarLargeButton* TFormMain::*Button;
    std::function<void(EditorCommands&)> Script;  // queues the editor's script
};

class EditorDeletesALockedLesson : public EditorCommands,
                                   public ::testing::WithParamInterface<TLockDeleteCase> {
  public:
    template <typename T>
    void DeleteFirstRow() {
        OnDialog<T>([this](T& dialog) {
            ClickRow(List(dialog), 0);
            // The Yes is queued before the click because the delete's confirmation box is asked
            // during the click and takes the next queued answer.
            fDialogs.Answers.push_back(TDialogAnswer::daYes);
            Click(dialog, "BtnDelete");
        });
    }
};

// Row 0 is 5A in the Classes editor and Math in the Subjects editor, so either delete takes 5A's
// Math lesson with it; each Name also names the test and its screenshot file.
const TLockDeleteCase kLockDeleteCases[] = {
    {"Class5A", &TFormMain::fBtnClasses,
     [](EditorCommands& t) {
         // The downcast holds because these scripts are only run on an EditorDeletesALockedLesson
         // fixture.
         static_cast<EditorDeletesALockedLesson&>(t).DeleteFirstRow<TFormEditClasses>();
     }},
    {"SubjectMath", &TFormMain::fBtnSubjects,
     [](EditorCommands& t) {
         static_cast<EditorDeletesALockedLesson&>(t).DeleteFirstRow<TFormEditNamedItems>();
     }},
};

TEST_P(EditorDeletesALockedLesson, DropsTheLockAtOnceAndSaysSo) {
    TKorvane_Project& project = *CurrentProject();
    // A workload, so that the timetable's lessons are the school's (5A's split Physics
    // has none and stands on its own).
    project.Input().AddLoad(test::kAliyev, test::kMath, test::kClass5A, 1);
    project.Input().AddLoad(test::kAliyev, test::kMath, test::kClass5B, 1);
    project.Input().AddLoad(test::kCavadov, test::kPhysics, test::kClass5B, 1);
    fWindow->RebuildScheduleView();
    const auto& cards = project.GridSheets().at(0)->AtomCards();
    const auto math5A = std::find_if(cards.begin(), cards.end(), [](const auto& card) {
        return card->ClassID() == test::kClass5A && card->SubjectID() == test::kMath;
    });
    // The first sheet must hold a 5A Math card to lock, or the rest of the test has nothing to
    // check.
    ASSERT_NE(math5A, cards.end());
    project.ExecuteCommand(
        std::make_unique<TKorvaneToggleLockCommand>((*math5A)->AtomID(), (*math5A)->Slot(), true));
    GetParam().Script(*this);
    fWindow->resize(1024, 700);
    ((*fWindow).*GetParam().Button)->click();
    EXPECT_TRUE(fDialogs.ModalScripts.empty());
    // Both the project's locked slots and every card's own flag must be clear, so the lock is gone
    // from the model and from the view.
    EXPECT_TRUE(project.LockedSlots().empty());
    for (const auto& card : project.GridSheets().at(0)->AtomCards()) EXPECT_FALSE(card->Locked());
    const QString removed =
        "Locks removed, their lessons are no longer in the school: 5A Math (Aliyev, Mon 1)";
    // The removal notice comes after a " | " separator in the status text and after a line break
    // in the first panel's tooltip.
    EXPECT_TRUE(fWindow->StatusText().endsWith(" | " + removed))
        << fWindow->StatusText().toStdString();
    EXPECT_TRUE(fWindow->StatusBar->Panel(0)->toolTip().endsWith("\n" + removed));
    // A picture of the window is saved in the build directory, one per case, for a person to look
    // at; the check only requires that the save succeeds.
    EXPECT_TRUE(fWindow->grab().save(QStringLiteral(KORVANE_BINARY_DIR "/main-%1-deleted-lock-removed.png")
                                         .arg(GetParam().Name)));
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorDeletesALockedLesson, ::testing::ValuesIn(kLockDeleteCases),
                         [](const ::testing::TestParamInfo<TLockDeleteCase>& info) {
                             // Case names become test names, so each must be unique and hold only
                             // letters, digits and underscores.
                             return std::string(info.param.Name);
                         });

// One edit in the Classes or Teachers editor, and the Filter list the window offers after
// it: every entry's text and ID, the all-entry first. Pick names the entry chosen then.
struct TListEditCase {
    const char* Name;
    TGridPerspective Perspective;
    std::function<void(QDialog&, TScriptedDialogs&)> Edit;
    // The expected (text, ID) pairs are in combo order: after the all-entry, which carries -1, the
    // entries are sorted by name, not by ID.
    std::vector<std::pair<QString, std::int32_t>> Filter;
    QString Pick;
    // Lets gtest print a failing case by its name.
    friend void PrintTo(const TListEditCase& c, std::ostream* os) { *os << c.Name; }
};

// Types the name into the editor's EditName box and clicks the given button, which is a list
// editor's add or update step.
void EditName(QDialog& dialog, const char* name, const char* button) {
    Child<QLineEdit>(dialog, "EditName").setText(QString::fromLatin1(name));
    Click(dialog, button);
}

// The expected IDs trace how each edit numbers the list: moving 5B up gives it ID 1 and 5A ID 2, a
// rename keeps the ID, an add takes the next ID (3), deleting 5A leaves 5B at 2, and renaming
// teacher 1 to Zeynalov moves that teacher last in name order while it keeps ID 1.
const TListEditCase kListEdits[] = {
    {"MoveUp", gpClass,
     [](QDialog& d, TScriptedDialogs&) {
         ClickRow(List(d), 1);
         Click(d, "fBtnUp");
     },
     {{"— All —", -1}, {"5A", 2}, {"5B", 1}}, "5B"},
    {"Rename", gpClass,
     [](QDialog& d, TScriptedDialogs&) {
         ClickRow(List(d), 1);
         EditName(d, "6B", "BtnUpdate");
     },
     {{"— All —", -1}, {"5A", 1}, {"6B", 2}}, "6B"},
    {"Add", gpClass, [](QDialog& d, TScriptedDialogs&) { EditName(d, "5C", "BtnAdd"); },
     {{"— All —", -1}, {"5A", 1}, {"5B", 2}, {"5C", 3}}, "5C"},
    {"Delete", gpClass,
     [](QDialog& d, TScriptedDialogs& boxes) {
         ClickRow(List(d), 0);
         boxes.Answers.push_back(TDialogAnswer::daYes);
         Click(d, "BtnDelete");
     },
     {{"— All —", -1}, {"5B", 2}}, "5B"},
    {"RenameTeacher", gpTeacher,
     [](QDialog& d, TScriptedDialogs&) {
         ClickRow(List(d), 0);
         EditName(d, "Zeynalov", "BtnUpdate");
     },
     {{"— All —", -1}, {"Babayev", 2}, {"Cavadov", 3}, {"Zeynalov", 1}}, "Zeynalov"},
};

class ListEditsRefreshTheFilter : public EditorCommands,
                                  public ::testing::WithParamInterface<TListEditCase> {};

TEST_P(ListEditsRefreshTheFilter, ToTheCurrentNamesAndIDsAndPickingOneShowsIt) {
    const TListEditCase& edit = GetParam();
    CurrentProject()->SetScheduleViewMode(edit.Perspective);
    fWindow->RebuildScheduleView();
    fWindow->UpdateCommandStates();
    // The lambda runs during the click below, while edit is still in scope; it shows the dialog,
    // runs the case's edit with fDialogs for any confirmation answer, and accepts.
    fDialogs.ModalScripts.push_back([&](QDialog& dialog) {
        dialog.show();
        edit.Edit(dialog, fDialogs);
        return int{QDialog::Accepted};
    });
    (edit.Perspective == gpTeacher ? fWindow->fBtnTeachers : fWindow->fBtnClasses)->click();
    ASSERT_TRUE(fDialogs.ModalScripts.empty());

    QComboBox& filter = *fWindow->fComboFilter;
    std::vector<std::pair<QString, std::int32_t>> offered;
    // The filter is read back entry by entry, each text with its item data as an integer, to
    // compare with the case's list.
    for (int i = 0; i < filter.count(); ++i)
        offered.emplace_back(filter.itemText(i), filter.itemData(i).toInt());
    EXPECT_EQ(offered, edit.Filter);

    const int picked = filter.findText(edit.Pick);
    ASSERT_GE(picked, 0);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // test emits it by hand to run the window's pick handler.
    filter.setCurrentIndex(picked);
    emit filter.activated(picked);
    const std::int32_t id = filter.itemData(picked).toInt();
    const TKorvane_GridSheet& sheet = *CurrentProject()->GridSheets().at(0);
    // Picking one entry narrows the first sheet to that single ID and name; the teacher case is
    // checked through the same ClassOrder and ClassNames accessors.
    EXPECT_EQ(sheet.ClassOrder(), std::vector<std::int32_t>{id});
    EXPECT_EQ(sheet.ClassNames(), QStringList{edit.Pick});
}

INSTANTIATE_TEST_SUITE_P(ClassesAndTeachers, ListEditsRefreshTheFilter,
                         ::testing::ValuesIn(kListEdits),
                         [](const ::testing::TestParamInfo<TListEditCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(EditorCommands, TheCaptionIsMarkedAfterEachPreferenceEditor) {
    for (TBarLargeButton* button : {fWindow->fBtnTeachUnavail, fWindow->fBtnEarly,
                                    fWindow->fBtnConsec, fWindow->fBtnSplit,
                                    fWindow->fBtnAllowedGap}) {
        // Each round first clears the modified flag and the caption mark, so a mark seen after the
        // click can only come from that editor.
        CurrentProject()->SetIsModified(false);
        fWindow->UpdateCaption();
        ASSERT_FALSE(fWindow->windowTitle().endsWith(" *"));
        // What each editor does to the project with the planner's first change.
        fDialogs.ModalScripts.push_back([](QDialog&) {
            CurrentProject()->SetIsModified(true);
            return int{QDialog::Accepted};
        });
        button->click();
        EXPECT_TRUE(fDialogs.ModalScripts.empty());
        EXPECT_TRUE(fWindow->windowTitle().endsWith(" *"))
            << button->objectName().toStdString() << ": " << fWindow->windowTitle().toStdString();
    }
}

TEST_F(EditorCommands, EachCommandOpensItsDialog) {
    // Room mode is switched on and the command states are refreshed before every button, Rooms
    // among them, is asserted to be enabled.
    CurrentProject()->SetUseRoomMode(true);
    fWindow->UpdateCommandStates();
    const std::pair<TBarLargeButton*, const char*> commands[] = {
        {fWindow->fBtnSubjects, "FormEditNamedItems"},
        {fWindow->fBtnRooms, "FormEditNamedItems"},
        {fWindow->fBtnClasses, "FormEditClasses"},
        {fWindow->fBtnTeachers, "FormEditTeachers"},
        {fWindow->fBtnEarly, "FormEditClassSubjectValue"},
        {fWindow->fBtnConsec, "FormEditClassSubjectValue"},
        {fWindow->fBtnSplit, "FormEditClassSubjectValue"}};
    for (const auto& [button, dialogName] : commands) {
        ASSERT_TRUE(button->isEnabled()) << dialogName;
        // Each dialog is rejected at once, so no edit happens; only the modal box it leaves is
        // checked.
        fDialogs.ModalScripts.push_back([](QDialog&) { return int{QDialog::Rejected}; });
        button->click();
        ASSERT_FALSE(fDialogs.Boxes.empty()) << dialogName;
        EXPECT_EQ(fDialogs.Boxes.back().Type, TBoxType::btModal);
        // A modal box's Text is the dialog's objectName, which Subjects shares with Rooms and
        // which the three value editors share with one another.
        EXPECT_EQ(fDialogs.Boxes.back().Text, dialogName);
        // Clearing the boxes makes back() in the next round that command's own box.
        fDialogs.Boxes.clear();
    }
}

TEST_F(EditorCommands, EveryNameBoxStopsAtTheLongestName) {
    // The names of the longest length in the table the editor of button edits.
    const auto NamesOf = [this](const TBarLargeButton* button) {
        const TScheduleInput& input = CurrentProject()->Input();
        std::vector<std::string> names;
        const auto collect = [&](const auto& items) {
            for (const auto& item : items)
                if (QString::fromStdString(item.Name).size() >= kMaxNameLength - 1) names.push_back(item.Name);
        };
        if (button == fWindow->fBtnSubjects) collect(input.AllSubjects());
        if (button == fWindow->fBtnRooms) collect(input.AllRooms());
        if (button == fWindow->fBtnClasses) collect(input.AllClasses());
        if (button == fWindow->fBtnTeachers) collect(input.AllTeachers());
        return names;
    };
    CurrentProject()->SetUseRoomMode(true);
    fWindow->UpdateCommandStates();
    for (TBarLargeButton* button : {fWindow->fBtnSubjects, fWindow->fBtnRooms,
                                    fWindow->fBtnClasses, fWindow->fBtnTeachers}) {
        qsizetype typed = 0;
        qsizetype pasted = 0;
        QString halfPair;
        QString typedInFront;
        QString pastedInside;
        // An emoji takes two units: after 254 letters the box has room for one only.
        const QString letters(kMaxNameLength - 1, u'z');
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        fDialogs.ModalScripts.push_back([&](QDialog& dialog) {
            dialog.show();
            auto& box = Child<QLineEdit>(dialog, "EditName");
            box.clear();
            // Both typing and inserting kMaxNameLength + 45 characters must stop at
            // kMaxNameLength, so the limit holds for keys and for inserts alike.
            QTest::keyClicks(&box, QString(kMaxNameLength + 45, u'x'));
            typed = box.text().size();
            box.clear();
            box.insert(QString(kMaxNameLength + 45, u'y'));
            pasted = box.text().size();
            box.clear();
            // Each of the next three steps puts the two-unit emoji where only one unit is free:
            // inserted at the end, typed at the front, and pasted in the middle. Each must leave
            // the 254 letters as they were.
            box.insert(letters + emoji);
            halfPair = box.text();
            box.setCursorPosition(0);
            QTest::sendKeyEvent(QTest::Press, &box, Qt::Key_unknown, emoji, Qt::NoModifier);
            typedInFront = box.text();
            box.setCursorPosition(kMaxNameLength / 2);
            QGuiApplication::clipboard()->setText(emoji);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            pastedInside = box.text();
            // BtnAdd stores the letters-only name before the script rejects the dialog; NamesOf
            // below expects to find it in the project.
            Click(dialog, "BtnAdd");
            return int{QDialog::Rejected};
        });
        button->click();
        ASSERT_TRUE(fDialogs.ModalScripts.empty()) << button->objectName().toStdString();
        EXPECT_EQ(typed, kMaxNameLength) << button->objectName().toStdString();
        EXPECT_EQ(pasted, kMaxNameLength) << button->objectName().toStdString();
        EXPECT_EQ(halfPair, letters) << button->objectName().toStdString();
        EXPECT_EQ(typedInFront, letters) << button->objectName().toStdString();
        EXPECT_EQ(pastedInside, letters) << button->objectName().toStdString();
        // The stored name holds no half character either.
        EXPECT_EQ(NamesOf(button), std::vector<std::string>{letters.toStdString()})
            << button->objectName().toStdString();
    }
}

}  // namespace
}  // namespace korvane
