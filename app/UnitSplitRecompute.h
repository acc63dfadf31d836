#pragma once
// A split entry says into how many groups a class is taught a subject at the same
// time, one teacher's load per group. Editors that remove loads keep the entries in
// step with the loads that are left, so that the input stays valid.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/UnitVyTableInput.h"

namespace korvane {

// For each pair that has a split entry: two or more loads give that many groups,
// one load gives 1, none removes the entry. Pairs without an entry stay without.
void RecomputeSplits(TScheduleInput& input, std::span<const TClassSubjectKey> pairs);

// The distinct (class, subject) pairs the teacher has loads in, in load order.
std::vector<TClassSubjectKey> PairsOfTeacher(const TScheduleInput& input, std::int32_t teacherID);

// RemoveTeacher, then the splits of every pair that lost a load follow the loads left.
bool RemoveTeacherWithSplits(TScheduleInput& input, std::int32_t teacherID);

}  // namespace korvane
