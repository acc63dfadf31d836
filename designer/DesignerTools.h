#pragma once
// The geometry of the designer's canvas tools: the handles of the selection and their
// hit test, resizing by a handle, snapping to the grid and to the margins, and keeping
// a new element on the page. Plain functions of page pixels; the window hands in its
// zoom, grid step, snap flag and page. Coordinates read from a file may lie anywhere
// in 32 bits, so every sum is taken in 64 bits and the results are kept within 32.

#include <cstdint>
#include <optional>

#include "platform/KorvaneGeometry.h"

namespace korvane {

class TKorvane_GraphicItem;
class TKorvane_Project;

// Handle numbers: 0-7 the corners and edge centres (top-left, top, top-right, left,
// right, bottom-left, bottom, bottom-right), 8 the centre, 9 the body, 10 the rotation
// handle above the top edge; -1 none.
inline constexpr int kHandleNone = -1;
inline constexpr int kHandleCentre = 8;
inline constexpr int kHandleBody = 9;
inline constexpr int kHandleRotate = 10;

// Elements cannot be dragged smaller than this, page pixels.
inline constexpr std::int32_t kMinElementSize = 10;
// An edge this close to a margin line (page pixels, at any zoom) snaps to it.
inline constexpr std::int32_t kMarginSnapDistance = 10;

// The screen cursor over a handle number (6 for none and for the body).
int HandleCursor(int handle);
// Text, picture and shape elements can be turned with the rotation handle.
bool HasRotationHandle(const TKorvane_GraphicItem& item);

// A rectangle of twice the half sizes centred on p (a new element's bounds).
TRect CentredRect(TPoint p, std::int32_t halfWidth, std::int32_t halfHeight);

// The page rectangle of handle i of r: 9 screen pixels square around its anchor, and
// for 10 an 11-pixel square 24 screen pixels above the top edge. Empty for other i.
TRect HandleRect(int i, const TRect& r, double zoom);
// The handle of the selected element under p (page), tested with a 2-screen-pixel
// tolerance in the element's unrotated frame; 9 inside the body, -1 elsewhere or
// without a selection.
int HandleAt(const TKorvane_GraphicItem* selected, TPoint p, double zoom);

// r0 with the edges of handle h moved by (dx, dy), or moved as a whole for 8 and 9,
// then grown back to 10 × 10 where it became smaller.
TRect ResizeByHandle(const TRect& r0, int h, std::int32_t dx, std::int32_t dy);

// v on the nearest grid line when snapping is on and the step is above 1.
std::int32_t SnapToGrid(std::int32_t v, bool snap, std::int32_t step);
// The edges that handle h moves go to the grid; a move keeps the size.
TRect SnapRectToGrid(const TRect& r, int h, bool snap, std::int32_t step);

// The project's page and its content rectangle inside the margins, page pixels.
struct TPageFrame {
    TRect Page;
    TRect Margins;  // counts only when it has a positive area
};
// Nothing without a project.
std::optional<TPageFrame> ProjectPageFrame(const TKorvane_Project* project);

// The edges that handle h moves go to a margin line within 10 pixels; for a move the
// right margin wins over the left and the bottom over the top. Unchanged without a
// project or a content rectangle.
TRect SnapRectToMargins(const TRect& r, int h, const std::optional<TPageFrame>& frame);
// r moved (size kept) inside the margins, or inside the page when it does not fit
// between the margins. Unchanged without a project.
TRect ClampRectToPage(const TRect& r, const std::optional<TPageFrame>& frame);
// A new element's bounds: r shrunk in proportion about its centre where it is larger
// than the content rectangle (the page when the margins leave none), then moved inside
// it. Unchanged without a project.
TRect PlaceNewElement(const TRect& r, const std::optional<TPageFrame>& frame);

}  // namespace korvane
