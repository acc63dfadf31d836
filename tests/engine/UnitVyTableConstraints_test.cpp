/*
 * Tests TConstraintChecker's single-placement checks and its whole-schedule validation, and checks
 * that TFastChecker, working on the dense TRunTables/TDenseGrid copy, allows exactly what the full
 * checker allows. School gathers the input; Finish then decomposes it and builds the checker, the
 * tables and an empty schedule. Put places atoms, and Check and FastCheck ask both checkers about
 * one slot. The tests cover the order in which rules are tried, shift windows, gap rules with
 * allowed gaps, daily maxima, shared rooms, the order and fields of ValidateAll's violations, and
 * which lessons each violation names.
 */
#include "engine/UnitVyTableConstraints.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableFastCheck.h"
#include "engine/UnitVyTableRunTables.h"
#include "tests/engine/SchoolFixtures.h"

namespace korvane {
namespace {

using testing::Days;
using testing::Slot;

// A school built in each test; Finish decomposes it and makes the checker, the
// dense tables and an empty schedule of the options' size.
struct School {
    // The checker keeps a pointer to this input, so option changes made after Finish still reach
    // it, as ShiftCheckTest relies on.
    TScheduleInput input;
    TAtomDecomposition decomp;
    std::unique_ptr<TConstraintChecker> checker;
    std::unique_ptr<TRunTables> tables;
    std::unique_ptr<TSchedule> schedule;

    void Finish() {
        // Must run before Put or Check. Running it again rebuilds every member and empties the
        // schedule, which RoomCheckTest uses after changing room requirements.
        decomp = TAtomDecomposer(&input).Decompose();
        checker = std::make_unique<TConstraintChecker>(&input, decomp);
        tables = std::make_unique<TRunTables>(input, decomp);
        schedule = std::make_unique<TSchedule>(input.Options().WeeksInCycle(),
                                               input.Options().HoursPerDay);
    }
    // Indexes Atoms by ID, so atom IDs are taken to be positions in the list.
    const TAtomLesson& Atom(std::int32_t id) const { return decomp.Atoms[id]; }
    void Put(std::int32_t atomID, const TSlotKey& slot) { schedule->Place(Atom(atomID), slot); }
    TPlacementCheck Check(std::int32_t atomID, const TSlotKey& slot) const {
        return checker->CanPlace(*schedule, Atom(atomID), slot);
    }
    // The fast check on a dense copy of the schedule.
    bool FastCheck(std::int32_t atomID, const TSlotKey& slot) const {
        // Builds a fresh grid from the current schedule on each call, so the fast check always
        // sees what Check sees.
        TDenseGrid grid(*tables);
        grid.LoadFrom(*schedule);
        return TFastChecker(*tables).CanPlace(grid, atomID, tables->SlotIndex(slot));
    }
    // Passes every atom as placed, so the result holds only the rule breaches of the schedule as
    // it stands.
    std::vector<TViolation> ValidateAllPlaced() const {
        std::vector<std::int32_t> placed;
        for (const TAtomLesson& a : decomp.Atoms) placed.push_back(a.AtomID);
        return checker->ValidateAll(*schedule, placed);
    }
};

TEST(ConstraintCheckerTest, NilInputIsRefused) {
    TAtomDecomposition decomp;
    try {
        TConstraintChecker checker(nullptr, decomp);
        FAIL() << "no exception";
    } catch (const EConstraints& e) {
        EXPECT_STREQ(e.what(), "TConstraintChecker: AInput nil ola bilməz.");
    }
}

TEST(ConstraintCheckerTest, AnAtomOfAMissingClassRaisesTheClassLookupText) {
    School s;
    s.input.AddSubject("Riyaziyyat");
    s.input.AddTeacher("Aliyev");
    s.Finish();
    TAtomLesson orphan;
    orphan.AtomID = 0;
    orphan.ClassID = 99;
    orphan.Groups = {{0, 1}};
    // The tables and grid below are built from this one-atom decomposition.
    s.decomp.Atoms = {orphan};
    const TRunTables tables(s.input, s.decomp);
    TDenseGrid grid(tables);
    // Runs the same call shape against both checkers, and both must raise the same class-lookup
    // text.
    for (auto check : {std::function<void()>(
                           [&] { s.checker->CanPlace(*s.schedule, orphan, Slot(wdMonday, 0)); }),
                       std::function<void()>([&] { TFastChecker(tables).CanPlace(grid, 0, 0); })}) {
        try {
            check();
            FAIL() << "no exception";
        } catch (const EConstraints& e) {
            EXPECT_STREQ(e.what(), "GetClassInfo: 99 ID-li sinif tapılmadı.");
        }
    }
}

// Class 7a (shift 2 = hours 4..7 of 8, at most 2 a day) with the shared room "Lab"
// for mathematics, 8b using the Lab for physics, 9c sharing 7a's teacher Aliyev.
// Atoms: 7a maths 0-3 (Aliyev, Lab), 7a physics 4-5 (Həsənov), 8b physics 6-9
// (Həsənov, Lab), 9c maths 10-12 (Aliyev).
class CheckOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TSolverOptions& o = s.input.MutableOptions();
        o.ShiftCount = 2;
        o.ShiftHours = {4, 4, 0};
        // Here 7a gets a daily maximum of 2 and shift 2, which by the class comment above covers
        // hours 4..7.
        TClassInfo a{-1, "7a", DefaultWorkingDays(), 1, 2, -1, 2};
        s.input.AddClass(a);
        s.input.AddClass(
            "8b", Days({wdMonday, wdTuesday, wdWednesday, wdThursday, wdFriday, wdSaturday}), 1, 8);
        s.input.AddClass("9c", DefaultWorkingDays(), 1, 8);
        const std::int32_t math = s.input.AddSubject("Riyaziyyat");
        const std::int32_t physics = s.input.AddSubject("Fizika");
        const std::int32_t aliyev = s.input.AddTeacher("Aliyev");
        const std::int32_t hasanov = s.input.AddTeacher("Həsənov");
        const std::int32_t lab = s.input.AddRoom("Lab");
        // Class 1 (7a) needs the Lab for maths, and class 2 (8b) needs it for physics.
        s.input.SetRoomRequirement(1, math, lab);
        s.input.SetRoomRequirement(2, physics, lab);
        s.input.AddLoad(aliyev, math, 1, 4);
        s.input.AddLoad(hasanov, physics, 1, 2);
        s.input.AddLoad(hasanov, physics, 2, 4);
        s.input.AddLoad(aliyev, math, 3, 3);
        s.Finish();
        // Atoms 2 and 3 give 7a two Monday lessons, its daily maximum. Atom 4 at Tuesday hour 4
        // sets up the gap cases. Atom 1 sits on Saturday.
        s.Put(1, Slot(wdSaturday, 0));
        s.Put(2, Slot(wdMonday, 0));
        s.Put(3, Slot(wdMonday, 4));
        s.Put(4, Slot(wdTuesday, 4));
        // 9c's maths atoms keep 7a's maths teacher busy at Monday hours 0, 4 and 5.
        for (auto [atom, hour] : {std::pair{10, 0}, {11, 4}, {12, 5}})
            s.Put(atom, Slot(wdMonday, hour));
        // 8b's physics atoms hold the Lab at Monday hours 0, 4, 5 and 6.
        for (auto [atom, hour] : {std::pair{6, 0}, {7, 4}, {8, 5}, {9, 6}})
            s.Put(atom, Slot(wdMonday, hour));
    }

    School s;
};

TEST_F(CheckOrderTest, TheFirstBrokenRuleInCheckOrderIsReported) {
    struct Case {
        TSlotKey slot;
        bool allowed;
        TViolationKind kind;
        const char* text;
    };
    // Each slot passes every rule before the expected one, so the checks run in a fixed order:
    // day, shift, class busy, teacher busy, room, daily maximum, then gap. A busy class is
    // reported with kind vkTeacherCollision but with its own text.
    const Case cases[] = {
        // Every later rule is broken too at this slot.
        {Slot(wdSaturday, 0), false, vkClassDayNotAllowed,
         "\"7a\": Saturday sinfin tədris günü deyil."},
        {Slot(wdMonday, 0), false, vkClassShiftNotAllowed,
         "\"7a\": 2-ci növbənin diapazonundan kənardır (saat 1, icazəli: 5..8)."},
        {Slot(wdMonday, 4), false, vkTeacherCollision, "Sinif 1 artıq slot [H1 Mon/5]-də doludur."},
        {Slot(wdMonday, 5), false, vkTeacherCollision,
         "Müəllim 1 artıq slot [H1 Mon/6]-də məşğuldur."},
        {Slot(wdMonday, 6), false, vkRoomCollision,
         "Otaq \"Lab\" artıq slot [H1 Mon/7]-də məşğuldur (\"8b\" sinfindən)."},
        {Slot(wdMonday, 7), false, vkClassMaxHours,
         "\"7a\": Monday günündə MaxHoursPerDay (2) aşılır."},
        {Slot(wdTuesday, 6), false, vkClassDayGap,
         "\"7a\": Tuesday günündə icazəsiz fasilə (saat 6)."},
        {Slot(wdTuesday, 5), true, vkClassDayGap, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot.ToString());
        const TPlacementCheck check = s.Check(0, c.slot);
        EXPECT_EQ(check.Allowed, c.allowed);
        EXPECT_EQ(check.Kind, c.kind);
        EXPECT_EQ(check.Description, c.text);
        // The fast checker answers only yes or no, and that answer must match the full check for
        // every case.
        EXPECT_EQ(s.FastCheck(0, c.slot), c.allowed);
    }
}

// Shifts of 5 and 4 in a 9-hour day put shift 2 at hours 5..8, which the message shows 1-based as
// 6..9; the tried hour 3 appears as 4.
TEST(ShiftCheckTest, ShiftMessageNamesShiftHourAndWindow) {
    School s;
    s.input.MutableOptions().HoursPerDay = 9;
    s.input.MutableOptions().ShiftCount = 2;
    s.input.MutableOptions().ShiftHours = {5, 4, 0};
    s.input.AddClass(TClassInfo{-1, "7a", DefaultWorkingDays(), 1, 9, -1, 2});
    testing::AddAliyevMath(s.input, 1);
    s.Finish();
    const TPlacementCheck check = s.checker->CheckClassShiftAllowed(s.Atom(0), Slot(wdMonday, 3));
    EXPECT_EQ(check.Description,
              "\"7a\": 2-ci növbənin diapazonundan kənardır (saat 4, icazəli: 6..9).");
    EXPECT_TRUE(s.checker->CheckClassShiftAllowed(s.Atom(0), Slot(wdMonday, 5)).Allowed);

    // With one shift the class's shift number restricts nothing.
    s.input.MutableOptions().ShiftCount = 1;
    // ShiftCount changed after Finish takes effect at once, and with one shift the window covers
    // the whole day.
    EXPECT_TRUE(s.checker->CheckClassShiftAllowed(s.Atom(0), Slot(wdMonday, 0)).Allowed);
    const TClassWindow window = s.checker->ClassHourWindow(s.checker->GetClassInfo(1));
    EXPECT_EQ(window.First, 0);
    EXPECT_EQ(window.End, 9);
}

// busy lists the Monday hours of atoms 1, 2, ... in order; add is the hour tried for atom 0;
// allowedGaps are Monday hours registered as allowed gaps of class 1.
struct GapCase {
    const char* name;
    std::vector<std::int32_t> busy;
    std::int32_t add;
    std::vector<std::int32_t> allowedGaps;
    const char* text;  // empty: allowed
};

// Names the case in test listings (the default prints the object's bytes, which
// change from build to build).
void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.name;
}

class GapCheckTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(GapCheckTest, GapRuleOfTheDayAfterPlacing) {
    const GapCase& c = GetParam();
    School s;
    s.input.AddClass("7a", DefaultWorkingDays(), 1, 8);
    testing::AddAliyevMath(s.input, 6);
    // Registers each listed hour as an allowed gap of class 1 on Monday.
    for (std::int32_t h : c.allowedGaps) s.input.AddAllowedGap(1, 0, wdMonday, h);
    s.Finish();
    for (std::size_t i = 0; i < c.busy.size(); ++i)
        s.Put(static_cast<std::int32_t>(i + 1), Slot(wdMonday, c.busy[i]));

    const TPlacementCheck check = s.Check(0, Slot(wdMonday, c.add));
    // An empty expected text means the placement must be allowed.
    EXPECT_EQ(check.Allowed, std::string(c.text).empty());
    EXPECT_EQ(check.Description, c.text);
    if (!check.Allowed) {
        EXPECT_EQ(check.Kind, vkClassDayGap);
    }
    EXPECT_EQ(s.FastCheck(0, Slot(wdMonday, c.add)), check.Allowed);
}

// Worked cases: lessons at 0 and 1 plus a new one at 3 leave hour 2 empty (shown as 3), and
// allowing gap 2 lifts the error. A lone first lesson at hour 2 leaves hours 0 and 1 empty, so
// both must be allowed; allowing only hour 0 still fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, GapCheckTest,
    ::testing::Values(
        GapCase{"NextToTheBlock", {0, 1}, 2, {}, ""},
        GapCase{"OneHourAway", {0, 1}, 3, {}, "\"7a\": Monday günündə icazəsiz fasilə (saat 3)."},
        GapCase{"OneHourAwayOverAnAllowedGap", {0, 1}, 3, {2}, ""},
        GapCase{"FirstLessonLate",
                {},
                2,
                {},
                "\"7a\": Monday günündə 1-ci saat icazəsiz boşdur (saat 1)."},
        GapCase{"FirstLessonLateAfterAllowedGaps", {}, 2, {0, 1}, ""},
        GapCase{"FirstLessonLateAfterOneAllowedGap",
                {},
                2,
                {0},
                "\"7a\": Monday günündə 1-ci saat icazəsiz boşdur (saat 2)."},
        GapCase{"FillingTheLeadingHour", {1}, 0, {}, ""},
        GapCase{"InnerGapAfterAllowedLeadingGaps",
                {2},
                4,
                {0, 1},
                "\"7a\": Monday günündə icazəsiz fasilə (saat 4)."},
        GapCase{"BothRulesLifted", {2}, 4, {0, 1, 3}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With a maximum of 5, four lessons at hours 0..3 still admit a fifth at hour 4; once five are
// placed, hour 5 is refused.
TEST(DailyMaximumTest, TheSixthLessonOfAFiveHourDayIsRejected) {
    School s;
    s.input.AddClass("7a", DefaultWorkingDays(), 1, 5);
    testing::AddAliyevMath(s.input, 6);
    s.Finish();
    for (std::int32_t h = 0; h < 4; ++h) s.Put(h + 1, Slot(wdMonday, h));
    EXPECT_TRUE(s.Check(0, Slot(wdMonday, 4)).Allowed);
    s.Put(5, Slot(wdMonday, 4));
    const TPlacementCheck check = s.Check(0, Slot(wdMonday, 5));
    EXPECT_EQ(check.Kind, vkClassMaxHours);
    EXPECT_EQ(check.Description, "\"7a\": Monday günündə MaxHoursPerDay (5) aşılır.");
    EXPECT_FALSE(s.FastCheck(0, Slot(wdMonday, 5)));
}

// The daily maximum of a placement counts the whole day; the final check counts
// only the class window.
TEST(DailyMaximumTest, PlacementCountsTheWholeDayTheFinalCheckTheWindow) {
    // Two shifts of four hours give 7a, on shift 2, the window 4..7 and a daily maximum of 1.
    School s;
    s.input.MutableOptions().ShiftCount = 2;
    s.input.MutableOptions().ShiftHours = {4, 4, 0};
    s.input.AddClass(TClassInfo{-1, "7a", Days({wdMonday}), 1, 1, -1, 2});
    testing::AddAliyevMath(s.input, 3);
    s.Finish();
    s.Put(1, Slot(wdMonday, 0));  // outside the window of shift 2
    s.Put(2, Slot(wdMonday, 4));

    EXPECT_EQ(s.checker->CheckMaxHoursPerDay(*s.schedule, s.Atom(0), Slot(wdMonday, 5)).Kind,
              vkClassMaxHours);
    EXPECT_FALSE(s.FastCheck(0, Slot(wdMonday, 5)));

    // The final check counts only the window, where the placed atoms give a single lesson, so it
    // reports no max-hours violation. DayValid agrees until atom 0 adds a second lesson inside the
    // window.
    for (const TViolation& v : s.checker->ValidateAll(*s.schedule, {1, 2}))
        EXPECT_NE(v.Kind, vkClassMaxHours) << v.Description;
    TDenseGrid grid(*s.tables);
    grid.LoadFrom(*s.schedule);
    EXPECT_TRUE(TFastChecker(*s.tables).DayValid(grid, 0, wdMonday));
    s.Put(0, Slot(wdMonday, 5));
    grid.LoadFrom(*s.schedule);
    EXPECT_FALSE(TFastChecker(*s.tables).DayValid(grid, 0, wdMonday));
}

// Two classes, two teachers and one subject: first both lessons need the Lab, then both need 7a's
// own room.
TEST(RoomCheckTest, ASharedRoomIsTakenOnceAClassRoomNever) {
    School s;
    s.input.AddClass("7a", DefaultWorkingDays(), 1, 8);
    s.input.AddClass("8b", DefaultWorkingDays(), 1, 8);
    const std::int32_t math = s.input.AddSubject("Riyaziyyat");
    s.input.AddTeacher("Aliyev");
    s.input.AddTeacher("Həsənov");
    const std::int32_t lab = s.input.AddRoom("Lab");
    s.input.AddLoad(1, math, 1, 1);
    s.input.AddLoad(2, math, 2, 1);

    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared room" : "class room of 7a");
        TClassInfo a;
        // FindClass fills a with class 1, whose OwnRoomID supplies the class room.
        s.input.FindClass(1, a);
        const std::int32_t room = shared ? lab : a.OwnRoomID;
        s.input.SetRoomRequirement(1, math, room);
        s.input.SetRoomRequirement(2, math, room);
        // Finishes again so that the new requirements take effect; this also starts from an empty
        // schedule.
        s.Finish();
        s.Put(0, Slot(wdMonday, 0));
        const TPlacementCheck check = s.Check(1, Slot(wdMonday, 0));
        if (shared) {
            EXPECT_EQ(check.Kind, vkRoomCollision);
            EXPECT_EQ(check.Description,
                      "Otaq \"Lab\" artıq slot [H1 Mon/1]-də məşğuldur (\"7a\" sinfindən).");
        } else {
            // Requiring a class's own room from two classes at one slot is not reported as a room
            // collision.
            EXPECT_TRUE(check.Allowed) << check.Description;
        }
        EXPECT_EQ(s.FastCheck(1, Slot(wdMonday, 0)), check.Allowed);
    }
}

// ------------------------------------------------------------------ ValidateAll

TEST(ValidateAllTest, EmptyScheduleListsEveryAtomThenEveryWorkingDay) {
    School s;
    // This form makes the cycle two weeks long, as the week index 1 in the slots checked below
    // shows.
    s.input.MutableOptions().Form = ftAltUstWeek;
    s.input.AddClass("7a", DefaultWorkingDays(), 1, 8);
    s.input.AddClass("8b", Days({wdMonday, wdWednesday}), 1, 8);
    testing::AddAliyevMath(s.input, 2);
    s.input.AddLoad(1, 1, 2, 1);
    s.Finish();

    const std::vector<TViolation> v = s.checker->ValidateAll(*s.schedule, {});
    // 3 unplaced atoms, then one min-hours violation per working day in each of the two weeks: 7a
    // has 5 days and 8b has 2, so 3 + 10 + 4 = 17.
    ASSERT_EQ(v.size(), 3u + 2 * 5 + 2 * 2);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i].Kind, vkLoadNotPlaced);
        EXPECT_EQ(v[i].AtomID, i);
        EXPECT_EQ(v[i].ClassID, s.Atom(i).ClassID);
        EXPECT_EQ(v[i].SubjectID, 1);
        EXPECT_EQ(v[i].TeacherID, -1);
        EXPECT_EQ(v[i].RoomID, -1);
        // An unplaced atom is reported at Monday hour 0, with teacher and room -1.
        EXPECT_EQ(v[i].Slot, Slot(wdMonday, 0));
        EXPECT_EQ(v[i].Description, "Atom #" + std::to_string(i) + " yerləşdirilməyib.");
    }
    EXPECT_EQ(v[3].Description, "\"7a\": Monday tədris günündə HEÇ BİR DƏRS YOXDUR.");
    // Within a class, all working days of week 0 come before those of week 1. 7a's days fill
    // positions 3..12, so position 12 is its Friday of week 1; 8b follows with Monday and
    // Wednesday of week 0 at 13 and 14, then week 1 at 15 and 16.
    EXPECT_EQ(v[12].Slot, Slot(wdFriday, 0, 1));
    EXPECT_EQ(v[13].Description, "\"8b\": Monday tədris günündə HEÇ BİR DƏRS YOXDUR.");
    EXPECT_EQ(v[14].Slot, Slot(wdWednesday, 0));
    EXPECT_EQ(v[16].Slot, Slot(wdWednesday, 0, 1));
    for (std::size_t i = 3; i < v.size(); ++i) {
        EXPECT_EQ(v[i].Kind, vkClassMinHours);
        EXPECT_EQ(v[i].AtomID, -1);
        EXPECT_EQ(v[i].RoomID, -1);
    }
}

class LessonsAtOneAndFourTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(LessonsAtOneAndFourTest, LeadingGapThenInnerGapThenMaximum) {
    const std::int32_t maxHours = GetParam();
    School s;
    s.input.AddClass("7a", Days({wdMonday}), 1, maxHours);
    testing::AddAliyevMath(s.input, 2);
    s.Finish();
    // Lessons at hours 1 and 4 leave hour 0 empty before the first lesson and hours 2 and 3 empty
    // between them.
    s.Put(0, Slot(wdMonday, 1));
    s.Put(1, Slot(wdMonday, 4));

    const std::vector<TViolation> v = s.ValidateAllPlaced();
    // A maximum of 1 adds a max-hours violation for the two lessons; a maximum of 5 adds none. The
    // order is leading gap, inner gap, then maximum.
    ASSERT_EQ(v.size(), maxHours < 2 ? 3u : 2u);
    EXPECT_EQ(v[0].Kind, vkClassDayGap);
    EXPECT_EQ(v[0].Slot, Slot(wdMonday, 0));
    EXPECT_EQ(v[0].Description, "\"7a\": Monday günündə 1-ci saat icazəsiz boşdur.");
    EXPECT_EQ(v[1].Kind, vkClassDayGap);
    EXPECT_EQ(v[1].Slot, Slot(wdMonday, 1));
    EXPECT_EQ(v[1].Description, "\"7a\": Monday günündə icazəsiz fasilə var.");
    if (maxHours < 2) {
        EXPECT_EQ(v[2].Kind, vkClassMaxHours);
        EXPECT_EQ(v[2].Slot, Slot(wdMonday, 1));
        EXPECT_EQ(v[2].Description, "\"7a\": Monday günündə 2 saat (Max=1).");
    }
    // Class-day violations carry only the class ID; every other ID is -1.
    for (const TViolation& x : v) {
        EXPECT_EQ(x.ClassID, 1);
        EXPECT_EQ(x.AtomID, -1);
        EXPECT_EQ(x.TeacherID, -1);
        EXPECT_EQ(x.SubjectID, -1);
        EXPECT_EQ(x.RoomID, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(MaxHours, LessonsAtOneAndFourTest, ::testing::Values(1, 5));

// 7a and 8b both need the Lab; Aliyev teaches mathematics in both classes; 9c has
// a split whose two groups Aliyev teaches himself.
class WholeScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        s.input.AddClass("7a", Days({wdMonday}), 1, 8);
        s.input.AddClass("8b", Days({wdMonday}), 1, 8);
        s.input.AddClass("9c", Days({wdMonday}), 1, 8);
        const std::int32_t math = s.input.AddSubject("Riyaziyyat");
        const std::int32_t aliyev = s.input.AddTeacher("Aliyev");
        const std::int32_t lab = s.input.AddRoom("Lab");
        s.input.SetRoomRequirement(1, math, lab);
        s.input.SetRoomRequirement(2, math, lab);
        s.input.AddLoad(aliyev, math, 1, 2);  // atoms 0, 1
        s.input.AddLoad(aliyev, math, 2, 1);  // atom 2
        // Splits 9c's maths into two groups, so the two loads that follow form one atom with two
        // groups.
        s.input.SetSplit(math, 3, 2);
        s.input.AddLoad(aliyev, math, 3, 1);  // atom 3, both groups Aliyev
        s.input.AddLoad(aliyev, math, 3, 1);
        s.Finish();
    }
    // Lessons 0, 2 and 3 at Monday's first hour, lesson 1 on Tuesday, outside its days.
    std::vector<TViolation> CrowdedMondayViolations() {
        s.Put(0, Slot(wdMonday, 0));
        s.Put(1, Slot(wdTuesday, 0));
        s.Put(2, Slot(wdMonday, 0));
        s.Put(3, Slot(wdMonday, 0));
        return s.ValidateAllPlaced();
    }
    School s;
};

TEST_F(WholeScheduleTest, ASplitTaughtByOneTeacherIsNoCollision) {
    s.Put(3, Slot(wdMonday, 0));
    ASSERT_EQ(s.Atom(3).Groups.size(), 2u);
    // Both groups of atom 3 meet one teacher in one slot, and ValidateAll does not count that as a
    // teacher collision.
    for (const TViolation& v : s.checker->ValidateAll(*s.schedule, {3}))
        EXPECT_NE(v.Kind, vkTeacherCollision) << v.Description;
}

TEST_F(WholeScheduleTest, RoomsAndTeachersAreCheckedAfterTheClassDays) {
    s.Put(0, Slot(wdMonday, 0));
    s.Put(1, Slot(wdTuesday, 0));  // 7a does not work on Tuesday
    s.Put(2, Slot(wdMonday, 0));   // same room, same teacher as atom 0
    s.Put(3, Slot(wdMonday, 0));   // same teacher again

    // Class-day violations come first, then the room, then the teacher. The Lab holds atoms 0 and
    // 2 at Monday hour 0.
    const std::vector<TViolation> v = s.ValidateAllPlaced();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].Kind, vkClassDayNotAllowed);
    EXPECT_EQ(v[0].AtomID, 1);
    EXPECT_EQ(v[0].ClassID, 1);
    EXPECT_EQ(v[0].Slot, Slot(wdTuesday, 0));
    EXPECT_EQ(v[0].Description, "\"7a\": Tuesday tədris günü deyil, ancaq dolu.");

    EXPECT_EQ(v[1].Kind, vkRoomCollision);
    EXPECT_EQ(v[1].RoomID, s.input.AllRooms().back().ID);
    EXPECT_EQ(v[1].AtomID, -1);
    EXPECT_EQ(v[1].ClassID, -1);
    EXPECT_EQ(v[1].Description, "Otaq \"Lab\" slot [H1 Mon/1]-də 2 atomla məşğuldur (max=1).");

    // One teacher violation each for atoms 2 and 3, which share the slot with atom 0; atom 0 gets
    // none of its own.
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(v[i].Kind, vkTeacherCollision);
        EXPECT_EQ(v[i].TeacherID, 1);
        EXPECT_EQ(v[i].SubjectID, -1);
        EXPECT_EQ(v[i].RoomID, -1);
        EXPECT_EQ(v[i].Slot, Slot(wdMonday, 0));
        EXPECT_EQ(v[i].Description, "Müəllim Aliyev eyni vaxtda iki dərsdədir: [H1 Mon/1].");
    }
    EXPECT_EQ(v[2].AtomID, 2);
    EXPECT_EQ(v[2].ClassID, 2);
    EXPECT_EQ(v[3].AtomID, 3);
    EXPECT_EQ(v[3].ClassID, 3);
}

// ------------------------------------------------------------ named lessons

// The lessons each violation concerns, the first violation kept for a lesson named
// twice: the lesson outside its days by itself, the two Lab lessons by the room, and
// every Aliyev lesson of the slot by the teacher.
TEST_F(WholeScheduleTest, EachViolationNamesTheLessonsItConcerns) {
    const std::vector<TViolation> v = CrowdedMondayViolations();
    ASSERT_EQ(v.size(), 4u);  // not working day, room, teacher twice

    // Maps each lesson to the index of the first violation naming it. Lesson 1 comes from the day
    // violation 0, lessons 0 and 2 from the room violation 1, and lesson 3 from the teacher
    // violation 2.
    const std::map<std::int32_t, std::size_t> named =
        LessonsNamedByViolations(v, *s.schedule, s.decomp.Atoms);
    const std::map<std::int32_t, std::size_t> expected{{0, 1}, {1, 0}, {2, 1}, {3, 2}};
    EXPECT_EQ(named, expected);
}

// One pass over the list names, for each violation, what a list of it alone names.
TEST_F(WholeScheduleTest, EachViolationAloneNamesWhatItsOwnListNames) {
    const std::vector<TViolation> v = CrowdedMondayViolations();
    ASSERT_EQ(v.size(), 4u);

    const std::vector<std::vector<std::int32_t>> each =
        LessonsNamedByEachViolation(v, *s.schedule, s.decomp.Atoms);
    ASSERT_EQ(each.size(), v.size());
    // The day violation names only the Tuesday lesson.
    EXPECT_EQ(each[0], (std::vector<std::int32_t>{1}));
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::vector<std::int32_t> alone;
        // Rebuilds what a list holding this violation alone names, then compares it with the batch
        // result for the same index.
        for (const auto& lesson : LessonsNamedByViolations({v[i]}, *s.schedule, s.decomp.Atoms))
            alone.push_back(lesson.first);
        EXPECT_EQ(each[i], alone) << i;
    }
}

// 7a has lessons at hours 2 and 5 of Monday and none on Tuesday; 8b has one at hour 1.
TEST(NamedLessonsTest, AClassDayNamesItsLessonsOfThatDayAndAnEmptyDayNone) {
    School s;
    // 7a's maximum of 1 with two Monday lessons yields a leading gap, an inner gap and a max-hours
    // violation; its empty Tuesday yields a min-hours violation.
    s.input.AddClass("7a", Days({wdMonday, wdTuesday}), 1, 1);
    s.input.AddClass("8b", Days({wdMonday}), 1, 8);
    testing::AddAliyevMath(s.input, 2);  // atoms 0, 1
    s.input.AddLoad(1, 1, 2, 1);         // atom 2
    s.Finish();
    s.Put(0, Slot(wdMonday, 1));
    s.Put(1, Slot(wdMonday, 4));
    s.Put(2, Slot(wdMonday, 0));
    const std::vector<TViolation> v = s.ValidateAllPlaced();
    std::vector<TViolationKind> kinds;
    for (const TViolation& x : v) kinds.push_back(x.Kind);
    ASSERT_EQ(kinds, (std::vector<TViolationKind>{vkClassDayGap, vkClassDayGap, vkClassMaxHours,
                                                  vkClassMinHours}));

    const std::map<std::int32_t, std::size_t> named =
        LessonsNamedByViolations(v, *s.schedule, s.decomp.Atoms);
    // Both 7a lessons are named first by violation 0; 8b's lesson at hour 0 is named by none.
    const std::map<std::int32_t, std::size_t> expected{{0, 0}, {1, 0}};
    EXPECT_EQ(named, expected);
    // Each class-day violation alone names the same two lessons; the empty Tuesday none.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(LessonsNamedByViolations({v[i]}, *s.schedule, s.decomp.Atoms).size(), 2u) << i;
    EXPECT_TRUE(LessonsNamedByViolations({v[3]}, *s.schedule, s.decomp.Atoms).empty());
}

TEST(NamedLessonsTest, AnUnplacedLessonOrARunFailureNamesNoLessonWithACell) {
    School s;
    s.input.AddClass("7a", Days({wdMonday}), 1, 8);
    testing::AddAliyevMath(s.input, 2);
    s.Finish();
    s.Put(0, Slot(wdMonday, 0));
    // A failure record shaped like the builder's: load-not-placed with room 0 and a real slot, but
    // no atom.
    TViolation cancelled;
    cancelled.Kind = vkLoadNotPlaced;
    cancelled.RoomID = 0;
    cancelled.Slot = Slot(wdMonday, 0);
    cancelled.Description = "Cancelled by user.";
    // Only atom 0 is listed as placed, so ValidateAll reports atom 1 as unplaced.
    std::vector<TViolation> v = s.checker->ValidateAll(*s.schedule, {0});
    v.push_back(cancelled);
    ASSERT_EQ(v.size(), 2u);
    // Atom 1 is named by its own record only, and has no cell; the placed atom 0 and
    // the cell of the failure's slot stay unnamed.
    const std::map<std::int32_t, std::size_t> expected{{1, 0}};
    EXPECT_EQ(LessonsNamedByViolations(v, *s.schedule, s.decomp.Atoms), expected);
}

// Shift settings are not validated: the window of shift 2 reaches past a 7-hour
// day. Sunday is the last day of the row, so a walk past the window's cut end
// would leave the row.
TEST(ClassWindowTest, AWindowPastTheDayIsCutAtTheDaysEnd) {
    School s;
    s.input.MutableOptions().HoursPerDay = 7;
    s.input.MutableOptions().ShiftCount = 2;
    s.input.MutableOptions().ShiftHours = {5, 4, 0};
    s.input.AddClass(TClassInfo{-1, "7a", Days({wdSunday}), 1, 8, -1, 2});
    testing::AddAliyevMath(s.input, 3);
    s.Finish();

    // Shift 2 starts at hour 5, and its window of 4 hours would end at 9, past the 7-hour day, so
    // End is cut to 7.
    const TClassWindow window = s.checker->ClassHourWindow(s.checker->GetClassInfo(1));
    EXPECT_EQ(window.First, 5);
    EXPECT_EQ(window.End, 7);
    s.Put(1, Slot(wdSunday, 5));
    // Hour 6 is the last hour of the cut window, and both checkers allow it next to the lesson at
    // hour 5.
    EXPECT_TRUE(s.Check(0, Slot(wdSunday, 6)).Allowed);
    EXPECT_TRUE(s.FastCheck(0, Slot(wdSunday, 6)));
    s.Put(2, Slot(wdSunday, 6));
    // With atoms 1 and 2 placed inside the window, the only violation left is atom 0, which is not
    // in the placed list.
    EXPECT_TRUE(s.checker->ValidateAll(*s.schedule, {1, 2}).size() ==
                1u);  // atom 0 unplaced, nothing else
}

}  // namespace
}  // namespace korvane
