#pragma once
// A fixed sample school (21 subjects, 12 classes, 26 teachers, 148 loads,
// 5 splits, a one-week cycle of 7 hours a day) that gives a planner something
// to run the engine on at once. Nothing in it is random.

#include "engine/UnitVyTableInput.h"

namespace korvane {

// Clears input and fills it with the sample school; the IDs are the ones the
// input's adders hand out, so two fills give the same input.
void FillSampleSchool(TScheduleInput& input);

}  // namespace korvane
