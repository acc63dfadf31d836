#include "designer/DesignerCanvasPaint.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

#include "designer/DesignerTools.h"
#include "designer/SystemColors.h"
#include "document/UnitTranslate.h"

namespace korvane {

namespace {

constexpr std::int32_t kMinGridFontPoints = 1;
constexpr double kLegibleLabelPoints = 5;
// A cached timetable up to this many pixels is kept whole whatever the canvas shows.
constexpr qint64 kWholeFramePixels = 4LL * 1024 * 1024;
// A larger one is kept in tiles of this side, device pixels, for the part the canvas
// shows and this much around it: a drag or pan step of a few pixels finds its tiles.
constexpr int kTileSide = 256;
constexpr int kTileMargin = 256;
// Room around an element for a border drawn across its edge (up to 20 pixels wide),
// page pixels, and for the selection's handles and rotation knob, screen pixels.
constexpr double kBorderRoom = 11;
constexpr int kAdornmentRoom = 8;
// Screen coordinates are kept within this range before anything is drawn, so that a
// damaged page or element far off the canvas cannot overflow the rasteriser.
constexpr double kScreenLimit = 1 << 22;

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
    TWorldTransformScope scope(canvas);
    canvas.SetWorldTransform(QTransform());
    canvas.Brush() = brush;
    canvas.Pen() = pen;
    canvas.Rectangle(d);
    canvas.Pen().Style = psSolid;
}

void DrawElement(TKorvaneCanvas& canvas, TKorvane_GraphicItem& item, const TRect& page,
                 const TKorvane_Project* project, TEmbedPaintCache* cache) {
    if (!IsDrawableBounds(item.Bounds())) return;
    TWorldTransformScope scope(canvas);
    QPainter& painter = canvas.Painter();
    painter.save();
    try {
        if (auto* embed = dynamic_cast<TKorvane_ScheduleEmbed*>(&item)) {
            DrawScheduleEmbedLive(canvas, *embed, embed->Bounds(), project, cache);
        } else if (auto* image = dynamic_cast<TKorvane_ImageElement*>(&item)) {
            image->DrawPreview(canvas, page);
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
    TWorldTransformScope scope(canvas);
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

TKorvane_GridStyle ScaleGridStyle(const TKorvane_GridStyle& style, double k) {
    return ScaleGridStyle(style, TGridScale{k, k, k});
}

TKorvane_GridStyle ScaleGridStyle(const TKorvane_GridStyle& style, const TGridScale& k) {
    TKorvane_GridStyle s = style;
    const auto scaled = [](std::int32_t v, double f, std::int32_t least) {
        return std::max(least, RoundHalfEven(v * f));
    };
    s.SidebarWidth = scaled(style.SidebarWidth, k.Across, 2);
    s.CellWidth = scaled(style.CellWidth, k.Across, 2);
    s.HeaderHeight = scaled(style.HeaderHeight, k.Down, 2);
    s.CellHeight = scaled(style.CellHeight, k.Down, 2);
    s.HeaderFontSize = scaled(style.HeaderFontSize, k.Font, kMinGridFontPoints);
    s.CardFontSize = scaled(style.CardFontSize, k.Font, kMinGridFontPoints);
    s.RoomBoxWidth = scaled(style.RoomBoxWidth, k.Across, 0);
    s.CardPadding = scaled(style.CardPadding, k.Across, 0);
    if (style.CardCornerRadius > 0)
        s.CardCornerRadius = scaled(style.CardCornerRadius, std::min(k.Across, k.Down), 0);
    return s;
}

namespace {

// The measures of a font, in the pixels every canvas draws it in.
QFontMetricsF MetricsOf(const TCanvasFont& font) {
    return QFontMetricsF(MakeQFont(font));
}

// Width and height of a text at a font.
QSizeF TextExtent(const QFontMetricsF& metrics, const QString& text) {
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

// The largest factor by which a text of natural extent fits width × height.
double FitFactor(const QSizeF& natural, double width, double height) {
    double f = std::numeric_limits<double>::infinity();
    if (natural.width() > 0) f = std::min(f, width / natural.width());
    if (natural.height() > 0) f = std::min(f, height / natural.height());
    return std::max(f, 0.0);
}

// The largest factor of the style's label font at which the labels of both bands fit
// their cells as the laid-out style sizes them.
double LabelFitFactor(const TKorvane_GridSheet& sheet, const TKorvane_GridStyle& natural,
                      const TKorvane_GridStyle& laid) {
    const QFontMetricsF header = MetricsOf(TCanvasFont{
        natural.HeaderFontName, natural.HeaderFontSize, TFontStyles::Of(fsBold), clBlack});
    const bool transposed = sheet.Transposed();
    // Entity labels sit in the header band unless the sheet is transposed.
    const double entityW = transposed ? laid.SidebarWidth : laid.CellWidth;
    const double entityH = transposed ? laid.CellHeight : laid.HeaderHeight;
    const double slotW = transposed ? laid.CellWidth : laid.SidebarWidth;
    const double slotH = transposed ? laid.HeaderHeight : laid.CellHeight;
    double f = std::numeric_limits<double>::infinity();
    for (const QString& name : sheet.ClassNames())
        f = std::min(f, FitFactor(TextExtent(header, name), entityW - 2, entityH));
    // The first hour of a day is the longest label of its day.
    const QString separator = transposed ? QStringLiteral(" ") : QStringLiteral("  ");
    const QString start = sheet.LessonStartTime(sheet.HourOffset());
    for (int d = 0; d < kDaysPerWeek; ++d) {
        const TWeekDay day = static_cast<TWeekDay>(d);
        if (!sheet.WorkingDays().Contains(day)) continue;
        f = std::min(f, FitFactor(TextExtent(header, DayShortName(day) + separator + start),
                                  slotW - 2, slotH));
    }
    return f;
}

// The same for the card font and the texts of every card, each card in the arrangement
// its cell's shape lets it fit at the largest font. Cards with the same texts are
// measured once.
double CardFitFactor(const TKorvane_GridSheet& sheet, const TKorvane_GridStyle& natural,
                     const TKorvane_GridStyle& laid) {
    TKorvane_GridStyle measured = laid;
    measured.CardFontSize = natural.CardFontSize;
    QHash<QString, double> known;
    double f = std::numeric_limits<double>::infinity();
    for (const auto& c : sheet.AtomCards()) {
        const QString texts = CardTextsKey(*c);
        auto it = known.constFind(texts);
        if (it == known.constEnd())
            it = known.insert(texts, CardTextFitFactor(*c, measured, laid.CellWidth,
                                                       laid.CellHeight));
        f = std::min(f, *it);
    }
    return f;
}

// A font size of the style scaled as far as the texts fit and the grid grew in its
// larger direction; one rounded up past what fits is taken down to what fits.
std::int32_t FittedFontSize(std::int32_t natural, double fit, double grown) {
    if (!std::isfinite(fit)) fit = grown;
    std::int32_t n = RoundHalfEven(natural * std::min(fit, grown));
    if (n > natural * fit) n = static_cast<std::int32_t>(std::floor(natural * fit));
    return std::max(n, kMinGridFontPoints);
}

// The largest label font of a kind, up to largest, at which every label of that kind
// fits its cell in an arrangement the cell's shape allows; the smallest font when none
// does. A larger font never fits where a smaller one does not, so halving the range finds it.
std::int32_t FittedLabelSize(const TKorvane_GridSheet& sheet, TLabelKind kind,
                             std::int32_t largest) {
    const QStringList labels = sheet.LabelsOf(kind);
    const TSize cell = sheet.LabelCellSize(kind);
    TCanvasFont font = sheet.LabelFont(kind);
    const auto allFit = [&](std::int32_t size) {
        font.Size = size;
        const double lineHeight = MetricsOf(font).height();
        return std::all_of(labels.begin(), labels.end(), [&](const QString& label) {
            return FitLabelLayout(label, font, lineHeight, cell.cx, cell.cy).has_value();
        });
    };
    std::int32_t low = kMinGridFontPoints;
    std::int32_t high = std::max(largest, low);
    if (allFit(high)) return high;
    while (high - low > 1) {
        const std::int32_t mid = low + (high - low) / 2;
        (allFit(mid) ? low : high) = mid;
    }
    return low;
}

// One direction of the layout: the band keeps at most its natural size, and the cells
// share what is left of the frame in whole pixels.
struct TAxisLayout {
    std::int32_t Band, Cell;
    std::int64_t Cells;
    double Length;
};

// The axis with a band of that length, its cells sharing the rest.
void SetBand(TAxisLayout& axis, std::int32_t band) {
    axis.Band = band;
    axis.Cell = static_cast<std::int32_t>(std::clamp<double>(
        std::floor((axis.Length - axis.Band) / static_cast<double>(axis.Cells)), 2, 1 << 24));
}

TAxisLayout LayOutAxis(std::int32_t band, std::int32_t cell, std::int32_t natural, double length) {
    const std::int64_t cells = cell > 0 ? std::max<std::int64_t>((natural - band) / cell, 1) : 1;
    const double k = natural > 0 ? std::max(length / natural, 0.0) : 1.0;
    TAxisLayout axis{0, 0, cells, length};
    SetBand(axis, std::max(2, RoundHalfEven(band * std::min(k, 1.0))));
    return axis;
}

// The least label font a planner reads on the printed page, 5 points, in the points of a
// frame drawn at zoom device pixels per page pixel.
std::int32_t LegibleLabelSize(double zoom) {
    return std::max(kMinGridFontPoints,
                    static_cast<std::int32_t>(std::ceil(kLegibleLabelPoints * zoom - 1e-9)));
}

// The sheet sized by the bands and cells of the two directions; returns the factors.
TGridScale SizeGrid(TKorvane_GridSheet& sheet, const TKorvane_GridStyle& style,
                    const TAxisLayout& across, const TAxisLayout& down) {
    TGridScale k;
    k.Across = static_cast<double>(across.Cell) / style.CellWidth;
    k.Down = static_cast<double>(down.Cell) / style.CellHeight;
    TKorvane_GridStyle laid = ScaleGridStyle(style, k);
    laid.SidebarWidth = across.Band;
    laid.CellWidth = across.Cell;
    laid.HeaderHeight = down.Band;
    laid.CellHeight = down.Cell;
    laid.CardsTakeCellShape = true;
    sheet.SetStyle(laid);
    return k;
}

// Each kind of label of the sized sheet at the largest font its own cells allow: a long
// name in a narrow band no longer shrinks the hours, nor the hours the names. However
// little the grid grew, a label may still take the least size a planner reads.
void FitLabelFonts(TKorvane_GridSheet& sheet, const TKorvane_GridStyle& style,
                   const TGridScale& k, std::int32_t legible) {
    TKorvane_GridStyle laid = sheet.Style();
    const std::int32_t largest =
        std::max(legible, RoundHalfEven(style.HeaderFontSize * std::max(k.Across, k.Down)));
    laid.NameLabelFontSize = FittedLabelSize(sheet, lkName, largest);
    laid.DayLabelFontSize = FittedLabelSize(sheet, lkDay, largest);
    laid.HourLabelFontSize = FittedLabelSize(sheet, lkHour, largest);
    sheet.SetStyle(laid);
}

// The header font and the one card font of the sized sheet (see FitSheetToFrame); k.Font
// becomes the cards' factor.
void FitCardFont(TKorvane_GridSheet& sheet, const TKorvane_GridStyle& style, TGridScale& k,
                 std::int32_t legible) {
    TKorvane_GridStyle laid = sheet.Style();
    const double grown = std::max(k.Across, k.Down);
    const double labels = LabelFitFactor(sheet, style, laid);
    // The cards grow no more than the labels above them do.
    const double labelGrowth = std::isfinite(labels) ? std::min(labels, grown) : grown;
    const double cardGrowth = std::min(grown, std::max(labelGrowth, 1.0));
    const double cards = CardFitFactor(sheet, style, laid);
    k.Font = std::isfinite(cards) ? std::min(cards, cardGrowth) : cardGrowth;
    laid.CardFontSize = FittedFontSize(style.CardFontSize, cards, cardGrowth);
    laid.HeaderFontSize = FittedFontSize(style.HeaderFontSize, labels, grown);
    // A label that cannot be read is at least not smaller than the cards beside it.
    const std::int32_t smallest = std::min(
        {laid.NameLabelFontSize, laid.DayLabelFontSize, laid.HourLabelFontSize});
    if (smallest < legible && laid.CardFontSize > smallest) {
        laid.CardFontSize = smallest;
        k.Font = std::min(k.Font, static_cast<double>(smallest) / style.CardFontSize);
    }
    sheet.SetStyle(laid);
}

// A band of the sized sheet whose labels do not all fit their cells at the legible size
// (measured at it) takes the length at which they do, from the cells beside it (or gives
// them back, where its labels fit turned a quarter in a narrower band), up to half the
// frame; nothing where no length lets them fit. True when a band changed.
bool GiveBandsTheirLabelsRoom(const TKorvane_GridSheet& sheet, const TLabelBandLengths& legible,
                              TAxisLayout& across, TAxisLayout& down) {
    bool changed = false;
    const TKorvane_GridStyle& laid = sheet.Style();
    for (const bool inHeader : {true, false}) {
        // The header band's height lies along the frame's height, the side band's width
        // along its width.
        TAxisLayout& axis = inHeader ? down : across;
        const auto most = std::max(axis.Band, static_cast<std::int32_t>(axis.Length / 2));
        const std::optional<std::int32_t> length = legible.Length(
            inHeader, axis.Band, inHeader ? laid.CellWidth : laid.CellHeight, most);
        if (!length || *length == axis.Band) continue;
        SetBand(axis, *length);
        changed = true;
    }
    return changed;
}

}  // namespace

TGridScale FitSheetToFrame(TKorvane_GridSheet& sheet, const TKorvane_GridStyle& style,
                           double width, double height, double zoom) {
    sheet.SetStyle(style);
    const TSize natural = sheet.ContentSize();
    // The closing grid lines are drawn on the pixels just past the content size.
    width = std::max(width - 1, 0.0);
    height = std::max(height - 1, 0.0);
    if (natural.cx <= 0 || natural.cy <= 0 || style.CellWidth <= 0 || style.CellHeight <= 0) {
        sheet.RelayoutCards();
        return TGridScale{1, 1, 1};
    }
    TAxisLayout across = LayOutAxis(style.SidebarWidth, style.CellWidth, natural.cx, width);
    TAxisLayout down = LayOutAxis(style.HeaderHeight, style.CellHeight, natural.cy, height);
    const std::int32_t legible = LegibleLabelSize(zoom);
    TGridScale k = SizeGrid(sheet, style, across, down);
    // A band that grows shrinks the cells across the other band, whose labels may then
    // ask for more room in turn; a few rounds settle it. The fonts are fitted once, to
    // the cells that are left.
    const TLabelBandLengths legibleLabels(sheet, legible);
    for (int round = 0; round < 3 && GiveBandsTheirLabelsRoom(sheet, legibleLabels, across, down);
         ++round)
        k = SizeGrid(sheet, style, across, down);
    FitLabelFonts(sheet, style, k, legible);
    FitCardFont(sheet, style, k, legible);
    sheet.RelayoutCards();
    return k;
}

std::vector<std::int32_t> EmbedFilterOf(const TKorvane_ScheduleEmbed& embed,
                                        const TScheduleInput& input) {
    const std::vector<std::int32_t>& filter = embed.FilterIDs();
    const bool anyThere = std::any_of(filter.begin(), filter.end(), [&](std::int32_t id) {
        TClassInfo cls;
        TTeacherInfo teacher;
        return embed.Perspective() == 1 ? input.FindTeacher(id, teacher) : input.FindClass(id, cls);
    });
    return anyThere ? filter : std::vector<std::int32_t>{};
}

void FillEmbedSheet(TKorvane_GridSheet& sheet, const TKorvane_ScheduleEmbed& embed,
                    const TKorvane_Project& project) {
    const TScheduleInput& input = project.Input();
    const TSolverOptions& options = input.Options();
    const std::int32_t shift = embed.ShiftFilter();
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
                            embed.Perspective() == 1 ? gpTeacher : gpClass,
                            EmbedFilterOf(embed, input),
                            embed.SortOrder() == 1 ? gsByName : gsByID, shift);
}

namespace {

// The frame r on the device, in whole device pixels.
QRect DeviceFrame(const TKorvaneCanvas& canvas, const TRect& r) {
    const QTransform t = canvas.WorldTransform();
    const QPointF a = t.map(QPointF(r.Left, r.Top));
    const QPointF b = t.map(QPointF(r.Right, r.Bottom));
    const std::int32_t left = ClampToScreen(std::min(a.x(), b.x()));
    const std::int32_t top = ClampToScreen(std::min(a.y(), b.y()));
    // The size is the element's own at the scale, not the distance of its rounded
    // corners, so that moving the element never changes it by a pixel.
    const auto length = [](std::int32_t pageLength, double scale) {
        return ClampToScreen(static_cast<double>(pageLength) * std::abs(scale));
    };
    return QRect(left, top, std::max(length(r.Width(), t.m11()), 0),
                 std::max(length(r.Height(), t.m22()), 0));
}

// The sheet drawn with the frame's top-left corner at the painter's origin, clipped to
// the frame.
void DrawSheetInFrame(TKorvaneCanvas& canvas, TKorvane_GridSheet& sheet, const QSize& frame) {
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), frame), Qt::IntersectClip);
    try {
        sheet.Draw(canvas);
    } catch (...) {
        painter.restore();
        throw;
    }
    painter.restore();
}

TEmbedPaintCache::TKey CacheKeyOf(const TKorvane_ScheduleEmbed& embed, const TRect& r,
                                  const TKorvane_Project& project, double zoom, double pixelRatio) {
    TEmbedPaintCache::TKey key;
    key.Embed = &embed;
    key.Width = r.Width();
    key.Height = r.Height();
    key.Zoom = zoom;
    key.PixelRatio = pixelRatio;
    key.WeekIndex = embed.WeekIndex();
    key.Perspective = embed.Perspective();
    key.SortOrder = embed.SortOrder();
    key.ShiftFilter = embed.ShiftFilter();
    key.FilterIDs = embed.FilterIDs();
    key.Transposed = embed.Transposed();
    key.DayFilter = embed.DayFilter();
    key.Project = &project;
    key.ProjectChanges = project.ChangeCount();
    key.Language = CurrentLanguage();
    key.Style = project.GridStyle();
    key.StartTimeMinutes = project.StartTimeMinutes();
    key.LessonDurationMin = project.LessonDurationMin();
    key.BreakDurations = project.BreakDurations();
    return key;
}

// A picture up to this size is kept whole, so that a drag or a pan never redraws it;
// a larger one in tiles (zoomed in on a large element).
QSize TileSizeFor(const QSize& frame, const QPaintDevice& device) {
    const qint64 area = static_cast<qint64>(frame.width()) * frame.height();
    const qint64 canvas = static_cast<qint64>(device.width()) * device.height();
    if (area <= std::max(kWholeFramePixels, 2 * canvas)) return frame;
    return QSize(kTileSide, kTileSide);
}

// The part of the frame the canvas shows, from the frame's top-left corner.
QRect VisiblePart(const QRect& frame, const QPaintDevice& device) {
    return frame.intersected(QRect(0, 0, device.width(), device.height()))
        .translated(-frame.topLeft());
}

// Tile (column, row) within the frame.
QRect TileRect(const TEmbedPaintCache::TPicture& picture, std::pair<int, int> tile) {
    const QSize& t = picture.TileSize;
    return QRect(QPoint(tile.first * t.width(), tile.second * t.height()), t)
        .intersected(QRect(QPoint(0, 0), picture.Frame));
}

// Every tile that part of the frame touches.
template <typename Visit>
void ForEachTile(const TEmbedPaintCache::TPicture& picture, const QRect& part, Visit visit) {
    const QRect inside = part.intersected(QRect(QPoint(0, 0), picture.Frame));
    if (inside.isEmpty()) return;
    const QSize& t = picture.TileSize;
    for (int row = inside.top() / t.height(); row <= inside.bottom() / t.height(); ++row)
        for (int column = inside.left() / t.width(); column <= inside.right() / t.width(); ++column)
            visit(std::pair{column, row});
}

bool HasTilesOf(const TEmbedPaintCache::TPicture& picture, const QRect& part) {
    bool all = true;
    ForEachTile(picture, part,
                [&](std::pair<int, int> tile) { all = all && picture.Tiles.count(tile) != 0; });
    return all;
}

// A part of the frame drawn once into a picture of its own.
QImage RenderFramePart(TKorvane_GridSheet& sheet, const QSize& frame, const QRect& part,
                       double pixelRatio) {
    QImage image(part.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TKorvaneCanvas canvas(painter);
    canvas.SetWorldTransform(QTransform::fromTranslate(-part.left(), -part.top()));
    // The sheet lays out only the cards the part shows.
    painter.setClipRect(part);
    DrawSheetInFrame(canvas, sheet, frame);
    return image;
}

// Missing tiles side by side in one row of the picture, drawn together.
struct TTileRun {
    QRect Part;
    std::vector<std::pair<int, int>> Tiles;
};

std::vector<TTileRun> MissingTileRuns(const TEmbedPaintCache::TPicture& picture,
                                      const QRect& wanted) {
    std::vector<TTileRun> runs;
    ForEachTile(picture, wanted, [&](std::pair<int, int> tile) {
        if (picture.Tiles.count(tile) != 0) return;
        const bool extends =
            !runs.empty() && runs.back().Tiles.back() == std::pair{tile.first - 1, tile.second};
        if (!extends) runs.emplace_back();
        runs.back().Part |= TileRect(picture, tile);
        runs.back().Tiles.push_back(tile);
    });
    return runs;
}

// The tiles missing around the visible part drawn from the grid, a row's neighbours in
// one pass, so that a pan step draws the strip it uncovers and not the whole view;
// tiles far from the view are let go, so that a picture zoomed in on keeps a few
// canvases' worth.
void RenderMissingTiles(TEmbedPaintCache& cache, TEmbedPaintCache::TPicture& picture,
                        TKorvane_GridSheet& sheet, const QRect& visible, double pixelRatio) {
    if (visible.isEmpty()) return;
    const QRect wanted = visible.adjusted(-kTileMargin, -kTileMargin, kTileMargin, kTileMargin);
    const std::vector<TTileRun> runs = MissingTileRuns(picture, wanted);
    if (runs.empty()) return;
    cache.CountRender();
    const QRect kept = wanted.adjusted(-kTileMargin, -kTileMargin, kTileMargin, kTileMargin);
    std::erase_if(picture.Tiles, [&](const auto& tile) {
        return !TileRect(picture, tile.first).intersects(kept);
    });
    for (const TTileRun& run : runs) {
        const QImage image = RenderFramePart(sheet, picture.Frame, run.Part, pixelRatio);
        for (const std::pair<int, int>& tile : run.Tiles) {
            const QRect r = TileRect(picture, tile);
            if (r == run.Part) {
                picture.Tiles[tile] = image;
                continue;
            }
            QImage part = image.copy(
                QRect((r.topLeft() - run.Part.topLeft()) * pixelRatio, r.size() * pixelRatio));
            part.setDevicePixelRatio(pixelRatio);
            picture.Tiles[tile] = std::move(part);
        }
    }
}

void DrawTiles(TKorvaneCanvas& canvas, const QRect& frame,
               const TEmbedPaintCache::TPicture& picture, const QRect& visible) {
    TWorldTransformScope scope(canvas);
    canvas.SetWorldTransform(QTransform());
    ForEachTile(picture, visible, [&](std::pair<int, int> tile) {
        const auto it = picture.Tiles.find(tile);
        if (it != picture.Tiles.end())
            canvas.Painter().drawImage(frame.topLeft() + TileRect(picture, tile).topLeft(),
                                       it->second);
    });
}

}  // namespace

void DrawScheduleEmbedLive(TKorvaneCanvas& canvas, TKorvane_ScheduleEmbed& embed, const TRect& r,
                           const TKorvane_Project* project, TEmbedPaintCache* cache) {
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
    const QRect frame = DeviceFrame(canvas, r);
    const QPaintDevice* device = canvas.Painter().device();
    if (device == nullptr) cache = nullptr;
    std::optional<TEmbedPaintCache::TKey> key;
    TEmbedPaintCache::TPicture* picture = nullptr;
    QRect visible;
    double pixelRatio = 1;
    if (cache != nullptr) {
        pixelRatio = device->devicePixelRatioF();
        key = CacheKeyOf(embed, r, *project, canvas.WorldTransform().m11(), pixelRatio);
        visible = VisiblePart(frame, *device);
        picture = cache->Find(*key);
        if (picture != nullptr && HasTilesOf(*picture, visible)) {
            DrawTiles(canvas, frame, *picture, visible);
            return;
        }
    }
    TKorvane_GridSheet sheet;
    FillEmbedSheet(sheet, embed, *project);
    const TSize natural = sheet.ContentSize();
    if (natural.cx <= 0 || natural.cy <= 0) {
        placeholder();
        return;
    }
    if (frame.isEmpty()) return;
    FitSheetToFrame(sheet, project->GridStyle(), frame.width(), frame.height(),
                    std::abs(canvas.WorldTransform().m11()));
    if (key) {
        if (picture == nullptr)
            picture =
                &cache->Start(std::move(*key), frame.size(), TileSizeFor(frame.size(), *device));
        RenderMissingTiles(*cache, *picture, sheet, visible, pixelRatio);
        DrawTiles(canvas, frame, *picture, visible);
        return;
    }
    TWorldTransformScope scope(canvas);
    canvas.SetWorldTransform(QTransform::fromTranslate(frame.left(), frame.top()));
    DrawSheetInFrame(canvas, sheet, frame.size());
}

TEmbedPaintCache::TPicture* TEmbedPaintCache::Find(const TKey& key) {
    for (TPicture& p : fPictures)
        if (p.Key == key) return &p;
    return nullptr;
}

TEmbedPaintCache::TPicture& TEmbedPaintCache::Start(TKey key, const QSize& frame,
                                                    const QSize& tileSize) {
    TPicture picture{std::move(key), frame, tileSize, {}};
    for (TPicture& p : fPictures)
        if (p.Key.Embed == picture.Key.Embed) {
            p = std::move(picture);
            return p;
        }
    fPictures.push_back(std::move(picture));
    return fPictures.back();
}

std::int64_t TEmbedPaintCache::KeptPixels() const {
    std::int64_t pixels = 0;
    for (const TPicture& p : fPictures)
        for (const auto& [tile, image] : p.Tiles)
            pixels += static_cast<std::int64_t>(image.width()) * image.height();
    return pixels;
}

void TEmbedPaintCache::Prune(const TKorvane_PrintLayout& layout) {
    const auto& items = layout.Items();
    std::erase_if(fPictures, [&](const TPicture& p) {
        return std::none_of(items.begin(), items.end(),
                            [&](const auto& item) { return item.get() == p.Key.Embed; });
    });
}

QRect ElementScreenExtent(const TKorvane_GraphicItem& item, const TDesignerView& view) {
    if (!IsDrawableBounds(item.Bounds())) return QRect();
    const auto* image = dynamic_cast<const TKorvane_ImageElement*>(&item);
    // What the element draws, which for a centred picture may reach past its frame.
    const TRect b = image != nullptr ? image->DrawnBounds() : item.Bounds();
    if (!IsDrawableBounds(b)) return QRect();
    const auto grow = [](std::int32_t v, double d) {
        return ClampToScreen(static_cast<double>(v) + d);
    };
    const TRect grown{grow(b.Left, -kBorderRoom), grow(b.Top, -kBorderRoom),
                      grow(b.Right, kBorderRoom), grow(b.Bottom, kBorderRoom)};
    QRect extent;
    // The element turned as it is drawn, and unturned.
    const TPoint c = PageToScreen(view, (static_cast<double>(b.Left) + b.Right) / 2,
                                  (static_cast<double>(b.Top) + b.Bottom) / 2);
    for (const TPoint corner : {TPoint{grown.Left, grown.Top}, TPoint{grown.Right, grown.Top},
                                TPoint{grown.Left, grown.Bottom}, TPoint{grown.Right, grown.Bottom}}) {
        const TPoint s = ClampPoint(PageToScreen(view, corner.X, corner.Y));
        const TPoint turned = ClampPoint(RotatePoint(s, c, item.DrawnRotation()));
        extent |= QRect(QPoint(s.X, s.Y), QSize(1, 1));
        extent |= QRect(QPoint(turned.X, turned.Y), QSize(1, 1));
    }
    const TSelectionPoints points = SelectionFramePoints(item, view);
    for (const TPoint p : points.Handles) extent |= QRect(QPoint(p.X, p.Y), QSize(1, 1));
    extent |= QRect(QPoint(points.Rotate.X, points.Rotate.Y), QSize(1, 1));
    return extent.adjusted(-kAdornmentRoom, -kAdornmentRoom, kAdornmentRoom, kAdornmentRoom);
}

TSelectionPoints SelectionFramePoints(const TKorvane_GraphicItem& item, const TDesignerView& view) {
    const TRect b = item.Bounds();
    const TPoint p1 = PageToScreen(view, b.Left, b.Top);
    const TPoint p2 = PageToScreen(view, b.Right, b.Bottom);
    const auto mid = [](std::int32_t a, std::int32_t c) {
        return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + c) / 2);
    };
    const TPoint c{mid(p1.X, p2.X), mid(p1.Y, p2.Y)};
    const double angle = item.DrawnRotation();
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
    const QRect dirty = state.Dirty.intersected(QRect(0, 0, device->width(), device->height()));
    if (!state.Dirty.isEmpty() && dirty.isEmpty()) return;
    painter.save();
    if (!dirty.isEmpty()) painter.setClipRect(dirty, Qt::IntersectClip);
    TKorvaneCanvas canvas(painter);
    canvas.Brush() = TCanvasBrush{kDeskColor, bsSolid};
    canvas.FillRect(TRect{0, 0, device->width(), device->height()});

    const TDesignerView& view = state.View;
    const QTransform saved = canvas.WorldTransform();
    canvas.SetWorldTransform(QTransform(view.Zoom, 0, 0, view.Zoom,
                                        view.ClientWidth / 2.0 - view.OriginX * view.Zoom,
                                        view.ClientHeight / 2.0 - view.OriginY * view.Zoom));
    {
        TWorldTransformScope restore(canvas);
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
            if (dirty.isEmpty() || ElementScreenExtent(*item, view).intersects(dirty))
                DrawElement(canvas, *item, page, state.Project, state.Cache);
    }
    if (state.Cache != nullptr) state.Cache->Prune(*state.Layout);
    canvas.SetWorldTransform(saved);
    if (state.Selected != nullptr) DrawSelectionFrame(canvas, *state.Selected, view);
    if (state.RectActive) DrawRubberBand(canvas, state);
    painter.restore();
}

}  // namespace korvane
