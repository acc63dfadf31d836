/*
 * Checks the sample school that FillSampleSchool writes into a TScheduleInput: its subjects,
 * classes, rooms, teachers, loads and splits in adding order and ID, its hours and lesson atoms
 * per class, and an empty validation report. A fill over an input already holding records and
 * custom options must give the same JSON as a fresh fill. The written JSON is compared byte for
 * byte with a fixture file, which the fixture test rewrites when KORVANE_UPDATE_FIXTURES is set.
 * Reading that fixture back must keep loads, rooms and atom counts.
 */
#include "engine/UnitVyTableSampleSchool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableFormat.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableValidation.h"

namespace korvane {
namespace {

// The macro is joined to the literal at compile time; the update test writes to this same path.
const char* const kFixturePath = KORVANE_SOURCE_DIR "/tests/fixtures/sample_school.json";

// Subject names in adding order; entry i is compared with AllSubjects()[i].
const std::vector<std::string> kSubjectNames = {
    "Azərbaycan dili", "Azərbaycan tarixi", "Biologiya", "Coğrafiya", "Fizika", "Fiziki tərbiyə",
    "Həyat biligi", "Kimya", "Musiqi", "Məktəbəhazırlıq", "Riyaziyyat", "Talış dili", "Texnologiya",
    "Təbiət", "Təsviri incəsənət", "Xarici dil", "Çağırışaqədərki hazırlıq", "Ümumi tarix",
    "İkinci xarici dil", "İnformatika", "Ədəbiyyat"};

// Min and Max are checked against MinHoursPerDay and MaxHoursPerDay, Hours against the class's
// summed load hours, Atoms against the decomposer's count.
struct TClassExpectation {
    std::string Name;
    std::int32_t Min, Max, Hours, Atoms;
};

// Hours per cycle and lesson atoms per class (a split pair's groups share their atoms).
const std::vector<TClassExpectation> kClasses = {
    {"Məktəbəhazırlıq", 2, 3, 12, 12}, {"I", 4, 5, 21, 21},   {"II", 4, 5, 22, 22},   {"III", 4, 5, 24, 24},
    {"IV", 4, 5, 24, 24},              {"V", 4, 5, 26, 24},   {"VI", 4, 6, 28, 28},   {"VII", 5, 7, 34, 32},
    {"VIII", 5, 7, 34, 32},            {"IX", 5, 7, 30, 28},  {"X", 5, 7, 35, 33},    {"XI", 5, 7, 33, 33}};

// TargetHoursPerCycle of teachers M01 to M26, indexed by ID minus one.
const std::vector<std::int32_t> kTeacherTargets = {13, 13, 14, 14, 13, 15, 13, 24, 10, 26, 9, 18, 14,
                                                   14, 10, 15, 5,  16, 13, 12, 5,  12, 5,  5,  10, 5};

// A fresh input holding only the sample school, the reference the other tests compare against.
TScheduleInput SampleSchool() {
    TScheduleInput in;
    FillSampleSchool(in);
    return in;
}

// Binary mode keeps line endings as stored, so the fixture compare is exact; a file that cannot be
// opened yields an empty string and fails the compare.
std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Lesson atoms per class by the decomposition rule: one atom per hour of each
// (class, subject) pair, whose loads must be one per group with equal hours.
std::map<std::int32_t, std::int32_t> AtomsPerClass(const TScheduleInput& in) {
    // Decomposes once; a class with no atoms still gets a zero entry, so two maps compare class by
    // class.
    const TAtomDecomposition decomp = TAtomDecomposer(&in).Decompose();
    std::map<std::int32_t, std::int32_t> atoms;
    for (const auto& c : in.AllClasses()) atoms[c.ID] = static_cast<std::int32_t>(decomp.AtomsForClass(c.ID).size());
    return atoms;
}

// Class and room IDs are their position plus one, and class i owns room i.
TEST(SampleSchool, AddsTheRecordsInOrderUnderTheAddersIds) {
    const TScheduleInput in = SampleSchool();
    ASSERT_EQ(in.SubjectCount(), 21);
    for (std::int32_t i = 0; i < 21; ++i) EXPECT_EQ(in.AllSubjects()[i].Name, kSubjectNames[i]) << i;
    ASSERT_EQ(in.ClassCount(), 12);
    ASSERT_EQ(in.RoomCount(), 12);
    for (std::int32_t i = 0; i < 12; ++i) {
        const TClassInfo c = in.AllClasses()[i];
        EXPECT_EQ(c.ID, i + 1);
        EXPECT_EQ(c.Name, kClasses[i].Name);
        EXPECT_EQ(c.WorkingDays, DefaultWorkingDays());
        EXPECT_EQ(c.MinHoursPerDay, kClasses[i].Min);
        EXPECT_EQ(c.MaxHoursPerDay, kClasses[i].Max);
        EXPECT_EQ(c.OwnRoomID, i + 1);
        EXPECT_EQ(in.AllRooms()[i].Name, kClasses[i].Name + " otağı");
    }
    ASSERT_EQ(in.TeacherCount(), 26);
    for (std::int32_t i = 0; i < 26; ++i) {
        EXPECT_EQ(in.AllTeachers()[i].Name, Format("M%02d", i + 1));
        EXPECT_EQ(in.AllTeachers()[i].TargetHoursPerCycle, kTeacherTargets[i]) << i;
    }
    ASSERT_EQ(in.LoadCount(), 148);
    // The first, twelfth and last loads pin the adding order of all 148.
    EXPECT_EQ(in.AllLoads().front(), (TLoad{1, 1, 2, 7}));    // M01: Azərbaycan dili, I, 7
    EXPECT_EQ(in.AllLoads()[11], (TLoad{5, 10, 1, 12}));     // M05: Məktəbəhazırlıq, Məktəbəhazırlıq, 12
    EXPECT_EQ(in.AllLoads().back(), (TLoad{26, 21, 12, 2}));  // M26: Ədəbiyyat, XI, 2
    ASSERT_EQ(in.AllSplits().size(), 5u);
    // Subject 6 is split in two in classes 6, 8, 9, 10 and 11, which are V, VII, VIII, IX and X,
    // the rows of kClasses whose Hours exceed Atoms by two.
    for (const std::int32_t classID : {6, 8, 9, 10, 11}) EXPECT_EQ(in.GetSplit(6, classID), 2) << classID;
}

TEST(SampleSchool, HasItsHoursAndLessonAtomsPerClass) {
    const TScheduleInput in = SampleSchool();
    std::map<std::int32_t, std::int32_t> hours;
    std::int32_t total = 0;
    for (const auto& l : in.AllLoads()) {
        hours[l.ClassID] += l.HoursPerCycle;
        total += l.HoursPerCycle;
    }
    // 323 hours against 313 atoms: five split classes each share two hours, 5 x 2 = 10.
    EXPECT_EQ(total, 323);
    const auto atoms = AtomsPerClass(in);
    std::int32_t atomTotal = 0;
    for (std::int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(hours[i + 1], kClasses[i].Hours) << kClasses[i].Name;
        EXPECT_EQ(atoms.at(i + 1), kClasses[i].Atoms) << kClasses[i].Name;
        atomTotal += atoms.at(i + 1);
    }
    EXPECT_EQ(atomTotal, 313);
}

TEST(SampleSchool, ValidatesWithoutErrorOrWarning) {
    const TScheduleInput in = SampleSchool();
    // The summary is matched exactly, trailing CRLF included.
    EXPECT_EQ(in.Validate().Summary(), "Validasiya: 0 səhv, 0 xəbərdarlıq.\r\n");
}

TEST(SampleSchool, ReplacesTheInputAndSetsOnlyTheCycleOptions) {
    TScheduleInput in;
    TSolverOptions custom;
    custom.RandomSeed = 99;
    custom.ShiftCount = 2;
    in.SetOptions(custom);
    in.AddTeacher("Köhnə");
    in.AddLoad(1, 1, 1, 3);
    FillSampleSchool(in);
    // Filling twice over an old teacher, load and options shows the fill replaces rather than
    // appends.
    FillSampleSchool(in);
    EXPECT_EQ(ToJson(in), ToJson(SampleSchool()));
    // In memory ShiftHours stays 8,0,0 with a 7-hour day; after reading the JSON back the last
    // test expects 7,0,0.
    EXPECT_EQ(in.Options().ShiftHours, (std::array<std::int32_t, 3>{8, 0, 0}));
    TScheduleInput reference;
    TSolverOptions expected = TSolverOptions::Default();
    expected.HoursPerDay = 7;
    expected.TimeLimitMs = 30000;
    reference.SetOptions(expected);
    // Options compare as parsed JSON, so key order and spacing do not matter; the reference
    // differs from the defaults only in HoursPerDay and TimeLimitMs, so the custom seed and shift
    // count must be gone.
    EXPECT_EQ(TJson::parse(ToJson(in))["options"], TJson::parse(ToJson(reference))["options"]);
    EXPECT_EQ(in.Options().Weights.SubjectDayDensity, 80.0);
}

// Regenerate with KORVANE_UPDATE_FIXTURES=1 after a deliberate change.
TEST(SampleSchool, FixtureIsTheWrittenSampleSchool) {
    const std::string text = ToJson(SampleSchool());
    // Rewriting before the compare makes this run pass and sets what later runs expect.
    if (std::getenv("KORVANE_UPDATE_FIXTURES") != nullptr) std::ofstream(kFixturePath, std::ios::binary) << text;
    EXPECT_EQ(ReadFile(kFixturePath), text);
}

TEST(SampleSchool, ReadsBackWithTheShiftHoursOfItsDay) {
    const TScheduleInput original = SampleSchool();
    // Parses the file on disk, so this also checks the stored fixture.
    const auto back = InputFromJsonText(ReadFile(kFixturePath));
    EXPECT_EQ(back->Options().HoursPerDay, 7);
    EXPECT_EQ(back->Options().ShiftHours, (std::array<std::int32_t, 3>{7, 0, 0}));
    EXPECT_EQ(back->AllLoads(), original.AllLoads());
    EXPECT_EQ(back->RoomCount(), 12);
    EXPECT_EQ(AtomsPerClass(*back), AtomsPerClass(original));
}

}  // namespace
}  // namespace korvane
