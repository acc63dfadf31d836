#include "designer/DesignerCanvasPaint.h"

#include <QPaintDevice>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "designer/DesignerTools.h"
#include "designer/SystemColors.h"

namespace korvane {

namespace {

constexpr double kMinLiveScale = 0.4;
constexpr double kMaxLiveScale = 1.0;
// Screen coordinates are kept within this range before anything is drawn, so that a
// damaged page or element far off the canvas cannot overflow the rasteriser.
constexpr double kScreenLimit = 1 << 22;

// Restores the canvas's world transform when the scope ends, also by an exception.
class TTransformScope {
  public:
    explicit TTransformScope(TKorvaneCanvas& canvas)
        : fCanvas(canvas), fSaved(canvas.WorldTransform()) {}
    ~TTransformScope() { fCanvas.SetWorldTransform(fSaved); }
    TTransformScope(const TTransformScope&) = delete;
    TTransformScope& operator=(const TTransformScope&) = delete;

  private:
    TKorvaneCanvas& fCanvas;
    QTransform fSaved;
};

std::int32_t ClampToScreen(double v) {
    return RoundHalfEven(std::clamp(v, -kScreenLimit, kScreenLimit));
}

TPoint ClampPoint(TPoint p) {
    return TPoint{ClampToScreen(p.X), ClampToScreen(p.Y)};
}

// A page rectangle mapped onto the device by the current world transform (a scale
// and a translation only), clamped to just outside the device.
TRect DeviceRectOf(const TKorvaneCanvas& canvas, const QPaintDevice& device, const TRect& r) {
    const QTransform t = canvas.WorldTransform();
    const QRectF mapped = t.mapRect(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)));
    const double margin = 4;
    const auto clampX = [&](double v) {
        return RoundHalfEven(std::clamp(v, -margin, device.width() + margin));
    };
    const auto clampY = [&](double v) {
        return RoundHalfEven(std::clamp(v, -margin, device.height() + margin));
    };
    return TRect{clampX(mapped.left()), clampY(mapped.top()), clampX(mapped.right()),
                 clampY(mapped.bottom())};
}

// Fill and outline of a page rectangle, drawn in device pixels.
void DrawPageRect(TKorvaneCanvas& canvas, const TRect& r, const TCanvasBrush& brush,
                  const TCanvasPen& pen) {
    const QPaintDevice* device = canvas.Painter().device();
    if (device == nullptr || !HasPositiveArea(r)) return;
    const TRect d = DeviceRectOf(canvas, *device, r);
    TTransformScope scope(canvas);
    canvas.SetWorldTransform(QTransform());
    canvas.Brush() = brush;
    canvas.Pen() = pen;
    canvas.Rectangle(d);
    canvas.Pen().Style = psSolid;
}

void DrawElement(TKorvaneCanvas& canvas, TKorvane_GraphicItem& item,
                 const TKorvane_Project* project, double zoom) {
    if (!IsDrawableBounds(item.Bounds())) return;
    TTransformScope scope(canvas);
    QPainter& painter = canvas.Painter();
    painter.save();
    try {
        if (auto* embed = dynamic_cast<TKorvane_ScheduleEmbed*>(&item)) {
            DrawScheduleEmbedLive(canvas, *embed, embed->Bounds(), project, zoom);
        } else if (auto* image = dynamic_cast<TKorvane_ImageElement*>(&item)) {
            image->DrawPreview(canvas);
        } else {
            item.Draw(canvas);
        }
    } catch (const std::exception&) {
        // The element stays off the canvas; the rest of the page is still drawn.
    }
    painter.restore();
}

void DrawRubberBand(TKorvaneCanvas& canvas, const TDesignerPaintState& state) {
    const TPoint a = PageToScreen(state.View, std::min(state.RectStart.X, state.RectEnd.X),
                                  std::min(state.RectStart.Y, state.RectEnd.Y));
    const TPoint b = PageToScreen(state.View, std::max(state.RectStart.X, state.RectEnd.X),
                                  std::max(state.RectStart.Y, state.RectEnd.Y));
    const TPoint p = ClampPoint(a);
    const TPoint q = ClampPoint(b);
    const bool zoomTool = state.ActiveTool == tkZoomIn || state.ActiveTool == tkZoomOut;
    canvas.Pen() = TCanvasPen{zoomTool ? kZoomBandColor : kSelectBandColor, 1, psDash};
    canvas.Brush().Style = bsClear;
    canvas.Rectangle(TRect{p.X, p.Y, q.X, q.Y});
    canvas.Pen().Style = psSolid;
}

}  // namespace

TRect DesignerPageRect(const TKorvane_PrintLayout& layout, const TKorvane_Project* project) {
    return project != nullptr ? project->PageBoundsPx(96) : layout.PageBoundsPx(96);
}

TColor DesignerPageColor(const TKorvane_PrintLayout& layout, const TKorvane_Project* project) {
    return ResolveSystemColor(project != nullptr ? project->PageBackgroundColor()
                                                 : layout.BackgroundColor());
}

TRect ProjectMarginRect(const TKorvane_Project& project) {
    return MarginRect(project.PageBoundsPx(96), project.MarginLeft(), project.MarginTop(),
                      project.MarginRight(), project.MarginBottom());
}

void DrawDesignerGrid(TKorvaneCanvas& canvas, const TRect& r, std::int32_t step) {
    const QPaintDevice* device = canvas.Painter().device();
    if (device == nullptr || step <= 0 || !HasPositiveArea(r)) return;
    const QTransform t = canvas.WorldTransform();
    const QTransform inverse = t.inverted();
    const QRectF visible = inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
    const TRect d = DeviceRectOf(canvas, *device, r);
    TTransformScope scope(canvas);
    canvas.SetWorldTransform(QTransform());
    canvas.Pen() = TCanvasPen{kGridLineColor, 1, psDot};
    const auto firstK = [&](double visibleStart, std::int32_t start) {
        return std::max<std::int64_t>(
            1, static_cast<std::int64_t>(std::floor((visibleStart - start) / step)));
    };
    for (std::int64_t k = firstK(visible.left(), r.Left);; ++k) {
        const std::int64_t x = r.Left + k * step;
        if (x >= r.Right || x > visible.right() + step) break;
        const std::int32_t sx = RoundHalfEven(t.map(QPointF(double(x), 0)).x());
        canvas.Line(TPoint{sx, d.Top}, TPoint{sx, d.Bottom});
    }
    for (std::int64_t k = firstK(visible.top(), r.Top);; ++k) {
        const std::int64_t y = r.Top + k * step;
        if (y >= r.Bottom || y > visible.bottom() + step) break;
        const std::int32_t sy = RoundHalfEven(t.map(QPointF(0, double(y))).y());
        canvas.Line(TPoint{d.Left, sy}, TPoint{d.Right, sy});
    }
    canvas.Pen().Style = psSolid;
}

TKorvane_GridStyle ScaleGridStyle(const TKorvane_GridStyle& style, double zx, double zy,
                                  double zs) {
    TKorvane_GridStyle s = style;
    const auto scaled = [](std::int32_t v, double k, std::int32_t least) {
        return std::max(least, RoundHalfEven(v * k));
    };
    s.SidebarWidth = scaled(style.SidebarWidth, zx, 2);
    s.CellWidth = scaled(style.CellWidth, zx, 2);
    s.HeaderHeight = scaled(style.HeaderHeight, zy, 2);
    s.CellHeight = scaled(style.CellHeight, zy, 2);
    s.HeaderFontSize = scaled(style.HeaderFontSize, zs, 4);
    s.CardFontSize = scaled(style.CardFontSize, zs, 4);
    s.RoomBoxWidth = scaled(style.RoomBoxWidth, zx, 0);
    s.CardPadding = scaled(style.CardPadding, zs, 0);
    if (style.CardCornerRadius > 0) s.CardCornerRadius = scaled(style.CardCornerRadius, zs, 0);
    return s;
}

void FillLiveEmbedSheet(TKorvane_GridSheet& sheet, const TKorvane_ScheduleEmbed& embed,
                        const TKorvane_Project& project) {
    FillEmbedSheet(sheet, embed, project, embed.ShiftFilter());
}

void FillEmbedSheet(TKorvane_GridSheet& sheet, const TKorvane_ScheduleEmbed& embed,
                    const TKorvane_Project& project, std::int32_t shift) {
    const TScheduleInput& input = project.Input();
    const TSolverOptions& options = input.Options();
    sheet.SetStyle(project.GridStyle());
    sheet.SetHoursPerDay(shift >= 1 && shift <= options.ShiftCount && shift <= kMaxShifts
                             ? options.ShiftHours[shift - 1]
                             : options.HoursPerDay);
    sheet.SetWorkingDays(embed.DayFilter().Empty() ? input.UnionWorkingDays() : embed.DayFilter());
    sheet.SetWeekIndex(embed.WeekIndex());
    sheet.SetStartTimeMinutes(project.StartTimeMinutes());
    sheet.SetLessonDurationMin(project.LessonDurationMin());
    sheet.SetBreakDurations(project.BreakDurations());
    sheet.SetTransposed(embed.Transposed());
    const TScheduleResult& result = *project.Result();
    sheet.RebuildFromResult(input, &result.Schedule(), result.Atoms(), embed.WeekIndex(),
                            embed.Perspective() == 1 ? gpTeacher : gpClass, embed.FilterIDs(),
                            embed.SortOrder() == 1 ? gsByName : gsByID, shift);
}

void DrawScheduleEmbedLive(TKorvaneCanvas& canvas, TKorvane_ScheduleEmbed& embed, const TRect& r,
                           const TKorvane_Project* project, double zoom) {
    const auto placeholder = [&] {
        // The placeholder is drawn whatever the element's visibility says.
        const bool visible = embed.Visible();
        embed.SetVisible(true);
        embed.Draw(canvas);
        embed.SetVisible(visible);
    };
    if (project == nullptr || project->Result() == nullptr) {
        placeholder();
        return;
    }
    TKorvane_GridSheet sheet;
    FillLiveEmbedSheet(sheet, embed, *project);
    const TSize size = sheet.ContentSize();
    if (size.cx <= 0 || size.cy <= 0) {
        placeholder();
        return;
    }
    double sx = (static_cast<double>(r.Right) - r.Left) / size.cx;
    double sy = (static_cast<double>(r.Bottom) - r.Top) / size.cy;
    const double s = std::clamp(std::min(sx, sy), kMinLiveScale, kMaxLiveScale);
    // An element of no width or height still draws a readable grid at the clamped scale.
    if (!(sx > 0)) sx = s;
    if (!(sy > 0)) sy = s;
    sheet.SetStyle(ScaleGridStyle(project->GridStyle(), sx * zoom, sy * zoom, s * zoom));
    sheet.RelayoutCards();

    const QPointF corner = canvas.WorldTransform().map(QPointF(r.Left, r.Top));
    TTransformScope scope(canvas);
    canvas.SetWorldTransform(
        QTransform::fromTranslate(ClampToScreen(corner.x()), ClampToScreen(corner.y())));
    sheet.Draw(canvas);
}

TSelectionPoints SelectionFramePoints(const TKorvane_GraphicItem& item, const TDesignerView& view) {
    const TRect b = item.Bounds();
    const TPoint p1 = PageToScreen(view, b.Left, b.Top);
    const TPoint p2 = PageToScreen(view, b.Right, b.Bottom);
    const auto mid = [](std::int32_t a, std::int32_t c) {
        return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + c) / 2);
    };
    const TPoint c{mid(p1.X, p2.X), mid(p1.Y, p2.Y)};
    const double angle = item.Rotation();
    const auto turn = [&](std::int32_t x, std::int32_t y) {
        return ClampPoint(RotatePoint(TPoint{x, y}, c, angle));
    };
    TSelectionPoints points;
    points.Handles = {turn(p1.X, p1.Y), turn(c.X, p1.Y),  turn(p2.X, p1.Y),
                      turn(p1.X, c.Y),  turn(p2.X, c.Y),  turn(p1.X, p2.Y),
                      turn(c.X, p2.Y),  turn(p2.X, p2.Y), ClampPoint(c)};
    points.Rotate = turn(c.X, static_cast<std::int32_t>(std::max<std::int64_t>(
                                  std::numeric_limits<std::int32_t>::min(),
                                  std::int64_t(p1.Y) - kRotationHandleDistance)));
    return points;
}

void DrawSelectionFrame(TKorvaneCanvas& canvas, const TKorvane_GraphicItem& item,
                        const TDesignerView& view) {
    const TSelectionPoints points = SelectionFramePoints(item, view);
    const auto& handles = points.Handles;
    const std::array<TPoint, 4> frame{handles[0], handles[2], handles[7], handles[5]};
    canvas.Pen() = TCanvasPen{kSelectionColor, 1, psDash};
    canvas.Brush().Style = bsClear;
    canvas.Polygon(frame);

    canvas.Pen() = TCanvasPen{clBlack, 1, psSolid};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        canvas.Brush() = TCanvasBrush{i == 8 ? kSelectionColor : clWhite, bsSolid};
        canvas.Rectangle(
            TRect{handles[i].X - 4, handles[i].Y - 4, handles[i].X + 5, handles[i].Y + 5});
    }
    if (!HasRotationHandle(item)) return;
    const TPoint knob = points.Rotate;
    canvas.Pen() = TCanvasPen{kRotationStemColor, 1, psDot};
    canvas.Line(handles[1], knob);
    canvas.Pen() = TCanvasPen{clBlack, 1, psSolid};
    canvas.Brush() = TCanvasBrush{kRotationHandleColor, bsSolid};
    canvas.Ellipse(TRect{knob.X - 5, knob.Y - 5, knob.X + 6, knob.Y + 6});
}

void PaintDesignerCanvas(QPainter& painter, const TDesignerPaintState& state) {
    if (state.Layout == nullptr) return;
    QPaintDevice* device = painter.device();
    if (device == nullptr) return;
    TKorvaneCanvas canvas(painter);
    canvas.Brush() = TCanvasBrush{kDeskColor, bsSolid};
    canvas.FillRect(TRect{0, 0, device->width(), device->height()});

    const TDesignerView& view = state.View;
    const QTransform saved = canvas.WorldTransform();
    canvas.SetWorldTransform(QTransform(view.Zoom, 0, 0, view.Zoom,
                                        view.ClientWidth / 2.0 - view.OriginX * view.Zoom,
                                        view.ClientHeight / 2.0 - view.OriginY * view.Zoom));
    {
        TTransformScope restore(canvas);
        const TRect page = DesignerPageRect(*state.Layout, state.Project);
        const TCanvasPen noPen{clBlack, 1, psClear};
        DrawPageRect(canvas, page,
                     TCanvasBrush{DesignerPageColor(*state.Layout, state.Project), bsSolid}, noPen);
        if (state.ShowGrid) DrawDesignerGrid(canvas, page, state.GridStep);
        DrawPageRect(canvas, page, TCanvasBrush{clWhite, bsClear},
                     TCanvasPen{kPageBorderColor, 1, psSolid});
        if (state.Project != nullptr) {
            const TRect margins = ProjectMarginRect(*state.Project);
            if (HasPositiveArea(margins))
                DrawPageRect(canvas, margins, TCanvasBrush{clWhite, bsClear},
                             TCanvasPen{kMarginLineColor, 1, psDash});
        }
        for (const auto& item : state.Layout->Items())
            DrawElement(canvas, *item, state.Project, view.Zoom);
    }
    canvas.SetWorldTransform(saved);
    if (state.Selected != nullptr) DrawSelectionFrame(canvas, *state.Selected, view);
    if (state.RectActive) DrawRubberBand(canvas, state);
}

}  // namespace korvane
