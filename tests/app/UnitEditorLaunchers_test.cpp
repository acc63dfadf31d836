// The editor commands without the main window: which dialog each opens, what its
// closures do to the project, and which of the window's refreshes follow.

#include "app/UnitEditorLaunchers.h"
#include "platform/widgets/KorvaneQtTranslations.h"

#include <QLineEdit>
#include <algorithm>

#include "app/UnitFormEditClassSubjectValue.h"
#include "app/UnitFormEditClasses.h"
#include "app/UnitFormEditNamedItems.h"
#include "app/UnitFormEditTeachers.h"
#include "document/KorvaneAtomCard.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;
using test::List;

using TLauncher = void (*)(TKorvane_Project*, const TEditorRefresh&);

// The refreshes in the order they were asked for; the view is rebuilt from the
// result as the main window does it.
struct TRefreshLog {
    // Each refresh appends its own name, so one comparison of the whole list checks both which
    // refreshes ran and their order. Clearing it between launches starts the count again.
    QStringList Calls;
    // While this is null, the schedule-view refresh only logs its name. The fixture points it at
    // its own project so that the view is rebuilt the way the main window does it.
    TKorvane_Project* Project = nullptr;

    // The five closures are given in the order TEditorRefresh takes them. Each closure captures
    // this, so the log must outlive any launch the refresh is handed to.
    TEditorRefresh Refresh() {
        return {[this] { Calls << "UpdateCaption"; }, [this] { Calls << "RebuildSchedulePages"; },
                [this] {
                    Calls << "RebuildScheduleView";
                    // Without a result there is nothing to draw, so only the name is logged.
                    if (Project != nullptr && Project->Result() != nullptr)
                        Project->RebuildGraphicsFromResult();
                },
                [this] { Calls << "RefreshAfterEdit"; },
                [this] { Calls << "UpdateCommandStates"; }};
    }
};

// The refreshes a list editor's launch asks for when the project has a result.
const QStringList kListRefreshWithResult = {"UpdateCaption", "RebuildSchedulePages",
                                            "RebuildScheduleView", "RefreshAfterEdit",
                                            "UpdateCommandStates"};
// With no result, the two schedule refreshes are left out, but the caption, after-edit and
// command-state refreshes still follow.
const QStringList kListRefreshWithoutResult = {"UpdateCaption", "RefreshAfterEdit",
                                               "UpdateCommandStates"};

class Launchers : public ::testing::Test {
  protected:
    // Builds the small school with its graphics, then clears the modified flag. IsModified
    // afterwards then shows only what the launched editor did.
    Launchers() : project(test::MakeSmallSchool()) {
        SetCurrentLanguage(0);
        project->RebuildGraphicsFromResult();
        project->SetIsModified(false);
        // This lets RebuildScheduleView rebuild this fixture's project rather than only log its
        // name.
        log.Project = project.get();
    }
    // The next modal dialog is handed to script and closed.
    template <typename T>
    void OnDialog(std::function<void(T&)> script) {
        test::OnAcceptedDialog<T>(boxes, std::move(script));
    }

    // Declared first, so it is built before the dialogs and the project and destroyed after them.
    test::TAppFirst app;
    test::TStrictDialogs boxes;
    std::unique_ptr<TKorvane_Project> project;
    TRefreshLog log;
};

// With a null project, each of the seven launchers returns before any dialog opens or any refresh
// is asked for.
TEST_F(Launchers, DoNothingWithoutAProject) {
    for (TLauncher launch : {&ActEditSubjects, &ActEditRooms, &ActEditClasses, &ActEditTeachers,
                             &ActEditEarlyPrefs, &ActEditConsecutive, &ActEditSplits})
        launch(nullptr, log.Refresh());
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(log.Calls.isEmpty());
}

// While room mode is off, the room editor does not open, and no box or refresh follows.
TEST_F(Launchers, RoomsDoNothingOutsideRoomMode) {
    ActEditRooms(project.get(), log.Refresh());
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(log.Calls.isEmpty());
}

TEST_F(Launchers, RoomsListNoClassRoomAndAddShared) {
    project->SetUseRoomMode(true);
    const std::int32_t lab = project->Input().AddRoom("Lab");
    OnDialog<TFormEditNamedItems>([&](TFormEditNamedItems& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Rooms");
        // Only the added Lab's id appears in the first column; the rooms the school gives its
        // classes are kept out of this list.
        EXPECT_EQ(test::FirstColumn(List(dialog)), QStringList({QString::number(lab)}));
        Child<QLineEdit>(dialog, "EditName").setText("Gym");
        Click(dialog, "BtnAdd");
        // The list now holds two rooms, Lab and the new Gym.
        EXPECT_EQ(List(dialog).topLevelItemCount(), 2);
    });
    ActEditRooms(project.get(), log.Refresh());
    const auto rooms = project->Input().AllRooms();
    // Gym must be stored as a shared room, not as a class room.
    EXPECT_TRUE(std::any_of(rooms.begin(), rooms.end(),
                            [](const TRoomInfo& r) { return r.Name == "Gym" && !r.IsClassRoom; }));
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(log.Calls, kListRefreshWithResult);
}

TEST_F(Launchers, ARenamedSubjectIsRenamedOnTheCards) {
    OnDialog<TFormEditNamedItems>([](TFormEditNamedItems& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Subjects");
        ClickRow(List(dialog), 0);
        Child<QLineEdit>(dialog, "EditName").setText("Algebra");
        Click(dialog, "BtnUpdate");
    });
    ActEditSubjects(project.get(), log.Refresh());
    TSubjectInfo math;
    ASSERT_TRUE(project->Input().FindSubject(test::kMath, math));
    EXPECT_EQ(math.Name, "Algebra");
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(log.Calls, kListRefreshWithResult);
    // Both Math cards on the first sheet must show the new name. Counting them stops the loop from
    // passing when it finds no cards at all.
    int mathCards = 0;
    for (const auto& card : project->GridSheets().at(0)->AtomCards())
        if (card->SubjectID() == test::kMath) {
            EXPECT_EQ(card->SubjectText(), "Algebra");
            ++mathCards;
        }
    EXPECT_EQ(mathCards, 2);
}

TEST_F(Launchers, SubjectsAddAndRemoveMarkTheProjectModified) {
    // With the result removed, the launch asks for the shorter refresh list.
    project->SetResult(nullptr);
    OnDialog<TFormEditNamedItems>([&](TFormEditNamedItems& dialog) {
        Child<QLineEdit>(dialog, "EditName").setText("Chemistry");
        Click(dialog, "BtnAdd");
        // The add marks the project by itself. Clearing the flag here lets the last check show
        // that the delete marks it too.
        EXPECT_TRUE(project->IsModified());
        project->SetIsModified(false);
        ClickRow(List(dialog), 0);
        // The answer to the delete's confirmation is queued before the click that opens the box.
        boxes.Answers = {TDialogAnswer::daYes};
        Click(dialog, "BtnDelete");
    });
    ActEditSubjects(project.get(), log.Refresh());
    QStringList names;
    for (const TSubjectInfo& s : project->Input().AllSubjects())
        names << QString::fromStdString(s.Name);
    // Row 0, Math, was deleted; Physics stays and Chemistry follows it.
    EXPECT_EQ(names, QStringList({"Physics", "Chemistry"}));
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(log.Calls, kListRefreshWithoutResult);
}

// Adds three loads, two of them for Math (4 + 3 = 7 hours), so deleting Math has loads to warn
// about.
class SubjectDelete : public Launchers {
  protected:
    SubjectDelete() {
        TScheduleInput& input = project->Input();
        input.AddLoad(test::kAliyev, test::kMath, test::kClass5A, 4);
        input.AddLoad(test::kAliyev, test::kMath, test::kClass5B, 3);
        input.AddLoad(test::kCavadov, test::kPhysics, test::kClass5B, 2);
        // Cleared so that each test sees whether the delete itself marked the project.
        project->SetIsModified(false);
    }
    // Delete on the row, answered with answer.
    void DeleteRow(int row, TDialogAnswer answer) {
        // Row and answer are captured by value because the script runs later, when the dialog
        // opens.
        OnDialog<TFormEditNamedItems>([this, row, answer](TFormEditNamedItems& dialog) {
            ClickRow(List(dialog), row);
            boxes.Answers = {answer};
            Click(dialog, "BtnDelete");
        });
        ActEditSubjects(project.get(), log.Refresh());
    }
};

TEST_F(SubjectDelete, WithLoadsWarnsOfTheirNumberAndHoursAndNoChangesNothing) {
    const std::string before = ToJson(project->Input());
    DeleteRow(0, TDialogAnswer::daNo);  // Math
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Type, TBoxType::btYesNo);
    EXPECT_EQ(boxes.Boxes[1].Kind, TMsgKind::mkWarning);
    // The two Math loads, of 4 and 3 hours, give the count 2 and the total 7.
    EXPECT_EQ(boxes.Boxes[1].Text,
              "Delete this subject? Loads removed with the subject: 2 (7 hours per cycle).");
    // Answering No must leave the input's JSON exactly as it was before.
    EXPECT_EQ(ToJson(project->Input()), before);
    EXPECT_FALSE(project->IsModified());
}

TEST_F(SubjectDelete, WithLoadsAnsweredYesRemovesTheSubjectAndItsLoads) {
    DeleteRow(0, TDialogAnswer::daYes);
    EXPECT_FALSE(project->Input().HasSubject(test::kMath));
    // Only Cavadov's Physics load for 5B is left.
    ASSERT_EQ(project->Input().LoadCount(), 1);
    EXPECT_EQ(project->Input().AllLoads().at(0).SubjectID, test::kPhysics);
    EXPECT_TRUE(project->IsModified());
}

// Music is added as the third row and has no loads, so a plain confirmation is asked instead of
// the warning.
TEST_F(SubjectDelete, WithoutLoadsAsksTheShortQuestion) {
    project->Input().AddSubject("Music");
    DeleteRow(2, TDialogAnswer::daNo);
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Kind, TMsgKind::mkConfirmation);
    EXPECT_EQ(boxes.Boxes[1].Text, "Delete selected item?");
    EXPECT_EQ(project->Input().SubjectCount(), 3);
}

// Language 0 gives the English text and language 2 the Russian one. Each language saves a picture
// of its question box.
TEST_F(SubjectDelete, PicturesOfTheQuestionInEnglishAndRussian) {
    const struct {
        int Language;
        const char* File;
        const char* Text;
    } cases[] = {
        {0, "delete-subject-question.png",
         "Delete this subject? Loads removed with the subject: 2 (7 hours per cycle)."},
        {2, "delete-subject-question-ru.png",
         "Удалить этот предмет? Вместе с ним будут удалены нагрузки: 2 (часов за цикл: 7)."},
    };
    for (const auto& c : cases) {
        SetCurrentLanguage(c.Language);
        LoadQtTranslations(c.Language);  // the box's own buttons
        // Cleared so that Boxes[1] is this round's question, not the one from the previous round.
        boxes.Boxes.clear();
        DeleteRow(0, TDialogAnswer::daNo);
        ASSERT_EQ(boxes.Boxes.size(), 2u);
        EXPECT_EQ(boxes.Boxes[1].Text, QString::fromUtf8(c.Text));
        test::SaveQuestionPicture(boxes.Boxes[1], c.File);
    }
    // Restores English and its Qt translations so that later tests do not run in Russian.
    SetCurrentLanguage(0);
    LoadQtTranslations(0);
}

// With a result, the class editor asks for the full refresh list. After the result is dropped, the
// teacher editor asks for the short one.
TEST_F(Launchers, ClassesAndTeachersRebuildTheSheetsWhenThereIsAResult) {
    OnDialog<TFormEditClasses>([](TFormEditClasses& dialog) {
        ClickRow(List(dialog), 1);
        Click(dialog, "fBtnUp");
    });
    ActEditClasses(project.get(), log.Refresh());
    EXPECT_EQ(log.Calls, kListRefreshWithResult);
    TClassInfo first;
    ASSERT_TRUE(project->Input().FindClass(1, first));
    EXPECT_EQ(first.Name, "5B");

    log.Calls.clear();
    project->SetResult(nullptr);
    // An empty script just accepts the dialog unchanged, and the refreshes still follow.
    OnDialog<TFormEditTeachers>([](TFormEditTeachers&) {});
    ActEditTeachers(project.get(), log.Refresh());
    EXPECT_EQ(log.Calls, kListRefreshWithoutResult);
}

// Each value editor opens in its own mode. With nothing edited, it asks only for the caption and
// after-edit refreshes and leaves the project unmodified.
TEST_F(Launchers, ValueEditorsOpenInTheirModeAndRefreshAfterTheEdit) {
    const std::pair<TLauncher, TPrefMode> cases[] = {{&ActEditEarlyPrefs, pmEarlyPref},
                                                     {&ActEditConsecutive, pmConsecutive},
                                                     {&ActEditSplits, pmSplit}};
    for (const auto& [launch, mode] : cases) {
        log.Calls.clear();
        OnDialog<TFormEditClassSubjectValue>(
            [mode = mode](TFormEditClassSubjectValue& dialog) { EXPECT_EQ(dialog.Mode(), mode); });
        launch(project.get(), log.Refresh());
        EXPECT_EQ(log.Calls, QStringList({"UpdateCaption", "RefreshAfterEdit"}));
    }
    // Every queued script was used up, so each launcher did open its dialog.
    EXPECT_TRUE(boxes.ModalScripts.empty());
    EXPECT_FALSE(project->IsModified());
}

// Runs outside the fixture, on the sample school and with an empty refresh. The dialog is shown
// and its fifth row selected before the picture is saved.
TEST(LaunchersAlone, PictureOfTheSubjectsOfTheSampleSchool) {
    test::TAppFirst app;
    test::TStrictDialogs boxes;
    auto project = test::EmptyProject();
    FillSampleSchool(project->Input());
    boxes.ModalScripts.push_back([](QDialog& dialog) {
        dialog.show();
        ClickRow(List(dialog), 4);
        test::SavePicture(dialog, "editor-subjects.png");
        // Returning Accepted ends the modal run as if the dialog had been confirmed.
        return int{QDialog::Accepted};
    });
    ActEditSubjects(project.get(), {});
    EXPECT_TRUE(boxes.ModalScripts.empty());
}

}  // namespace
}  // namespace korvane
