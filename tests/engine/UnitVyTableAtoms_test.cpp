/*
 * Checks how TAtomDecomposer turns the loads of a TScheduleInput into atoms, one per lesson hour
 * of a class-subject pair, with every group teacher of a split pair in that one atom. It also
 * checks the by-class, by-teacher and by-pair lookups built alongside. The fixture provides a
 * class, two subjects and three teachers; each test adds loads and calls Decompose. Other tests
 * cover ID order (ascending class, then subject, whatever the entry order), room choice,
 * FindAtom's bounds and each refused input with its exact message.
 */
#include "engine/UnitVyTableAtoms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace korvane {
namespace {

using Groups = std::vector<TGroupAssignment>;

// Class 1 "7a" (own room), subjects 1 "Riyaziyyat" and 2 "Ədəbiyyat", teachers 3, 4 and 9.
class AtomsTest : public ::testing::Test {
protected:
    // Class 1 is given an own room by the input; reading the class back stores that room's ID for
    // the room checks.
    void SetUp() override {
        input.AddClass("7a", DefaultWorkingDays(), 1, 6);
        TClassInfo cls;
        input.FindClass(1, cls);
        classRoom = cls.OwnRoomID;
        input.AddSubject(TSubjectInfo{1, "Riyaziyyat"});
        input.AddSubject(TSubjectInfo{2, "Ədəbiyyat"});
        // Teacher IDs 3, 4 and 9 are fixed so that tests can add loads out of ID order and see
        // them sorted.
        for (std::int32_t id : {3, 4, 9}) input.AddTeacher(TTeacherInfo{id, "T", 0});
    }

    // Decomposes afresh on every call, so a test may add more input first.
    TAtomDecomposition Decompose() const { return TAtomDecomposer(&input).Decompose(); }

    TScheduleInput input;
    std::int32_t classRoom = -1;
};

// Three hours give atoms 0, 1 and 2, with SequenceIndex counting 0 to 2 and TotalInCycle 3. Each
// atom has one group entry {0, 3}: position 0, teacher 3. With no room requirement, the room is
// the class's own.
TEST_F(AtomsTest, OneLoadWithoutSplitGivesOneAtomPerHour) {
    input.AddLoad(3, 2, 1, 3);
    const TAtomDecomposition d = Decompose();

    ASSERT_EQ(d.AtomCount(), 3);
    for (std::int32_t k = 0; k < 3; ++k) {
        const TAtomLesson& a = d.Atoms[k];
        EXPECT_EQ(a.AtomID, k);
        EXPECT_EQ(a.ClassID, 1);
        EXPECT_EQ(a.SubjectID, 2);
        EXPECT_EQ(a.SequenceIndex, k);
        EXPECT_EQ(a.TotalInCycle, 3);
        EXPECT_EQ(a.Groups, (Groups{{0, 3}}));
        EXPECT_EQ(a.RoomID, classRoom);
    }
    const TAtomIDs all{0, 1, 2};
    EXPECT_EQ(d.AtomsForClass(1), all);
    EXPECT_EQ(d.AtomsForTeacher(3), all);
    EXPECT_EQ(d.AtomsForClassSubject(1, 2), all);
    // A pair without loads gives an empty lookup, not an error.
    EXPECT_TRUE(d.AtomsForClassSubject(1, 1).empty());
    EXPECT_TRUE(d.AtomsForTeacher(4).empty());
}

// Four weeks of seven days of 24 hours: the most any grid holds.
TEST_F(AtomsTest, HoursFillingTheLargestGridAreDecomposed) {
    // 4 weeks × 7 days × 24 hours = 672, the upper bound the failure cases below refuse to pass.
    input.AddLoad(3, 2, 1, 672);
    EXPECT_EQ(Decompose().AtomCount(), 672);
}

TEST_F(AtomsTest, FindAtomTakesOnlyTheIDsOfTheRun) {
    input.AddLoad(3, 2, 1, 2);
    TAtomDecomposition d = Decompose();
    ASSERT_NE(d.FindAtom(1), nullptr);
    EXPECT_EQ(d.FindAtom(1), &d.Atoms[1]);
    // -1 is below the table and 2 is one past its end, so neither finds an atom.
    for (std::int32_t id : {-1, 2, 99}) EXPECT_EQ(d.FindAtom(id), nullptr) << id;
    // FindAtom checks that the entry carries the asked ID, so a mismatched entry yields null.
    d.Atoms[1].AtomID = 7;  // a table whose entry does not carry its own index
    EXPECT_EQ(d.FindAtom(1), nullptr);
}

TEST_F(AtomsTest, SplitAtomsCarryTheirTeachersInAscendingOrder) {
    input.SetSplit(1, 1, 2);
    // Teacher 9 is added before teacher 4, yet every atom lists 4 first: group positions follow
    // ascending teacher ID. Both teachers' lists hold all four atoms.
    input.AddLoad(9, 1, 1, 4);
    input.AddLoad(4, 1, 1, 4);
    const TAtomDecomposition d = Decompose();

    ASSERT_EQ(d.AtomCount(), 4);
    for (const TAtomLesson& a : d.Atoms) {
        EXPECT_EQ(a.Groups, (Groups{{0, 4}, {1, 9}}));
        EXPECT_EQ(a.TotalInCycle, 4);
    }
    const TAtomIDs all{0, 1, 2, 3};
    EXPECT_EQ(d.AtomsForTeacher(4), all);
    EXPECT_EQ(d.AtomsForTeacher(9), all);
    EXPECT_EQ(d.AtomsForClass(1), all);
}

TEST_F(AtomsTest, TeacherOfTwoGroupsHoldsEachAtomTwice) {
    input.SetSplit(1, 1, 2);
    // The same teacher for both groups: the teacher list holds each atom once per group (0, 0, 1,
    // 1), the class list once.
    input.AddLoad(4, 1, 1, 2);
    input.AddLoad(4, 1, 1, 2);
    const TAtomDecomposition d = Decompose();

    ASSERT_EQ(d.AtomCount(), 2);
    EXPECT_EQ(d.Atoms[0].Groups, (Groups{{0, 4}, {1, 4}}));
    EXPECT_EQ(d.AtomsForTeacher(4), (TAtomIDs{0, 0, 1, 1}));
    EXPECT_EQ(d.AtomsForClass(1), (TAtomIDs{0, 1}));
}

// A class added through the input always has an own room (-1 makes one), so the
// "no room" case is a class whose own room is stored as given.
TEST_F(AtomsTest, RoomIsThePairsRequirementElseTheClassesOwnRoom) {
    const std::int32_t lab = input.AddRoom("Laboratoriya");
    // Class 2 is given room 50 instead of -1, so the input keeps that room as its own.
    input.AddClass(TClassInfo{2, "8b", DefaultWorkingDays(), 1, 6, 50, 0});
    input.AddSubject(TSubjectInfo{5, "Kimya"});
    input.SetRoomRequirement(1, 5, lab);
    // Subject 5's load comes first, yet atom 0 is subject 1: IDs follow ascending subject within
    // the class. Only pair (1, 5) has the lab requirement.
    input.AddLoad(3, 5, 1, 1);
    input.AddLoad(3, 1, 1, 1);
    input.AddLoad(3, 1, 2, 1);

    const TAtomDecomposition d = Decompose();
    ASSERT_EQ(d.AtomCount(), 3);
    EXPECT_EQ(d.Atoms[0].SubjectID, 1);
    EXPECT_EQ(d.Atoms[0].RoomID, classRoom);
    EXPECT_EQ(d.Atoms[1].SubjectID, 5);
    EXPECT_EQ(d.Atoms[1].RoomID, lab);
    EXPECT_EQ(d.Atoms[2].ClassID, 2);
    EXPECT_EQ(d.Atoms[2].RoomID, 50);
}

TEST_F(AtomsTest, PairsTakeIdBlocksInAscendingClassThenSubjectOrder) {
    input.AddClass(TClassInfo{2, "8b", DefaultWorkingDays(), 1, 6, -1, 0});
    input.AddSubject(TSubjectInfo{3, "Fizika"});
    // Class 2's load is added first, yet class 1's pairs take IDs 0 to 2 and class 2's take 3 and
    // 4. SequenceIndex restarts per pair, so atom 4, the pair's second hour, has index 1.
    input.AddLoad(3, 1, 2, 2);
    input.AddLoad(4, 3, 1, 1);
    input.AddLoad(9, 2, 1, 2);
    const TAtomDecomposition d = Decompose();

    ASSERT_EQ(d.AtomCount(), 5);
    EXPECT_EQ(d.AtomsForClassSubject(1, 2), (TAtomIDs{0, 1}));
    EXPECT_EQ(d.AtomsForClassSubject(1, 3), (TAtomIDs{2}));
    EXPECT_EQ(d.AtomsForClassSubject(2, 1), (TAtomIDs{3, 4}));
    EXPECT_EQ(d.AtomsForClass(1), (TAtomIDs{0, 1, 2}));
    EXPECT_EQ(d.AtomsForTeacher(3), (TAtomIDs{3, 4}));
    EXPECT_EQ(d.Atoms[4].SequenceIndex, 1);
}

struct TLoadSpec {
    std::int32_t Teacher, Subject, Class, Hours;
};

void ExpectSameAtoms(const TAtomDecomposition& a, const TAtomDecomposition& b) {
    ASSERT_EQ(a.AtomCount(), b.AtomCount());
    for (std::int32_t i = 0; i < a.AtomCount(); ++i) {
        SCOPED_TRACE(i);
        const TAtomLesson& x = a.Atoms[i];
        const TAtomLesson& y = b.Atoms[i];
        EXPECT_EQ(x.AtomID, y.AtomID);
        EXPECT_EQ(x.ClassID, y.ClassID);
        EXPECT_EQ(x.SubjectID, y.SubjectID);
        EXPECT_EQ(x.Groups, y.Groups);
        EXPECT_EQ(x.SequenceIndex, y.SequenceIndex);
        EXPECT_EQ(x.TotalInCycle, y.TotalInCycle);
        EXPECT_EQ(x.RoomID, y.RoomID);
    }
    EXPECT_EQ(a.AtomsByClass, b.AtomsByClass);
    EXPECT_EQ(a.AtomsByTeacher, b.AtomsByTeacher);
    EXPECT_EQ(a.AtomsByClassSubject, b.AtomsByClassSubject);
}

// The same school entered in any order, with classes created in any order and
// loads edited in place, decomposes into the same atoms under the same IDs.
TEST(AtomIds, DependOnlyOnTheInputsContent) {
    // Expected atoms: class 10 has subject 1 for 3 hours (atoms 0-2) and split subject 2 for 1
    // hour (atom 3, teachers 5 and 6). Class 20 has subject 1 (atoms 4, 5) and subject 3 (atoms 6,
    // 7), making 8.
    std::vector<TLoadSpec> loads{
        {7, 1, 20, 2}, {5, 2, 10, 1}, {6, 2, 10, 1}, {5, 1, 10, 3}, {6, 3, 20, 2}};
    const auto makeInput = [](const std::vector<TLoadSpec>& order, bool classesReversed,
                              bool viaEdit) {
        TScheduleInput in;
        std::vector<std::int32_t> classIDs{10, 20};
        // Reversing the class list checks that creation order does not change the IDs.
        if (classesReversed) std::reverse(classIDs.begin(), classIDs.end());
        for (std::int32_t id : classIDs)
            in.AddClass(
                TClassInfo{id, "C" + std::to_string(id), DefaultWorkingDays(), 1, 6, 100 + id, 0});
        for (std::int32_t id : {1, 2, 3}) in.AddSubject(TSubjectInfo{id, "S" + std::to_string(id)});
        in.SetSplit(2, 10, 2);
        for (const TLoadSpec& l : order) {
            if (viaEdit) {
                // Entered wrongly first, then corrected in place.
                in.AddLoad(l.Teacher, l.Subject, l.Class, 99);
                in.UpdateLoadAt(in.LoadCount() - 1, TLoad{l.Teacher, l.Subject, l.Class, l.Hours});
            } else {
                in.AddLoad(l.Teacher, l.Subject, l.Class, l.Hours);
            }
        }
        return in;
    };
    const TScheduleInput reference = makeInput(loads, false, false);
    const TAtomDecomposition expected = TAtomDecomposer(&reference).Decompose();
    ASSERT_EQ(expected.AtomCount(), 8);
    EXPECT_EQ(expected.Atoms[3].Groups, (Groups{{0, 5}, {1, 6}}));

    // Each (teacher, subject, class) key is distinct, so sorting by it and stepping with
    // next_permutation visits every order once: 5! = 120.
    const auto byTeacher = [](const TLoadSpec& a, const TLoadSpec& b) {
        return std::tie(a.Teacher, a.Subject, a.Class) < std::tie(b.Teacher, b.Subject, b.Class);
    };
    std::sort(loads.begin(), loads.end(), byTeacher);
    int permutation = 0;
    do {
        SCOPED_TRACE(permutation);
        // Odd permutations reverse the classes and every third one edits loads in place, mixing
        // both variations across the orders.
        const TScheduleInput in = makeInput(loads, permutation % 2 == 1, permutation % 3 == 0);
        ExpectSameAtoms(TAtomDecomposer(&in).Decompose(), expected);
        ++permutation;
    } while (std::next_permutation(loads.begin(), loads.end(), byTeacher));
    EXPECT_EQ(permutation, 120);
}

// FreeDictionaries clears the three lookups, which then answer empty, while the atom table stays.
TEST_F(AtomsTest, FreeDictionariesEmptiesLookupsButKeepsAtoms) {
    input.AddLoad(3, 1, 1, 2);
    TAtomDecomposition d = Decompose();
    d.FreeDictionaries();
    EXPECT_EQ(d.AtomCount(), 2);
    EXPECT_TRUE(d.AtomsForClass(1).empty());
    EXPECT_TRUE(d.AtomsForTeacher(3).empty());
    EXPECT_TRUE(d.AtomsForClassSubject(1, 1).empty());
}

TEST_F(AtomsTest, NoLoadsGiveNoAtoms) {
    // No loads yield no atoms and raise nothing.
    EXPECT_EQ(Decompose().AtomCount(), 0);
}

// The null input is refused by the constructor, before any Decompose.
TEST(AtomDecomposer, RefusesNullInput) {
    try {
        TAtomDecomposer decomposer(nullptr);
        FAIL() << "no exception";
    } catch (const EAtomDecomposition& e) {
        EXPECT_STREQ(e.what(), "TAtomDecomposer: AInput nil ola bilməz.");
    }
}

// Name labels the case, Setup adds input on top of the fixture, and Message is the exact text
// Decompose must raise.
struct TFailureCase {
    const char* Name;
    std::function<void(TScheduleInput&)> Setup;
    const char* Message;
};

// Names the case in test listings (the default prints the object's bytes, which
// change from build to build).
void PrintTo(const TFailureCase& c, std::ostream* os) {
    *os << c.Name;
}

// Inherits AtomsTest's SetUp, so each Setup builds on class 1, subjects 1 and 2, and teachers 3, 4
// and 9.
class AtomFailureTest : public AtomsTest, public ::testing::WithParamInterface<TFailureCase> {};

// Setup runs before Decompose. The call must raise EAtomDecomposition with exactly the case's
// message; returning normally fails the test.
TEST_P(AtomFailureTest, RaisesExactMessage) {
    GetParam().Setup(input);
    try {
        Decompose();
        FAIL() << "no exception";
    } catch (const EAtomDecomposition& e) {
        EXPECT_STREQ(e.what(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decompose, AtomFailureTest,
    ::testing::Values(
        TFailureCase{"UnknownClass", [](TScheduleInput& in) { in.AddLoad(3, 1, 99, 2); },
                     "99 ID-li sinif input-da yoxdur (yük yenilənib?)."},
        TFailureCase{"UnknownSubject", [](TScheduleInput& in) { in.AddLoad(3, 77, 1, 2); },
                     "77 ID-li fənn input-da yoxdur (yük yenilənib?)."},
        TFailureCase{"SplitAboveFourBeforeLoadsAreLookedAt",
                     [](TScheduleInput& in) {
                         // The load also has 0 hours, yet the split message wins, so the split
                         // range is checked before hours.
                         in.SetSplit(2, 1, 5);
                         in.AddLoad(3, 2, 1, 0);
                     },
                     "<7a, Ədəbiyyat>: split=5 1..4 aralığında deyil."},
        TFailureCase{"SplitZero",
                     [](TScheduleInput& in) {
                         // A split of 0 is refused, as is 5: the range is 1 to 4.
                         in.SetSplit(2, 1, 0);
                         in.AddLoad(3, 2, 1, 2);
                     },
                     "<7a, Ədəbiyyat>: split=0 1..4 aralığında deyil."},
        TFailureCase{"TwoLoadsWithoutSplit",
                     [](TScheduleInput& in) {
                         // With no split set, the message shows split=1, so two loads for one pair
                         // are refused.
                         in.AddLoad(3, 1, 1, 2);
                         in.AddLoad(4, 1, 1, 2);
                     },
                     "<7a, Riyaziyyat>: split=1, ancaq 2 müəllim yükü mövcuddur."},
        TFailureCase{"SplitOfThreeWithTwoLoads",
                     [](TScheduleInput& in) {
                         // The load count must equal the split: 3 groups but 2 loads fails.
                         in.SetSplit(1, 1, 3);
                         in.AddLoad(3, 1, 1, 2);
                         in.AddLoad(4, 1, 1, 2);
                     },
                     "<7a, Riyaziyyat>: split=3, ancaq 2 müəllim yükü mövcuddur."},
        TFailureCase{"NoHours", [](TScheduleInput& in) { in.AddLoad(3, 1, 1, 0); },
                     "<7a, Riyaziyyat>: HoursPerCycle 0 (>=1 olmalı)."},
        TFailureCase{"FirstHoursTakenAfterSortingByTeacher",
                     [](TScheduleInput& in) {
                         // Teacher 9's load (0 hours) is added first, but the message reports -2,
                         // teacher 4's hours. Loads are sorted by teacher and the first one's
                         // hours are checked.
                         in.SetSplit(1, 1, 2);
                         in.AddLoad(9, 1, 1, 0);
                         in.AddLoad(4, 1, 1, -2);
                     },
                     "<7a, Riyaziyyat>: HoursPerCycle -2 (>=1 olmalı)."},
        // Refused before one atom per hour is made: such a file must not fill memory.
        TFailureCase{"HoursBeyondAnyGrid", [](TScheduleInput& in) { in.AddLoad(3, 1, 1, 673); },
                     "<7a, Riyaziyyat>: HoursPerCycle 673 (<=672 olmalı)."},
        TFailureCase{"HoursAtTheLargestNumber",
                     [](TScheduleInput& in) { in.AddLoad(3, 1, 1, 2147483647); },
                     "<7a, Riyaziyyat>: HoursPerCycle 2147483647 (<=672 olmalı)."},
        TFailureCase{
            "SplitGroupsWithDifferentHours",
            [](TScheduleInput& in) {
                // After sorting, teacher 4's 4 hours come first and teacher 9's 3 second, as the
                // message shows.
                in.SetSplit(1, 1, 2);
                in.AddLoad(9, 1, 1, 3);
                in.AddLoad(4, 1, 1, 4);
            },
            "<7a, Riyaziyyat>: split=2, müəllim saatları eyni deyil (birinci=4, 2-cisi=3)."},
        // Class 1's pair comes first although its load was added last.
        TFailureCase{"FirstFailingPairInIdOrderDecides",
                     [](TScheduleInput& in) {
                         // Class 2's zero-hour load is added first, yet the unknown subject 55 in
                         // class 1 is reported: pairs are checked in ascending class order.
                         in.AddClass(TClassInfo{2, "8b", DefaultWorkingDays(), 1, 6, -1, 0});
                         in.AddLoad(3, 1, 2, 0);
                         in.AddLoad(3, 55, 1, 1);
                     },
                     "55 ID-li fənn input-da yoxdur (yük yenilənib?)."}),
    [](const ::testing::TestParamInfo<TFailureCase>& info) {
        // Names each instance after its case, so names must stay letters, digits and underscores
        // as GoogleTest requires.
        return std::string(info.param.Name);
    });

}  // namespace
}  // namespace korvane
