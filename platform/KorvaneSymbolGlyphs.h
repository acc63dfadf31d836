#pragma once
// The symbol glyphs that the stored data names by code point of the "Segoe MDL2
// Assets" font. That font does not exist on this platform, so each glyph the program
// shows is drawn here, into its em square, in the text colour.

class QColor;
class QPainter;
class QRectF;

namespace korvane {

inline constexpr char32_t kSymbolLock = 0xE72E;

bool HasSymbolGlyph(char32_t code);
// Draws the glyph into the em square `cell`; false and nothing drawn for a code
// point without a glyph.
bool DrawSymbolGlyph(QPainter& painter, const QRectF& cell, char32_t code, const QColor& color);

}  // namespace korvane
