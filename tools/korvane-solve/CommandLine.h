#pragma once
// Helpers shared by the verbs of korvane-solve.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/UnitVyTableInput.h"

namespace korvane {

// Reads an engine JSON input, or prints a one-line reason to stderr and returns null.
std::unique_ptr<TScheduleInput> LoadInputFile(const std::string& path);

// A whole decimal number taking all of the text.
bool ParseWholeNumber(const std::string& text, std::int64_t& value);

inline constexpr int kExitBadArguments = 2;

// The usage of every verb, one line each, after a "usage:" line.
std::string ToolUsage();
// "korvane-solve solve IN.json [...]": the usage line of one verb; empty for an
// unknown verb.
std::string VerbUsage(const std::string& verb);
// -h or --help among the arguments.
bool AsksForHelp(const std::vector<std::string>& args);
// Prints "usage: " and the verb's line to stdout; returns 0.
int PrintVerbHelp(const std::string& verb);
// Prints "korvane-solve VERB: " and the reason, then the verb's usage line, to
// stderr; returns kExitBadArguments.
int RejectArguments(const std::string& verb, const std::string& reason);

}  // namespace korvane
