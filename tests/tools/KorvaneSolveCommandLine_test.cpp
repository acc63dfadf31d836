// The korvane-solve executable as a user calls it: help, refused arguments
// and the summary of a run cut short by Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/UnitVyTableJson.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace korvane {
namespace {

// KORVANE_BINARY_DIR comes from the build, and the path is joined by literal concatenation, so the
// tests run the tool built in the same tree.
const std::string kTool = KORVANE_BINARY_DIR "/tools/korvane-solve";
const std::filesystem::path kScratch = KORVANE_BINARY_DIR "/tests/korvane-solve-cli";

// The help texts are compared byte for byte, trailing newline included, so any change to the
// tool's usage text must be made here as well.
const char* const kSolveUsage =
    "usage: korvane-solve solve IN.json [-o RESULT.json] [--seed N] [--time-limit MS] "
    "[--quiet]\n";
const char* const kToolUsage =
    "usage:\n"
    "  korvane-solve version\n"
    "  korvane-solve validate FILE.json\n"
    "  korvane-solve atoms FILE.json\n"
    "  korvane-solve solve IN.json [-o RESULT.json] [--seed N] [--time-limit MS] [--quiet]\n"
    "  korvane-solve generate --classes N --seed S [--weeks W] [--hours H] [--splits] [--shifts]"
    " [-o OUT.json]\n"
    "  korvane-solve [VERB] --help\n";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TOutcome {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

// The arguments are spliced unquoted, so the shell splits "solve in.json -h" into three arguments.
// Stdin comes from /dev/null so the tool cannot wait for input. The output files are overwritten
// on each call, and a run ended by a signal reports -1.
TOutcome RunTool(const std::string& args) {
    std::filesystem::create_directories(kScratch);
    const auto out = kScratch / "stdout.txt";
    const auto err = kScratch / "stderr.txt";
    const std::string command =
        kTool + " " + args + " >" + out.string() + " 2>" + err.string() + " </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

struct THelpCase {
    const char* Args;
    int Exit;
    std::string Out;
    std::string Err;
};

// Asked-for help goes to stdout with exit 0. A refused argument goes to stderr as a reason line
// followed by the verb's own usage, with exit 2, and no arguments at all count as refused.
TEST(KorvaneSolveCommandLine, HelpAndRefusedArgumentsPrintTheUsage) {
    const THelpCase cases[] = {
        {"--help", 0, kToolUsage, ""},
        {"-h", 0, kToolUsage, ""},
        {"", 2, "", kToolUsage},
        {"frob", 2, "", std::string("korvane-solve: unknown verb frob\n") + kToolUsage},
        {"solve --help", 0, kSolveUsage, ""},
        {"solve in.json -h", 0, kSolveUsage, ""},
        {"validate -h", 0, "usage: korvane-solve validate FILE.json\n", ""},
        {"atoms --help", 0, "usage: korvane-solve atoms FILE.json\n", ""},
        {"version --help", 0, "usage: korvane-solve version\n", ""},
        {"generate -h", 0,
         "usage: korvane-solve generate --classes N --seed S [--weeks W] [--hours H] [--splits] "
         "[--shifts] [-o OUT.json]\n",
         ""},
        {"solve in.json --fast", 2, "",
         std::string("korvane-solve solve: bad argument --fast\n") + kSolveUsage},
        {"solve", 2, "", std::string("korvane-solve solve: no input file\n") + kSolveUsage},
        {"validate --strict a.json", 2, "",
         "korvane-solve validate: bad argument --strict\nusage: korvane-solve validate "
         "FILE.json\n"},
        {"atoms", 2, "",
         "korvane-solve atoms: no input file\nusage: korvane-solve atoms FILE.json\n"},
        {"atoms a.json b.json", 2, "",
         "korvane-solve atoms: more than one input file\nusage: korvane-solve atoms FILE.json\n"},
        {"version now", 2, "",
         "korvane-solve version: bad argument now\nusage: korvane-solve version\n"},
        {"generate --classes 2 --color", 2, "",
         "korvane-solve generate: bad argument --color\nusage: korvane-solve generate --classes N "
         "--seed S [--weeks W] [--hours H] [--splits] [--shifts] [-o OUT.json]\n"},
    };
    for (const THelpCase& c : cases) {
        const TOutcome o = RunTool(c.Args);
        EXPECT_EQ(o.Exit, c.Exit) << c.Args;
        EXPECT_EQ(o.Out, c.Out) << c.Args;
        EXPECT_EQ(o.Err, c.Err) << c.Args;
    }
}

// A school whose annealing would run for hours: only Ctrl-C ends it.
std::filesystem::path EndlessAnnealingSchool() {
    TScheduleInput input;
    TSchoolGeneratorOptions options;
    options.Classes = 3;
    GenerateSchool(options, input);
    // With no time limit and 2147483647 iterations, the largest 32-bit int, the annealing has no
    // end of its own within the test.
    input.MutableOptions().TimeLimitMs = 0;
    input.MutableOptions().AnnealingIterations = 2147483647;
    std::filesystem::create_directories(kScratch);
    const auto path = kScratch / "endless.json";
    std::ofstream(path, std::ios::binary) << ToJson(input);
    return path;
}

// Runs the tool on the file, sends SIGINT once the annealing has run a while,
// and gives everything the tool printed.
std::string InterruptDuringAnnealing(const std::filesystem::path& school) {
    int pipeFds[2];
    // If the pipe cannot be made, the output is empty and the caller's search for "Cancelled by
    // user." fails the test.
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // Only stdout is captured. If exec fails, the child exits with 127 without running the
        // parent's atexit handlers.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(kTool.c_str(), kTool.c_str(), "solve", school.c_str(), "--seed", "3",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must close its write end, or read would never return 0 once the child exits, and
    // the loop would hang.
    close(pipeFds[1]);
    std::string output;
    bool interrupted = false;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
        // SIGINT is sent once, 300 ms after the annealing reports its start, so the phase has a
        // measurable time. Reading then goes on to end of file to catch the summary printed after
        // the cancel.
        if (!interrupted && output.find("anneal        started") != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(pid, SIGINT);
            interrupted = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    // This reaps the child so that no zombie outlives the test.
    waitpid(pid, &status, 0);
    return output;
}

// Returns capture group 1 as a number, or 0 when the pattern is absent, so a missing line makes
// the checks below fail rather than throw.
std::uint32_t NumberAfter(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return 0;
    return static_cast<std::uint32_t>(std::stoul(m[1].str()));
}

TEST(KorvaneSolveCommandLine, PhaseCutShortShowsTheTimeItRan) {
    const std::string output = InterruptDuringAnnealing(EndlessAnnealingSchool());
    ASSERT_NE(output.find("Cancelled by user."), std::string::npos) << output;
    const std::uint32_t started = NumberAfter(output, R"(\[ *(\d+) ms\] anneal +started)");
    const std::uint32_t ran = NumberAfter(output, R"(\n  anneal +(\d+) ms\n)");
    const std::uint32_t total = NumberAfter(output, R"(\ntotal: +(\d+) ms\n)");
    EXPECT_GT(ran, 0u) << output;
    // The cut-short phase must report the time from its start to the end. For example, a start at
    // 40 ms and a total of 352 ms require "anneal 312 ms".
    EXPECT_EQ(ran, total - started) << output;
}

}  // namespace
}  // namespace korvane
