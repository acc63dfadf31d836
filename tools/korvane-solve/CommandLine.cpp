/*
 * Provides what the korvane-solve verbs share: loading a JSON input file into a schedule input,
 * strict whole-number parsing, and help and rejection messages. Overall usage, per-verb help and
 * error text all read the same table of usage lines, so they cannot disagree.
 */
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
    // The whole file is read in binary mode into one string before parsing. An open failure is
    // reported with the errno text.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "korvane-solve: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // A parse exception becomes a message naming the file plus a null return, so callers only need
    // to check for null.
    try {
        return InputFromJsonText(text.str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-solve: %s: %s\n", path.c_str(), e.what());
        return nullptr;
    }
}

bool ParseWholeNumber(const std::string& text, std::int64_t& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Succeeds only when from_chars consumed every character: "42" passes, while "42 ", "+42" and
    // "" fail.
    return ec == std::errc() && ptr == text.data() + text.size();
}

namespace {

struct TVerbUsage {
    const char* Verb;
    const char* Line;
};

// ToolUsage and VerbUsage both read this table, so a verb added here shows up in both.
const TVerbUsage kVerbUsages[] = {
    {"version", "korvane-solve version"},
    {"validate", "korvane-solve validate FILE.json"},
    {"atoms", "korvane-solve atoms FILE.json"},
    {"solve", "korvane-solve solve IN.json [-o RESULT.json] [--seed N] [--time-limit MS] [--quiet]"},
    {"generate",
     "korvane-solve generate --classes N --seed S [--weeks W] [--hours H] [--splits] [--shifts]"
     " [-o OUT.json]"},
};

}  // namespace

std::string ToolUsage() {
    std::string text = "usage:\n";
    for (const TVerbUsage& u : kVerbUsages) text += std::string("  ") + u.Line + "\n";
    text += "  korvane-solve [VERB] --help\n";
    return text;
}

std::string VerbUsage(const std::string& verb) {
    for (const TVerbUsage& u : kVerbUsages)
        if (verb == u.Verb) return u.Line;
    return {};
}

bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "-h" || a == "--help") return true;
    return false;
}

int PrintVerbHelp(const std::string& verb) {
    std::printf("usage: %s\n", VerbUsage(verb).c_str());
    return 0;
}

int RejectArguments(const std::string& verb, const std::string& reason) {
    std::fprintf(stderr, "korvane-solve %s: %s\nusage: %s\n", verb.c_str(), reason.c_str(),
                 VerbUsage(verb).c_str());
    return kExitBadArguments;
}

}  // namespace korvane
