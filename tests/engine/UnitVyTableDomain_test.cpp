/*
 * Checks how allowed slots are built for each atom and how the slot sets behave. TDomainBuilder
 * decomposes one class's load into atoms and gives each atom the class's hour window on its
 * working days. The window comes from the class shift when the school has several shifts and the
 * shift exists; otherwise it comes from the maximum daily hours, cut at the day. A shift window
 * outside the day fails the build. TAtomDomain holds one flag per week, day and hour of the cycle
 * with range-checked changes, and TDomainSet keeps domains by atom ID.
 */
#include "engine/UnitVyTableDomain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/SchoolFixtures.h"

namespace korvane {
namespace {

using testing::MessageOf;

// One class (ID 1) with a three-hour load; its shape comes from the test.
class DomainBuildTest : public ::testing::Test {
protected:
    // Class ID 1 gets minimum 1, the given maximum and shift, and OwnRoomID -1. Its 3-hour load
    // becomes atoms 0, 1 and 2.
    void AddClass(TWeekDays days, std::int32_t maxHours, std::int32_t shift) {
        input.AddClass(TClassInfo{1, "7a", days, 1, maxHours, -1, shift});
        input.AddSubject(TSubjectInfo{1, "Riyaziyyat"});
        input.AddTeacher(TTeacherInfo{1, "Müəllim", 0});
        input.AddLoad(1, 1, 1, 3);
    }
    void SetOptions(TFormType form, std::int32_t hoursPerDay, std::int32_t shiftCount,
                    std::array<std::int32_t, 3> shiftHours) {
        TSolverOptions& o = input.MutableOptions();
        // Form decides the weeks in the cycle; ftAltUstWeek gives 2 in the first test.
        o.Form = form;
        o.HoursPerDay = hoursPerDay;
        o.ShiftCount = shiftCount;
        o.ShiftHours = shiftHours;
    }
    std::unique_ptr<TDomainSet> Build() {
        // Decomposes the input at this moment, so options and the class must be set before Build.
        decomp = TAtomDecomposer(&input).Decompose();
        return TDomainBuilder(&input, decomp).Build();
    }

    TScheduleInput input;
    TAtomDecomposition decomp;
};

// Two weeks of 7 days and 8 hours make 112 slots. Five working days times 6 hours times 2 weeks
// allow 60 of them.
TEST_F(DomainBuildTest, TwoWeekClassDomainHasSixtySlotsFromFirstToLastLesson) {
    SetOptions(ftAltUstWeek, 8, 1, {8, 0, 0});
    AddClass(DefaultWorkingDays(), 6, 0);
    const auto set = Build();

    EXPECT_EQ(set->WeeksInCycle(), 2);
    EXPECT_EQ(set->HoursPerDay(), 8);
    ASSERT_EQ(set->Count(), 3);
    EXPECT_EQ(set->AllAtomIDs(), (std::vector<std::int32_t>{0, 1, 2}));
    for (std::int32_t id = 0; id < 3; ++id) {
        const TAtomDomain& d = set->Get(id);
        EXPECT_EQ(d.AtomID(), id);
        EXPECT_EQ(d.SlotsTotal(), 112);
        ASSERT_EQ(d.AllowedCount(), 60);
        // Seeded with a slot far outside the grid, so the assertion shows that FirstAllowed
        // overwrote it.
        TSlotKey first = TSlotKey::Make(9, wdSunday, 9);
        ASSERT_TRUE(d.FirstAllowed(first));
        EXPECT_EQ(first, TSlotKey::Make(0, wdMonday, 0));
        const std::vector<TSlotKey> slots = d.AllowedSlots();
        ASSERT_EQ(slots.size(), 60u);
        EXPECT_EQ(slots.front(), TSlotKey::Make(0, wdMonday, 0));
        EXPECT_EQ(slots.back(), TSlotKey::Make(1, wdFriday, 5));
        // Hour 6 lies past the maximum of 6 hours, and Saturday is not a working day.
        EXPECT_FALSE(d.IsAllowed(TSlotKey::Make(0, wdMonday, 6)));
        EXPECT_FALSE(d.IsAllowed(TSlotKey::Make(1, wdSaturday, 0)));
    }
}

struct TWindowCase {
    const char* Name;
    TWeekDays Days;
    std::int32_t MaxHours;
    std::int32_t Shift;
    std::int32_t HoursPerDay;
    std::int32_t ShiftCount;
    std::array<std::int32_t, 3> ShiftHours;
    std::int32_t FirstHour;  // allowed hours [FirstHour, EndHour) on each working day
    std::int32_t EndHour;
};

// Names the case in test listings (the default prints the object's bytes, which
// change from build to build).
void PrintTo(const TWindowCase& c, std::ostream* os) {
    *os << c.Name;
}

class DomainWindowTest : public DomainBuildTest,
                         public ::testing::WithParamInterface<TWindowCase> {};

TEST_P(DomainWindowTest, AllowsTheClassWindowOnWorkingDaysOnly) {
    const TWindowCase& c = GetParam();
    SetOptions(ftSingleWeek, c.HoursPerDay, c.ShiftCount, c.ShiftHours);
    AddClass(c.Days, c.MaxHours, c.Shift);
    const auto set = Build();

    // Built for week 0 only, with days in enum order and hours ascending; AllowedSlots must return
    // exactly this order.
    std::vector<TSlotKey> expected;
    for (int day = wdMonday; day <= wdSunday; ++day)
        if (c.Days.Contains(static_cast<TWeekDay>(day)))
            for (std::int32_t h = c.FirstHour; h < c.EndHour; ++h)
                expected.push_back(TSlotKey::Make(0, static_cast<TWeekDay>(day), h));
    for (std::int32_t id = 0; id < 3; ++id) {
        const TAtomDomain& d = set->Get(id);
        EXPECT_EQ(d.AllowedSlots(), expected);
        EXPECT_EQ(d.AllowedCount(), static_cast<std::int32_t>(expected.size()));
        EXPECT_EQ(d.IsEmpty(), expected.empty());
    }
}

// Bits 0 to 4 set.
const TWeekDays kMonToFri = TWeekDays::FromBits(31);
// Bits 0, 2 and 5 set.
const TWeekDays kMonWedSat = TWeekDays::FromBits(0b0100101);

// Worked cases: a maximum of 10 is cut to the 8-hour day. Shift 2 with shift hours {5, 4} gives
// hours 5 to 8 whatever the maximum. Shift 3 of 2 shifts, and any shift in a one-shift school,
// fall back to the maximum. A first shift of length -2 gives an empty window rather than an error.
INSTANTIATE_TEST_SUITE_P(
    Build, DomainWindowTest,
    ::testing::Values(
        TWindowCase{"MaxHoursCutAtTheDay", kMonToFri, 10, 0, 8, 1, {8, 0, 0}, 0, 8},
        TWindowCase{"ScatteredWorkingDays", kMonWedSat, 3, 0, 8, 1, {8, 0, 0}, 0, 3},
        TWindowCase{"SecondShiftIgnoresMaxHours", kMonToFri, 2, 2, 9, 2, {5, 4, 0}, 5, 9},
        TWindowCase{"FirstShift", kMonToFri, 9, 1, 9, 2, {5, 4, 0}, 0, 5},
        TWindowCase{"ShiftAboveShiftCountCountsAsNone", kMonToFri, 6, 3, 9, 2, {5, 4, 0}, 0, 6},
        TWindowCase{"SingleShiftSchoolIgnoresClassShift", kMonToFri, 4, 1, 8, 1, {8, 0, 0}, 0, 4},
        // A one-shift school whose shift hours were left longer than its day.
        TWindowCase{"StaleShiftHoursOfOneShiftSchool", kMonToFri, 7, 0, 7, 1, {8, 0, 0}, 0, 7},
        TWindowCase{"NoMaxHours", kMonToFri, 0, 0, 8, 1, {8, 0, 0}, 0, 0},
        TWindowCase{"NoWorkingDays", TWeekDays{}, 6, 0, 8, 1, {8, 0, 0}, 0, 0},
        TWindowCase{"EmptyShiftOfNegativeLength", kMonToFri, 6, 1, 8, 2, {-2, 5, 0}, 0, 0},
        // No day is walked, so a window past the day does no harm.
        TWindowCase{"ShiftPastTheDayWithoutWorkingDays", TWeekDays{}, 6, 2, 8, 2, {5, 4, 0}, 0, 0}),
    [](const ::testing::TestParamInfo<TWindowCase>& info) { return std::string(info.param.Name); });

struct TBadWindowCase {
    const char* Name;
    std::int32_t Shift;
    std::int32_t ShiftCount;
    std::array<std::int32_t, 3> ShiftHours;
    // The full EDomain text the build must throw.
    const char* Message;
};

void PrintTo(const TBadWindowCase& c, std::ostream* os) {
    *os << c.Name;
}

class DomainBadWindowTest : public DomainBuildTest,
                            public ::testing::WithParamInterface<TBadWindowCase> {};

// Shift hours are not validated: with a day of 8 hours the window cannot be
// allowed and the build fails instead of touching hours the day does not have.
TEST_P(DomainBadWindowTest, ShiftWindowOutsideTheDayFailsTheBuild) {
    SetOptions(ftSingleWeek, 8, GetParam().ShiftCount, GetParam().ShiftHours);
    AddClass(kMonToFri, 6, GetParam().Shift);
    EXPECT_EQ(MessageOf<EDomain>([&] { Build(); }), GetParam().Message);
}

// Shift 2 at 5 plus 4 hours reaches hour 8, the first hour outside 0..7. Starts of 9 and -2 are
// reported as they are.
INSTANTIATE_TEST_SUITE_P(
    Build, DomainBadWindowTest,
    ::testing::Values(
        TBadWindowCase{"ReachesPastTheDay", 2, 2, {5, 4, 0}, "Slot.Hour 8 aralıqdan kənar (0..7)."},
        TBadWindowCase{"StartsPastTheDay", 2, 2, {9, 3, 0}, "Slot.Hour 9 aralıqdan kənar (0..7)."},
        TBadWindowCase{
            "StartsBeforeTheDay", 2, 2, {-2, 5, 0}, "Slot.Hour -2 aralıqdan kənar (0..7)."},
        // The start does not fit 32 bits; the text shows the largest hour that does.
        TBadWindowCase{"StartBeyondAnyHour",
                       3,
                       3,
                       {2147483647, 2147483647, 1},
                       "Slot.Hour 2147483647 aralıqdan kənar (0..7)."}),
    [](const ::testing::TestParamInfo<TBadWindowCase>& info) {
        return std::string(info.param.Name);
    });

TEST_F(DomainBuildTest, AtomOfUnknownClassFailsTheBuild) {
    AddClass(kMonToFri, 6, 0);
    input.AddClass(TClassInfo{2, "8b", kMonToFri, 1, 6, -1, 0});
    input.AddLoad(1, 1, 2, 2);
    decomp = TAtomDecomposer(&input).Decompose();
    // Class 2's two hours became atoms 3 and 4. The class is removed only after decomposition, so
    // the builder meets atom 3 with a class the input no longer has.
    input.RemoveClass(2);
    EXPECT_EQ(MessageOf<EDomain>([&] { TDomainBuilder(&input, decomp).Build(); }),
              "AtomID 3: 2 ID-li sinif input-da yoxdur.");
}

// 25 hours fail in the domain's own size check, as the TAtomDomain prefix of the message shows.
TEST_F(DomainBuildTest, HoursPerDayOutsideTheGridFailsTheBuild) {
    SetOptions(ftSingleWeek, 25, 1, {25, 0, 0});
    AddClass(kMonToFri, 6, 0);
    EXPECT_EQ(MessageOf<EDomain>([&] { Build(); }),
              "TAtomDomain: HoursPerDay 25 aralıqdan kənar (1..24).");
}

// The constructor alone throws, without any call to Build.
TEST(DomainBuilder, RefusesNullInput) {
    const TAtomDecomposition decomp;
    EXPECT_EQ(MessageOf<EDomain>([&] { TDomainBuilder(nullptr, decomp); }),
              "TDomainBuilder: AInput nil ola bilməz.");
}

// ---------------------------------------------------------------- TAtomDomain

TEST(AtomDomain, RefusesSizesOutsideTheGrid) {
    // The arguments are atom ID, weeks in the cycle and hours per day. Weeks must lie in 1..4 and
    // hours in 1..24.
    EXPECT_EQ(MessageOf<EDomain>([] { TAtomDomain(0, 0, 8); }),
              "TAtomDomain: WeeksInCycle 0 aralıqdan kənar (1..4).");
    EXPECT_EQ(MessageOf<EDomain>([] { TAtomDomain(0, 5, 30); }),
              "TAtomDomain: WeeksInCycle 5 aralıqdan kənar (1..4).");
    EXPECT_EQ(MessageOf<EDomain>([] { TAtomDomain(0, 4, 0); }),
              "TAtomDomain: HoursPerDay 0 aralıqdan kənar (1..24).");
    EXPECT_EQ(MessageOf<EDomain>([] { TAtomDomain(0, 1, 25); }),
              "TAtomDomain: HoursPerDay 25 aralıqdan kənar (1..24).");
}

// Allowing twice leaves one allowed slot. Forbid returns true only when it clears a flag that was
// set.
TEST(AtomDomain, ForbidTwiceChangesOnlyOnce) {
    TAtomDomain d(0, 1, 8);
    const TSlotKey slot = TSlotKey::Make(0, wdTuesday, 3);
    d.Allow(slot);
    d.Allow(slot);
    EXPECT_EQ(d.AllowedCount(), 1);
    EXPECT_TRUE(d.IsAllowed(slot));
    EXPECT_TRUE(d.Forbid(slot));
    EXPECT_EQ(d.AllowedCount(), 0);
    EXPECT_FALSE(d.Forbid(slot));
    EXPECT_EQ(d.AllowedCount(), 0);
    EXPECT_TRUE(d.IsEmpty());
}

// With 2 weeks of 8 hours, weeks 0..1, days 0..6 and hours 0..7 are in range.
TEST(AtomDomain, SlotsOutsideTheGridAreNeverAllowedAndCannotBeChanged) {
    TAtomDomain d(0, 2, 8);
    d.AllowAll();
    for (const TSlotKey& s : {TSlotKey::Make(0, wdMonday, 30), TSlotKey::Make(0, wdMonday, -1),
                              TSlotKey::Make(2, wdMonday, 0), TSlotKey::Make(-1, wdMonday, 0),
                              TSlotKey::Make(1, static_cast<TWeekDay>(7), 0)})
        EXPECT_FALSE(d.IsAllowed(s));

    EXPECT_EQ(MessageOf<EDomain>([&] { d.Allow(TSlotKey::Make(0, wdMonday, 30)); }),
              "Slot.Hour 30 aralıqdan kənar (0..7).");
    EXPECT_EQ(MessageOf<EDomain>([&] { d.Forbid(TSlotKey::Make(0, wdMonday, -1)); }),
              "Slot.Hour -1 aralıqdan kənar (0..7).");
    // Week and hour are both out of range here and the week is the one reported.
    EXPECT_EQ(MessageOf<EDomain>([&] { d.Allow(TSlotKey::Make(2, wdMonday, 30)); }),
              "Slot.Week 2 aralıqdan kənar (0..1).");
    EXPECT_EQ(MessageOf<EDomain>([&] { d.Forbid(TSlotKey::Make(-1, wdMonday, 0)); }),
              "Slot.Week -1 aralıqdan kənar (0..1).");
    EXPECT_EQ(MessageOf<EDomain>([&] { d.Forbid(TSlotKey::Make(1, static_cast<TWeekDay>(7), 0)); }),
              "Slot.Day 7 aralıqdan kənar (0..6).");
    // The failed changes left all 2 × 7 × 8 = 112 slots allowed.
    EXPECT_EQ(d.AllowedCount(), 112);
}

// 4 weeks of 24 hours: the largest grid, whose flags end inside a word.
TEST(AtomDomain, AllowAllAndForbidAllCoverExactlyTheGrid) {
    // The grid has 4 × 7 × 24 = 672 slots. With nothing allowed, FirstAllowed returns false and
    // leaves its argument as it was.
    TAtomDomain d(7, 4, 24);
    TSlotKey untouched = TSlotKey::Make(9, wdSunday, 9);
    EXPECT_FALSE(d.FirstAllowed(untouched));
    EXPECT_EQ(untouched, TSlotKey::Make(9, wdSunday, 9));

    d.AllowAll();
    EXPECT_EQ(d.AllowedCount(), 672);
    const std::vector<TSlotKey> slots = d.AllowedSlots();
    ASSERT_EQ(slots.size(), 672u);
    // Monday's 24 hours come first, so index 25 is Tuesday's hour 1.
    EXPECT_EQ(slots[25], TSlotKey::Make(0, wdTuesday, 1));
    EXPECT_EQ(slots.back(), TSlotKey::Make(3, wdSunday, 23));
    EXPECT_TRUE(d.Forbid(slots.back()));
    EXPECT_EQ(d.AllowedCount(), 671);

    d.ForbidAll();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.AllowedSlots().empty());
}

TEST(AtomDomain, CopyFromTakesOverFlagsIntoItsOwnStorage) {
    TAtomDomain source(1, 2, 6);
    source.Allow(TSlotKey::Make(1, wdFriday, 5));
    source.Allow(TSlotKey::Make(0, wdMonday, 2));
    TAtomDomain copy(2, 2, 6);
    copy.Allow(TSlotKey::Make(0, wdSunday, 0));
    // CopyFrom keeps the target's own atom ID and drops its previous flag, the Sunday slot, in
    // favour of the source's flags. Later changes to the copy leave the source alone.
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.AtomID(), 2);
    EXPECT_EQ(copy.AllowedSlots(), source.AllowedSlots());
    EXPECT_EQ(copy.AllowedCount(), 2);

    copy.Forbid(TSlotKey::Make(0, wdMonday, 2));
    EXPECT_TRUE(source.IsAllowed(TSlotKey::Make(0, wdMonday, 2)));

    EXPECT_EQ(MessageOf<EDomain>([&] { copy.CopyFrom(nullptr); }),
              "CopyFrom: Other nil ola bilməz.");
    const TAtomDomain otherWeeks(3, 1, 6);
    const TAtomDomain otherHours(3, 2, 7);
    EXPECT_EQ(MessageOf<EDomain>([&] { copy.CopyFrom(&otherWeeks); }),
              "CopyFrom: domain ölçüləri uyğun deyil.");
    EXPECT_EQ(MessageOf<EDomain>([&] { copy.CopyFrom(&otherHours); }),
              "CopyFrom: domain ölçüləri uyğun deyil.");
    // The nil and size-mismatch failures left the copy's one remaining slot in place.
    EXPECT_EQ(copy.AllowedCount(), 1);
}

// ----------------------------------------------------------------- TDomainSet

TEST(DomainSet, KeepsDomainsByAtomIdInAscendingOrder) {
    TDomainSet set(1, 8);
    set.GetOrCreate(5).Allow(TSlotKey::Make(0, wdMonday, 1));
    set.GetOrCreate(2);
    set.GetOrCreate(0);
    // GetOrCreate returns the existing object for a known ID. Domains come back in ascending ID
    // order whatever the order of creation.
    EXPECT_EQ(&set.GetOrCreate(5), &set.Get(5));
    EXPECT_EQ(set.Get(5).AllowedCount(), 1);

    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(set.AllAtomIDs(), (std::vector<std::int32_t>{0, 2, 5}));
    const std::vector<TAtomDomain*> domains = set.AllDomains();
    ASSERT_EQ(domains.size(), 3u);
    EXPECT_EQ(domains[1]->AtomID(), 2);
    // A newly created domain allows nothing.
    EXPECT_TRUE(domains[1]->IsEmpty());
    EXPECT_TRUE(set.Has(2));
    EXPECT_FALSE(set.Has(1));
    EXPECT_FALSE(set.Has(6));
    EXPECT_FALSE(set.Has(-1));
}

// Get throws for any ID not present, negatives included, while GetOrCreate throws only for
// negatives. Neither failure adds an entry.
TEST(DomainSet, MissingAndNegativeIdsRaise) {
    TDomainSet set(1, 8);
    set.GetOrCreate(3);
    EXPECT_EQ(MessageOf<EDomain>([&] { set.Get(1); }), "TDomainSet.Get: AtomID 1 tapılmadı.");
    EXPECT_EQ(MessageOf<EDomain>([&] { set.Get(4); }), "TDomainSet.Get: AtomID 4 tapılmadı.");
    EXPECT_EQ(MessageOf<EDomain>([&] { set.Get(-1); }), "TDomainSet.Get: AtomID -1 tapılmadı.");
    EXPECT_EQ(MessageOf<EDomain>([&] { set.GetOrCreate(-2); }),
              "TDomainSet.GetOrCreate: AtomID -2 mənfidir.");
    EXPECT_EQ(set.Count(), 1);
}

// Sizes are checked when a domain is made, not when the set is made, and the failed creation
// leaves the set empty.
TEST(DomainSet, GetOrCreateWithSizesOutsideTheGridAddsNothing) {
    TDomainSet set(1, 0);
    EXPECT_EQ(MessageOf<EDomain>([&] { set.GetOrCreate(0); }),
              "TAtomDomain: HoursPerDay 0 aralıqdan kənar (1..24).");
    EXPECT_EQ(set.Count(), 0);
    EXPECT_FALSE(set.Has(0));
}

}  // namespace
}  // namespace korvane
