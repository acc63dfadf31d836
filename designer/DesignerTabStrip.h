#pragma once
// The layout of the designer's strip of page tabs: one tab per page from the left, the
// add box after the last. When the tabs are wider than the strip, arrows at its ends
// scroll them, the add box stays at the right end, and the current tab can be brought
// into sight, so that every page and the add box are reachable at any width. A plain
// function of widths, so a test needs no window.

#include <cstdint>
#include <vector>

#include "platform/KorvaneGeometry.h"

namespace korvane {

inline constexpr std::int32_t kTabStripArrowWidth = 18;
// A press on an arrow scrolls by this many pixels.
inline constexpr std::int32_t kTabStripScrollStep = 120;

struct TTabStripInput {
    std::vector<std::int32_t> TextWidths;  // the page names, pixels
    std::int32_t Current = -1;             // the current page
    std::int32_t Width = 0, Height = 0;    // the strip
    std::int32_t Scroll = 0;               // pixels the tabs are scrolled to the left
    bool KeepCurrentInSight = false;       // scroll so that the current tab is whole
};

struct TTabStripLayout {
    std::vector<TRect> Tabs;    // as shown; empty for a tab wholly out of sight
    std::vector<TRect> Closes;  // the current tab's close box when more than one page
                                // and wholly in sight; empty rectangles elsewhere
    TRect Add;                  // the add box
    TRect ScrollLeft, ScrollRight;  // the arrows; empty when every tab fits
    TRect TabArea;                  // where tabs are drawn
    std::int32_t Scroll = 0;        // the scroll in its range
    std::int32_t MaxScroll = 0;
};

TTabStripLayout LayoutTabStrip(const TTabStripInput& input);

}  // namespace korvane
