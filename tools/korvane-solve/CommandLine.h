#pragma once
// Helpers shared by the verbs of korvane-solve.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/UnitVyTableInput.h"

namespace korvane {

// Reads an engine JSON input, or prints a one-line reason to stderr and returns null.
std::unique_ptr<TScheduleInput> LoadInputFile(const std::string& path);

// A whole decimal number taking all of the text.
bool ParseWholeNumber(const std::string& text, std::int64_t& value);

}  // namespace korvane
