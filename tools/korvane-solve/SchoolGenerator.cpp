/*
 * Builds a random school timetable input by first laying out a concrete timetable and then
 * deriving the input from it. Run clears the input, sets solver options and adds subjects. Each
 * class then gets daily lesson counts, its cells and a shuffled subject mix; every subject's cells
 * go to teachers free at all of them, and shared rooms that are not yet booked there. Teacher Busy
 * flags and room flags persist across classes, so the loads and room requirements emitted always
 * fit at least that layout. rng_ is drawn in a fixed order, so its seed decides the result.
 */
#include "tools/korvane-solve/SchoolGenerator.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/UnitVyTableFormat.h"
#include "engine/UnitVyTableRandom.h"

namespace korvane {

namespace {

struct SubjectSpec {
    const char* Name;
    int WeeklyHours;
    const char* SharedRoom;  // nullptr: taught in the class's own room
};

// Weekly hours of a typical secondary class; the list is cut or topped up to
// the class's real number of lessons.
const SubjectSpec kSubjects[] = {
    {"Riyaziyyat", 5, nullptr},   {"Ana dili", 4, nullptr},      {"Ədəbiyyat", 3, nullptr},
    {"İngilis dili", 3, nullptr}, {"Tarix", 2, nullptr},         {"Coğrafiya", 2, nullptr},
    {"Biologiya", 2, nullptr},    {"Fizika", 2, nullptr},        {"Kimya", 2, "Laboratoriya"},
    {"Bədən tərbiyəsi", 2, "İdman zalı"}, {"İnformatika", 1, "Kompüter otağı"},
    {"Rus dili", 2, nullptr},     {"Musiqi", 1, nullptr},        {"Təsviri incəsənət", 1, nullptr},
};
// The number of entries in kSubjects. The weekly hours in the table add up to 32, which SubjectMix
// tops up or cuts against.
constexpr int kSubjectCount = static_cast<int>(sizeof kSubjects / sizeof kSubjects[0]);
// Weekly teaching hours of a teacher: at most the maximum, and at least the
// minimum for all but the last teachers of a subject.
constexpr int kMinTeacherHours = 15;
// Both limits are scaled by the number of weeks where they are used; with 2 weeks a teacher holds
// at most 50 cycle hours.
constexpr int kMaxTeacherHours = 25;
// These subjects are split only when Splits is on, and then only in classes whose index is
// divisible by 3.
const char* const kSplitSubjects[] = {"İngilis dili", "İnformatika"};

using SlotSet = std::vector<std::int32_t>;  // cell indices of a schedule row

// Busy has one flag per cell of the whole cycle, and Hours counts the cycle hours assigned so far.
struct Teacher {
    std::int32_t ID;
    int Subject;
    std::vector<bool> Busy;
    int Hours = 0;
};

class Generator {
public:
    Generator(const TSchoolGeneratorOptions& o, TScheduleInput& input)
        : opt_(o), input_(input), rng_(o.Seed, 0x4b6f7276616e65ULL) {
        shiftCount_ = o.Shifts ? 2 : 1;
        // With two shifts a day row is twice as long; for example Hours 6 gives hoursPerDay_ 12,
        // and slotsTotal_ = Weeks * kDaysPerWeek * 12.
        hoursPerDay_ = o.Hours * shiftCount_;
        slotsTotal_ = o.Weeks * kDaysPerWeek * hoursPerDay_;
    }

    void Run() {
        // The input is cleared first, so an input that already holds data is replaced rather than
        // appended to.
        input_.Clear();
        SetOptions();
        for (int s = 0; s < kSubjectCount; ++s) subjectIDs_.push_back(input_.AddSubject(kSubjects[s].Name));
        for (std::int32_t c = 0; c < opt_.Classes; ++c) AddClassWithLessons(c);
        AddTeacherUnavailability();
    }

private:
    void SetOptions() {
        TSolverOptions o = TSolverOptions::Default();
        // Weeks is clamped to 1..4 and shifted down by one to get the form value, so Weeks 2 gives
        // form value 1.
        o.Form = static_cast<TFormType>(std::clamp(opt_.Weeks, 1, 4) - 1);
        o.HoursPerDay = hoursPerDay_;
        o.ShiftCount = shiftCount_;
        o.ShiftHours = {opt_.Hours, shiftCount_ > 1 ? opt_.Hours : 0, 0};
        input_.SetOptions(o);
    }

    // Cells are ordered by week, then day, then hour; week 1, day 2, hour 3 is (kDaysPerWeek + 2)
    // * hoursPerDay_ + 3.
    std::int32_t Cell(int week, int day, int hour) const { return (week * kDaysPerWeek + day) * hoursPerDay_ + hour; }

    // Lessons per working day: mostly full days, a shorter day now and then.
    std::vector<int> DailyCounts() {
        std::vector<int> counts;
        for (int w = 0; w < opt_.Weeks; ++w)
            for (int d = 0; d < 5; ++d) counts.push_back(std::max(1, opt_.Hours - rng_.Below(3)));
        return counts;
    }

    // One subject index per lesson of the cycle, shuffled into the class's slots.
    std::vector<int> SubjectMix(int lessons) {
        std::vector<int> mix;
        // Subjects are taken in table order, each WeeklyHours * Weeks times, until the lesson
        // count is reached, so subjects at the end of the table are dropped first. Lessons beyond
        // the table's total cycle through the first four subjects.
        for (int s = 0; s < kSubjectCount && static_cast<int>(mix.size()) < lessons; ++s)
            for (int h = 0; h < kSubjects[s].WeeklyHours * opt_.Weeks && static_cast<int>(mix.size()) < lessons; ++h)
                mix.push_back(s);
        for (int s = 0; static_cast<int>(mix.size()) < lessons; s = (s + 1) % 4) mix.push_back(s);
        // This Fisher–Yates shuffle randomises which cell each subject lands on.
        for (int i = static_cast<int>(mix.size()) - 1; i > 0; --i) std::swap(mix[i], mix[rng_.Below(i + 1)]);
        return mix;
    }

    void AddClassWithLessons(std::int32_t index) {
        // With shifts, even-index classes use shift 1 and odd ones shift 2; shift 2 starts at hour
        // opt_.Hours, the second half of the row.
        const int shift = opt_.Shifts ? 1 + index % 2 : 0;
        const int start = shift == 2 ? opt_.Hours : 0;
        const std::vector<int> counts = DailyCounts();
        const int minCount = *std::min_element(counts.begin(), counts.end());
        const int maxCount = *std::max_element(counts.begin(), counts.end());

        TClassInfo info;
        // Names use grade 5 + index / 4 and letters a to d, so index 5 becomes "6b".
        info.Name = Format("%d%c", 5 + index / 4, static_cast<char>('a' + index % 4));
        info.WorkingDays = DefaultWorkingDays();
        info.MinHoursPerDay = minCount;
        info.MaxHoursPerDay = maxCount;
        info.Shift = shift;
        const std::int32_t classID = input_.AddClass(info);

        SlotSet cells;
        // k walks counts in the same week-then-day order in which DailyCounts built it.
        for (int w = 0, k = 0; w < opt_.Weeks; ++w)
            for (int d = 0; d < 5; ++d, ++k)
                for (int h = 0; h < counts[k]; ++h) cells.push_back(Cell(w, d, start + h));
        const std::vector<int> mix = SubjectMix(static_cast<int>(cells.size()));
        std::vector<SlotSet> bySubject(kSubjectCount);
        // Cell i goes to subject mix[i], giving each subject a fixed set of cells in the class's
        // timetable.
        for (std::size_t i = 0; i < cells.size(); ++i) bySubject[mix[i]].push_back(cells[i]);

        for (int s = 0; s < kSubjectCount; ++s)
            if (!bySubject[s].empty()) AddPair(classID, s, bySubject[s], index);
        AddPreferences(classID, index, counts, start);
    }

    bool IsSplit(int subject, std::int32_t classIndex) const {
        if (!opt_.Splits || classIndex % 3 != 0) return false;
        return std::any_of(std::begin(kSplitSubjects), std::end(kSplitSubjects),
                           [&](const char* n) { return std::string(n) == kSubjects[subject].Name; });
    }

    void AddPair(std::int32_t classID, int subject, const SlotSet& cells, std::int32_t classIndex) {
        const int groups = IsSplit(subject, classIndex) ? 2 : 1;
        std::vector<Teacher*> chosen;
        // chosen is passed in, so a split's second group cannot pick the first group's teacher. A
        // new teacher pushed onto the deque leaves earlier pointers in chosen valid.
        for (int g = 0; g < groups; ++g) chosen.push_back(&FreeTeacher(subject, cells, chosen));
        for (Teacher* t : chosen) {
            // Each group's teacher is booked at every cell and given a load of the full cell
            // count; for a split, both teachers share the same cells.
            for (std::int32_t c : cells) t->Busy[c] = true;
            t->Hours += static_cast<int>(cells.size());
            input_.AddLoad(t->ID, subjectIDs_[subject], classID, static_cast<std::int32_t>(cells.size()));
        }
        if (groups > 1) input_.SetSplit(subjectIDs_[subject], classID, groups);
        if (kSubjects[subject].SharedRoom) RequireSharedRoom(classID, subject, cells);
    }

    bool CanTake(const Teacher& t, const SlotSet& cells, const std::vector<Teacher*>& taken) const {
        // A teacher qualifies when the hour cap is not passed, they have not already been chosen
        // for this pair, and they are free at every cell.
        if (t.Hours + static_cast<int>(cells.size()) > kMaxTeacherHours * opt_.Weeks) return false;
        if (std::find(taken.begin(), taken.end(), &t) != taken.end()) return false;
        return std::none_of(cells.begin(), cells.end(), [&](std::int32_t c) { return t.Busy[c]; });
    }

    // A teacher free at every cell with room for the hours: one of the subject
    // first, then one still short of a full load (who takes a second subject),
    // else a new teacher.
    Teacher& FreeTeacher(int subject, const SlotSet& cells, const std::vector<Teacher*>& taken) {
        // Teachers of the subject are tried first. Next come any teachers below the minimum, even
        // if they teach another subject. Only then is a new teacher created.
        for (Teacher& t : teachers_)
            if (t.Subject == subject && CanTake(t, cells, taken)) return t;
        for (Teacher& t : teachers_)
            if (t.Hours < kMinTeacherHours * opt_.Weeks && CanTake(t, cells, taken)) return t;
        const int number = static_cast<int>(teachers_.size()) + 1;
        TTeacherInfo info;
        info.Name = Format("Müəllim %d (%s)", number, kSubjects[subject].Name);
        info.TargetHoursPerCycle = 20 * opt_.Weeks;
        teachers_.push_back(Teacher{input_.AddTeacher(info), subject, std::vector<bool>(slotsTotal_, false)});
        return teachers_.back();
    }

    void RequireSharedRoom(std::int32_t classID, int subject, const SlotSet& cells) {
        const std::string name = kSubjects[subject].SharedRoom;
        // Copies are tried in turn, "Laboratoriya", then "Laboratoriya 2" and so on. A copy that
        // is missing is created with no bookings, so the loop always stops at the latest copy at
        // the latest.
        for (int copy = 1;; ++copy) {
            const std::string roomName = copy == 1 ? name : Format("%s %d", name.c_str(), copy);
            auto it = std::find_if(rooms_.begin(), rooms_.end(), [&](const auto& r) { return r.first == roomName; });
            if (it == rooms_.end()) {
                rooms_.emplace_back(roomName, std::vector<bool>(slotsTotal_, false));
                roomIDs_.push_back(input_.AddRoom(roomName));
                it = rooms_.end() - 1;
            }
            // A copy already booked at any of these cells is skipped in favour of the next copy.
            if (std::any_of(cells.begin(), cells.end(), [&](std::int32_t c) { return it->second[c]; })) continue;
            for (std::int32_t c : cells) it->second[c] = true;
            // roomIDs_ is kept parallel to rooms_, so the iterator's offset picks the matching
            // room ID.
            input_.SetRoomRequirement(classID, subjectIDs_[subject], roomIDs_[it - rooms_.begin()]);
            return;
        }
    }

    void AddPreferences(std::int32_t classID, std::int32_t index, const std::vector<int>& counts, int start) {
        // Subject 0 gets an early-lesson preference weighted 1, 2 or 3 by class index. Subjects 2
        // and 4 get consecutive policies on every second and every fourth class respectively.
        input_.SetEarlyPreference(classID, subjectIDs_[0], 1.0 + index % 3);
        if (index % 2 == 0) input_.SetConsecutivePolicy(classID, subjectIDs_[2], cpPreferConsecutive);
        if (index % 4 == 1) input_.SetConsecutivePolicy(classID, subjectIDs_[4], cpPreferSpread);
        if (index % 5 == 0) {
            // An allowed free hour at the last lesson hour of a day.
            const int day = rng_.Below(5);
            // The allowed gap is in week 0, where counts[day] is that day's count, at the day's
            // last lesson hour; for example counts[2] = 6 with start 0 gives hour 5.
            input_.AddAllowedGap(classID, 0, static_cast<TWeekDay>(day), start + std::max(0, counts[day] - 1));
        }
    }

    // Soft restrictions at hours where the laid-out timetable leaves the teacher free.
    void AddTeacherUnavailability() {
        // Every fourth teacher gets up to 3 unavailable hours, found in at most 40 random draws.
        for (std::size_t i = 0; i < teachers_.size(); i += 4) {
            const Teacher& t = teachers_[i];
            for (int tries = 0, added = 0; tries < 40 && added < 3; ++tries) {
                const std::int32_t c = rng_.Below(slotsTotal_);
                // A cell is decoded back into week, day and hour, the reverse of Cell. Busy cells
                // and days past the fifth are skipped.
                const int day = (c / hoursPerDay_) % kDaysPerWeek;
                if (t.Busy[c] || day >= 5) continue;
                input_.AddTeacherUnavailable(t.ID, c / (kDaysPerWeek * hoursPerDay_), static_cast<TWeekDay>(day),
                                             c % hoursPerDay_);
                ++added;
            }
        }
    }

    const TSchoolGeneratorOptions& opt_;
    TScheduleInput& input_;
    TRandom rng_;
    int shiftCount_;
    int hoursPerDay_;
    int slotsTotal_;
    std::vector<std::int32_t> subjectIDs_;
    std::deque<Teacher> teachers_;  // stable references while growing
    std::vector<std::pair<std::string, std::vector<bool>>> rooms_;
    std::vector<std::int32_t> roomIDs_;
};

}  // namespace

void GenerateSchool(const TSchoolGeneratorOptions& options, TScheduleInput& input) {
    // The temporary Generator holds references to options and input only for the length of Run.
    Generator(options, input).Run();
}

}  // namespace korvane
