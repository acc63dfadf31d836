// korvane-solve: runs the timetable engine from the command line.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableValidation.h"
#include "tools/korvane-solve/CommandLine.h"
#include "tools/korvane-solve/SchoolGenerator.h"
#include "tools/korvane-solve/SolveCommand.h"

namespace {

using namespace korvane;

// The same code as the solve verb's for bad arguments, unreadable input and a failed write.
constexpr int kExitBadInput = 2;

// Returns the given code, so callers can return its result directly.
int PrintUsage(std::FILE* to, int exitCode) {
    std::fputs(ToolUsage().c_str(), to);
    return exitCode;
}

// The one file argument of validate and atoms, or why there is none.
std::optional<std::string> OneFileArgument(const std::vector<std::string>& args, std::string& reason) {
    // Every dash argument is rejected before the count is checked, a lone "-" included, so "-x a"
    // reports bad argument -x.
    for (const std::string& a : args)
        if (!a.empty() && a[0] == '-') {
            reason = "bad argument " + a;
            return std::nullopt;
        }
    if (args.size() == 1) return args[0];
    reason = args.empty() ? "no input file" : "more than one input file";
    return std::nullopt;
}

// The file verb's result, or RejectArguments's return, becomes the exit code.
int RunFileVerb(const std::string& verb, const std::vector<std::string>& args, int (*run)(const std::string&)) {
    std::string reason;
    const std::optional<std::string> path = OneFileArgument(args, reason);
    return path ? run(*path) : RejectArguments(verb, reason);
}

// Exit 0 for a valid input, 1 for an invalid one, 2 for one that cannot be loaded.
int Validate(const std::string& path) {
    const auto input = LoadInputFile(path);
    if (!input) return kExitBadInput;
    const TValidationResult result = input->Validate();
    std::fputs(result.Summary().c_str(), stdout);
    return result.IsValid() ? 0 : 1;
}

// Padded to width characters, not bytes, so that names with letters beyond ASCII
// line up with the others.
std::string PaddedName(const std::string& name, std::size_t width) {
    // Counts every byte that is not a UTF-8 continuation byte, so "Zoë" (4 bytes, 3 characters)
    // gets 21 spaces to reach 24. A name at or beyond the width is returned unchanged, never cut.
    std::size_t characters = 0;
    for (const char c : name)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;  // not a continuation byte
    return characters >= width ? name : name + std::string(width - characters, ' ');
}

int Atoms(const std::string& path) {
    const auto input = LoadInputFile(path);
    if (!input) return kExitBadInput;
    // A decomposition that throws is reported on standard error with exit 1.
    try {
        const TAtomDecomposition decomp = TAtomDecomposer(input.get()).Decompose();
        std::printf("%d atoms\n", decomp.AtomCount());
        for (const TClassInfo& c : input->AllClasses())
            std::printf("  %s %zu\n", PaddedName(c.Name, 24).c_str(), decomp.AtomsForClass(c.ID).size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-solve: %s\n", e.what());
        return 1;
    }
}

// The number lambda steps past the value even when it fails, and the flag then falls to rejection
// under its own name. A flag given twice keeps the later value.
int Generate(const std::vector<std::string>& args) {
    TSchoolGeneratorOptions options;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto number = [&](std::int64_t lo, std::int64_t hi, std::int64_t& v) {
            return i + 1 < args.size() && ParseWholeNumber(args[++i], v) && v >= lo && v <= hi;
        };
        std::int64_t v = 0;
        if (a == "--classes" && number(1, 200, v)) options.Classes = static_cast<std::int32_t>(v);
        else if (a == "--seed" && number(0, INT64_MAX, v)) options.Seed = static_cast<std::uint64_t>(v);
        else if (a == "--weeks" && number(1, 4, v)) options.Weeks = static_cast<std::int32_t>(v);
        else if (a == "--hours" && number(1, 12, v)) options.Hours = static_cast<std::int32_t>(v);
        else if (a == "--splits") options.Splits = true;
        else if (a == "--shifts") options.Shifts = true;
        else if (a == "-o" && i + 1 < args.size()) out = args[++i];
        else {
            return RejectArguments("generate", "bad argument " + a);
        }
    }
    TScheduleInput input;
    GenerateSchool(options, input);
    const std::string json = ToJson(input);
    // Without -o the JSON goes to standard output with a trailing newline; a file gets none.
    if (out.empty()) {
        std::fwrite(json.data(), 1, json.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    std::ofstream file(out, std::ios::binary);
    file << json;
    if (!file) {
        std::fprintf(stderr, "korvane-solve: cannot write %s\n", out.c_str());
        return kExitBadInput;
    }
    return 0;
}

}  // namespace

// No verb prints usage on stderr with exit 2. A verb that VerbUsage does not know is rejected
// unless it is --version. Help asked anywhere after the verb wins over running it.
int main(int argc, char** argv) {
    if (argc < 2) return PrintUsage(stderr, kExitBadInput);
    const std::string verb = argv[1];
    const std::vector<std::string> rest(argv + 2, argv + argc);
    if (verb == "-h" || verb == "--help") return PrintUsage(stdout, 0);
    if (VerbUsage(verb).empty() && verb != "--version") {
        std::fprintf(stderr, "korvane-solve: unknown verb %s\n", verb.c_str());
        return PrintUsage(stderr, kExitBadInput);
    }
    // --version has no help page of its own and shows the one of version.
    if (AsksForHelp(rest)) return PrintVerbHelp(verb == "--version" ? "version" : verb);
    if (verb == "version" || verb == "--version") {
        if (!rest.empty()) return RejectArguments("version", "bad argument " + rest[0]);
        std::printf("korvane-solve %s\n", KORVANE_VERSION);
        return 0;
    }
    if (verb == "validate") return RunFileVerb(verb, rest, Validate);
    if (verb == "atoms") return RunFileVerb(verb, rest, Atoms);
    if (verb == "generate") return Generate(rest);
    // Every other verb that VerbUsage knows, and that none of the branches above took, runs as
    // solve.
    return RunSolveCommand(rest);
}
