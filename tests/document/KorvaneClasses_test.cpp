/*
 * Tests TKorvane_Project and the scheduling helpers that work with it. The areas covered are a new
 * project's defaults, page sizes, change counting, locks, the undo and redo stacks, swapping class
 * and teacher IDs, building grid sheets from a result, replacing the input, solver presets,
 * natural name sorts, and conflict and violation marks. Most tests start from MakeSmallSchool or
 * FillSmallSchoolInput, and their checks name that school's constants such as kClass5A and kAliyev
 * directly; the mark tests use TMarkSchool. Sheets are built by RebuildGraphicsFromResult, and
 * several tests call it after changing the view settings so the sheets show them.
 * FindSheetConflicts returns one mark per card, in the order the cards are passed.
 */
#include "document/KorvaneClasses.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/KorvaneCommands.h"
#include "document/KorvaneValueStream.h"
#include "document/UnitTranslate.h"
#include "tests/document/MarkSchool.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using namespace korvane::test;

// ---------------------------------------------------------------------------
// New project

TEST(ProjectTest, NewProjectHasTheDocumentedDefaults) {
    // Covers every setting a fresh project starts with, including empty undo and redo stacks whose
    // peeks give empty text.
    const TKorvane_Project p(psNew, "School");
    EXPECT_EQ(p.Name(), "School");
    EXPECT_EQ(p.ProjectStatus(), psNew);
    // The GUID is made at construction, so even a new unsaved project has one.
    EXPECT_FALSE(p.GUID().isNull());
    EXPECT_EQ(p.Input().ClassCount(), 0);
    EXPECT_EQ(p.Input().LoadCount(), 0);
    EXPECT_EQ(p.Result(), nullptr);
    EXPECT_EQ(p.LastSaveDate(), 0.0);
    EXPECT_TRUE(p.FileName().isEmpty());
    EXPECT_FALSE(p.IsModified());
    EXPECT_FALSE(p.UseRoomMode());
    EXPECT_TRUE(p.ScheduleFilterIDs().empty());
    EXPECT_EQ(p.ShiftFilter(), 0);
    EXPECT_EQ(p.SolverQuality(), sqBalanced);
    EXPECT_EQ(p.StartTimeMinutes(), 480);
    EXPECT_EQ(p.LessonDurationMin(), 45);
    EXPECT_TRUE(p.BreakDurations().empty());
    EXPECT_TRUE(p.LockedSlots().empty());
    // The page defaults to A4 portrait, 210 by 297 millimetres, with margins of 10 on each side.
    EXPECT_EQ(p.PageWidth(), 210);
    EXPECT_EQ(p.PageHeight(), 297);
    EXPECT_EQ(p.MarginLeft(), 10);
    EXPECT_EQ(p.MarginTop(), 10);
    EXPECT_EQ(p.MarginRight(), 10);
    EXPECT_EQ(p.MarginBottom(), 10);
    EXPECT_EQ(p.PageBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(p.ConflictCount(), 0);
    EXPECT_TRUE(p.GridSheets().empty());
    EXPECT_EQ(p.GridStyle(), TKorvane_GridStyle::Default());
    EXPECT_EQ(p.ScheduleViewMode(), gpClass);
    EXPECT_EQ(p.ScheduleSortBy(), gsByName);
    EXPECT_TRUE(p.PrintLayouts().empty());
    EXPECT_EQ(p.PageSize(), rpsA4);
    EXPECT_EQ(p.PageOrientation(), rpoPortrait);
    EXPECT_FALSE(p.CanUndo());
    EXPECT_FALSE(p.CanRedo());
    EXPECT_EQ(p.PeekUndoDescription(0), "");
    EXPECT_EQ(p.PeekRedoDescription(0), "");
}

TEST(ProjectTest, EveryProjectGetsItsOwnGuid) {
    const TKorvane_Project a(psNew, "");
    const TKorvane_Project b(psNew, "");
    EXPECT_NE(a.GUID(), b.GUID());
}

// Bounds are millimetres times dpi over 25.4, rounded. For example, 210 mm at 96 dpi is 793.7,
// giving 794, and 297 mm is about 1122.5, giving 1123. A dpi of 0 gives an empty rectangle.
TEST(ProjectTest, PageBoundsRoundTheMillimetresAtTheGivenDpi) {
    struct TCase {
        std::int32_t Dpi;
        TRect Expected;
    };
    const TKorvane_Project p(psNew, "");  // A4 portrait
    for (const TCase& c : {TCase{96, {0, 0, 794, 1123}}, TCase{72, {0, 0, 595, 842}},
                           TCase{300, {0, 0, 2480, 3508}}, TCase{0, {0, 0, 0, 0}}}) {
        EXPECT_EQ(p.PageBoundsPx(c.Dpi), c.Expected) << c.Dpi;
    }
}

TEST(ProjectTest, PagePresetSetsTheSizeByTheLayoutTable) {
    struct TCase {
        TReportPageSize Size;
        TReportPageOrientation Orientation;
        std::int32_t Width, Height;
    };
    // Named sizes overwrite the 100-by-150 page set first, and landscape exchanges width and
    // height. Custom keeps the set size, and sizes outside the enum behave like custom.
    const TCase cases[] = {
        {rpsLetter, rpoLandscape, 279, 216},
        {rpsA1, rpoPortrait, 594, 841},
        {rpsA3, rpoLandscape, 420, 297},
        {rpsCustom, rpoPortrait, 100, 150},           // kept
        {rpsCustom, rpoLandscape, 150, 100},          // kept, then exchanged
        {TReportPageSize(9), rpoPortrait, 100, 150},  // from a damaged file: custom
        {TReportPageSize(200), rpoLandscape, 150, 100},
    };
    for (const TCase& c : cases) {
        TKorvane_Project p(psNew, "");
        p.SetPageWidth(100);
        p.SetPageHeight(150);
        p.SetPageSize(c.Size);
        p.SetPageOrientation(c.Orientation);
        p.ApplyPagePreset();
        EXPECT_EQ(p.PageWidth(), c.Width) << int(c.Size) << "/" << int(c.Orientation);
        EXPECT_EQ(p.PageHeight(), c.Height) << int(c.Size) << "/" << int(c.Orientation);
    }
}

TEST(ProjectTest, ResultSetterHandsThePreviousResultBack) {
    TKorvane_Project p(psNew, "");
    auto first = MakeResult({});
    TScheduleResult* firstRaw = first.get();
    // SetResult takes ownership and hands back the result it replaced, which is null the first
    // time.
    EXPECT_EQ(p.SetResult(std::move(first)), nullptr);
    EXPECT_EQ(p.Result(), firstRaw);
    auto previous = p.SetResult(nullptr);
    EXPECT_EQ(previous.get(), firstRaw);
    EXPECT_EQ(p.Result(), nullptr);
}

// A picture drawn from the project holds while its count of changes stays: every
// operation that changes the school's data or the timetable counts once, a look
// through the writable accessors and a save's unmarking do not.
TEST(ProjectTest, ChangesAreCountedWhereTheProjectIsChangedNotWhereItIsLookedAt) {
    // MakeSmallSchool gives a project with a timetable. The file is written now so that the later
    // file-read step reads this same project back.
    auto p = MakeSmallSchool();
    QByteArray file;
    {
        TKorvaneValueWriter writer(file);
        p->WriteTo(writer);
    }
    // Builds a new result object with a cloned schedule and the same atoms, so the new-timetable
    // step replaces the result without changing its content.
    const auto copyOfResult = [&] {
        const TScheduleResult& old = *std::as_const(*p).Result();
        auto copy = std::make_unique<TScheduleResult>(old.Schedule().Clone());
        copy->SetAtoms(old.Atoms());
        return copy;
    };
    struct TCase {
        const char* Name;
        std::function<void()> Step;
        bool Counts;
    };
    // The cases run in order on one project, so later steps depend on earlier ones; for example,
    // the undo takes back the lock command and the redo applies it again.
    const TCase cases[] = {
        {"the writable input looked at", [&] { EXPECT_EQ(p->Input().ClassCount(), 2); }, false},
        {"the writable result looked at", [&] { EXPECT_NE(p->Result(), nullptr); }, false},
        {"a save's unmarking", [&] { p->SetIsModified(false); }, false},
        {"an editor's change, then marked",
         [&] {
             TClassInfo info;
             ASSERT_TRUE(p->Input().FindClass(kClass5A, info));
             info.Name = "Renamed";
             p->Input().UpdateClass(kClass5A, info);
             // The step both updates the class and marks the project; only the pair as a whole is
             // checked.
             p->SetIsModified(true);
         },
         true},
        {"a new timetable", [&] { p->SetResult(copyOfResult()); }, true},
        {"a lock", [&] { p->SetAtomLock(1, Slot(wdMonday, 0)); }, true},
        {"a lock removed", [&] { p->RemoveAtomLock(1); }, true},
        {"all locks cleared", [&] { p->ClearAllLocks(); }, true},
        {"a command",
         [&] {
             p->ExecuteCommand(
                 std::make_unique<TKorvaneToggleLockCommand>(1, Slot(wdMonday, 0), true));
         },
         true},
        {"an undo", [&] { EXPECT_TRUE(p->Undo()); }, true},
        {"a redo", [&] { EXPECT_TRUE(p->Redo()); }, true},
        {"a class ID swap", [&] { p->SwapClassIDsInProject(kClass5A, kClass5B); }, true},
        {"a teacher ID swap", [&] { p->SwapTeacherIDsInProject(kAliyev, kBabayev); }, true},
        {"a file read",
         [&] {
             TKorvaneValueReader reader(file);
             p->ReadFrom(reader);
         },
         true},
        {"an imported school",
         [&] {
             TScheduleInput school;
             FillSmallSchoolInput(school);
             p->ReplaceInput(std::move(school));
         },
         true},
    };
    for (const TCase& c : cases) {
        // A step counts when ChangeCount grows by any amount; the size of the growth is not
        // checked.
        const std::uint64_t before = p->ChangeCount();
        c.Step();
        EXPECT_EQ(p->ChangeCount() > before, c.Counts) << c.Name;
    }
}

TEST(ProjectTest, CurrentProjectIsNilUntilSetAndReplacedByTheNextOne) {
    // The current project is a single process-wide slot. This test expects no earlier test in the
    // run to have set it, and it clears the slot at the end.
    EXPECT_EQ(CurrentProject(), nullptr);
    auto a = std::make_unique<TKorvane_Project>(psNew, "A");
    TKorvane_Project* aRaw = a.get();
    SetCurrentProject(std::move(a));
    EXPECT_EQ(CurrentProject(), aRaw);
    // Setting a new project replaces the previous one, which the slot owned.
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, "B"));
    EXPECT_EQ(CurrentProject()->Name(), "B");
    SetCurrentProject(nullptr);
    EXPECT_EQ(CurrentProject(), nullptr);
}

// ---------------------------------------------------------------------------
// Locks

TEST(ProjectTest, LocksAreAddedReplacedAndRemovedByAtom) {
    TKorvane_Project p(psNew, "");
    TSlotKey slot;
    // TryGetLockSlot returns false for an atom that was never locked.
    EXPECT_FALSE(p.TryGetLockSlot(7, slot));
    p.SetAtomLock(7, Slot(wdMonday, 1));
    p.SetAtomLock(7, Slot(wdFriday, 3));  // replaces the slot
    p.SetAtomLock(9, Slot(wdTuesday, 0));
    // There are two entries, because atom 7's second lock replaced its first instead of adding
    // another.
    EXPECT_EQ(p.LockedSlots().size(), 2u);
    EXPECT_TRUE(p.IsAtomLocked(7));
    ASSERT_TRUE(p.TryGetLockSlot(7, slot));
    EXPECT_EQ(slot, Slot(wdFriday, 3));
    p.RemoveAtomLock(7);
    p.RemoveAtomLock(42);  // absent: nothing
    EXPECT_FALSE(p.IsAtomLocked(7));
    EXPECT_TRUE(p.IsAtomLocked(9));
    p.ClearAllLocks();
    EXPECT_TRUE(p.LockedSlots().empty());
    EXPECT_FALSE(p.IsModified());  // locks alone do not mark; the lock command does
}

// ---------------------------------------------------------------------------
// Undo and redo

// Records its runs in a shared log and its destruction in a flag.
class TRecordingCommand : public TKorvaneCommand {
  public:
    // log is held by reference and must outlive the command. A non-null destroyed pointer must
    // outlive it too, since the destructor writes through it.
    TRecordingCommand(int id, std::vector<std::string>& log, bool* destroyed = nullptr)
        : fID(id), fLog(log), fDestroyed(destroyed) {}
    ~TRecordingCommand() override {
        if (fDestroyed != nullptr) *fDestroyed = true;
    }
    // Execute and Undo only record "do" or "undo" plus the ID, so the log shows the order in which
    // the project ran them.
    void Execute(TKorvane_Project*) override { fLog.push_back("do" + std::to_string(fID)); }
    void Undo(TKorvane_Project*) override { fLog.push_back("undo" + std::to_string(fID)); }
    // The description includes the language passed in, so the tests can see which language the
    // peeks forwarded.
    QString Description(int language) const override {
        return QString("cmd%1/%2").arg(fID).arg(language);
    }

  private:
    int fID;
    std::vector<std::string>& fLog;
    bool* fDestroyed;
};

class ProjectUndoTest : public ::testing::Test {
  protected:
    void Run(int id, bool* destroyed = nullptr) {
        // Each run hands a fresh command to the project, which owns it from then on.
        project.ExecuteCommand(std::make_unique<TRecordingCommand>(id, log, destroyed));
    }

    TKorvane_Project project{psNew, ""};
    std::vector<std::string> log;
};

TEST_F(ProjectUndoTest, KeepsTheLastFiftyCommandsAndFreesTheOldest) {
    bool firstFreed = false;
    // Command 1 is the only one with a flag. Running 50 more pushes it off the 50-deep undo stack
    // and frees it.
    Run(1, &firstFreed);
    for (int id = 2; id <= 51; ++id) Run(id);
    EXPECT_TRUE(firstFreed);
    int undone = 0;
    while (project.Undo()) ++undone;
    // Fifty undos, newest first, end at command 2, the oldest one kept.
    EXPECT_EQ(undone, 50);
    EXPECT_EQ(log.back(), "undo2");
    EXPECT_FALSE(project.CanUndo());
}

TEST_F(ProjectUndoTest, UndoAndRedoMoveTheTopCommandBetweenTheStacks) {
    Run(1);
    Run(2);
    // Unmarking first shows that Undo marks the project modified on its own.
    project.SetIsModified(false);
    ASSERT_TRUE(project.Undo());
    EXPECT_TRUE(project.IsModified());
    // After undoing 2, command 1 tops the undo stack and command 2 tops the redo stack. The number
    // after the slash is the language passed to the peek.
    EXPECT_EQ(project.PeekUndoDescription(2), "cmd1/2");
    EXPECT_EQ(project.PeekRedoDescription(3), "cmd2/3");
    project.SetIsModified(false);
    ASSERT_TRUE(project.Redo());
    EXPECT_TRUE(project.IsModified());
    EXPECT_FALSE(project.CanRedo());
    // Redo runs Execute again, so command 2 appears twice in the log.
    EXPECT_EQ(log, (std::vector<std::string>{"do1", "do2", "undo2", "do2"}));
}

TEST_F(ProjectUndoTest, ANewCommandEmptiesTheRedoStack) {
    bool undoneFreed = false;
    Run(1);
    Run(2, &undoneFreed);
    ASSERT_TRUE(project.Undo());
    ASSERT_TRUE(project.CanRedo());
    Run(3);
    // A new command empties the redo stack and frees the command that was waiting there.
    EXPECT_FALSE(project.CanRedo());
    EXPECT_TRUE(undoneFreed);
    EXPECT_FALSE(project.Redo());
}

TEST_F(ProjectUndoTest, EmptyStacksRefuseWithoutMarkingTheProject) {
    EXPECT_FALSE(project.Undo());
    EXPECT_FALSE(project.Redo());
    EXPECT_FALSE(project.IsModified());
    // A null command is ignored: nothing is pushed and the project stays unmarked.
    project.ExecuteCommand(nullptr);
    EXPECT_FALSE(project.CanUndo());
    EXPECT_FALSE(project.IsModified());
}

TEST_F(ProjectUndoTest, ExecutingMarksTheProjectAndClearUndoRedoEmptiesBoth) {
    Run(1);
    Run(2);
    EXPECT_TRUE(project.IsModified());
    ASSERT_TRUE(project.Undo());
    // ClearUndoRedo empties both stacks, including the redo entry the undo just made.
    project.ClearUndoRedo();
    EXPECT_FALSE(project.CanUndo());
    EXPECT_FALSE(project.CanRedo());
    EXPECT_EQ(project.PeekUndoDescription(0), "");
}

// ---------------------------------------------------------------------------
// ID swaps

TEST(ProjectSwapTest, ClassSwapMovesRecordsScheduleRowsAndAtoms) {
    auto p = MakeSmallSchool();
    // The rows are captured before the swap, so the test can check that each class's row now sits
    // under the other ID.
    const TSchedule::Row rowOf5A = p->Result()->Schedule().ClassRow(kClass5A);
    const TSchedule::Row rowOf5B = p->Result()->Schedule().ClassRow(kClass5B);
    p->SwapClassIDsInProject(kClass5A, kClass5B);
    TClassInfo cls;
    ASSERT_TRUE(p->Input().FindClass(kClass5B, cls));
    // The record named 5A now carries kClass5B's ID.
    EXPECT_EQ(cls.Name, "5A");
    EXPECT_EQ(p->Result()->Schedule().ClassRow(kClass5B), rowOf5A);
    EXPECT_EQ(p->Result()->Schedule().ClassRow(kClass5A), rowOf5B);
    TAtomLesson atom;
    ASSERT_TRUE(p->Result()->FindAtom(1, atom));
    // Atom 1 belonged to 5A and atom 3 to 5B; each now holds the other class's ID.
    EXPECT_EQ(atom.ClassID, kClass5B);
    ASSERT_TRUE(p->Result()->FindAtom(3, atom));
    EXPECT_EQ(atom.ClassID, kClass5A);
    // The lesson is still found through its class's row at its slot.
    EXPECT_EQ(p->Result()->Schedule().ClassAtom(kClass5B, Slot(wdMonday, 0)), 1);
    EXPECT_TRUE(p->IsModified());
}

TEST(ProjectSwapTest, TeacherSwapMovesRowsAndEveryGroupTeacher) {
    auto p = MakeSmallSchool();
    const TSchedule::Row rowOfAliyev = p->Result()->Schedule().TeacherRow(kAliyev);
    // Aliyev and Cavadov exchange IDs, while Babayev is left alone.
    p->SwapTeacherIDsInProject(kAliyev, kCavadov);
    TTeacherInfo teacher;
    ASSERT_TRUE(p->Input().FindTeacher(kCavadov, teacher));
    EXPECT_EQ(teacher.Name, "Aliyev");
    EXPECT_EQ(p->Result()->Schedule().TeacherRow(kCavadov), rowOfAliyev);
    TAtomLesson atom;
    ASSERT_TRUE(p->Result()->FindAtom(2, atom));  // the split lesson
    // In the split lesson, the group that held kCavadov before the swap now holds kAliyev, and
    // Babayev's group is unchanged.
    EXPECT_EQ(atom.Groups[0].TeacherID, kBabayev);
    EXPECT_EQ(atom.Groups[1].TeacherID, kAliyev);
    ASSERT_TRUE(p->Result()->FindAtom(1, atom));
    EXPECT_EQ(atom.Groups[0].TeacherID, kCavadov);
    EXPECT_EQ(p->Result()->Schedule().TeacherAtom(kCavadov, Slot(wdMonday, 0)), 1);
    EXPECT_TRUE(p->IsModified());
}

TEST(ProjectSwapTest, SwapsKeepLocksThatAreKeyedByAtom) {
    auto p = MakeSmallSchool();
    // The lock is keyed by atom ID, which a class swap does not change, so the lock survives.
    p->SetAtomLock(1, Slot(wdMonday, 0));
    p->SwapClassIDsInProject(kClass5A, kClass5B);
    EXPECT_TRUE(p->IsAtomLocked(1));
}

TEST(ProjectSwapTest, SwapOfAnIdWithItselfOrAnUnknownIdChangesNothing) {
    // Both swap kinds are tried on an ID paired with itself and on a pair with an ID no record
    // has. Each must leave the schedule cells alike and the project unmarked.
    for (auto [a, b] : {std::pair{3, 3}, std::pair{kClass5A, 99}}) {
        auto p = MakeSmallSchool();
        const TScheduleCells before = CellsOf(p->Result()->Schedule());
        p->SwapClassIDsInProject(a, b);
        p->SwapTeacherIDsInProject(a, b);
        EXPECT_EQ(CellsOf(p->Result()->Schedule()), before);
        EXPECT_FALSE(p->IsModified()) << a << " " << b;
    }
}

TEST(ProjectSwapTest, SwapWithoutResultChangesTheInputOnly) {
    // Without a result, only the input's records are exchanged, and the project is still marked.
    TKorvane_Project p(psNew, "");
    FillSmallSchoolInput(p.Input());
    p.SwapClassIDsInProject(kClass5A, kClass5B);
    TClassInfo cls;
    ASSERT_TRUE(p.Input().FindClass(kClass5A, cls));
    EXPECT_EQ(cls.Name, "5B");
    EXPECT_TRUE(p.IsModified());
}

TEST(ProjectSwapTest, TheViewFilterFollowsTheSwapOfItsOwnKindOnly) {
    auto p = MakeSmallSchool();
    // The default view is by class, so the filter follows a class swap.
    p->SetScheduleFilterIDs({kClass5A});
    p->SwapClassIDsInProject(kClass5A, kClass5B);
    EXPECT_EQ(p->ScheduleFilterIDs(), std::vector<std::int32_t>{kClass5B});
    ASSERT_EQ(p->GridSheets().size(), 1u);
    // The sheet now uses the new ID but still shows the class named 5A.
    EXPECT_EQ(p->GridSheets()[0]->ClassNames(), QStringList{"5A"});  // still the same class
    p->SwapTeacherIDsInProject(kClass5B, kAliyev);  // teacher 2 and 1: not a class filter
    EXPECT_EQ(p->ScheduleFilterIDs(), std::vector<std::int32_t>{kClass5B});

    // In the teacher view the filter holds teacher IDs, so only a teacher swap moves it.
    p->SetScheduleViewMode(gpTeacher);
    p->SetScheduleFilterIDs({kCavadov});
    p->SwapClassIDsInProject(kClass5A, kClass5B);
    EXPECT_EQ(p->ScheduleFilterIDs(), std::vector<std::int32_t>{kCavadov});
    p->SwapTeacherIDsInProject(kCavadov, kAliyev);
    EXPECT_EQ(p->ScheduleFilterIDs(), std::vector<std::int32_t>{kAliyev});
    // The filter now holds kAliyev, which after the swap belongs to the teacher named Cavadov.
    EXPECT_EQ(p->GridSheets()[0]->ClassNames(), QStringList{"Cavadov"});
}

TEST(ProjectSwapTest, LayoutTimetablesFollowTheSwapOfTheirPerspective) {
    auto p = MakeSmallSchool();
    auto layout = std::make_unique<TKorvane_PrintLayout>();
    auto classes = std::make_unique<TKorvane_ScheduleEmbed>();
    // Perspective 0 is checked to follow class swaps and perspective 1 teacher swaps. The extra ID
    // 7 stays put, since neither swap names it.
    classes->SetPerspective(0);
    classes->SetFilterIDs({kClass5A, 7});
    auto teachers = std::make_unique<TKorvane_ScheduleEmbed>();
    teachers->SetPerspective(1);
    teachers->SetFilterIDs({kAliyev});
    // References are taken before ownership moves into the layout, so the embeds can still be read
    // after the push_backs.
    TKorvane_ScheduleEmbed& classEmbed = *classes;
    TKorvane_ScheduleEmbed& teacherEmbed = *teachers;
    // A text element is placed first, so the swap walks past an item that is not a timetable.
    layout->Items().push_back(std::make_unique<TKorvane_TextElement>());
    layout->Items().push_back(std::move(classes));
    layout->Items().push_back(std::move(teachers));
    p->PrintLayouts().push_back(std::move(layout));

    p->SwapClassIDsInProject(kClass5A, kClass5B);
    EXPECT_EQ(classEmbed.FilterIDs(), (std::vector<std::int32_t>{kClass5B, 7}));
    EXPECT_EQ(teacherEmbed.FilterIDs(),
              std::vector<std::int32_t>{kAliyev});  // teacher 1 is not class 1
    p->SwapTeacherIDsInProject(kAliyev, kCavadov);
    EXPECT_EQ(teacherEmbed.FilterIDs(), std::vector<std::int32_t>{kCavadov});
    EXPECT_EQ(classEmbed.FilterIDs(), (std::vector<std::int32_t>{kClass5B, 7}));
}

TEST(ProjectSwapTest, SheetsAreRebuiltAfterASwap) {
    auto p = MakeSmallSchool();
    // The sheets are built once, before the swap. No rebuild follows, so the swap itself must
    // rebuild them.
    p->RebuildGraphicsFromResult();
    p->SwapClassIDsInProject(kClass5A, kClass5B);
    const TKorvane_GridSheet& sheet = *p->GridSheets()[0];
    EXPECT_EQ(sheet.ClassOrder(),
              (std::vector<std::int32_t>{kClass5B, kClass5A}));  // by name: 5A, 5B
    const TKorvane_AtomCard* card = sheet.FindCardByAtomID(1);
    ASSERT_NE(card, nullptr);
    // Atom 1's card now carries kClass5B and sits in the first column at Monday's first hour, the
    // column of the class named 5A.
    EXPECT_EQ(card->ClassID(), kClass5B);
    EXPECT_EQ(card->Bounds(), sheet.CellRect(0, wdMonday, 0));
}

// ---------------------------------------------------------------------------
// Sheets

TEST(ProjectSheetsTest, NoResultNoSheets) {
    auto p = MakeSmallSchool();
    p->RebuildGraphicsFromResult();
    ASSERT_FALSE(p->GridSheets().empty());
    // Dropping the result and rebuilding clears every sheet, and no week can then be found.
    p->SetResult(nullptr);
    p->RebuildGraphicsFromResult();
    EXPECT_TRUE(p->GridSheets().empty());
    EXPECT_EQ(p->FindSheetByWeek(0), nullptr);
}

class ProjectTwoWeekTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FillSmallSchoolInput(project.Input());
        TSolverOptions options = project.Input().Options();
        // Sets the alternating two-week form with two shifts of 4 and 2 hours.
        // RecomputeHoursPerDay then gives the 6 hours a day the sheets show.
        options.Form = ftAltUstWeek;
        options.ShiftCount = 2;
        options.ShiftHours = {4, 2, 0};
        options.RecomputeHoursPerDay();
        project.Input().SetOptions(options);
        TClassInfo cls;
        project.Input().FindClass(kClass5B, cls);
        // Saturday is added for 5B only, yet both sheets span Monday to Saturday.
        cls.WorkingDays.Include(wdSaturday);
        project.Input().UpdateClass(kClass5B, cls);
        // The same teacher twice at Monday 0 of each week: two conflicting cards per week.
        project.SetResult(MakeResult(
            {{Atom(1, kClass5A, kMath, {kAliyev}), Slot(wdMonday, 0)},
             {Atom(3, kClass5B, kMath, {kAliyev}), Slot(wdMonday, 0)},
             {Atom(5, kClass5A, kMath, {kAliyev}), TSlotKey::Make(1, wdMonday, 0)},
             {Atom(6, kClass5B, kMath, {kAliyev}), TSlotKey::Make(1, wdMonday, 0)},
             {Atom(7, kClass5B, kPhysics, {kCavadov}), TSlotKey::Make(1, wdSaturday, 1)}},
            2));
    }
    // Restores language 0, since one test switches to language 1.
    void TearDown() override { SetCurrentLanguage(0); }

    TKorvane_Project project{psNew, ""};
};

TEST_F(ProjectTwoWeekTest, MakesOneSheetPerWeekWithTheProjectsSettings) {
    TKorvane_GridStyle style = TKorvane_GridStyle::Default();
    style.CellWidth = 90;
    project.SetGridStyle(style);
    project.SetStartTimeMinutes(510);
    project.SetLessonDurationMin(40);
    project.SetBreakDurations({10, 20});
    project.SetAtomLock(7, TSlotKey::Make(1, wdSaturday, 1));
    // The rebuild copies the style, times, breaks and shifts into each sheet, and the lock on atom
    // 7 into that atom's card.
    project.RebuildGraphicsFromResult();
    ASSERT_EQ(project.GridSheets().size(), 2u);
    for (std::int32_t w = 0; w < 2; ++w) {
        const TKorvane_GridSheet& sheet = *project.GridSheets()[w];
        // Sheet names count weeks from 1, while WeekIndex counts from 0.
        EXPECT_EQ(sheet.Name(), QString("Week %1").arg(w + 1));
        EXPECT_EQ(sheet.WeekIndex(), w);
        EXPECT_EQ(project.FindSheetByWeek(w), &sheet);
        EXPECT_EQ(sheet.Style(), style);
        EXPECT_EQ(sheet.HoursPerDay(), 6);
        EXPECT_EQ(sheet.WorkingDays().Bits, 0x3F);  // Monday to Saturday
        EXPECT_EQ(sheet.StartTimeMinutes(), 510);
        EXPECT_EQ(sheet.LessonDurationMin(), 40);
        EXPECT_EQ(sheet.BreakDurations(), (std::vector<std::int32_t>{10, 20}));
        EXPECT_EQ(sheet.ShiftCount(), 2);
        EXPECT_EQ(sheet.GetShiftHours(0), 4);
        EXPECT_EQ(sheet.GetShiftHours(1), 2);
    }
    EXPECT_EQ(project.FindSheetByWeek(2), nullptr);
    // Atom 7 is placed in the second week, so its card is on the second sheet; atom 5 on that
    // sheet has no lock.
    EXPECT_TRUE(project.GridSheets()[1]->FindCardByAtomID(7)->Locked());
    EXPECT_FALSE(project.GridSheets()[1]->FindCardByAtomID(5)->Locked());
}

TEST_F(ProjectTwoWeekTest, SheetNamesAndReasonsFollowTheCurrentLanguage) {
    // The language is read when the sheets are built, so it is set before the rebuild.
    SetCurrentLanguage(1);
    project.RebuildGraphicsFromResult();
    EXPECT_EQ(project.GridSheets()[1]->Name(), "Həftə 2");
    EXPECT_EQ(project.GridSheets()[0]->FindCardByAtomID(1)->ConflictReason(),
              "Müəllim Aliyev başqa sinifdə məşğuldur");
}

TEST_F(ProjectTwoWeekTest, ConflictCountAddsUpTheMarkedCardsOfEverySheet) {
    project.RebuildGraphicsFromResult();
    // Aliyev teaches both 5A and 5B at Monday hour 0 in each week: two marked cards per week, four
    // in all.
    EXPECT_EQ(project.ConflictCount(), 4);
    const TKorvane_AtomCard* saturday = project.GridSheets()[1]->FindCardByAtomID(7);
    // The Saturday physics lesson clashes with nothing, so its card has no mark and an empty
    // reason.
    EXPECT_FALSE(saturday->HasConflict());
    EXPECT_TRUE(saturday->ConflictReason().isEmpty());
    // A teacher sheet of Cavadov alone shows none of Aliyev's clashes.
    project.SetScheduleViewMode(gpTeacher);
    project.SetScheduleFilterIDs({kCavadov});
    // The rebuild after changing the view and the filter makes sheets showing Cavadov alone.
    project.RebuildGraphicsFromResult();
    EXPECT_EQ(project.ConflictCount(), 0);
}

TEST_F(ProjectTwoWeekTest, ShiftFilterAndSortReachTheSheets) {
    // Shift 2 starts after the first shift's 4 hours and spans 2 hours, hence an offset of 4 and 2
    // hours a day.
    project.SetShiftFilter(2);
    project.SetScheduleSortBy(gsByID);
    project.RebuildGraphicsFromResult();
    const TKorvane_GridSheet& sheet = *project.GridSheets()[1];
    EXPECT_EQ(sheet.ShiftFilter(), 2);
    EXPECT_EQ(sheet.HourOffset(), 4);
    EXPECT_EQ(sheet.HoursPerDay(), 2);
    EXPECT_TRUE(sheet.ClassOrder().empty());  // no class is taught in shift 2
    EXPECT_TRUE(sheet.AtomCards().empty());
}

// ---------------------------------------------------------------------------
// Solver quality

// The two-week, two-shift project with its timetable, a lock, an undo step and a filter
// takes an imported school with default options.
TEST_F(ProjectTwoWeekTest, AnImportedSchoolDropsTheOldTimetableAndKeepsTheOptions) {
    // Sets limits, weights, quality, breaks, sheets, a filter and a lock command, so the
    // replacement's effect on each can be checked.
    project.Input().MutableOptions().TimeLimitMs = 4321;
    project.Input().MutableOptions().Weights.TeacherGap = 7.5;
    project.SetSolverQuality(sqThorough);
    project.SetBreakDurations({10, 15});
    project.RebuildGraphicsFromResult();
    project.SetScheduleFilterIDs({kClass5B});
    project.ExecuteCommand(std::make_unique<TKorvaneToggleLockCommand>(1, Slot(wdMonday, 0), true));
    ASSERT_EQ(project.GridSheets().size(), 2u);
    ASSERT_GT(project.ConflictCount(), 0);
    const TSolverOptions options = project.Input().Options();
    // Unmarking first shows that ReplaceInput marks the project on its own.
    project.SetIsModified(false);

    TScheduleInput imported;
    imported.AddClass("9A", DefaultWorkingDays(), 1, 6);
    imported.AddSubject("Chemistry");
    // The imported input's form differs, so a kept ftAltUstWeek can only have come from the old
    // options.
    ASSERT_NE(imported.Options().Form, options.Form);
    project.ReplaceInput(std::move(imported));

    EXPECT_EQ(project.Input().ClassCount(), 1);
    EXPECT_EQ(project.Input().AllClasses().front().Name, "9A");
    const TSolverOptions& kept = project.Input().Options();
    EXPECT_EQ(kept.Form, ftAltUstWeek);
    EXPECT_EQ(kept.HoursPerDay, options.HoursPerDay);
    EXPECT_EQ(kept.ShiftCount, 2);
    EXPECT_EQ(kept.ShiftHours, options.ShiftHours);
    EXPECT_EQ(kept.TimeLimitMs, 4321u);
    EXPECT_EQ(kept.Weights.TeacherGap, 7.5);
    EXPECT_EQ(project.SolverQuality(), sqThorough);
    EXPECT_EQ(project.BreakDurations(), (std::vector<std::int32_t>{10, 15}));
    // The result, sheets, locks, undo steps, filter and conflict count go with the old timetable,
    // while the options, quality and breaks stay.
    EXPECT_EQ(project.Result(), nullptr);
    EXPECT_TRUE(project.GridSheets().empty());
    EXPECT_TRUE(project.LockedSlots().empty());
    EXPECT_FALSE(project.CanUndo());
    EXPECT_TRUE(project.ScheduleFilterIDs().empty());
    EXPECT_EQ(project.ConflictCount(), 0);
    EXPECT_TRUE(project.IsModified());
    // InputReplacements counts this single replacement.
    EXPECT_EQ(project.InputReplacements(), 1);
}

TEST(SolverQualityTest, PresetsSetTheRunLimitsAndKeepEverythingElse) {
    struct TCase {
        TSolverQuality Quality;
        std::uint32_t TimeLimitMs;
        std::int64_t BacktrackSteps;
        std::int32_t Iterations;
        double Temperature;
        double Cooling;
    };
    TSolverOptions base;
    base.TimeLimitMs = 1234;
    base.MaxBacktrackSteps = 55;
    base.AnnealingIterations = 66;
    base.InitialTemperature = 1.5;
    base.CoolingFactor = 0.5;
    base.HoursPerDay = 7;
    base.RandomSeed = 42;
    base.MinTemperature = 0.2;
    // Fast and Balanced give the same limits here. Custom and a value outside the enum keep the
    // base's limits. Fields outside the presets keep their base values in every case.
    const TCase cases[] = {
        {sqFast, 180000, 10000000, 2000000, 12.0, 0.998},
        {sqBalanced, 180000, 10000000, 2000000, 12.0, 0.998},
        {sqThorough, 900000, 100000000, 10000000, 15.0, 0.9995},
        {sqCustom, 1234, 55, 66, 1.5, 0.5},
        {static_cast<TSolverQuality>(9), 1234, 55, 66, 1.5, 0.5},
    };
    for (const TCase& c : cases) {
        // ApplySolverQualityPreset returns new options, so each case starts from the same base.
        const TSolverOptions o = ApplySolverQualityPreset(c.Quality, base);
        EXPECT_EQ(o.TimeLimitMs, c.TimeLimitMs) << int(c.Quality);
        EXPECT_EQ(o.MaxBacktrackSteps, c.BacktrackSteps) << int(c.Quality);
        EXPECT_EQ(o.AnnealingIterations, c.Iterations) << int(c.Quality);
        EXPECT_EQ(o.InitialTemperature, c.Temperature) << int(c.Quality);
        EXPECT_EQ(o.CoolingFactor, c.Cooling) << int(c.Quality);
        EXPECT_EQ(o.HoursPerDay, 7);
        EXPECT_EQ(o.RandomSeed, 42);
        EXPECT_EQ(o.MinTemperature, 0.2);
    }
}

// ---------------------------------------------------------------------------
// Name sorts

template <typename T>
std::vector<std::string> NamesOf(const std::vector<T>& items) {
    std::vector<std::string> names;
    // Appending the ID lets the expected lists show which record comes first among equal names.
    for (const T& item : items) names.push_back(item.Name + "#" + std::to_string(item.ID));
    return names;
}

TEST(NameSortTest, SortsByNaturalNameWithTheIdBreakingTies) {
    std::vector<TClassInfo> classes;
    int id = 1;
    for (const char* name : {"10A", "2A", "b1", "B1", "a10b", "a2b", "1A"}) {
        TClassInfo c;
        c.ID = id++;
        c.Name = name;
        classes.push_back(c);
    }
    std::swap(classes[2], classes[3]);  // B1#4 now comes before b1#3
    SortClasses(classes);
    // Digit runs compare as numbers, so 2A precedes 10A and a2b precedes a10b. Letters compare
    // without case, so b1 and B1 tie, and the smaller ID goes first despite the swap.
    EXPECT_EQ(NamesOf(classes), (std::vector<std::string>{"1A#7", "2A#2", "10A#1", "a2b#6",
                                                          "a10b#5", "b1#3", "B1#4"}));
}

TEST(NameSortTest, EveryRecordKindSortsByName) {
    std::vector<TTeacherInfo> teachers{{1, "Zeynalov", 0}, {2, "əliyev", 0}, {3, "Əhmədov", 0}};
    SortTeachers(teachers);
    // With case ignored, Ə and ə compare alike, so Əhmədov precedes əliyev (h before l), and both
    // come after Zeynalov.
    EXPECT_EQ(NamesOf(teachers), (std::vector<std::string>{"Zeynalov#1", "Əhmədov#3", "əliyev#2"}));
    std::vector<TSubjectInfo> subjects{{1, "Physics 2"}, {2, "physics 10"}, {3, "Art"}};
    SortSubjects(subjects);
    EXPECT_EQ(NamesOf(subjects),
              (std::vector<std::string>{"Art#3", "Physics 2#1", "physics 10#2"}));
    std::vector<TRoomInfo> rooms{{1, "Room 12", false, -1}, {2, "Room 3", false, -1}};
    SortRooms(rooms);
    EXPECT_EQ(NamesOf(rooms), (std::vector<std::string>{"Room 3#2", "Room 12#1"}));
}

// ---------------------------------------------------------------------------
// Conflict marks

struct TConflictCase {
    const char* Name;
    std::function<void(TScheduleInput&)> Setup;
    std::vector<TAtomLesson> Atoms;
    std::vector<TCardPosition> Cards;
    std::vector<const char*> Reasons;  // nullptr: no conflict
    // The language index passed to FindSheetConflicts; 0 unless a case sets it.
    int Language = 0;
};

// Places the card in the first week through Slot(day, hour).
TCardPosition Card(std::int32_t atomID, std::int32_t classID, TWeekDay day, std::int32_t hour) {
    return TCardPosition{atomID, classID, Slot(day, hour)};
}

void NoSetup(TScheduleInput&) {}

void WorkMondayToThursday(TScheduleInput& input, std::int32_t classID) {
    TClassInfo cls;
    input.FindClass(classID, cls);
    cls.WorkingDays.Exclude(wdFriday);
    input.UpdateClass(classID, cls);
}

void SetMaxHours(TScheduleInput& input, std::int32_t classID, std::int32_t maxHours) {
    TClassInfo cls;
    input.FindClass(classID, cls);
    cls.MaxHoursPerDay = maxHours;
    input.UpdateClass(classID, cls);
}

const std::vector<TConflictCase>& ConflictCases() {
    // Each case lists its atoms, its cards in the order the marks come back, and the expected
    // reason per card. A card that breaks several rules gets only the reason of the first by
    // priority.
    static const std::vector<TConflictCase> cases = {
        {"non-working day wins over a teacher clash",
         [](TScheduleInput& in) { WorkMondayToThursday(in, kClass5A); },
         {Atom(1, kClass5A, kMath, {kAliyev}), Atom(3, kClass5B, kMath, {kAliyev})},
         {Card(1, kClass5A, wdFriday, 0), Card(3, kClass5B, wdFriday, 0)},
         {"Not a working day for this class", "Teacher Aliyev is busy in another class"}},
        {"unavailable teacher wins over the daily limit and a clash",
         [](TScheduleInput& in) {
             // Cavadov is unavailable at Monday hour 1, where both of his lessons sit, and 5A is
             // limited to one hour a day while it has two.
             in.AddTeacherUnavailable(kCavadov, 0, wdMonday, 1);
             SetMaxHours(in, kClass5A, 1);
         },
         {Atom(2, kClass5A, kPhysics, {kBabayev, kCavadov}), Atom(1, kClass5A, kMath, {kAliyev}),
          Atom(4, kClass5B, kPhysics, {kCavadov})},
         {Card(2, kClass5A, wdMonday, 1), Card(1, kClass5A, wdMonday, 0),
          Card(4, kClass5B, wdMonday, 1)},
         {"Teacher Cavadov is unavailable at this time", "Daily hour limit exceeded",
          "Teacher Cavadov is unavailable at this time"}},
        {"daily limit wins over a clash",
         [](TScheduleInput& in) { SetMaxHours(in, kClass5A, 1); },
         {Atom(1, kClass5A, kMath, {kAliyev}), Atom(2, kClass5A, kPhysics, {kBabayev}),
          Atom(3, kClass5B, kMath, {kAliyev})},
         {Card(1, kClass5A, wdMonday, 0), Card(2, kClass5A, wdMonday, 1),
          Card(3, kClass5B, wdMonday, 0)},
         {"Daily hour limit exceeded", "Daily hour limit exceeded",
          "Teacher Aliyev is busy in another class"}},
        {"a shared teacher marks both lessons, a group teacher included",
         NoSetup,
         {Atom(2, kClass5A, kPhysics, {kBabayev, kCavadov}),
          Atom(4, kClass5B, kPhysics, {kCavadov}), Atom(1, kClass5A, kMath, {kAliyev})},
         {Card(2, kClass5A, wdMonday, 1), Card(4, kClass5B, wdMonday, 1),
          Card(1, kClass5A, wdMonday, 2)},
         {"Teacher Cavadov is busy in another class", "Teacher Cavadov is busy in another class",
          nullptr}},
        {"a shared room names the room and the other class",
         [](TScheduleInput& in) { in.AddRoom("Lab"); },
         {Atom(1, kClass5A, kMath, {kAliyev}, 3), Atom(4, kClass5B, kPhysics, {kCavadov}, 3)},
         {Card(1, kClass5A, wdWednesday, 2), Card(4, kClass5B, wdWednesday, 2)},
         {"Room \"Lab\" is occupied by class 5B", "Room \"Lab\" is occupied by class 5A"}},
        {"the cards of one lesson on a teacher sheet neither clash nor count twice",
         [](TScheduleInput& in) { SetMaxHours(in, kClass5A, 1); },
         {Atom(2, kClass5A, kPhysics, {kBabayev, kCavadov})},
         {Card(2, kClass5A, wdMonday, 1), Card(2, kClass5A, wdMonday, 1)},
         {nullptr, nullptr}},
        {"unknown teachers, rooms and classes leave the placeholders",
         [](TScheduleInput& in) {
             // Teacher 77, teacher 99 and class 42 have no records, so the reasons keep their %s
             // placeholders instead of names.
             in.AddTeacherUnavailable(77, 0, wdMonday, 0);
             in.AddRoom("Gym");
         },
         {Atom(1, kClass5A, kMath, {77}), Atom(2, kClass5A, kMath, {99}),
          Atom(3, kClass5B, kMath, {99}), Atom(4, kClass5A, kPhysics, {kAliyev}, 3),
          Atom(5, 42, kPhysics, {kBabayev}, 3)},
         {Card(1, kClass5A, wdMonday, 0), Card(2, kClass5A, wdMonday, 1),
          Card(3, kClass5B, wdMonday, 1), Card(4, kClass5A, wdMonday, 3), Card(5, 42, wdMonday, 3)},
         {"Teacher %s is unavailable at this time", "Teacher %s is busy in another class",
          "Teacher %s is busy in another class", "Room \"%s\" is occupied by class %s", nullptr}},
        {"cards of unknown atoms are skipped and do not clash",
         NoSetup,
         {Atom(1, kClass5A, kMath, {kAliyev})},
         {Card(1, kClass5A, wdMonday, 0), Card(8, kClass5B, wdMonday, 0)},
         {nullptr, nullptr}},
        {"reasons come in the language asked for",
         [](TScheduleInput& in) { WorkMondayToThursday(in, kClass5A); },
         {Atom(1, kClass5A, kMath, {kAliyev}), Atom(3, kClass5B, kMath, {kAliyev})},
         {Card(1, kClass5A, wdFriday, 0), Card(3, kClass5B, wdFriday, 0)},
         {"Bu sinif üçün iş günü deyil", "Müəllim Aliyev başqa sinifdə məşğuldur"},
         1},
    };
    return cases;
}

TEST(ConflictTest, MarksTheFirstBrokenRuleOfEachCard) {
    for (const TConflictCase& c : ConflictCases()) {
        TScheduleInput input;
        FillSmallSchoolInput(input);
        c.Setup(input);
        // The schedule is left empty, so every conflict found comes from the card positions and
        // the atoms.
        TScheduleResult result(std::make_unique<TSchedule>(1, kHoursPerDay));
        result.SetAtoms(c.Atoms);
        const std::vector<TCardConflict> marks =
            FindSheetConflicts(input, result, c.Cards, c.Language);
        // There is one mark per card, even for a card of an unknown atom.
        ASSERT_EQ(marks.size(), c.Cards.size()) << c.Name;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].HasConflict, c.Reasons[i] != nullptr) << c.Name << ", card " << i;
            EXPECT_EQ(marks[i].Reason, QString::fromUtf8(c.Reasons[i] ? c.Reasons[i] : ""))
                << c.Name << ", card " << i;
        }
    }
}

TEST(ConflictTest, ANameHoldingAPlaceholderIsNotFilledAgain) {
    TScheduleInput input;
    FillSmallSchoolInput(input);
    // The teacher's own name contains %s. The reason must show it as written, with no second
    // substitution.
    input.UpdateTeacher(kAliyev, TTeacherInfo{kAliyev, "A %s B", 0});
    TScheduleResult result(std::make_unique<TSchedule>(1, kHoursPerDay));
    result.SetAtoms({Atom(1, kClass5A, kMath, {kAliyev}), Atom(3, kClass5B, kMath, {kAliyev})});
    const std::vector<TCardPosition> cards{Card(1, kClass5A, wdMonday, 0),
                                           Card(3, kClass5B, wdMonday, 0)};
    EXPECT_EQ(FindSheetConflicts(input, result, cards, 0)[0].Reason,
              "Teacher A %s B is busy in another class");
}

// ---------------------------------------------------------------------------
// Marks of the result's hard violations

std::unique_ptr<TKorvaneCommand> Move(std::int32_t atomID, TSlotKey from, TSlotKey to) {
    // Makes a command that moves one atom between two slots, for the mark cases to execute.
    return std::make_unique<TKorvaneMoveAtomCommand>(atomID, from, to);
}

struct TMarkCase {
    const char* Name;
    std::function<std::unique_ptr<TKorvaneCommand>()> Edit;
    bool OnlyClassA;  // the sheet shows 5A alone
    std::vector<TViolationKind> HardKinds;
    std::set<std::int32_t> Marked;
    const char* ReasonOfAtom3;  // nullptr: not asked
};

const std::vector<TMarkCase>& MarkCases() {
    // Each case makes one hand edit to the TMarkSchool timetable. HardKinds lists the violations
    // the result then reports, in order, and Marked lists the atoms whose cards get a mark.
    static const std::vector<TMarkCase> cases = {
        {"a free hour between two lessons marks the class's lessons of that day",
         [] { return Move(3, Slot(wdMonday, 1), Slot(wdMonday, 2)); },
         false,
         {vkClassDayGap},
         {0, 3},
         "Unallowed free hour in this class's day"},
        {"a free first hour marks them as well",
         [] { return Move(0, Slot(wdMonday, 0), Slot(wdMonday, 2)); },
         false,
         {vkClassDayGap},
         {0, 3},
         "Unallowed free hour in this class's day"},
        {"a day over the limit marks its lessons; the day left empty names none",
         [] { return Move(2, Slot(wdWednesday, 0), Slot(wdMonday, 2)); },
         false,
         {vkClassMaxHours, vkClassMinHours},
         {0, 2, 3},
         "Daily hour limit exceeded"},
        {"a day left empty alone marks nothing",
         [] { return Move(2, Slot(wdWednesday, 0), Slot(wdTuesday, 1)); },
         false,
         {vkClassMinHours},
         {},
         nullptr},
        {"a lesson on a day off marks that lesson",
         [] { return Move(2, Slot(wdWednesday, 0), Slot(wdThursday, 0)); },
         false,
         {vkClassMinHours, vkClassDayNotAllowed},
         {2},
         nullptr},
        {"a room held twice marks both lessons",
         [] {
             // Swapping atoms 3 and 0 between Monday's first two hours is expected to end in a
             // room collision that marks atoms 3 and 4.
             return std::make_unique<TKorvaneSwapAtomsCommand>(3, 0, Slot(wdMonday, 1),
                                                               Slot(wdMonday, 0));
         },
         false,
         {vkRoomCollision},
         {3, 4},
         "Room \"Lab\" is occupied by class 5B"},
        {"a room held by a lesson the sheet does not show still marks the shown one",
         [] {
             // The same edit, but with the sheet filtered to 5A the other lesson is off the sheet.
             // Only atom 3 is marked, and its reason does not name a class.
             return std::make_unique<TKorvaneSwapAtomsCommand>(3, 0, Slot(wdMonday, 1),
                                                               Slot(wdMonday, 0));
         },
         true,
         {vkRoomCollision},
         {3},
         "Room \"Lab\" holds another lesson at this time"},
    };
    return cases;
}

TEST(HardViolationMarks, EachKindAHandEditCausesMarksTheCardsOfItsLessons) {
    for (const TMarkCase& c : MarkCases()) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh fixture, so no edit carries over.
        TMarkSchool fixture;
        TKorvane_Project& project = *fixture.project;
        ASSERT_EQ(project.Result()->Atoms().size(), 6u);
        if (c.OnlyClassA) project.SetScheduleFilterIDs({fixture.classA});
        project.RebuildGraphicsFromResult();
        // The starting timetable has no conflicts and no hard violations, so every mark checked
        // below comes from the edit.
        ASSERT_EQ(project.ConflictCount(), 0);
        ASSERT_TRUE(project.Result()->HardViolations().empty());

        // Executing through the project lets the Undo below take the edit back.
        project.ExecuteCommand(c.Edit());
        std::vector<TViolationKind> kinds;
        for (const TViolation& v : project.Result()->HardViolations()) kinds.push_back(v.Kind);
        EXPECT_EQ(kinds, c.HardKinds);
        // Any hard violation sets the result's status to partial.
        EXPECT_EQ(project.Result()->Status(), srPartial);
        EXPECT_EQ(fixture.MarkedAtoms(), c.Marked);
        // ConflictCount equals the number of marked atoms, since each has one card on this sheet.
        EXPECT_EQ(project.ConflictCount(), static_cast<std::int32_t>(c.Marked.size()));
        if (c.ReasonOfAtom3 != nullptr) {
            // Only the first sheet is searched for atom 3's card.
            for (const auto& card : project.GridSheets().front()->AtomCards())
                if (card->AtomID() == 3) EXPECT_EQ(card->ConflictReason(), c.ReasonOfAtom3);
        }

        // Undone, the timetable is whole again and so are the figures.
        ASSERT_TRUE(project.Undo());
        EXPECT_TRUE(project.Result()->HardViolations().empty());
        // The status returns to OK once no hard violation remains.
        EXPECT_EQ(project.Result()->Status(), srOK);
        EXPECT_EQ(project.ConflictCount(), 0);
    }
}

}  // namespace
}  // namespace korvane
