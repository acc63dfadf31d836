/*
 * Builds one random school from a TRandom generator, for tests that compare fast paths with the
 * exact checker and cost. FillRandomSchool sets the options first, because the day's hour count
 * and the cycle's week count bound most later draws. It then adds subjects, teachers, classes and
 * shared rooms. Only after that does it attach loads, room needs and preferences to class-subject
 * pairs, then allowed gaps and teacher unavailability, all by those IDs.
 */
#pragma once
// Small random schools for the tests that compare the fast paths with the exact
// checker and cost: every feature the rules and terms look at is drawn (shifts
// reaching past the day, splits taught twice by one teacher, shared and class
// rooms, allowed gaps, unavailability, early and consecutive preferences), and the
// lessons are scattered at random, hard rules or not.

#include <memory>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableRandom.h"

namespace korvane::testing {

// Each pass gives Monday to Friday 75 chances in 100 and the weekend days 25. A pass that picks no
// day is redrawn whole, so the returned set is never empty.
inline TWeekDays RandomWorkingDays(TRandom& rng) {
    TWeekDays days;
    while (days.Empty())
        for (int d = wdMonday; d <= wdSunday; ++d)
            if (rng.Below(100) < (d <= wdFriday ? 75 : 25)) days.Include(static_cast<TWeekDay>(d));
    return days;
}

inline double RandomWeight(TRandom& rng) {
    // The random fourth choice is built even when another is picked, so every call takes two draws
    // from rng. That choice is 0.1 plus three times NextDouble.
    const double choices[] = {0.5, 1.0, 2.5, 0.1 + 3.0 * rng.NextDouble()};
    return choices[rng.Below(4)];
}

inline void FillRandomSchool(TScheduleInput& in, TRandom& rng) {
    TSolverOptions& o = in.MutableOptions();
    o.Form = rng.Below(2) == 0 ? ftSingleWeek : ftAltUstWeek;
    // Between 4 and 8 hours a day.
    o.HoursPerDay = 4 + rng.Below(5);
    if (rng.Below(3) == 0) {
        o.ShiftCount = 2;
        // The first shift gets 1 to HoursPerDay-1 hours and the second 1 to HoursPerDay, so the
        // two can pass the day: with 6 hours, 5 and 6 make 11.
        o.ShiftHours = {1 + rng.Below(o.HoursPerDay - 1), 1 + rng.Below(o.HoursPerDay),
                        0};  // may pass the day
    } else {
        o.ShiftCount = 1;
        o.ShiftHours = {o.HoursPerDay, 0, 0};
    }
    o.Weights = TSolverWeights{RandomWeight(rng), RandomWeight(rng), RandomWeight(rng),
                               RandomWeight(rng), RandomWeight(rng), RandomWeight(rng)};
    // Bounds the week drawn for allowed gaps and unavailable hours.
    const std::int32_t weeks = o.WeeksInCycle();

    // Two to four classes and subjects, two to five teachers.
    const std::int32_t classCount = 2 + rng.Below(3);
    const std::int32_t subjectCount = 2 + rng.Below(3);
    const std::int32_t teacherCount = 2 + rng.Below(4);
    for (std::int32_t s = 0; s < subjectCount; ++s) in.AddSubject("F" + std::to_string(s + 1));
    for (std::int32_t t = 0; t < teacherCount; ++t) in.AddTeacher("M" + std::to_string(t + 1));
    for (std::int32_t c = 0; c < classCount; ++c) {
        // The last field is drawn from 0 to 3 only when there are two shifts. The -1 before it
        // lets the input make the class an own room, which the room draw below may use.
        TClassInfo cls{-1,
                       "S" + std::to_string(c + 1),
                       RandomWorkingDays(rng),
                       rng.Below(4),
                       1 + rng.Below(o.HoursPerDay),
                       -1,
                       o.ShiftCount > 1 ? rng.Below(4) : 0};
        in.AddClass(cls);
    }
    // One or two shared rooms; roomIDs keeps the IDs AddRoom returns.
    const std::int32_t sharedRooms = 1 + rng.Below(2);
    std::vector<std::int32_t> roomIDs;
    for (std::int32_t r = 0; r < sharedRooms; ++r)
        roomIDs.push_back(in.AddRoom("Otaq " + std::to_string(r + 1)));

    for (const TClassInfo& cls : in.AllClasses()) {
        for (const TSubjectInfo& subject : in.AllSubjects()) {
            // About four pairs in ten get no load at all.
            if (rng.Below(100) < 40) continue;
            const std::int32_t hours = 1 + rng.Below(4);
            // Teacher IDs are drawn from 1 to teacherCount.
            const std::int32_t teacher = 1 + rng.Below(teacherCount);
            // One pair in five is split in two groups. Half the time the second load has the same
            // teacher, so one teacher takes both groups. Otherwise any teacher is drawn, which may
            // also match. Both loads carry the same hours.
            if (rng.Below(5) == 0) {
                in.SetSplit(subject.ID, cls.ID, 2);
                in.AddLoad(rng.Below(2) == 0 ? teacher : 1 + rng.Below(teacherCount), subject.ID,
                           cls.ID, hours);
            }
            in.AddLoad(teacher, subject.ID, cls.ID, hours);
            // Draws 0 to 2 (30%) ask for a shared room; draw 3 (10%) asks for some class's own
            // room, possibly this class's; the rest ask for none.
            const std::int32_t roomDraw = rng.Below(10);
            if (roomDraw < 3)
                in.SetRoomRequirement(cls.ID, subject.ID, roomIDs[rng.Below(sharedRooms)]);
            if (roomDraw == 3) {
                TClassInfo other;
                in.FindClass(1 + rng.Below(classCount), other);
                in.SetRoomRequirement(cls.ID, subject.ID, other.OwnRoomID);
            }
            if (rng.Below(3) == 0) in.SetEarlyPreference(cls.ID, subject.ID, RandomWeight(rng));
            if (rng.Below(2) == 0)
                in.SetConsecutivePolicy(cls.ID, subject.ID,
                                        static_cast<TConsecutivePolicy>(rng.Below(4)));
        }
        // Zero to three allowed gaps per class, on any week, any of the seven days (non-working
        // ones too), and any hour of the day.
        for (std::int32_t g = rng.Below(4); g > 0; --g)
            in.AddAllowedGap(cls.ID, rng.Below(weeks), static_cast<TWeekDay>(rng.Below(7)),
                             rng.Below(o.HoursPerDay));
    }
    // Zero to five unavailable hours, each for a randomly drawn teacher.
    for (std::int32_t u = rng.Below(6); u > 0; --u)
        in.AddTeacherUnavailable(1 + rng.Below(teacherCount), rng.Below(weeks),
                                 static_cast<TWeekDay>(rng.Below(7)), rng.Below(o.HoursPerDay));
}

}  // namespace korvane::testing
