#pragma once
// Painting of the designer's canvas: the desk, the page with its background, the snap
// grid, the page border and margin lines, every element in z-order (timetables drawn
// live from the project's current timetable), the selection's frame and handles, and
// the rubber band. The window hands its state in; painting changes nothing.

#include <QPainter>
#include <array>
#include <cstdint>

#include "designer/DesignerView.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneReport.h"
#include "platform/KorvaneCanvas.h"

namespace korvane {

inline constexpr TColor kDeskColor = RGBColor(80, 80, 80);
inline constexpr TColor kGridLineColor = RGBColor(200, 200, 200);
inline constexpr TColor kPageBorderColor = RGBColor(128, 128, 128);
inline constexpr TColor kMarginLineColor = RGBColor(96, 144, 168);
inline constexpr TColor kSelectionColor = RGBColor(0, 128, 255);
inline constexpr TColor kRotationStemColor = RGBColor(128, 128, 128);
inline constexpr TColor kRotationHandleColor = RGBColor(80, 160, 0);
inline constexpr TColor kSelectBandColor = RGBColor(0, 0, 255);
inline constexpr TColor kZoomBandColor = RGBColor(0, 128, 0);

// Distance of the rotation handle above the selection's top edge, screen pixels.
inline constexpr std::int32_t kRotationHandleDistance = 24;

struct TDesignerPaintState {
    const TKorvane_PrintLayout* Layout = nullptr;
    const TKorvane_Project* Project = nullptr;  // nil: the layout's own page fields
    TDesignerView View;
    bool ShowGrid = true;
    std::int32_t GridStep = 38;
    const TKorvane_GraphicItem* Selected = nullptr;
    bool RectActive = false;
    TPoint RectStart;  // page pixels
    TPoint RectEnd;
    TToolKind ActiveTool = tkSelect;
};

// The project's page at 96 DPI, or the layout's without a project.
TRect DesignerPageRect(const TKorvane_PrintLayout& layout, const TKorvane_Project* project);
TColor DesignerPageColor(const TKorvane_PrintLayout& layout, const TKorvane_Project* project);
// The content rectangle inside the project's margins (check HasPositiveArea).
TRect ProjectMarginRect(const TKorvane_Project& project);

// The whole canvas; nothing without a layout. An element that raises while drawing is
// left out, so one damaged element never hides the page.
void PaintDesignerCanvas(QPainter& painter, const TDesignerPaintState& state);

// Dotted lines every step page pixels inside r, not on r's own edges; only the lines
// the canvas can show are drawn, so a huge page costs no more than a small one.
void DrawDesignerGrid(TKorvaneCanvas& canvas, const TRect& r, std::int32_t step);

// The embed's timetable from the project's current result through a throw-away grid
// sheet whose style is scaled to r at the given zoom; drawn sharp in device pixels from
// r's top-left corner, never rotated. The placeholder without a timetable or for an
// empty grid.
void DrawScheduleEmbedLive(TKorvaneCanvas& canvas, TKorvane_ScheduleEmbed& embed, const TRect& r,
                           const TKorvane_Project* project, double zoom);

// The throw-away sheet of a timetable at the project's own style: the embed's week,
// perspective, filter, order, days and transposition, and the hours of shift (1 and
// up; anything else is the whole day).
void FillEmbedSheet(TKorvane_GridSheet& sheet, const TKorvane_ScheduleEmbed& embed,
                    const TKorvane_Project& project, std::int32_t shift);
// The sheet of a live timetable: FillEmbedSheet at the embed's own shift.
void FillLiveEmbedSheet(TKorvane_GridSheet& sheet, const TKorvane_ScheduleEmbed& embed,
                        const TKorvane_Project& project);

// The grid style scaled for a live timetable: widths by zx, heights by zy, fonts and
// padding by zs, with the minimum sizes that keep the grid drawable.
TKorvane_GridStyle ScaleGridStyle(const TKorvane_GridStyle& style, double zx, double zy, double zs);

// Where the selection's adornments are painted, screen pixels: the nine handles in
// handle order (corners and edge centres, then the centre) and the rotation handle.
struct TSelectionPoints {
    std::array<TPoint, 9> Handles;
    TPoint Rotate;
};
TSelectionPoints SelectionFramePoints(const TKorvane_GraphicItem& item, const TDesignerView& view);

// The turned frame, the nine handles and (for text, picture and shape elements) the
// rotation handle of the element, in screen pixels.
void DrawSelectionFrame(TKorvaneCanvas& canvas, const TKorvane_GraphicItem& item,
                        const TDesignerView& view);

}  // namespace korvane
