// Frame time of the page designer's canvas while a text element is dragged over an A4
// page holding two timetable elements (all classes and all teachers of week 0) of a
// generated 60-class school: each frame moves the text by a few pixels and repaints
// the canvas as the designer does after a drag step (only the text's extent before and
// after the step, the timetables taken from the designer's paint cache; the first
// frame fills the cache, as the designer's first paint of the page does). With
// --full-repaint every frame repaints the whole canvas without the cache, as the
// designer did before it kept its timetables. Measured for the canvas of a
// 1280 × 760 window and of the window maximised on 1920 × 1080 and 2560 × 1440 screens,
// fitted and zoomed in, and while the hand tool pans the page (a whole repaint per
// frame), and zooming in step by step, when no painted timetable can be reused; and
// while the all-classes timetable itself is dragged (its picture moves with it) and
// the page is panned at zoom x5. Then the same through the designer window itself: the
// all-classes timetable dragged with the mouse at zoom 1, 3 and 5, and the page panned
// with the hand tool at zoom 5, each frame a mouse move and the paint it asks for,
// with the timetables drawn from their grids and the project's count of changes over
// the frames. Last, a second page of 240 text elements (one line, wrapped, the three
// alignments, a frame) beside the all-classes timetable, the whole canvas painted each
// frame at zoom 1. A timing harness only: it never fails on a slow result.
//
//   korvane-bench-designer-paint [--frames N] [--time-limit MS] [--full-repaint]
//                                [--case TEXT]   only the cases whose name holds TEXT

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "designer/DesignerCanvasPaint.h"
#include "designer/UnitFormDesigner.h"
#include "engine/UnitVyTableBuilder.h"
#include "platform/widgets/PaintBox.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

struct TSettings {
    int Frames = 40;
    std::uint32_t TimeLimitMs = 20000;
    bool FullRepaint = false;
    std::string Only;  // empty: every case
};

TSettings ParseArgs(int argc, char** argv) {
    TSettings settings;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full-repaint") == 0) {
            settings.FullRepaint = true;
            continue;
        }
        if (i + 1 >= argc) break;
        if (std::strcmp(argv[i], "--frames") == 0)
            settings.Frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--time-limit") == 0)
            settings.TimeLimitMs =
                static_cast<std::uint32_t>(std::max(1000, std::atoi(argv[++i])));
        else if (std::strcmp(argv[i], "--case") == 0)
            settings.Only = argv[++i];
    }
    return settings;
}

// The all-classes timetable in the top half of the page and 240 text elements below it,
// 12 to a row: names and notes on one line, wrapped sentences, all three alignments,
// every fourth framed on a filled ground.
std::unique_ptr<TKorvane_PrintLayout> TextPage() {
    auto layout = std::make_unique<TKorvane_PrintLayout>();
    auto classes = std::make_unique<TKorvane_ScheduleEmbed>();
    classes->SetBounds(TRect{40, 40, 754, 500});
    layout->Items().push_back(std::move(classes));
    const QString texts[] = {
        QStringLiteral("Class 5a"), QStringLiteral("Müəllim 1 (Riyaziyyat)"),
        QStringLiteral("Week 1, Monday to Friday"),
        QStringLiteral("Lessons start at 08:00 and end before the afternoon break"),
        QStringLiteral("Room 12"), QStringLiteral("Printed for the planners' meeting")};
    for (int i = 0; i < 240; ++i) {
        auto text = std::make_unique<TKorvane_TextElement>();
        const int column = i % 12, row = i / 12;
        text->SetBounds(TRect::FromSize(40 + column * 60, 510 + row * 28, 58, 26));
        text->SetText(texts[i % 6]);
        text->SetWordWrap(i % 6 >= 3);
        text->SetHAlignment(static_cast<TReportHAlign>(i % 3));
        if (i % 4 == 0) {
            text->SetTransparent(false);
            text->SetBackgroundColor(RGBColor(240, 240, 200));
            text->SetBorderWidth(1);
        }
        layout->Items().push_back(std::move(text));
    }
    return layout;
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
    auto text = std::make_unique<TKorvane_TextElement>();
    text->SetText(QStringLiteral("Dragged"));
    text->SetBounds(TRect{100, 300, 300, 332});
    layout->Items().push_back(std::move(classes));
    layout->Items().push_back(std::move(teachers));
    layout->Items().push_back(std::move(text));
    project->PrintLayouts().push_back(std::move(layout));
    project->PrintLayouts().push_back(TextPage());
    return project;
}

struct TCase {
    const char* Name;
    std::int32_t Width, Height;  // the canvas
    double ZoomFactor;           // times the fitted zoom
    bool Pan = false;            // the hand tool moves the page instead: whole repaints
    bool Zoom = false;           // every frame zooms in a step: nothing cached holds
    bool DragTimetable = false;  // the all-classes timetable is dragged, not the text
    bool TextPage = false;       // the page of text elements, painted whole at zoom 1
};

// The designer's canvas is the window less the tool column (100), the property panel
// (360), the page bar (44), the Close button (40) and the tab strip (28).
constexpr TCase kCases[] = {
    {"1280 x 760 window", 820, 648, 1.0},
    {"maximised on 1920 x 1080", 1460, 968, 1.0},
    {"maximised on 2560 x 1440", 2100, 1328, 1.0},
    {"maximised on 1920 x 1080, zoom x3", 1460, 968, 3.0},
    {"panning, maximised on 1920 x 1080", 1460, 968, 1.0, true},
    {"panning, maximised on 1920 x 1080, zoom x3", 1460, 968, 3.0, true},
    {"zooming, maximised on 1920 x 1080", 1460, 968, 1.0, false, true},
    {"panning, maximised on 1920 x 1080, zoom x5", 1460, 968, 5.0, true},
    {"timetable dragged, 1920 x 1080", 1460, 968, 1.0, false, false, true},
    {"timetable dragged, 1920 x 1080, zoom x3", 1460, 968, 3.0, false, false, true},
    {"timetable dragged, 1920 x 1080, zoom x5", 1460, 968, 5.0, false, false, true},
    {"full paint, 240 texts and a timetable, zoom 1", 1460, 968, 1.0, false, false, false, true},
};

struct TFigures {
    double First = 0;  // the first frame, which fills the cache
    double Median = 0, Mean = 0, Max = 0;
};

// The figures of a first frame and the frames after it.
TFigures FiguresOf(double first, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return TFigures{first, ms[ms.size() / 2],
                    std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size(), ms.back()};
}

TFigures Measure(const TSettings& settings, TKorvane_Project& project, const TCase& c) {
    TKorvane_PrintLayout& layout = *project.PrintLayouts()[c.TextPage ? 1 : 0];
    TKorvane_GraphicItem& text =
        c.DragTimetable ? *layout.Items().front() : *layout.Items().back();
    const TRect start = text.Bounds();
    TDesignerPaintState state;
    state.Layout = &layout;
    state.Project = &project;
    state.View.ClientWidth = c.Width;
    state.View.ClientHeight = c.Height;
    FitViewToPage(state.View, project.PageBoundsPx(96));
    state.View.Zoom = c.TextPage ? 1.0 : state.View.Zoom * c.ZoomFactor;
    // Zoomed in on the dragged element's top-left part (a timetable's centre may
    // lie on an empty part of its grid).
    if (c.ZoomFactor != 1.0) {
        state.View.OriginX = c.DragTimetable ? start.Left + 150.0 : (start.Left + start.Right) / 2.0;
        state.View.OriginY = c.DragTimetable ? start.Top + 100.0 : (start.Top + start.Bottom) / 2.0;
    }
    state.Selected = &text;
    TEmbedPaintCache cache;
    if (!settings.FullRepaint && !c.TextPage) state.Cache = &cache;
    QImage canvas(c.Width, c.Height, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> ms;
    double first = 0;
    for (int i = 0; i < settings.Frames + 1; ++i) {
        const auto begin = Clock::now();
        if (c.TextPage) {
            state.Dirty = QRect();
        } else if (c.Zoom) {
            ZoomViewAt(state.View, state.View.OriginX, state.View.OriginY,
                       state.View.Zoom * (i == 0 ? 1.0 : 1.02));
            state.Dirty = QRect();
        } else if (c.Pan) {
            PanView(state.View, i == 0 ? 0 : 3, i == 0 ? 0 : 2);
            state.Dirty = QRect();
        } else {
            const QRect before = ElementScreenExtent(text, state.View);
            text.SetBounds(TRect{start.Left + 3 * i, start.Top + 2 * i, start.Right + 3 * i,
                                 start.Bottom + 2 * i});
            state.Dirty = settings.FullRepaint || i == 0
                              ? QRect()
                              : before | ElementScreenExtent(text, state.View);
        }
        QPainter painter(&canvas);
        PaintDesignerCanvas(painter, state);
        painter.end();
        const double elapsed =
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        if (i > 0) ms.push_back(elapsed);
        if (i == 0) first = elapsed;  // it also warms the font caches
    }
    text.SetBounds(start);
    return FiguresOf(first, std::move(ms));
}

// The designer window maximised on a 1920 × 1080 screen: its canvas is about the
// 1460 × 968 of the cases above.
struct TWindowCase {
    const char* Name;
    double Zoom;
    bool Pan = false;  // the hand tool moves the page; otherwise the timetable is dragged
};

constexpr TWindowCase kWindowCases[] = {
    {"window, timetable dragged, zoom 1", 1.0},
    {"window, timetable dragged, zoom 3", 3.0},
    {"window, timetable dragged, zoom 5", 5.0},
    {"window, panning, zoom 5", 5.0, true},
};

struct TWindowFigures {
    TFigures Frames;
    std::int64_t Renders = 0;   // timetables drawn from their grids during the gesture
    std::uint64_t Changes = 0;  // the project's count of changes over the frames
    QSize Canvas;
    // How far the gesture took the timetable or the view, page pixels.
    double MovedX = 0, MovedY = 0;
};

void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
}

// The mouse moved and the paint it asked for done, as the event loop does it.
double TimedStep(QWidget& canvas, QPoint at) {
    const auto begin = Clock::now();
    SendMouse(canvas, QEvent::MouseMove, at, Qt::LeftButton);
    QCoreApplication::processEvents();
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

TWindowFigures MeasureWindow(const TSettings& settings, TKorvane_Project& project,
                             const TWindowCase& c) {
    TKorvane_PrintLayout& layout = *project.PrintLayouts()[0];
    TKorvane_GraphicItem& timetable = *layout.Items().front();
    const TRect start = timetable.Bounds();
    TFormDesigner form;
    form.setWindowState(Qt::WindowNoState);
    form.resize(1920, 1080);
    form.Setup(&layout, &project);
    form.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    auto* canvas = form.findChild<TPaintBox*>(QStringLiteral("fCanvas"));
    if (canvas == nullptr) return {};
    // Zoomed in on the timetable's top-left part, where its grid has lessons.
    const TPoint grip{start.Left + 150, start.Top + 100};
    form.ZoomToRect(TRect{grip.X - 1, grip.Y - 1, grip.X + 1, grip.Y + 1}, c.Zoom);
    QCoreApplication::processEvents();
    if (c.Pan) {
        form.SetTool(tkHand);
    } else {
        form.SelectItem(&timetable);
    }
    const TPoint s = form.PageToScreen(grip.X, grip.Y);
    const QPoint from(s.X, s.Y);
    SendMouse(*canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    const double viewX = form.View().OriginX, viewY = form.View().OriginY;
    std::vector<double> ms;
    // The timetable goes right and down; the hand pulls the page left and up, so that
    // the canvas moves on over the grid.
    const QPoint step = c.Pan ? QPoint(-3, -2) : QPoint(3, 2);
    const std::int64_t renders = form.TimetableRenders();
    const std::uint64_t changes = project.ChangeCount();
    const double first = TimedStep(*canvas, from + step);
    for (int i = 2; i < settings.Frames + 2; ++i) ms.push_back(TimedStep(*canvas, from + step * i));
    TWindowFigures f;
    f.Canvas = canvas->size();
    f.MovedX = c.Pan ? form.View().OriginX - viewX : timetable.Bounds().Left - start.Left;
    f.MovedY = c.Pan ? form.View().OriginY - viewY : timetable.Bounds().Top - start.Top;
    f.Renders = form.TimetableRenders() - renders;
    f.Changes = project.ChangeCount() - changes;
    SendMouse(*canvas, QEvent::MouseButtonRelease, from + step * (settings.Frames + 1),
              Qt::NoButton);
    timetable.SetBounds(start);
    f.Frames = FiguresOf(first, std::move(ms));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TSettings settings = ParseArgs(argc, argv);
    const auto project = MakeProject(settings);
    const TScheduleResult& result = *project->Result();
    std::printf("school: 60 classes, %zu atoms, %zu unplaced, status %d\n", result.Atoms().size(),
                result.UnplacedAtoms().size(), static_cast<int>(result.Status()));
    std::printf("%s\n", settings.FullRepaint ? "every frame repaints the whole canvas"
                                             : "every frame repaints the dragged text's extent");
    const auto chosen = [&](const char* name) {
        return settings.Only.empty() || std::strstr(name, settings.Only.c_str()) != nullptr;
    };
    for (const TCase& c : kCases) {
        if (!chosen(c.Name)) continue;
        const TFigures f = Measure(settings, *project, c);
        std::printf(
            "frame, %-42s (%4d x %4d): median %7.2f ms, mean %7.2f ms, max %7.2f ms "
            "(first frame %7.2f ms)\n",
            c.Name, c.Width, c.Height, f.Median, f.Mean, f.Max, f.First);
    }
    for (const TWindowCase& c : kWindowCases) {
        if (!chosen(c.Name)) continue;
        const TWindowFigures f = MeasureWindow(settings, *project, c);
        std::printf(
            "frame, %-42s (%4d x %4d): median %7.2f ms, mean %7.2f ms, max %7.2f ms "
            "(first frame %7.2f ms), %lld timetable redraws, %llu changes counted, "
            "moved (%.0f, %.0f)\n",
            c.Name, f.Canvas.width(), f.Canvas.height(), f.Frames.Median, f.Frames.Mean,
            f.Frames.Max, f.Frames.First, static_cast<long long>(f.Renders),
            static_cast<unsigned long long>(f.Changes), f.MovedX, f.MovedY);
    }
    return 0;
}
