/*
 * Implements the view mapping: a page point x appears on the canvas at (x - OriginX) × Zoom +
 * ClientWidth / 2, likewise for y, and ScreenToPage inverts that. Fitting, zooming and panning
 * only rewrite Zoom and the origin in the TDesignerView they are given. The grid step is the one
 * piece of shared state: UpdateGridStepPx writes it from the settings store and GridStepPx reads
 * it.
 */
#include "designer/DesignerView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "document/UnitRegistry.h"

namespace korvane {

namespace {

constexpr std::int32_t kInitialGridStepPx = 38;
constexpr std::int32_t kMinGridStepPx = 2;
constexpr std::int32_t kDefaultGridStepMm = 10;

// 38 is what GridStepPxForMm gives for the default 10 mm: Round(10 × 96 / 25.4) = Round(37.8).
std::int32_t gGridStepPx = kInitialGridStepPx;

std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TPoint PageToScreen(const TDesignerView& view, double x, double y) {
    return TPoint{RoundHalfEven((x - view.OriginX) * view.Zoom + view.ClientWidth / 2.0),
                  RoundHalfEven((y - view.OriginY) * view.Zoom + view.ClientHeight / 2.0)};
}

TPoint ScreenToPage(TDesignerView& view, TPoint screen) {
    if (view.Zoom == 0.0) view.Zoom = 1.0;
    return TPoint{RoundHalfEven((screen.X - view.ClientWidth / 2.0) / view.Zoom + view.OriginX),
                  RoundHalfEven((screen.Y - view.ClientHeight / 2.0) / view.Zoom + view.OriginY)};
}

double ClampZoom(double zoom) {
    if (std::isnan(zoom)) return zoom;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

bool FitViewToPage(TDesignerView& view, const TRect& page) {
    const double w = static_cast<double>(page.Right) - page.Left;
    const double h = static_cast<double>(page.Bottom) - page.Top;
    if (w <= 0 || h <= 0) return false;
    const double a = static_cast<double>(view.ClientWidth) - kFitBorder;
    const double b = static_cast<double>(view.ClientHeight) - kFitBorder;
    if (a <= 0 || b <= 0) return false;
    // For a 840 × 640 canvas and a 794 × 1123 page, the room is 800 × 600. The ratios are 1.008
    // and 0.534, so the height decides and the zoom is 0.534.
    view.Zoom = std::min(a / w, b / h);
    view.OriginX = w / 2;
    view.OriginY = h / 2;
    return true;
}

bool ZoomViewAt(TDesignerView& view, double x, double y, double newZoom) {
    const double z = ClampZoom(newZoom);
    if (std::isnan(z) || z == view.Zoom) return false;
    // Solves (x - O) × Z = (x - O') × z for the new origin O', so the point keeps its screen
    // offset. With O 0, x 100, Z 1 and z 2, O' is 50, and (100 - 50) × 2 is still 100.
    view.OriginX = x - (x - view.OriginX) * view.Zoom / z;
    view.OriginY = y - (y - view.OriginY) * view.Zoom / z;
    view.Zoom = z;
    return true;
}

void ZoomViewToRect(TDesignerView& view, const TRect& r, double newZoom) {
    const double z = ClampZoom(newZoom);
    if (!std::isnan(z)) view.Zoom = z;
    view.OriginX = (static_cast<double>(r.Left) + r.Right) / 2;
    view.OriginY = (static_cast<double>(r.Top) + r.Bottom) / 2;
}

void PanView(TDesignerView& view, std::int32_t dx, std::int32_t dy) {
    if (!(view.Zoom > 0)) return;
    // Dividing by the zoom turns canvas pixels into page pixels, and subtracting makes the page
    // follow the mouse: dx 10 at zoom 2 moves the origin 5 page pixels left. The test above also
    // rejects NaN.
    view.OriginX -= dx / view.Zoom;
    view.OriginY -= dy / view.Zoom;
}

std::int64_t MarginMmToPx(std::int32_t mm) {
    constexpr float kPxPerMm = static_cast<float>(96.0 / 25.4);
    // nearbyint rounds in the current rounding mode, to even by default; 20 mm gives 75.59, so 76.
    return static_cast<std::int64_t>(std::nearbyint(mm * static_cast<double>(kPxPerMm)));
}

TRect MarginRect(const TRect& page, std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom) {
    return TRect{Saturate(page.Left + MarginMmToPx(left)), Saturate(page.Top + MarginMmToPx(top)),
                 Saturate(page.Right - MarginMmToPx(right)),
                 Saturate(page.Bottom - MarginMmToPx(bottom))};
}

bool HasPositiveArea(const TRect& r) { return r.Width() > 0 && r.Height() > 0; }

bool IsDrawableBounds(const TRect& r) {
    const auto fits = [](std::int64_t v) {
        return v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::int32_t>::max();
    };
    return fits(std::int64_t(r.Right) - r.Left) && fits(std::int64_t(r.Bottom) - r.Top) &&
           fits(std::int64_t(r.Left) + r.Right) && fits(std::int64_t(r.Top) + r.Bottom);
}

TPoint RotatePoint(TPoint p, TPoint c, double angle) {
    // Angle 0 returns p without rounding. With c at the origin, p (10, 0) turned 90 degrees gives
    // (0, 10), downwards on screen.
    if (angle == 0) return p;
    const double theta = angle * std::numbers::pi / 180.0;
    const double dx = static_cast<double>(p.X) - c.X;
    const double dy = static_cast<double>(p.Y) - c.Y;
    return TPoint{RoundHalfEven(c.X + (dx * std::cos(theta) - dy * std::sin(theta))),
                  RoundHalfEven(c.Y + (dx * std::sin(theta) + dy * std::cos(theta)))};
}

std::int32_t GridStepPx() {
    return gGridStepPx;
}

std::int32_t GridStepPxForMm(std::int32_t mm) {
    if (mm <= 0) mm = kDefaultGridStepMm;
    // 1 mm gives Round(3.78) = 4; 10 mm gives 38.
    return std::max(kMinGridStepPx, RoundHalfEven(mm * 96.0 / 25.4));
}

void UpdateGridStepPx() {
    gGridStepPx = GridStepPxForMm(AppRegistry().DesignerGridStepMm());
}

}  // namespace korvane
