#pragma once
// The "solve" verb of korvane-solve: runs the schedule builder on an engine JSON
// input, reports phases and progress, and ends with a summary.

#include <string>
#include <vector>

namespace korvane {

// Exit code: 0 for a complete timetable, 1 for any other status, 2 for bad
// arguments or an input that cannot be read.
int RunSolveCommand(const std::vector<std::string>& args);

}  // namespace korvane
