// Paint time of the page designer's canvas: an A4 page holding two timetable elements
// (all classes and all teachers of week 0) of a generated 60-class school, painted at
// the fitted zoom of a 1280 × 760 window's canvas, as the designer does on every
// repaint. A timing harness only: it never fails on a slow result.
//
//   korvane-bench-designer-paint [--paints N] [--time-limit MS]

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "designer/DesignerCanvasPaint.h"
#include "engine/UnitVyTableBuilder.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

struct TSettings {
    int Paints = 30;
    std::uint32_t TimeLimitMs = 20000;
};

TSettings ParseArgs(int argc, char** argv) {
    TSettings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--paints") == 0)
            settings.Paints = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--time-limit") == 0)
            settings.TimeLimitMs =
                static_cast<std::uint32_t>(std::max(1000, std::atoi(argv[i + 1])));
    }
    return settings;
}

std::unique_ptr<TKorvane_Project> MakeProject(const TSettings& settings) {
    auto project = std::make_unique<TKorvane_Project>(psNew, "Bench");
    TSchoolGeneratorOptions school;
    school.Classes = 60;
    school.Seed = 1;
    GenerateSchool(school, project->Input());
    TSolverOptions options = project->Input().Options();
    options.TimeLimitMs = settings.TimeLimitMs;
    options.RandomSeed = 1;
    project->Input().SetOptions(options);
    TScheduleBuilder builder;
    project->SetResult(builder.Build(&project->Input()));

    auto layout = std::make_unique<TKorvane_PrintLayout>();
    auto classes = std::make_unique<TKorvane_ScheduleEmbed>();
    classes->SetBounds(TRect{40, 40, 754, 560});
    auto teachers = std::make_unique<TKorvane_ScheduleEmbed>();
    teachers->SetPerspective(1);
    teachers->SetBounds(TRect{40, 580, 754, 1080});
    layout->Items().push_back(std::move(classes));
    layout->Items().push_back(std::move(teachers));
    project->PrintLayouts().push_back(std::move(layout));
    return project;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const TSettings settings = ParseArgs(argc, argv);
    const auto project = MakeProject(settings);
    const TScheduleResult& result = *project->Result();
    std::printf("school: 60 classes, %zu atoms, %zu unplaced, status %d\n", result.Atoms().size(),
                result.UnplacedAtoms().size(), static_cast<int>(result.Status()));

    // The canvas of a 1280 × 760 designer: less the tool column, property panel and bars.
    TDesignerPaintState state;
    state.Layout = project->PrintLayouts()[0].get();
    state.Project = project.get();
    state.View.ClientWidth = 820;
    state.View.ClientHeight = 648;
    FitViewToPage(state.View, project->PageBoundsPx(96));
    state.Selected = state.Layout->Items()[0].get();
    QImage canvas(state.View.ClientWidth, state.View.ClientHeight,
                  QImage::Format_ARGB32_Premultiplied);

    std::vector<double> ms;
    for (int i = 0; i < settings.Paints + 1; ++i) {
        const auto start = Clock::now();
        QPainter painter(&canvas);
        PaintDesignerCanvas(painter, state);
        painter.end();
        const double elapsed =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (i > 0) ms.push_back(elapsed);  // the first paint warms the font caches
    }
    std::sort(ms.begin(), ms.end());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    std::printf(
        "paint of a page with two timetable elements at zoom %.3f: median %.2f ms, mean %.2f ms, "
        "min %.2f ms, max %.2f ms over %zu paints\n",
        state.View.Zoom, ms[ms.size() / 2], mean, ms.front(), ms.back(), ms.size());
    return 0;
}
