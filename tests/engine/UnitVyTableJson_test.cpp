/*
 * Tests the JSON reading and writing of the scheduler's input and result, the lenient JsonGet*
 * getters and the enum text helpers. Input tests build a TScheduleInput through its Add/Set
 * methods, write it with ToJson, read it back with InputFromJsonText and compare it table by table
 * with ExpectSameInput. Reading tests feed hand-written JSON and check defaults, range handling,
 * case-insensitive texts and how class rooms are rebuilt. Failure tests compare the exact message
 * of each thrown error. Result tests place atoms in a TSchedule, write them with an input whose
 * form and hours define the grid, and check which lessons survive the write and the read.
 */
#include "engine/UnitVyTableJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/UnitVyTableValidation.h"
#include "tests/engine/SchoolFixtures.h"

namespace korvane {
namespace {

// ------------------------------------------------------------------ helpers

using testing::MessageOf;

// Collects member names in the order items() yields them. The expected orders below, such as
// classID, subjectID, groupCount, are not alphabetical, so these checks rely on TJson keeping
// members in insertion order.
std::vector<std::string> KeysOf(const TJson& obj) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : obj.items()) keys.push_back(key);
    return keys;
}

using testing::Days;

// Compares each option field the JSON carries. Weights.SubjectDayDensity is left out because the
// writer does not emit it: the round-trip test shows it coming back as 80.0.
void ExpectSameOptions(const TSolverOptions& a, const TSolverOptions& b) {
    EXPECT_EQ(a.Form, b.Form);
    EXPECT_EQ(a.HoursPerDay, b.HoursPerDay);
    EXPECT_EQ(a.TimeLimitMs, b.TimeLimitMs);
    EXPECT_EQ(a.MaxBacktrackSteps, b.MaxBacktrackSteps);
    EXPECT_EQ(a.AnnealingIterations, b.AnnealingIterations);
    EXPECT_EQ(a.InitialTemperature, b.InitialTemperature);
    EXPECT_EQ(a.CoolingFactor, b.CoolingFactor);
    EXPECT_EQ(a.MinTemperature, b.MinTemperature);
    EXPECT_EQ(a.RandomSeed, b.RandomSeed);
    EXPECT_EQ(a.Weights.EarlyPreference, b.Weights.EarlyPreference);
    EXPECT_EQ(a.Weights.ConsecutiveViolation, b.Weights.ConsecutiveViolation);
    EXPECT_EQ(a.Weights.TeacherUnavailable, b.Weights.TeacherUnavailable);
    EXPECT_EQ(a.Weights.TeacherGap, b.Weights.TeacherGap);
    EXPECT_EQ(a.Weights.ClassMinHours, b.Weights.ClassMinHours);
    EXPECT_EQ(a.ShiftCount, b.ShiftCount);
    EXPECT_EQ(a.ShiftHours, b.ShiftHours);
}

// Every table field by field; the options without SubjectDayDensity.
void ExpectSameInput(const TScheduleInput& a, const TScheduleInput& b) {
    ExpectSameOptions(a.Options(), b.Options());
    // Each count is asserted before its loop so that a shorter list stops the test instead of
    // being indexed past its end. The loops compare by position, so the reader must also keep the
    // order in which records were written.
    ASSERT_EQ(a.ClassCount(), b.ClassCount());
    for (std::size_t i = 0; i < a.AllClasses().size(); ++i) {
        // Copies are compared field by field, including OwnRoomID, so a rebuilt class room must
        // keep the ID it had when written.
        const TClassInfo x = a.AllClasses()[i], y = b.AllClasses()[i];
        EXPECT_EQ(x.ID, y.ID);
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.WorkingDays, y.WorkingDays);
        EXPECT_EQ(x.MinHoursPerDay, y.MinHoursPerDay);
        EXPECT_EQ(x.MaxHoursPerDay, y.MaxHoursPerDay);
        EXPECT_EQ(x.OwnRoomID, y.OwnRoomID);
        EXPECT_EQ(x.Shift, y.Shift);
    }
    ASSERT_EQ(a.SubjectCount(), b.SubjectCount());
    for (std::size_t i = 0; i < a.AllSubjects().size(); ++i) {
        EXPECT_EQ(a.AllSubjects()[i].ID, b.AllSubjects()[i].ID);
        EXPECT_EQ(a.AllSubjects()[i].Name, b.AllSubjects()[i].Name);
    }
    ASSERT_EQ(a.TeacherCount(), b.TeacherCount());
    for (std::size_t i = 0; i < a.AllTeachers().size(); ++i) {
        EXPECT_EQ(a.AllTeachers()[i].ID, b.AllTeachers()[i].ID);
        EXPECT_EQ(a.AllTeachers()[i].Name, b.AllTeachers()[i].Name);
        EXPECT_EQ(a.AllTeachers()[i].TargetHoursPerCycle, b.AllTeachers()[i].TargetHoursPerCycle);
    }
    ASSERT_EQ(a.RoomCount(), b.RoomCount());
    for (std::size_t i = 0; i < a.AllRooms().size(); ++i) {
        const TRoomInfo x = a.AllRooms()[i], y = b.AllRooms()[i];
        EXPECT_EQ(x.ID, y.ID);
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.IsClassRoom, y.IsClassRoom);
        EXPECT_EQ(x.OwnerClassID, y.OwnerClassID);
    }
    // Loads and room requirements are compared as whole containers with their own ==; the other
    // relation lists are compared member by member.
    EXPECT_EQ(a.AllLoads(), b.AllLoads());
    ASSERT_EQ(a.AllSplits().size(), b.AllSplits().size());
    for (std::size_t i = 0; i < a.AllSplits().size(); ++i) {
        EXPECT_EQ(a.AllSplits()[i].ClassID, b.AllSplits()[i].ClassID);
        EXPECT_EQ(a.AllSplits()[i].SubjectID, b.AllSplits()[i].SubjectID);
        EXPECT_EQ(a.AllSplits()[i].GroupCount, b.AllSplits()[i].GroupCount);
    }
    EXPECT_EQ(a.RoomRequirements(), b.RoomRequirements());
    ASSERT_EQ(a.AllEarlyPreferences().size(), b.AllEarlyPreferences().size());
    for (std::size_t i = 0; i < a.AllEarlyPreferences().size(); ++i) {
        EXPECT_EQ(a.AllEarlyPreferences()[i].ClassID, b.AllEarlyPreferences()[i].ClassID);
        EXPECT_EQ(a.AllEarlyPreferences()[i].SubjectID, b.AllEarlyPreferences()[i].SubjectID);
        EXPECT_EQ(a.AllEarlyPreferences()[i].Weight, b.AllEarlyPreferences()[i].Weight);
    }
    ASSERT_EQ(a.AllConsecutivePreferences().size(), b.AllConsecutivePreferences().size());
    for (std::size_t i = 0; i < a.AllConsecutivePreferences().size(); ++i) {
        EXPECT_EQ(a.AllConsecutivePreferences()[i].ClassID, b.AllConsecutivePreferences()[i].ClassID);
        EXPECT_EQ(a.AllConsecutivePreferences()[i].SubjectID, b.AllConsecutivePreferences()[i].SubjectID);
        EXPECT_EQ(a.AllConsecutivePreferences()[i].Policy, b.AllConsecutivePreferences()[i].Policy);
    }
    ASSERT_EQ(a.AllAllowedGaps().size(), b.AllAllowedGaps().size());
    for (std::size_t i = 0; i < a.AllAllowedGaps().size(); ++i) {
        const TAllowedGap x = a.AllAllowedGaps()[i], y = b.AllAllowedGaps()[i];
        // The four fields are joined in one check, with the index streamed into the failure output
        // so that a mismatch names the record.
        EXPECT_TRUE(x.ClassID == y.ClassID && x.Week == y.Week && x.Day == y.Day && x.Hour == y.Hour) << i;
    }
    ASSERT_EQ(a.AllTeacherUnavailabilities().size(), b.AllTeacherUnavailabilities().size());
    for (std::size_t i = 0; i < a.AllTeacherUnavailabilities().size(); ++i) {
        const TTeacherUnavailability x = a.AllTeacherUnavailabilities()[i], y = b.AllTeacherUnavailabilities()[i];
        EXPECT_TRUE(x.TeacherID == y.TeacherID && x.Week == y.Week && x.Day == y.Day && x.Hour == y.Hour) << i;
    }
}

// An input that sets every option and fills every table, with IDs that are
// neither consecutive nor in adding order.
TScheduleInput RichInput() {
    TScheduleInput in;
    TSolverOptions o;
    o.Form = ftThreeWeek;
    o.HoursPerDay = 9;
    // 4000000000 is above the signed 32-bit range and 9876543210 is above the unsigned one, so the
    // round trip checks that the writer keeps the full unsigned and 64-bit ranges.
    o.TimeLimitMs = 4000000000u;
    o.MaxBacktrackSteps = 9876543210LL;
    o.AnnealingIterations = 77;
    o.InitialTemperature = 3.25;
    o.CoolingFactor = 0.95;
    o.MinTemperature = 0.125;
    // A negative seed checks that signed values are written as signed.
    o.RandomSeed = -42;
    // Every weight is set away from its default, so a weight the reader dropped would show up as a
    // default value in the comparison.
    o.Weights = TSolverWeights{1.5, 2.5, 3.5, 4.5, 5.5, 11.0};
    o.ShiftCount = 2;
    // With two shifts the reader derives HoursPerDay from the shift hours (see the shift tests
    // below): 5 + 4 + 0 = 9, which matches HoursPerDay 9, so the round trip stays equal.
    o.ShiftHours = {5, 4, 0};
    in.SetOptions(o);
    // Subjects get explicit, non-ascending IDs (10, then 3). The one added by name alone takes 11,
    // one past the highest so far, and the round trip later expects NextSubjectID 12.
    in.AddSubject(TSubjectInfo{10, "Riyaziyyat"});
    in.AddSubject(TSubjectInfo{3, "Fizika"});
    in.AddSubject("Kimya");  // 11
    in.AddTeacher(TTeacherInfo{7, "Aysel", 18});
    in.AddTeacher(TTeacherInfo{2, "Orxan", 0});
    // Room 30 is a class room for class 8, added before that class exists. Rooms 20 and 5 are
    // shared rooms used below by requirements and by class IX.
    in.AddRoom(TRoomInfo{20, "Laboratoriya", false, -1});
    in.AddRoom(TRoomInfo{5, "Zal", false, -1});
    in.AddRoom(TRoomInfo{30, "Xüsusi otaq", true, 8});
    // Members in order: ID, name, working days, min and max hours per day, own room, shift. Class
    // 8 takes the named room 30.
    in.AddClass(TClassInfo{8, "VIII", Days({wdMonday, wdSaturday}), 2, 6, 30, 1});
    in.AddClass(TClassInfo{4, "IV", DefaultWorkingDays(), 1, 5, -1, 0});  // gets room 31
    // Empty working days and a shared room as the class's own room are edge cases the round trip
    // must keep as they are.
    in.AddClass(TClassInfo{9, "IX", TWeekDays{}, 0, 7, 5, 2});             // a shared room as its own
    // Arguments follow the JSON member order of a load (teacher, subject, class, hours). Two
    // teachers share subject 10 in class 8.
    in.AddLoad(7, 10, 8, 4);
    in.AddLoad(2, 3, 4, 2);
    in.AddLoad(7, 3, 8, 1);
    in.AddLoad(2, 10, 8, 4);
    // SetSplit takes the subject first (10 is a subject and 8 a class), unlike the requirement and
    // preference setters below, which take the class first.
    in.SetSplit(10, 8, 2);
    in.SetSplit(3, 4, 3);
    // The requirement for class 8 is set before the one for class 4. The writer's output starts
    // with class 4, which shows that it does not follow the order of these calls.
    in.SetRoomRequirement(8, 3, 20);
    in.SetRoomRequirement(4, 10, 5);
    in.SetEarlyPreference(8, 10, 2.75);
    in.SetEarlyPreference(4, 3, 0.5);
    in.SetConsecutivePolicy(8, 10, cpForcePaired);
    in.SetConsecutivePolicy(4, 3, cpPreferSpread);
    // An explicit cpNoPreference record must also survive, since ExpectSameInput compares the list
    // sizes.
    in.SetConsecutivePolicy(9, 11, cpNoPreference);
    // Week 2 and hour 8 are the last week of a three-week cycle and the last hour of nine, the
    // edges of the ranges.
    in.AddAllowedGap(8, 2, wdSunday, 8);
    in.AddAllowedGap(4, 0, wdTuesday, 1);
    in.AddTeacherUnavailable(7, 1, wdFriday, 3);
    in.AddTeacherUnavailable(2, 0, wdMonday, 0);
    return in;
}

// Reads with the default text encoding. The Windows-1252 tests call InputFromJsonText directly
// with an explicit encoding.
std::unique_ptr<TScheduleInput> Read(const std::string& text) { return InputFromJsonText(text); }

// --------------------------------------------------------- input writing

TEST(EngineJsonInput, WritesTheFixedLayoutWithTwoBlankIndentation) {
    TScheduleInput in;
    in.AddSubject("Riyaziyyat");
    // The class is added without an ID or room. The expected text shows it as ID 1 with an
    // automatic class room, also ID 1, named after the class.
    in.AddClass("5a", Days({wdMonday, wdWednesday}), 1, 6);
    // Teacher ID -1 asks for the next free ID, which the expected output shows as 1.
    in.AddTeacher(TTeacherInfo{-1, "Aysel", 4});
    in.AddLoad(1, 1, 1, 4);
    in.AddAllowedGap(1, 0, wdTuesday, 2);
    // Pins the whole layout: two-space indentation, a fixed member order, doubles always written
    // with a fraction such as 12.0, empty tables written as [], weekdays written as names, and
    // default values for every option not set.
    const char* expected = R"({
  "version": 1,
  "options": {
    "form": "SingleWeek",
    "hoursPerDay": 8,
    "timeLimitMs": 180000,
    "maxBacktrackSteps": 10000000,
    "annealingIterations": 2000000,
    "initialTemperature": 12.0,
    "coolingFactor": 0.998,
    "minTemperature": 0.01,
    "randomSeed": 0,
    "weights": {
      "earlyPreference": 1.0,
      "consecutiveViolation": 5.0,
      "teacherUnavailable": 20.0,
      "teacherGap": 2.0,
      "classMinHours": 50.0
    },
    "shiftCount": 1,
    "shiftHours": [
      8,
      0,
      0
    ]
  },
  "classes": [
    {
      "id": 1,
      "name": "5a",
      "workingDays": [
        "Monday",
        "Wednesday"
      ],
      "minHoursPerDay": 1,
      "maxHoursPerDay": 6,
      "ownRoomID": 1,
      "shift": 0
    }
  ],
  "subjects": [
    {
      "id": 1,
      "name": "Riyaziyyat"
    }
  ],
  "teachers": [
    {
      "id": 1,
      "name": "Aysel",
      "target": 4
    }
  ],
  "rooms": [
    {
      "id": 1,
      "name": "5a otağı",
      "isClassRoom": true,
      "ownerClassID": 1
    }
  ],
  "loads": [
    {
      "teacherID": 1,
      "subjectID": 1,
      "classID": 1,
      "hours": 4
    }
  ],
  "splits": [],
  "roomReqs": [],
  "earlyPrefs": [],
  "consecutivePrefs": [],
  "allowedGaps": [
    {
      "classID": 1,
      "week": 0,
      "day": "Tuesday",
      "hour": 2
    }
  ],
  "teacherUnavailable": []
})";
    EXPECT_EQ(ToJson(in), expected);
}

TEST(EngineJsonInput, WritesRelationRecordsWithTheirMembersInOrder) {
    // Parses the writer's own output so that member order and value types can be inspected.
    const TJson j = TJson::parse(ToJson(RichInput()));
    EXPECT_EQ(KeysOf(j["splits"][0]), (std::vector<std::string>{"classID", "subjectID", "groupCount"}));
    EXPECT_EQ(KeysOf(j["roomReqs"][0]), (std::vector<std::string>{"classID", "subjectID", "roomID"}));
    EXPECT_EQ(KeysOf(j["earlyPrefs"][0]), (std::vector<std::string>{"classID", "subjectID", "weight"}));
    EXPECT_EQ(KeysOf(j["consecutivePrefs"][0]), (std::vector<std::string>{"classID", "subjectID", "policy"}));
    EXPECT_EQ(KeysOf(j["teacherUnavailable"][0]), (std::vector<std::string>{"teacherID", "week", "day", "hour"}));
    // Requirements walk the classes and, within each, the subjects in ID order.
    EXPECT_EQ(j["roomReqs"][0]["classID"], 4);
    EXPECT_EQ(j["roomReqs"][1]["classID"], 8);
    EXPECT_EQ(j["consecutivePrefs"][0]["policy"], "PreferSpread");
    // The weight must be emitted as a floating-point number, not as an integer.
    EXPECT_TRUE(j["earlyPrefs"][1]["weight"].is_number_float());
    EXPECT_FALSE(j["options"]["weights"].contains("subjectDayDensity"));
}

TEST(EngineJsonInput, NullInputFails) {
    // Both pointer overloads throw on null; each check pins the exact message text.
    EXPECT_EQ(MessageOf([] { ToJson(static_cast<const TScheduleInput*>(nullptr)); }),
              "ToJson: Input nil ola bilməz.");
    EXPECT_EQ(MessageOf([] { FromJson(static_cast<const TJson*>(nullptr)); }),
              "FromJson: obyekt boşdur.");
}

TEST(EngineJsonInput, InvalidUtf8IsWrittenWithReplacementCharacters) {
    TScheduleInput in;
    // 0xFF can never occur in UTF-8. Writing must not throw, and the byte comes back as U+FFFD,
    // the three bytes EF BF BD.
    in.AddSubject(std::string("Fizika\xff"));
    std::string text;
    ASSERT_NO_THROW(text = ToJson(in));
    EXPECT_EQ(Read(text)->AllSubjects()[0].Name, "Fizika\xEF\xBF\xBD");
}

// --------------------------------------------------------- round trip

TEST(EngineJsonInput, RoundTripKeepsEveryRecordIdAndOptionButSubjectDayDensity) {
    const TScheduleInput original = RichInput();
    const auto back = Read(ToJson(original));
    ExpectSameInput(original, *back);
    // SubjectDayDensity is not in the text, so it reads as 80.0 whatever the original held.
    EXPECT_EQ(back->Options().Weights.SubjectDayDensity, 80.0);
    // The class rooms come back under their IDs and names, the automatic one too.
    TRoomInfo room;
    // Room 31 was made automatically for class 4, one past the highest room, 30. It must come back
    // under that ID with the name built from the class name.
    ASSERT_TRUE(back->FindRoom(31, room));
    EXPECT_EQ(room.Name, "IV otağı");
    EXPECT_EQ(room.OwnerClassID, 4);
    ASSERT_TRUE(back->FindRoom(30, room));
    EXPECT_EQ(room.Name, "Xüsusi otaq");
    EXPECT_TRUE(room.IsClassRoom);
    // Each next ID is one past the highest read: classes 9→10, subjects 11→12, teachers 7→8, rooms
    // 31→32.
    EXPECT_EQ(back->NextClassID(), 10);
    EXPECT_EQ(back->NextSubjectID(), 12);
    EXPECT_EQ(back->NextTeacherID(), 8);
    EXPECT_EQ(back->NextRoomID(), 32);
    // Writing the read-back input must reproduce the original text exactly.
    EXPECT_EQ(ToJson(*back), ToJson(original));
}

// ------------------------------------------------------------- reading

TEST(EngineJsonInput, FormTextsMatchWithoutRegardToCase) {
    // Form texts match without regard to case, and the short texts "altust" and "SINGLE" also
    // match. Unknown texts, including "biweekly" and the empty one, fall back to ftSingleWeek.
    const std::vector<std::pair<std::string, TFormType>> cases = {
        {"altust", ftAltUstWeek},   {"ALTUSTWEEK", ftAltUstWeek}, {"AltUstWeek", ftAltUstWeek},
        {"threeweek", ftThreeWeek}, {"FourWeek", ftFourWeek},     {"SINGLE", ftSingleWeek},
        {"biweekly", ftSingleWeek}, {"", ftSingleWeek}};
    for (const auto& [text, form] : cases)
        EXPECT_EQ(Read(R"({"options": {"form": ")" + text + R"("}})")->Options().Form, form) << text;
}

TEST(EngineJsonInput, NumbersGivenAsTextAreRead) {
    // Numbers given as strings are parsed. "x" does not parse, so InitialTemperature keeps 12.0,
    // the default seen in the layout test.
    const auto in = Read(R"({"options": {"hoursPerDay": "6", "coolingFactor": "0.5",
                                          "maxBacktrackSteps": "9876543210", "initialTemperature": "x"}})");
    EXPECT_EQ(in->Options().HoursPerDay, 6);
    // With the single default shift, ShiftHours takes the whole HoursPerDay: {6, 0, 0}.
    EXPECT_EQ(in->Options().ShiftHours, (std::array<std::int32_t, 3>{6, 0, 0}));
    EXPECT_EQ(in->Options().CoolingFactor, 0.5);
    // 9876543210 needs more than 32 bits, so the text must be parsed as a 64-bit number.
    EXPECT_EQ(in->Options().MaxBacktrackSteps, 9876543210LL);
    EXPECT_EQ(in->Options().InitialTemperature, 12.0);
}

TEST(EngineJsonInput, ShiftCountIsCutToThreeAndOnlyThenTakesTheShiftHours) {
    // ShiftCount 5 is cut to 3, so only the first three of the four shift hours count, and
    // HoursPerDay becomes their sum: 4 + 4 + 4 = 12.
    const auto five = Read(R"({"options": {"shiftCount": 5, "shiftHours": [4, 4, 4, 4]}})");
    EXPECT_EQ(five->Options().ShiftCount, 3);
    EXPECT_EQ(five->Options().HoursPerDay, 12);
    // Two shifts without a shiftHours array: the shift hours fall back to {8, 0, 0} and
    // HoursPerDay follows their sum, 8, replacing the given 6.
    const auto noHours = Read(R"({"options": {"shiftCount": 2, "hoursPerDay": 6}})");
    EXPECT_EQ(noHours->Options().ShiftHours, (std::array<std::int32_t, 3>{8, 0, 0}));
    EXPECT_EQ(noHours->Options().HoursPerDay, 8);
    // A short array fills from the front. "3" reads as 3, "x" fails and leaves 0, and the third
    // slot stays 0.
    const auto shortArray = Read(R"({"options": {"shiftCount": 2, "shiftHours": ["3", "x"]}})");
    EXPECT_EQ(shortArray->Options().ShiftHours, (std::array<std::int32_t, 3>{3, 0, 0}));
    // ShiftCount 0 is raised to 1. With one shift the given array is ignored, and ShiftHours
    // becomes {HoursPerDay, 0, 0} = {6, 0, 0}.
    const auto none = Read(R"({"options": {"shiftCount": 0, "shiftHours": [4, 4], "hoursPerDay": 6}})");
    EXPECT_EQ(none->Options().ShiftCount, 1);
    EXPECT_EQ(none->Options().ShiftHours, (std::array<std::int32_t, 3>{6, 0, 0}));
}

TEST(EngineJsonInput, MissingMembersReadAsTheirDefaults) {
    // Every record is present but nearly empty, and version 0 is accepted.
    const auto in = Read(R"({"version": 0, "classes": [{"name": "A"}], "loads": [{}], "splits": [{}],
                             "earlyPrefs": [{}], "allowedGaps": [{"classID": 1}], "teacherUnavailable": [{}]})");
    const TClassInfo c = in->AllClasses().at(0);
    // A class read without an id takes the first free ID, 1.
    EXPECT_EQ(c.ID, 1);
    // A missing workingDays member reads as an empty set, not as the default working days.
    EXPECT_TRUE(c.WorkingDays.Empty());
    EXPECT_EQ(c.MinHoursPerDay, 0);
    EXPECT_EQ(c.MaxHoursPerDay, 7);
    // Missing IDs in a load read as -1 and the hours as 1.
    EXPECT_EQ(in->AllLoads().at(0), (TLoad{-1, -1, -1, 1}));
    // An empty split record is stored under IDs -1 with two groups.
    EXPECT_EQ(in->GetSplit(-1, -1), 2);
    EXPECT_EQ(in->AllEarlyPreferences().at(0).Weight, 1.0);
    // A missing day reads as Monday, while an empty day text fails (see the failure cases).
    EXPECT_EQ(in->AllAllowedGaps().at(0).Day, wdMonday);
    EXPECT_EQ(in->AllTeacherUnavailabilities().at(0).TeacherID, -1);
    // Without an options object every option equals TSolverOptions::Default().
    ExpectSameOptions(in->Options(), TSolverOptions::Default());
}

TEST(EngineJsonInput, ClassRoomsComeBackOnlyThroughTheClassThatNamesThem) {
    // Entry 4 names owner 9 but is claimed by class A. Entry 6 has no name and a text flag. Entry
    // 7 is a class room that no class claims. Class C names a room that does not exist, and class
    // D asks for an automatic room.
    const auto in = Read(R"({"rooms": [
        {"id": 4, "name": "Köhnə otaq", "isClassRoom": true, "ownerClassID": 9},
        {"id": 6, "isClassRoom": "TRUE"},
        {"id": 7, "name": "Yetim", "isClassRoom": true}],
      "classes": [
        {"id": 1, "name": "A", "ownRoomID": 4},
        {"id": 2, "name": "B", "ownRoomID": 6},
        {"id": 3, "name": "C", "ownRoomID": 99},
        {"id": 5, "name": "D", "ownRoomID": -1}]})");
    TRoomInfo room;
    ASSERT_TRUE(in->FindRoom(4, room));
    EXPECT_EQ(room.Name, "Köhnə otaq");
    EXPECT_EQ(room.OwnerClassID, 1);  // the class that names it, not the entry's owner
    // "TRUE" counts as true: the entry of ID 6 is B's class room, with the default name.
    ASSERT_TRUE(in->FindRoom(6, room));
    EXPECT_EQ(room.Name, "B otağı");
    EXPECT_TRUE(room.IsClassRoom);
    TClassInfo c;
    ASSERT_TRUE(in->FindClass(3, c));
    // The missing room 99 is not created; class C keeps 99 as its OwnRoomID all the same.
    EXPECT_EQ(c.OwnRoomID, 99);
    EXPECT_FALSE(in->HasRoom(99));
    ASSERT_TRUE(in->FindClass(5, c));
    EXPECT_EQ(c.OwnRoomID, 7);  // the unnamed entry 7 was not read, so its ID is free
    ASSERT_TRUE(in->FindRoom(7, room));
    EXPECT_EQ(room.Name, "D otağı");
    EXPECT_EQ(room.OwnerClassID, 5);
    // The three rooms are 4 (A), 6 (B) and 7 (D).
    EXPECT_EQ(in->RoomCount(), 3);
}

TEST(EngineJsonInput, IsClassRoomGivenAsNumberCountsAsFalse) {
    // The number 1 reads as false, so room 6 stays a shared room.
    const auto in = Read(R"({"rooms": [{"id": 6, "name": "Zal", "isClassRoom": 1}]})");
    TRoomInfo room;
    ASSERT_TRUE(in->FindRoom(6, room));
    EXPECT_FALSE(room.IsClassRoom);
}

// A class without an own room must not take the ID of a later class's room.
TEST(EngineJsonInput, NamedClassRoomsAreAddedBeforeAnyClass) {
    const auto in = Read(R"({"rooms": [{"id": 1, "name": "II otağı", "isClassRoom": true, "ownerClassID": 2}],
                             "classes": [{"id": 1, "name": "I", "ownRoomID": -1},
                                         {"id": 2, "name": "II", "ownRoomID": 1}]})");
    TClassInfo first, second;
    ASSERT_TRUE(in->FindClass(1, first));
    ASSERT_TRUE(in->FindClass(2, second));
    EXPECT_EQ(second.OwnRoomID, 1);
    EXPECT_EQ(first.OwnRoomID, 2);
    TRoomInfo room;
    ASSERT_TRUE(in->FindRoom(1, room));
    EXPECT_EQ(room.OwnerClassID, 2);
    EXPECT_EQ(room.Name, "II otağı");
    ASSERT_TRUE(in->FindRoom(2, room));
    EXPECT_EQ(room.OwnerClassID, 1);
    EXPECT_EQ(room.Name, "I otağı");
}

// Converting such numbers to a 32-bit field would be undefined: they read as
// the member's default, as a missing member does.
TEST(EngineJsonInput, OutOfRangeOrFractionalIntegersReadAsDefault) {
    // 1e12 is too large and 2.5 is fractional, so both read as the default. 3.0 holds an exact
    // integer and is kept.
    const auto in = Read(R"({"options": {"hoursPerDay": 1e12, "annealingIterations": 2.5, "randomSeed": 3.0,
                                          "maxBacktrackSteps": 1e19, "timeLimitMs": 5000000000},
                             "subjects": [{"id": 1e12, "name": "A"}, {"id": -2147483649, "name": "B"},
                                          {"id": "4294967297", "name": "C"}],
                             "loads": [{"teacherID": 2147483648, "hours": 2.5}, {"hours": 3.0}]})");
    EXPECT_EQ(in->Options().HoursPerDay, 8);
    EXPECT_EQ(in->Options().AnnealingIterations, 2000000);
    EXPECT_EQ(in->Options().RandomSeed, 3);
    // 1e19 exceeds the signed 64-bit range, so MaxBacktrackSteps reads as its default, 10000000.
    EXPECT_EQ(in->Options().MaxBacktrackSteps, 10000000);
    EXPECT_EQ(in->Options().TimeLimitMs, 4294967295u);  // held at the largest limit
    std::vector<std::int32_t> ids;
    for (const auto& s : in->AllSubjects()) ids.push_back(s.ID);
    // Each subject ID that cannot be held, including the text "4294967297", reads as missing, so
    // the subjects take the next free IDs 1, 2, 3.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3}));
    // teacherID 2147483648 is one past the signed 32-bit maximum and the hours 2.5 are fractional:
    // both read as their defaults.
    EXPECT_EQ(in->AllLoads().at(0), (TLoad{-1, -1, -1, 1}));
    EXPECT_EQ(in->AllLoads().at(1).HoursPerCycle, 3);
}

// A weight from a file reaches sums over every lesson of the cycle: one that
// is not finite or far beyond any sensible weight reads as its default.
TEST(EngineJsonInput, WeightsOutsideTheBoundReadAsTheirDefault) {
    // The cases place the bound at a magnitude of 1e9, inclusive: 1000000000 and -1e9 are kept,
    // 1000000001 is not. Texts that parse to a huge or non-finite value are refused the same way.
    const struct {
        const char* Value;
        double Early;  // weights.earlyPreference, default 1.0
        double Pref;   // earlyPrefs[0].weight, default 1.0
    } cases[] = {
        {"1e308", 1.0, 1.0},           {"-1e308", 1.0, 1.0},     {"\"1e308\"", 1.0, 1.0},
        {"\"inf\"", 1.0, 1.0},         {"\"-nan\"", 1.0, 1.0},   {"1000000001", 1.0, 1.0},
        {"1000000000", 1e9, 1e9},      {"-1e9", -1e9, -1e9},     {"2.5", 2.5, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        const std::string v = c.Value;
        // The same value feeds two option weights and one early-preference record, so the options
        // reader and the record reader are both checked.
        const auto in = Read(R"({"options": {"weights": {"earlyPreference": )" + v + R"(, "teacherGap": )" +
                             v + R"(}}, "classes": [{"id": 1}], "subjects": [{"id": 2}],
                                 "earlyPrefs": [{"classID": 1, "subjectID": 2, "weight": )" +
                             v + "}]}");
        const TSolverWeights& w = in->Options().Weights;
        EXPECT_EQ(w.EarlyPreference, c.Early);
        // teacherGap defaults to 2.0, so whenever earlyPreference fell back to its default,
        // teacherGap is expected to be 2.0 as well.
        EXPECT_EQ(w.TeacherGap, c.Early == 1.0 ? 2.0 : c.Early);
        TEarlyPreference pref;
        ASSERT_TRUE(in->GetEarlyPreference(1, 2, pref));
        EXPECT_EQ(pref.Weight, c.Pref);
    }
}

// ------------------------------------------------------------- failures

struct TFailureCase {
    // Text is the JSON fed to the reader; Message is the exact text the thrown error must carry.
    std::string Text;
    std::string Message;
};

// An array nested depth levels deep.
std::string NestedArray(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Used below with kJsonMaxDepth: an object holding kJsonMaxDepth nested arrays is one level too
// deep and fails with this message.
const std::string kTooDeep = "JSON həddən artıq dərin iç-içədir (256 səviyyədən çox).";

TEST(EngineJsonInput, FailuresGiveTheirExactMessages) {
    // Parse failures share one message: truncated input, empty text, C3 followed by 28 (which is
    // no continuation byte), and content after the root. Depth is refused before parsing, even
    // when the brackets are never closed. Other failures carry their own messages: a version above
    // 1 (also given as text), an unknown or empty weekday text, a duplicate ID, an unknown class
    // or room in a requirement, and an array element that is not an object.
    const TFailureCase cases[] = {
        {"{", "JSON parse uğursuz oldu."},
        {"", "JSON parse uğursuz oldu."},
        {"{\"a\": \"\xC3\x28\"}", "JSON parse uğursuz oldu."},
        {"{} {}", "JSON parse uğursuz oldu."},
        {"{\"a\": " + NestedArray(100000) + ", \"b\": 1}", kTooDeep},
        {"{\"options\": {\"weights\": " + NestedArray(100000) + "}}", kTooDeep},
        {"{\"a\": " + NestedArray(kJsonMaxDepth) + "}", kTooDeep},
        {"{\"a\": " + std::string(100000, '['), kTooDeep},
        {"[1, 2]", "JSON kök obyekt deyil."},
        {"\"text\"", "JSON kök obyekt deyil."},
        {R"({"version": 2})", "JSON formatı versiyası 2 - bu versiya yalnız 1-ə qədər dəstəklənir."},
        {R"({"version": "7"})", "JSON formatı versiyası 7 - bu versiya yalnız 1-ə qədər dəstəklənir."},
        {R"({"allowedGaps": [{"day": "mon"}]})", "Naməlum həftə günü: \"mon\""},
        {R"({"teacherUnavailable": [{"day": ""}]})", "Naməlum həftə günü: \"\""},
        {R"({"classes": [{"workingDays": ["Monday", "Tue"]}]})", "Naməlum həftə günü: \"Tue\""},
        {R"({"subjects": [{"id": 1}, {"id": 1}]})", "AddSubject: 1 ID-li fənn artıq mövcuddur."},
        {R"({"teachers": [{"id": 3}, {"id": 3}]})", "AddTeacher: 3 ID-li müəllim artıq mövcuddur."},
        {R"({"rooms": [{"id": 2}], "classes": [{"id": 5}, {"id": 5}]})", "AddClass: 5 ID-li sinif artıq mövcuddur."},
        {R"({"roomReqs": [{"classID": 9, "subjectID": 1, "roomID": -1}]})",
         "SetRoomRequirement: naməlum sinif ID-si 9."},
        {R"({"classes": [{"id": 1}], "subjects": [{"id": 1}], "roomReqs": [{"classID": 1, "subjectID": 1, "roomID": 40}]})",
         "SetRoomRequirement: naməlum otaq ID-si 40."},
        {R"({"loads": [{}, 3]})", "JSON: \"loads\" massivinin elementi obyekt deyil."},
        {R"({"rooms": ["Zal"]})", "JSON: \"rooms\" massivinin elementi obyekt deyil."},
    };
    // Each case's text is streamed cut to 80 characters, so the 100000-bracket cases stay readable
    // in a failure.
    for (const auto& c : cases) EXPECT_EQ(MessageOf([&] { Read(c.Text); }), c.Message) << c.Text.substr(0, 80);
}

TEST(EngineJsonInput, OnlyBracketsOutsideStringsCountTowardsTheDepth) {
    // One object plus kJsonMaxDepth - 1 arrays stays within the limit, and the members after the
    // deep one are still read.
    const auto atTheLimit = Read(R"({"a": )" + NestedArray(kJsonMaxDepth - 1) + R"(, "subjects": [{"id": 4}]})");
    EXPECT_EQ(atTheLimit->SubjectCount(), 1);
    const std::string brackets(100000, '[');
    // Brackets inside a string do not count towards the depth; the 100000 of them come back
    // unchanged as the name.
    const auto inAName = Read(R"({"subjects": [{"id": 4, "name": ")" + brackets + R"("}]})");
    EXPECT_EQ(inAName->AllSubjects().at(0).Name, brackets);
}

// Runs of blanks between tokens are cut short before the parser sees them; the
// blanks of a string stay, also after escaped quotes and backslashes.
TEST(EngineJsonInput, LongRunsOfBlanksAreSkippedAndThoseInsideStringsKept) {
    const std::string run(100000, ' ');
    // Blank runs, a tab and CR LF surround the tokens. The name "c:\\" ends in an escaped
    // backslash, so a scanner that took the following quote as escaped would misjudge where the
    // string ends.
    const auto in = Read(run + "{\n\t" + run + R"("subjects"  :  [{"id": 1, "name": "c:\\"}, )" + run +
                         "\r\n" + R"({"id": 2, "name": "p   q"}, {"id": 3, "name": "a\"  \t b"}])" + run + "}" + run);
    std::vector<std::string> names;
    for (const auto& subject : in->AllSubjects()) names.push_back(subject.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"c:\\", "p   q", "a\"  \t b"}));
}

// A Windows-1252 text reads as its UTF-8 form: each byte above 127 becomes its
// character, also inside a run of blanks the parser skips and next to escapes;
// the five bytes the code page leaves undefined become C1 controls.
TEST(EngineJsonInput, Windows1252TextReadsAsItsUtf8Form) {
    const std::string run(5000, ' ');
    const std::string text = run + R"({"subjects": [{"id": 1, "name": "Caf)" + std::string("\xE9") +
                             R"( \"x\" )" + std::string("\x80\x81\x9F\xFF") + R"("}, )" + run +
                             R"({"id": 2, "name": "\u00e9)" + std::string("\x8C") + R"("}]})" + run;
    const auto in = InputFromJsonText(text, TJsonTextEncoding::jeWindows1252);
    std::vector<std::string> names;
    for (const auto& subject : in->AllSubjects()) names.push_back(subject.Name);
    // Each byte maps to the character shown, and the undefined 0x81 becomes the C1 control U+0081.
    EXPECT_EQ(names, (std::vector<std::string>{"Café \"x\" €\u0081Ÿÿ", "éŒ"}));
}

// Values a 32-bit field cannot hold are held at its range, never wrapped.
TEST(EngineJsonInput, TimeLimitIsHeldAtItsRange) {
    // The limit is held within 0..4294967295: larger values give the maximum and negative ones
    // give 0.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"9223372036854775807", 4294967295u},
        {"0", 0u},
        {"-1", 0u},
        {"-4294967295", 0u},
    };
    for (const auto& [text, limit] : cases) {
        const auto in = Read(std::string(R"({"options": {"timeLimitMs": )") + text + "}}");
        EXPECT_EQ(in->Options().TimeLimitMs, limit) << text;
    }
}

// Files whose options sum past the 32-bit range: reading them is defined, and
// validation reports them by its own codes.
TEST(EngineJsonInput, OverflowingShiftHoursAreReportedByValidation) {
    // Reading succeeds, and the HoursPerDay derived from the shift hours lies outside 1..24. The
    // reported values, 2147483647 and -2147483648, show that the sums are held at the 32-bit
    // range, not wrapped. The class check compares against the same held value.
    const TFailureCase cases[] = {
        {R"({"options": {"shiftCount": 2, "shiftHours": [2147483647, 2147483647, 0]}})",
         "[OPTS-001] Options.HoursPerDay 2147483647 (1..24 aralığında olmalı)."},
        {R"({"options": {"shiftCount": 3, "shiftHours": [-2147483648, -2147483648, 5]}})",
         "[OPTS-001] Options.HoursPerDay -2147483648 (1..24 aralığında olmalı)."},
        {R"({"options": {"shiftCount": 3, "shiftHours": [-2147483648, -2147483648, 5]},
             "classes": [{"id": 1, "name": "5a", "shift": 3, "maxHoursPerDay": 7}]})",
         "[CLASS-007] \"5a\": MaxHoursPerDay (7) Options.HoursPerDay-dan (-2147483648) böyükdür."},
    };
    for (const auto& c : cases) {
        const auto in = Read(c.Text);
        const TValidationResult v = in->Validate();
        std::vector<std::string> errors;
        // Only error-severity issues are collected, formatted as "[code] description". The
        // expected one must be among them, since other issues may be reported as well.
        for (const TValidationIssue& issue : v.Issues)
            if (issue.Severity == vsError)
                errors.push_back("[" + issue.Code + "] " + issue.Description);
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.Message), errors.end()) << c.Text;
    }
}

// --------------------------------------------------------------- getters

TEST(EngineJsonGetters, ReadLenientlyAndFallBackToTheDefault) {
    // "sp" has a leading blank, "big" needs more than 32 bits, and "t" is a mixed-case boolean
    // text.
    const TJson obj = TJson::parse(R"({"s": "abc", "n": 6, "f": 2.5, "b": true, "t": "TrUe", "neg": "-5",
                                       "big": "99999999999", "sp": " 5", "inf": "inf", "arr": [1], "obj": {}})");
    const TJson* o = &obj;
    // Numbers and booleans are turned into their text; a missing member or a null object gives the
    // default.
    EXPECT_EQ(JsonGetStr(o, "n", "d"), "6");
    EXPECT_EQ(JsonGetStr(o, "f", "d"), "2.5");
    EXPECT_EQ(JsonGetStr(o, "b", "d"), "true");
    EXPECT_EQ(JsonGetStr(o, "missing", "d"), "d");
    EXPECT_EQ(JsonGetStr(nullptr, "s", "d"), "d");
    // A signed numeric text is accepted. Non-numbers, a leading blank, booleans and values past 32
    // bits give the default, while JsonGetInt64 reads the same "big" text.
    EXPECT_EQ(JsonGetInt(o, "neg", 1), -5);
    EXPECT_EQ(JsonGetInt(o, "s", 1), 1);
    EXPECT_EQ(JsonGetInt(o, "big", 1), 1);
    EXPECT_EQ(JsonGetInt64(o, "big", 1), 99999999999LL);
    EXPECT_EQ(JsonGetInt(o, "sp", 1), 1);
    EXPECT_EQ(JsonGetInt(o, "b", 1), 1);
    EXPECT_EQ(JsonGetFloat(o, "n", 0.0), 6.0);
    EXPECT_EQ(JsonGetFloat(o, "neg", 0.0), -5.0);
    // The text "inf" is not taken as a number, so the default is returned.
    EXPECT_EQ(JsonGetFloat(o, "inf", 1.5), 1.5);
    EXPECT_EQ(JsonGetFloat(o, "s", 1.5), 1.5);
    // A case-insensitive "true" text reads as true, and a number reads as false rather than as the
    // default.
    EXPECT_TRUE(JsonGetBool(o, "t", false));
    EXPECT_FALSE(JsonGetBool(o, "n", true));
    EXPECT_TRUE(JsonGetBool(o, "missing", true));
    // Both getters return a pointer into the document, or null when the member has the other type.
    EXPECT_EQ(JsonGetArray(o, "arr"), &obj["arr"]);
    EXPECT_EQ(JsonGetArray(o, "obj"), nullptr);
    EXPECT_EQ(JsonGetObject(o, "obj"), &obj["obj"]);
    EXPECT_EQ(JsonGetObject(o, "arr"), nullptr);
    EXPECT_EQ(JsonGetInt(&obj["arr"], "n", 4), 4);  // not an object: no members
}

TEST(EngineJsonEnums, TextsAndTheirReading) {
    EXPECT_EQ(WeekDayToText(wdSunday), "Sunday");
    // Out-of-range values write "?" for weekdays, statuses and violation kinds, while forms and
    // policies fall back to "SingleWeek" and "NoPreference".
    EXPECT_EQ(WeekDayToText(static_cast<TWeekDay>(7)), "?");
    EXPECT_EQ(TextToWeekDay("wEDNESDAY"), wdWednesday);
    EXPECT_EQ(FormTypeToText(static_cast<TFormType>(9)), "SingleWeek");
    EXPECT_EQ(FormTypeToText(ftAltUstWeek), "AltUstWeek");
    EXPECT_EQ(PolicyToText(static_cast<TConsecutivePolicy>(9)), "NoPreference");
    EXPECT_EQ(TextToPolicy("preferconsecutive"), cpPreferConsecutive);
    // Unknown policy text reads as cpNoPreference, and unknown status text as srInfeasible.
    EXPECT_EQ(TextToPolicy("sometimes"), cpNoPreference);
    EXPECT_EQ(StatusToText(srTimeout), "Timeout");
    EXPECT_EQ(StatusToText(static_cast<TScheduleResultStatus>(4)), "?");
    EXPECT_EQ(TextToStatus("ok"), srOK);
    EXPECT_EQ(TextToStatus("PARTIAL"), srPartial);
    EXPECT_EQ(TextToStatus("timeout"), srTimeout);
    EXPECT_EQ(TextToStatus("done"), srInfeasible);
    EXPECT_EQ(ViolationKindToText(vkClassShiftNotAllowed), "ClassShiftNotAllowed");
    EXPECT_EQ(ViolationKindToText(vkClassDayGap), "ClassDayGap");
    EXPECT_EQ(ViolationKindToText(static_cast<TViolationKind>(14)), "?");
    const TJson days = WeekDaysToJson(Days({wdSunday, wdTuesday}));
    // The set built from {Sunday, Tuesday} is written in week order, Tuesday before Sunday, and
    // reads back as an equal set.
    EXPECT_EQ(days.dump(), R"(["Tuesday","Sunday"])");
    EXPECT_EQ(JsonToWeekDays(&days), Days({wdTuesday, wdSunday}));
}

// ---------------------------------------------------------------- result

TAtomLesson Atom(std::int32_t id, std::int32_t classID, std::int32_t subjectID, std::vector<TGroupAssignment> groups,
                 std::int32_t roomID) {
    // SequenceIndex 1 and TotalInCycle 2 are set to non-zero values so that the result tests can
    // show they are not written: they read back as 0.
    TAtomLesson a;
    a.AtomID = id;
    a.ClassID = classID;
    a.SubjectID = subjectID;
    a.Groups = std::move(groups);
    a.SequenceIndex = 1;
    a.TotalInCycle = 2;
    a.RoomID = roomID;
    return a;
}

// The classes get IDs 1 and 2. The form and hours define the grid that the result reader builds.
TScheduleInput TwoClassInput(TFormType form, std::int32_t hoursPerDay) {
    TScheduleInput in;
    TSolverOptions o;
    o.Form = form;
    o.HoursPerDay = hoursPerDay;
    in.SetOptions(o);
    in.AddClass("A", DefaultWorkingDays(), 1, 5);
    in.AddClass("B", DefaultWorkingDays(), 1, 5);
    return in;
}

TEST(EngineJsonResult, RoundTripWritesASplitAtomOnceWithBothGroups) {
    const TScheduleInput in = TwoClassInput(ftAltUstWeek, 6);
    // The 2-week, 6-hour grid matches the AltUstWeek form and six hours of the input.
    TScheduleResult result(std::make_unique<TSchedule>(2, 6));
    // The split atom has groups 0 and 1 with teachers 4 and 9. Atom 8 is listed but never placed.
    const TAtomLesson split = Atom(5, 1, 3, {{0, 4}, {1, 9}}, -1);
    const TAtomLesson single = Atom(7, 2, 3, {{0, 4}}, 12);
    const TAtomLesson unplaced = Atom(8, 2, 1, {{0, 9}}, -1);
    result.Schedule().Place(split, TSlotKey::Make(1, wdWednesday, 5));
    result.Schedule().Place(single, TSlotKey::Make(0, wdMonday, 0));
    result.SetAtoms({split, single, unplaced});
    result.SetUnplacedAtoms({8});
    result.SetStatus(srPartial);
    result.SetSoftCost(12.5);
    result.SetStats(TSolverStats{123456789012LL, 77, 1000, 400, 600, 3.5, 2.25});
    TViolation v;
    v.Kind = vkRoomCollision;
    v.RoomID = 0;
    v.ClassID = 2;
    v.Slot = TSlotKey::Make(0, wdFriday, 3);
    v.Description = "Otaq toqquşması";
    result.SetHardViolations({v});
    result.SetSoftViolations({v, v});

    // Only placed atoms are written, so "placed" has two entries, and there is no member for the
    // unplaced list.
    const std::string text = ResultToJson(result, in, result.Atoms());
    const TJson j = TJson::parse(text);
    EXPECT_EQ(KeysOf(j), (std::vector<std::string>{"version", "status", "stats", "softCost", "placed",
                                                   "hardViolations", "softViolations"}));
    EXPECT_EQ(j["status"], "Partial");
    EXPECT_EQ(KeysOf(j["stats"]),
              (std::vector<std::string>{"backtrackSteps", "annealingIterations", "totalElapsedMs", "constructPhaseMs",
                                        "optimizePhaseMs", "initialSoftCost", "finalSoftCost"}));
    EXPECT_EQ(j["stats"]["backtrackSteps"], 123456789012LL);
    ASSERT_EQ(j["placed"].size(), 2u);
    const TJson& placedSplit = j["placed"][0];
    // A lesson without a room (RoomID -1) has no roomID member; the one with room 12 has it.
    EXPECT_EQ(KeysOf(placedSplit), (std::vector<std::string>{"atomID", "classID", "subjectID", "slot", "groups"}));
    EXPECT_EQ(placedSplit["slot"].dump(), R"({"week":1,"day":"Wednesday","hour":5})");
    EXPECT_EQ(placedSplit["groups"].dump(), R"([{"teacherID":4,"groupIndex":0},{"teacherID":9,"groupIndex":1}])");
    EXPECT_EQ(j["placed"][1]["roomID"], 12);
    EXPECT_EQ(j["hardViolations"][0].dump(),
              R"({"kind":"RoomCollision","description":"Otaq toqquşması","classID":2,"roomID":0,)"
              R"("slot":{"week":0,"day":"Friday","hour":3}})");
    EXPECT_EQ(j["softViolations"].size(), 2u);
    // The top level is indented by two spaces.
    EXPECT_NE(text.find("\n  \"status\": \"Partial\""), std::string::npos);

    const auto back = ResultFromJson(text, in);
    EXPECT_EQ(back->Status(), srPartial);
    EXPECT_EQ(back->SoftCost(), 12.5);
    ASSERT_EQ(back->Atoms().size(), 2u);
    const TAtomLesson& a = back->Atoms()[0];
    EXPECT_EQ(a.AtomID, 5);
    EXPECT_EQ(a.ClassID, 1);
    EXPECT_EQ(a.SubjectID, 3);
    // A missing roomID reads back as -1.
    EXPECT_EQ(a.RoomID, -1);
    EXPECT_EQ(a.Groups, (std::vector<TGroupAssignment>{{0, 4}, {1, 9}}));
    // These two fields are not in the file and read as 0.
    EXPECT_EQ(a.SequenceIndex, 0);
    EXPECT_EQ(a.TotalInCycle, 0);
    EXPECT_EQ(back->Atoms()[1].RoomID, 12);
    const TSlotKey at = TSlotKey::Make(1, wdWednesday, 5);
    EXPECT_EQ(back->Schedule().WeeksInCycle(), 2);
    EXPECT_EQ(back->Schedule().HoursPerDay(), 6);
    EXPECT_EQ(back->Schedule().ClassAtom(1, at), 5);
    // The split atom is entered under both group teachers at its slot.
    EXPECT_EQ(back->Schedule().TeacherAtom(4, at), 5);
    EXPECT_EQ(back->Schedule().TeacherAtom(9, at), 5);
    EXPECT_EQ(back->Schedule().ClassAtom(2, TSlotKey::Make(0, wdMonday, 0)), 7);
    // Status, soft cost and stats are restored, while the unplaced list and the violations come
    // back empty.
    EXPECT_TRUE(back->UnplacedAtoms().empty());
    EXPECT_TRUE(back->HardViolations().empty());
    EXPECT_TRUE(back->SoftViolations().empty());
    const TSolverStats& stats = back->Stats();  // the run's figures come back too
    EXPECT_EQ(stats.BacktrackSteps, 123456789012LL);
    EXPECT_EQ(stats.AnnealingIterations, 77);
    EXPECT_EQ(stats.TotalElapsedMs, 1000u);
    EXPECT_EQ(stats.ConstructPhaseMs, 400u);
    EXPECT_EQ(stats.OptimizePhaseMs, 600u);
    EXPECT_EQ(stats.InitialSoftCost, 3.5);
    EXPECT_EQ(stats.FinalSoftCost, 2.25);
    // Writing the read-back result yields the same placed array.
    EXPECT_EQ(TJson::parse(ResultToJson(*back, in, back->Atoms()))["placed"], j["placed"]);
}

TEST(EngineJsonResult, AtomsMissingFromTheListAreSkippedAndALaterDuplicateWins) {
    const TScheduleInput in = TwoClassInput(ftSingleWeek, 4);
    TScheduleResult result(std::make_unique<TSchedule>(1, 4));
    result.Schedule().Place(Atom(1, 1, 1, {{0, 2}}, -1), TSlotKey::Make(0, wdMonday, 1));
    result.Schedule().Place(Atom(2, 2, 1, {{0, 3}}, -1), TSlotKey::Make(0, wdMonday, 2));
    // Atom 1 is listed twice and the later entry (subject 6) is written. Atom 2 is placed but
    // absent from the list, so it is skipped.
    const std::vector<TAtomLesson> atoms = {Atom(1, 1, 1, {{0, 2}}, -1), Atom(1, 1, 6, {{0, 2}}, -1)};
    const TJson j = TJson::parse(ResultToJson(result, in, atoms));
    ASSERT_EQ(j["placed"].size(), 1u);
    EXPECT_EQ(j["placed"][0]["subjectID"], 6);
}

// After an import the input's cycle may differ from the kept result's grid.
TEST(EngineJsonResult, WriterStaysInsideTheScheduleWhenTheInputDimensionsDiffer) {
    // The grid has 2 weeks and 8 hours. Atom 3 sits in the last hour, and atom 4 in the second
    // week.
    TScheduleResult result(std::make_unique<TSchedule>(2, 8));
    const TAtomLesson last = Atom(3, 1, 1, {{0, 2}}, -1);
    const TAtomLesson secondWeek = Atom(4, 2, 1, {{0, 2}}, -1);
    result.Schedule().Place(last, TSlotKey::Make(0, wdSunday, 7));
    result.Schedule().Place(secondWeek, TSlotKey::Make(1, wdMonday, 0));
    result.SetAtoms({last, secondWeek});

    // A larger input still yields just the two placed lessons, at their own slots.
    const TJson wider = TJson::parse(ResultToJson(result, TwoClassInput(ftFourWeek, 12), result.Atoms()));
    ASSERT_EQ(wider["placed"].size(), 2u);
    EXPECT_EQ(wider["placed"][0]["slot"].dump(), R"({"week":0,"day":"Sunday","hour":7})");
    // With a single-week, five-hour input both fall outside (hour 7 ≥ 5, week 1 ≥ 1), and nothing
    // is written.
    const TJson narrower = TJson::parse(ResultToJson(result, TwoClassInput(ftSingleWeek, 5), result.Atoms()));
    EXPECT_TRUE(narrower["placed"].empty());
}

// A byte above 127 is a character of its own in a Windows-1252 text, and a
// broken sequence in a UTF-8 one.
TEST(EngineJsonResult, Windows1252ResultReadsWhereItsBytesAreNoUtf8) {
    const TScheduleInput in = TwoClassInput(ftSingleWeek, 6);
    // 0xFC alone is invalid UTF-8, so the default read fails with the generic message while the
    // Windows-1252 read succeeds. The unknown member "note" is ignored.
    const std::string text = R"({"status": "ok", "note": "T)" + std::string("\xFC") + R"(m", "placed": [
        {"atomID": 5, "classID": 1, "slot": {"week": 0, "day": "Sunday", "hour": 5}}]})";
    const auto back = ResultFromJson(text, in, TJsonTextEncoding::jeWindows1252);
    ASSERT_EQ(back->Atoms().size(), 1u);
    EXPECT_EQ(back->Schedule().ClassAtom(1, TSlotKey::Make(0, wdSunday, 5)), 5);
    EXPECT_EQ(MessageOf([&] { ResultFromJson(text, in); }), "Yararsız JSON: TScheduleResult");
}

TEST(EngineJsonResult, ReaderSkipsLessonsOutsideTheGrid) {
    const TScheduleInput in = TwoClassInput(ftSingleWeek, 6);
    // In a one-week, six-hour grid, atoms 1 to 4 fall outside it (week 1, hour 6, week -1, hour
    // -3). Atom 5 sits in the last slot. Atom 6 has no slot and reads as week 0, Monday, hour 0.
    const auto back = ResultFromJson(R"({"status": "ok", "placed": [
        {"atomID": 1, "classID": 1, "slot": {"week": 1, "day": "Monday", "hour": 0}, "groups": [{"teacherID": 2}]},
        {"atomID": 2, "classID": 1, "slot": {"week": 0, "day": "Sunday", "hour": 6}},
        {"atomID": 3, "classID": 1, "slot": {"week": -1, "day": "Monday", "hour": 0}},
        {"atomID": 4, "classID": 1, "slot": {"week": 0, "day": "Monday", "hour": -3}},
        {"atomID": 5, "classID": 1, "slot": {"week": 0, "day": "Sunday", "hour": 5}},
        {"atomID": 6, "classID": 2}]})",
                                     in);
    EXPECT_EQ(back->Status(), srOK);
    ASSERT_EQ(back->Atoms().size(), 2u);
    EXPECT_EQ(back->Atoms()[0].AtomID, 5);
    EXPECT_EQ(back->Schedule().ClassAtom(1, TSlotKey::Make(0, wdSunday, 5)), 5);
    EXPECT_EQ(back->Atoms()[1].AtomID, 6);
    EXPECT_EQ(back->Schedule().ClassAtom(2, TSlotKey::Make(0, wdMonday, 0)), 6);
    // The skipped atom 1 leaves no trace in its teacher's row either.
    EXPECT_TRUE(back->Schedule().TeacherRow(2).empty());
}

TEST(EngineJsonResult, ReaderFailuresGiveTheirExactMessages) {
    const TScheduleInput in = TwoClassInput(ftSingleWeek, 6);
    // Parse failures, including excess depth, give the generic result message. Non-object elements
    // and unknown days carry their own messages.
    const TFailureCase cases[] = {
        {"{", "Yararsız JSON: TScheduleResult"},
        {"[]", "Yararsız JSON: TScheduleResult"},
        {"{\"placed\": [{\"groups\": " + NestedArray(100000) + "}]}", "Yararsız JSON: TScheduleResult"},
        {R"({"placed": [7]})", "JSON: \"placed\" massivinin elementi obyekt deyil."},
        {R"({"placed": [{"groups": [null]}]})", "JSON: \"groups\" massivinin elementi obyekt deyil."},
        {R"({"placed": [{"slot": {"day": "Mon"}}]})", "Naməlum həftə günü: \"Mon\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { ResultFromJson(c.Text, in); }), c.Message) << c.Text;
    // Unlike the input reader, an unsupported version does not throw here; the result comes back
    // with status srInfeasible.
    EXPECT_EQ(ResultFromJson(R"({"version": 9})", in)->Status(), srInfeasible);
}

}  // namespace
}  // namespace korvane
