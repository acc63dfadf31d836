/*
 * Tests the designer's geometry helpers. It covers handle rectangles and hit-testing across zooms
 * and rotations, resizing by a handle under a minimum size, grid and margin snapping, clamping and
 * placing rectangles on a page frame, behaviour at the 32-bit limits, and the cursor for each
 * handle. Each test runs a table of cases through one function and streams the inputs of any
 * failing case. The hit tests build elements through TextAt, and one of them feeds the points
 * painted by SelectionFramePoints back through ScreenToPage into HandleAt.
 */
#include "designer/DesignerTools.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "designer/DesignerCanvasPaint.h"
#include "designer/DesignerView.h"
#include "document/KorvaneReport.h"

namespace korvane {
namespace {

// Bounds pushed to these limits check that the geometry stops at the edge of the integer range.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// An A4 page with margins of 15 mm (57 pixels) on every side.
const TPageFrame kA4{TRect{0, 0, 794, 1123}, TRect{57, 57, 737, 1066}};

// Owns a text element with the given bounds and rotation, unrotated by default; callers pass
// text.get() where a raw element pointer is wanted.
std::unique_ptr<TKorvane_TextElement> TextAt(const TRect& bounds, std::int32_t rotation = 0) {
    auto text = std::make_unique<TKorvane_TextElement>();
    text->SetBounds(bounds);
    text->SetRotation(rotation);
    return text;
}

// The cases show the handle order: 0 to 2 along the top edge, 3 and 4 at the left and right
// middles, 5 to 7 along the bottom, 8 at the centre; 9 and -1 give an empty rectangle.
TEST(DesignerTools, HandleRectsAreNineScreenPixelsAroundTheirAnchors) {
    struct TCase {
        double Zoom;
        int Handle;
        TRect Expected;
    };
    // With Bottom at 201 the bottom row is anchored at 201, while the middle row stays at 150.
    const TRect r{100, 100, 300, 201};  // centre (200, 150)
    for (const TCase& c : {
             TCase{1, 0, {96, 96, 105, 105}},
             TCase{1, 1, {196, 96, 205, 105}},
             TCase{1, 2, {296, 96, 305, 105}},
             TCase{1, 3, {96, 146, 105, 155}},
             TCase{1, 4, {296, 146, 305, 155}},
             TCase{1, 5, {96, 197, 105, 206}},
             TCase{1, 6, {196, 197, 205, 206}},
             TCase{1, 7, {296, 197, 305, 206}},
             TCase{1, 8, {196, 146, 205, 155}},
             // Round(9 / 4) = 2, half 1: 3 × 3.
             TCase{4, 0, {99, 99, 102, 102}},
             TCase{4, 7, {299, 200, 302, 203}},
             // Round(9 / 0.5) = 18, half 9: 19 × 19.
             TCase{0.5, 0, {91, 91, 110, 110}},
             // A zoom of 0 or less takes the sizes of zoom 1.
             TCase{0, 0, {96, 96, 105, 105}},
             TCase{-2, 8, {196, 146, 205, 155}},
             TCase{1, 9, {}},
             TCase{1, -1, {}},
         })
        EXPECT_EQ(HandleRect(c.Handle, r, c.Zoom), c.Expected)
            << "handle " << c.Handle << " at zoom " << c.Zoom;
}

// The rotation handle's offset and size are fixed in screen pixels, so the page-pixel tolerance
// shrinks as zoom grows.
TEST(DesignerTools, RotationHandleSits24ScreenPixelsAboveTheTopEdge) {
    const TRect r{100, 100, 300, 200};
    for (double zoom : {0.5, 1.0, 3.0}) {
        const TRect h = HandleRect(kHandleRotate, r, zoom);
        const double centreY = (h.Top + h.Bottom) / 2.0;
        const double centreX = (h.Left + h.Right) / 2.0;
        EXPECT_NEAR((r.Top - centreY) * zoom, 24, 0.5 * zoom + 0.01) << zoom;
        EXPECT_NEAR(h.Width() * zoom, 11, zoom / 2 + 0.01) << zoom;
        EXPECT_EQ(h.Width(), h.Height());
        EXPECT_NEAR(centreX, 200, 0.5);
    }
    // Zoom 0 falls back to zoom 1: an 11-pixel square centred at (200.5, 76.5), 23.5 pixels above
    // the top edge.
    EXPECT_EQ(HandleRect(kHandleRotate, r, 0), (TRect{195, 71, 206, 82}));
}

// Each handle's rectangle is grown by two screen pixels, and a corner handle wins over the body
// inside that band.
TEST(DesignerTools, HandleToleranceIsTwoScreenPixels) {
    struct TCase {
        double Zoom;
        TPoint P;
        int Handle;
    };
    const auto text = TextAt(TRect{100, 100, 300, 200});
    for (const TCase& c : {
             // Zoom 1: 96..104 grown by 2 is 94..106.
             TCase{1, {94, 94}, 0},
             TCase{1, {93, 93}, kHandleNone},
             TCase{1, {106, 106}, 0},
             TCase{1, {107, 107}, kHandleBody},
             // Zoom 4: 99..101 and no tolerance (Round(0.5) = 0).
             TCase{4, {99, 99}, 0},
             TCase{4, {98, 98}, kHandleNone},
             TCase{4, {102, 102}, kHandleBody},
             TCase{1, {200, 150}, kHandleCentre},
             TCase{1, {150, 130}, kHandleBody},
             TCase{1, {200, 76}, kHandleRotate},
             TCase{1, {400, 400}, kHandleNone},
         })
        EXPECT_EQ(HandleAt(text.get(), c.P, c.Zoom), c.Handle)
            << "(" << c.P.X << ", " << c.P.Y << ") at zoom " << c.Zoom;
    // A null element hits nothing.
    EXPECT_EQ(HandleAt(nullptr, {100, 100}, 1), kHandleNone);
}

// HandleAt undoes the element's rotation before testing, so the rotation handle follows the turn.
TEST(DesignerTools, RotationHandleOfAQuarterTurnIsFoundToTheRight) {
    // Turned by 90 degrees about (200, 150), the handle drawn above the top edge lies
    // to the right of the element.
    const auto text = TextAt(TRect{100, 100, 300, 200}, 90);
    // The handle centre is 50 + 24 = 74 pixels from the centre; turned a quarter about (200, 150),
    // it lands at (274, 150).
    EXPECT_EQ(HandleAt(text.get(), {274, 150}, 1), kHandleRotate);
    // The unturned position of the rotation handle no longer finds it.
    EXPECT_NE(HandleAt(text.get(), {200, 76}, 1), kHandleRotate);
    // A schedule embed offers no rotation handle, and (200, 76) lies outside its bounds, so
    // nothing is hit.
    TKorvane_ScheduleEmbed embed;
    embed.SetBounds(TRect{100, 100, 300, 200});
    EXPECT_EQ(HandleAt(&embed, {200, 76}, 1), kHandleNone) << "no rotation handle";
}

// Every handle DrawSelectionFrame paints, taken back to the page, is found as itself.
TEST(DesignerTools, HandlesAreHitWherePainted) {
    // Paint and hit-test must agree for every angle and zoom, and for each handle index from 0 up
    // to kHandleCentre.
    const TRect bounds{300, 400, 500, 500};  // 200 × 100, centre (400, 450)
    for (std::int32_t angle : {0, 45, 90, 180, 270}) {
        for (double zoom : {0.5, 1.0, 2.0}) {
            const auto text = TextAt(bounds, angle);
            TDesignerView view{zoom, 410.5, 430, 1001, 800};
            const TSelectionPoints points = SelectionFramePoints(*text, view);
            for (int i = 0; i <= kHandleCentre; ++i)
                EXPECT_EQ(HandleAt(text.get(), ScreenToPage(view, points.Handles[i]), zoom), i)
                    << "handle " << i << " at " << angle << " degrees, zoom " << zoom;
            EXPECT_EQ(HandleAt(text.get(), ScreenToPage(view, points.Rotate), zoom), kHandleRotate)
                << angle << " degrees, zoom " << zoom;
            // Halfway from the centre towards the bottom-right corner, turned with the element, so
            // the point is clear of every handle.
            const TPoint body = RotatePoint(TPoint{450, 475}, TPoint{400, 450}, angle);
            EXPECT_EQ(HandleAt(text.get(), body, zoom), kHandleBody) << angle << ", " << zoom;
        }
    }
}

// The cases show a minimum size of 10 on each axis, kept at the edge opposite the dragged one;
// handles 8 and 9 move the whole rectangle without resizing.
TEST(DesignerTools, ResizeByHandleKeepsTheMinimumSize) {
    struct TCase {
        int Handle;
        std::int32_t DX, DY;
        TRect Expected;
    };
    const TRect r0{0, 0, 50, 40};
    for (const TCase& c : {
             // The right edge 60 to the left: 10 wide at the old left edge; mirrored.
             TCase{4, -60, 0, {0, 0, 10, 40}},
             TCase{3, 60, 0, {40, 0, 50, 40}},
             TCase{6, 0, -60, {0, 0, 50, 10}},
             TCase{1, 0, 60, {0, 30, 50, 40}},
             TCase{0, 45, 35, {40, 30, 50, 40}},
             TCase{7, 5, 6, {0, 0, 55, 46}},
             TCase{2, 5, -6, {0, -6, 55, 40}},
             TCase{5, -5, 6, {-5, 0, 50, 46}},
             TCase{8, 7, -3, {7, -3, 57, 37}},
             TCase{9, -7, 3, {-7, 3, 43, 43}},
         })
        EXPECT_EQ(ResizeByHandle(r0, c.Handle, c.DX, c.DY), c.Expected) << "handle " << c.Handle;
}

// The value goes to the nearest multiple of the step, with ties to the even multiple: 57 / 38 =
// 1.5 gives 2 × 38 = 76, and 19 / 38 = 0.5 gives 0. Snapping off and a step of 1 return the value
// as it is, and so do both limits.
TEST(DesignerTools, SnapToGridRoundsHalvesToEven) {
    struct TCase {
        std::int32_t V;
        bool Snap;
        std::int32_t Step;
        std::int32_t Expected;
    };
    for (const TCase& c :
         {TCase{50, true, 38, 38}, TCase{57, true, 38, 76}, TCase{19, true, 38, 0},
          TCase{-57, true, 38, -76}, TCase{50, false, 38, 50}, TCase{50, true, 1, 50},
          TCase{kMax, true, 38, kMax}, TCase{kMin, true, 38, kMin}})
        EXPECT_EQ(SnapToGrid(c.V, c.Snap, c.Step), c.Expected) << c.V << " step " << c.Step;
}

// Moving handles snap the top-left and keep the size. Edge handles snap only their own edges: for
// handle 4, 130 / 38 ≈ 3.42 gives 114.
TEST(DesignerTools, SnapRectToGridMovesTheHandlesEdges) {
    struct TCase {
        int Handle;
        TRect Expected;
    };
    const TRect r{50, 20, 130, 100};
    for (const TCase& c :
         {TCase{9, {38, 38, 118, 118}}, TCase{8, {38, 38, 118, 118}}, TCase{0, {38, 38, 130, 100}},
          TCase{4, {50, 20, 114, 100}}, TCase{6, {50, 20, 130, 114}}, TCase{2, {50, 38, 114, 100}}})
        EXPECT_EQ(SnapRectToGrid(r, c.Handle, true, 38), c.Expected) << "handle " << c.Handle;
    // With snapping off the rectangle comes back unchanged.
    EXPECT_EQ(SnapRectToGrid(r, 9, false, 38), r);
}

// A dragged edge within 10 pixels of a margin is pulled onto it; a moved rectangle is shifted,
// keeping its size.
TEST(DesignerTools, SnapRectToMarginsWithinTenPixels) {
    struct TCase {
        TRect R;
        int Handle;
        TRect Expected;
    };
    for (const TCase& c : {
             // The left edge 65 is 8 from the margin 57, so the whole rectangle shifts 8 to the
             // left.
             TCase{{65, 300, 165, 400}, 9, {57, 300, 157, 400}},
             TCase{{68, 300, 168, 400}, 9, {68, 300, 168, 400}},  // 11 away
             // Both sides near: the right margin wins.
             TCase{{60, 200, 730, 300}, 9, {67, 200, 737, 300}},
             TCase{{100, 50, 200, 1060}, 8, {100, 56, 200, 1066}},
             TCase{{100, 100, 745, 200}, 4, {100, 100, 737, 200}},
             TCase{{60, 100, 745, 200}, 4, {60, 100, 737, 200}},
             TCase{{60, 60, 200, 200}, 0, {57, 57, 200, 200}},
             TCase{{60, 60, 200, 1070}, 6, {60, 60, 200, 1066}},
         })
        EXPECT_EQ(SnapRectToMargins(c.R, c.Handle, kA4), c.Expected) << "handle " << c.Handle;
    const TRect r{65, 300, 165, 400};
    // Without a page frame, and with margins whose Left exceeds Right, nothing snaps.
    EXPECT_EQ(SnapRectToMargins(r, 9, std::nullopt), r) << "no project";
    EXPECT_EQ(SnapRectToMargins(r, 9, TPageFrame{kA4.Page, TRect{500, 0, 400, 100}}), r)
        << "margins without area";
}

// A rectangle that fits inside the margins is moved inside them.
TEST(DesignerTools, ClampRectToPage) {
    struct TCase {
        TPageFrame Frame;
        TRect R;
        TRect Expected;
    };
    // 20 mm margins leave 642 pixels: a 680-wide timetable goes against the page.
    const TPageFrame wide{kA4.Page, TRect{76, 76, 718, 1047}};
    // A page too small for the 680 × 800 rectangle: it is pushed against the right and bottom page
    // edges and sticks out at the left and top.
    const TPageFrame small{TRect{0, 0, 500, 600}, TRect{57, 57, 443, 543}};
    for (const TCase& c : {
             // The 680 × 800 rectangle is moved onto the top-left margins at (57, 57).
             TCase{kA4, {-300, -380, 380, 420}, {57, 57, 737, 857}},
             TCase{kA4, {700, 1000, 900, 1032}, {537, 1000, 737, 1032}},
             TCase{kA4, {100, 100, 200, 132}, {100, 100, 200, 132}},
             TCase{wide, {-300, -380, 380, 420}, {0, 0, 680, 800}},
             // Too large for the page too: placed against it, sticking out.
             TCase{small, {-300, -380, 380, 420}, {-180, -200, 500, 600}},
         })
        EXPECT_EQ(ClampRectToPage(c.R, c.Frame), c.Expected);
    const TRect r{-300, -380, 380, 420};
    // Without a page frame the rectangle is returned unchanged.
    EXPECT_EQ(ClampRectToPage(r, std::nullopt), r);
}

// A new element too large for the margin area is scaled by one factor on both axes, then placed as
// ClampRectToPage would.
TEST(DesignerTools, PlaceNewElementShrinksInProportionToFitTheMargins) {
    struct TCase {
        TPageFrame Frame;
        TRect R;
        TRect Expected;
    };
    // The margin area is 1047 × 718; the 800 height forces the factor 718 / 800, so the width 680
    // becomes 610.
    const TPageFrame landscape{TRect{0, 0, 1123, 794}, TRect{38, 38, 1085, 756}};
    // With Left above Right the page is used instead: min(500 / 680, 600 / 800) makes 680 × 800
    // into 500 × 588.
    const TPageFrame noMargins{TRect{0, 0, 500, 600}, TRect{300, 0, 200, 600}};
    for (const TCase& c : {
             // 718 / 800 of the size, against the top and left margins.
             TCase{landscape, {-240, -300, 440, 500}, {38, 38, 648, 756}},
             // Fits: only moved.
             TCase{landscape, {1000, 100, 1200, 132}, {885, 100, 1085, 132}},
             TCase{kA4, {100, 100, 200, 132}, {100, 100, 200, 132}},
             // Margins without area: the page itself.
             TCase{noMargins, {-300, -380, 380, 420}, {0, 0, 500, 588}},
         })
        EXPECT_EQ(PlaceNewElement(c.R, c.Frame), c.Expected);
    const TRect r{-300, -380, 380, 420};
    EXPECT_EQ(PlaceNewElement(r, std::nullopt), r);
}

// Every call must stay inside the range without overflowing.
TEST(DesignerTools, GeometryKeepsBoundsAtThe32BitLimits) {
    const TRect high{kMax - 100, kMax - 50, kMax, kMax};
    const TRect whole{kMin, kMin, kMax, kMax};
    // A move past the limit stops there with the size kept; a resize stops the edge.
    EXPECT_EQ(ResizeByHandle(high, 9, 1000, 1000), high);
    EXPECT_EQ(ResizeByHandle(high, 7, 1000, 1000), high);
    EXPECT_EQ(ResizeByHandle(high, 0, 200, 200), (TRect{kMax - 10, kMax - 10, kMax, kMax}));
    // A 5 × 5 rectangle below the minimum comes out 10 × 10, the growth going right and down
    // because the left edge is already at kMin.
    EXPECT_EQ(ResizeByHandle(TRect{kMin, kMin, kMin + 5, kMin + 5}, 5, -10, 0),
              (TRect{kMin, kMin, kMin + 10, kMin + 10}));
    EXPECT_EQ(ResizeByHandle(whole, 9, kMax, kMin), whole);
    const TRect snapped = SnapRectToGrid(high, 9, true, 38);
    EXPECT_EQ(snapped.Width(), 100);
    EXPECT_EQ(snapped.Height(), 50);
    EXPECT_EQ(snapped.Right, kMax);
    EXPECT_EQ(SnapRectToGrid(whole, 7, true, 38), whole);
    EXPECT_EQ(SnapRectToMargins(whole, 9, kA4), whole);
    // The 100 × 50 rectangle ends against the bottom-right margins, (737, 1066).
    EXPECT_EQ(ClampRectToPage(high, kA4), (TRect{637, 1016, 737, 1066}));
    // The whole range is larger than the page and is returned as it is.
    EXPECT_EQ(ClampRectToPage(whole, kA4), (TRect{kMin, kMin, kMax, kMax}));
    // Half-sizes 100 and 16 around a point at the limits: the rectangle keeps its 200 × 32 size
    // and is shifted back inside the range.
    EXPECT_EQ(CentredRect(TPoint{kMax, kMin}, 100, 16), (TRect{kMax - 200, kMin, kMax, kMin + 32}));
    // The HandleRect results are not checked; these calls only have to return at extreme zooms.
    for (double zoom : {0.0, 1e-12, 1.0, 16.0}) {
        for (int i = 0; i <= kHandleRotate; ++i) {
            HandleRect(i, whole, zoom);
            HandleRect(i, high, zoom);
        }
        const auto text = TextAt(high, 45);
        // At a zoom of 1e-12 the screen-sized handles span the range, so (0, 0) falls in handle 0;
        // at the other zooms it hits nothing.
        EXPECT_EQ(HandleAt(text.get(), TPoint{0, 0}, zoom), zoom == 1e-12 ? 0 : kHandleNone)
            << zoom;
        // The centre of the whole range is (0, 0), its handle found there.
        const auto all = TextAt(whole, 90);
        // Checked only at zooms of 1 and above.
        if (zoom >= 1) EXPECT_EQ(HandleAt(all.get(), TPoint{0, 0}, zoom), kHandleCentre) << zoom;
    }
}

TEST(DesignerTools, CursorsOfTheHandles) {
    // Expected cursor per handle, indexed from handle -1 through 11.
    const int expected[] = {6, 1, 4, 2, 3, 3, 2, 4, 1, 5, 6, 14, 6};
    for (int h = -1; h <= 11; ++h) EXPECT_EQ(HandleCursor(h), expected[h + 1]) << "handle " << h;
}

}  // namespace
}  // namespace korvane
