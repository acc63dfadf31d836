#pragma once
// A small solved school for the export tests, its timetable placed by hand: two
// shifts of three hours (day of six hours), a cycle of two weeks (or one, without
// the lessons of the second week), Monday to Friday except 7B (Monday to Thursday).
//
//   atom 1  5A (shift 1)  Math  Aliyev          week 0 Mon hour 0
//   atom 2  5A            Art   A/B:C   Lab     week 0 Tue hour 2
//   atom 3  7B (shift 2)  Math  Aliyev          week 0 Mon hour 3
//   atom 4  7B            Art   A/B:C + Aliyev  week 0 Wed hour 4  (two groups)
//   atom 5  5A            Math  Aliyev          week 1 Mon hour 1  (second week)
//   atom 6  7B            Art   A/B:C           week 0 Thu hour 1  (outside shift 2)
//   atom 7  7B            Art   Aliyev          week 1 Mon hour 1  (double-books Aliyev,
//                                                                    outside shift 2)

#include <memory>
#include <utility>
#include <vector>

#include "document/KorvaneClasses.h"
#include "tests/document/SmallSchool.h"

namespace korvane::test {

inline constexpr std::int32_t kExportHours = 6;
inline constexpr std::int32_t kExportWeeks = 2;

struct ExportSchoolIDs {
    std::int32_t Class5A = -1, Class7B = -1;
    std::int32_t Aliyev = -1, ABC = -1;
    std::int32_t Math = -1, Art = -1;
    std::int32_t Lab = -1;
};

// Taught once in the cycle, as the small school's atoms are.
inline TAtomLesson ExportAtom(std::int32_t id, std::int32_t classID, std::int32_t subjectID,
                              std::vector<std::int32_t> teachers, std::int32_t roomID = -1) {
    return Atom(id, classID, subjectID, std::move(teachers), roomID);
}

inline ExportSchoolIDs FillExportSchoolInput(TScheduleInput& input,
                                             std::int32_t weeks = kExportWeeks) {
    TSolverOptions options = input.Options();
    options.Form = weeks > 1 ? ftAltUstWeek : ftSingleWeek;
    options.ShiftCount = 2;
    options.ShiftHours = {3, 3, 0};
    options.RecomputeHoursPerDay();
    input.SetOptions(options);
    ExportSchoolIDs ids;
    ids.Class5A = input.AddClass("5A", DefaultWorkingDays(), 1, 3);
    TWeekDays monToThu = DefaultWorkingDays();
    monToThu.Exclude(wdFriday);
    ids.Class7B = input.AddClass("7B", monToThu, 1, 3);
    for (auto [id, shift] : {std::pair{ids.Class5A, 1}, std::pair{ids.Class7B, 2}}) {
        TClassInfo info;
        input.FindClass(id, info);
        info.Shift = shift;
        input.UpdateClass(id, info);
    }
    ids.Aliyev = input.AddTeacher("Aliyev");
    ids.ABC = input.AddTeacher("A/B:C");
    ids.Math = input.AddSubject("Math");
    ids.Art = input.AddSubject("Art");
    ids.Lab = input.AddRoom("Lab");
    return ids;
}

inline std::unique_ptr<TScheduleResult> MakeExportResult(
    const std::vector<std::pair<TAtomLesson, TSlotKey>>& placed,
    std::int32_t weeks = kExportWeeks) {
    static_assert(kExportHours == kHoursPerDay, "the small school's results have its hours");
    return MakeResult(placed, weeks);
}

inline std::unique_ptr<TKorvane_Project> MakeExportSchool(bool withResult = true,
                                                          std::int32_t weeks = kExportWeeks) {
    auto project = std::make_unique<TKorvane_Project>(psSolved, QStringLiteral("R&D School"));
    const ExportSchoolIDs ids = FillExportSchoolInput(project->Input(), weeks);
    if (!withResult) return project;
    std::vector<std::pair<TAtomLesson, TSlotKey>> placed = {
        {ExportAtom(1, ids.Class5A, ids.Math, {ids.Aliyev}), TSlotKey::Make(0, wdMonday, 0)},
        {ExportAtom(2, ids.Class5A, ids.Art, {ids.ABC}, ids.Lab), TSlotKey::Make(0, wdTuesday, 2)},
        {ExportAtom(3, ids.Class7B, ids.Math, {ids.Aliyev}), TSlotKey::Make(0, wdMonday, 3)},
        {ExportAtom(4, ids.Class7B, ids.Art, {ids.ABC, ids.Aliyev}),
         TSlotKey::Make(0, wdWednesday, 4)},
        {ExportAtom(5, ids.Class5A, ids.Math, {ids.Aliyev}), TSlotKey::Make(1, wdMonday, 1)},
        {ExportAtom(6, ids.Class7B, ids.Art, {ids.ABC}), TSlotKey::Make(0, wdThursday, 1)},
        {ExportAtom(7, ids.Class7B, ids.Art, {ids.Aliyev}), TSlotKey::Make(1, wdMonday, 1)},
    };
    if (weeks == 1)
        std::erase_if(placed, [](const auto& atom) { return atom.second.Week > 0; });
    project->SetResult(MakeExportResult(placed, weeks));
    project->SetIsModified(false);
    return project;
}

// A school of seven lessons a day (or as many as given) in one shift, classes 5a,
// 6b and 7c: on the master sheet a class of two weeks of seven lessons (36 + 2 x
// 476 pixels) is taller than a printed page, one week of it is not; a week of 12
// lessons (776) is taller than a page itself. Class c has a lesson in the first
// and the last hour of day c of each week.
inline constexpr std::int32_t kTallHours = 7;
inline const char* const kTallClasses[] = {"5a", "6b", "7c"};

inline std::unique_ptr<TKorvane_Project> MakeTallExportSchool(std::int32_t weeks = kExportWeeks,
                                                              std::int32_t hours = kTallHours) {
    auto project = std::make_unique<TKorvane_Project>(psSolved, QStringLiteral("Tall School"));
    TScheduleInput& input = project->Input();
    TSolverOptions options = input.Options();
    options.Form = weeks > 1 ? ftAltUstWeek : ftSingleWeek;
    options.ShiftCount = 1;
    options.HoursPerDay = hours;
    options.RecomputeHoursPerDay();
    input.SetOptions(options);
    const std::int32_t teacher = input.AddTeacher("Aliyev");
    const std::int32_t subject = input.AddSubject("Math");
    std::vector<std::pair<TAtomLesson, TSlotKey>> placed;
    std::int32_t atomID = 1;
    for (int c = 0; c < 3; ++c) {
        const std::int32_t classID =
            input.AddClass(kTallClasses[c], DefaultWorkingDays(), 1, hours);
        for (std::int32_t w = 0; w < weeks; ++w)
            for (const std::int32_t hour : {0, hours - 1})
                placed.push_back({ExportAtom(atomID++, classID, subject, {teacher}),
                                  TSlotKey::Make(w, static_cast<TWeekDay>(c), hour)});
    }
    project->SetResult(MakeResult(placed, weeks, hours));
    project->SetIsModified(false);
    return project;
}

}  // namespace korvane::test
