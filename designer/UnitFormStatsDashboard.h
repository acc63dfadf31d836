#pragma once
// The statistics dashboard: key figures, a bar chart per class and per teacher, and a
// heat map of busy classes per day and hour. Every page is a drawing function over a
// canvas, so the window, a test and any other surface paint the same picture; the
// window only holds the snapshot the statistics functions give and repaints from it.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "document/KorvaneStats.h"
#include "platform/KorvaneCanvas.h"
#include "platform/KorvaneGeometry.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace korvane {

class TKorvane_Project;
class TPaintBox;

inline constexpr TColor kStatsGoodColor = RGBColor(87, 139, 45);
inline constexpr TColor kStatsBadColor = RGBColor(200, 50, 60);
inline constexpr TColor kStatsTargetBarColor = RGBColor(204, 204, 204);
inline constexpr TColor kStatsCardFillColor = RGBColor(248, 248, 248);
inline constexpr TColor kStatsCardBorderColor = RGBColor(208, 208, 208);
inline constexpr TColor kStatsHeatCellBorderColor = RGBColor(176, 176, 176);

// The system colours the pages draw with, taken from the widget's palette on screen.
struct TStatsColors {
    TColor Window = clWhite;       // background
    TColor WindowText = clBlack;   // ordinary text
    TColor GrayText = clGrayText;  // grid lines, axis, axis labels
};

// One line of "Segoe UI", centred both ways in rect, on a transparent background; an
// ampersand is a plain character.
void DrawTextCentred(TKorvaneCanvas& canvas, const TRect& rect, const QString& text, TColor color,
                     bool bold, std::int32_t size);

// The four key-figure cards and the line of locks below them.
void DrawStatsOverview(TKorvaneCanvas& canvas, const TRect& rect,
                       const TKorvane_OverallStats& overall, const TStatsColors& colors);

// One bar of a chart: a class with its required hours or a teacher with the target.
struct TStatsBarEntry {
    QString Name;
    std::int32_t Assigned = 0;
    std::int32_t Target = 0;
};

std::vector<TStatsBarEntry> ClassBarEntries(std::span<const TKorvane_ClassStats> stats);
std::vector<TStatsBarEntry> TeacherBarEntries(std::span<const TKorvane_TeacherStats> stats);

// The largest value, at least 1, rounded up to a multiple of 5.
std::int32_t BarAxisMaximum(std::span<const TStatsBarEntry> entries);
// The distance of the grid lines: a fifth of the axis, at least 1.
std::int32_t BarGridStep(std::int32_t axisMaximum);
// The most a target allows before its bar turns bad: target x 1.1 to the nearest
// integer, halves to even. Worked in integers, since 1.1 has no exact double and 55 x
// 1.1 would come out just above 60.5.
std::int32_t TargetTolerance(std::int32_t target);
// Good, or bad when there is a target and the assigned hours exceed its tolerance.
TColor AssignedBarColor(std::int32_t assigned, std::int32_t target);

// How the names go under the bars: across in each bar's width while the widest fits or
// a bar is wide enough for a shortened one; otherwise turned a quarter, every n-th name
// so that turned names (one line high) do not overlap, in a band as deep as the widest
// name, at most a third of the page.
struct TBarNameLayout {
    bool Turned = false;
    std::int32_t Every = 1;
    std::int32_t Depth = 0;  // the band below the axis, pixels
};
TBarNameLayout LayoutBarNames(std::span<const std::int32_t> nameWidths, std::int32_t slotWidth,
                              std::int32_t barWidth, std::int32_t lineHeight,
                              std::int32_t pageHeight);

// The bars in the order given, on an axis with dotted grid lines; "—" without entries;
// only the background when the page leaves the plot under 50 pixels either way. A value
// is written on its bar only where it fits there.
void DrawBarChart(TKorvaneCanvas& canvas, const TRect& rect,
                  std::span<const TStatsBarEntry> entries, const TStatsColors& colors);

// Per working day (of any class, Monday to Sunday) and hour: how many of the input's
// classes have a lesson then in the first week of the cycle. The result may come from
// an older input: cells outside its schedule count as free.
struct THeatmapCounts {
    std::vector<TWeekDay> Days;
    std::int32_t Hours = 0;
    std::vector<std::vector<std::int32_t>> Count;  // [day row][hour]
    std::int32_t Max = 1;                          // the largest count, at least 1
};

THeatmapCounts CountBusyClasses(const TScheduleInput& input, const TScheduleResult& result);

// The ramp from pale green at 0 to the good colour at the largest count.
TColor HeatmapCellColor(std::int32_t count, std::int32_t max);

// Counts from the project's current result at every call; "—" without a project or
// result.
void DrawHeatmap(TKorvaneCanvas& canvas, const TRect& rect, const TKorvane_Project* project,
                 const TStatsColors& colors);

class TFormStatsDashboard : public QDialog {
    Q_OBJECT

  public:
    explicit TFormStatsDashboard(QWidget* owner = nullptr);

    // Takes the statistics snapshot of the project (not owned; it must outlive the
    // window), sets the captions and shows the overview.
    void Setup(TKorvane_Project* project);

    const std::vector<TKorvane_ClassStats>& ClassStats() const { return fClassStats; }
    const std::vector<TKorvane_TeacherStats>& TeacherStats() const { return fTeacherStats; }
    const TKorvane_OverallStats& Overall() const { return fOverall; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    TPaintBox* AddPage(QWidget*& tab, const char* tabName, const char* paintName);
    void PaintPage(TPaintBox& box, QPainter& painter);
    void RepaintPages();

    QLabel* fTitle = nullptr;
    QTabWidget* fPageControl = nullptr;
    QWidget* fTabOverview = nullptr;
    QWidget* fTabClasses = nullptr;
    QWidget* fTabTeachers = nullptr;
    QWidget* fTabHeatmap = nullptr;
    TPaintBox* fPaintOverview = nullptr;
    TPaintBox* fPaintClasses = nullptr;
    TPaintBox* fPaintTeachers = nullptr;
    TPaintBox* fPaintHeatmap = nullptr;
    QPushButton* fBtnClose = nullptr;
    TKorvane_Project* fProject = nullptr;
    std::vector<TKorvane_ClassStats> fClassStats;
    std::vector<TKorvane_TeacherStats> fTeacherStats;
    TKorvane_OverallStats fOverall;
    bool fCentred = false;
};

}  // namespace korvane
