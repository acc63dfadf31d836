// The loads editor's actions on the input, without a window: the by-class rows and
// total, the refusals in their order, and the splits and room requirements that
// follow each edit.

#include "app/UnitWorkloadActions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/UnitVyTableValidation.h"
#include "tests/app/LoadsSchool.h"

namespace korvane {
namespace {

// Runs the whole validation on every call and reports whether any finding carries the given code.
bool HasIssue(const TScheduleInput& input, const std::string& code) {
    const std::vector<TValidationIssue> issues = input.Validate().Issues;
    return std::any_of(issues.begin(), issues.end(),
                       [&](const TValidationIssue& i) { return i.Code == code; });
}

// The codes of the split checks' findings, blank-separated.
std::string SplitIssues(const TScheduleInput& input) {
    std::string codes;
    for (const TValidationIssue& i : input.Validate().Issues)
        if (i.Code.rfind("LSPL", 0) == 0) codes += i.Code + " ";
    return codes;
}

// Asks whether a split entry is stored for the class and subject at all; GetSplit alone cannot
// tell a stored entry from a missing one.
bool HasSplitEntry(const TScheduleInput& input, std::int32_t cls, std::int32_t subject) {
    const std::vector<TSplit> splits = input.AllSplits();
    return std::any_of(splits.begin(), splits.end(),
                       [&](const TSplit& s) { return s.ClassID == cls && s.SubjectID == subject; });
}

class WorkloadActions : public ::testing::Test {
  protected:
    // s is declared before project and input, so it exists when MakeLoadsSchool fills it, and
    // input refers into the project that was built just before it.
    WorkloadActions() : project(test::MakeLoadsSchool(s)), input(project->Input()) {}

    TPairEdit Pair(std::int32_t subject, std::int32_t hours, std::vector<std::int32_t> teachers) {
        // Every edit made through Pair is for class 5A and chooses no room, so an existing room
        // requirement stays.
        return TPairEdit{s.Class5A, subject, hours, std::move(teachers), std::nullopt};
    }
    // The teacher IDs come out in the order of AllLoads, which the tests compare against as
    // written.
    std::vector<std::int32_t> TeachersOf(std::int32_t cls, std::int32_t subject) {
        std::vector<std::int32_t> ids;
        for (const TLoad& l : input.AllLoads())
            if (l.ClassID == cls && l.SubjectID == subject) ids.push_back(l.TeacherID);
        return ids;
    }

    test::TLoadsSchool s;
    std::unique_ptr<TKorvane_Project> project;
    TScheduleInput& input;
    // The flag is shared by the actions within a test and is only ever set, so a test resets it
    // before it checks that a refusal left it false.
    bool changed = false;
};

// Three teachers of physics for 4 hours: each teacher gets a 4-hour load, the split is 3, and the
// row total is 5 math + 4 physics = 9, not 5 + 3 × 4 = 17.
TEST_F(WorkloadActions, ByClassAddOfThreeTeachersSplitsThePairAndCountsItsHoursOnce) {
    input.AddLoad(s.Davudov, s.Math, s.Class5A, 5);
    EXPECT_EQ(AddPairByClass(input, Pair(s.Physics, 4, {s.Aliyev, s.Babayev, s.Cavadov}), changed),
              0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(TeachersOf(s.Class5A, s.Physics),
              (std::vector<std::int32_t>{s.Aliyev, s.Babayev, s.Cavadov}));
    for (const TLoad& l : input.AllLoads())
        if (l.SubjectID == s.Physics) EXPECT_EQ(l.HoursPerCycle, 4);
    // GetSplit takes the subject first and the class second, the other way round from
    // HasSplitEntry.
    EXPECT_EQ(input.GetSplit(s.Physics, s.Class5A), 3);

    const std::vector<TPairRow> rows = PairRowsOfClass(input, s.Class5A);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].SubjectID, s.Math);
    EXPECT_EQ(rows[1].Teachers.size(), 3u);
    EXPECT_EQ(PairRowsTotal(rows), 9);
    EXPECT_EQ(SplitIssues(input), "");
}

// Row is the number AddPairByClass returns for the refusal, and 0 means the edit was taken.
struct TRefusalCase {
    const char* Name;
    std::int32_t ClassChoice;  // 0: 5A, -1: none
    std::int32_t SubjectChoice;
    std::int32_t Hours;
    int TeacherPattern;  // 0 none, 1 one, 2 T1 = T3
    int Row;
};

// The chemistry load of Eldarov makes "pair with other teachers" fail; "no class" also has no
// hours and no teacher and still gets 321, and "no hours" has no teacher and gets 322, which shows
// the order of the checks.
TEST_F(WorkloadActions, ByClassAddRefusesInTheOrderOfItsChecksAndLeavesTheInput) {
    input.AddLoad(s.Eldarov, s.Chemistry, s.Class5A, 2);  // entered by teacher
    const TRefusalCase cases[] = {
        {"no class", -1, 0, 0, 0, 321}, {"no subject", 0, -1, 2, 1, 321},
        {"no hours", 0, 0, 0, 0, 322},  {"no teacher", 0, 0, 2, 0, 327},
        {"T1 = T3", 0, 0, 2, 2, 328},   {"pair with other teachers", 0, 1, 2, 1, 329},
    };
    for (const TRefusalCase& c : cases) {
        TPairEdit edit;
        edit.ClassID = c.ClassChoice == 0 ? s.Class5A : -1;
        edit.SubjectID = c.SubjectChoice == -1 ? -1 : c.SubjectChoice == 0 ? s.Math : s.Chemistry;
        edit.Hours = c.Hours;
        if (c.TeacherPattern == 1) edit.Teachers = {s.Aliyev, s.Babayev};
        if (c.TeacherPattern == 2)
            edit.Teachers = ChosenTeachers({s.Aliyev, s.Babayev, s.Aliyev, -1});
        bool touched = false;
        EXPECT_EQ(AddPairByClass(input, edit, touched), c.Row) << c.Name;
        EXPECT_FALSE(touched) << c.Name;
        // Only Eldarov's load remains and no split entry was written, whichever check refused.
        EXPECT_EQ(input.LoadCount(), 1) << c.Name;
        EXPECT_TRUE(input.AllSplits().empty()) << c.Name;
    }
}

// Five teachers entered one by one give a split of 5; the update lists four and still removes all
// five old loads before writing the new ones.
TEST_F(WorkloadActions, ByClassUpdateReplacesEveryLoadOfAPairEvenBeyondFourTeachers) {
    for (const std::int32_t t : {s.Aliyev, s.Babayev, s.Cavadov, s.Davudov, s.Eldarov}) {
        EXPECT_EQ(AddLoadByTeacher(input, {t, s.Math, s.Class5A, 3}, changed), 0);
    }
    // A load of another subject in the same class must come through the math update untouched.
    input.AddLoad(s.Aliyev, s.Physics, s.Class5A, 2);
    EXPECT_EQ(input.GetSplit(s.Math, s.Class5A), 5);
    ASSERT_EQ(PairRowsOfClass(input, s.Class5A)[0].Teachers.size(), 5u);

    EXPECT_EQ(UpdatePairByClass(
                  input, Pair(s.Math, 4, {s.Eldarov, s.Davudov, s.Cavadov, s.Babayev}), changed),
              0);
    EXPECT_EQ(TeachersOf(s.Class5A, s.Math),
              (std::vector<std::int32_t>{s.Eldarov, s.Davudov, s.Cavadov, s.Babayev}));
    EXPECT_EQ(input.GetSplit(s.Math, s.Class5A), 4);
    EXPECT_EQ(TeachersOf(s.Class5A, s.Physics), (std::vector<std::int32_t>{s.Aliyev}));
    EXPECT_EQ(SplitIssues(input), "");
}

TEST_F(WorkloadActions, ByClassUpdateRefusesBadHoursAndTeachersWithoutTouchingThePair) {
    input.AddLoad(s.Aliyev, s.Math, s.Class5A, 3);
    // Hours 0 gives 322, no teachers 327 and the same teacher twice 328; after each refusal the
    // single original load is still there, equal in every field.
    const std::pair<TPairEdit, int> cases[] = {
        {Pair(s.Math, 0, {s.Babayev}), 322},
        {Pair(s.Math, 2, {}), 327},
        {Pair(s.Math, 2, {s.Babayev, s.Babayev}), 328},
    };
    for (const auto& [edit, row] : cases) {
        bool touched = false;
        EXPECT_EQ(UpdatePairByClass(input, edit, touched), row);
        EXPECT_FALSE(touched);
        EXPECT_EQ(input.AllLoads(), (std::vector<TLoad>{{s.Aliyev, s.Math, s.Class5A, 3}}));
    }
}

TEST(ClassTotal, IsRedWhenEmptyOrOverCapacityOrangeUnderTheMinimumGreenOtherwise) {
    TClassInfo cls;
    cls.WorkingDays = DefaultWorkingDays();
    cls.MinHoursPerDay = 4;
    cls.MaxHoursPerDay = 6;
    // The capacity is taken from the daily maximum and the minimum from the daily minimum: 60 and
    // 40 stand in the ratio of 6 to 4.
    EXPECT_EQ(ClassCapacity(cls, 2), 60);
    EXPECT_EQ(ClassMinimum(cls, 2), 40);
    const struct {
        std::int32_t Total, Capacity, Minimum;
        TTotalColor Color;
    } cases[] = {
        {0, 30, 0, TTotalColor::tcRed},      {0, 0, 0, TTotalColor::tcRed},
        {30, 30, 20, TTotalColor::tcGreen},  {31, 30, 20, TTotalColor::tcRed},
        {19, 30, 20, TTotalColor::tcOrange}, {20, 30, 20, TTotalColor::tcGreen},
        {1, 30, 0, TTotalColor::tcGreen},
    };
    // A total of 0 is red even when capacity and minimum are 0; 31 over a capacity of 30 is red,
    // 19 under a minimum of 20 is orange, and exactly 20 or exactly 30 is green.
    for (const auto& c : cases)
        EXPECT_EQ(ClassTotalColor(c.Total, c.Capacity, c.Minimum), c.Color)
            << c.Total << " of " << c.Capacity << ", minimum " << c.Minimum;
}

TEST_F(WorkloadActions, ByTeacherUpdateIntoACopyOfAnotherLoadIsRefusedButHoursMayChange) {
    input.AddLoad(s.Aliyev, s.Math, s.Class5A, 4);
    input.AddLoad(s.Aliyev, s.Physics, s.Class5A, 2);
    // Turning load 1 into a copy of load 0 (same teacher, subject and class) is refused with 329,
    // and the physics load keeps its subject.
    EXPECT_EQ(UpdateLoadByTeacher(input, 1, {s.Aliyev, s.Math, s.Class5A, 4}, changed), 329);
    EXPECT_FALSE(changed);
    EXPECT_EQ(input.AllLoads()[1].SubjectID, s.Physics);
    EXPECT_TRUE(input.AllSplits().empty());

    // Load 0 may keep its own key and change only its hours; a pair with one load reports a split
    // of 1.
    EXPECT_EQ(UpdateLoadByTeacher(input, 0, {s.Aliyev, s.Math, s.Class5A, 5}, changed), 0);
    EXPECT_EQ(input.AllLoads()[0].HoursPerCycle, 5);
    EXPECT_EQ(input.GetSplit(s.Math, s.Class5A), 1);
}

TEST_F(WorkloadActions, ByTeacherAddRefusesAnExistingLoadAndSplitsASharedPair) {
    // A missing teacher (-1) is refused with 321 and 0 hours with 322, and neither sets changed.
    EXPECT_EQ(AddLoadByTeacher(input, {-1, s.Math, s.Class5A, 3}, changed), 321);
    EXPECT_EQ(AddLoadByTeacher(input, {s.Aliyev, s.Math, s.Class5A, 0}, changed), 322);
    EXPECT_FALSE(changed);
    EXPECT_EQ(AddLoadByTeacher(input, {s.Aliyev, s.Math, s.Class5A, 3}, changed), 0);
    // A single teacher in a pair writes no split entry.
    EXPECT_FALSE(HasSplitEntry(input, s.Class5A, s.Math));
    // The accepted add above set changed, so it is cleared before the refusal is checked.
    changed = false;
    // A second load of the same teacher, class and subject is refused with 329 even with other
    // hours.
    EXPECT_EQ(AddLoadByTeacher(input, {s.Aliyev, s.Math, s.Class5A, 5}, changed), 329);
    EXPECT_FALSE(changed);
    EXPECT_EQ(AddLoadByTeacher(input, {s.Babayev, s.Math, s.Class5A, 3}, changed), 0);
    EXPECT_EQ(input.GetSplit(s.Math, s.Class5A), 2);
}

TEST_F(WorkloadActions, ByTeacherUpdateMovingALoadRecomputesBothPairs) {
    input.AddLoad(s.Aliyev, s.Math, s.Class5A, 3);
    input.AddLoad(s.Babayev, s.Math, s.Class5A, 3);
    input.AddLoad(s.Cavadov, s.Physics, s.Class5B, 2);
    input.SetSplit(s.Math, s.Class5A, 2);
    // Moving Babayev's math load in 5A to physics in 5B leaves math in 5A with one teacher and
    // gives physics in 5B two, Cavadov and Babayev.
    EXPECT_EQ(UpdateLoadByTeacher(input, 1, {s.Babayev, s.Physics, s.Class5B, 2}, changed), 0);
    EXPECT_EQ(input.GetSplit(s.Math, s.Class5A), 1);
    EXPECT_EQ(input.GetSplit(s.Physics, s.Class5B), 2);
    EXPECT_EQ(SplitIssues(input), "");
}

TEST_F(WorkloadActions, ByClassDeleteLeavesNoSplitEntryAndNoWarningOfAnEmptyPair) {
    AddPairByClass(input, Pair(s.Math, 3, {s.Aliyev, s.Babayev}), changed);
    AddPairByClass(input, Pair(s.Physics, 2, {s.Cavadov}), changed);
    UpdatePairByClass(input, Pair(s.Physics, 2, {s.Cavadov}), changed);  // writes split 1
    for (const std::int32_t subject : {s.Math, s.Physics}) {
        // Passing false keeps the room requirement, as the room test further down shows; the loads
        // and the split entry go either way.
        EXPECT_EQ(DeletePairByClass(input, s.Class5A, subject, false, changed), 0);
        EXPECT_FALSE(HasSplitEntry(input, s.Class5A, subject));
        EXPECT_TRUE(TeachersOf(s.Class5A, subject).empty());
    }
    EXPECT_FALSE(HasIssue(input, "LSPL-003"));
    EXPECT_EQ(input.LoadCount(), 0);
}

TEST_F(WorkloadActions, ByTeacherDeleteOfTheSecondOfTwoLoadsLeavesSplitOne) {
    AddPairByClass(input, Pair(s.Math, 3, {s.Aliyev, s.Babayev}), changed);
    input.AddLoad(s.Cavadov, s.Physics, s.Class5A, 2);
    // AddPairByClass put Aliyev at position 0 and Babayev at 1, so position 1 deletes Babayev's
    // load.
    EXPECT_EQ(DeleteLoadByTeacher(input, 1, changed), 0);
    EXPECT_EQ(TeachersOf(s.Class5A, s.Math), (std::vector<std::int32_t>{s.Aliyev}));
    EXPECT_EQ(input.GetSplit(s.Math, s.Class5A), 1);
    EXPECT_EQ(SplitIssues(input), "");
    // The last load of the pair takes its split entry with it.
    EXPECT_EQ(DeleteLoadByTeacher(input, 0, changed), 0);
    EXPECT_FALSE(HasSplitEntry(input, s.Class5A, s.Math));
    EXPECT_FALSE(HasIssue(input, "LSPL-003"));
    // A position outside the list does nothing.
    changed = false;
    // Position 5 is past the end: nothing is deleted, changed stays false and the result is still
    // 0.
    EXPECT_EQ(DeleteLoadByTeacher(input, 5, changed), 0);
    EXPECT_FALSE(changed);
}

TEST_F(WorkloadActions, ARoomRequirementIsWrittenOnlyWhenChosen) {
    AddPairByClass(input, Pair(s.Math, 3, {s.Aliyev}), changed);
    input.SetRoomRequirement(s.Class5A, s.Math, s.Room5A);  // as an import sets it
    std::int32_t room = -1;

    // An update without a chosen room leaves the room requirement as the import set it.
    UpdatePairByClass(input, Pair(s.Math, 4, {s.Babayev}), changed);
    ASSERT_TRUE(input.GetRoomRequirement(s.Class5A, s.Math, room));
    EXPECT_EQ(room, s.Room5A);

    TPairEdit chosen = Pair(s.Math, 4, {s.Babayev});
    chosen.RoomID = s.Lab;
    UpdatePairByClass(input, chosen, changed);
    ASSERT_TRUE(input.GetRoomRequirement(s.Class5A, s.Math, room));
    EXPECT_EQ(room, s.Lab);

    // Deleting with false leaves the room requirement in place; deleting with true removes it.
    DeletePairByClass(input, s.Class5A, s.Math, false, changed);
    EXPECT_TRUE(input.GetRoomRequirement(s.Class5A, s.Math, room));
    AddPairByClass(input, Pair(s.Math, 3, {s.Aliyev}), changed);
    DeletePairByClass(input, s.Class5A, s.Math, true, changed);
    EXPECT_FALSE(input.GetRoomRequirement(s.Class5A, s.Math, room));
}

TEST_F(WorkloadActions, AnUpdateThatRaisesHalfWayHasAlreadyMarkedTheInputChanged) {
    input.AddLoad(s.Aliyev, s.Math, s.Class5A, 3);
    // Removing the subject leaves the load of the now unknown subject in place; the update then
    // throws while it writes the chosen room.
    input.RemoveSubject(s.Math);
    TPairEdit edit = Pair(s.Math, 2, {s.Babayev});
    edit.RoomID = s.Lab;
    // Before the throw the old load was already replaced by Babayev's and changed was set; nothing
    // done before the exception is undone.
    EXPECT_THROW(UpdatePairByClass(input, edit, changed), EScheduleInput);
    EXPECT_TRUE(changed);
    EXPECT_EQ(TeachersOf(s.Class5A, s.Math), (std::vector<std::int32_t>{s.Babayev}));
}

}  // namespace
}  // namespace korvane
