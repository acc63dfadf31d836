/*
 * Checks the value types the engine shares: slot keys and their printed names, the schedule grid,
 * the solver options' shift arithmetic and defaults, and the result's atom lookup. The grid maps
 * week, day and hour to one index shared by per-class and per-teacher rows, and the tests pin that
 * layout with numbers. They show that plain Place and Unplace write without checks, that the
 * Checked variants refuse slots outside the grid, and that rows stay registered once created.
 */
#include "engine/UnitVyTableTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace korvane {
namespace {

// Builds an atom with subject 1; the second value of each group assignment is the teacher whose
// row the grid writes, as the TeacherAtom checks show.
TAtomLesson Atom(std::int32_t atomID, std::int32_t classID, std::vector<TGroupAssignment> groups) {
    TAtomLesson atom;
    atom.AtomID = atomID;
    atom.ClassID = classID;
    atom.SubjectID = 1;
    atom.Groups = std::move(groups);
    return atom;
}

// -1 marks an empty cell, so this counts cells that hold an atom.
std::int64_t OccupiedCells(const TSchedule::Row& row) {
    return std::count_if(row.begin(), row.end(), [](std::int32_t cell) { return cell != -1; });
}

TEST(SlotKey, NamesTheSlotCountingFromOne) {
    // Week and hour are printed counting from one, and the day by its short name.
    EXPECT_EQ(TSlotKey::Make(0, wdMonday, 2).ToString(), "[H1 Mon/3]");
    EXPECT_EQ(TSlotKey::Make(3, wdSunday, 0).ToString(), "[H4 Sun/1]");
    // A slot read from outside the grid still names itself.
    EXPECT_EQ(TSlotKey::Make(INT32_MAX, wdMonday, INT32_MAX).ToString(),
              "[H2147483648 Mon/2147483648]");
}

TEST(Schedule, MapsWeekDayHourToOneCellOfTheRow) {
    TSchedule s(2, 8);
    // 2 weeks × 7 days × 8 hours = 112 cells per row.
    EXPECT_EQ(s.SlotsTotal(), 112);
    const TSlotKey slot = TSlotKey::Make(1, wdWednesday, 3);
    // Index = week × 56 + day × 8 + hour, with Monday as day 0: 1 × 56 + 2 × 8 + 3 = 75.
    EXPECT_EQ(s.SlotIndex(slot), 75);
    EXPECT_TRUE(s.SlotFromIndex(75) == slot);

    s.Place(Atom(7, 1, {{0, 4}}), slot);
    const TSchedule::Row& row = s.ClassRow(1);
    ASSERT_EQ(row.size(), 112u);
    EXPECT_EQ(row[75], 7);
    EXPECT_EQ(OccupiedCells(row), 1);
    EXPECT_EQ(s.TeacherRow(4)[75], 7);
}

TEST(Schedule, ClassWithoutLessonsHasNoRowAndFreeCells) {
    TSchedule s(1, 8);
    // An ID with no row reads as empty and free, and ClassRow returns an empty row without
    // registering the class.
    EXPECT_EQ(s.ClassAtom(3, TSlotKey::Make(0, wdFriday, 7)), -1);
    EXPECT_TRUE(s.IsTeacherFree(3, TSlotKey::Make(0, wdMonday, 0)));
    EXPECT_TRUE(s.ClassRow(3).empty());
    EXPECT_TRUE(s.RegisteredClasses().empty());
}

TEST(Schedule, SplitAtomFillsClassRowAndEveryGroupTeacherRow) {
    TSchedule s(1, 6);
    const TAtomLesson split = Atom(12, 2, {{0, 4}, {1, 9}});
    const TSlotKey slot = TSlotKey::Make(0, wdTuesday, 1);
    // A split atom writes its ID once in the class row and once in each group teacher's row.
    s.Place(split, slot);
    EXPECT_EQ(s.ClassAtom(2, slot), 12);
    EXPECT_EQ(s.TeacherAtom(4, slot), 12);
    EXPECT_EQ(s.TeacherAtom(9, slot), 12);
    EXPECT_EQ(OccupiedCells(s.TeacherRow(9)), 1);

    s.Unplace(split, slot);
    EXPECT_TRUE(s.IsClassFree(2, slot));
    EXPECT_TRUE(s.IsTeacherFree(4, slot));
    EXPECT_TRUE(s.IsTeacherFree(9, slot));
    // Rows stay registered once created.
    EXPECT_EQ(s.RegisteredTeachers(), (std::vector<std::int32_t>{4, 9}));
}

TEST(Schedule, PlaceOverwritesAndUnplaceFreesWhateverTheCellHolds) {
    TSchedule s(1, 4);
    const TSlotKey slot = TSlotKey::Make(0, wdMonday, 0);
    s.Place(Atom(3, 1, {{0, 5}}), slot);
    // Place writes without checking the cell: class 1's cell is overwritten with 7, while teacher
    // 5 keeps 3 because atom 7 writes only teacher 6.
    s.Place(Atom(7, 1, {{0, 6}}), slot);
    EXPECT_EQ(s.ClassAtom(1, slot), 7);
    EXPECT_EQ(s.TeacherAtom(5, slot), 3);

    // Unplace clears cells without comparing IDs: atom 9 was never placed, yet class 1's cell and
    // teacher 5's cell are freed; teacher 6 keeps 7 because atom 9 does not name it.
    s.Unplace(Atom(9, 1, {{0, 5}}), slot);
    EXPECT_EQ(s.ClassAtom(1, slot), -1);
    EXPECT_EQ(s.TeacherAtom(5, slot), -1);
    EXPECT_EQ(s.TeacherAtom(6, slot), 7);
}

TEST(Schedule, ConstructorChecksWeeksBeforeHours) {
    struct Case {
        std::int32_t weeks, hours;
        const char* message;
    };
    // Weeks are checked first, so 5 with 30 and -1 with 0 report only the week; both ranges are
    // closed, as the passing pairs below show.
    const Case cases[] = {
        {0, 8, "TSchedule: WeeksInCycle 0 aralıqdan kənardadır (1..4)."},
        {5, 30, "TSchedule: WeeksInCycle 5 aralıqdan kənardadır (1..4)."},
        {-1, 0, "TSchedule: WeeksInCycle -1 aralıqdan kənardadır (1..4)."},
        {1, 25, "TSchedule: HoursPerDay 25 aralıqdan kənardadır (1..24)."},
        {4, 0, "TSchedule: HoursPerDay 0 aralıqdan kənardadır (1..24)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            TSchedule s(c.weeks, c.hours);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_NO_THROW(TSchedule(4, 24));
    EXPECT_NO_THROW(TSchedule(1, 1));
}

TEST(Schedule, CheckedOperationsRefuseSlotsOutsideTheGrid) {
    TSchedule s(2, 8);
    // Cells that an unchecked index of the outside slots below would land on.
    s.Place(Atom(1, 1, {{0, 2}}), TSlotKey::Make(0, wdTuesday, 0));
    s.Place(Atom(2, 1, {{0, 2}}), TSlotKey::Make(1, wdSunday, 7));
    s.Place(Atom(3, 1, {{0, 2}}), TSlotKey::Make(0, wdMonday, 0));
    const TSchedule::Row classBefore = s.ClassRow(1);
    const TSchedule::Row teacherBefore = s.TeacherRow(2);

    // The first slot would land on index 8, Tuesday hour 0 of week 0, where atom 1 stands.
    const TSlotKey outside[] = {
        TSlotKey::Make(0, wdMonday, 8),  // = Tuesday hour 0 unchecked
        TSlotKey::Make(0, wdMonday, -1),
        TSlotKey::Make(-1, wdMonday, 0),
        TSlotKey::Make(2, wdMonday, 0),
        TSlotKey::Make(1, static_cast<TWeekDay>(7), 0),
        TSlotKey::Make(INT32_MAX, wdMonday, INT32_MAX),
    };
    for (const TSlotKey& slot : outside) {
        SCOPED_TRACE(slot.ToString());
        EXPECT_FALSE(s.InGrid(slot));
        EXPECT_EQ(s.CheckedClassAtom(1, slot), -1);
        EXPECT_EQ(s.CheckedTeacherAtom(2, slot), -1);
        // Outside the grid, each checked call returns -1 or false and writes nothing: the rows
        // compared below are unchanged, and class 4 and teacher 5 are never registered.
        EXPECT_FALSE(s.CheckedPlace(Atom(8, 4, {{0, 5}}), slot));
        EXPECT_FALSE(s.CheckedUnplace(Atom(1, 1, {{0, 2}}), slot));
    }
    EXPECT_EQ(s.ClassRow(1), classBefore);
    EXPECT_EQ(s.TeacherRow(2), teacherBefore);
    EXPECT_EQ(s.RegisteredClasses(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(s.RegisteredTeachers(), (std::vector<std::int32_t>{2}));

    const TSlotKey inside = TSlotKey::Make(1, wdSunday, 7);
    EXPECT_TRUE(s.InGrid(inside));
    EXPECT_EQ(s.CheckedClassAtom(1, inside), 2);
    // Inside the grid, atom 2 is cleared from the last cell, index 56 + 6 × 8 + 7 = 111. Atom 8 is
    // then written for class 4 and teacher 5, so class 1's cell there stays empty.
    EXPECT_TRUE(s.CheckedUnplace(Atom(2, 1, {{0, 2}}), inside));
    EXPECT_TRUE(s.CheckedPlace(Atom(8, 4, {{0, 5}}), inside));
    EXPECT_EQ(s.CheckedTeacherAtom(5, inside), 8);
    EXPECT_EQ(s.CheckedClassAtom(1, inside), -1);
}

TEST(Schedule, SwapIDsMovesRowsAndKeepsEqualIDs) {
    TSchedule s(1, 4);
    const TSlotKey slot = TSlotKey::Make(0, wdMonday, 1);
    s.Place(Atom(5, 2, {{0, 7}}), slot);
    // Class 5 had no row, so the swap moves class 2's row to ID 5 and leaves only 5 registered.
    s.SwapClassIDs(2, 5);
    EXPECT_EQ(s.RegisteredClasses(), (std::vector<std::int32_t>{5}));
    EXPECT_EQ(s.ClassAtom(5, slot), 5);
    s.SwapClassIDs(5, 5);
    EXPECT_EQ(s.ClassAtom(5, slot), 5);

    s.Place(Atom(6, 3, {{0, 8}}), slot);
    // With both teachers registered the rows trade places: 7 now holds atom 6 and 8 holds atom 5.
    s.SwapTeacherIDs(7, 8);
    EXPECT_EQ(s.TeacherAtom(7, slot), 6);
    EXPECT_EQ(s.TeacherAtom(8, slot), 5);
}

TEST(Schedule, ClearEmptiesCellsAndCloneSharesNothing) {
    TSchedule s(1, 4);
    const TSlotKey slot = TSlotKey::Make(0, wdThursday, 3);
    s.Place(Atom(5, 2, {{0, 7}}), slot);
    // The copy has its own cells but keeps the hours per day and the class registrations.
    auto copy = s.Clone();
    copy->Unplace(Atom(5, 2, {{0, 7}}), slot);
    EXPECT_EQ(s.ClassAtom(2, slot), 5);
    EXPECT_EQ(copy->HoursPerDay(), 4);
    EXPECT_EQ(copy->RegisteredClasses(), (std::vector<std::int32_t>{2}));

    // Clear empties every cell but keeps rows at full length, 1 × 7 × 4 = 28.
    s.Clear();
    EXPECT_EQ(s.ClassAtom(2, slot), -1);
    EXPECT_EQ(s.ClassRow(2).size(), 28u);
}

TEST(SolverOptions, ShiftWindowsFollowEachOther) {
    TSolverOptions o;
    o.ShiftHours = {5, 4, 3};
    struct Case {
        std::int32_t shift, start, end;
    };
    // Each shift starts where the one before ends: [0,5), [5,9), [9,12); an index outside 0..2
    // gives 0 for both ends.
    const Case cases[] = {{0, 0, 5}, {1, 5, 9}, {2, 9, 12}, {3, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        EXPECT_EQ(o.ShiftStart(c.shift), c.start);
        EXPECT_EQ(o.ShiftEnd(c.shift), c.end);
    }
}

TEST(SolverOptions, RecomputeHoursPerDayFollowsTheShiftCount) {
    TSolverOptions two;
    // With two shifts the day is the sum of the first two, 5 + 4 = 9.
    two.ShiftCount = 2;
    two.ShiftHours = {5, 4, 0};
    two.RecomputeHoursPerDay();
    EXPECT_EQ(two.HoursPerDay, 9);

    // With one shift the rule runs the other way: HoursPerDay 7 becomes the first shift's length
    // and the other two are zeroed.
    TSolverOptions one;
    one.ShiftHours = {8, 3, 2};
    one.HoursPerDay = 7;
    one.RecomputeHoursPerDay();
    EXPECT_EQ(one.ShiftHours, (std::array<std::int32_t, 3>{7, 0, 0}));
    EXPECT_EQ(one.ShiftCount, 1);
}

TEST(SolverOptions, DefaultsAndCycleLength) {
    const TSolverOptions o = TSolverOptions::Default();
    EXPECT_EQ(o.HoursPerDay, 8);
    EXPECT_EQ(o.TimeLimitMs, 180000u);
    EXPECT_EQ(o.ShiftHours, (std::array<std::int32_t, 3>{8, 0, 0}));
    EXPECT_EQ(o.Weights.SubjectDayDensity, 80.0);
    EXPECT_EQ(FormWeeks(ftAltUstWeek), 2);
    EXPECT_EQ(FormWeeks(ftFourWeek), 4);
    // An unknown form value falls back to a one-week cycle.
    EXPECT_EQ(FormWeeks(static_cast<TFormType>(9)), 1);
    // The low five day bits, Monday to Friday.
    EXPECT_EQ(DefaultWorkingDays().Bits, 31);
}

TEST(ScheduleResult, FindAtomReturnsTheFirstOfSharedIDs) {
    TScheduleResult r(std::make_unique<TSchedule>(1, 8));
    EXPECT_EQ(r.Status(), srInfeasible);
    r.SetAtoms({Atom(4, 1, {}), Atom(4, 2, {}), Atom(5, 3, {})});
    TAtomLesson found;
    // FindAtom stops at the first match, so of the two atoms with ID 4 it returns the one of class
    // 1.
    ASSERT_TRUE(r.FindAtom(4, found));
    EXPECT_EQ(found.ClassID, 1);
    found.Groups = {{0, 1}};
    // On a miss it returns false and resets the output, as the cleared Groups show.
    EXPECT_FALSE(r.FindAtom(99, found));
    EXPECT_TRUE(found.Groups.empty());
}

}  // namespace
}  // namespace korvane
