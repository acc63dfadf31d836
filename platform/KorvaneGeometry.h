#pragma once
// Integer geometry the way the stored data and every drawing routine use it.
// A rectangle keeps Right and Bottom exclusive: a box 100 pixels wide at x 0 has
// Right 100. QRect counts its right edge inclusively (right() is 99 there), so the
// canvas converts explicitly and nothing else should build a QRect from a TRect.

#include <cmath>
#include <cstdint>
#include <limits>

namespace korvane {

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;

    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    static constexpr TRect Make(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom) {
        return TRect{left, top, right, bottom};
    }
    static constexpr TRect FromSize(std::int32_t left, std::int32_t top, std::int32_t width,
                                    std::int32_t height) {
        return TRect{left, top, left + width, top + height};
    }

    // Computed in 64 bits and held at the 32-bit range: a rectangle across
    // nearly the whole range is as wide as an int can say, never negative.
    constexpr std::int32_t Width() const { return Saturated(std::int64_t{Right} - Left); }
    constexpr std::int32_t Height() const { return Saturated(std::int64_t{Bottom} - Top); }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr TPoint TopLeft() const { return TPoint{Left, Top}; }
    constexpr TPoint BottomRight() const { return TPoint{Right, Bottom}; }
    // Left <= x < Right and Top <= y < Bottom.
    constexpr bool Contains(TPoint p) const {
        return Left <= p.X && p.X < Right && Top <= p.Y && p.Y < Bottom;
    }
    // Grows by dx and dy on every side (negative values shrink).
    constexpr TRect Inflated(std::int32_t dx, std::int32_t dy) const {
        return TRect{Left - dx, Top - dy, Right + dx, Bottom + dy};
    }
    // Moved by (dx, dy); each edge is held at the 32-bit range, so a rectangle
    // pushed against a limit flattens there instead of wrapping around.
    constexpr TRect Offset(std::int64_t dx, std::int64_t dy) const {
        return TRect{Saturated(Left + dx), Saturated(Top + dy), Saturated(Right + dx),
                     Saturated(Bottom + dy)};
    }

    friend constexpr bool operator==(const TRect&, const TRect&) = default;

  private:
    static constexpr std::int32_t Saturated(std::int64_t v) {
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
    }
};

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4),
// saturating at the 32-bit range. Every pixel, point and millimetre computation
// relies on this rule; std::lround rounds halves away from zero and must not be used.
inline std::int32_t RoundHalfEven(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= static_cast<double>(std::numeric_limits<std::int32_t>::min()))) {
        return std::isnan(r) ? 0 : std::numeric_limits<std::int32_t>::min();
    }
    if (r > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(r);
}

}  // namespace korvane
