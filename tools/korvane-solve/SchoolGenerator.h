#pragma once
// Generates realistic test schools that always have a valid timetable: a
// timetable is laid out first and the loads, teachers and rooms are derived
// from it, so every hard rule can be met.

#include <cstdint>

#include "engine/UnitVyTableInput.h"

namespace korvane {

struct TSchoolGeneratorOptions {
    std::int32_t Classes = 10;
    std::uint64_t Seed = 1;
    std::int32_t Weeks = 1;
    std::int32_t Hours = 7;  // lesson hours of one shift
    bool Splits = false;
    bool Shifts = false;
};

// Clears the input and fills it with a generated school.
void GenerateSchool(const TSchoolGeneratorOptions& options, TScheduleInput& input);

}  // namespace korvane
