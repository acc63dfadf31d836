/*
 * Draws the statistics dialog's four pages onto paint boxes: overview cards, one bar chart for
 * classes and one for teachers, and a heatmap of busy classes by day and hour. The drawing
 * functions take only a canvas, a rectangle and ready data, so they do not need the window.
 * TFormStatsDashboard keeps the stats that Setup computes from the project's result. When a box
 * paints, PaintPage chooses the drawing by which box it is. Setup, resizes and the close button's
 * Esc handling are the dialog's only entry points besides painting.
 */
#include "designer/UnitFormStatsDashboard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/PaintBox.h"

namespace korvane {

namespace {

// The four cards sit in one row, with kCardGap at both ends and between cards.
constexpr std::int32_t kCardGap = 16;
constexpr std::int32_t kCardHeight = 100;
constexpr std::int32_t kCardCount = 4;

// Plot insets: 70 px on the left holds the grid's value labels, and 34 px below the axis holds bar
// names written across.
constexpr std::int32_t kPlotLeftMargin = 70;
constexpr std::int32_t kPlotMargin = 16;
constexpr std::int32_t kPlotBottomMargin = 34;
constexpr std::int32_t kMinPlotSize = 50;
// A bar is its slot less 6 px, kept between 4 and 60 px.
constexpr std::int32_t kMinBarWidth = 4;
constexpr std::int32_t kMaxBarWidth = 60;
// A value is written on a bar only when the bar is taller than this; it is also the height of the
// value's label box.
constexpr std::int32_t kValueLabelMinBar = 16;
// A bar at least this wide shows its name across, cut short with "…" where needed.
constexpr std::int32_t kMinAcrossNameWidth = 40;
// Turned names take at most this share of the page's height.
constexpr std::int32_t kMaxNameBandShare = 3;

// The first 60 px of the heatmap area hold the day names and the top 30 px the hour numbers. A
// cell must be more than 15 px each way, or the heatmap is not drawn.
constexpr std::int32_t kHeatMargin = 16;
constexpr std::int32_t kHeatDayColumn = 60;
constexpr std::int32_t kHeatHeaderHeight = 30;
constexpr std::int32_t kHeatMinCell = 15;
// Cells whose count is more than 0.6 of the maximum get white figures on the darker colour.
constexpr double kHeatWhiteTextFrom = 0.6;

// Shown alone, centred, on a page with nothing to draw.
const QString kNoData = QStringLiteral("\u2014");

// Text rows of the window.
constexpr int kRowDashboard = 198;
constexpr int kRowOverview = 199;
constexpr int kRowClasses = 192;
constexpr int kRowTeachers = 194;
constexpr int kRowHeatmap = 200;
constexpr int kRowClose = 35;
constexpr int kRowTotalAtoms = 202;
constexpr int kRowPlaced = 203;
constexpr int kRowHardViolations = 204;
constexpr int kRowSoftViolations = 205;
constexpr int kRowLocked = 206;

void FillBackground(TKorvaneCanvas& canvas, const TRect& rect, TColor color) {
    canvas.Brush() = TCanvasBrush{color, bsSolid};
    canvas.FillRect(rect);
}

// Sets both brush and pen, so earlier pen settings do not leak into the 1 px border.
void FillBox(TKorvaneCanvas& canvas, const TRect& rect, TColor fill, TColor border) {
    canvas.Brush() = TCanvasBrush{fill, bsSolid};
    canvas.Pen() = TCanvasPen{border, 1, psSolid};
    canvas.Rectangle(rect);
}

struct TCard {
    int CaptionRow;
    std::int32_t Value;
    TColor ValueColor;
};

// The caption sits in a 20 px band 8 px below the card's top. The value is 24 pt bold, between 28
// px from the top and 8 px above the bottom.
void DrawCard(TKorvaneCanvas& canvas, const TRect& box, const TCard& card,
              const TStatsColors& colors) {
    FillBox(canvas, box, kStatsCardFillColor, kStatsCardBorderColor);
    DrawTextCentred(canvas, TRect::Make(box.Left, box.Top + 8, box.Right, box.Top + 28),
                    TextOf(card.CaptionRow), colors.WindowText, false, 9);
    DrawTextCentred(canvas, TRect::Make(box.Left, box.Top + 28, box.Right, box.Bottom - 8),
                    QString::number(card.Value), card.ValueColor, true, 24);
}

TColor GoodWhen(bool good) {
    return good ? kStatsGoodColor : kStatsBadColor;
}

// Hours to pixels, with halves rounded to even by RoundHalfEven.
std::int32_t Scaled(std::int32_t value, double scale) {
    return RoundHalfEven(value * scale);
}

struct TPlot {
    std::int32_t Left, Top, Right, Bottom;
    double Scale;  // pixels per hour
};

void DrawGrid(TKorvaneCanvas& canvas, const TRect& rect, const TPlot& plot,
              std::int32_t axisMaximum, const TStatsColors& colors) {
    // BarAxisMaximum is a multiple of 5 and the step is a fifth of it, so the last line lands on
    // the maximum: 35 gives lines at 0, 7, 14, 21, 28 and 35. Labels are centred between rect.Left
    // and 4 px left of the axis.
    const std::int32_t step = BarGridStep(axisMaximum);
    for (std::int32_t value = 0; value <= axisMaximum; value += step) {
        const std::int32_t y = plot.Bottom - Scaled(value, plot.Scale);
        canvas.Pen() = TCanvasPen{colors.GrayText, 1, psDot};
        canvas.Line(TPoint{plot.Left, y}, TPoint{plot.Right, y});
        DrawTextCentred(canvas, TRect::Make(rect.Left, y - 9, plot.Left - 4, y + 9),
                        QString::number(value), colors.GrayText, false, 8);
    }
}

constexpr std::int32_t kNamePoints = 8;
constexpr std::int32_t kValuePoints = 8;

// A name wider than its place ends in "…" rather than losing both of its ends.
void DrawBarName(TKorvaneCanvas& canvas, const TRect& rect, const QString& name, TColor color,
                 TTextFlags align) {
    // A clear brush keeps the text from filling its own background over the bars and the grid.
    canvas.Brush().Style = bsClear;
    canvas.Font() = TCanvasFont{QStringLiteral("Segoe UI"), kNamePoints, TFontStyles{}, color};
    canvas.DrawText(rect, name, align | dtVCenter | dtSingleLine | dtNoPrefix | dtEndEllipsis);
}

// A name turned a quarter to the left, ending just below the axis and centred on the
// bar, in a band of the given depth.
void DrawTurnedBarName(TKorvaneCanvas& canvas, std::int32_t centreX, std::int32_t axisY,
                       std::int32_t depth, std::int32_t lineHeight, const QString& name,
                       TColor color) {
    // save and restore limit the translation and rotation to this one name. After rotate(-90),
    // local +x points up the screen and local y runs along screen x. The box from -depth to 0
    // therefore hangs below the axis, and dtRight ends the name 2 px under it. The y split keeps
    // the full line height for odd values: 15 gives -7 to 8.
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.translate(centreX, axisY + 2);
    painter.rotate(-90);
    DrawBarName(canvas, TRect::Make(-depth, -lineHeight / 2, 0, lineHeight - lineHeight / 2),
                name, color, dtRight);
    painter.restore();
}

void DrawBar(TKorvaneCanvas& canvas, const TPlot& plot, std::int32_t x, std::int32_t barWidth,
             const TStatsBarEntry& entry) {
    canvas.Brush().Style = bsSolid;
    // The target is drawn first, across the full bar width, so the assigned bar is painted over
    // it.
    if (entry.Target > 0) {
        canvas.Brush().Color = kStatsTargetBarColor;
        canvas.FillRect(TRect::Make(x, plot.Bottom - Scaled(entry.Target, plot.Scale), x + barWidth,
                                    plot.Bottom));
    }
    if (entry.Assigned > 0) {
        const std::int32_t top = plot.Bottom - Scaled(entry.Assigned, plot.Scale);
        // The assigned bar covers the middle half of the bar width; a 40 px bar gives an assigned
        // bar from x+10 to x+30.
        const std::int32_t left = x + barWidth / 4;
        const std::int32_t right = x + 3 * barWidth / 4;
        canvas.Brush().Color = AssignedBarColor(entry.Assigned, entry.Target);
        canvas.FillRect(TRect::Make(left, top, right, plot.Bottom));
        // White on the bar only where the value fits on it, so that neighbours' values
        // never run into each other.
        const QString value = QString::number(entry.Assigned);
        canvas.Font() = TCanvasFont{QStringLiteral("Segoe UI"), kValuePoints,
                                    TFontStyles::Of(fsBold), clWhite};
        // Written only when the bar is taller than 16 px and the number fits the middle half's
        // width. The label box is the top 16 px of the full bar width.
        if (plot.Bottom - top > kValueLabelMinBar && canvas.TextWidth(value) <= right - left) {
            DrawTextCentred(canvas, TRect::FromSize(x, top, barWidth, kValueLabelMinBar), value,
                            clWhite, true, kValuePoints);
        }
    }
}

void DrawAxis(TKorvaneCanvas& canvas, const TPlot& plot, const TStatsColors& colors) {
    canvas.Pen() = TCanvasPen{colors.GrayText, 1, psSolid};
    canvas.Line(TPoint{plot.Left, plot.Top}, TPoint{plot.Left, plot.Bottom});
    canvas.Line(TPoint{plot.Left, plot.Bottom}, TPoint{plot.Right, plot.Bottom});
}

// numerator / denominator (denominator > 0) to the nearest integer, halves to even.
std::int64_t RoundHalfEvenRatio(std::int64_t numerator, std::int64_t denominator) {
    // Examples: 55/10 gives q 5 and rest 5. The doubled rest equals 10 and q is odd, so the result
    // is 6. 165/10 gives q 16, which is even, so it stays 16. -55/10 gives q -5 and rest -5, so it
    // rounds down to -6.
    const std::int64_t q = numerator / denominator;
    const std::int64_t rest = numerator % denominator;
    const std::int64_t twiceRest = 2 * (rest < 0 ? -rest : rest);
    if (twiceRest > denominator || (twiceRest == denominator && q % 2 != 0))
        return rest < 0 ? q - 1 : q + 1;
    return q;
}

// Out-of-range values are pinned to the nearest int32 limit rather than wrapping.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Linear from from at t 0 to to at t 1, rounded half to even.
std::int32_t RampChannel(std::int32_t from, std::int32_t to, double t) {
    return RoundHalfEven(from + (to - from) * t);
}

void DrawHeatmapHeadings(TKorvaneCanvas& canvas, const TRect& area, const THeatmapCounts& counts,
                         std::int32_t cellWidth, std::int32_t rowHeight,
                         const TStatsColors& colors) {
    // Hour headings are numbered from 1 over each cell column, in the top 22 px of the 30 px
    // header.
    for (std::int32_t h = 0; h < counts.Hours; ++h) {
        const std::int32_t left = area.Left + kHeatDayColumn + h * cellWidth;
        DrawTextCentred(canvas, TRect::Make(left, area.Top, left + cellWidth - 2, area.Top + 22),
                        QString::number(h + 1), colors.WindowText, true, 9);
    }
    for (std::size_t d = 0; d < counts.Days.size(); ++d) {
        const std::int32_t top =
            area.Top + kHeatHeaderHeight + static_cast<std::int32_t>(d) * rowHeight;
        // Day names go in the left 56 px of the 60 px day column, one per cell row.
        DrawTextCentred(canvas, TRect::FromSize(area.Left, top, 56, rowHeight - 2),
                        DayShortName(counts.Days[d]), colors.WindowText, true, 9);
    }
}

void DrawHeatmapCells(TKorvaneCanvas& canvas, const TRect& area, const THeatmapCounts& counts,
                      std::int32_t cellWidth, std::int32_t rowHeight, const TStatsColors& colors) {
    for (std::size_t d = 0; d < counts.Days.size(); ++d) {
        const std::int32_t top =
            area.Top + kHeatHeaderHeight + static_cast<std::int32_t>(d) * rowHeight;
        for (std::int32_t h = 0; h < counts.Hours; ++h) {
            const std::int32_t count = counts.Count[d][h];
            // Each cell is 2 px smaller than its pitch, which leaves a gap between neighbouring
            // cells.
            const TRect cell = TRect::FromSize(area.Left + kHeatDayColumn + h * cellWidth, top,
                                               cellWidth - 2, rowHeight - 2);
            FillBox(canvas, cell, HeatmapCellColor(count, counts.Max), kStatsHeatCellBorderColor);
            if (count <= 0) continue;
            // counts.Max is at least this count, and the count is over 0 here, so the division has
            // no zero and t lies in 0 to 1.
            const double t = static_cast<double>(count) / counts.Max;
            DrawTextCentred(canvas, cell, QString::number(count),
                            t > kHeatWhiteTextFrom ? clWhite : colors.WindowText, true, 10);
        }
    }
}

// The third colour, the disabled text colour, is the grey used for the grid and the axis.
TStatsColors PaletteColors(const QWidget& widget) {
    const QPalette& p = widget.palette();
    return TStatsColors{FromQColor(p.color(QPalette::Window)),
                        FromQColor(p.color(QPalette::WindowText)),
                        FromQColor(p.color(QPalette::Disabled, QPalette::WindowText))};
}

}  // namespace

void DrawTextCentred(TKorvaneCanvas& canvas, const TRect& rect, const QString& text, TColor color,
                     bool bold, std::int32_t size) {
    // A clear brush paints only the glyphs. dtNoPrefix shows '&' as written rather than as a
    // mnemonic mark.
    canvas.Brush().Style = bsClear;
    canvas.Font() = TCanvasFont{QStringLiteral("Segoe UI"), size,
                                bold ? TFontStyles::Of(fsBold) : TFontStyles{}, color};
    canvas.DrawText(rect, text, dtCenter | dtVCenter | dtSingleLine | dtNoPrefix);
}

void DrawStatsOverview(TKorvaneCanvas& canvas, const TRect& rect,
                       const TKorvane_OverallStats& overall, const TStatsColors& colors) {
    FillBackground(canvas, rect, colors.Window);
    // Four cards share what is left after five gaps: a 900 px page gives (900 - 80) / 4 = 205 px
    // per card.
    const std::int32_t width = (rect.Width() - (kCardCount + 1) * kCardGap) / kCardCount;
    const std::int32_t top = rect.Top + kCardGap;
    // Placed turns good only when every atom is placed, and hard violations only at zero. Total
    // and soft violations use the plain text colour.
    const std::array<TCard, kCardCount> cards{{
        {kRowTotalAtoms, overall.TotalAtoms, colors.WindowText},
        {kRowPlaced, overall.PlacedAtoms, GoodWhen(overall.PlacedAtoms == overall.TotalAtoms)},
        {kRowHardViolations, overall.HardViolations, GoodWhen(overall.HardViolations == 0)},
        {kRowSoftViolations, overall.SoftViolations, colors.WindowText},
    }};
    // A page too narrow leaves no room for the cards; the line below still fits.
    if (width > 0) {
        for (std::int32_t i = 0; i < kCardCount; ++i) {
            const std::int32_t left = rect.Left + kCardGap + i * (kCardGap + width);
            DrawCard(canvas, TRect::FromSize(left, top, width, kCardHeight), cards[i], colors);
        }
    }
    // The locked line sits one gap below the cards' row, whether or not the cards were drawn.
    const std::int32_t lineTop = top + kCardHeight + kCardGap;
    DrawTextCentred(canvas, TRect::Make(rect.Left, lineTop, rect.Right, lineTop + 20),
                    FillNumbers(TextOf(kRowLocked), {overall.LockedAtoms, overall.TotalAtoms}),
                    colors.WindowText, false, 10);
}

std::vector<TStatsBarEntry> ClassBarEntries(std::span<const TKorvane_ClassStats> stats) {
    std::vector<TStatsBarEntry> entries;
    entries.reserve(stats.size());
    for (const TKorvane_ClassStats& s : stats)
        entries.push_back({s.ClassName, s.AssignedHours, s.RequiredHours});
    return entries;
}

std::vector<TStatsBarEntry> TeacherBarEntries(std::span<const TKorvane_TeacherStats> stats) {
    std::vector<TStatsBarEntry> entries;
    entries.reserve(stats.size());
    for (const TKorvane_TeacherStats& s : stats)
        entries.push_back({s.TeacherName, s.AssignedHours, s.TargetHours});
    return entries;
}

std::int32_t BarAxisMaximum(std::span<const TStatsBarEntry> entries) {
    // Starting at 1 keeps the axis above zero. The largest assigned or target value is rounded up
    // to a multiple of 5: 23 gives 25, 25 stays 25, and all zeros give 5.
    std::int32_t largest = 1;
    for (const TStatsBarEntry& e : entries) largest = std::max({largest, e.Assigned, e.Target});
    // Widened, so that a value near the 32-bit limit cannot wrap while rounding up.
    return Clamp32((static_cast<std::int64_t>(largest) + 4) / 5 * 5);
}

std::int32_t BarGridStep(std::int32_t axisMaximum) {
    // At least 1, so the grid loop always advances.
    return std::max(1, axisMaximum / 5);
}

std::int32_t TargetTolerance(std::int32_t target) {
    // Target plus a tenth, halves to even: 5 gives 55/10, so 6; 15 gives 165/10, so 16; 20 gives
    // 22.
    return Clamp32(RoundHalfEvenRatio(11 * static_cast<std::int64_t>(target), 10));
}

TColor AssignedBarColor(std::int32_t assigned, std::int32_t target) {
    // With target 20, 22 assigned is good and 23 is bad. A target of 0 or less means no target,
    // and the bar is always good.
    return target > 0 && assigned > TargetTolerance(target) ? kStatsBadColor : kStatsGoodColor;
}

TBarNameLayout LayoutBarNames(std::span<const std::int32_t> nameWidths, std::int32_t slotWidth,
                              std::int32_t barWidth, std::int32_t lineHeight,
                              std::int32_t pageHeight) {
    TBarNameLayout layout;
    // The widest name decides the layout for all bars.
    const std::int32_t widest =
        nameWidths.empty() ? 0 : *std::max_element(nameWidths.begin(), nameWidths.end());
    // Across, in the bar's width, while a name fits or enough of it shows.
    if (widest <= barWidth || barWidth >= kMinAcrossNameWidth) return layout;
    layout.Turned = true;
    // Turned names each take about a line height along the axis, so only every Every-th bar is
    // named. A 15 px line with 6 px slots gives (15 + 5) / 6 = 3, so every third bar.
    layout.Every = std::max<std::int32_t>(1, (lineHeight + slotWidth - 1) / std::max(1, slotWidth));
    // The band is the widest name plus 4, at least 32 px and at most a third of the page when that
    // third is larger. Widest 200 on a 450 px page gives 150.
    layout.Depth = std::clamp(widest + 4, kPlotBottomMargin - 2,
                              std::max(kPlotBottomMargin - 2, pageHeight / kMaxNameBandShare));
    return layout;
}

void DrawBarChart(TKorvaneCanvas& canvas, const TRect& rect,
                  std::span<const TStatsBarEntry> entries, const TStatsColors& colors) {
    FillBackground(canvas, rect, colors.Window);
    if (entries.empty()) {
        DrawTextCentred(canvas, rect, kNoData, colors.WindowText, false, 14);
        return;
    }
    const std::int32_t axisMaximum = BarAxisMaximum(entries);
    TPlot plot{rect.Left + kPlotLeftMargin, rect.Top + kPlotMargin, rect.Right - kPlotMargin,
               rect.Bottom - kPlotBottomMargin, 0.0};
    // A page too small for a 50 px plot shows only its background.
    if (plot.Right - plot.Left < kMinPlotSize || plot.Bottom - plot.Top < kMinPlotSize) return;
    // Every entry gets an equal slot: an 800 px plot with 25 entries gives 32 px slots and 26 px
    // bars.
    const std::int32_t slotWidth =
        (plot.Right - plot.Left) / static_cast<std::int32_t>(entries.size());
    const std::int32_t barWidth = std::clamp(slotWidth - 6, kMinBarWidth, kMaxBarWidth);
    // The name font is set before measuring, at the same size DrawBarName uses, so the widths
    // match what is drawn.
    canvas.Font() = TCanvasFont{QStringLiteral("Segoe UI"), kNamePoints};
    std::vector<std::int32_t> nameWidths;
    nameWidths.reserve(entries.size());
    for (const TStatsBarEntry& e : entries) nameWidths.push_back(canvas.TextWidth(e.Name));
    const TBarNameLayout names = LayoutBarNames(nameWidths, slotWidth, barWidth,
                                                canvas.TextHeight(QStringLiteral("Mg")),
                                                rect.Height());
    // Turned names need a deeper band below the axis; the plot gives it up while it
    // keeps its least height.
    if (names.Turned)
        plot.Bottom = std::max(plot.Top + kMinPlotSize, rect.Bottom - names.Depth - 2);
    // The scale is computed only after the plot bottom is final, so bars and grid match the
    // shortened plot.
    plot.Scale = static_cast<double>(plot.Bottom - plot.Top) / axisMaximum;
    DrawGrid(canvas, rect, plot, axisMaximum, colors);
    const std::int32_t lineHeight = canvas.TextHeight(QStringLiteral("Mg"));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // 3 px in from the slot's edge, half of the 6 px taken from the slot for the bar.
        const std::int32_t x = plot.Left + slotWidth * static_cast<std::int32_t>(i) + 3;
        DrawBar(canvas, plot, x, barWidth, entries[i]);
        if (!names.Turned) {
            DrawBarName(canvas, TRect::Make(x, plot.Bottom + 2, x + barWidth, plot.Bottom + 18),
                        entries[i].Name, colors.WindowText, dtCenter);
        } else if (i % static_cast<std::size_t>(names.Every) == 0) {
            // The depth is cut to what lies below the plot, as the plot's least height may leave
            // less room than names.Depth.
            DrawTurnedBarName(canvas, x + barWidth / 2, plot.Bottom,
                              std::min(names.Depth, rect.Bottom - plot.Bottom - 2), lineHeight,
                              entries[i].Name, colors.WindowText);
        }
    }
    // The axis is drawn last, over the bottoms of the bars.
    DrawAxis(canvas, plot, colors);
}

THeatmapCounts CountBusyClasses(const TScheduleInput& input, const TScheduleResult& result) {
    THeatmapCounts counts;
    const TWeekDays union_ = input.UnionWorkingDays();
    // Days in week order from Monday, keeping only those in input.UnionWorkingDays().
    for (int d = wdMonday; d <= wdSunday; ++d)
        if (union_.Contains(static_cast<TWeekDay>(d)))
            counts.Days.push_back(static_cast<TWeekDay>(d));
    // A negative hours-per-day value counts as 0 hours.
    counts.Hours = std::max(0, input.Options().HoursPerDay);
    counts.Count.assign(counts.Days.size(), std::vector<std::int32_t>(counts.Hours, 0));
    const TSchedule& schedule = result.Schedule();
    for (const TClassInfo& c : input.AllClasses()) {
        for (std::size_t d = 0; d < counts.Days.size(); ++d) {
            for (std::int32_t h = 0; h < counts.Hours; ++h) {
                // A class counts in a cell when CheckedClassAtom returns anything but -1 for that
                // day and hour; the slot key's first part is always 0.
                if (schedule.CheckedClassAtom(c.ID, TSlotKey::Make(0, counts.Days[d], h)) != -1)
                    ++counts.Count[d][h];
            }
        }
    }
    for (const auto& row : counts.Count)
        for (std::int32_t n : row) counts.Max = std::max(counts.Max, n);
    return counts;
}

// Runs from RGB 224,255,240 at count 0 to 87,139,45 at the maximum, with a max below 1 taken as 1.
// Count 2 of 4 gives t 0.5 and green 255 - 58 = 197.
TColor HeatmapCellColor(std::int32_t count, std::int32_t max) {
    const double t = static_cast<double>(count) / std::max(1, max);
    return RGBColor(RampChannel(224, 87, t), RampChannel(255, 139, t), RampChannel(240, 45, t));
}

void DrawHeatmap(TKorvaneCanvas& canvas, const TRect& rect, const TKorvane_Project* project,
                 const TStatsColors& colors) {
    FillBackground(canvas, rect, colors.Window);
    if (project == nullptr || project->Result() == nullptr) {
        DrawTextCentred(canvas, rect, kNoData, colors.WindowText, false, 14);
        return;
    }
    const THeatmapCounts counts = CountBusyClasses(project->Input(), *project->Result());
    // No working day or no hours leaves only the background.
    if (counts.Days.empty() || counts.Hours <= 0) return;
    const TRect area = rect.Inflated(-kHeatMargin, -kHeatMargin);
    // An area 900 px wide with 8 hours gives (900 - 60) / 8 = 105 px cells.
    const std::int32_t cellWidth = (area.Width() - kHeatDayColumn) / counts.Hours;
    const std::int32_t rowHeight =
        (area.Height() - kHeatHeaderHeight) / static_cast<std::int32_t>(counts.Days.size());
    if (cellWidth <= kHeatMinCell || rowHeight <= kHeatMinCell) return;
    DrawHeatmapHeadings(canvas, area, counts, cellWidth, rowHeight, colors);
    DrawHeatmapCells(canvas, area, counts, cellWidth, rowHeight, colors);
}

TFormStatsDashboard::TFormStatsDashboard(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    // Setup replaces this title and sets every other visible text.
    setWindowTitle(QStringLiteral("Statistics"));
    setModal(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    resize(980, 720);

    fTitle = new QLabel(this);
    fTitle->setObjectName(QStringLiteral("fTitle"));
    fTitle->setFont(MakeQFont(
        TCanvasFont{QStringLiteral("Segoe UI Semibold"), 14, TFontStyles::Of(fsBold), clBlack}));

    fPageControl = new QTabWidget(this);
    fPageControl->setObjectName(QStringLiteral("fPageControl"));
    // AddPage writes each tab field through its reference and returns the paint box.
    fPaintOverview = AddPage(fTabOverview, "fTabOverview", "fPaintOverview");
    fPaintClasses = AddPage(fTabClasses, "fTabClasses", "fPaintClasses");
    fPaintTeachers = AddPage(fTabTeachers, "fTabTeachers", "fPaintTeachers");
    fPaintHeatmap = AddPage(fTabHeatmap, "fTabHeatmap", "fPaintHeatmap");

    fBtnClose = new QPushButton(this);
    fBtnClose->setObjectName(QStringLiteral("fBtnClose"));
    // As the default button, Close also takes Enter, closing with accept.
    fBtnClose->setDefault(true);
    fBtnClose->setAutoDefault(true);
    connect(fBtnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(fBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(fTitle);
    layout->addWidget(fPageControl, 1);
    layout->addLayout(buttons);
}

TPaintBox* TFormStatsDashboard::AddPage(QWidget*& tab, const char* tabName, const char* paintName) {
    tab = new QWidget(fPageControl);
    tab->setObjectName(QString::fromLatin1(tabName));
    auto* box = new TPaintBox(tab);
    box->setObjectName(QString::fromLatin1(paintName));
    // All four boxes share this one handler, which tells them apart by address.
    box->OnPaint = [this](TPaintBox& sender, QPainter& painter) { PaintPage(sender, painter); };
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    // Tabs start without a caption; Setup sets them.
    fPageControl->addTab(tab, QString());
    return box;
}

void TFormStatsDashboard::Setup(TKorvane_Project* project) {
    fProject = project;
    // The stats are computed only when there is a result; otherwise all three are emptied.
    if (project != nullptr && project->Result() != nullptr) {
        fClassStats = ComputeClassStats(project);
        fTeacherStats = ComputeTeacherStats(project);
        fOverall = ComputeOverallStats(project);
    } else {
        // The locks are counted also without a result; the dashboard shows none then.
        fClassStats.clear();
        fTeacherStats.clear();
        fOverall = TKorvane_OverallStats{};
    }
    // Every visible text is set again on each Setup, from TextOf's current rows.
    setWindowTitle(TextOf(kRowDashboard));
    fTitle->setText(TextOf(kRowDashboard));
    fPageControl->setTabText(fPageControl->indexOf(fTabOverview), TextOf(kRowOverview));
    fPageControl->setTabText(fPageControl->indexOf(fTabClasses), TextOf(kRowClasses));
    fPageControl->setTabText(fPageControl->indexOf(fTabTeachers), TextOf(kRowTeachers));
    fPageControl->setTabText(fPageControl->indexOf(fTabHeatmap), TextOf(kRowHeatmap));
    fBtnClose->setText(TextOf(kRowClose));
    fPageControl->setCurrentWidget(fTabOverview);
    RepaintPages();
}

void TFormStatsDashboard::PaintPage(TPaintBox& box, QPainter& painter) {
    TKorvaneCanvas canvas(painter);
    const TRect rect = FromQRect(box.rect());
    const TStatsColors colors = PaletteColors(box);
    // The box's address selects the page. Bar entries are rebuilt from the stored stats at every
    // paint.
    if (&box == fPaintOverview) {
        DrawStatsOverview(canvas, rect, fOverall, colors);
    } else if (&box == fPaintClasses) {
        const std::vector<TStatsBarEntry> entries = ClassBarEntries(fClassStats);
        DrawBarChart(canvas, rect, entries, colors);
    } else if (&box == fPaintTeachers) {
        const std::vector<TStatsBarEntry> entries = TeacherBarEntries(fTeacherStats);
        DrawBarChart(canvas, rect, entries, colors);
    } else if (&box == fPaintHeatmap) {
        DrawHeatmap(canvas, rect, fProject, colors);
    }
}

void TFormStatsDashboard::RepaintPages() {
    // update() schedules a repaint for each box rather than painting at once.
    for (TPaintBox* box : {fPaintOverview, fPaintClasses, fPaintTeachers, fPaintHeatmap})
        box->update();
}

void TFormStatsDashboard::keyPressEvent(QKeyEvent* event) {
    // Esc is the close button's, as Enter is: both close with OK.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        fBtnClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormStatsDashboard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Every drawing is laid out from its box's size, so all four boxes are asked to repaint after
    // a resize.
    RepaintPages();
}

void TFormStatsDashboard::showEvent(QShowEvent* event) {
    // Centred only on the first show; later shows keep wherever the dialog was left.
    if (!fCentred) {
        fCentred = true;
        // Client area on client area: both frames are alike, so their centres meet too.
        const QWidget* owner = parentWidget();
        const QRect around = owner != nullptr      ? owner->window()->geometry()
                             : screen() != nullptr ? screen()->availableGeometry()
                                                   : QRect();
        // setGeometry keeps the size and moves the client area so its centre meets the owner's.
        if (around.isValid()) setGeometry(QRect(around.center() - rect().center(), size()));
    }
    QDialog::showEvent(event);
}

}  // namespace korvane
