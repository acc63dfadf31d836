#include "tools/korvane-solve/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/UnitVyTableJson.h"

namespace korvane {

std::unique_ptr<TScheduleInput> LoadInputFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "korvane-solve: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return InputFromJsonText(text.str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-solve: %s: %s\n", path.c_str(), e.what());
        return nullptr;
    }
}

bool ParseWholeNumber(const std::string& text, std::int64_t& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace korvane
