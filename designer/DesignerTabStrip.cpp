/*
 * Lays out a strip of tabs from their text widths. Each tab is its text width plus padding, and
 * the current tab gets more padding. When every tab and the add button fit, the tabs sit side by
 * side with no scrolling and the add button follows them. Otherwise scroll arrows take the left
 * edge and the space before a right-pinned add button, and the tabs shift by a clamped scroll
 * offset. Tabs wholly outside the tab area get an empty rectangle.
 */
#include "designer/DesignerTabStrip.h"

#include <algorithm>

namespace korvane {

namespace {

constexpr std::int32_t kFirstTabLeft = 4;
constexpr std::int32_t kTabTop = 2;
constexpr std::int32_t kTabGap = 2;
constexpr std::int32_t kTabPadding = 20;
// The current tab is 18 units wider than the others, and its close box sits inside its right end.
constexpr std::int32_t kCurrentTabPadding = 38;
constexpr std::int32_t kAddGap = 4;
constexpr std::int32_t kAddWidth = 26;
constexpr std::int32_t kCloseBox = 14;
constexpr std::int32_t kCloseInset = 10;

std::int32_t TabWidth(const TTabStripInput& input, std::size_t i) {
    return input.TextWidths[i] +
           (static_cast<std::int32_t>(i) == input.Current ? kCurrentTabPadding : kTabPadding);
}

// Centres the box vertically and ends it kCloseInset before the tab's right edge: a tab ending at
// 100 gets a box from 76 to 90.
TRect CloseBoxOf(const TRect& tab) {
    const std::int32_t top = tab.Top + (tab.Height() - kCloseBox) / 2;
    return TRect{tab.Right - kCloseInset - kCloseBox, top, tab.Right - kCloseInset,
                 top + kCloseBox};
}

// Compares left and right edges only.
bool Within(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Right <= outer.Right;
}

}  // namespace

TTabStripLayout LayoutTabStrip(const TTabStripInput& input) {
    TTabStripLayout out;
    const std::size_t count = input.TextWidths.size();
    // Leading margin plus each tab and the gap after it, summed in 64 bits so that wide tabs
    // cannot overflow.
    std::int64_t content = kFirstTabLeft;
    for (std::size_t i = 0; i < count; ++i) content += TabWidth(input, i) + kTabGap;
    const bool fits = content + kAddGap + kAddWidth <= input.Width;

    // Where the first tab starts and where tabs may be drawn.
    std::int32_t areaLeft = 0;
    std::int32_t areaRight = input.Width;
    if (fits) {
        out.Scroll = 0;
    } else {
        out.ScrollLeft = TRect{0, 0, kTabStripArrowWidth, input.Height};
        areaLeft = kTabStripArrowWidth;
        out.Add = TRect{input.Width - kAddWidth, 0, input.Width, input.Height};
        out.ScrollRight = TRect{out.Add.Left - kAddGap - kTabStripArrowWidth, 0,
                                out.Add.Left - kAddGap, input.Height};
        areaRight = out.ScrollRight.Left;
        // For example, content 500 in a 300-wide area allows scrolling by up to 200.
        out.MaxScroll = static_cast<std::int32_t>(
            std::max<std::int64_t>(0, content - (areaRight - areaLeft)));
        std::int64_t scroll = input.Scroll;
        if (input.KeepCurrentInSight && input.Current >= 0 &&
            input.Current < static_cast<std::int32_t>(count)) {
            std::int64_t left = kFirstTabLeft;
            for (std::int32_t i = 0; i < input.Current; ++i) left += TabWidth(input, i) + kTabGap;
            const std::int64_t right = left + TabWidth(input, input.Current);
            const std::int64_t visible = areaRight - areaLeft;
            // Moves the view so that the current tab's left end sits at least kFirstTabLeft inside
            // the area. The right-end check runs second and wins when the tab is wider than the
            // area.
            if (left - scroll < kFirstTabLeft) scroll = left - kFirstTabLeft;
            if (right - scroll > visible - kTabGap) scroll = right - visible + kTabGap;
        }
        out.Scroll = static_cast<std::int32_t>(std::clamp<std::int64_t>(scroll, 0, out.MaxScroll));
    }
    out.TabArea = TRect{areaLeft, 0, std::max(areaLeft, areaRight), input.Height};

    std::int64_t x = areaLeft + kFirstTabLeft - out.Scroll;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t w = TabWidth(input, i);
        const TRect tab{static_cast<std::int32_t>(x), kTabTop, static_cast<std::int32_t>(x + w),
                        input.Height};
        const bool inSight = tab.Right > out.TabArea.Left && tab.Left < out.TabArea.Right;
        out.Tabs.push_back(inSight ? tab : TRect{});
        // Only the current tab can be closed, and not when it is the only tab.
        const bool closable = static_cast<std::int32_t>(i) == input.Current && count > 1;
        const TRect close = CloseBoxOf(tab);
        // A close box that is only partly inside the tab area is left empty.
        out.Closes.push_back(closable && inSight && Within(close, out.TabArea) ? close : TRect{});
        x += w + kTabGap;
    }
    if (fits) {
        // x is already past the last tab's trailing gap.
        const auto left = static_cast<std::int32_t>(x + kAddGap);
        out.Add = TRect{left, 0, left + kAddWidth, input.Height};
    }
    return out;
}

}  // namespace korvane
