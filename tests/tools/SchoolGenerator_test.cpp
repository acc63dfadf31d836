/*
 * Runs GenerateSchool over four option shapes and checks each result. It must validate with no
 * errors or warnings and decompose into at least 20 atoms per class. Each teacher must get at most
 * 25 hours per week of the cycle, with at most two teachers under 15. The output must be fixed by
 * the seed alone, equal for a repeat and different for the next seed.
 */
#include "tools/korvane-solve/SchoolGenerator.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableValidation.h"

namespace korvane {

// Names the shape in test listings (the default prints the object's bytes). In
// the options' own namespace, where the printer looks for it.
void PrintTo(const TSchoolGeneratorOptions& o, std::ostream* os) {
    *os << "classes" << o.Classes << "_weeks" << o.Weeks << "_hours" << o.Hours
        << (o.Splits ? "_splits" : "") << (o.Shifts ? "_shifts" : "") << "_seed" << o.Seed;
}

namespace {

class GeneratedSchool : public testing::TestWithParam<TSchoolGeneratorOptions> {};

TEST_P(GeneratedSchool, ValidatesCleanlyAndDecomposes) {
    TScheduleInput input;
    GenerateSchool(GetParam(), input);
    const TValidationResult v = input.Validate();
    EXPECT_EQ(v.ErrorCount(), 0) << v.Summary();
    EXPECT_EQ(v.WarningCount(), 0) << v.Summary();
    const TAtomDecomposition decomp = TAtomDecomposer(&input).Decompose();
    // With 9 classes, for instance, this needs at least 180 atoms.
    EXPECT_GE(decomp.AtomCount(), GetParam().Classes * 20);
    EXPECT_EQ(input.ClassCount(), GetParam().Classes);
}

TEST_P(GeneratedSchool, GivesTeachersFifteenToTwentyFiveHoursAWeek) {
    TScheduleInput input;
    GenerateSchool(GetParam(), input);
    std::map<std::int32_t, std::int32_t> hours;
    // Hours are summed per teacher over all loads of the whole cycle, so the limits below scale by
    // Weeks: with 2 weeks, at most 50 hours.
    for (const TLoad& l : input.AllLoads()) hours[l.TeacherID] += l.HoursPerCycle;
    const std::int32_t weeks = GetParam().Weeks;
    std::int32_t shortOfMinimum = 0;
    for (const auto& [teacher, h] : hours) {
        EXPECT_LE(h, 25 * weeks) << teacher;
        // The comparison adds 1 for each teacher under the minimum.
        shortOfMinimum += h < 15 * weeks;
    }
    EXPECT_LE(shortOfMinimum, 2) << hours.size() << " teachers";
}

TEST_P(GeneratedSchool, IsTheSameForOneSeedAndDiffersForAnother) {
    TScheduleInput a, b, c;
    TSchoolGeneratorOptions other = GetParam();
    other.Seed += 1;
    GenerateSchool(GetParam(), a);
    GenerateSchool(GetParam(), b);
    GenerateSchool(other, c);
    // The JSON text is compared, so any field that varies between runs with one seed would fail
    // this.
    EXPECT_EQ(ToJson(a), ToJson(b));
    EXPECT_NE(ToJson(a), ToJson(c));
}

TSchoolGeneratorOptions Options(std::int32_t classes, std::int32_t weeks, bool splits, bool shifts) {
    TSchoolGeneratorOptions o;
    o.Classes = classes;
    // A fixed seed of 7 keeps the generated schools, and so the results, the same from run to run.
    o.Seed = 7;
    o.Weeks = weeks;
    o.Splits = splits;
    o.Shifts = shifts;
    return o;
}

INSTANTIATE_TEST_SUITE_P(Shapes, GeneratedSchool,
                         testing::Values(Options(4, 1, false, false), Options(9, 1, true, false),
                                         Options(8, 2, true, true), Options(30, 1, true, false)));

}  // namespace
}  // namespace korvane
