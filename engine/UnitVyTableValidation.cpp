/*
 * Checks a TScheduleInput before solving and gathers issues, each with a severity, a short code
 * and a description. TValidator holds the input and its options, and Run calls the checks in a
 * fixed order, which is also the order of the issues in the result. The per-table checks run
 * first, then the option checks, then the cross-checks between splits and loads and the per-class
 * capacity balance. No check stops the run, so one faulty record can raise several issues.
 * TValidationResult counts the issues by severity and renders them as text, and
 * TScheduleInput::Validate is the entry point.
 */
#include "engine/UnitVyTableValidation.h"

#include <map>

#include "engine/UnitVyTableFormat.h"
#include "engine/UnitVyTableInput.h"

namespace korvane {

namespace {

constexpr std::int32_t kMaxGroupCount = 4;

// Blanks and control characters (every byte up to the blank) do not make a name;
// UTF-8 letters never fall in that range.
bool IsBlankName(const std::string& name) {
    for (const char ch : name)
        if (static_cast<unsigned char>(ch) > ' ') return false;
    // An empty name also reaches this line, because the loop never runs.
    return true;
}

bool IsValidDay(TWeekDay day) {
    return static_cast<int>(day) < kDaysPerWeek;
}

std::int32_t WorkingDayCount(TWeekDays days) {
    std::int32_t count = 0;
    // Tests each of the seven day bits in turn, so a stray eighth bit is never counted.
    for (int d = 0; d < kDaysPerWeek; ++d)
        if (days.Contains(static_cast<TWeekDay>(d))) ++count;
    return count;
}

bool IsWorkingDay(TWeekDays days, TWeekDay day) {
    // The day value is tested first, so Contains only ever receives a day from 0 to 6.
    return IsValidDay(day) && days.Contains(day);
}

// The upper bound of a 0-based range, printed without overflow for any count.
long long LastIndex(std::int32_t count) {
    return static_cast<long long>(count) - 1;
}

// The texts of the three checks every named table shares.
struct TNameTexts {
    const char* EmptyCode;
    const char* EmptyText;
    const char* BlankCode;
    // These are function pointers rather than format strings, so each table can word its message
    // around the record's ID, and, for duplicates, the earlier ID as well.
    std::string (*BlankText)(std::int32_t id);
    const char* DuplicateCode;
    std::string (*DuplicateText)(const std::string& name, std::int32_t earlierID, std::int32_t id);
};

// The lambdas capture nothing, so they convert to the function-pointer fields and these tables
// stay plain constant aggregates.
const TNameTexts kClassTexts{
    "CLASS-000",
    "Heç bir sinif təyin edilməyib.",
    "CLASS-001",
    [](std::int32_t id) { return Format("%d ID-li sinifin adı boşdur.", id); },
    "CLASS-002",
    [](const std::string& name, std::int32_t earlier, std::int32_t id) {
        return Format("Eyni adlı sinif: \"%s\" (ID %d və %d).", name.c_str(), earlier, id);
    }};

const TNameTexts kSubjectTexts{
    "SUBJ-000",
    "Heç bir fənn təyin edilməyib.",
    "SUBJ-001",
    [](std::int32_t id) { return Format("%d ID-li fənnin adı boşdur.", id); },
    "SUBJ-002",
    [](const std::string& name, std::int32_t earlier, std::int32_t id) {
        return Format("Eyni adlı fənn: \"%s\" (ID %d və %d).", name.c_str(), earlier, id);
    }};

const TNameTexts kTeacherTexts{
    "TCHR-000",
    "Heç bir müəllim təyin edilməyib.",
    "TCHR-001",
    [](std::int32_t id) { return Format("%d ID-li müəllimin adı boşdur.", id); },
    "TCHR-002",
    [](const std::string& name, std::int32_t earlier, std::int32_t id) {
        return Format("Eyni adlı müəllim: \"%s\" (ID %d və %d).", name.c_str(), earlier, id);
    }};

// Intended to be built, run once and dropped, as Validate does. Run moves its Result out.
class TValidator {
  public:
    // Weeks is derived once from the Form, so every range check and capacity figure below uses the
    // same cycle length.
    explicit TValidator(const TScheduleInput& input)
        : In(input), Opts(input.Options()), Weeks(input.Options().WeeksInCycle()) {}

    TValidationResult Run() {
        CheckClasses();
        CheckNamedTable(In.AllSubjects(), kSubjectTexts, [](const TSubjectInfo&) {});
        CheckNamedTable(In.AllTeachers(), kTeacherTexts, [](const TTeacherInfo&) {});
        CheckLoads();
        CheckSplits();
        CheckAllowedGaps();
        CheckEarlyPreferences();
        CheckConsecutivePreferences();
        CheckTeacherUnavailability();
        CheckOptions();
        // The cross-table checks run last. The first one skips records whose references were
        // already reported above; CheckBalance only counts loads toward classes that exist.
        CheckLoadSplitConsistency();
        CheckBalance();
        return std::move(Result);
    }

  private:
    void AddValidationIssue(TValidationSeverity severity, const char* code,
                            std::string description) {
        Result.Issues.push_back(TValidationIssue::Make(severity, code, std::move(description)));
    }
    void Error(const char* code, std::string description) {
        AddValidationIssue(vsError, code, std::move(description));
    }
    void Warning(const char* code, std::string description) {
        AddValidationIssue(vsWarning, code, std::move(description));
    }

    // An empty table is reported first. Each record is then checked for a blank name (an error)
    // and for a name already seen, compared byte for byte (a warning that cites the first ID with
    // that name). Blank names are compared as well, so two empty names also raise a duplicate
    // warning. perRecord runs for every record, even one already flagged.
    template <typename Record, typename PerRecord>
    void CheckNamedTable(const std::vector<Record>& records, const TNameTexts& texts,
                         PerRecord perRecord) {
        if (records.empty()) Error(texts.EmptyCode, texts.EmptyText);
        std::map<std::string, std::int32_t> firstIDByName;
        for (const Record& r : records) {
            if (IsBlankName(r.Name)) Error(texts.BlankCode, texts.BlankText(r.ID));
            const auto [it, isNew] = firstIDByName.try_emplace(r.Name, r.ID);
            if (!isNew) Warning(texts.DuplicateCode, texts.DuplicateText(r.Name, it->second, r.ID));
            perRecord(r);
        }
    }

    void CheckClasses() {
        CheckNamedTable(In.AllClasses(), kClassTexts,
                        [this](const TClassInfo& c) { CheckClassLimits(c); });
    }

    // The checks are independent, so one class can collect several errors. For example, Min 0 and
    // Max 30 with HoursPerDay 8 give CLASS-004, CLASS-005 and CLASS-007.
    void CheckClassLimits(const TClassInfo& c) {
        const char* name = c.Name.c_str();
        if (WorkingDayCount(c.WorkingDays) == 0)
            Error("CLASS-003", Format("\"%s\" sinfinin tədris günləri boşdur.", name));
        if (c.MinHoursPerDay < 1)
            Error("CLASS-004",
                  Format("\"%s\": MinHoursPerDay 1-dən kiçikdir (%d).", name, c.MinHoursPerDay));
        if (c.MaxHoursPerDay > kMaxHoursPerDay)
            Error("CLASS-005", Format("\"%s\": MaxHoursPerDay %d-dən böyükdür (%d).", name,
                                      kMaxHoursPerDay, c.MaxHoursPerDay));
        if (c.MinHoursPerDay > c.MaxHoursPerDay)
            Error("CLASS-006",
                  Format("\"%s\": MinHoursPerDay (%d) MaxHoursPerDay-dan (%d) böyükdür.", name,
                         c.MinHoursPerDay, c.MaxHoursPerDay));
        if (c.MaxHoursPerDay > Opts.HoursPerDay)
            Error("CLASS-007",
                  Format("\"%s\": MaxHoursPerDay (%d) Options.HoursPerDay-dan (%d) böyükdür.", name,
                         c.MaxHoursPerDay, Opts.HoursPerDay));
    }

    void CheckLoads() {
        if (In.LoadCount() == 0) Error("LOAD-000", "Heç bir yük təyin edilməyib.");
        // No load is skipped for a missing reference. A load with an unknown teacher or subject
        // still counts toward its class in CheckBalance.
        for (const TLoad& l : In.AllLoads()) {
            if (!In.HasTeacher(l.TeacherID))
                Error("LOAD-001", Format("Yük: %d ID-li müəllim mövcud deyil.", l.TeacherID));
            if (!In.HasSubject(l.SubjectID))
                Error("LOAD-002", Format("Yük: %d ID-li fənn mövcud deyil.", l.SubjectID));
            if (!In.HasClass(l.ClassID))
                Error("LOAD-003", Format("Yük: %d ID-li sinif mövcud deyil.", l.ClassID));
            if (l.HoursPerCycle < 1)
                Error("LOAD-004", Format("Yük (M%d/F%d/S%d): HoursPerCycle %d (>= 1 olmalı).",
                                         l.TeacherID, l.SubjectID, l.ClassID, l.HoursPerCycle));
        }
    }

    void CheckSplits() {
        for (const TSplit& s : In.AllSplits()) {
            if (!In.HasClass(s.ClassID))
                Error("SPLT-001", Format("Split: %d ID-li sinif mövcud deyil.", s.ClassID));
            if (!In.HasSubject(s.SubjectID))
                Error("SPLT-002", Format("Split: %d ID-li fənn mövcud deyil.", s.SubjectID));
            if (s.GroupCount < 1 || s.GroupCount > kMaxGroupCount)
                Error("SPLT-003",
                      Format("Split <S%d,F%d>: GroupCount %d (1..%d aralığında olmalı).", s.ClassID,
                             s.SubjectID, s.GroupCount, kMaxGroupCount));
        }
    }

    // Valid weeks run from 0 to Weeks-1 and valid hours from 0 to HoursPerDay-1. HoursPerDay
    // itself is only checked later, in CheckOptions; if it is zero or negative, every hour here is
    // out of range.
    bool WeekOutOfRange(std::int32_t week) const { return week < 0 || week >= Weeks; }
    bool HourOutOfRange(std::int32_t hour) const { return hour < 0 || hour >= Opts.HoursPerDay; }

    void CheckAllowedGaps() {
        for (const TAllowedGap& g : In.AllAllowedGaps()) {
            // FindClass fills cls, so the day can be checked against that class's own working
            // days.
            TClassInfo cls;
            if (!In.FindClass(g.ClassID, cls)) {
                Error("GAP-001", Format("Fasilə: %d ID-li sinif mövcud deyil.", g.ClassID));
                continue;  // the entry's other fields mean nothing without its class
            }
            if (WeekOutOfRange(g.Week))
                Error("GAP-002", Format("Fasilə (S%d): Week %d aralıqdan kənar (0..%d).", g.ClassID,
                                        g.Week, Weeks - 1));
            if (HourOutOfRange(g.Hour))
                Error("GAP-003", Format("Fasilə (S%d): Hour %d aralıqdan kənar (0..%lld).",
                                        g.ClassID, g.Hour, LastIndex(Opts.HoursPerDay)));
            // A day value past Sunday also fails this test and is reported as a non-working day,
            // with an empty day name.
            if (!IsWorkingDay(cls.WorkingDays, g.Day))
                Error("GAP-004", Format("Fasilə \"%s\": %s günü sinfin tədris günü deyil.",
                                        cls.Name.c_str(), LongDayName(g.Day).c_str()));
        }
    }

    void CheckEarlyPreferences() {
        for (const TEarlyPreference& p : In.AllEarlyPreferences()) {
            if (!In.HasClass(p.ClassID))
                Error("EARL-001", Format("Erkən tələb: %d ID-li sinif mövcud deyil.", p.ClassID));
            if (!In.HasSubject(p.SubjectID))
                Error("EARL-002", Format("Erkən tələb: %d ID-li fənn mövcud deyil.", p.SubjectID));
            // A weight of zero or below only warns here, whereas a negative global EarlyPreference
            // weight is an error in CheckOptions.
            if (p.Weight <= 0.0)
                Warning("EARL-003", Format("Erkən tələb <S%d,F%d>: Weight %.2f (>0 olmalı).",
                                           p.ClassID, p.SubjectID, p.Weight));
        }
    }

    void CheckConsecutivePreferences() {
        // Only the references are checked; any Policy value passes.
        for (const TConsecutivePreference& p : In.AllConsecutivePreferences()) {
            if (!In.HasClass(p.ClassID))
                Error("CONS-001", Format("Ardıcıllıq: %d ID-li sinif mövcud deyil.", p.ClassID));
            if (!In.HasSubject(p.SubjectID))
                Error("CONS-002", Format("Ardıcıllıq: %d ID-li fənn mövcud deyil.", p.SubjectID));
        }
    }

    void CheckTeacherUnavailability() {
        for (const TTeacherUnavailability& u : In.AllTeacherUnavailabilities()) {
            // An unknown teacher does not skip the entry: its week and hour are still
            // range-checked.
            if (!In.HasTeacher(u.TeacherID))
                Error("UNAV-001",
                      Format("Müəllim qadağası: %d ID-li müəllim mövcud deyil.", u.TeacherID));
            if (WeekOutOfRange(u.Week))
                Error("UNAV-002", Format("Müəllim qadağası (M%d): Week %d aralıqdan kənar (0..%d).",
                                         u.TeacherID, u.Week, Weeks - 1));
            if (HourOutOfRange(u.Hour))
                Error("UNAV-003",
                      Format("Müəllim qadağası (M%d): Hour %d aralıqdan kənar (0..%lld).",
                             u.TeacherID, u.Hour, LastIndex(Opts.HoursPerDay)));
        }
    }

    // A NaN weight or factor fails every comparison below and is never reported.
    void CheckOptions() {
        if (Opts.HoursPerDay < 1 || Opts.HoursPerDay > kMaxHoursPerDay)
            Error("OPTS-001", Format("Options.HoursPerDay %d (1..%d aralığında olmalı).",
                                     Opts.HoursPerDay, kMaxHoursPerDay));
        // A time limit of zero is a warning, not an error.
        if (Opts.TimeLimitMs == 0)
            Warning("OPTS-002", "Options.TimeLimitMs = 0: vaxt limiti yoxdur.");
        const TSolverWeights& w = Opts.Weights;
        if (w.EarlyPreference < 0.0) Error("OPTS-003", "Weights.EarlyPreference mənfi ola bilməz.");
        if (w.ConsecutiveViolation < 0.0)
            Error("OPTS-004", "Weights.ConsecutiveViolation mənfi ola bilməz.");
        if (w.TeacherUnavailable < 0.0)
            Error("OPTS-005", "Weights.TeacherUnavailable mənfi ola bilməz.");
        if (w.TeacherGap < 0.0) Error("OPTS-006", "Weights.TeacherGap mənfi ola bilməz.");
        // CoolingFactor must lie strictly between 0 and 1, so a value of exactly 1.0 also warns.
        if (Opts.CoolingFactor <= 0.0 || Opts.CoolingFactor >= 1.0)
            Warning("OPTS-007", Format("Options.CoolingFactor %.4f (0..1 aralığında olmalı).",
                                       Opts.CoolingFactor));
    }

    // Collects the loads of one (class, subject) pair in input order. With a split, each group is
    // expected to be one such load.
    std::vector<TLoad> LoadsOfPair(std::int32_t classID, std::int32_t subjectID) const {
        std::vector<TLoad> loads;
        for (const TLoad& l : In.AllLoads())
            if (l.ClassID == classID && l.SubjectID == subjectID) loads.push_back(l);
        return loads;
    }

    // Splits whose class or subject is unknown were already reported by CheckSplits; they are
    // skipped here because their names are needed. With GroupCount above 1, the pair needs exactly
    // one load per group (a split of 3 with two loads gives LSPL-001), and all those loads need
    // equal hours. Any GroupCount of 1 or below with no loads only warns.
    void CheckLoadSplitConsistency() {
        for (const TSplit& s : In.AllSplits()) {
            TClassInfo cls;
            TSubjectInfo subj;
            if (!In.FindClass(s.ClassID, cls) || !In.FindSubject(s.SubjectID, subj)) continue;
            const std::vector<TLoad> loads = LoadsOfPair(s.ClassID, s.SubjectID);
            const char* className = cls.Name.c_str();
            const char* subjectName = subj.Name.c_str();
            if (s.GroupCount > 1) {
                const auto loadCount = static_cast<std::int32_t>(loads.size());
                if (loadCount != s.GroupCount)
                    Error("LSPL-001", Format("\"%s\"/\"%s\": split=%d, ancaq %d müəllim yükü var.",
                                             className, subjectName, s.GroupCount, loadCount));
                if (!loads.empty() && HoursDiffer(loads))
                    Error("LSPL-002",
                          Format("\"%s\"/\"%s\": split=%d, müəllim saatları eyni deyil (qrupların "
                                 "hamısı eyni anda dərsdə olmalıdır).",
                                 className, subjectName, s.GroupCount));
            } else if (loads.empty()) {
                Warning("LSPL-003",
                        Format("\"%s\"/\"%s\": split=1, ancaq heç bir yük təyin edilməyib.",
                               className, subjectName));
            }
        }
    }

    // Compares every load with the first one. The caller tests for an empty list before calling,
    // as front() requires.
    static bool HoursDiffer(const std::vector<TLoad>& loads) {
        for (const TLoad& l : loads)
            if (l.HoursPerCycle != loads.front().HoursPerCycle) return true;
        return false;
    }

    // Atoms per class: each (class, subject) pair counts the hours of its first
    // load only, so the parallel groups of a split are not counted twice.
    // 64-bit sums: the hours and limits are unchecked 32-bit values.
    std::map<std::int32_t, long long> AtomCountByClass() const {
        // Used as a set: only whether the pair was newly inserted matters.
        std::map<TClassSubjectKey, bool> seenPairs;
        std::map<std::int32_t, long long> atoms;
        for (const TLoad& l : In.AllLoads()) {
            // try_emplace returns false for a pair already seen. For example, two loads for class
            // 1 and subject 2 with 3 hours each add 3, not 6.
            if (!seenPairs.try_emplace(TClassSubjectKey::Make(l.ClassID, l.SubjectID), true).second)
                continue;
            atoms[l.ClassID] += l.HoursPerCycle;
        }
        return atoms;
    }

    // Capacity is working days × MaxHoursPerDay × weeks: 5 days, 6 hours and 2 weeks give 60, so
    // 61 atoms is an error. The minimum is computed the same way from MinHoursPerDay and only
    // warns.
    void CheckBalance() {
        const std::map<std::int32_t, long long> atomsByClass = AtomCountByClass();
        for (const TClassInfo& c : In.AllClasses()) {
            const auto found = atomsByClass.find(c.ID);
            // A class with no loads has 0 atoms, so it can only trip the minimum check.
            const long long atoms = found == atomsByClass.end() ? 0 : found->second;
            const std::int32_t days = WorkingDayCount(c.WorkingDays);
            // The first factor is widened before multiplying, so the whole product is taken in 64
            // bits.
            const long long capacity = static_cast<long long>(days) * c.MaxHoursPerDay * Weeks;
            if (atoms > capacity)
                Error(
                    "BAL-001",
                    Format(
                        "\"%s\": dövr boyu %lld atom var, maksimum tutum %lld (%d gün × %d saat × "
                        "%d həftə).",
                        c.Name.c_str(), atoms, capacity, days, c.MaxHoursPerDay, Weeks));
            // A non-positive minimum and an empty set of days were already reported by
            // CheckClassLimits, so the minimum check is skipped for them.
            if (c.MinHoursPerDay <= 0 || days == 0) continue;
            const long long minimumNeed = static_cast<long long>(c.MinHoursPerDay) * days * Weeks;
            if (atoms < minimumNeed)
                Warning(
                    "BAL-002",
                    Format(
                        "\"%s\": atom sayı %lld min tələbatdan azdır (%d gün × %d saat × %d həftə "
                        "= %lld).",
                        c.Name.c_str(), atoms, days, c.MinHoursPerDay, Weeks, minimumNeed));
        }
    }

    // These members are references, so the input must outlive the validator. Validate builds and
    // runs it within one expression.
    const TScheduleInput& In;
    const TSolverOptions& Opts;
    const std::int32_t Weeks;
    TValidationResult Result;
};

std::int32_t CountOf(const std::vector<TValidationIssue>& issues, TValidationSeverity severity) {
    std::int32_t count = 0;
    for (const TValidationIssue& issue : issues)
        if (issue.Severity == severity) ++count;
    return count;
}

const char* SeverityLabel(TValidationSeverity severity) {
    // Any severity other than vsError gets the warning label.
    return severity == vsError ? "SƏHV   " : "XBR-LIQ";
}

}  // namespace

// Both counts scan the whole issue list on each call; nothing is cached.
std::int32_t TValidationResult::ErrorCount() const {
    return CountOf(Issues, vsError);
}
std::int32_t TValidationResult::WarningCount() const {
    return CountOf(Issues, vsWarning);
}

std::string TValidationResult::Summary() const {
    // One header line with both counts is followed by one line per issue, in the order the checks
    // raised them, each ending in CR LF.
    std::string text =
        Format("Validasiya: %d səhv, %d xəbərdarlıq.\r\n", ErrorCount(), WarningCount());
    // Concatenated rather than formatted, so a description is copied whole.
    for (const TValidationIssue& issue : Issues)
        text += std::string("  [") + SeverityLabel(issue.Severity) + "] " + issue.Code + ": " +
                issue.Description + "\r\n";
    return text;
}

// Each call validates afresh, with a temporary validator, and returns the result that Run moved
// out.
TValidationResult TScheduleInput::Validate() const {
    return TValidator(*this).Run();
}

}  // namespace korvane
