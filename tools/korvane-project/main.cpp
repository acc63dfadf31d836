// korvane-project: shows what a project file holds, and writes a solved sample school.
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "document/KorvaneClasses.h"
#include "document/KorvaneGraphics.h"
#include "document/KorvaneProjectFile.h"
#include "document/KorvaneReport.h"
#include "document/KorvaneStats.h"
#include "document/KorvaneUtils.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableSampleSchool.h"

namespace {

using namespace korvane;

// Exit codes: 1 when loading, solving or saving a project fails, 2 for a command-line mistake;
// success returns 0 directly.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage:\n"
    "  korvane-project show FILE.korvane\n"
    "  korvane-project save-sample OUT.korvane [--seed N]\n"
    "  korvane-project --help\n";

// The usage text goes to stderr here because this path is only reached through an error; an
// explicit --help in main prints the same text to stdout and exits 0.
int PrintUsage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// `what` and `argument` are printed back to back, so callers that pass an argument end `what` with
// ": "; with an empty argument the line is just `what`.
int UsageError(const char* what, const std::string& argument) {
    std::fprintf(stderr, "korvane-project: %s%s\n", what, argument.c_str());
    return PrintUsage();
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Padded by characters, not by UTF-8 bytes, so that table columns line up.
std::string Column(const QString& text, int width) {
    // leftJustified pads with spaces up to the width but does not cut longer text, so a name over
    // 24 characters pushes the rest of its row to the right.
    return Utf8(text.leftJustified(width));
}

// The array is indexed by the enum value, so its strings must stay in the enumerators' order; any
// value past psError prints "?".
const char* StatusText(TProjectStatus status) {
    static const char* const kTexts[] = {"new", "modified", "solving", "solved", "error"};
    return status <= psError ? kTexts[status] : "?";
}

const char* QualityText(TSolverQuality quality) {
    static const char* const kTexts[] = {"fast", "balanced", "thorough", "custom"};
    return quality <= sqCustom ? kTexts[quality] : "?";
}

const char* PageSizeText(TReportPageSize size) {
    // Positions must match the enum values, which is why "custom" sits before A2 and A1 instead of
    // at the end.
    static const char* const kTexts[] = {"A4", "A3", "Letter", "custom", "A2", "A1"};
    return size <= rpsA1 ? kTexts[size] : "?";
}

const char* OrientationText(TReportPageOrientation orientation) {
    return orientation == rpoLandscape ? "landscape" : "portrait";
}

const char* CoverageText(TCoverageStatus coverage) {
    static const char* const kTexts[] = {"under", "exact", "over", "unknown"};
    return coverage <= csUnknown ? kTexts[coverage] : "?";
}

// Minutes since midnight; hours wrap at 24, so 1530 gives 1530/60 = 25, 25 % 24 = 1 and 1530 % 60
// = 30, printed as "01:30".
std::string Clock(std::int32_t minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", (minutes / 60) % 24, minutes % 60);
    return text;
}

// Joins the values with single spaces, for example {10, 20} gives "10 20"; an empty list prints
// "none".
std::string IntList(const std::vector<std::int32_t>& values) {
    if (values.empty()) return "none";
    std::string out;
    for (std::int32_t v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

void PrintHeader(const TKorvane_Project& p) {
    std::printf("Version:     %d\n", FileFormatVersion());
    std::printf("Name:        %s\n", Utf8(p.Name()).c_str());
    std::printf("GUID:        %s\n", Utf8(p.GUID().toString()).c_str());
    const QDateTime saved = DaysToDateTime(p.LastSaveDate());
    // A stored date of 0.0, or one that does not convert to a valid QDateTime, prints "never". The
    // temporary string from Utf8 lives until printf returns, so its c_str() pointer stays valid
    // for the call.
    std::printf("Saved:       %s\n", p.LastSaveDate() == 0.0 || !saved.isValid()
                                         ? "never"
                                         : Utf8(TKorvaneUtils::FormatDateTime(saved)).c_str());
    std::printf("Status:      %s\n", StatusText(p.ProjectStatus()));
    std::printf("Room mode:   %s\n", p.UseRoomMode() ? "on" : "off");
}

void PrintInput(const TKorvane_Project& p) {
    const TScheduleInput& in = p.Input();
    const TSolverOptions& o = in.Options();
    std::printf(
        "Input:       %d classes, %d subjects, %d teachers, %d rooms, %d loads, %zu splits\n",
        in.ClassCount(), in.SubjectCount(), in.TeacherCount(), in.RoomCount(), in.LoadCount(),
        in.AllSplits().size());
    std::printf("Cycle:       %d week(s), %d hours a day, %d shift(s)\n", o.WeeksInCycle(),
                o.HoursPerDay, o.ShiftCount);
    std::printf("Lessons:     start %s, %d minutes, breaks %s\n",
                Clock(p.StartTimeMinutes()).c_str(), p.LessonDurationMin(),
                IntList(p.BreakDurations()).c_str());
}

void PrintResult(const TKorvane_Project& p) {
    const TScheduleResult* r = p.Result();
    // A project with no solve result prints "none" and skips every result count.
    if (r == nullptr) {
        std::printf("Result:      none\n");
        return;
    }
    // The placed count is derived as all atoms minus unplaced ones, for example 120 atoms with 5
    // unplaced prints 115 placed.
    std::printf(
        "Result:      %s, %zu placed lessons, %zu unplaced, %zu hard violations, soft cost %.2f\n",
        StatusToText(r->Status()).c_str(), r->Atoms().size() - r->UnplacedAtoms().size(),
        r->UnplacedAtoms().size(), r->HardViolations().size(), r->SoftCost());
}

void PrintSheets(const TKorvane_Project& p) {
    std::printf("Sheets:      %zu\n", p.GridSheets().size());
    for (const auto& sheet : p.GridSheets()) {
        // WeekIndex is zero-based and shown one-based. The ClassOrder size is labelled teachers or
        // classes according to the sheet's perspective.
        std::printf("  %s: week %d, %zu %s, %zu cards\n", Utf8(sheet->Name()).c_str(),
                    sheet->WeekIndex() + 1, sheet->ClassOrder().size(),
                    sheet->Perspective() == gpTeacher ? "teachers" : "classes",
                    sheet->AtomCards().size());
    }
    std::printf("Conflicts:   %d cards\n", p.ConflictCount());
}

void PrintLocks(const TKorvane_Project& p) {
    std::printf("Locks:       %zu\n", p.LockedSlots().size());
    // Week and hour are shown one-based, for example Week 0 and Hour 2 print as week 1, hour 3.
    for (const auto& [atomID, slot] : p.LockedSlots())
        std::printf("  atom %d at week %d, %s, hour %d\n", atomID, slot.Week + 1,
                    ShortDayName(slot.Day).c_str(), slot.Hour + 1);
}

void PrintLayouts(const TKorvane_Project& p) {
    std::printf("Layouts:     %zu\n", p.PrintLayouts().size());
    for (const auto& layout : p.PrintLayouts()) {
        std::printf("  %s: %s %s, %d x %d mm, %zu elements\n", Utf8(layout->Name()).c_str(),
                    PageSizeText(layout->PageSize()), OrientationText(layout->Orientation()),
                    layout->PageWidth(), layout->PageHeight(), layout->Items().size());
    }
}

void PrintPageAndView(const TKorvane_Project& p) {
    // The background colour is printed as six uppercase hex digits after a '$'.
    std::printf("Page:        %s %s, %d x %d mm, margins %d %d %d %d, background $%06X\n",
                PageSizeText(p.PageSize()), OrientationText(p.PageOrientation()), p.PageWidth(),
                p.PageHeight(), p.MarginLeft(), p.MarginTop(), p.MarginRight(), p.MarginBottom(),
                p.PageBackgroundColor());
    std::printf("View:        %s by %s, filter %s, teachers %s\n",
                p.ScheduleViewMode() == gpTeacher ? "teachers" : "classes",
                p.ScheduleSortBy() == gsByID ? "ID" : "name",
                IntList(p.ScheduleFilterIDs()).c_str(),
                p.GridStyle().ShowTeachers ? "shown" : "hidden");
    std::printf("Quality:     %s\n", QualityText(p.SolverQuality()));
}

void PrintStatistics(const TKorvane_Project& p) {
    const TKorvane_OverallStats o = ComputeOverallStats(&p);
    std::printf("Statistics:  %d hard, %d soft violations, %d locked, %d atoms, %d placed\n",
                o.HardViolations, o.SoftViolations, o.LockedAtoms, o.TotalAtoms, o.PlacedAtoms);
    const auto classes = ComputeClassStats(&p);
    if (!classes.empty())
        std::printf("  %-24s %9s %-8s %4s %6s\n", "class", "hours", "coverage", "gaps", "days");
    for (const TKorvane_ClassStats& c : classes) {
        // Class rows show active days out of total days; teacher rows show active days only.
        std::printf("  %s %4d/%-4d %-8s %4d %3d/%d\n", Column(c.ClassName, 24).c_str(),
                    c.AssignedHours, c.RequiredHours, CoverageText(c.Coverage), c.GapCount,
                    c.ActiveDays, c.TotalDays);
    }
    const auto teachers = ComputeTeacherStats(&p);
    if (!teachers.empty())
        std::printf("  %-24s %9s %-8s %4s %4s\n", "teacher", "hours", "coverage", "gaps", "days");
    for (const TKorvane_TeacherStats& t : teachers) {
        std::printf("  %s %4d/%-4d %-8s %4d %4d\n", Column(t.TeacherName, 24).c_str(),
                    t.AssignedHours, t.TargetHours, CoverageText(t.Coverage), t.GapCount,
                    t.ActiveDays);
    }
}

int Show(const QString& fileName) {
    // The project starts empty and LoadFromFile fills it. A loading exception ends with exit 1
    // before anything reaches stdout; otherwise the sections print in this fixed order.
    TKorvane_Project project(psNew, QString());
    try {
        project.LoadFromFile(fileName);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-project: %s\n", e.what());
        return kExitFailure;
    }
    std::printf("File:        %s\n", Utf8(fileName).c_str());
    PrintHeader(project);
    PrintInput(project);
    PrintResult(project);
    PrintSheets(project);
    PrintLocks(project);
    PrintLayouts(project);
    PrintPageAndView(project);
    PrintStatistics(project);
    return 0;
}

int SaveSample(const QString& fileName, std::optional<std::int32_t> seed) {
    TKorvane_Project project(psNew, QStringLiteral("Sample school"));
    TScheduleInput& input = project.Input();
    // The sample is filled first, then the project's solver-quality preset is applied over the
    // sample's options.
    FillSampleSchool(input);
    input.SetOptions(ApplySolverQualityPreset(project.SolverQuality(), input.Options()));
    TScheduleBuilder builder;
    // The seed is written into the input's options and, separately, given to the builder. Casting
    // through uint32 first keeps a negative seed from sign-extending: -1 becomes 4294967295, not
    // 2^64 - 1.
    if (seed) {
        input.MutableOptions().RandomSeed = *seed;
        builder.SetAttemptSeed(static_cast<std::uint64_t>(static_cast<std::uint32_t>(*seed)));
    }
    std::unique_ptr<TScheduleResult> result = builder.Build(&input);
    std::printf("Run:         %s, %zu placed, %zu unplaced, %zu hard violations\n",
                StatusToText(result->Status()).c_str(),
                result->Atoms().size() - result->UnplacedAtoms().size(),
                result->UnplacedAtoms().size(), result->HardViolations().size());
    // Only an srOK result is kept; any other status ends with exit 1, and no file is written.
    if (result->Status() != srOK) {
        std::fprintf(stderr, "korvane-project: the sample school was not solved; nothing saved\n");
        return kExitFailure;
    }
    // The result is moved into the project before the status is set and the graphics are rebuilt,
    // so the rebuild has that result to work from.
    project.SetResult(std::move(result));
    project.SetProjectStatus(psSolved);
    project.RebuildGraphicsFromResult();
    try {
        project.SaveToFile(fileName);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-project: %s\n", e.what());
        return kExitFailure;
    }
    std::printf("Saved:       %s\n", Utf8(fileName).c_str());
    return 0;
}

// The whole text must be one decimal int32: "", "12x", " 12", "+12" or an out-of-range
// "3000000000" each return nullopt.
std::optional<std::int32_t> ParseSeed(const char* text) {
    std::int32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    // args drops the program name, so args[i] is argv[i + 1]. That is why args[1] is read as
    // argv[2] and args[3] as argv[4].
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given", "");
    // A -h or --help anywhere takes precedence, even after an unknown command.
    if (std::any_of(args.begin(), args.end(), IsHelp)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0] != "show" && args[0] != "save-sample")
        return UsageError("unknown command: ", args[0]);
    // show takes exactly one file. save-sample takes a file, optionally followed by "--seed N" as
    // its third and fourth arguments.
    if (args.size() == 2 && args[0] == "show") return Show(QString::fromLocal8Bit(argv[2]));
    if ((args.size() == 2 || args.size() == 4) && args[0] == "save-sample") {
        std::optional<std::int32_t> seed;
        if (args.size() == 4) {
            // seed is assigned inside the condition, so it holds a value only when "--seed" is in
            // third place and N parses.
            if (args[2] != "--seed" || !(seed = ParseSeed(argv[4])))
                return UsageError("bad arguments for ", args[0]);
        }
        return SaveSample(QString::fromLocal8Bit(argv[2]), seed);
    }
    return UsageError("bad arguments for ", args[0]);
}
