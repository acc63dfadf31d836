/*
 * Turns pointer positions and drags into page rectangles for the selection: where each handle lies
 * at the current zoom, which handle a point hits, how a handle drag changes the bounds, and how
 * the result snaps to the grid or the margins and stays on the page. Coordinates are widened to 64
 * bits, often through TEdges, and narrowed back with Sat or TEdges::ToRect. The snapping and
 * clamping functions take the same handle number as ResizeByHandle and, through EdgesOf, change
 * only the edges that handle moves, while a move keeps the size.
 */
#include "designer/DesignerTools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "designer/DesignerCanvasPaint.h"
#include "designer/DesignerView.h"
#include "document/KorvaneGraphics.h"

namespace korvane {

namespace {

constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Screen sizes of the handles; the page sizes follow from the zoom.
constexpr double kHandleScreenSize = 9;
constexpr double kHandleScreenTolerance = 2;
constexpr double kRotateHandleScreenSize = 11;
// Measured from the top edge to about the middle of the rotation handle; see HandleRect.
constexpr double kRotateHandleScreenDistance = 24;

std::int32_t Sat(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp(v, kMin32, kMax32));
}

// A rectangle computed in 64 bits: its edges, and a conversion that keeps the size
// where it can by shifting a rectangle that left the 32-bit range back into it.
struct TEdges {
    std::int64_t L, T, R, B;

    explicit TEdges(const TRect& r) : L(r.Left), T(r.Top), R(r.Right), B(r.Bottom) {}

    std::int64_t Width() const { return R - L; }
    std::int64_t Height() const { return B - T; }

    // Moves the pair as a whole so the span survives: lo 2147483600 and hi 2147483700 become
    // 2147483547 and 2147483647, still 100 apart. Only a span wider than the 32-bit range is cut,
    // at both limits.
    static void ShiftInto32(std::int64_t& lo, std::int64_t& hi) {
        if (hi > kMax32) {
            lo -= hi - kMax32;
            hi = kMax32;
        }
        if (lo < kMin32) {
            hi = std::min(hi + (kMin32 - lo), kMax32);
            lo = kMin32;
        }
        if (hi < kMin32) hi = kMin32;
        if (lo > kMax32) lo = kMax32;
    }

    TRect ToRect() const {
        std::int64_t l = L, t = T, r = R, b = B;
        ShiftInto32(l, r);
        ShiftInto32(t, b);
        return TRect{Sat(l), Sat(t), Sat(r), Sat(b)};
    }
};

// Round(screen / zoom) page pixels, or the screen value itself at a zoom of 0 or less.
std::int64_t PageLength(double screen, double zoom) {
    // At zoom 2 the 9-pixel handle becomes Round(4.5) = 4 page pixels; at zoom 0.5 it becomes 18.
    return zoom > 0 ? RoundHalfEven(screen / zoom) : static_cast<std::int64_t>(screen);
}

bool ContainsGrown(const TRect& r, std::int64_t tol, TPoint p) {
    return r.Left - tol <= p.X && p.X < r.Right + tol && r.Top - tol <= p.Y && p.Y < r.Bottom + tol;
}

bool Near(std::int64_t a, std::int64_t b) {
    return std::abs(a - b) <= kMarginSnapDistance;
}

bool IsMove(int h) {
    return h == kHandleCentre || h == kHandleBody;
}

// Which edges a handle moves.
struct THandleEdges {
    bool Left, Top, Right, Bottom;
};

// Numbering as in the header. Any other number moves no edge, so for the rotation handle
// ResizeByHandle only applies the minimum size.
THandleEdges EdgesOf(int h) {
    switch (h) {
        case 0:
            return {true, true, false, false};
        case 1:
            return {false, true, false, false};
        case 2:
            return {false, true, true, false};
        case 3:
            return {true, false, false, false};
        case 4:
            return {false, false, true, false};
        case 5:
            return {true, false, false, true};
        case 6:
            return {false, false, false, true};
        case 7:
            return {false, false, true, true};
        default:
            return {false, false, false, false};
    }
}

// Grows an axis back to the minimum size: from the moved edge's far side when the
// original near edge leaves room, otherwise from the near edge.
void KeepMinimum(std::int64_t& lo, std::int64_t& hi, std::int64_t origLo) {
    // With origLo 0: dragging the right edge of 0..50 to -20 fails both tests, so hi = lo + 10 and
    // the axis is 0..10. Dragging the left edge to 45 gives 50 - 0 >= 10, so lo = 40 and the axis
    // is 40..50.
    if (hi - lo >= kMinElementSize) return;
    if (hi - origLo >= kMinElementSize) {
        lo = hi - kMinElementSize;
    } else {
        hi = lo + kMinElementSize;
    }
}

}  // namespace

// Indexed by handle number 0 to 10; opposite corners and opposite edge centres share a value, so 0
// and 7 both give 1, and 1 and 6 both give 4.
int HandleCursor(int handle) {
    static constexpr std::array<int, 11> kCursors{1, 4, 2, 3, 3, 2, 4, 1, 5, 6, 14};
    if (handle < 0 || handle >= static_cast<int>(kCursors.size())) return 6;
    return kCursors[handle];
}

bool HasRotationHandle(const TKorvane_GraphicItem& item) {
    const auto type = item.ItemType();
    return type == gitText || type == gitImage || type == gitShape;
}

TRect CentredRect(TPoint p, std::int32_t halfWidth, std::int32_t halfHeight) {
    // Filled in 64 bits, so a point near the 32-bit limit still gives a rectangle of the full
    // size, shifted back by ToRect.
    TEdges e(TRect{});
    e.L = static_cast<std::int64_t>(p.X) - halfWidth;
    e.R = static_cast<std::int64_t>(p.X) + halfWidth;
    e.T = static_cast<std::int64_t>(p.Y) - halfHeight;
    e.B = static_cast<std::int64_t>(p.Y) + halfHeight;
    return e.ToRect();
}

TRect HandleRect(int i, const TRect& r, double zoom) {
    const std::int64_t cx = (static_cast<std::int64_t>(r.Left) + r.Right) / 2;
    const std::int64_t cy = (static_cast<std::int64_t>(r.Top) + r.Bottom) / 2;
    if (i == kHandleRotate) {
        // At zoom 1, d = 24 and m = 11, so the square spans Top - 29 to Top - 18 and cx - 5 to cx
        // + 6. Splitting m into m / 2 and m - m / 2 keeps an odd size exactly m wide.
        const std::int64_t d = PageLength(kRotateHandleScreenDistance, zoom);
        const std::int64_t m = std::max<std::int64_t>(1, PageLength(kRotateHandleScreenSize, zoom));
        const std::int64_t top = r.Top - d - m / 2;
        return TRect{Sat(cx - m / 2), Sat(top), Sat(cx + m - m / 2), Sat(top + m)};
    }
    if (i < 0 || i > kHandleCentre) return TRect{};
    const std::int64_t s = PageLength(kHandleScreenSize, zoom);
    // The square is 2h + 1 wide around its anchor. At zoom 1, s = 9 and h = 4, giving x - 4 to x +
    // 5. At zoom 2, s = 4 and h = 2, giving five page pixels, ten on screen.
    const std::int64_t h = std::max<std::int64_t>(s, 1) / 2;
    static constexpr std::array<std::array<int, 2>, 9> kAnchors{
        {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {1, 1}}};
    const std::array<std::int64_t, 3> xs{r.Left, cx, r.Right};
    const std::array<std::int64_t, 3> ys{r.Top, cy, r.Bottom};
    const std::int64_t x = xs[kAnchors[i][0]];
    const std::int64_t y = ys[kAnchors[i][1]];
    return TRect{Sat(x - h), Sat(y - h), Sat(x + h + 1), Sat(y + h + 1)};
}

int HandleAt(const TKorvane_GraphicItem* selected, TPoint p, double zoom) {
    if (selected == nullptr) return kHandleNone;
    const TRect& b = selected->Bounds();
    // At zoom 1 the tolerance is 2, so a 9-pixel handle takes hits over 13 pixels.
    const std::int64_t tol = std::max<std::int64_t>(0, PageLength(kHandleScreenTolerance, zoom));
    const TPoint c{Sat((static_cast<std::int64_t>(b.Left) + b.Right) / 2),
                   Sat((static_cast<std::int64_t>(b.Top) + b.Bottom) / 2)};
    // The handles are tested where they lie before the element is turned.
    const TPoint q = RotatePoint(p, c, -static_cast<double>(selected->DrawnRotation()));
    // Handles 0 to 8 are tried first, so where they overlap each other or the rotation handle, the
    // lower number wins. The body is tried last.
    for (int i = 0; i <= kHandleCentre; ++i)
        if (ContainsGrown(HandleRect(i, b, zoom), tol, q)) return i;
    if (HasRotationHandle(*selected) && ContainsGrown(HandleRect(kHandleRotate, b, zoom), tol, q))
        return kHandleRotate;
    return b.Contains(q) ? kHandleBody : kHandleNone;
}

TRect ResizeByHandle(const TRect& r0, int h, std::int32_t dx, std::int32_t dy) {
    TEdges e(r0);
    if (IsMove(h)) {
        e.L += dx;
        e.R += dx;
        e.T += dy;
        e.B += dy;
        return e.ToRect();
    }
    // A dragged edge stops at the limit of the coordinates.
    const THandleEdges moved = EdgesOf(h);
    if (moved.Left) e.L = Sat(e.L + dx);
    if (moved.Right) e.R = Sat(e.R + dx);
    if (moved.Top) e.T = Sat(e.T + dy);
    if (moved.Bottom) e.B = Sat(e.B + dy);
    // The original near edges tell KeepMinimum which way to grow. For r0 {0, 0, 50, 50} dragged by
    // handle 0 by (60, 60), L = T = 60, and each axis becomes 40..50.
    KeepMinimum(e.L, e.R, r0.Left);
    KeepMinimum(e.T, e.B, r0.Top);
    return e.ToRect();
}

std::int32_t SnapToGrid(std::int32_t v, bool snap, std::int32_t step) {
    if (!snap || step <= 1) return v;
    // With step 38, 57 / 38 = 1.5 rounds to 2 and gives 76, while 19 / 38 = 0.5 rounds to 0. The
    // product is saturated in case it passes the 32-bit limits.
    return Sat(static_cast<std::int64_t>(RoundHalfEven(static_cast<double>(v) / step)) * step);
}

TRect SnapRectToGrid(const TRect& r, int h, bool snap, std::int32_t step) {
    if (!snap || step <= 1) return r;
    const auto grid = [&](std::int64_t v) { return SnapToGrid(Sat(v), snap, step); };
    TEdges e(r);
    if (IsMove(h)) {
        const std::int64_t w = e.Width();
        const std::int64_t ht = e.Height();
        // Only the top-left corner is snapped; right and bottom follow at the old width and
        // height.
        e.L = grid(e.L);
        e.T = grid(e.T);
        e.R = e.L + w;
        e.B = e.T + ht;
        return e.ToRect();
    }
    const THandleEdges moved = EdgesOf(h);
    if (moved.Left) e.L = grid(e.L);
    if (moved.Top) e.T = grid(e.T);
    if (moved.Right) e.R = grid(e.R);
    if (moved.Bottom) e.B = grid(e.B);
    return e.ToRect();
}

std::optional<TPageFrame> ProjectPageFrame(const TKorvane_Project* project) {
    if (project == nullptr) return std::nullopt;
    return TPageFrame{project->PageBoundsPx(96), ProjectMarginRect(*project)};
}

TRect SnapRectToMargins(const TRect& r, int h, const std::optional<TPageFrame>& frame) {
    if (!frame || !HasPositiveArea(frame->Margins)) return r;
    const TRect& m = frame->Margins;
    // The tests read the unsnapped edges in before, so snapping the left edge cannot change
    // whether the right one is near. The right and bottom assignments come later, so they take
    // effect.
    const TEdges before(r);
    TEdges e(r);
    if (IsMove(h)) {
        if (Near(before.L, m.Left)) e.L = m.Left;
        if (Near(before.R, m.Right)) e.L = m.Right - before.Width();
        if (Near(before.T, m.Top)) e.T = m.Top;
        if (Near(before.B, m.Bottom)) e.T = m.Bottom - before.Height();
        e.R = e.L + before.Width();
        e.B = e.T + before.Height();
        return e.ToRect();
    }
    const THandleEdges moved = EdgesOf(h);
    if (moved.Left && Near(before.L, m.Left)) e.L = m.Left;
    if (moved.Right && Near(before.R, m.Right)) e.R = m.Right;
    if (moved.Top && Near(before.T, m.Top)) e.T = m.Top;
    if (moved.Bottom && Near(before.B, m.Bottom)) e.B = m.Bottom;
    return e.ToRect();
}

TRect ClampRectToPage(const TRect& r, const std::optional<TPageFrame>& frame) {
    if (!frame) return r;
    TEdges e(r);
    const std::int64_t w = e.Width();
    const std::int64_t h = e.Height();
    const TEdges margins(frame->Margins);
    const bool fitsMargins =
        HasPositiveArea(frame->Margins) && w <= margins.Width() && h <= margins.Height();
    const TEdges bounds(fitsMargins ? frame->Margins : frame->Page);
    // Near edges are pushed in first and far edges second, so an element wider than the bounds
    // ends with its right edge on the bound: width 900 on a page 0..800 gets L = -100.
    if (e.L < bounds.L) e.L = bounds.L;
    if (e.T < bounds.T) e.T = bounds.T;
    if (e.L + w > bounds.R) e.L = bounds.R - w;
    if (e.T + h > bounds.B) e.T = bounds.B - h;
    e.R = e.L + w;
    e.B = e.T + h;
    return e.ToRect();
}

TRect PlaceNewElement(const TRect& r, const std::optional<TPageFrame>& frame) {
    if (!frame) return r;
    const TRect& area = HasPositiveArea(frame->Margins) ? frame->Margins : frame->Page;
    const TEdges e(r);
    const TEdges a(area);
    if (e.Width() <= 0 || e.Height() <= 0 || a.Width() <= 0 || a.Height() <= 0)
        return ClampRectToPage(r, frame);
    // k is at most 1, so elements only shrink. For an area of 600 × 400 and r of 1200 × 200, k =
    // min(1, 0.5, 2) = 0.5. The result is 600 × 100, starting 300 pixels right of and 50 below r's
    // corner, which keeps the centre.
    const double k = std::min({1.0, static_cast<double>(a.Width()) / e.Width(),
                               static_cast<double>(a.Height()) / e.Height()});
    const auto size = [k](std::int64_t v, std::int64_t limit) {
        // The 1e-9 keeps a product meant to be whole, such as 599.9999999, from flooring a pixel
        // short. Each size stays between 1 and the area's size.
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(v * k + 1e-9)), 1, limit);
    };
    const std::int64_t w = size(e.Width(), a.Width());
    const std::int64_t h = size(e.Height(), a.Height());
    TEdges shrunk(r);
    shrunk.L = e.L + (e.Width() - w) / 2;
    shrunk.T = e.T + (e.Height() - h) / 2;
    shrunk.R = shrunk.L + w;
    shrunk.B = shrunk.T + h;
    return ClampRectToPage(shrunk.ToRect(), frame);
}

}  // namespace korvane
