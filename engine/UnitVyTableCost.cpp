/*
 * Scores a schedule against the soft rules and lists their breaches as violations. Six Add*
 * functions each walk classes or teachers over weeks, days and hours, cut to the schedule's size
 * by TGridSpan, and feed one TTerm. ComputeRaw runs all six, and ComputeBreakdown scales each raw
 * sum by its weight and adds them up. CollectSoftViolations repeats five of those walks to emit
 * readable TViolation records; the early-hour rule feeds only the cost. The calculator only reads
 * the borrowed input, the decomposition and the schedule it is given.
 */
#include "engine/UnitVyTableCost.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// The hours of one day at which a row holds something matching a predicate, as a
// bit set (a day has at most 24 hours).
struct TDayHours {
    // Bit h stands for hour h counted from the day's first cell.
    std::uint32_t Mask = 0;

    // First and Span use ctz/clz, which need a non-empty mask, so every caller checks Count first
    // or guards on it.
    std::int32_t Count() const { return __builtin_popcount(Mask); }
    std::int32_t First() const { return __builtin_ctz(Mask); }
    // Hours from the first to the last set bit inclusive. For Mask 0b10110 (hours 1, 2 and 4): 32
    // - clz = 5, minus First 1 gives Span 4. Span - Count = 1 is the number of free holes in
    // between.
    std::int32_t Span() const { return 32 - __builtin_clz(Mask) - First(); }
    // Pairs of set bits on adjacent hours. For 0b10110: 0b10110 & 0b01011 = 0b00010, so 1 (hours 1
    // and 2).
    std::int32_t Neighbours() const { return __builtin_popcount(Mask & (Mask >> 1)); }
};

// Tests cells dayStart .. dayStart + hours - 1 and sets bit h for each match.
template <typename Pred>
TDayHours HoursWhere(std::int32_t dayStart, std::int32_t hours, Pred pred) {
    TDayHours out;
    for (std::int32_t h = 0; h < hours; ++h)
        if (pred(dayStart + h)) out.Mask |= 1u << h;
    return out;
}

// The cells the walks may read: the options' dimensions, cut to the schedule's
// own (a schedule kept from an earlier input may be smaller).
struct TGridSpan {
    // Never more than the schedule's weeks, so walks stay inside its rows.
    std::int32_t Weeks;
    // Never more than the schedule's hours per day.
    std::int32_t Hours;
    std::int32_t SlotsPerWeek;

    TGridSpan(const TSolverOptions& options, const TSchedule& schedule)
        : Weeks(std::clamp(options.WeeksInCycle(), 0, schedule.WeeksInCycle())),
          Hours(std::clamp(options.HoursPerDay, 0, schedule.HoursPerDay())),
          SlotsPerWeek(schedule.SlotsPerWeek()) {}

    // Steps days by the schedule's own HoursPerDay, not by the cut Hours, so cells line up with
    // the schedule's layout. With 40 slots a week and 8 hours a day, week 1 and day value 2 start
    // at cell 56.
    std::int32_t DayStart(const TSchedule& schedule, std::int32_t week, int day) const {
        return week * SlotsPerWeek + day * schedule.HoursPerDay();
    }
};

// An empty row, for a class or teacher without one, reads as free at every cell; -1 marks a free
// cell.
bool RowBusy(const TSchedule::Row& row, std::int32_t cell) {
    return !row.empty() && row[cell] != -1;
}

// The subject of the lesson in a class cell, -1 for a free cell or an unknown atom.
std::int32_t SubjectAt(const TAtomDecomposition& decomp, const TSchedule::Row& row,
                       std::int32_t cell) {
    if (!RowBusy(row, cell)) return -1;
    // An ID that the decomposition does not know counts as a free cell for subject checks.
    const TAtomLesson* atom = decomp.FindAtom(row[cell]);
    return atom == nullptr ? -1 : atom->SubjectID;
}

// The hours of one class day at which the row holds a lesson of the subject.
TDayHours SubjectHours(const TSchedule& schedule, const TGridSpan& span,
                       const TAtomDecomposition& decomp, const TSchedule::Row& row,
                       std::int32_t subjectID, std::int32_t week, int day) {
    return HoursWhere(span.DayStart(schedule, week, day), span.Hours,
                      [&](std::int32_t c) { return SubjectAt(decomp, row, c) == subjectID; });
}

// The hours of one day at which a class or teacher row holds a lesson.
TDayHours BusyHours(const TSchedule& schedule, const TGridSpan& span, const TSchedule::Row& row,
                    std::int32_t week, int day) {
    return HoursWhere(span.DayStart(schedule, week, day), span.Hours,
                      [&](std::int32_t c) { return RowBusy(row, c); });
}

TSlotKey SlotOf(std::int32_t week, int day, std::int32_t hour) {
    return TSlotKey::Make(week, static_cast<TWeekDay>(day), hour);
}

// A soft violation starts with no atom or teacher (-1) and room 0; callers fill AtomID and
// TeacherID where they know them.
TViolation SoftViolation(TViolationKind kind, std::int32_t classID, std::int32_t subjectID,
                         const TSlotKey& slot, std::string text) {
    TViolation v;
    v.Kind = kind;
    v.AtomID = -1;
    v.ClassID = classID;
    v.TeacherID = -1;
    v.SubjectID = subjectID;
    v.RoomID = 0;
    v.Slot = slot;
    v.Description = std::move(text);
    return v;
}

// The subjects of a class's loads with their target hours, in ascending subject ID.
std::map<std::int32_t, std::int32_t> LoadSubjectsOf(const TScheduleInput& input,
                                                    std::int32_t classID) {
    std::map<std::int32_t, std::int32_t> subjects;
    for (const TLoad& load : input.AllLoads()) {
        if (load.ClassID != classID) continue;
        // Several loads of one class and subject keep the largest HoursPerCycle, not the sum.
        // Loads of 3 and 2 hours give 3.
        auto [it, inserted] = subjects.try_emplace(load.SubjectID, load.HoursPerCycle);
        if (!inserted) it->second = std::max(it->second, load.HoursPerCycle);
    }
    return subjects;
}

std::string SubjectName(const TScheduleInput& input, std::int32_t id) {
    TSubjectInfo info;
    // The result of the lookup is not checked; the name is whatever info holds after the call.
    input.FindSubject(id, info);
    return info.Name;
}

std::string TeacherName(const TScheduleInput& input, std::int32_t id) {
    TTeacherInfo info;
    // As in SubjectName, the lookup's result is ignored.
    input.FindTeacher(id, info);
    return info.Name;
}

}  // namespace

std::int32_t CostWindowStart(const TClassInfo& cls, const TSolverOptions& options) {
    // Shift is taken as counted from 1, so shift 1 reads ShiftStart(0). Without the shift rule the
    // window starts at hour 0.
    return ShiftRuleApplies(cls, options) ? options.ShiftStart(cls.Shift - 1) : 0;
}

// Uses the same largest-load rule as LoadSubjectsOf; 0 when the class has no load of the subject.
std::int32_t PairTargetHours(const TScheduleInput& input, std::int32_t classID,
                             std::int32_t subjectID) {
    std::int32_t target = 0;
    for (const TLoad& load : input.AllLoads())
        if (load.ClassID == classID && load.SubjectID == subjectID)
            target = std::max(target, load.HoursPerCycle);
    return target;
}

std::string TCostBreakdown::Summary() const {
    // One fixed-width line per term with its weighted cost and unweighted hit count, then the
    // total, ending lines with CRLF.
    std::string s = "--- Soft cost detalları ---\r\n";
    s += Format("  5.1 Erkən saat:        %8.2f  (%d hit)\r\n", EarlyCost, EarlyHits);
    s += Format("  5.2 Ardıcıllıq:        %8.2f  (%d hit)\r\n", ConsecutiveCost, ConsecutiveHits);
    s += Format("  5.3 Müəllim qadağası:  %8.2f  (%d hit)\r\n", TeacherUnavailCost,
                TeacherUnavailHits);
    s += Format("  5.4 Müəllim fasiləsi:  %8.2f  (%d hit)\r\n", TeacherGapCost, TeacherGapHits);
    s += Format("  2.4b Min saat (soft):  %8.2f  (%d hit)\r\n", ClassMinHoursCost,
                ClassMinHoursHits);
    s += Format("  Fənn paylanması:       %8.2f  (%d hit)\r\n", SubjectDayDensityCost,
                SubjectDayDensityHits);
    s += "  ---\r\n";
    s += Format("  Cəmi:                  %8.2f\r\n", Total);
    return s;
}

TCostCalculator::TCostCalculator(const TScheduleInput* input, const TAtomDecomposition& decomp)
    : FInput(input), FDecomp(&decomp) {
    // A null input is refused with ECost. The decomposition is kept by address and must outlive
    // the calculator.
    if (input == nullptr) throw ECost("TCostCalculator: AInput nil ola bilməz.");
    // Weights are read once here, so every later cost uses the options as they were at
    // construction.
    FWeights = input->Options().Weights;
}

// ------------------------------------------------------------------- terms

void TCostCalculator::AddEarly(TTerm& term, const TSchedule& schedule) const {
    const TSolverOptions& options = FInput->Options();
    const TGridSpan span(options, schedule);
    for (const TClassInfo& cls : FInput->AllClasses()) {
        const TSchedule::Row& row = schedule.ClassRow(cls.ID);
        if (row.empty()) continue;
        // Hours are measured from the class's window start, so a shifted class is not charged for
        // its shift's offset.
        const std::int32_t start = CostWindowStart(cls, options);
        for (std::int32_t w = 0; w < span.Weeks; ++w)
            for (int d = wdMonday; d <= wdSunday; ++d) {
                if (!cls.WorkingDays.Contains(static_cast<TWeekDay>(d))) continue;
                const std::int32_t dayStart = span.DayStart(schedule, w, d);
                for (std::int32_t h = 0; h < span.Hours; ++h) {
                    const std::int32_t subjectID = SubjectAt(*FDecomp, row, dayStart + h);
                    TEarlyPreference pref;
                    if (subjectID == -1 || !FInput->GetEarlyPreference(cls.ID, subjectID, pref))
                        continue;
                    // Hours at or before the window start cost nothing. With start 2, a preferred
                    // lesson at hour 5 and weight 1.5, the cost is 3 × 1.5 = 4.5.
                    if (h - start > 0) term.Add((h - start) * pref.Weight);
                }
            }
    }
}

void TCostCalculator::AddConsecutive(TTerm& term, const TSchedule& schedule) const {
    const TGridSpan span(FInput->Options(), schedule);
    const std::vector<TSubjectInfo> subjects = FInput->AllSubjects();
    for (const TClassInfo& cls : FInput->AllClasses()) {
        // The row may be empty; SubjectHours then finds no lessons.
        const TSchedule::Row& row = schedule.ClassRow(cls.ID);
        for (const TSubjectInfo& subject : subjects) {
            const TConsecutivePolicy policy = FInput->GetConsecutivePolicy(cls.ID, subject.ID);
            if (policy == cpNoPreference) continue;
            std::int32_t singles = 0;
            std::int32_t extras = 0;
            for (std::int32_t w = 0; w < span.Weeks; ++w)
                for (int d = wdMonday; d <= wdSunday; ++d) {
                    if (!cls.WorkingDays.Contains(static_cast<TWeekDay>(d))) continue;
                    const TDayHours day =
                        SubjectHours(schedule, span, *FDecomp, row, subject.ID, w, d);
                    const std::int32_t n = day.Count();
                    // For forced pairs, a day with one lesson counts as a single and a day with n
                    // ≥ 3 adds n - 2 extras. Both are charged only after the last week.
                    if (policy == cpForcePaired) {
                        if (n == 1) ++singles;
                        if (n >= 3) extras += n - 2;
                    }
                    if (n < 2) continue;
                    // Gaps are free hours between the subject's first and last lesson that day.
                    const std::int32_t gaps = day.Span() - n;
                    if (policy == cpPreferConsecutive && gaps > 0) term.Add(10.0 * gaps);
                    if (policy == cpPreferSpread && day.Neighbours() > 0)
                        term.Add(10.0 * day.Neighbours());
                    // A broken pair costs five times as much per hole as a gap under
                    // cpPreferConsecutive.
                    if (policy == cpForcePaired && gaps > 0) term.Add(50.0 * gaps);
                }
            if (policy != cpForcePaired) continue;
            const std::int32_t target = PairTargetHours(*FInput, cls.ID, subject.ID);
            if (target <= 0) continue;
            // An odd target allows exactly one single day. With target 5 and 2 single days, one is
            // excess and costs 50.
            const std::int32_t excessSingles = singles - target % 2;
            if (excessSingles > 0) term.Add(50.0 * excessSingles);
            if (extras > 0) term.Add(50.0 * extras);
        }
    }
}

void TCostCalculator::AddTeacherUnavail(TTerm& term, const TSchedule& schedule) const {
    for (const TTeacherUnavailability& u : FInput->AllTeacherUnavailabilities())
        if (schedule.CheckedTeacherAtom(u.TeacherID, TSlotKey::Make(u.Week, u.Day, u.Hour)) != -1)
            term.Add(1.0);
}

void TCostCalculator::AddTeacherGaps(TTerm& term, const TSchedule& schedule) const {
    const TGridSpan span(FInput->Options(), schedule);
    for (const TTeacherInfo& teacher : FInput->AllTeachers()) {
        const TSchedule::Row& row = schedule.TeacherRow(teacher.ID);
        if (row.empty()) continue;
        for (std::int32_t w = 0; w < span.Weeks; ++w)
            for (int d = wdMonday; d <= wdSunday; ++d) {
                const TDayHours day = BusyHours(schedule, span, row, w, d);
                if (day.Count() < 2) continue;
                // With busy hours 1, 2 and 5, Span 5 minus Count 3 gives 2 gaps.
                const std::int32_t gaps = day.Span() - day.Count();
                if (gaps > 0) term.Add(gaps);
            }
    }
}

void TCostCalculator::AddClassMinHours(TTerm& term, const TSchedule& schedule) const {
    const TGridSpan span(FInput->Options(), schedule);
    for (const TClassInfo& cls : FInput->AllClasses()) {
        const TSchedule::Row& row = schedule.ClassRow(cls.ID);
        const double m = cls.MinHoursPerDay;
        for (std::int32_t w = 0; w < span.Weeks; ++w)
            for (int d = wdMonday; d <= wdSunday; ++d) {
                if (!cls.WorkingDays.Contains(static_cast<TWeekDay>(d))) continue;
                const std::int32_t n = BusyHours(schedule, span, row, w, d).Count();
                // An empty working day costs 4m² and a short day (m - n)². With m = 4, an empty
                // day costs 64 and a day with 1 hour costs 9.
                if (n == 0)
                    term.Add(4.0 * m * m);
                else if (n < cls.MinHoursPerDay)
                    term.Add((m - n) * (m - n));
            }
    }
}

void TCostCalculator::AddSubjectDayDensity(TTerm& term, const TSchedule& schedule) const {
    const TSolverOptions& options = FInput->Options();
    const TGridSpan span(options, schedule);
    for (const TClassInfo& cls : FInput->AllClasses()) {
        // Uses the options' full cycle, not the span cut to the schedule, so the per-day target
        // does not shrink with a smaller schedule.
        const std::int32_t dayCount = cls.WorkingDays.Count() * options.WeeksInCycle();
        if (dayCount <= 0) continue;
        const TSchedule::Row& row = schedule.ClassRow(cls.ID);
        for (const auto& [subjectID, target] : LoadSubjectsOf(*FInput, cls.ID)) {
            // Forced-pair subjects are skipped; their spread is scored by AddConsecutive.
            if (target < 1 || FInput->GetConsecutivePolicy(cls.ID, subjectID) == cpForcePaired)
                continue;
            const double perDay = static_cast<double>(target) / dayCount;
            for (std::int32_t w = 0; w < span.Weeks; ++w)
                for (int d = wdMonday; d <= wdSunday; ++d) {
                    if (!cls.WorkingDays.Contains(static_cast<TWeekDay>(d))) continue;
                    const std::int32_t n =
                        SubjectHours(schedule, span, *FDecomp, row, subjectID, w, d).Count();
                    const double x = n - perDay;
                    // Deviations within 0.01 are treated as on target.
                    if (std::fabs(x) <= 0.01) continue;
                    // Adds the squared deviation straight to Sum, and a hit only when the day is
                    // off by at least half an hour. With target 3 over 5 days, perDay is 0.6: an
                    // empty day adds 0.36 and is a hit, while a day with 1 hour adds 0.16 and is
                    // not.
                    term.Sum += x * x;
                    if (std::fabs(x) >= 0.5) ++term.Hits;
                }
        }
    }
}

TCostCalculator::TRawTerms TCostCalculator::ComputeRaw(const TSchedule& schedule) const {
    TRawTerms raw;
    // Each term reads only the schedule and fills its own TTerm, so the order of these calls does
    // not change the result.
    AddEarly(raw.Early, schedule);
    AddConsecutive(raw.Consecutive, schedule);
    AddTeacherUnavail(raw.TeacherUnavail, schedule);
    AddTeacherGaps(raw.TeacherGap, schedule);
    AddClassMinHours(raw.ClassMinHours, schedule);
    AddSubjectDayDensity(raw.SubjectDayDensity, schedule);
    return raw;
}

double TCostCalculator::ComputeTotal(const TSchedule& schedule) const {
    // Builds the full breakdown and keeps only its total.
    return ComputeBreakdown(schedule).Total;
}

TCostBreakdown TCostCalculator::ComputeBreakdown(const TSchedule& schedule) const {
    const TRawTerms raw = ComputeRaw(schedule);
    TCostBreakdown b;
    // Each cost is the raw sum times its weight; hit counts pass through unweighted.
    b.EarlyCost = raw.Early.Sum * FWeights.EarlyPreference;
    b.ConsecutiveCost = raw.Consecutive.Sum * FWeights.ConsecutiveViolation;
    b.TeacherUnavailCost = raw.TeacherUnavail.Sum * FWeights.TeacherUnavailable;
    b.TeacherGapCost = raw.TeacherGap.Sum * FWeights.TeacherGap;
    b.ClassMinHoursCost = raw.ClassMinHours.Sum * FWeights.ClassMinHours;
    b.SubjectDayDensityCost = raw.SubjectDayDensity.Sum * FWeights.SubjectDayDensity;
    b.Total = b.EarlyCost + b.ConsecutiveCost + b.TeacherUnavailCost + b.TeacherGapCost +
              b.ClassMinHoursCost + b.SubjectDayDensityCost;
    b.EarlyHits = raw.Early.Hits;
    b.ConsecutiveHits = raw.Consecutive.Hits;
    b.TeacherUnavailHits = raw.TeacherUnavail.Hits;
    b.TeacherGapHits = raw.TeacherGap.Hits;
    b.ClassMinHoursHits = raw.ClassMinHours.Hits;
    b.SubjectDayDensityHits = raw.SubjectDayDensity.Hits;
    return b;
}

// -------------------------------------------------------- soft violations

std::vector<TViolation> TCostCalculator::CollectSoftViolations(const TSchedule& schedule) const {
    // No collector matches the early-hour term, so early costs never appear in this list.
    std::vector<TViolation> out;
    CollectUnavailable(out, schedule);
    CollectConsecutive(out, schedule);
    CollectTeacherGaps(out, schedule);
    CollectClassMinHours(out, schedule);
    CollectDensity(out, schedule);
    return out;
}

void TCostCalculator::CollectUnavailable(std::vector<TViolation>& out,
                                         const TSchedule& schedule) const {
    for (const TTeacherUnavailability& u : FInput->AllTeacherUnavailabilities()) {
        const TSlotKey slot = TSlotKey::Make(u.Week, u.Day, u.Hour);
        // The violation carries the lesson's atom and teacher but no class or subject (-1).
        const std::int32_t atomID = schedule.CheckedTeacherAtom(u.TeacherID, slot);
        if (atomID == -1) continue;
        TViolation v = SoftViolation(
            vkTeacherUnavailable, -1, -1, slot,
            Format("\"%s\" istəmədiyi slotda dərsi var: %s",
                   TeacherName(*FInput, u.TeacherID).c_str(), slot.ToString().c_str()));
        v.AtomID = atomID;
        v.TeacherID = u.TeacherID;
        out.push_back(std::move(v));
    }
}

void TCostCalculator::CollectConsecutive(std::vector<TViolation>& out,
                                         const TSchedule& schedule) const {
    const TGridSpan span(FInput->Options(), schedule);
    const std::vector<TSubjectInfo> subjects = FInput->AllSubjects();
    for (const TClassInfo& cls : FInput->AllClasses()) {
        const TSchedule::Row& row = schedule.ClassRow(cls.ID);
        for (const TSubjectInfo& subject : subjects) {
            const TConsecutivePolicy policy = FInput->GetConsecutivePolicy(cls.ID, subject.ID);
            if (policy == cpNoPreference) continue;
            // Unlike AddConsecutive, single days and extra lessons of forced pairs produce no
            // violation; only holes on a day do.
            for (std::int32_t w = 0; w < span.Weeks; ++w)
                for (int d = wdMonday; d <= wdSunday; ++d) {
                    if (!cls.WorkingDays.Contains(static_cast<TWeekDay>(d))) continue;
                    const TDayHours day =
                        SubjectHours(schedule, span, *FDecomp, row, subject.ID, w, d);
                    const std::int32_t n = day.Count();
                    if (n < 2) continue;
                    const char* fmt = nullptr;
                    // n < Span is the same test as gaps > 0 in the cost.
                    if (policy == cpPreferConsecutive && n < day.Span())
                        fmt = "\"%s\"/\"%s\": %s günündə %d saat dərs ardıcıl deyil.";
                    else if (policy == cpPreferSpread && day.Neighbours() > 0)
                        fmt =
                            "\"%s\"/\"%s\": %s günündə %d saat dərs yan-yanadır (səpələnmə "
                            "pozulub).";
                    else if (policy == cpForcePaired && n < day.Span())
                        fmt = "\"%s\"/\"%s\": %s günündə %d saat ardıcıl deyil (qoşalama pozulub).";
                    if (fmt == nullptr) continue;
                    // One violation per day, placed at the subject's first hour that day, however
                    // many holes or neighbours it has.
                    out.push_back(SoftViolation(
                        vkConsecutivePolicy, cls.ID, subject.ID, SlotOf(w, d, day.First()),
                        Format(fmt, cls.Name.c_str(), subject.Name.c_str(),
                               LongDayName(static_cast<TWeekDay>(d)).c_str(), n)));
                }
        }
    }
}

void TCostCalculator::CollectTeacherGaps(std::vector<TViolation>& out,
                                         const TSchedule& schedule) const {
    const TGridSpan span(FInput->Options(), schedule);
    for (const TTeacherInfo& teacher : FInput->AllTeachers()) {
        const TSchedule::Row& row = schedule.TeacherRow(teacher.ID);
        if (row.empty()) continue;
        for (std::int32_t w = 0; w < span.Weeks; ++w)
            for (int d = wdMonday; d <= wdSunday; ++d) {
                const TDayHours day = BusyHours(schedule, span, row, w, d);
                // Count ≥ Span means the busy hours have no holes.
                if (day.Count() < 2 || day.Count() >= day.Span()) continue;
                TViolation v = SoftViolation(
                    vkTeacherGap, -1, -1, SlotOf(w, d, day.First()),
                    Format("\"%s\": %s günündə %d boş slot fasiləsi.", teacher.Name.c_str(),
                           LongDayName(static_cast<TWeekDay>(d)).c_str(),
                           day.Span() - day.Count()));
                v.TeacherID = teacher.ID;
                out.push_back(std::move(v));
            }
    }
}

void TCostCalculator::CollectClassMinHours(std::vector<TViolation>& out,
                                           const TSchedule& schedule) const {
    const TGridSpan span(FInput->Options(), schedule);
    for (const TClassInfo& cls : FInput->AllClasses()) {
        const TSchedule::Row& row = schedule.ClassRow(cls.ID);
        for (std::int32_t w = 0; w < span.Weeks; ++w)
            for (int d = wdMonday; d <= wdSunday; ++d) {
                if (!cls.WorkingDays.Contains(static_cast<TWeekDay>(d))) continue;
                const TDayHours day = BusyHours(schedule, span, row, w, d);
                const std::int32_t n = day.Count();
                // An empty working day is skipped here, though AddClassMinHours charges it 4m².
                if (n == 0 || n >= cls.MinHoursPerDay) continue;
                out.push_back(SoftViolation(
                    vkClassMinHoursSoft, cls.ID, -1, SlotOf(w, d, day.First()),
                    Format("\"%s\": %s günündə yalnız %d saat (Min=%d).", cls.Name.c_str(),
                           LongDayName(static_cast<TWeekDay>(d)).c_str(), n, cls.MinHoursPerDay)));
            }
    }
}

void TCostCalculator::CollectDensity(std::vector<TViolation>& out,
                                     const TSchedule& schedule) const {
    const TSolverOptions& options = FInput->Options();
    const TGridSpan span(options, schedule);
    for (const TClassInfo& cls : FInput->AllClasses()) {
        const std::int32_t dayCount = cls.WorkingDays.Count() * options.WeeksInCycle();
        if (dayCount <= 0) continue;
        const TSchedule::Row& row = schedule.ClassRow(cls.ID);
        for (const auto& [subjectID, target] : LoadSubjectsOf(*FInput, cls.ID)) {
            if (target < 1 || FInput->GetConsecutivePolicy(cls.ID, subjectID) == cpForcePaired)
                continue;
            const double perDay = static_cast<double>(target) / dayCount;
            // perDay is never negative, so the cast is its floor.
            const auto lo = static_cast<std::int32_t>(perDay);
            // lo and hi are the floor and ceiling of perDay. With perDay 0.6 the range is 0..1, so
            // only days with 2 or more lessons are reported.
            const std::int32_t hi = perDay > lo ? lo + 1 : lo;
            const std::string subjectName = SubjectName(*FInput, subjectID);
            for (std::int32_t w = 0; w < span.Weeks; ++w)
                for (int d = wdMonday; d <= wdSunday; ++d) {
                    if (!cls.WorkingDays.Contains(static_cast<TWeekDay>(d))) continue;
                    const TDayHours day =
                        SubjectHours(schedule, span, *FDecomp, row, subjectID, w, d);
                    const std::int32_t n = day.Count();
                    // This range test differs from the cost's 0.5 hit threshold, so a day can cost
                    // without being listed.
                    if (n >= lo && n <= hi) continue;
                    out.push_back(SoftViolation(
                        vkSubjectDayDensity, cls.ID, subjectID,
                        SlotOf(w, d, n > 0 ? day.First() : 0),
                        Format("\"%s\" / %s: %s günündə %d saat (gözlənilən: %d..%d, hədəf=%.2f).",
                               cls.Name.c_str(), subjectName.c_str(),
                               LongDayName(static_cast<TWeekDay>(d)).c_str(), n, lo, hi, perDay)));
                }
        }
    }
}

}  // namespace korvane
