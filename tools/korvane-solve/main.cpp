// korvane-solve: runs the timetable engine from the command line.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int PrintUsage() {
    std::fprintf(stderr, "usage: korvane-solve version\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return PrintUsage();
    const std::string verb = argv[1];
    if (verb == "version" || verb == "--version") {
        std::printf("korvane-solve %s\n", KORVANE_VERSION);
        return 0;
    }
    return PrintUsage();
}
