// The XLSX export of the generator's 60-class school: one workbook of every sheet,
// and one workbook per sheet in a folder. The school is solved once, before the
// timing, with a short limit; a partial timetable serves as well.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "bench/BenchSchools.h"
#include "designer/KorvaneXlsxExport.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace {

using namespace korvane;

std::unique_ptr<TKorvane_Project> MakeSolvedSchool() {
    auto project = std::make_unique<TKorvane_Project>(psSolved, QStringLiteral("Bench School"));
    TSchoolGeneratorOptions options;
    options.Classes = 60;
    options.Seed = 1;
    GenerateSchool(options, project->Input());
    project->SetResult(bench::QuickTimetable(project->Input(), 1, 10000));
    return project;
}

const TKorvane_Project& SolvedSchool() {
    static const std::unique_ptr<TKorvane_Project> project = MakeSolvedSchool();
    return *project;
}

void BM_ExportWorkbook(benchmark::State& state) {
    const TKorvane_Project& project = SolvedSchool();
    QTemporaryDir dir;
    for (auto _ : state) ExportProjectToXlsx(&project, dir.filePath("school.xlsx"));
    state.counters["placed"] = static_cast<double>(project.Result()->Atoms().size() -
                                                   project.Result()->UnplacedAtoms().size());
    state.counters["teachers"] = project.Input().TeacherCount();
}
BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ExportFolder(benchmark::State& state) {
    const TKorvane_Project& project = SolvedSchool();
    QTemporaryDir dir;
    for (auto _ : state) ExportProjectToXlsxFolder(&project, dir.filePath("school"));
    state.counters["files"] = static_cast<double>(QDir(dir.filePath("school")).count() - 2);
}
BENCHMARK(BM_ExportFolder)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
