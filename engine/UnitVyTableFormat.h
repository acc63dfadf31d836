#pragma once
// Locale-independent printf-style formatting for engine messages: numbers always
// use a decimal point, whatever locale the process runs under.

#include <string>

namespace korvane {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvane
