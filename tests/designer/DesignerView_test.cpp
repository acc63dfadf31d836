/*
 * Tests of the designer's view geometry: the mapping between page pixels and screen pixels that a
 * TDesignerView holds as a zoom, the page point shown at the canvas centre and the canvas size,
 * with fitting, zooming, panning, margins, drawable bounds, rotation and the grid step in
 * millimetres. Each test builds a view with ViewOf and checks a free function's result against
 * numbers traced by hand. Functions that take the view by non-const reference may change it even
 * when they only convert points, as the zero-zoom case shows. The last fixture runs under a
 * temporary configuration home, because the grid step is read from the settings store.
 */
#include "designer/DesignerView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/UnitRegistry.h"
#include "tests/platform/TempConfigHome.h"

namespace korvane {
namespace {

// The canvas defaults to 1000 × 800 pixels, so its centre is the screen point (500, 400) where the
// page point (ox, oy) is drawn.
TDesignerView ViewOf(double zoom, double ox, double oy, int w = 1000, int h = 800) {
    return TDesignerView{zoom, ox, oy, w, h};
}

TEST(DesignerView, ScreenAndPageRoundTripAtSeveralZooms) {
    // These zooms run from 0.05 to 16, the limits that ZoomViewAt clamps to in the tests below.
    for (double zoom : {0.05, 0.5, 1.0, 1.25, 4.0, 16.0}) {
        TDesignerView view = ViewOf(zoom, 397, 561.5);
        // Points off the page, one with a negative x and one below its bottom edge, must convert
        // the same way as points on it.
        for (TPoint page : {TPoint{0, 0}, TPoint{397, 561}, TPoint{794, 1123}, TPoint{-50, 2000}}) {
            const TPoint screen = PageToScreen(view, page.X, page.Y);
            const TPoint back = ScreenToPage(view, screen);
            // One screen pixel is 1 / zoom page pixels.
            const double tolerance = std::max(1.0, 0.5 / zoom + 0.5);
            // At zoom 0.05 the tolerance is 0.5 / 0.05 + 0.5 = 10.5 page pixels, because whole
            // screen pixels are rounded; from zoom 1 upwards it stays at 1.
            EXPECT_NEAR(back.X, page.X, tolerance) << "zoom " << zoom;
            EXPECT_NEAR(back.Y, page.Y, tolerance) << "zoom " << zoom;
        }
    }
}

TEST(DesignerView, PageCentreLiesAtCanvasCentre) {
    const TDesignerView view = ViewOf(0.5, 397, 561.5);
    // (397 − 397) × 0.5 + 500 = 500 and (561.5 − 561.5) × 0.5 + 400 = 400.
    EXPECT_EQ(PageToScreen(view, 397, 561.5), (TPoint{500, 400}));
    // (0 - 397) × 0.5 + 500 = 301.5 rounds to the even 302.
    EXPECT_EQ(PageToScreen(view, 0, 0).X, 302);
}

TEST(DesignerView, ZeroZoomBecomesOneOnScreenToPage) {
    TDesignerView view = ViewOf(0.0, 10, 20);
    // With the zoom taken as 1: (510 − 500) / 1 + 10 = 20 and (420 − 400) / 1 + 20 = 40.
    EXPECT_EQ(ScreenToPage(view, TPoint{510, 420}), (TPoint{20, 40}));
    // The view is passed by reference, so the replaced zoom stays in it after the conversion.
    EXPECT_EQ(view.Zoom, 1.0);
}

TEST(DesignerView, PageToScreenSaturatesFarPoints) {
    const TDesignerView view = ViewOf(16, -2e9, -2e9);
    // (2147483647 + 2e9) × 16 is far beyond 32 bits; the screen x must clamp to the int32 maximum
    // and not wrap to a negative value.
    const TPoint p = PageToScreen(view, std::numeric_limits<std::int32_t>::max(), 0);
    EXPECT_EQ(p.X, std::numeric_limits<std::int32_t>::max());
}

TEST(DesignerView, FitsA4IntoCanvasCentred) {
    TDesignerView view = ViewOf(1, 0, 0);
    ASSERT_TRUE(FitViewToPage(view, TRect{0, 0, 794, 1123}));
    // 760 is the canvas height of 800 less the 20 pixels above and below that topLeft.Y and
    // bottomRight.Y check; for A4 on this canvas the height gives the smaller scale.
    EXPECT_DOUBLE_EQ(view.Zoom, 760.0 / 1123.0);
    // The fitted view centres on the page's middle, (794 / 2, 1123 / 2).
    EXPECT_DOUBLE_EQ(view.OriginX, 397);
    EXPECT_DOUBLE_EQ(view.OriginY, 561.5);
    const TPoint topLeft = PageToScreen(view, 0, 0);
    const TPoint bottomRight = PageToScreen(view, 794, 1123);
    // The left and right edges sum to the canvas width, so the page sits centred across.
    EXPECT_EQ(topLeft.X + bottomRight.X, 1000);
    EXPECT_EQ(topLeft.Y, 20);
    EXPECT_EQ(bottomRight.Y, 780);
}

TEST(DesignerView, FitKeepsViewForSmallCanvasOrEmptyPage) {
    struct TCase {
        TRect Page;
        int Width, Height;
    };
    for (const TCase& c : {TCase{{0, 0, 794, 1123}, 40, 800}, TCase{{0, 0, 794, 1123}, 1000, 30},
                           TCase{{0, 0, 0, 1123}, 1000, 800}, TCase{{0, 0, 794, -5}, 1000, 800}}) {
        TDesignerView view = ViewOf(2.5, 11, 12, c.Width, c.Height);
        EXPECT_FALSE(FitViewToPage(view, c.Page));
        // A refused fit leaves every field of the view as it was.
        EXPECT_EQ(view.Zoom, 2.5);
        EXPECT_EQ(view.OriginX, 11);
        EXPECT_EQ(view.OriginY, 12);
    }
}

TEST(DesignerView, FitOfHugePageKeepsZoomAboveZero) {
    TDesignerView view = ViewOf(1, 0, 0);
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    ASSERT_TRUE(FitViewToPage(view, TRect{0, 0, huge, huge}));
    // Only a positive zoom is required here, not the 0.05 lower limit that ZoomViewAt applies.
    EXPECT_GT(view.Zoom, 0);
}

TEST(DesignerView, ZoomAtKeepsThePointUnderTheMouse) {
    TDesignerView view = ViewOf(0.8, 300, 400);
    // Before: (120 − 300) × 0.8 + 500 = 356 and (650 − 400) × 0.8 + 400 = 600. At zoom 1 the
    // origin must move to (264, 450) for the same screen point.
    const TPoint before = PageToScreen(view, 120, 650);
    ASSERT_TRUE(ZoomViewAt(view, 120, 650, 0.8 * 1.25));
    EXPECT_DOUBLE_EQ(view.Zoom, 1.0);
    EXPECT_EQ(PageToScreen(view, 120, 650), before);
}

TEST(DesignerView, ZoomClampsAndRefusesWhatChangesNothing) {
    struct TCase {
        double Start, Asked, Expected;
        bool Changes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const TCase& c :
         {TCase{16, 20, 16, false}, TCase{0.05, 0.04, 0.05, false}, TCase{1, inf, 16, true},
          TCase{1, -inf, 0.05, true}, TCase{1, 0, 0.05, true}, TCase{1, std::nan(""), 1, false}}) {
        TDesignerView view = ViewOf(c.Start, 100, 100);
        EXPECT_EQ(ZoomViewAt(view, 50, 50, c.Asked), c.Changes) << c.Asked;
        EXPECT_EQ(view.Zoom, c.Expected) << c.Asked;
        // The origin must stay finite whatever zoom was asked for.
        EXPECT_TRUE(std::isfinite(view.OriginX));
    }
}

TEST(DesignerView, ZoomToRectCentresOnTheRectangle) {
    TDesignerView view = ViewOf(1, 0, 0);
    // The rectangle's centre is ((100 + 301) / 2, (200 + 400) / 2) = (200.5, 300); the infinite
    // zoom clamps to 16.
    ZoomViewToRect(view, TRect{100, 200, 301, 400}, std::numeric_limits<double>::infinity());
    EXPECT_EQ(view.Zoom, 16);
    EXPECT_DOUBLE_EQ(view.OriginX, 200.5);
    EXPECT_DOUBLE_EQ(view.OriginY, 300);
}

TEST(DesignerView, PanMovesOriginAgainstTheMouse) {
    TDesignerView view = ViewOf(2, 100, 100);
    // The screen shift divided by the zoom moves the origin the other way: 100 − 10 / 2 = 95 and
    // 100 + 20 / 2 = 110.
    PanView(view, 10, -20);
    EXPECT_DOUBLE_EQ(view.OriginX, 95);
    EXPECT_DOUBLE_EQ(view.OriginY, 110);
}

TEST(DesignerView, MarginRectMovesEverySideInwards) {
    // Round(15 × 3.7795276641845703) = 57.
    EXPECT_EQ(MarginRect(TRect{0, 0, 794, 1123}, 15, 15, 15, 15), (TRect{57, 57, 737, 1066}));
    EXPECT_TRUE(HasPositiveArea(MarginRect(TRect{0, 0, 794, 1123}, 15, 15, 15, 15)));
    // 20 mm is 76 pixels on each side, so the left edge 76 lies past the right edge 100 − 76 = 24.
    EXPECT_FALSE(HasPositiveArea(MarginRect(TRect{0, 0, 100, 100}, 20, 0, 20, 0)));
}

TEST(DesignerView, MarginRectSaturatesAtTheLimits) {
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    // The int32 minimum as a margin pushes the sides outwards beyond 32 bits; they must clamp to
    // the limits and not wrap.
    const TRect r = MarginRect(TRect{0, 0, max, max}, min, min, min, min);
    EXPECT_EQ(r.Left, min);
    EXPECT_EQ(r.Right, max);
    EXPECT_TRUE(HasPositiveArea(r));
}

TEST(DesignerView, DrawableBoundsKeepTheirSumsWithin32Bits) {
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    struct TCase {
        TRect Bounds;
        bool Drawable;
    };
    // {min, 0, max, 10} has a sum that fits (−1) but a width that does not; {max − 100, 0, max,
    // 10} is 100 wide but its Left + Right passes the maximum; {min, min, min + 50, min + 20} sums
    // below the minimum. Each of these is refused.
    for (const TCase& c :
         {TCase{{100, 100, 300, 200}, true}, TCase{{0, 0, max, max}, true},
          TCase{{min, 0, max, 10}, false}, TCase{{max - 100, 0, max, 10}, false},
          TCase{{min, min, min + 50, min + 20}, false}, TCase{{-1000, -1000, -10, -10}, true}}) {
        EXPECT_EQ(IsDrawableBounds(c.Bounds), c.Drawable) << c.Bounds.Left << "," << c.Bounds.Right;
    }
}

TEST(DesignerView, RotatePointTurnsClockwiseOnScreen) {
    const TPoint c{100, 100};
    const TPoint p{150, 100};
    struct TCase {
        double Angle;
        TPoint Expected;
    };
    // 30°: (50 cos 30°, 50 sin 30°) = (43.30, 25).
    for (const TCase& t : {TCase{0, {150, 100}}, TCase{90, {100, 150}}, TCase{180, {50, 100}},
                           TCase{270, {100, 50}}, TCase{30, {143, 125}}, TCase{-90, {100, 50}}}) {
        EXPECT_EQ(RotatePoint(p, c, t.Angle), t.Expected) << t.Angle;
    }
}

TEST(DesignerView, GridStepFromMillimetres) {
    struct TCase {
        std::int32_t Mm, Px;
    };
    // Zero and negative steps give the 38 pixels of 10 mm; 1 mm is 3.78 pixels, rounded to 4, 5 mm
    // is 18.9, rounded to 19, and the int32 maximum clamps.
    for (const TCase& c : {TCase{0, 38}, TCase{-5, 38}, TCase{10, 38}, TCase{1, 4}, TCase{5, 19},
                           TCase{std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::max()}}) {
        EXPECT_EQ(GridStepPxForMm(c.Mm), c.Px) << c.Mm;
    }
}

class DesignerGridStep : public test::TempConfigHomeTest {};

TEST_F(DesignerGridStep, UpdateReadsTheSettingsStore) {
    AppRegistry().SetDesignerGridStepMm(1);
    // GridStepPx returns the value computed here, so each change in the store needs a call to
    // UpdateGridStepPx before it shows.
    UpdateGridStepPx();
    EXPECT_EQ(GridStepPx(), 4);
    AppRegistry().SetDesignerGridStepMm(-5);
    UpdateGridStepPx();
    // A negative step in the store falls back to 38 pixels, as GridStepPxForMm does.
    EXPECT_EQ(GridStepPx(), 38);
}

}  // namespace
}  // namespace korvane
