/*
 * Builds a fixed demo timetable input from static tables. Subject and class names are added first
 * and mapped to the IDs the input hands back, then teachers M01 to M26 are added, then each load
 * row is resolved through those maps and the teacher array. After the loads come the group splits
 * for Fiziki tərbiyə, the solver options and finally each teacher's target hours. The targets are
 * summed from the loads, so they must come last. Every subject and class named in kLoads has to
 * appear in kSubjects and kClasses, or the lookup throws.
 */
#include "engine/UnitVyTableSampleSchool.h"

#include <map>
#include <string>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// Each name becomes one subject, in this order. Loads and splits refer to subjects by these exact
// strings, so renaming an entry here means renaming it in kLoads too.
const char* const kSubjects[] = {
    "Azərbaycan dili", "Azərbaycan tarixi", "Biologiya", "Coğrafiya", "Fizika", "Fiziki tərbiyə",
    "Həyat biligi", "Kimya", "Musiqi", "Məktəbəhazırlıq", "Riyaziyyat", "Talış dili", "Texnologiya",
    "Təbiət", "Təsviri incəsənət", "Xarici dil", "Çağırışaqədərki hazırlıq", "Ümumi tarix",
    "İkinci xarici dil", "İnformatika", "Ədəbiyyat"};

// One class row: its name and the daily lesson bounds handed to AddClass along with the default
// working days.
struct TSampleClass {
    const char* Name;
    std::int32_t MinHoursPerDay;
    std::int32_t MaxHoursPerDay;
};

// The highest maximum here, 7, matches the HoursPerDay set in FillSampleSchool. The first row
// shares its name with a subject, but subjects and classes are looked up in separate maps, so the
// two never clash.
const TSampleClass kClasses[] = {
    {"Məktəbəhazırlıq", 2, 3}, {"I", 4, 5},    {"II", 4, 5},   {"III", 4, 5}, {"IV", 4, 5}, {"V", 4, 5},
    {"VI", 4, 6},              {"VII", 5, 7}, {"VIII", 5, 7}, {"IX", 5, 7},  {"X", 5, 7},  {"XI", 5, 7}};

// Sizes the teacher ID array. kLoads may only use teacher numbers 1 through this value, since
// AddLoads indexes teachers[Teacher - 1] without a range check.
constexpr int kTeacherCount = 26;

// Teacher number (M01 = 1), subject, class, hours per cycle; teacher by teacher.
struct TSampleLoad {
    int Teacher;
    const char* Subject;
    const char* Class;
    std::int32_t Hours;
};

// Rows are grouped by teacher, not by class, and each row becomes one AddLoad call in table order.
// For example, teacher 1 carries 7 + 5 + 1 = 13 hours, which SetTeacherTargets later records as
// that teacher's target.
const TSampleLoad kLoads[] = {
    {1, "Azərbaycan dili", "I", 7},
    {1, "Riyaziyyat", "I", 5},
    {1, "Həyat biligi", "I", 1},
    {2, "Azərbaycan dili", "II", 8},
    {2, "Riyaziyyat", "II", 5},
    {3, "Azərbaycan dili", "III", 8},
    {3, "Riyaziyyat", "III", 5},
    {3, "Təsviri incəsənət", "III", 1},
    {4, "Azərbaycan dili", "IV", 8},
    {4, "Riyaziyyat", "IV", 5},
    {4, "Təsviri incəsənət", "IV", 1},
    {5, "Məktəbəhazırlıq", "Məktəbəhazırlıq", 12},
    {5, "Həyat biligi", "II", 1},
    {6, "Təsviri incəsənət", "II", 1},
    {6, "Talış dili", "IV", 1},
    {6, "Talış dili", "II", 1},
    {6, "Talış dili", "III", 1},
    {6, "Texnologiya", "III", 2},
    {6, "Fiziki tərbiyə", "II", 2},
    {6, "Fiziki tərbiyə", "IV", 2},
    {6, "Musiqi", "II", 1},
    {6, "Musiqi", "III", 1},
    {6, "Həyat biligi", "IV", 2},
    {6, "Texnologiya", "II", 1},
    {7, "Talış dili", "I", 1},
    {7, "Fiziki tərbiyə", "I", 2},
    {7, "Musiqi", "I", 1},
    {7, "Texnologiya", "I", 1},
    {7, "Fiziki tərbiyə", "III", 2},
    {7, "Həyat biligi", "III", 2},
    {7, "Musiqi", "IV", 1},
    {7, "Təsviri incəsənət", "I", 1},
    {7, "Texnologiya", "IV", 2},
    {8, "Azərbaycan dili", "V", 5},
    {8, "Ədəbiyyat", "V", 2},
    {8, "Azərbaycan dili", "VI", 4},
    {8, "Ədəbiyyat", "VI", 2},
    {8, "Azərbaycan dili", "VII", 4},
    {8, "Ədəbiyyat", "VII", 2},
    {8, "Azərbaycan dili", "VIII", 3},
    {8, "Ədəbiyyat", "VIII", 2},
    {9, "Azərbaycan dili", "IX", 3},
    {9, "Ədəbiyyat", "IX", 2},
    {9, "Azərbaycan dili", "X", 3},
    {9, "Ədəbiyyat", "X", 2},
    {10, "Xarici dil", "V", 2},
    {10, "Xarici dil", "VI", 3},
    {10, "Xarici dil", "VII", 3},
    {10, "Xarici dil", "VIII", 3},
    {10, "Xarici dil", "IX", 3},
    {10, "Xarici dil", "X", 4},
    {10, "Xarici dil", "XI", 4},
    {10, "Xarici dil", "I", 1},
    {10, "Xarici dil", "II", 1},
    {10, "Xarici dil", "III", 1},
    {10, "Xarici dil", "IV", 1},
    {11, "İkinci xarici dil", "V", 1},
    {11, "İkinci xarici dil", "VI", 1},
    {11, "İkinci xarici dil", "VII", 1},
    {11, "İkinci xarici dil", "VIII", 1},
    {11, "İkinci xarici dil", "IX", 1},
    {11, "İkinci xarici dil", "X", 2},
    {11, "İkinci xarici dil", "XI", 2},
    {12, "Azərbaycan tarixi", "V", 1},
    {12, "Azərbaycan tarixi", "VI", 1},
    {12, "Azərbaycan tarixi", "VII", 2},
    {12, "Azərbaycan tarixi", "VIII", 2},
    {12, "Azərbaycan tarixi", "IX", 2},
    {12, "Azərbaycan tarixi", "X", 2},
    {12, "Azərbaycan tarixi", "XI", 2},
    {12, "Ümumi tarix", "VI", 1},
    {12, "Ümumi tarix", "VII", 1},
    {12, "Ümumi tarix", "VIII", 1},
    {12, "Ümumi tarix", "IX", 1},
    {12, "Ümumi tarix", "X", 1},
    {12, "Ümumi tarix", "XI", 1},
    {13, "Fiziki tərbiyə", "V", 2},
    {13, "Fiziki tərbiyə", "VI", 2},
    {13, "Fiziki tərbiyə", "VII", 2},
    {13, "Fiziki tərbiyə", "VIII", 2},
    {13, "Fiziki tərbiyə", "IX", 2},
    {13, "Fiziki tərbiyə", "X", 2},
    {13, "Fiziki tərbiyə", "XI", 2},
    {14, "Çağırışaqədərki hazırlıq", "X", 2},
    {14, "Çağırışaqədərki hazırlıq", "XI", 2},
    {14, "Fiziki tərbiyə", "V", 2},
    {14, "Fiziki tərbiyə", "VII", 2},
    {14, "Fiziki tərbiyə", "VIII", 2},
    {14, "Fiziki tərbiyə", "IX", 2},
    {14, "Fiziki tərbiyə", "X", 2},
    {15, "Riyaziyyat", "V", 5},
    {15, "Riyaziyyat", "XI", 5},
    {16, "Riyaziyyat", "VI", 5},
    {16, "Riyaziyyat", "VII", 5},
    {16, "Riyaziyyat", "VIII", 5},
    {17, "Riyaziyyat", "X", 5},
    {18, "Fizika", "VII", 2},
    {18, "Fizika", "VIII", 2},
    {18, "Fizika", "IX", 3},
    {18, "Fizika", "X", 2},
    {18, "Fizika", "XI", 2},
    {18, "Təbiət", "V", 2},
    {18, "Təbiət", "VI", 3},
    {19, "İnformatika", "I", 1},
    {19, "İnformatika", "II", 1},
    {19, "İnformatika", "III", 1},
    {19, "İnformatika", "IV", 1},
    {19, "İnformatika", "V", 1},
    {19, "İnformatika", "VI", 1},
    {19, "İnformatika", "VII", 1},
    {19, "İnformatika", "VIII", 1},
    {19, "İnformatika", "IX", 1},
    {19, "İnformatika", "X", 2},
    {19, "İnformatika", "XI", 2},
    {20, "Coğrafiya", "VI", 2},
    {20, "Coğrafiya", "VII", 2},
    {20, "Coğrafiya", "VIII", 2},
    {20, "Coğrafiya", "IX", 2},
    {20, "Coğrafiya", "X", 2},
    {20, "Coğrafiya", "XI", 2},
    {21, "Musiqi", "V", 1},
    {21, "Musiqi", "VI", 1},
    {21, "Musiqi", "VII", 1},
    {21, "Musiqi", "VIII", 1},
    {21, "Musiqi", "IX", 1},
    {22, "Biologiya", "VII", 2},
    {22, "Biologiya", "VIII", 3},
    {22, "Biologiya", "IX", 2},
    {22, "Biologiya", "X", 2},
    {22, "Biologiya", "XI", 2},
    {22, "Həyat biligi", "IX", 1},
    {23, "Texnologiya", "V", 1},
    {23, "Texnologiya", "VI", 1},
    {23, "Texnologiya", "VII", 1},
    {23, "Texnologiya", "VIII", 1},
    {23, "Texnologiya", "IX", 1},
    {24, "Təsviri incəsənət", "V", 1},
    {24, "Təsviri incəsənət", "VI", 1},
    {24, "Təsviri incəsənət", "VII", 1},
    {24, "Təsviri incəsənət", "VIII", 1},
    {24, "Təsviri incəsənət", "IX", 1},
    {25, "Kimya", "VII", 2},
    {25, "Kimya", "VIII", 2},
    {25, "Kimya", "IX", 2},
    {25, "Kimya", "X", 2},
    {25, "Kimya", "XI", 2},
    {26, "Azərbaycan dili", "XI", 3},
    {26, "Ədəbiyyat", "XI", 2},
};

// Physical education is taught to two groups at once in these classes.
const char* const kSplitClasses[] = {"V", "VII", "VIII", "IX", "X"};

using TIDsByName = std::map<std::string, std::int32_t>;

// Resolves each row to IDs. subjects.at and classes.at throw std::out_of_range for a name missing
// from the maps, and the 1-based teacher number is shifted to a zero-based index.
void AddLoads(TScheduleInput& input, const TIDsByName& subjects, const TIDsByName& classes,
              const std::int32_t (&teachers)[kTeacherCount]) {
    for (const auto& l : kLoads)
        input.AddLoad(teachers[l.Teacher - 1], subjects.at(l.Subject), classes.at(l.Class), l.Hours);
}

// Sets each teacher's target to the sum of HoursPerCycle over all loads carrying that teacher's
// ID, so a teacher with no loads gets 0. It scans every load once per teacher.
void SetTeacherTargets(TScheduleInput& input) {
    // Each TTeacherInfo is a copy, so the new target only takes effect through UpdateTeacher
    // below.
    for (TTeacherInfo t : input.AllTeachers()) {
        // Starts the sum from zero whatever target the teacher held before.
        t.TargetHoursPerCycle = 0;
        for (const auto& l : input.AllLoads())
            if (l.TeacherID == t.ID) t.TargetHoursPerCycle += l.HoursPerCycle;
        input.UpdateTeacher(t.ID, t);
    }
}

}  // namespace

// Clear comes first, so the name-to-ID maps built next only hold IDs from this fill.
void FillSampleSchool(TScheduleInput& input) {
    input.Clear();
    TIDsByName subjects;
    for (const char* name : kSubjects) subjects[name] = input.AddSubject(name);
    TIDsByName classes;
    for (const auto& c : kClasses)
        classes[c.Name] = input.AddClass(c.Name, DefaultWorkingDays(), c.MinHoursPerDay, c.MaxHoursPerDay);
    std::int32_t teachers[kTeacherCount];
    // The zero-padded format yields M01 to M26, and array slot i holds the ID of teacher number i
    // + 1.
    for (int i = 0; i < kTeacherCount; ++i) teachers[i] = input.AddTeacher(Format("M%02d", i + 1));
    AddLoads(input, subjects, classes, teachers);
    // Each of these five classes gets a split of 2 for Fiziki tərbiyə. In every one of them,
    // teachers 13 and 14 both carry a Fiziki tərbiyə load.
    for (const char* c : kSplitClasses) input.SetSplit(subjects.at("Fiziki tərbiyə"), classes.at(c), 2);

    // Only the cycle changes; the shift settings keep whatever they were.
    TSolverOptions options = input.Options();
    // A one-week cycle of seven hours a day, with a search limit of 30000 ms.
    options.Form = ftSingleWeek;
    options.HoursPerDay = 7;
    options.TimeLimitMs = 30000;
    input.SetOptions(options);

    // Must run after AddLoads, because the targets are read off the loads just added.
    SetTeacherTargets(input);
}

}  // namespace korvane
