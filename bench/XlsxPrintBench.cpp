// How the all-schedules sheet of real schools prints: each school of the benchmark
// folder (or each engine JSON given) is solved briefly, a partial timetable serving
// as well, and its all-schedules sheet written as a workbook of its own into the
// output folder; a line per school gives its classes, the sheet's width, the scale
// that fits it one page wide, the size its 8-point lessons print at, and the
// printed pages and page starts the sheet asks for. Print the workbooks with
// measure_all_schedules_print.py beside this file to see what a printer makes of
// them.
//
// Usage: korvane-bench-xlsx-print <output folder> [school.json...]

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSchools.h"
#include "designer/KorvaneXlsxExport.h"

namespace {

using namespace korvane;

constexpr double kPrintableWidthPixels = (11.69 - 2 * 0.4) * 96;
constexpr double kLessonPoints = 8;

std::unique_ptr<TKorvane_Project> SolvedProject(const std::string& path, const QString& name) {
    auto project = std::make_unique<TKorvane_Project>(psSolved, name);
    project->Input() = *bench::ReadSchool(path);
    project->SetResult(bench::QuickTimetable(project->Input(), 1, 3000));
    return project;
}

std::string RowList(const std::vector<std::int32_t>& rows) {
    std::string text;
    for (const std::int32_t row : rows) text += (text.empty() ? "" : ",") + std::to_string(row + 1);
    return text.empty() ? "-" : text;
}

void Report(const QString& folder, const std::string& path) {
    const QString name = QFileInfo(QString::fromStdString(path)).completeBaseName();
    const auto project = SolvedProject(path, name);
    TWorkbook book;
    WriteAllSchedulesSheet(book, *project);
    if (book.SheetCount() < 2) {
        std::printf("%-10s no all-schedules sheet\n", qPrintable(name));
        return;
    }
    book.DeleteSheet(0);
    book.SaveToFile(QDir(folder).filePath(name + ".xlsx"));
    const TWorksheet& sheet = book.Sheet(0);
    double width = 0;
    for (const auto& [column, pixels] : sheet.ColumnWidths()) width += pixels;
    const double scale = std::min(1.0, kPrintableWidthPixels / width);
    const TWorksheetPrintSetup& print = sheet.PrintSetup();
    std::printf("%-10s %3d classes  width %5.0f px  scale %.3f  lessons %.2f pt  pages %zu  "
                "title rows %s  page starts at rows %s\n",
                qPrintable(name), static_cast<int>(sheet.ColumnWidths().size()) - 2, width, scale,
                kLessonPoints * scale, sheet.RowBreaks().size() + 1,
                print.TitleFirstRow < 0 ? "-"
                                        : (std::to_string(print.TitleFirstRow + 1) + "-" +
                                           std::to_string(print.TitleLastRow + 1))
                                              .c_str(),
                RowList(sheet.RowBreaks()).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvane-bench-xlsx-print <output folder> [school.json...]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    std::vector<std::string> schools(argv + 2, argv + argc);
    if (schools.empty()) {
        const QDir dir(QStringLiteral(KORVANE_BENCHMARK_DIR));
        for (const QString& file : dir.entryList({"*.json"}, QDir::Files, QDir::Name))
            if (!file.endsWith(".meta.json")) schools.push_back(dir.filePath(file).toStdString());
    }
    for (const std::string& school : schools) Report(folder, school);
    return 0;
}
