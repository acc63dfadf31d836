#pragma once
// Small helpers and hand-built schools that several engine tests share.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/UnitVyTableInput.h"

namespace korvane::testing {

// The message of the E the call raises; a text no engine message has when it
// raises none.
template <typename E = EEngine, typename Fn>
std::string MessageOf(Fn&& fn) {
    try {
        fn();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception>";
}

inline TWeekDays Days(std::initializer_list<TWeekDay> days) {
    TWeekDays set;
    for (TWeekDay d : days) set.Include(d);
    return set;
}

inline TSlotKey Slot(TWeekDay day, std::int32_t hour, std::int32_t week = 0) {
    return TSlotKey::Make(week, day, hour);
}

// One shift of `hours` hours a day.
inline void SetHours(TScheduleInput& in, std::int32_t hours) {
    in.MutableOptions().HoursPerDay = hours;
    in.MutableOptions().ShiftHours = {hours, 0, 0};
}

// Subject 1 "Riyaziyyat" and teacher 1 "Aliyev" with `hours` lessons in class 1.
inline void AddAliyevMath(TScheduleInput& in, std::int32_t hours) {
    in.AddSubject("Riyaziyyat");
    in.AddTeacher("Aliyev");
    in.AddLoad(1, 1, 1, hours);
}

struct TTwoClassLessons {
    std::vector<std::int32_t> Subjects;
    std::vector<std::int32_t> Teachers;
};

// Seven subjects and seven teachers, 20 lessons in each of classes a and b,
// two shared teachers, and in b a subject split in two groups.
inline TTwoClassLessons AddTwoClassLessons(TScheduleInput& in, std::int32_t a, std::int32_t b) {
    TTwoClassLessons l;
    std::vector<std::int32_t>& s = l.Subjects;
    std::vector<std::int32_t>& t = l.Teachers;
    for (const char* name : {"Riyaziyyat", "Dil", "Tarix", "Rəsm", "İdman", "Biologiya", "Musiqi"})
        s.push_back(in.AddSubject(name));
    for (const char* name : {"M1", "M2", "M3", "M4", "M5", "M6", "M7"})
        t.push_back(in.AddTeacher(name));
    in.AddLoad(t[0], s[0], a, 5);
    in.AddLoad(t[1], s[1], a, 5);
    in.AddLoad(t[2], s[2], a, 4);
    in.AddLoad(t[3], s[3], a, 3);
    in.AddLoad(t[4], s[4], a, 3);
    in.AddLoad(t[0], s[0], b, 5);
    in.AddLoad(t[1], s[1], b, 5);
    in.AddLoad(t[5], s[5], b, 4);
    in.AddLoad(t[3], s[6], b, 3);
    in.SetSplit(s[4], b, 2);
    in.AddLoad(t[4], s[4], b, 3);
    in.AddLoad(t[6], s[4], b, 3);
    return l;
}

}  // namespace korvane::testing
