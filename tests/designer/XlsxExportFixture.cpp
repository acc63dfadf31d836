// Writes both XLSX exports of the small export school into a folder, with what a
// reader must find in them as expected.json, for the checker scripts beside this
// file. The expectations are written out by hand from the school's timetable
// (tests/designer/ExportSchool.h), in English: a cycle of two weeks, shown one
// week after the other, and a teacher booked twice in one cell; and the workbooks
// of schools whose classes, or weeks, are taller than a printed page.
//
// Usage: korvane-xlsx-export-fixture <folder>

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "designer/KorvaneXlsxExport.h"
#include "document/KorvaneAtomCard.h"
#include "document/KorvaneGridStyle.h"
#include "tests/designer/ExportSchool.h"

namespace korvane {
namespace {

using nlohmann::json;

const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri"};

// "C4" of column 2 (from 0) and row 4 (from 1).
std::string Ref(int column, int row) {
    return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

std::string RangeRef(int firstColumn, int firstRow, int lastColumn, int lastRow) {
    return Ref(firstColumn, firstRow) + ":" + Ref(lastColumn, lastRow);
}

// Lesson n from 0: the label of a day starting 08:00 with 45-minute lessons and
// the 10-minute breaks of a project that lists none.
std::string HourLabel(int lesson) {
    const int minutes = 480 + lesson * 55;
    char text[32];
    std::snprintf(text, sizeof text, "%d\r\n%02d:%02d", lesson + 1, minutes / 60, minutes % 60);
    return text;
}

std::string Hex(TColor color) {
    char text[16];
    std::snprintf(text, sizeof text, "FF%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF);
    return text;
}

json Style(const char* font, double size, bool bold, TColor fill, bool wrap) {
    return {{"font", font},         {"size", size},      {"bold", bold},
            {"color", "FF000000"},  {"fill", Hex(fill)}, {"horizontal", "center"},
            {"vertical", "center"}, {"wrap", wrap},      {"borders", "thin"}};
}

json GridStyle() {
    return {{"fill", nullptr}, {"borders", "thin"}, {"bold", false}};
}

json PrintSetup() {
    return {{"orientation", "landscape"},
            {"paper", 9},
            {"fit_to_page", true},
            {"fit_width", 1},
            {"fit_height", 0},
            {"margins",
             {{"left", 0.4},
              {"right", 0.4},
              {"top", 0.4},
              {"bottom", 0.4},
              {"header", 0.2},
              {"footer", 0.2}}},
            {"header", "&LR&&D School&C&A"},
            {"footer", "&C&P / &N"}};
}

struct SheetExpectation {
    std::map<std::string, std::string> texts;  // every cell with a text
    std::vector<std::string> merges;
    std::map<int, int> heights;  // row from 1 -> pixels
    std::map<std::string, int> widths;
    std::string pane;  // the first unfrozen cell
    std::map<std::string, json> styles;
    std::vector<int> breaks;  // rows (from 1) that start a printed page
    json titles;              // the rows printed atop every page ("$3:$3"), or null

    json ToJson() const {
        json w = json::object();
        for (const auto& [column, pixels] : widths) w[column] = pixels;
        json h = json::object();
        for (const auto& [row, pixels] : heights) h[std::to_string(row)] = pixels;
        return {{"texts", texts}, {"merges", merges}, {"heights", h},          {"widths", w},
                {"pane", pane},   {"styles", styles}, {"print", PrintSetup()}, {"breaks", breaks},
                {"titles", titles}};
    }
};

const TColor kMath = PaletteColor(1);
const TColor kArt = PaletteColor(2);
const json kTitle = Style("Segoe UI Semibold", 14, true, 0xC8B898, false);
const json kHeader = Style("Segoe UI", 10, true, 0xF0E0D0, true);

// The band of a week over columns A to lastColumn (from 0) at row (from 1), naming
// its owner when it starts a printed page of its own.
void WeekBand(SheetExpectation& e, int row, int lastColumn, int week,
              const std::string& owner = {}) {
    e.texts[Ref(0, row)] =
        (owner.empty() ? "" : owner + " \u2014 ") + "Week " + std::to_string(week);
    e.merges.push_back(RangeRef(0, row, lastColumn, row));
    e.heights[row] = 28;
}

SheetExpectation AllSchedules() {
    SheetExpectation e;
    e.texts["A1"] = "R&D School \u2013 All schedules";
    e.texts["C3"] = "5A";
    e.texts["D3"] = "7B";
    // Each week: five days of six hours, a day a printed page, each under the band
    // of its week and, from the second page on, the class names printed again.
    int row = 4;
    for (int w = 0; w < 2; ++w) {
        for (int d = 0; d < 5; ++d) {
            if (row > 4) e.breaks.push_back(row);
            WeekBand(e, row, 3, w + 1);
            const int first = row + 1;
            e.texts[Ref(0, first)] = kDays[d];
            e.merges.push_back(RangeRef(0, first, 0, first + 5));
            for (int i = 0; i < 6; ++i) {
                e.texts[Ref(1, first + i)] = HourLabel(i);
                e.heights[first + i] = 60;
            }
            row = first + 6;
        }
    }
    e.texts["C5"] = "Math\r\nAliyev";
    e.texts["C14"] = "Art\r\nA/B:C\r\nLab";
    e.texts["D8"] = "Math\r\nAliyev";
    e.texts["D23"] = "Art\r\nA/B:C, Aliyev";  // Thursday hour 1 lies outside 7B's shift
    e.texts["C41"] = "Math\r\nAliyev";        // the second week's Monday, hour 1
    e.merges.push_back("A1:D1");
    e.heights[1] = 36;
    e.heights[2] = 8;
    e.heights[3] = 28;
    e.widths = {{"A", 90}, {"B", 70}, {"C", 130}, {"D", 130}};
    e.pane = "C4";
    e.titles = "$3:$3";
    e.styles = {{"A1", kTitle},
                {"A3", kHeader},
                {"A4", kHeader},
                {"A39", kHeader},
                {"B6", kHeader},
                {"C5", Style("Segoe UI", 8, false, kMath, true)},
                {"D23", Style("Segoe UI", 8, false, kArt, true)},
                {"C41", Style("Segoe UI", 8, false, kMath, true)},
                {"D5", GridStyle()}};
    return e;
}

// The block of one entity: header row at top (from 1), hours from the first lesson.
void Block(SheetExpectation& e, int top, int days, int hours, int firstLesson) {
    for (int d = 0; d < days; ++d) e.texts[Ref(1 + d, top)] = kDays[d];
    for (int i = 0; i < hours; ++i) e.texts[Ref(0, top + 1 + i)] = HourLabel(firstLesson + i);
}

// Both weeks of one entity from the band of the first week at row top (from 1),
// blocks of the given days and hours; returns the row after the second block. With
// an owner the second week starts a printed page under a band naming the owner.
int Weeks(SheetExpectation& e, int top, int lastColumn, int days, int hours, int firstLesson,
          const std::string& owner = {}) {
    int row = top;
    for (int w = 1; w <= 2; ++w) {
        WeekBand(e, row, lastColumn, w, w == 2 ? owner : std::string());
        if (w == 2 && !owner.empty()) e.breaks.push_back(row);
        Block(e, row + 1, days, hours, firstLesson);
        e.heights[row + 1] = 28;
        for (int i = 0; i < hours; ++i) e.heights[row + 2 + i] = 60;
        row += 2 + hours;
    }
    return row;
}

SheetExpectation Master() {
    SheetExpectation e;
    e.texts["A1"] = "R&D School \u2013 Master schedule";
    e.texts["A3"] = "Class 5A (3 Hours/cycle)";
    Weeks(e, 4, 5, 5, 3, 0);
    e.texts["B6"] = "Math\r\nAliyev";
    e.texts["C8"] = "Art\r\nA/B:C\r\nLab";
    e.texts["B12"] = "Math\r\nAliyev";  // the second week
    e.texts["A15"] = "Class 7B (2 Hours/cycle)";
    Weeks(e, 16, 5, 4, 3, 3);
    e.texts["B18"] = "Math\r\nAliyev";
    e.texts["D19"] = "Art\r\nA/B:C, Aliyev";
    e.merges.insert(e.merges.end(), {"A1:F1", "A3:F3", "A15:F15"});
    e.heights[1] = 36;
    e.heights[2] = 8;
    e.heights[3] = 36;
    e.heights[14] = 14;
    e.heights[15] = 36;
    e.breaks = {15};  // both classes do not fit on one page
    e.widths = {{"A", 70}, {"B", 140}, {"C", 140}, {"D", 140}, {"E", 140}, {"F", 140}};
    e.pane = "A2";
    e.styles = {{"A3", kTitle},
                {"A4", kHeader},
                {"A10", kHeader},
                {"B6", Style("Segoe UI", 9, false, kMath, true)},
                {"E13", GridStyle()}};
    return e;
}

// A class or teacher sheet: the title, then both weeks from row 3 on; only the
// title rows stay frozen. The two weeks of a teacher (6 hours a day) do not fit on
// one page: the second goes on the next under a band naming the teacher (owner).
SheetExpectation Entity(const std::string& title, int days, int hours, int firstLesson,
                        const std::string& owner = {}) {
    SheetExpectation e;
    e.texts["A1"] = "R&D School \u2013 " + title;
    Weeks(e, 3, days, days, hours, firstLesson, owner);
    e.merges.push_back(RangeRef(0, 1, days, 1));
    e.heights[1] = 36;
    e.heights[2] = 8;
    e.widths["A"] = 70;
    for (int d = 0; d < days; ++d) e.widths[std::string(1, static_cast<char>('B' + d))] = 140;
    e.pane = "B3";
    e.styles = {{"A1", kTitle}, {"A3", kHeader}, {"B4", kHeader}};
    return e;
}

json Expectations() {
    SheetExpectation class5A = Entity("Class 5A (3 Hours/cycle)", 5, 3, 0);
    class5A.texts["B5"] = "Math\r\nAliyev";
    class5A.texts["C7"] = "Art\r\nA/B:C\r\nLab";
    class5A.texts["B11"] = "Math\r\nAliyev";  // the second week
    class5A.styles["C7"] = Style("Segoe UI", 9, false, kArt, true);
    class5A.styles["F7"] = GridStyle();
    SheetExpectation class7B = Entity("Class 7B (2 Hours/cycle)", 4, 3, 3);
    class7B.texts["B5"] = "Math\r\nAliyev";
    class7B.texts["D6"] = "Art\r\nA/B:C, Aliyev";
    SheetExpectation abc = Entity("Teacher A/B:C (3 Hours/cycle)", 5, 6, 0, "Teacher A/B:C");
    abc.texts["C7"] = "Art\r\n5A\r\nLab";
    abc.texts["D9"] = "Art\r\n7B";
    abc.texts["E6"] = "Art\r\n7B";
    // Aliyev teaches 5A and 7B at once on the second week's Monday, hour 1.
    SheetExpectation aliyev = Entity("Teacher Aliyev (4 Hours/cycle)", 5, 6, 0, "Teacher Aliyev");
    aliyev.texts["B5"] = "Math\r\n5A";
    aliyev.texts["B8"] = "Math\r\n7B";
    aliyev.texts["D9"] = "Art\r\n7B";
    aliyev.texts["B14"] = "Math \u00B7 5A\r\nArt \u00B7 7B";
    aliyev.styles["B14"] = Style("Segoe UI", 9, false, kConflictMarkColor, true);
    aliyev.styles["B14"]["color"] = "FFFFFFFF";

    const std::vector<std::pair<std::string, SheetExpectation>> sheets = {
        {"All schedules", AllSchedules()},
        {"Master", Master()},
        {"5A", class5A},
        {"7B", class7B},
        {"A_B_C", abc},
        {"Aliyev", aliyev},
    };
    json result;
    json order = json::array();
    for (const auto& [name, sheet] : sheets) {
        order.push_back(name);
        result["sheets"][name] = sheet.ToJson();
    }
    result["book"] = {{"file", "book.xlsx"}, {"order", order}, {"active", "All schedules"}};
    // Two classes of two weeks do not fit on one A4 page: 7B starts the second,
    // each class whole. A class of the tall schools is taller than a page: each of
    // its weeks, or each part of a week taller than a page itself, is printed
    // under the class's title or a band that names it (and the week), and no part
    // of a week holds one hour alone. A class of ten lessons does not fit beside
    // the sheet's title, which it does not leave alone: its last two hours go on
    // under a band naming it. The class and teacher sheets of 12 and 16 lessons (and
    // the export school's teachers) are cut the same way under their own title.
    const json title = "(Class|Teacher) \\S+ \\(\\d+ Hours/cycle\\)";
    const json weekNamed = "\\S+ \u2014 Week \\d";
    const auto paged = [&](const std::string& file, int weeks, int titles, int pages,
                           bool wholeBlocks) {
        return json{{"file", file},
                    {"title", title},
                    {"band", "Week \\d"},
                    {"named", weeks > 1 ? weekNamed : json("(Class|Teacher) \\S+")},
                    {"header", "\\bMon\\b.*\\bTue\\b"},
                    {"weeks", weeks},
                    {"titles", titles},
                    {"pages", pages},
                    {"whole_blocks", wholeBlocks}};
    };
    result["paged"] = {paged("folder/Master schedule.xlsx", 2, 2, 2, true),
                       paged("folder/Class 5A.xlsx", 2, 1, 1, false),
                       paged("folder/Teacher Aliyev.xlsx", 2, 1, 2, false),
                       paged("tall/Master schedule.xlsx", 2, 3, 6, false),
                       paged("tall12/Master schedule.xlsx", 2, 3, 8, false),
                       paged("tall16/Master schedule.xlsx", 2, 3, 11, false),
                       paged("tall10/Master schedule.xlsx", 1, 3, 4, false)};
    // Pages of a class's (and the teacher's) sheet: 12 lessons in 3, 16 in 4, and
    // one week of 10 lessons fits one page.
    for (const auto& [folder, weeks, pages] :
         {std::tuple{"tall12", 2, 3}, std::tuple{"tall16", 2, 4}, std::tuple{"tall10", 1, 1}})
        for (const std::string owner : {"Class 5a", "Class 7c", "Teacher Aliyev"})
            result["paged"].push_back(
                paged(std::string(folder) + "/" + owner + ".xlsx", weeks, 1, pages, false));
    // The all-schedules sheets that run over several pages: the export school's a
    // day a page (two weeks of six lessons), days of 12 lessons each over two
    // pages, and one week of 10 lessons a day a page.
    const auto overview = [](const std::string& file, std::vector<std::string> classes, int weeks,
                             int pages) {
        return json{{"file", file}, {"classes", classes}, {"weeks", weeks}, {"pages", pages}};
    };
    const std::vector<std::string> tallClasses(std::begin(test::kTallClasses),
                                               std::end(test::kTallClasses));
    result["overview_paged"] = {overview("folder/All schedules.xlsx", {"5A", "7B"}, 2, 10),
                                overview("tall12/All schedules.xlsx", tallClasses, 2, 20),
                                overview("tall10/All schedules.xlsx", tallClasses, 1, 5)};
    result["folder"] = {{"path", "folder"},
                        {"files",
                         {{"All schedules.xlsx", "All schedules"},
                          {"Master schedule.xlsx", "Master"},
                          {"Class 5A.xlsx", "5A"},
                          {"Class 7B.xlsx", "7B"},
                          {"Teacher A_B_C.xlsx", "A_B_C"},
                          {"Teacher Aliyev.xlsx", "Aliyev"}}}};
    return result;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-xlsx-export-fixture <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const auto project = korvane::test::MakeExportSchool();
    try {
        korvane::ExportProjectToXlsx(project.get(), folder + "/book.xlsx");
        korvane::ExportProjectToXlsxFolder(project.get(), folder + "/folder");
        korvane::ExportProjectToXlsxFolder(korvane::test::MakeTallExportSchool().get(),
                                           folder + "/tall");
        for (const int hours : {12, 16})
            korvane::ExportProjectToXlsxFolder(korvane::test::MakeTallExportSchool(2, hours).get(),
                                               folder + "/tall" + QString::number(hours));
        korvane::ExportProjectToXlsxFolder(korvane::test::MakeTallExportSchool(1, 10).get(),
                                           folder + "/tall10");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export failed: %s\n", e.what());
        return 1;
    }
    std::ofstream(QDir(folder).filePath("expected.json").toStdString())
        << korvane::Expectations().dump(2) << '\n';
    return 0;
}
