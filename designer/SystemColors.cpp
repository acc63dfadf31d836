#include "designer/SystemColors.h"

#include <array>
#include <utility>

namespace korvane {

namespace {

// Index of the system colour -> its RGB value, as a default light desktop shows them.
constexpr std::array<std::pair<std::uint8_t, TColor>, 14> kSystemColors{{
    {0, RGBColor(200, 200, 200)},   // scroll bar
    {1, RGBColor(0, 0, 0)},         // desktop
    {2, RGBColor(153, 180, 209)},   // active caption
    {4, RGBColor(240, 240, 240)},   // menu
    {5, RGBColor(255, 255, 255)},   // window
    {6, RGBColor(100, 100, 100)},   // window frame
    {7, RGBColor(0, 0, 0)},         // menu text
    {8, RGBColor(0, 0, 0)},         // window text
    {13, RGBColor(0, 120, 215)},    // highlight
    {14, RGBColor(255, 255, 255)},  // highlight text
    {15, RGBColor(240, 240, 240)},  // button face
    {16, RGBColor(160, 160, 160)},  // button shadow
    {17, RGBColor(109, 109, 109)},  // grey text
    {18, RGBColor(0, 0, 0)},        // button text
}};

}  // namespace

bool IsSystemColor(TColor color) {
    return (color & kSystemColorFlag) == kSystemColorFlag;
}

TColor ResolveSystemColor(TColor color) {
    if (!IsSystemColor(color)) return color & 0x00FFFFFFu;
    const auto index = static_cast<std::uint8_t>(color & 0xFF);
    for (const auto& [i, rgb] : kSystemColors)
        if (i == index) return rgb;
    return clWhite;
}

}  // namespace korvane
