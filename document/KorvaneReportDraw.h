#pragma once
// Drawing helpers of the print-layout elements: the rotation every rotatable element
// goes through, the concave frame and the placement of a picture.

#include <QSize>
#include <QTransform>
#include <array>
#include <cstdint>
#include <functional>

#include "document/KorvaneReport.h"

namespace korvane {

// Draws an element's content in the rectangle given. scale is 1 when drawn directly
// and 2 when drawn into the double-size picture of a rotated element; widths, radii
// and natural picture sizes are multiplied by it so the turned element keeps them.
using TDrawProc = std::function<void(TKorvaneCanvas&, const TRect&, std::int32_t scale)>;

// False and nothing else for angle 0. Otherwise saves the canvas's world transform in
// saved and applies, before it, a rotation by angle degrees (clockwise on screen)
// about the centre of r; true.
bool ApplyRotationTransform(TKorvaneCanvas& canvas, const TRect& r, std::int32_t angle,
                            QTransform& saved);

// Angle 0: drawProc directly in r. Otherwise the content is drawn at twice the size on
// a transparent ground, in its own colours, with room around it for a border across its
// edge, and stretched into r (and that room) under the rotation.
void DrawRotated(TKorvaneCanvas& canvas, const TRect& r, std::int32_t angle,
                 const TDrawProc& drawProc);

// The 36 points of the concave frame: quarter circles of radius r about the four
// corners of b, cutting the corners inwards.
std::array<TPoint, 36> ConcavePolygonPoints(const TRect& b, std::int32_t r);

// The outline of a frame of the kind in b, drawn with the canvas's pen and brush: a
// rounded rectangle with corner radius r, the concave frame (a plain rectangle for r 0)
// or, for any other kind, a rectangle. r is kept within half the shorter side.
void DrawFrameOutline(TKorvaneCanvas& canvas, const TRect& b, TReportShapeKind kind,
                      std::int32_t r);

// A picture is printed at no more than 300 dpi of its printed size.
inline constexpr int kMaxPrintDpi = 300;
// The pixels of a picture printed over dest (page pixels at 96 dpi): its own size,
// each side cut to 300 dpi of dest where it has more.
QSize PrintPictureSize(QSize picture, const TRect& dest);

// The page's box in the upright frame of an element in bounds turned by rotation
// degrees about its centre: the page itself without a turn.
TRect PageInElement(const TRect& page, const TRect& bounds, std::int32_t rotation);

// Where a picture of pw x ph pixels goes in b for the fit mode; an empty rectangle when
// nothing is drawn. A centred picture keeps its size (times scale) and is not clipped.
TRect PictureDestRect(const TRect& b, std::int32_t pw, std::int32_t ph, TReportImageFit fit,
                      std::int32_t scale);

}  // namespace korvane
