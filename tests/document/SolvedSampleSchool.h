#pragma once
// The bundled sample school, solved with fixed seeds, for the windows that show a whole
// timetable and its statistics.

#include <memory>

#include "document/KorvaneClasses.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableSampleSchool.h"

namespace korvane::test {

// A test that only needs some solved timetable gives the annealer less to do.
inline std::unique_ptr<TKorvane_Project> SolvedSampleSchool(int timeLimitMs = 20000,
                                                            int annealingIterations = 2000) {
    auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("Sample school"));
    TScheduleInput& input = project->Input();
    FillSampleSchool(input);
    TSolverOptions& options = input.MutableOptions();
    options.RandomSeed = 7;
    options.TimeLimitMs = timeLimitMs;
    options.AnnealingIterations = annealingIterations;
    options.RecomputeHoursPerDay();  // one shift of the day's hours, as Test Data leaves it
    TScheduleBuilder builder;
    builder.SetAttemptSeed(7);
    project->SetResult(builder.Build(&input));
    project->SetProjectStatus(psSolved);
    return project;
}

}  // namespace korvane::test
