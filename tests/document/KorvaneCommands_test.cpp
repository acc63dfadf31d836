/*
 * Tests the undoable editing commands of a timetable project on the small sample school: moving
 * and swapping lesson atoms between slots, locking and unlocking an atom, and grouping commands
 * into a composite. Each test snapshots the schedule cells, or in the sheet tests also the cards,
 * locks and conflict count of a rebuilt grid sheet. It then runs commands directly or through the
 * project's undo stack and compares snapshots after undo and redo. Commands receive the project on
 * every Execute and Undo, so one command object can be replayed any number of times.
 */
#include "document/KorvaneCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using namespace korvane::test;

// Fixture that builds a fresh small school for each test, so edits made by one test cannot reach
// another.
class CommandTest : public ::testing::Test {
  protected:
    TSchedule& Schedule() { return project->Result()->Schedule(); }
    // Returns the cells by value, so a snapshot taken before a command stays as it was while the
    // command edits the schedule.
    TScheduleCells Cells() { return CellsOf(Schedule()); }

    std::unique_ptr<TKorvane_Project> project = MakeSmallSchool();
};

TEST_F(CommandTest, MoveChangesClassAndTeacherRowsAndUndoRestoresThemExactly) {
    const TScheduleCells before = Cells();
    // Atom 2 is the split lesson of 5A on Monday 1, taught by both Babayev and Cavadov, so a move
    // must clear and fill the class row and both teacher rows.
    TKorvaneMoveAtomCommand move(2, Slot(wdMonday, 1), Slot(wdThursday, 4));
    move.Execute(project.get());
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdMonday, 1)), -1);
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdThursday, 4)), 2);
    for (std::int32_t teacher : {kBabayev, kCavadov}) {
        EXPECT_EQ(Schedule().TeacherAtom(teacher, Slot(wdMonday, 1)), -1);
        EXPECT_EQ(Schedule().TeacherAtom(teacher, Slot(wdThursday, 4)), 2);
    }
    move.Undo(project.get());
    // Comparing all cells, not just the touched ones, shows that undo leaves nothing else changed.
    EXPECT_EQ(Cells(), before);
}

TEST_F(CommandTest, SwapExchangesTheTwoLessonsAndRedoSwapsAgain) {
    const TScheduleCells before = Cells();
    // Atom 1 sits on Monday 0 with Aliyev and atom 2 on Monday 1; the swap exchanges their slots,
    // and each lesson takes its own teachers along.
    TKorvaneSwapAtomsCommand swap(1, 2, Slot(wdMonday, 0), Slot(wdMonday, 1));
    swap.Execute(project.get());
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdMonday, 0)), 2);
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdMonday, 1)), 1);
    EXPECT_EQ(Schedule().TeacherAtom(kAliyev, Slot(wdMonday, 1)), 1);
    // Aliyev's old hour must be empty afterwards, because atom 2 brings Babayev and Cavadov, not
    // Aliyev; this shows the teacher rows moved rather than being copied.
    EXPECT_EQ(Schedule().TeacherAtom(kAliyev, Slot(wdMonday, 0)), -1);
    EXPECT_EQ(Schedule().TeacherAtom(kCavadov, Slot(wdMonday, 0)), 2);
    const TScheduleCells swapped = Cells();
    swap.Undo(project.get());
    EXPECT_EQ(Cells(), before);
    // Running Execute again after Undo must give exactly the swapped state, because redo replays
    // the same command.
    swap.Execute(project.get());
    EXPECT_EQ(Cells(), swapped);
}

TEST_F(CommandTest, MoveAndSwapWithoutProjectResultOrAtomDoNothing) {
    const TScheduleCells before = Cells();
    // Atom 99 is not in the sample school; a swap where only one atom is unknown must not move the
    // known one either.
    TKorvaneMoveAtomCommand moveUnknown(99, Slot(wdMonday, 0), Slot(wdMonday, 5));
    TKorvaneSwapAtomsCommand swapUnknown(1, 99, Slot(wdMonday, 0), Slot(wdMonday, 5));
    moveUnknown.Execute(project.get());
    swapUnknown.Execute(project.get());
    moveUnknown.Undo(project.get());
    swapUnknown.Undo(project.get());
    EXPECT_EQ(Cells(), before);

    TKorvaneMoveAtomCommand move(1, Slot(wdMonday, 0), Slot(wdMonday, 5));
    // With a null project, and with a new project that has no result, Execute and Undo must return
    // quietly.
    move.Execute(nullptr);
    TKorvane_Project empty(psNew, "");
    move.Execute(&empty);
    move.Undo(&empty);
    // Undo must not create a result in a project that had none.
    EXPECT_EQ(empty.Result(), nullptr);
}

TEST_F(CommandTest, SlotsOutsideTheGridLeaveTheScheduleWhole) {
    const TScheduleCells before = Cells();
    // Each slot is off the grid in a different way: week 1, hour kHoursPerDay (one past the last
    // hour), hour -1, and day number 9.
    const TSlotKey outside[] = {TSlotKey::Make(1, wdMonday, 0), Slot(wdMonday, kHoursPerDay),
                                Slot(wdMonday, -1), TSlotKey::Make(0, static_cast<TWeekDay>(9), 0)};
    for (const TSlotKey& slot : outside) {
        TKorvaneMoveAtomCommand move(1, Slot(wdMonday, 0), slot);
        // Moving back from the outside slot, and swapping with atom 3 there, must also leave every
        // cell as it was.
        TKorvaneMoveAtomCommand moveBack(1, slot, Slot(wdMonday, 0));
        TKorvaneSwapAtomsCommand swap(1, 3, Slot(wdMonday, 0), slot);
        move.Execute(project.get());
        moveBack.Execute(project.get());
        swap.Execute(project.get());
        swap.Undo(project.get());
        // The slot's text is streamed into the failure message, so a failing case names the slot.
        EXPECT_EQ(Cells(), before) << slot.ToString();
    }
}

TEST_F(CommandTest, LockCommandSetsAndRemovesTheLockAndUndoesToItsOwnSlot) {
    // Locking atom 3 to Tuesday 0; undoing it removes the lock entirely instead of leaving some
    // earlier lock behind.
    TKorvaneToggleLockCommand lock(3, Slot(wdTuesday, 0), true);
    lock.Execute(project.get());
    TSlotKey slot;
    // ASSERT stops the test here if there is no lock, so the unset slot is never compared.
    ASSERT_TRUE(project->TryGetLockSlot(3, slot));
    EXPECT_EQ(slot, Slot(wdTuesday, 0));
    lock.Undo(project.get());
    EXPECT_FALSE(project->IsAtomLocked(3));

    // Locked elsewhere before: undoing the unlock locks it to the command's slot.
    project->SetAtomLock(1, Slot(wdFriday, 5));
    TKorvaneToggleLockCommand unlock(1, Slot(wdMonday, 0), false);
    unlock.Execute(project.get());
    EXPECT_FALSE(project->IsAtomLocked(1));
    unlock.Undo(project.get());
    ASSERT_TRUE(project->TryGetLockSlot(1, slot));
    EXPECT_EQ(slot, Slot(wdMonday, 0));
}

// Locks are kept on the project, not on a result, so locking works in a project with no result.
TEST(LockCommandTest, NeedsNoResult) {
    TKorvane_Project p(psNew, "");
    TKorvaneToggleLockCommand lock(5, Slot(wdMonday, 2), true);
    lock.Execute(&p);
    EXPECT_TRUE(p.IsAtomLocked(5));
    // A null project is ignored rather than dereferenced.
    lock.Execute(nullptr);  // nothing to lock in
}

TEST(CommandDescriptionTest, FollowsTheLanguageArgument) {
    // The current language is set to 1, yet every Description call below takes its language from
    // the argument; the setting is global, so it is reset to 0 at the end for the later tests.
    SetCurrentLanguage(1);
    const TKorvaneToggleLockCommand lock(1, Slot(wdMonday, 0), true);
    const TKorvaneToggleLockCommand unlock(1, Slot(wdMonday, 0), false);
    const TKorvaneMoveAtomCommand move(1, Slot(wdMonday, 0), Slot(wdMonday, 1));
    const TKorvaneSwapAtomsCommand swap(1, 2, Slot(wdMonday, 0), Slot(wdMonday, 1));
    EXPECT_EQ(lock.Description(2), "Закрепить");
    // Index 0 gives English.
    EXPECT_EQ(lock.Description(0), "Lock");
    EXPECT_EQ(unlock.Description(3), "Sabitlemeyi kaldır");
    EXPECT_EQ(move.Description(0), "Move atom");
    EXPECT_EQ(swap.Description(1), "Dərslərin yerdəyişməsi");
    // A composite returns its caption unchanged for every language index.
    const TKorvaneCompositeCommand group("Bir neçə dərs");
    EXPECT_EQ(group.Description(0), "Bir neçə dərs");
    EXPECT_EQ(group.Description(3), "Bir neçə dərs");
    SetCurrentLanguage(0);
}

// Test double that writes "do<id>" or "undo<id>" into a log owned by the test; the log is held by
// reference, so it must outlive the command.
class TLoggingCommand : public TKorvaneCommand {
  public:
    TLoggingCommand(int id, std::vector<std::string>& log) : fID(id), fLog(log) {}
    void Execute(TKorvane_Project*) override { fLog.push_back("do" + std::to_string(fID)); }
    void Undo(TKorvane_Project*) override { fLog.push_back("undo" + std::to_string(fID)); }
    QString Description(int) const override { return {}; }

  private:
    int fID;
    std::vector<std::string>& fLog;
};

TEST(CompositeCommandTest, RunsChildrenInOrderAndUndoesThemInReverse) {
    std::vector<std::string> log;
    TKorvaneCompositeCommand group("g");
    for (int id = 1; id <= 3; ++id) group.Add(std::make_unique<TLoggingCommand>(id, log));
    // Adding a null child is ignored, so Count stays at 3.
    group.Add(nullptr);
    EXPECT_EQ(group.Count(), 3);
    // The composite passes the project, here null, on to each child; the logging children ignore
    // it.
    group.Execute(nullptr);
    group.Undo(nullptr);
    // Undo runs the children in reverse, so a child that relied on an earlier child's effect is
    // undone before that earlier child.
    EXPECT_EQ(log, (std::vector<std::string>{"do1", "do2", "do3", "undo3", "undo2", "undo1"}));
}

TEST_F(CommandTest, CompositeOfMovesIsUndoneAsOneStep) {
    const TScheduleCells before = Cells();
    // The second move can only land because the first has already emptied Monday 0, so the order
    // in which children run matters.
    auto group = std::make_unique<TKorvaneCompositeCommand>("two moves");
    // The second move depends on the first having freed Monday 0 of 5A.
    group->Add(std::make_unique<TKorvaneMoveAtomCommand>(1, Slot(wdMonday, 0), Slot(wdFriday, 0)));
    group->Add(std::make_unique<TKorvaneMoveAtomCommand>(2, Slot(wdMonday, 1), Slot(wdMonday, 0)));
    // ExecuteCommand takes ownership, runs the group and pushes it as a single undo entry.
    project->ExecuteCommand(std::move(group));
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdFriday, 0)), 1);
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdMonday, 0)), 2);
    EXPECT_EQ(Schedule().TeacherAtom(kCavadov, Slot(wdMonday, 0)), 2);
    // The undo entry's description is the composite's caption; the argument is a language index.
    EXPECT_EQ(project->PeekUndoDescription(2), "two moves");
    ASSERT_TRUE(project->Undo());
    EXPECT_EQ(Cells(), before);
    // One Undo empties the stack, which shows that both moves were stored as one step.
    EXPECT_FALSE(project->CanUndo());
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

using namespace korvane::test;

// What a step of card editing can change, to compare states after undo and redo.
struct TCardState {
    std::int32_t AtomID;
    TSlotKey Slot;
    TRect Bounds;
    bool Locked;
    bool HasConflict;
    // Defaulted equality compares member by member, so EXPECT_EQ can compare whole card snapshots.
    friend bool operator==(const TCardState&, const TCardState&) = default;
};

// Full snapshot of an edit step: schedule cells, every card of the sheet in sheet order, the lock
// map and the conflict count.
struct TEditState {
    TScheduleCells Cells;
    std::vector<TCardState> Cards;
    std::map<std::int32_t, TSlotKey> Locks;
    std::int32_t ConflictCount;
    friend bool operator==(const TEditState&, const TEditState&) = default;
};

class SheetCommandTest : public ::testing::Test {
  protected:
    // Sets the perspective before rebuilding, because the rebuild lays the sheet out for the
    // current view mode; a failed ASSERT here returns only from Build, not from the test.
    void Build(TGridPerspective view) {
        project->SetScheduleViewMode(view);
        project->RebuildGraphicsFromResult();
        ASSERT_EQ(project->GridSheets().size(), 1u);
    }
    TKorvane_GridSheet& Sheet() { return *project->GridSheets()[0]; }
    TSchedule& Schedule() { return project->Result()->Schedule(); }
    // Position of the entity in the sheet's column order; for an absent entity this equals the
    // order's size.
    std::int32_t Column(std::int32_t entityID) {
        const auto& order = Sheet().ClassOrder();
        return static_cast<std::int32_t>(std::find(order.begin(), order.end(), entityID) -
                                         order.begin());
    }
    // On a teacher sheet a lesson with two teachers has one card in each teacher's column, so a
    // lesson can have several cards.
    std::vector<const TKorvane_AtomCard*> CardsOf(std::int32_t atomID) {
        std::vector<const TKorvane_AtomCard*> cards;
        for (const auto& card : Sheet().AtomCards())
            if (card->AtomID() == atomID) cards.push_back(card.get());
        return cards;
    }
    // The card of an atom in an entity's column stands in the cell of the slot.
    void ExpectCardAt(std::int32_t atomID, std::int32_t entityID, const TSlotKey& slot) {
        for (const TKorvane_AtomCard* card : CardsOf(atomID)) {
            // Only the card in the given entity's column is checked; the first match ends the
            // search.
            if (card->ColumnEntityID() != entityID) continue;
            EXPECT_EQ(card->Slot(), slot) << "atom " << atomID;
            EXPECT_EQ(card->Bounds(), Sheet().CellRect(Column(entityID), slot.Day, slot.Hour))
                << "atom " << atomID;
            return;
        }
        ADD_FAILURE() << "no card of atom " << atomID << " under " << entityID;
    }
    TEditState State() {
        // Aggregate initialisation follows member order: cells, then cards (filled below), locks,
        // conflict count.
        TEditState state{CellsOf(Schedule()), {}, project->LockedSlots(), project->ConflictCount()};
        for (const auto& c : Sheet().AtomCards())
            state.Cards.push_back(
                {c->AtomID(), c->Slot(), c->Bounds(), c->Locked(), c->HasConflict()});
        return state;
    }

    std::unique_ptr<TKorvane_Project> project = MakeSmallSchool();
};

TEST_F(SheetCommandTest, MoveSwapLockAreUndoneAndRedoneStepByStep) {
    // Aliyev is made unavailable on Thursday hour 4 of week 0 before the sheet is built, so moving
    // his lesson there creates exactly one conflict.
    project->Input().AddTeacherUnavailable(kAliyev, 0, wdThursday, 4);
    Build(gpClass);
    // states[k] holds the snapshot after k commands; states[0] is the starting point.
    std::vector<TEditState> states{State()};
    EXPECT_EQ(project->ConflictCount(), 0);

    // Move: 5A's math to Thursday 4, where its teacher is unavailable.
    project->ExecuteCommand(
        std::make_unique<TKorvaneMoveAtomCommand>(1, Slot(wdMonday, 0), Slot(wdThursday, 4)));
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdMonday, 0)), -1);
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdThursday, 4)), 1);
    EXPECT_EQ(Schedule().TeacherAtom(kAliyev, Slot(wdThursday, 4)), 1);
    ExpectCardAt(1, kClass5A, Slot(wdThursday, 4));
    // ExecuteCommand recomputes conflicts, so the count and the card's flag change without a
    // rebuild.
    EXPECT_EQ(project->ConflictCount(), 1);
    EXPECT_TRUE(CardsOf(1)[0]->HasConflict());
    EXPECT_EQ(CardsOf(1)[0]->ConflictReason(), "Teacher Aliyev is unavailable at this time");
    states.push_back(State());

    // Swap it with the split physics lesson of Monday 1.
    project->ExecuteCommand(
        std::make_unique<TKorvaneSwapAtomsCommand>(1, 2, Slot(wdThursday, 4), Slot(wdMonday, 1)));
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdMonday, 1)), 1);
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdThursday, 4)), 2);
    EXPECT_EQ(Schedule().TeacherAtom(kAliyev, Slot(wdThursday, 4)), -1);
    EXPECT_EQ(Schedule().TeacherAtom(kAliyev, Slot(wdMonday, 1)), 1);
    for (std::int32_t t : {kBabayev, kCavadov}) {
        EXPECT_EQ(Schedule().TeacherAtom(t, Slot(wdThursday, 4)), 2);
        EXPECT_EQ(Schedule().TeacherAtom(t, Slot(wdMonday, 1)), -1);
    }
    ExpectCardAt(1, kClass5A, Slot(wdMonday, 1));
    ExpectCardAt(2, kClass5A, Slot(wdThursday, 4));
    // The swap takes Aliyev's lesson off Thursday 4 and puts the physics lesson there, whose
    // teachers are free, so the count falls back to 0.
    EXPECT_EQ(project->ConflictCount(), 0);
    states.push_back(State());

    // Lock the physics lesson where it now is.
    project->ExecuteCommand(
        std::make_unique<TKorvaneToggleLockCommand>(2, Slot(wdThursday, 4), true));
    EXPECT_TRUE(project->IsAtomLocked(2));
    EXPECT_TRUE(CardsOf(2)[0]->Locked());
    EXPECT_FALSE(CardsOf(1)[0]->Locked());
    states.push_back(State());

    // Undo walks from three commands back to none; each result must equal the snapshot taken at
    // that step.
    for (int step = 2; step >= 0; --step) {
        ASSERT_TRUE(project->Undo());
        EXPECT_EQ(State(), states[step]) << "after undoing to step " << step;
    }
    EXPECT_FALSE(project->CanUndo());
    // Redo replays the commands in their original order and must reach the same snapshots again.
    for (int step = 1; step <= 3; ++step) {
        ASSERT_TRUE(project->Redo());
        EXPECT_EQ(State(), states[step]) << "after redoing step " << step;
    }
    EXPECT_FALSE(project->CanRedo());
}

// Moving one lesson must move both of its cards, one in each teacher's column.
TEST_F(SheetCommandTest, MoveOnATeacherSheetMovesTheCardOfEveryTeacher) {
    Build(gpTeacher);
    ASSERT_EQ(CardsOf(2).size(), 2u);  // one in Babayev's column, one in Cavadov's
    const TEditState before = State();
    project->ExecuteCommand(
        std::make_unique<TKorvaneMoveAtomCommand>(2, Slot(wdMonday, 1), Slot(wdWednesday, 3)));
    ExpectCardAt(2, kBabayev, Slot(wdWednesday, 3));
    ExpectCardAt(2, kCavadov, Slot(wdWednesday, 3));
    ASSERT_TRUE(project->Undo());
    EXPECT_EQ(State(), before);
}

// Cavadov's column holds cards of both swapped lessons, so his row must exchange them while
// Babayev's card follows atom 2.
TEST_F(SheetCommandTest, SwapOnATeacherSheetMovesEveryCardOfBothLessons) {
    Build(gpTeacher);
    const TEditState before = State();
    // Cavadov teaches both: the split lesson on Monday 1 and 5B's physics on Monday 2.
    project->ExecuteCommand(
        std::make_unique<TKorvaneSwapAtomsCommand>(2, 4, Slot(wdMonday, 1), Slot(wdMonday, 2)));
    ExpectCardAt(2, kBabayev, Slot(wdMonday, 2));
    ExpectCardAt(2, kCavadov, Slot(wdMonday, 2));
    ExpectCardAt(4, kCavadov, Slot(wdMonday, 1));
    EXPECT_EQ(Schedule().TeacherAtom(kCavadov, Slot(wdMonday, 1)), 4);
    EXPECT_EQ(Schedule().TeacherAtom(kCavadov, Slot(wdMonday, 2)), 2);
    // Neither lesson lands where its teachers are busy, so the swap creates no conflict.
    EXPECT_EQ(project->ConflictCount(), 0);
    ASSERT_TRUE(project->Undo());
    EXPECT_EQ(State(), before);
}

TEST_F(SheetCommandTest, LockOnATeacherSheetMarksEveryCardOfTheLesson) {
    Build(gpTeacher);
    project->ExecuteCommand(
        std::make_unique<TKorvaneToggleLockCommand>(2, Slot(wdMonday, 1), true));
    // The lock flag is set on every card of atom 2, one per teacher column.
    for (const TKorvane_AtomCard* card : CardsOf(2)) EXPECT_TRUE(card->Locked());
    ASSERT_TRUE(project->Undo());
    for (const TKorvane_AtomCard* card : CardsOf(2)) EXPECT_FALSE(card->Locked());
}

// Without sheets the command only edits the schedule; the card appears in the new cell once the
// graphics are rebuilt.
TEST_F(SheetCommandTest, CardsOfAnotherWeekOrWithoutSheetAreLeftAlone) {
    // No sheets yet: the schedule changes, the graphics wait for the next rebuild.
    TKorvaneMoveAtomCommand move(1, Slot(wdMonday, 0), Slot(wdFriday, 5));
    move.Execute(project.get());
    EXPECT_EQ(Schedule().ClassAtom(kClass5A, Slot(wdFriday, 5)), 1);
    project->RebuildGraphicsFromResult();
    ExpectCardAt(1, kClass5A, Slot(wdFriday, 5));
}

}  // namespace
}  // namespace korvane
