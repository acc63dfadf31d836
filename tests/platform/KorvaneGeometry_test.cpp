#include "platform/KorvaneGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace korvane {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Sizes are taken in 64 bits and held at the 32-bit range: a rectangle across the
// whole range is as wide as an int holds, a reversed one as negative.
TEST(KorvaneGeometry, WidthAndHeightHoldAtTheLimits) {
    struct TCase {
        TRect Rect;
        std::int32_t Width;
        std::int32_t Height;
    };
    const TCase cases[] = {
        {TRect{10, 20, 110, 70}, 100, 50},
        {TRect{kMin, kMin, kMax, kMax}, kMax, kMax},
        {TRect{-1, -1, kMax, kMax}, kMax, kMax},
        {TRect{0, 0, kMax, kMax}, kMax, kMax},
        {TRect{kMax, kMax, kMin, kMin}, kMin, kMin},
        {TRect{1, 1, kMin, kMin}, kMin, kMin},
        {TRect{kMin + 1, 0, 0, kMin + 1}, kMax, kMin + 1},
        {TRect{kMax, kMin, kMax, kMin}, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rect.Left << " " << c.Rect.Top << " " << c.Rect.Right
                                        << " " << c.Rect.Bottom);
        EXPECT_EQ(c.Rect.Width(), c.Width);
        EXPECT_EQ(c.Rect.Height(), c.Height);
    }
    static_assert(TRect{kMin, 0, kMax, 1}.Width() == kMax);
}

// Each edge of a moved rectangle stops at the limit it is pushed against; the
// offset itself may lie beyond the 32-bit range.
TEST(KorvaneGeometry, OffsetHoldsEachEdgeAtTheLimits) {
    struct TCase {
        TRect Rect;
        std::int64_t Dx;
        std::int64_t Dy;
        TRect Moved;
    };
    const TCase cases[] = {
        {TRect{10, 20, 110, 70}, 5, -30, TRect{15, -10, 115, 40}},
        {TRect{kMax - 10, 0, kMax, 10}, 20, 0, TRect{kMax, 0, kMax, 10}},
        {TRect{0, kMin, 10, kMin + 5}, 0, -1, TRect{0, kMin, 10, kMin + 4}},
        {TRect{kMin, kMin, kMax, kMax}, kMax, kMin, TRect{-1, kMin, kMax, -1}},
        {TRect{0, 0, 1, 1}, std::int64_t{kMax} * 4, -std::int64_t{kMax} * 4,
         TRect{kMax, kMin, kMax, kMin}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dx << " " << c.Dy);
        EXPECT_EQ(c.Rect.Offset(c.Dx, c.Dy), c.Moved);
    }
}

}  // namespace
}  // namespace korvane
