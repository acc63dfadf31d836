#pragma once
// Copies of page elements, for the designer's clipboard: the element written into
// the same value stream that stores it in a project file and read back into a new
// element of its class, so that every field comes along.

#include <memory>

#include "document/KorvaneGraphics.h"

namespace korvane {

// A deep copy of a text, picture, shape or schedule element, in no layout; nil for
// nil and for any other class. A stream error raises and yields nothing.
std::unique_ptr<TKorvane_GraphicItem> CopyElement(const TKorvane_GraphicItem* e);
// Every field of from into to, an element of the same class.
void CopyElementInto(const TKorvane_GraphicItem& from, TKorvane_GraphicItem& to);

}  // namespace korvane
