/*
 * Checks TScheduleInput::Validate and the summary text of its result. Each fault case applies one
 * change to a school that validates with no issues, then expects the exact severities, codes and
 * messages in order. These lists also fix the order in which checks run: by group, by record in ID
 * or key order, and by field within a record. Separate tests cover the summary format, that only
 * errors make a result invalid, and the order of the check groups.
 */
#include "engine/UnitVyTableValidation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>

#include "engine/UnitVyTableInput.h"

namespace korvane {
namespace {

// Holds the comparable parts of an issue so a whole list can be checked with one vector equality.
struct TExpectedIssue {
    TValidationSeverity Severity;
    std::string Code;
    std::string Description;
    friend bool operator==(const TExpectedIssue&, const TExpectedIssue&) = default;
};

// Lets gtest print a failing list readably, with E or W for the severity.
std::ostream& operator<<(std::ostream& out, const TExpectedIssue& issue) {
    return out << (issue.Severity == vsError ? "E " : "W ") << issue.Code << " "
               << issue.Description;
}

// Keeps the order Validate emits, since the comparison is order sensitive.
std::vector<TExpectedIssue> IssuesOf(const TScheduleInput& in) {
    std::vector<TExpectedIssue> out;
    for (const TValidationIssue& issue : in.Validate().Issues)
        out.push_back({issue.Severity, issue.Code, issue.Description});
    return out;
}

TEST(Validation, EmptyInputGivesFourErrorsAndThisExactSummary) {
    const TScheduleInput in;
    // An input with nothing added gives one error for each empty collection (classes, subjects,
    // teachers and loads) and no warnings.
    const TValidationResult r = in.Validate();
    EXPECT_FALSE(r.IsValid());
    EXPECT_FALSE(r.HasWarnings());
    EXPECT_EQ(r.ErrorCount(), 4);
    EXPECT_EQ(r.WarningCount(), 0);
    // A header with the counts comes first, then one line per issue with a fixed severity tag,
    // code and description, each line ending in CR LF.
    EXPECT_EQ(r.Summary(),
              "Validasiya: 4 səhv, 0 xəbərdarlıq.\r\n"
              "  [SƏHV   ] CLASS-000: Heç bir sinif təyin edilməyib.\r\n"
              "  [SƏHV   ] SUBJ-000: Heç bir fənn təyin edilməyib.\r\n"
              "  [SƏHV   ] TCHR-000: Heç bir müəllim təyin edilməyib.\r\n"
              "  [SƏHV   ] LOAD-000: Heç bir yük təyin edilməyib.\r\n");
}

TEST(Validation, ResultWithoutIssuesIsTheHeaderLineAlone) {
    const TValidationResult r;
    // A default result has no issues, so it is valid and its summary is the header alone.
    EXPECT_TRUE(r.IsValid());
    EXPECT_EQ(r.Summary(), "Validasiya: 0 səhv, 0 xəbərdarlıq.\r\n");
}

TEST(Validation, WarningsAloneStillPass) {
    TValidationResult r;
    r.Issues.push_back(TValidationIssue::Make(vsWarning, "OPTS-002",
                                              "Options.TimeLimitMs = 0: vaxt limiti yoxdur."));
    // The description goes into the summary verbatim, percent sign and quotes included.
    r.Issues.push_back(TValidationIssue::Make(vsWarning, "X-1", "100% \"dolu\""));
    EXPECT_TRUE(r.IsValid());
    EXPECT_TRUE(r.HasWarnings());
    EXPECT_EQ(r.Summary(),
              "Validasiya: 0 səhv, 2 xəbərdarlıq.\r\n"
              "  [XBR-LIQ] OPTS-002: Options.TimeLimitMs = 0: vaxt limiti yoxdur.\r\n"
              "  [XBR-LIQ] X-1: 100% \"dolu\"\r\n");
    // One error makes the result invalid, whatever the warnings.
    r.Issues.push_back(TValidationIssue::Make(vsError, "E-1", "x"));
    EXPECT_FALSE(r.IsValid());
    EXPECT_EQ(r.ErrorCount(), 1);
    EXPECT_EQ(r.WarningCount(), 2);
}

// A valid school of one class ("5a", Monday to Friday, 1 to 6 hours, ID 1), one
// subject ("Riyaziyyat", 1), one teacher ("Əli", 1) and one load of 5 hours.
void ValidSchool(TScheduleInput& in) {
    in.AddClass("5a", DefaultWorkingDays(), 1, 6);
    in.AddSubject("Riyaziyyat");
    in.AddTeacher("Əli");
    // AddLoad takes teacher, subject, class and hours, in that order, as the LOAD-004 text
    // M99/F77/S55 confirms.
    in.AddLoad(1, 1, 1, 5);
}

TEST(Validation, TheBaseSchoolIsClean) {
    TScheduleInput in;
    ValidSchool(in);
    // 5 atoms fit within 5 days × 6 hours and meet 5 days × 1 hour, so neither balance check
    // fires.
    EXPECT_EQ(in.Validate().Summary(), "Validasiya: 0 səhv, 0 xəbərdarlıq.\r\n");
}

// Reads, edits and writes back a class; it needs an existing ID, since the result of FindClass is
// not checked.
void SetClass(TScheduleInput& in, std::int32_t id, const std::function<void(TClassInfo&)>& edit) {
    TClassInfo c;
    in.FindClass(id, c);
    edit(c);
    in.UpdateClass(id, c);
}

struct TFaultCase {
    const char* Name;
    std::function<void(TScheduleInput&)> Fault;
    std::vector<TExpectedIssue> Expected;
};

const std::vector<TFaultCase>& FaultCases() {
    // Built once on first use; the parameter range and every test index into this same vector, so
    // adding a case adds a test.
    static const std::vector<TFaultCase> cases = {
        // ---- classes
        {"blank class name",
         [](TScheduleInput& in) { SetClass(in, 1, [](TClassInfo& c) { c.Name = " \t\r\n"; }); },
         {{vsError, "CLASS-001", "1 ID-li sinifin adı boşdur."}}},
        {"duplicate class name",
         [](TScheduleInput& in) {
             // Its own load of 5 keeps the second class clear of balance issues, leaving only the
             // duplicate warning, which names both IDs.
             TClassInfo c;
             c.ID = 8;
             c.Name = "5a";
             c.WorkingDays = DefaultWorkingDays();
             c.MinHoursPerDay = 1;
             c.MaxHoursPerDay = 6;
             in.AddClass(c);
             in.AddLoad(1, 1, 8, 5);
         },
         {{vsWarning, "CLASS-002", "Eyni adlı sinif: \"5a\" (ID 1 və 8)."}}},
        {"names differing in case are no duplicates",
         [](TScheduleInput& in) {
             // Names are compared case sensitively, so "5A" beside "5a" raises nothing.
             in.AddClass("5A", DefaultWorkingDays(), 1, 6);
             in.AddLoad(1, 1, 2, 5);
         },
         {}},
        {"two empty names",
         [](TScheduleInput& in) {
             // Empty names are still compared: each raises CLASS-001, and together they raise the
             // duplicate warning.
             SetClass(in, 1, [](TClassInfo& c) { c.Name = ""; });
             in.AddClass("", DefaultWorkingDays(), 1, 6);
             in.AddLoad(1, 1, 2, 5);
         },
         {{vsError, "CLASS-001", "1 ID-li sinifin adı boşdur."},
          {vsError, "CLASS-001", "2 ID-li sinifin adı boşdur."},
          {vsWarning, "CLASS-002", "Eyni adlı sinif: \"\" (ID 1 və 2)."}}},
        {"no working day",
         [](TScheduleInput& in) {
             // With no working days the capacity is 0 × 6 × 1 = 0, below the 5 atoms, so BAL-001
             // joins CLASS-003.
             SetClass(in, 1, [](TClassInfo& c) { c.WorkingDays = TWeekDays{}; });
         },
         {{vsError, "CLASS-003", "\"5a\" sinfinin tədris günləri boşdur."},
          {vsError, "BAL-001",
           "\"5a\": dövr boyu 5 atom var, maksimum tutum 0 (0 gün × 6 saat × 1 həftə)."}}},
        {"min 0 and max 30",
         [](TScheduleInput& in) {
             // Every class check runs even after one fails; a minimum of 0 makes the minimum need
             // 0, so no BAL-002 arises.
             SetClass(in, 1, [](TClassInfo& c) {
                 c.MinHoursPerDay = 0;
                 c.MaxHoursPerDay = 30;
             });
         },
         {{vsError, "CLASS-004", "\"5a\": MinHoursPerDay 1-dən kiçikdir (0)."},
          {vsError, "CLASS-005", "\"5a\": MaxHoursPerDay 24-dən böyükdür (30)."},
          {vsError, "CLASS-007",
           "\"5a\": MaxHoursPerDay (30) Options.HoursPerDay-dan (8) böyükdür."}}},
        {"min above max",
         [](TScheduleInput& in) {
             // CLASS-006 does not stop the balance checks: 5 days × 4 = 20 exceeds the 5 atoms,
             // while the capacity of 5 × 3 = 15 still holds them.
             SetClass(in, 1, [](TClassInfo& c) {
                 c.MinHoursPerDay = 4;
                 c.MaxHoursPerDay = 3;
             });
         },
         {{vsError, "CLASS-006", "\"5a\": MinHoursPerDay (4) MaxHoursPerDay-dan (3) böyükdür."},
          {vsWarning, "BAL-002",
           "\"5a\": atom sayı 5 min tələbatdan azdır (5 gün × 4 saat × 1 həftə = 20)."}}},
        {"max above the hours of the day",
         [](TScheduleInput& in) { SetClass(in, 1, [](TClassInfo& c) { c.MaxHoursPerDay = 9; }); },
         {{vsError, "CLASS-007",
           "\"5a\": MaxHoursPerDay (9) Options.HoursPerDay-dan (8) böyükdür."}}},
        // ---- subjects and teachers
        {"blank and duplicate subject",
         [](TScheduleInput& in) {
             // Issues follow record order: blank subject 2 comes before duplicate subject 3, and
             // in the teacher case below duplicate teacher 2 comes before blank teacher 3.
             in.AddSubject("  ");
             in.AddSubject("Riyaziyyat");
         },
         {{vsError, "SUBJ-001", "2 ID-li fənnin adı boşdur."},
          {vsWarning, "SUBJ-002", "Eyni adlı fənn: \"Riyaziyyat\" (ID 1 və 3)."}}},
        {"blank and duplicate teacher",
         [](TScheduleInput& in) {
             in.AddTeacher("Əli");
             in.AddTeacher("");
         },
         {{vsWarning, "TCHR-002", "Eyni adlı müəllim: \"Əli\" (ID 1 və 2)."},
          {vsError, "TCHR-001", "3 ID-li müəllimin adı boşdur."}}},
        // ---- loads
        {"no load",
         [](TScheduleInput& in) { in.RemoveLoadAt(0); },
         {{vsError, "LOAD-000", "Heç bir yük təyin edilməyib."},
          {vsWarning, "BAL-002",
           "\"5a\": atom sayı 0 min tələbatdan azdır (5 gün × 1 saat × 1 həftə = 5)."}}},
        {"load of unknown teacher, subject and class with no hours",
         [](TScheduleInput& in) { in.AddLoad(99, 77, 55, 0); },
         {{vsError, "LOAD-001", "Yük: 99 ID-li müəllim mövcud deyil."},
          {vsError, "LOAD-002", "Yük: 77 ID-li fənn mövcud deyil."},
          {vsError, "LOAD-003", "Yük: 55 ID-li sinif mövcud deyil."},
          {vsError, "LOAD-004", "Yük (M99/F77/S55): HoursPerCycle 0 (>= 1 olmalı)."}}},
        // ---- splits
        {"split of unknown class: nothing in load-split consistency",
         [](TScheduleInput& in) { in.SetSplit(1, 42, 2); },
         {{vsError, "SPLT-001", "Split: 42 ID-li sinif mövcud deyil."}}},
        {"split of unknown subject",
         [](TScheduleInput& in) { in.SetSplit(42, 1, 2); },
         {{vsError, "SPLT-002", "Split: 42 ID-li fənn mövcud deyil."}}},
        {"split of five groups",
         [](TScheduleInput& in) { in.SetSplit(1, 1, 5); },
         {{vsError, "SPLT-003", "Split <S1,F1>: GroupCount 5 (1..4 aralığında olmalı)."},
          {vsError, "LSPL-001", "\"5a\"/\"Riyaziyyat\": split=5, ancaq 1 müəllim yükü var."}}},
        {"split of no group",
         [](TScheduleInput& in) { in.SetSplit(1, 1, 0); },
         {{vsError, "SPLT-003", "Split <S1,F1>: GroupCount 0 (1..4 aralığında olmalı)."}}},
        // ---- allowed gaps
        {"gap of an unknown class stops at GAP-001",
         [](TScheduleInput& in) { in.AddAllowedGap(42, 9, wdSunday, 99); },
         {{vsError, "GAP-001", "Fasilə: 42 ID-li sinif mövcud deyil."}}},
        {"gap outside the cycle, the day and the working days",
         [](TScheduleInput& in) {
             // Arguments are class, week, day and hour. The first gap breaks week, hour and
             // working day, so its three issues come together, and the second breaks week and
             // hour. The third, Friday hour 7 of week 0, passes because hours are checked against
             // Options.HoursPerDay (8), not the class maximum of 6.
             in.AddAllowedGap(1, 1, wdSaturday, 8);
             in.AddAllowedGap(1, -1, wdMonday, -1);
             in.AddAllowedGap(1, 0, wdFriday, 7);
         },
         {{vsError, "GAP-002", "Fasilə (S1): Week 1 aralıqdan kənar (0..0)."},
          {vsError, "GAP-003", "Fasilə (S1): Hour 8 aralıqdan kənar (0..7)."},
          {vsError, "GAP-004", "Fasilə \"5a\": Saturday günü sinfin tədris günü deyil."},
          {vsError, "GAP-002", "Fasilə (S1): Week -1 aralıqdan kənar (0..0)."},
          {vsError, "GAP-003", "Fasilə (S1): Hour -1 aralıqdan kənar (0..7)."}}},
        // ---- preferences
        {"early preferences of unknown keys and weights not above 0",
         [](TScheduleInput& in) {
             // Arguments are class, subject and weight. Issues come in ascending key order (1,1),
             // (1,2), (42,43), not the order set, and the NaN weight draws no warning because
             // every comparison with NaN is false. -1.255 prints with two decimals as -1.25.
             in.SetEarlyPreference(1, 1, 0.0);
             in.SetEarlyPreference(42, 43, -1.255);
             in.SetEarlyPreference(1, 2, std::nan(""));
         },
         {{vsWarning, "EARL-003", "Erkən tələb <S1,F1>: Weight 0.00 (>0 olmalı)."},
          {vsError, "EARL-002", "Erkən tələb: 2 ID-li fənn mövcud deyil."},
          {vsError, "EARL-001", "Erkən tələb: 42 ID-li sinif mövcud deyil."},
          {vsError, "EARL-002", "Erkən tələb: 43 ID-li fənn mövcud deyil."},
          {vsWarning, "EARL-003", "Erkən tələb <S42,F43>: Weight -1.25 (>0 olmalı)."}}},
        {"consecutive preferences of unknown keys",
         [](TScheduleInput& in) {
             // Same key order: (1,8) sorts before (7,1), so CONS-002 comes first.
             in.SetConsecutivePolicy(7, 1, cpForcePaired);
             in.SetConsecutivePolicy(1, 8, cpNoPreference);
         },
         {{vsError, "CONS-002", "Ardıcıllıq: 8 ID-li fənn mövcud deyil."},
          {vsError, "CONS-001", "Ardıcıllıq: 7 ID-li sinif mövcud deyil."}}},
        // ---- teacher unavailability
        {"unavailability of an unknown teacher goes on checking",
         [](TScheduleInput& in) {
             // Arguments are teacher, week, day and hour. Unlike a gap, an unknown teacher does
             // not stop the checks of its other fields, so UNAV-002 follows UNAV-001 for teacher
             // 99.
             in.AddTeacherUnavailable(99, 9, wdSunday, 2);
             in.AddTeacherUnavailable(1, 0, static_cast<TWeekDay>(9), 8);
         },
         {{vsError, "UNAV-001", "Müəllim qadağası: 99 ID-li müəllim mövcud deyil."},
          {vsError, "UNAV-002", "Müəllim qadağası (M99): Week 9 aralıqdan kənar (0..0)."},
          {vsError, "UNAV-003", "Müəllim qadağası (M1): Hour 8 aralıqdan kənar (0..7)."}}},
        // ---- options
        {"no hours in a day",
         [](TScheduleInput& in) { in.MutableOptions().HoursPerDay = 0; },
         {{vsError, "CLASS-007",
           "\"5a\": MaxHoursPerDay (6) Options.HoursPerDay-dan (0) böyükdür."},
          {vsError, "OPTS-001", "Options.HoursPerDay 0 (1..24 aralığında olmalı)."}}},
        {"25 hours in a day",
         [](TScheduleInput& in) { in.MutableOptions().HoursPerDay = 25; },
         {{vsError, "OPTS-001", "Options.HoursPerDay 25 (1..24 aralığında olmalı)."}}},
        {"no time limit",
         [](TScheduleInput& in) { in.MutableOptions().TimeLimitMs = 0; },
         {{vsWarning, "OPTS-002", "Options.TimeLimitMs = 0: vaxt limiti yoxdur."}}},
        {"negative weights",
         [](TScheduleInput& in) {
             // Only the first four weights are checked for sign, so the negative ClassMinHours and
             // SubjectDayDensity raise nothing.
             TSolverWeights& w = in.MutableOptions().Weights;
             w.EarlyPreference = -1;
             w.ConsecutiveViolation = -0.5;
             w.TeacherUnavailable = -2;
             w.TeacherGap = -3;
             w.ClassMinHours = -5;
             w.SubjectDayDensity = -6;
         },
         {{vsError, "OPTS-003", "Weights.EarlyPreference mənfi ola bilməz."},
          {vsError, "OPTS-004", "Weights.ConsecutiveViolation mənfi ola bilməz."},
          {vsError, "OPTS-005", "Weights.TeacherUnavailable mənfi ola bilməz."},
          {vsError, "OPTS-006", "Weights.TeacherGap mənfi ola bilməz."}}},
        {"weights that are not numbers",
         [](TScheduleInput& in) {
             // NaN passes the sign and range checks, since every comparison with it is false.
             in.MutableOptions().Weights.EarlyPreference = std::nan("");
             in.MutableOptions().CoolingFactor = std::nan("");
         },
         {}},
        {"cooling factor of 1",
         [](TScheduleInput& in) { in.MutableOptions().CoolingFactor = 1.0; },
         {{vsWarning, "OPTS-007", "Options.CoolingFactor 1.0000 (0..1 aralığında olmalı)."}}},
        {"cooling factor of 0",
         [](TScheduleInput& in) { in.MutableOptions().CoolingFactor = 0.0; },
         {{vsWarning, "OPTS-007", "Options.CoolingFactor 0.0000 (0..1 aralığında olmalı)."}}},
        // ---- load-split consistency
        {"split of 2 with one load",
         [](TScheduleInput& in) { in.SetSplit(1, 1, 2); },
         {{vsError, "LSPL-001", "\"5a\"/\"Riyaziyyat\": split=2, ancaq 1 müəllim yükü var."}}},
        {"split of 2 with loads of different hours",
         [](TScheduleInput& in) {
             // Two loads of 5 and 4 hours on one class and subject: the count fits a split of 2,
             // but the hours must be equal.
             in.AddTeacher("Leyla");
             in.AddLoad(2, 1, 1, 4);
             in.SetSplit(1, 1, 2);
         },
         {{vsError, "LSPL-002",
           "\"5a\"/\"Riyaziyyat\": split=2, müəllim saatları eyni deyil (qrupların hamısı eyni "
           "anda dərsdə "
           "olmalıdır)."}}},
        {"split of 3 with two loads of different hours",
         [](TScheduleInput& in) {
             // Teacher 1 now has two loads on the same class and subject, so both the count and
             // the hours fail for a split of 3.
             in.AddLoad(1, 1, 1, 4);
             in.SetSplit(1, 1, 3);
         },
         {{vsError, "LSPL-001", "\"5a\"/\"Riyaziyyat\": split=3, ancaq 2 müəllim yükü var."},
          {vsError, "LSPL-002",
           "\"5a\"/\"Riyaziyyat\": split=3, müəllim saatları eyni deyil (qrupların hamısı eyni "
           "anda dərsdə "
           "olmalıdır)."}}},
        {"split of 1 without load",
         [](TScheduleInput& in) {
             in.AddSubject("Fizika");
             // SetSplit takes subject, class and group count, so this is subject 2 in class 1, as
             // the message and the unknown-ID cases above show.
             in.SetSplit(2, 1, 1);
         },
         {{vsWarning, "LSPL-003",
           "\"5a\"/\"Fizika\": split=1, ancaq heç bir yük təyin edilməyib."}}},
        // ---- balance
        {"more atoms than the class can take",
         [](TScheduleInput& in) {
             // 40 atoms against a capacity of 5 × 6 × 1 = 30.
             in.UpdateLoadAt(0, TLoad{1, 1, 1, 40});
         },
         {{vsError, "BAL-001",
           "\"5a\": dövr boyu 40 atom var, maksimum tutum 30 (5 gün × 6 saat × 1 həftə)."}}},
        {"capacity counts every week of the cycle",
         [](TScheduleInput& in) {
             // The two-week cycle doubles the capacity to 60 and makes week 1 valid for the gap
             // and the unavailability added here.
             in.MutableOptions().Form = ftAltUstWeek;
             in.UpdateLoadAt(0, TLoad{1, 1, 1, 61});
             in.AddAllowedGap(1, 1, wdMonday, 0);
             in.AddTeacherUnavailable(1, 1, wdMonday, 0);
         },
         {{vsError, "BAL-001",
           "\"5a\": dövr boyu 61 atom var, maksimum tutum 60 (5 gün × 6 saat × 2 həftə)."}}},
        {"fewer atoms than the daily minimum needs",
         [](TScheduleInput& in) {
             // A minimum need of 5 days × 5 hours = 25 against 20 atoms is only a warning.
             SetClass(in, 1, [](TClassInfo& c) { c.MinHoursPerDay = 5; });
             in.UpdateLoadAt(0, TLoad{1, 1, 1, 20});
         },
         {{vsWarning, "BAL-002",
           "\"5a\": atom sayı 20 min tələbatdan azdır (5 gün × 5 saat × 1 həftə = 25)."}}},
        {"a split pair counts its hours once",
         [](TScheduleInput& in) {
             // Two 20-hour loads under a split of 2 count as 20 atoms, not 40; 40 would exceed the
             // capacity of 30 and raise BAL-001.
             in.AddTeacher("Leyla");
             in.UpdateLoadAt(0, TLoad{1, 1, 1, 20});
             in.AddLoad(2, 1, 1, 20);
             in.SetSplit(1, 1, 2);
             in.AddLoad(1, 1, 77, 3);  // a pair of an unknown class is no class's load
         },
         {{vsError, "LOAD-003", "Yük: 77 ID-li sinif mövcud deyil."}}},
        {"a class without working days needs no minimum",
         [](TScheduleInput& in) {
             // Capacity is 0 × 6 × 1 = 0, and -3 atoms do not exceed it, so only CLASS-003 and
             // LOAD-004 remain.
             SetClass(in, 1, [](TClassInfo& c) { c.WorkingDays = TWeekDays{}; });
             in.UpdateLoadAt(0, TLoad{1, 1, 1, -3});  // below even a minimum need of 0
         },
         {{vsError, "CLASS-003", "\"5a\" sinfinin tədris günləri boşdur."},
          {vsError, "LOAD-004", "Yük (M1/F1/S1): HoursPerCycle -3 (>= 1 olmalı)."}}},
        {"limits far beyond 32 bits of product",
         [](TScheduleInput& in) {
             // All seven day bits and the lowest int32 maximum. The loads sum to 4294967294 atoms
             // against a capacity of 7 × -2147483648 × 1 = -15032385536, so both figures are
             // computed and printed in 64 bits.
             SetClass(in, 1, [](TClassInfo& c) {
                 c.WorkingDays = TWeekDays::FromBits(0x7F);
                 c.MaxHoursPerDay = -2147483647 - 1;
             });
             in.UpdateLoadAt(0, TLoad{1, 1, 1, 2147483647});
             // Subject 2 is added only on the next line; validation reads the final input, so no
             // LOAD-002 arises.
             in.AddLoad(1, 2, 1, 2147483647);
             in.AddSubject("Fizika");
         },
         {{vsError, "CLASS-006",
           "\"5a\": MinHoursPerDay (1) MaxHoursPerDay-dan (-2147483648) böyükdür."},
          {vsError, "BAL-001",
           "\"5a\": dövr boyu 4294967294 atom var, maksimum tutum -15032385536 (7 gün × "
           "-2147483648 saat × 1 "
           "həftə)."}}},
    };
    return cases;
}

class ValidationFault : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ValidationFault, GivesExactlyTheseIssues) {
    const TFaultCase& c = FaultCases()[GetParam()];
    SCOPED_TRACE(c.Name);
    TScheduleInput in;
    ValidSchool(in);
    // Each test starts from a fresh base school, so a case's expected list holds only the issues
    // its own change causes.
    c.Fault(in);
    EXPECT_EQ(IssuesOf(in), c.Expected);
}

// The case index is the parameter, and each test name maps every non-alphanumeric character of the
// case name to '_', since gtest names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SingleFaults, ValidationFault,
                         ::testing::Range<std::size_t>(0, FaultCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char ch : std::string(FaultCases()[info.param].Name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(Validation, GroupsRunInTheirOrder) {
    // Every record refers to ID 9 in an input with no classes, subjects or teachers, so each group
    // raises its own issues and the codes show the order of the groups. The load's presence
    // removes LOAD-000, and without a known class no balance or split-consistency issue arises.
    TScheduleInput in;
    in.AddLoad(9, 9, 9, 1);
    in.SetSplit(9, 9, 2);
    in.AddAllowedGap(9, 0, wdMonday, 0);
    in.SetEarlyPreference(9, 9, 1);
    in.SetConsecutivePolicy(9, 9, cpPreferSpread);
    in.AddTeacherUnavailable(9, 0, wdMonday, 0);
    // The options group runs last, and a time limit of 0 adds its only warning.
    in.MutableOptions().TimeLimitMs = 0;
    std::string codes;
    for (const TValidationIssue& issue : in.Validate().Issues) codes += issue.Code + " ";
    EXPECT_EQ(
        codes,
        "CLASS-000 SUBJ-000 TCHR-000 LOAD-001 LOAD-002 LOAD-003 SPLT-001 SPLT-002 GAP-001 EARL-001 "
        "EARL-002 CONS-001 CONS-002 UNAV-001 OPTS-002 ");
}

}  // namespace
}  // namespace korvane
