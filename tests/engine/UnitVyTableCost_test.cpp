/*
 * Checks the soft-cost calculator one term at a time and as a whole. Each parameterised case
 * builds a one-class school, places its atoms and sets every weight to zero except one. It then
 * compares the breakdown total, that term's hit counter and the number of listed violations of
 * that kind. The same schedule is also loaded into a dense grid built from run tables, and that
 * grid's evaluator must reach the same total. Further tests cover a nil input, weights fixed at
 * creation, the text summary, the order and fields of listed soft violations with their JSON form,
 * and a shift window that runs past the day.
 */
#include "engine/UnitVyTableCost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableCostDelta.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableRunTables.h"
#include "tests/engine/SchoolFixtures.h"

namespace korvane {
namespace {

using testing::Days;
using testing::Slot;

// Sets all six terms to zero and only the one named by the member pointer to 1, so the total
// equals that term's raw cost.
TSolverWeights OnlyWeight(double TSolverWeights::*term) {
    TSolverWeights w{0, 0, 0, 0, 0, 0};
    w.*term = 1.0;
    return w;
}

// Class 7a (working days given per test), subject Riyaziyyat and teacher Aliyev;
// one load of `hours` hours, so atoms 0..hours-1 are Aliyev's mathematics lessons.
struct School {
    // Holds the constructor's class and load plus each test's own edits; nothing is decomposed
    // until Finish runs.
    TScheduleInput input;
    TAtomDecomposition decomp;
    // Null until Finish, so PutInOrder must not be called before it.
    std::unique_ptr<TSchedule> schedule;

    // The class gets the given minimum and 8 as its maximum hours a day.
    School(TWeekDays days, std::int32_t minHours, std::int32_t hours) {
        input.AddClass("7a", days, minHours, 8);
        testing::AddAliyevMath(input, hours);
    }
    void Finish() {
        // Decomposes the input as it stands at this call, and the schedule below is sized from the
        // options at the same moment. Preference and option edits must therefore come before
        // Finish.
        decomp = TAtomDecomposer(&input).Decompose();
        schedule = std::make_unique<TSchedule>(input.Options().WeeksInCycle(),
                                               input.Options().HoursPerDay);
    }
    // Places atoms 0, 1, ... at the given slots, in order.
    void PutInOrder(const std::vector<TSlotKey>& slots) {
        // Atom i goes to slots[i], and atoms past the end of the list stay unplaced. The list must
        // not be longer than the atom list.
        for (std::size_t i = 0; i < slots.size(); ++i) schedule->Place(decomp.Atoms[i], slots[i]);
    }
};

// One term's check. build returns a placed school, cost is the expected total with only weight set
// to 1, hits is the breakdown counter for that term, and softViolations is how many listed
// violations carry the term's kind.
struct TermCase {
    const char* name;
    double TSolverWeights::*weight;
    std::function<std::unique_ptr<School>()> build;
    double cost;
    std::int32_t hits;
    std::int32_t softViolations;
};

// Names the case in test listings (the default prints the object's bytes, which
// change from build to build).
void PrintTo(const TermCase& c, std::ostream* os) {
    *os << c.name;
}

// Picks the breakdown hit counter that belongs to the weight's term; any pointer not matched here
// falls through to the density counter.
std::int32_t HitsOf(const TCostBreakdown& b, double TSolverWeights::*weight) {
    if (weight == &TSolverWeights::EarlyPreference) return b.EarlyHits;
    if (weight == &TSolverWeights::ConsecutiveViolation) return b.ConsecutiveHits;
    if (weight == &TSolverWeights::TeacherUnavailable) return b.TeacherUnavailHits;
    if (weight == &TSolverWeights::TeacherGap) return b.TeacherGapHits;
    if (weight == &TSolverWeights::ClassMinHours) return b.ClassMinHoursHits;
    return b.SubjectDayDensityHits;
}

// The soft violation kind each term lists (early hours list none).
TViolationKind KindOf(double TSolverWeights::*weight) {
    if (weight == &TSolverWeights::ConsecutiveViolation) return vkConsecutivePolicy;
    if (weight == &TSolverWeights::TeacherUnavailable) return vkTeacherUnavailable;
    if (weight == &TSolverWeights::TeacherGap) return vkTeacherGap;
    if (weight == &TSolverWeights::ClassMinHours) return vkClassMinHoursSoft;
    if (weight == &TSolverWeights::SubjectDayDensity) return vkSubjectDayDensity;
    // Every pointer not matched above, EarlyPreference among them, lands here, and both early
    // cases expect none listed.
    return vkEarlyPreference;
}

const TWeekDays kWeek = DefaultWorkingDays();

// The prefs edits run before Finish, so the decomposition and the grid size see them; the atoms
// are then placed in slot order.
std::unique_ptr<School> Lessons(TWeekDays days, std::int32_t minHours, std::int32_t hours,
                                const std::vector<TSlotKey>& slots,
                                const std::function<void(TScheduleInput&)>& prefs = {}) {
    auto s = std::make_unique<School>(days, minHours, hours);
    if (prefs) prefs(s->input);
    s->Finish();
    s->PutInOrder(slots);
    return s;
}

// List position d is taken as the day, and that day's lessons fill hours 0 upward. For example,
// {2, 1} gives (day 0, hour 0), (day 0, hour 1), (day 1, hour 0).
std::vector<TSlotKey> DaysAtHourZero(const std::vector<std::int32_t>& lessonsPerDay) {
    std::vector<TSlotKey> slots;
    for (std::size_t d = 0; d < lessonsPerDay.size(); ++d)
        for (std::int32_t h = 0; h < lessonsPerDay[d]; ++h)
            slots.push_back(Slot(static_cast<TWeekDay>(d), h));
    return slots;
}

void Policy(TScheduleInput& in, TConsecutivePolicy p) {
    // Class 1 and subject 1 are the only class and subject a School has.
    in.SetConsecutivePolicy(1, 1, p);
}

class SoftCostTermTest : public ::testing::TestWithParam<TermCase> {};

// Runs the same schedule through four paths: the breakdown, the plain total, the listed violations
// and the run-table evaluator on a dense grid. The evaluator must agree with the expected cost to
// 1e-12.
TEST_P(SoftCostTermTest, TermAloneGivesTheExpectedCost) {
    const TermCase& c = GetParam();
    const std::unique_ptr<School> s = c.build();
    TCostCalculator calc(&s->input, s->decomp);
    calc.SetWeights(OnlyWeight(c.weight));

    const TCostBreakdown b = calc.ComputeBreakdown(*s->schedule);
    EXPECT_NEAR(b.Total, c.cost, 1e-12);
    // Exact equality: the plain total must come out bit for bit the same as the breakdown's.
    EXPECT_EQ(calc.ComputeTotal(*s->schedule), b.Total);
    EXPECT_EQ(HitsOf(b, c.weight), c.hits);
    std::int32_t listed = 0;
    // Each listed violation adds 1 if its kind is the term's kind and 0 otherwise.
    for (const TViolation& v : calc.CollectSoftViolations(*s->schedule))
        listed += v.Kind == KindOf(c.weight);
    EXPECT_EQ(listed, c.softViolations);

    const TRunTables tables(s->input, s->decomp);
    TDenseGrid grid(tables);
    grid.LoadFrom(*s->schedule);
    // The evaluator is handed calc.Weights(), the one-term weights set above, not the input's own
    // weights.
    EXPECT_NEAR(TCostEvaluator(tables, calc.Weights(), grid).Total(), c.cost, 1e-12);
}

// In the first two cases, one lesson against a minimum of 3 costs 4 and is listed. A day with no
// lesson at all costs 36 and counts a hit, but lists nothing.
INSTANTIATE_TEST_SUITE_P(
    Terms, SoftCostTermTest,
    ::testing::Values(
        TermCase{"ClassMinimumOneOfThree", &TSolverWeights::ClassMinHours,
                 [] { return Lessons(Days({wdMonday}), 3, 1, {Slot(wdMonday, 0)}); }, 4, 1, 1},
        TermCase{"ClassMinimumEmptyDay", &TSolverWeights::ClassMinHours,
                 [] { return Lessons(Days({wdMonday}), 3, 1, {}); }, 36, 1, 0},
        TermCase{"PreferConsecutiveTwoFreeHours", &TSolverWeights::ConsecutiveViolation,
                 [] {
                     // Lessons at hours 1 and 4 leave hours 2 and 3 free between them, which costs
                     // 20 in one listed hit.
                     return Lessons(Days({wdMonday}), 1, 2, {Slot(wdMonday, 1), Slot(wdMonday, 4)},
                                    [](TScheduleInput& in) { Policy(in, cpPreferConsecutive); });
                 },
                 20, 1, 1},
        TermCase{"PreferSpreadNeighbours", &TSolverWeights::ConsecutiveViolation,
                 [] {
                     // Three lessons in a row under a spread policy cost 20 as one listed hit.
                     return Lessons(Days({wdMonday}), 1, 3,
                                    {Slot(wdMonday, 1), Slot(wdMonday, 2), Slot(wdMonday, 3)},
                                    [](TScheduleInput& in) { Policy(in, cpPreferSpread); });
                 },
                 20, 1, 1},
        TermCase{"ForcePairedThreeSingles", &TSolverWeights::ConsecutiveViolation,
                 [] {
                     // Three single lessons on three days cost 100 in one hit that is not listed.
                     return Lessons(kWeek, 1, 3, DaysAtHourZero({1, 1, 1}),
                                    [](TScheduleInput& in) { Policy(in, cpForcePaired); });
                 },
                 100, 1, 0},
        TermCase{"ForcePairedPairAndOneSingle", &TSolverWeights::ConsecutiveViolation,
                 [] {
                     // A pair on day 0 and one single on day 1 cost nothing.
                     return Lessons(kWeek, 1, 3, DaysAtHourZero({2, 1}),
                                    [](TScheduleInput& in) { Policy(in, cpForcePaired); });
                 },
                 0, 0, 0},
        TermCase{"ForcePairedSplitPairAndExtra", &TSolverWeights::ConsecutiveViolation,
                 [] {
                     // Hours 2 and 3 form a pair and hour 0 stands apart. This gives two hits
                     // costing 50 each, only one of them listed.
                     return Lessons(kWeek, 1, 3,
                                    {Slot(wdMonday, 0), Slot(wdMonday, 2), Slot(wdMonday, 3)},
                                    [](TScheduleInput& in) { Policy(in, cpForcePaired); });
                 },
                 50 + 50, 2, 1},
        // 7 hours over 5 days: 1.4 a day; days with 1 add 0.16 each, days with 2 add
        // 0.36 each and count a hit.
        TermCase{"DensitySevenOverFive", &TSolverWeights::SubjectDayDensity,
                 [] {
                     // None of the two hits is listed.
                     return Lessons(kWeek, 1, 7, DaysAtHourZero({1, 2, 2, 1, 1}));
                 },
                 3 * 0.16 + 2 * 0.36, 2, 0},
        TermCase{"DensityFiveOverFive", &TSolverWeights::SubjectDayDensity,
                 [] {
                     // Five hours over five days aim at 1 a day. The first day's 2 and the last
                     // day's 0 each miss by 1 and add 1, and both are listed hits.
                     return Lessons(kWeek, 1, 5, DaysAtHourZero({2, 1, 1, 1, 0}));
                 },
                 2.0, 2, 2},
        TermCase{"TeacherGapTwo", &TSolverWeights::TeacherGap,
                 [] {
                     // Hours 1 and 2 stand empty between the teacher's two lessons, so the gap
                     // costs 2 in one listed hit.
                     return Lessons(Days({wdMonday}), 1, 2, {Slot(wdMonday, 0), Slot(wdMonday, 3)});
                 },
                 2, 1, 1},
        TermCase{"TeacherNoGap", &TSolverWeights::TeacherGap,
                 [] {
                     // Adjacent lessons leave no gap, so nothing is counted or listed.
                     return Lessons(Days({wdMonday}), 1, 2, {Slot(wdMonday, 0), Slot(wdMonday, 1)});
                 },
                 0, 0, 0},
        TermCase{"EarlyHourThree", &TSolverWeights::EarlyPreference,
                 [] {
                     // Hour 0 adds nothing and hour 3 adds 3 × 2.5 = 7.5, one hit that is not
                     // listed.
                     return Lessons(Days({wdMonday}), 1, 2, {Slot(wdMonday, 0), Slot(wdMonday, 3)},
                                    [](TScheduleInput& in) { in.SetEarlyPreference(1, 1, 2.5); });
                 },
                 3 * 2.5, 1, 0},
        TermCase{"EarlyCountsFromTheShiftStart", &TSolverWeights::EarlyPreference,
                 [] {
                     // The class is moved to shift 2, which follows the first shift's 4 hours.
                     // Hours 4 and 6 therefore count as 0 and 2 from the shift start, giving 2 ×
                     // 2.5 = 5.
                     return Lessons(Days({wdMonday}), 1, 2, {Slot(wdMonday, 4), Slot(wdMonday, 6)},
                                    [](TScheduleInput& in) {
                                        in.MutableOptions().ShiftCount = 2;
                                        in.MutableOptions().ShiftHours = {4, 4, 0};
                                        // FindClass fills a copy of the stored record, and the
                                        // changed copy is written back with UpdateClass.
                                        TClassInfo c;
                                        in.FindClass(1, c);
                                        c.Shift = 2;
                                        in.UpdateClass(1, c);
                                        in.SetEarlyPreference(1, 1, 2.5);
                                    });
                 },
                 2 * 2.5, 1, 0},
        TermCase{
            "TeacherUnavailableTwice", &TSolverWeights::TeacherUnavailable,
            [] {
                // The Monday hour-2 entry is given twice and counts twice: cost 2, two hits, two
                // listed. The hour-3 entry has no lesson under it.
                return Lessons(Days({wdMonday}), 1, 1, {Slot(wdMonday, 2)}, [](TScheduleInput& in) {
                    in.AddTeacherUnavailable(1, 0, wdMonday, 2);
                    in.AddTeacherUnavailable(1, 0, wdMonday, 2);
                    in.AddTeacherUnavailable(1, 0, wdMonday, 3);
                    in.AddTeacherUnavailable(1, 3, wdMonday, 2);  // outside the grid: never busy
                });
            },
            2, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Construction with a nil input must throw ECost; reaching the FAIL line means it did not throw.
TEST(SoftCostTest, NilInputIsRefused) {
    TAtomDecomposition decomp;
    try {
        TCostCalculator calc(nullptr, decomp);
        FAIL() << "no exception";
    } catch (const ECost& e) {
        EXPECT_STREQ(e.what(), "TCostCalculator: AInput nil ola bilməz.");
    }
}

TEST(SoftCostTest, WeightsAreTakenAtCreationAndZeroWeightsStillCountHits) {
    School s(kWeek, 3, 2);
    s.input.SetConsecutivePolicy(1, 1, cpPreferConsecutive);
    s.Finish();
    // Monday hours 0 and 2 break the consecutive preference and leave a teacher gap. Monday's 2
    // lessons and the four empty days each fall short of the minimum of 3, giving 5 hits.
    s.PutInOrder({Slot(wdMonday, 0), Slot(wdMonday, 2)});
    TCostCalculator calc(&s.input, s.decomp);
    // The weights are copied into the calculator when it is built, so zeroing the input's weights
    // now leaves its total above zero.
    s.input.MutableOptions().Weights = TSolverWeights{0, 0, 0, 0, 0, 0};
    EXPECT_GT(calc.ComputeTotal(*s.schedule), 0.0);

    // With every weight zero the total is 0, yet each term still counts its hits.
    calc.SetWeights(TSolverWeights{0, 0, 0, 0, 0, 0});
    const TCostBreakdown b = calc.ComputeBreakdown(*s.schedule);
    EXPECT_EQ(b.Total, 0.0);
    EXPECT_EQ(b.ConsecutiveHits, 1);
    EXPECT_EQ(b.TeacherGapHits, 1);
    EXPECT_EQ(b.ClassMinHoursHits, 5);
    EXPECT_EQ(b.SubjectDayDensityHits,
              1);  // Monday: 2 against 0.4; the empty days miss by 0.4 only
}

// Summary prints the stored fields as they are, Total included, with two decimals and CRLF line
// ends. The costs set here do sum to 1938.3.
TEST(SoftCostTest, SummaryLayout) {
    TCostBreakdown b;
    b.EarlyCost = 1.5;
    b.EarlyHits = 1;
    b.ConsecutiveCost = 100;
    b.ConsecutiveHits = 2;
    b.TeacherUnavailCost = 20;
    b.TeacherUnavailHits = 1;
    b.TeacherGapCost = 4;
    b.TeacherGapHits = 2;
    b.ClassMinHoursCost = 1800;
    b.ClassMinHoursHits = 1;
    b.SubjectDayDensityCost = 12.8;
    b.SubjectDayDensityHits = 0;
    b.Total = 1938.3;
    EXPECT_EQ(b.Summary(),
              "--- Soft cost detalları ---\r\n"
              "  5.1 Erkən saat:            1.50  (1 hit)\r\n"
              "  5.2 Ardıcıllıq:          100.00  (2 hit)\r\n"
              "  5.3 Müəllim qadağası:     20.00  (1 hit)\r\n"
              "  5.4 Müəllim fasiləsi:      4.00  (2 hit)\r\n"
              "  2.4b Min saat (soft):   1800.00  (1 hit)\r\n"
              "  Fənn paylanması:          12.80  (0 hit)\r\n"
              "  ---\r\n"
              "  Cəmi:                   1938.30\r\n");
}

// One school that breaks one preference of every listed kind: the five passes come
// in order, with the IDs each names and RoomID 0 throughout.
TEST(SoftViolationsTest, FivePassesInOrderWithTheirFields) {
    School s(Days({wdMonday, wdTuesday}), 3, 2);  // atoms 0, 1: Aliyev's mathematics
    s.input.AddSubject("Fizika");
    s.input.AddTeacher("Həsənov");
    // Teacher 2 teaches subject 2 to class 1 for 2 hours.
    s.input.AddLoad(2, 2, 1, 2);  // atoms 2, 3
    s.input.SetConsecutivePolicy(1, 1, cpPreferConsecutive);
    // Teacher 2 does not want week 0, Tuesday hour 1, which is where atom 3 lands below.
    s.input.AddTeacherUnavailable(2, 0, wdTuesday, 1);
    s.Finish();
    // Monday holds the two mathematics lessons with two free hours between them, and Tuesday holds
    // the two physics lessons. Each subject has 2 hours over 2 days, a target of 1 a day, so every
    // subject misses on every day.
    s.PutInOrder({Slot(wdMonday, 0), Slot(wdMonday, 3), Slot(wdTuesday, 0), Slot(wdTuesday, 1)});

    struct Expected {
        TViolationKind kind;
        std::int32_t atom, cls, teacher, subject;
        TSlotKey slot;
        const char* text;
    };
    // A -1 marks a field the violation does not name. Only the unavailability names an atom, and
    // only the policy and density entries name a subject.
    const Expected expected[] = {
        {vkTeacherUnavailable, 3, -1, 2, -1, Slot(wdTuesday, 1),
         "\"Həsənov\" istəmədiyi slotda dərsi var: [H1 Tue/2]"},
        {vkConsecutivePolicy, -1, 1, -1, 1, Slot(wdMonday, 0),
         "\"7a\"/\"Riyaziyyat\": Monday günündə 2 saat dərs ardıcıl deyil."},
        {vkTeacherGap, -1, -1, 1, -1, Slot(wdMonday, 0),
         "\"Aliyev\": Monday günündə 2 boş slot fasiləsi."},
        {vkClassMinHoursSoft, -1, 1, -1, -1, Slot(wdMonday, 0),
         "\"7a\": Monday günündə yalnız 2 saat (Min=3)."},
        {vkClassMinHoursSoft, -1, 1, -1, -1, Slot(wdTuesday, 0),
         "\"7a\": Tuesday günündə yalnız 2 saat (Min=3)."},
        {vkSubjectDayDensity, -1, 1, -1, 1, Slot(wdMonday, 0),
         "\"7a\" / Riyaziyyat: Monday günündə 2 saat (gözlənilən: 1..1, hədəf=1.00)."},
        {vkSubjectDayDensity, -1, 1, -1, 1, Slot(wdTuesday, 0),
         "\"7a\" / Riyaziyyat: Tuesday günündə 0 saat (gözlənilən: 1..1, hədəf=1.00)."},
        {vkSubjectDayDensity, -1, 1, -1, 2, Slot(wdMonday, 0),
         "\"7a\" / Fizika: Monday günündə 0 saat (gözlənilən: 1..1, hədəf=1.00)."},
        {vkSubjectDayDensity, -1, 1, -1, 2, Slot(wdTuesday, 0),
         "\"7a\" / Fizika: Tuesday günündə 2 saat (gözlənilən: 1..1, hədəf=1.00)."},
    };
    const std::vector<TViolation> v =
        TCostCalculator(&s.input, s.decomp).CollectSoftViolations(*s.schedule);
    // A mismatch in count stops the test before the loop indexes past either list.
    ASSERT_EQ(v.size(), std::size(expected));
    for (std::size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].Kind, expected[i].kind);
        EXPECT_EQ(v[i].AtomID, expected[i].atom);
        EXPECT_EQ(v[i].ClassID, expected[i].cls);
        EXPECT_EQ(v[i].TeacherID, expected[i].teacher);
        EXPECT_EQ(v[i].SubjectID, expected[i].subject);
        EXPECT_EQ(v[i].RoomID, 0);
        EXPECT_EQ(v[i].Slot, expected[i].slot);
        EXPECT_EQ(v[i].Description, expected[i].text);
    }

    // Written to the result JSON, every soft violation keeps its "roomID" 0.
    TScheduleResult result(s.schedule->Clone());
    result.SetSoftViolations(v);
    const auto json = nlohmann::ordered_json::parse(ResultToJson(result, s.input, s.decomp.Atoms));
    const auto& soft = json.at("softViolations");
    ASSERT_EQ(soft.size(), v.size());
    for (const auto& item : soft) EXPECT_EQ(item.at("roomID"), 0);
    EXPECT_EQ(soft[0].at("atomID"), 3);
    // A violation whose AtomID is -1 leaves atomID out of its JSON object.
    EXPECT_FALSE(soft[1].contains("atomID"));
}

// A shift window reaching past a 7-hour day: the terms read only the day's cells.
TEST(SoftCostTest, ShiftPastTheDayReadsOnlyTheDay) {
    School s(Days({wdSunday}), 1, 2);
    s.input.MutableOptions().HoursPerDay = 7;
    s.input.MutableOptions().ShiftCount = 2;
    // Shift 2 starts after the first shift's 5 hours and would run to hour 8, past the 7-hour day.
    // Lessons at hours 5 and 6 count as early hours 0 and 1 from the shift start.
    s.input.MutableOptions().ShiftHours = {5, 4, 0};
    TClassInfo c;
    s.input.FindClass(1, c);
    c.Shift = 2;
    s.input.UpdateClass(1, c);
    s.input.SetEarlyPreference(1, 1, 1.0);
    s.Finish();
    s.PutInOrder({Slot(wdSunday, 5), Slot(wdSunday, 6)});
    TCostCalculator calc(&s.input, s.decomp);
    const TCostBreakdown b = calc.ComputeBreakdown(*s.schedule);
    EXPECT_EQ(b.EarlyCost, 1.0);
    EXPECT_EQ(b.Total, 1.0);  // two lessons on the only day: the density is on target
}

}  // namespace
}  // namespace korvane
