#pragma once
// The designer's view of a page: zoom and the page point at the canvas centre, the
// mapping between canvas (screen) pixels and page pixels, fitting, zooming and
// panning, the content rectangle inside the margins, the snap-grid step and the
// point rotation every adornment uses. Plain functions, so a test needs no window.

#include <cstdint>

#include "platform/KorvaneGeometry.h"

namespace korvane {

enum TToolKind : std::uint8_t {
    tkSelect = 0,
    tkZoomIn,
    tkZoomOut,
    tkHand,
    tkAddText,
    tkAddImage,
    tkAddSchedule
};

inline constexpr double kMinZoom = 0.05;
inline constexpr double kMaxZoom = 16.0;
// Room left free around the page by a fit, in screen pixels on every side.
inline constexpr std::int32_t kFitBorder = 40;

struct TDesignerView {
    double Zoom = 1.0;     // screen pixels per page pixel
    double OriginX = 0.0;  // page point at the canvas centre
    double OriginY = 0.0;
    std::int32_t ClientWidth = 0;  // the canvas
    std::int32_t ClientHeight = 0;
};

// Page pixels to canvas pixels; rounded half to even and saturated to 32 bits.
TPoint PageToScreen(const TDesignerView& view, double x, double y);
// Canvas pixels to page pixels. A zoom of exactly 0 is first set to 1.
TPoint ScreenToPage(TDesignerView& view, TPoint screen);

// 0.05 ... 16; infinity clamps too, and NaN comes back as NaN for the caller to refuse.
double ClampZoom(double zoom);
// Fits the page rectangle into the canvas less 40 pixels, centred. False, and the view
// unchanged, when the page or the canvas is too small.
bool FitViewToPage(TDesignerView& view, const TRect& page);
// Keeps the page point (x, y) under the same canvas point. False when the clamped zoom
// equals the current one (or is not a number).
bool ZoomViewAt(TDesignerView& view, double x, double y, double newZoom);
// Centres the view on r at the clamped zoom; a NaN zoom keeps the current one.
void ZoomViewToRect(TDesignerView& view, const TRect& r, double newZoom);
// The view follows a mouse movement of (dx, dy) canvas pixels.
void PanView(TDesignerView& view, std::int32_t dx, std::int32_t dy);

// Millimetres to page pixels as the margins use them: Round(mm × 96 / 25.4), the
// factor taken in single precision.
std::int64_t MarginMmToPx(std::int32_t mm);
// The page with each side moved inwards by its margin, saturated to 32 bits. It counts
// only when HasPositiveArea says so.
TRect MarginRect(const TRect& page, std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom);
// Width and height above 0, computed in 64 bits.
bool HasPositiveArea(const TRect& r);

// Bounds the drawing code can work with: width, height and the sums of opposite sides
// (the centre) all within 32 bits. Only a damaged file gives others; such an element
// lies kilometres off any page.
bool IsDrawableBounds(const TRect& r);

// P turned by angle degrees about C (clockwise on screen, y grows downwards).
TPoint RotatePoint(TPoint p, TPoint c, double angle);

// The process-wide snap-grid step in page pixels, 38 until UpdateGridStepPx runs.
std::int32_t GridStepPx();
// Round(mm × 96 / 25.4), at least 2; 0 or less counts as 10 mm.
std::int32_t GridStepPxForMm(std::int32_t mm);
// Reads DesignerGridStepMm from the settings store and sets GridStepPx. Start-up runs
// it once the settings store exists, and the user-settings dialog after every Apply.
void UpdateGridStepPx();

}  // namespace korvane
