#pragma once
// Colours read from older project files may name a system colour (the high byte set,
// the low byte the colour's index) instead of plain RGB. The page background and the
// PDF writer need plain RGB, so such a colour is resolved through a small table of the
// usual light-theme values.

#include "platform/KorvaneCanvas.h"

namespace korvane {

inline constexpr TColor kSystemColorFlag = 0xFF000000u;

bool IsSystemColor(TColor color);
// Plain colours come back unchanged; an unknown system colour becomes white.
TColor ResolveSystemColor(TColor color);

}  // namespace korvane
