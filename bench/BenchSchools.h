#pragma once
// What the engine benchmarks share: a named school, reading one from an engine JSON
// file, a generated school, a quick fixed-seed timetable, and a bounded whole-number
// argument.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableJson.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace korvane::bench {

struct School {
    std::string Name;
    std::unique_ptr<TScheduleInput> Input;
};

inline std::unique_ptr<TScheduleInput> ReadSchool(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << file.rdbuf();
    return InputFromJsonText(text.str());
}

// A timetable of the school for benchmarks that need one, not a good one: no annealing,
// a fixed seed and a time limit, so that each run measures the same timetable.
inline std::unique_ptr<TScheduleResult> QuickTimetable(TScheduleInput& input, std::int32_t seed,
                                                       std::int32_t timeLimitMs) {
    TSolverOptions& options = input.MutableOptions();
    options.RandomSeed = seed;
    options.TimeLimitMs = timeLimitMs;
    TScheduleBuilder builder;
    builder.SetSkipAnnealing(true);
    builder.SetAttemptSeed(seed);
    return builder.Build(&input);
}

inline std::unique_ptr<TScheduleInput> GeneratedSchool(int classes, std::uint64_t seed) {
    auto input = std::make_unique<TScheduleInput>();
    TSchoolGeneratorOptions options;
    options.Classes = classes;
    options.Seed = seed;
    GenerateSchool(options, *input);
    return input;
}

// A whole number in [lo, hi] and nothing else.
inline bool ParseNumber(const char* text, long long lo, long long hi, long long& value) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end && value >= lo && value <= hi;
}

}  // namespace korvane::bench
